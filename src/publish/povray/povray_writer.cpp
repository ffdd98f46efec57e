#include "publish/povray/povray_writer.h"

#include "model/facet_fields.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/helpers.h"
#include "model/parallel.h"
#include "publish/export_support.h"
#include "publish/write_status.h"

#include <array>

namespace vx {

namespace {

bool FileOk(const TSceneState& scene, int file_index) {
  return file_index >= 1 && file_index <= scene.FileCount &&
         file_index < static_cast<int>(scene.Files.size());
}

// The facets of every shell of a file, in shell order and list order.
std::vector<TFacet*> FileFacets(const TFileSet& file) {
  std::vector<TFacet*> all;
  all.reserve(static_cast<size_t>(std::max(file.FacetTotal, 0)));
  for (int s = 1; s <= file.ShellCount && s < static_cast<int>(file.Shells.size()); ++s) {
    const std::vector<TFacet*> facets = ShellFacets(file.Shells[s]);
    all.insert(all.end(), facets.begin(), facets.end());
  }
  return all;
}

bool SameNormal(const TVector3& a, const TVector3& b) {
  return a.X == b.X && a.Y == b.Y && a.Z == b.Z;
}

void Point(TTextOut& o, const TVector3& p) {
  o.Char('<').Sci7(p.X).Char(',').Sci7(p.Y).Char(',').Sci7(p.Z).Char('>');
}

void Corner(TTextOut& o, const TVertex* v) {
  const TVector3 p = v ? TVector3{v->X, v->Y, v->Z} : TVector3{};
  Point(o, p);
}

}  // namespace

std::string PovIdentifierPrefix(const std::string& path) {
  const std::string base = BaseOf(path);
  const std::string stem = ValidUtf8(base.substr(0, base.find('.')), '_');
  std::string p = "vxl_";
  for (size_t i = 0; i < stem.size();) {
    const unsigned char c = static_cast<unsigned char>(stem[i]);
    if (c < 0x80) {
      const bool keep =
          (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
      p += keep ? static_cast<char>(c) : '_';
      ++i;
      continue;
    }
    // One "_" for the whole UTF-8 sequence of a character beyond ASCII.
    p += '_';
    ++i;
    while (i < stem.size() && (static_cast<unsigned char>(stem[i]) & 0xC0) == 0x80) ++i;
  }
  return p;
}

TStatus WritePOVInclude(const TSceneState& scene, const TWriteRequest& request, TByteSink& sink,
                        TWriteReport& report) {
  if (request.Source != TWriteSource::File || !FileOk(scene, request.FileIndex))
    return TStatus::Error(TStatusCode::Refused, "");
  const TFileSet& file = scene.Files[request.FileIndex];
  const std::string p = PovIdentifierPrefix(request.Target());
  const bool colours = request.Options.Coloured;
  const bool smooth = request.Options.Smooth;
  const int material_count =
      std::min<int>(scene.MaterialCount, static_cast<int>(scene.Materials.size()) - 1);

  TTextOut out;
  if (colours) {
    for (int m = 1; m <= material_count; ++m) {
      const TSceneMaterial& mat = scene.Materials[static_cast<size_t>(m)];
      out.Add("#ifndef (").Add(p).Add("_color_").Int(m).Add(")").EndLine();
      out.Add("#declare ").Add(p).Add("_color_").Int(m);
      out.Add(" =material {texture {pigment {color rgb <").Fixed(mat.Red, 3, 5).Char(',');
      out.Fixed(mat.Green, 3, 5).Char(',').Fixed(mat.Blue, 3, 5).Add(">}}}").EndLine();
      out.Add("#end").EndLine();
    }
  }
  out.Add("#declare ").Add(p).Add(" = union").EndLine().Add("{").EndLine();
  if (!WriteText(sink, out)) return IoErrorWhileSaving();
  out.Clear();

  const std::vector<TFacet*> facets = FileFacets(file);
  const int parts = request.Options.WithSecondFile ? 2 : 1;
  TWriteProgress progress(report, static_cast<int64_t>(std::max(file.FacetTotal, 0)) * parts);
  const std::string material_head = " material {" + p + "_color_";
  const bool ok = WriteItems(
      sink, facets.size(),
      [&](size_t i, TTextOut& o) {
        const TFacet& f = *facets[i];
        const TVector3 &n0 = CornerNormalOf(f, 0), &n1 = CornerNormalOf(f, 1),
                       &n2 = CornerNormalOf(f, 2);
        if (smooth && !(SameNormal(n0, n1) && SameNormal(n1, n2))) {
          o.Add("   smooth_triangle {");
          const TVector3* normals[3] = {&n0, &n1, &n2};
          for (int k = 0; k < 3; ++k) {
            if (k) o.Char(',');
            Corner(o, f.Vertex[k]);
            o.Char(',');
            Point(o, *normals[k]);
          }
        } else {
          o.Add("   triangle {");
          for (int k = 0; k < 3; ++k) {
            if (k) o.Char(',');
            Corner(o, f.Vertex[k]);
          }
        }
        if (colours && f.Material >= 1 && f.Material <= material_count)
          o.Add(material_head).Int(f.Material).Char('}');
        o.Char('}').EndLine();
      },
      [&](size_t done) { progress.At(static_cast<int64_t>(done)); });
  out.Add("}").EndLine();
  if (!ok || !WriteText(sink, out)) return IoErrorWhileSaving();
  return TStatus::Success();
}

TStatus WriteMorayUDO(const TSceneState& scene, int file_index, const std::string& inc_path,
                      float wire_angle, TByteSink& sink, TWriteReport& report) {
  if (!FileOk(scene, file_index)) return TStatus::Error(TStatusCode::Refused, "");
  const TFileSet& file = scene.Files[file_index];
  report.Status("Save Moray UDO file");
  const std::string p = PovIdentifierPrefix(inc_path);

  // Vertices by their place in the shells' vertex lists; facets by their place in the walk.
  std::vector<TVertex*> vertices;
  vertices.reserve(static_cast<size_t>(std::max(file.VertexTotal, 0)));
  for (int s = 1; s <= file.ShellCount && s < static_cast<int>(file.Shells.size()); ++s) {
    const std::vector<TVertex*> list = ShellVertices(file.Shells[s]);
    vertices.insert(vertices.end(), list.begin(), list.end());
  }
  TNodeNumbers<TVertex> vertex_no(gPools.Vertices);
  vertex_no.Number(vertices);
  const std::vector<TFacet*> facets = FileFacets(file);
  TNodeNumbers<TFacet> facet_no(gPools.Facets);
  facet_no.Number(facets);
  std::vector<std::array<int32_t, 3>> corners(facets.size()), neighbours(facets.size());
  ParallelFor(facets.size(), [&](size_t i) {
    for (int k = 0; k < 3; ++k) {
      corners[i][k] = vertex_no.Find(facets[i]->Vertex[k]);
      neighbours[i][k] = facet_no.Find(facets[i]->Neighbour[k]);
    }
  });
  // A corner vertex missing from the lists (never after BuildMesh) is numbered after them.
  for (size_t i = 0; i < facets.size(); ++i)
    for (int k = 0; k < 3; ++k)
      if (corners[i][k] < 0 && facets[i]->Vertex[k]) {
        int32_t n = vertex_no.Find(facets[i]->Vertex[k]);
        if (n < 0) {
          n = static_cast<int32_t>(vertices.size());
          vertex_no.Set(facets[i]->Vertex[k], n);
          vertices.push_back(facets[i]->Vertex[k]);
        }
        corners[i][k] = n;
      }

  // The edges to export: each edge once, open or at more than the wire angle.
  std::vector<uint8_t> done(facets.size(), 0);
  std::vector<uint8_t> used(vertices.size(), 0);
  std::vector<std::array<int32_t, 2>> edges;
  for (size_t i = 0; i < facets.size(); ++i) {
    const TFacet& f = *facets[i];
    for (int k = 0; k < 3; ++k) {
      if (done[i] & (1u << k)) continue;
      done[i] |= static_cast<uint8_t>(1u << k);
      const TFacet* n = f.Neighbour[k];
      if (n) {
        const int32_t j = neighbours[i][k];
        if (j >= 0) {
          const int shared = n->Neighbour[0] == &f ? 0 : n->Neighbour[1] == &f ? 1 : 2;
          done[static_cast<size_t>(j)] |= static_cast<uint8_t>(1u << shared);
        }
      }
      if (n && !(AngleBetweenVectors(f.Normal, n->Normal) > wire_angle)) continue;
      const int32_t a = corners[i][k], b = corners[i][NextCorner(k)];
      if (a < 0 || b < 0) continue;
      used[static_cast<size_t>(a)] = used[static_cast<size_t>(b)] = 1;
      edges.push_back({a, b});
    }
  }
  // The used vertices are numbered in list order.
  std::vector<int32_t> number(vertices.size(), -1);
  int32_t used_count = 0;
  for (size_t v = 0; v < vertices.size(); ++v)
    if (used[v]) number[v] = used_count++;
  const int32_t written_vertices = std::min(used_count, kUdoMaxVertex + 1);
  std::vector<std::array<int32_t, 2>> kept;
  kept.reserve(edges.size());
  for (const auto& e : edges) {
    const int32_t a = number[static_cast<size_t>(e[0])], b = number[static_cast<size_t>(e[1])];
    if (a <= kUdoMaxVertex && b <= kUdoMaxVertex) kept.push_back({a, b});
  }

  TTextOut out;
  out.Add("IncludeFile '").Add(inc_path).Add("'").EndLine();
  out.Add("Name '").Add(p).Add("'").EndLine().EndLine();
  out.Add("[").Add(p).Add(":Vertices]").EndLine().Int(written_vertices).EndLine();
  if (!WriteText(sink, out)) return IoErrorWhileSaving();
  out.Clear();
  std::vector<const TVertex*> listed;
  listed.reserve(static_cast<size_t>(written_vertices));
  for (size_t v = 0; v < vertices.size() && listed.size() < static_cast<size_t>(written_vertices);
       ++v)
    if (number[v] >= 0) listed.push_back(vertices[v]);
  TWriteProgress progress(report, 4 * static_cast<int64_t>(listed.size()));
  bool ok = WriteItems(
      sink, listed.size(),
      [&](size_t i, TTextOut& o) {
        const TVertex& v = *listed[i];
        o.Fixed(v.X, 6).Char(' ').Fixed(v.Y, 6).Char(' ').Fixed(v.Z, 6).EndLine();
      },
      [&](size_t n) { progress.At(static_cast<int64_t>(n)); });
  out.EndLine().Add("[").Add(p).Add(":Edges]").EndLine().Int(static_cast<int64_t>(kept.size()));
  out.EndLine();
  ok = ok && WriteText(sink, out);
  out.Clear();
  progress.Restart(4 * static_cast<int64_t>(kept.size()));
  ok = ok &&
       WriteItems(
           sink, kept.size(),
           [&](size_t i, TTextOut& o) { o.Int(kept[i][0]).Char(' ').Int(kept[i][1]).EndLine(); },
           [&](size_t n) { progress.At(static_cast<int64_t>(n)); });
  out.EndLine().Add("[End]").EndLine();
  if (!ok || !WriteText(sink, out)) return IoErrorWhileSaving();
  if (kept.size() < edges.size())
    report.Warnings.push_back("A UDO-File holds at most " + std::to_string(kUdoMaxVertex + 1) +
                              " vertices: " + std::to_string(edges.size() - kept.size()) +
                              " edges beyond them were left out.");
  return TStatus::Success();
}

TStatus SavePOVMorayFiles(const TSceneState& scene, const TWriteRequest& request, TByteSink& sink,
                          TWriteReport& report) {
  if (request.Source != TWriteSource::File || !FileOk(scene, request.FileIndex))
    return TStatus::Error(TStatusCode::Refused, "");
  report.Status("Save POV-Ray INC file: " + scene.Files[request.FileIndex].Name);
  TStatus status = WritePOVInclude(scene, request, sink, report);
  if (!status.Ok() || !request.Options.WithSecondFile || request.Targets.size() < 2) return status;
  TByteSink* udo = request.OpenFurther ? request.OpenFurther(request.Targets[1]) : nullptr;
  if (!udo) {
    report.Detail = "the UDO file cannot be created";
    return IoErrorWhileSaving();
  }
  const TStatus udo_status = WriteMorayUDO(scene, request.FileIndex, request.Target(),
                                           request.Options.WireAngle, *udo, report);
  // A failure of the system while the UDO file was written says what it was.
  if (udo_status.Code == TStatusCode::IoError && udo_status.Message == kIoErrorWhileSaving)
    return IoErrorWhileSaving(udo->FailureReason());
  return udo_status;
}

}  // namespace vx
