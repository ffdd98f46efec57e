#include "publish/vrml/vrml_writer.h"

#include "model/constants.h"
#include "model/facet_fields.h"
#include "model/globals.h"
#include "model/parallel.h"
#include "model/text_utils.h"
#include "publish/export_support.h"
#include "publish/write_status.h"

#include <array>
#include <atomic>

namespace vx {

namespace {

bool ForbiddenInName(unsigned char c) {
  return c <= 32 || c == 34 || c == 35 || c == 39 || c == 44 || c == 46 || c == 91 || c == 92 ||
         c == 93 || c == 123 || c == 125 || c == 127;
}

// The vertices a shell's faces refer to: its vertex list, then any corner vertex the list lacks
// (a shell built by BuildMesh has none), and the three numbers of every face.
struct TShellNumbers {
  std::vector<TVertex*> Vertices;
  std::vector<std::array<int32_t, 3>> Corners;
};

TShellNumbers NumberShell(const TShell& shell, const std::vector<TFacet*>& facets,
                          TNodeNumbers<TVertex>& numbers) {
  TShellNumbers n;
  n.Vertices = ShellVertices(shell);
  numbers.Number(n.Vertices);
  n.Corners.resize(facets.size());
  std::atomic<bool> missing{false};
  ParallelFor(facets.size(), [&](size_t i) {
    for (int c = 0; c < 3; ++c) {
      n.Corners[i][c] = numbers.Find(facets[i]->Vertex[c]);
      if (n.Corners[i][c] < 0) missing.store(true, std::memory_order_relaxed);
    }
  });
  if (!missing) return n;
  for (size_t i = 0; i < facets.size(); ++i) {
    for (int c = 0; c < 3; ++c) {
      if (n.Corners[i][c] >= 0) continue;
      TVertex* v = facets[i]->Vertex[c];
      int32_t k = numbers.Find(v);
      if (k < 0 && v) {
        k = static_cast<int32_t>(n.Vertices.size());
        n.Vertices.push_back(v);
        numbers.Set(v, k);
      }
      n.Corners[i][c] = std::max(k, 0);
    }
  }
  return n;
}

}  // namespace

std::string ShellPathName(const TShell& shell) {
  const std::string& p = shell.Path;
  const bool marked = p.size() >= kTreeSeparatorLength &&
                      PosOfTreeSeparator(p, p.size() - kTreeSeparatorLength) != std::string::npos;
  return marked ? p + Trim(shell.Name) : p + "-:-" + Trim(shell.Name);
}

std::string VrmlName(const std::string& name) {
  std::string s = Trim(name);
  for (char& c : s) {
    if (c == '{' || c == '[') c = '(';
    if (c == '}' || c == ']') c = ')';
    if (c == '\\') c = '/';
    if (ForbiddenInName(static_cast<unsigned char>(c))) c = '_';
  }
  return ValidUtf8(s, '_');
}

TStatus WriteVRML2(const TSceneState& scene, const TWriteRequest& request, TByteSink& sink,
                   TWriteReport& report) {
  std::vector<int> files;
  if (request.Source == TWriteSource::Scene) {
    for (int f = 1; f <= scene.FileCount && f < static_cast<int>(scene.Files.size()); ++f)
      files.push_back(f);
  } else if (request.Source == TWriteSource::File && request.FileIndex >= 1 &&
             request.FileIndex <= scene.FileCount &&
             request.FileIndex < static_cast<int>(scene.Files.size())) {
    files.push_back(request.FileIndex);
  } else {
    return TStatus::Error(TStatusCode::Refused, "");
  }
  report.Status(request.Source == TWriteSource::File
                    ? "Save VRML file: " + scene.Files[request.FileIndex].Name
                    : std::string("Save VRML file"));
  const bool smooth = request.Options.Smooth;
  const int material_count =
      std::min<int>(scene.MaterialCount, static_cast<int>(scene.Materials.size()) - 1);

  // The colour of each material: its index in the colour list, -1 when it is not listed.
  std::vector<int32_t> colour_of(static_cast<size_t>(std::max(material_count, 0)) + 1, -1);
  std::vector<uint8_t> used(colour_of.size(), 0);
  bool unlisted = false;  // a face whose material is not in the table
  int64_t total = 0;
  for (int f : files) {
    const TFileSet& file = scene.Files[f];
    total += std::max(file.FacetTotal, 0);
    for (int s = 1; s <= file.ShellCount && s < static_cast<int>(file.Shells.size()); ++s)
      for (const TFacet* t = file.Shells[s].Facets; t; t = t->Next) {
        if (t->Material >= 1 && t->Material <= material_count)
          used[static_cast<size_t>(t->Material)] = 1;
        else
          unlisted = true;
      }
  }
  std::vector<int> listed;
  for (int m = 1; m <= material_count; ++m)
    if (request.Source == TWriteSource::Scene || used[static_cast<size_t>(m)]) {
      colour_of[static_cast<size_t>(m)] = static_cast<int32_t>(listed.size());
      listed.push_back(m);
    }
  const int32_t grey = static_cast<int32_t>(listed.size());

  TTextOut out;
  out.Line(0, "#VRML V2.0 utf8").Line(0, "WorldInfo {").Line(2, "info [");
  out.Blanks(4).Add("\"Created by Vexlora ").Add(DefaultWebAddress).Add("\"").EndLine();
  out.Line(2, "]").Line(0, "}").Line(0, "DEF allcolors Color {").Line(2, "color [");
  auto colour_line = [&out](float red, float green, float blue) {
    out.Blanks(4).Fixed(red, 6, 8).Char(' ').Fixed(green, 6, 8).Add("  ").Fixed(blue, 6, 8);
    out.EndLine();
  };
  for (int m : listed) {
    const TSceneMaterial& mat = scene.Materials[static_cast<size_t>(m)];
    colour_line(mat.Red, mat.Green, mat.Blue);
  }
  if (unlisted) colour_line(0.8f, 0.8f, 0.8f);
  out.Line(2, "]").Line(0, "}");

  TWriteProgress progress(report, total);
  int64_t faces_written = 0;
  TNodeNumbers<TVertex> vertex_numbers(gPools.Vertices);
  for (int f : files) {
    const TFileSet& file = scene.Files[f];
    out.Add("DEF Model=").Add(VrmlName(file.Name)).Add(" Group {").EndLine();
    out.Line(2, "children [");
    for (int s = 1; s <= file.ShellCount && s < static_cast<int>(file.Shells.size()); ++s) {
      const TShell& shell = file.Shells[s];
      const std::vector<TFacet*> facets = ShellFacets(shell);
      const TShellNumbers numbers = NumberShell(shell, facets, vertex_numbers);
      out.Blanks(4).Add("DEF Shell=").Add(VrmlName(ShellPathName(shell)));
      out.Add(" Group {").EndLine();
      out.Line(6, "children [").Line(8, "Shape {").Line(10, "appearance Appearance {");
      out.Line(12, "material Material {").Line(14, "diffuseColor 0.8 0.8 0.8");
      if (shell.Transparent)
        out.Blanks(14).Add("transparency ").Fixed(request.Options.ShellTransparency, 6).EndLine();
      out.Line(12, "}").Line(10, "}").Line(10, "geometry IndexedFaceSet {");
      out.Line(12, "ccw  TRUE").Line(12, "solid FALSE").Line(12, "convex TRUE");
      out.Line(12, "colorPerVertex FALSE").Line(12, "coord Coordinate {").Line(14, "point [");
      if (!WriteText(sink, out)) return IoErrorWhileSaving();
      out.Clear();

      bool ok = WriteItems(sink, numbers.Vertices.size(), [&](size_t i, TTextOut& o) {
        const TVertex& v = *numbers.Vertices[i];
        o.Blanks(16).Fixed(v.X, 6).Char(' ').Fixed(v.Y, 6).Char(' ').Fixed(v.Z, 6);
        o.Char(',').EndLine();
      });
      out.Line(14, "]").Line(12, "}").Line(12, "coordIndex [");
      ok = ok && WriteText(sink, out);
      out.Clear();
      ok = ok && WriteItems(
                     sink, facets.size(),
                     [&](size_t i, TTextOut& o) {
                       const auto& c = numbers.Corners[i];
                       o.Blanks(14).Int(c[0]).Add(", ").Int(c[1]).Add(", ").Int(c[2]);
                       o.Add(", -1,").EndLine();
                     },
                     [&](size_t done) { progress.At(faces_written + static_cast<int64_t>(done)); });
      faces_written += static_cast<int64_t>(facets.size());
      out.Line(12, "]").Line(12, "color USE allcolors").Line(12, "colorIndex [");
      ok = ok && WriteText(sink, out);
      out.Clear();
      const size_t n = facets.size();
      ok = ok && WriteItems(sink, n, [&](size_t i, TTextOut& o) {
             const int32_t m = facets[i]->Material;
             const int32_t colour =
                 m >= 1 && m <= material_count ? colour_of[static_cast<size_t>(m)] : grey;
             const bool first = i % 6 == 0, last = i + 1 == n;
             if (first && !last) o.Blanks(14);
             o.Int(colour).Add(", ");
             if (i % 6 == 5 || last) o.EndLine();
           });
      out.Line(12, "]");
      if (smooth) {
        out.Line(12, "normalPerVertex TRUE").Line(12, "normal Normal {").Line(14, "vector [");
        ok = ok && WriteText(sink, out);
        out.Clear();
        ok = ok && WriteItems(sink, n, [&](size_t i, TTextOut& o) {
               for (int k = 0; k < 3; ++k) {
                 const TVector3& v = CornerNormalOf(*facets[i], k);
                 o.Blanks(16).Fixed(v.X, 6).Char(' ').Fixed(v.Y, 6).Char(' ').Fixed(v.Z, 6);
                 o.Char(',').EndLine();
               }
             });
        out.Line(14, "]").Line(12, "}").Line(12, "normalIndex [");
        ok = ok && WriteText(sink, out);
        out.Clear();
        ok = ok && WriteItems(sink, n, [&](size_t i, TTextOut& o) {
               const int64_t k = 3 * static_cast<int64_t>(i);
               o.Blanks(14).Int(k).Add(", ").Int(k + 1).Add(", ").Int(k + 2).Add(", -1,").EndLine();
             });
        out.Line(12, "]");
      }
      if (!ok) return IoErrorWhileSaving();
      out.Line(10, "}").Line(8, "}").Line(6, "]").Line(4, "}");
    }
    out.Line(2, "]").Line(0, "}");
  }
  if (!WriteText(sink, out)) return IoErrorWhileSaving();
  return TStatus::Success();
}

}  // namespace vx
