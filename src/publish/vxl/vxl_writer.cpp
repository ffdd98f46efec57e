#include "publish/vxl/vxl_writer.h"

#include "publish/viewer/archive.h"

#include "model/facet_fields.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/helpers.h"
#include "model/parallel.h"
#include "model/strips.h"
#include "publish/vxl/vxl_format.h"
#include "publish/vxl/vxl_records.h"
#include "publish/write_status.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace vx {

using namespace vxl;

namespace {

constexpr size_t kMessageMax = 2000;

// The files a save takes, in file order.
std::vector<int> SavedFiles(const TSceneState& scene, int file_index) {
  std::vector<int> files;
  if (file_index > 0) {
    files.push_back(file_index);
  } else {
    for (int f = 1; f <= scene.FileCount; ++f) files.push_back(f);
  }
  return files;
}

int TotalShells(const TSceneState& scene, const std::vector<int>& files) {
  int n = 0;
  for (int f : files) n += scene.Files[f].ShellCount;
  return n;
}

// ---- 0x01 -------------------------------------------------------------------------------------

void WriteSettings(TByteWriter& w, const TViewerStart& v) {
  w.U8(v.DisplayFlags);
  w.CountedString(v.Message.substr(0, kMessageMax));
  for (float c : v.Background) w.F32(c);
  w.U8(v.BackgroundBlend ? 1 : 0);
  w.I32(v.StartView);
  w.F32(v.WireAngle);
  w.F32(v.SmoothAngle);
}

// ---- 0x88 -------------------------------------------------------------------------------------

void WriteNames(TByteWriter& w, const TSceneState& scene, const std::vector<int>& files) {
  w.I32(TotalShells(scene, files));
  for (int f : files) {
    const TFileSet& file = scene.Files[f];
    for (int s = 1; s <= file.ShellCount; ++s)
      w.CountedString(file.Shells[s].Path + file.Shells[s].Name);
  }
}

// ---- 0x90 -------------------------------------------------------------------------------------

bool AnchorQualifies(int file, int shell, int saved_file) {
  return file < 0 || (file == 0 && shell == 1) || file == saved_file;
}

std::vector<const TAnnotation*> ChosenAnnotations(const TSceneState& scene, int file_index) {
  std::vector<const TAnnotation*> chosen;
  for (const auto& a : scene.Annotations) {
    if (!a) continue;
    if (file_index == 0 || (AnchorQualifies(a->File1, a->Shell1, file_index) &&
                            AnchorQualifies(a->File2, a->Shell2, file_index)))
      chosen.push_back(a.get());
  }
  return chosen;
}

int32_t OutlineEntries(const TPointRuns& runs) {
  int64_t n = 0;
  for (const auto& run : runs)
    if (!run.empty()) n += static_cast<int64_t>(run.size()) + 1;
  return static_cast<int32_t>(n);
}

void WriteOutline(TByteWriter& w, const TPointRuns& runs) {
  for (const auto& run : runs) {
    if (run.empty()) continue;
    w.I32(static_cast<int32_t>(run.size()));
    for (const TVector3& p : run) w.Point(p);
  }
  w.I32(0);  // the list's closing entry
}

void WriteAnnotations(TByteWriter& w, const std::vector<const TAnnotation*>& chosen,
                      bool single_file) {
  auto file_ref = [single_file](int32_t f) { return single_file && f > 0 ? 1 : f; };
  w.I32(static_cast<int32_t>(chosen.size()));
  for (const TAnnotation* a : chosen) {
    w.U8(a->Kind);
    w.Point(a->P1);
    w.Point(a->P2);
    w.Point(a->P3);
    w.I32(file_ref(a->File1));
    w.I32(file_ref(a->File2));
    w.I32(a->Shell1);
    w.I32(a->Shell2);
    w.U8(a->OwnsList1 ? 1 : 0);
    w.U8(a->OwnsList2 ? 1 : 0);
    w.Point(a->Dir1);
    w.Point(a->Dir2);
    w.F32(a->LeaderLength);
    w.Point(a->DimDir);
    w.Point(a->NormalA);
    w.Point(a->NormalB);
    w.U8(a->Flags);
    w.I32(a->TextSize);
    w.CountedString(a->Text);
    w.I32(a->OwnsList1 ? OutlineEntries(a->PointList1) : 0);
    w.I32(a->OwnsList2 ? OutlineEntries(a->PointList2) : 0);
    if (a->OwnsList1) WriteOutline(w, a->PointList1);
    if (a->OwnsList2) WriteOutline(w, a->PointList2);
    if (a->Kind == kAnnotationPicture) {
      w.I32(static_cast<int32_t>(a->Picture.size()));
      w.Raw(a->Picture.data(), a->Picture.size());
    }
  }
}

// ---- 0xC0 -------------------------------------------------------------------------------------

void WriteFileEntry(TByteWriter& w, const TFileSet& file) {
  w.ShortString(file.Name, 255);
  w.U8(file.SaveKind);
  w.Zeros(3);
  w.I32(file.ShellCount);
  w.U8(1);
  w.U8(0);
  w.Zeros(2);
}

void WriteShellEntry(TByteWriter& w, const TShell& shell) {
  w.ShortString(shell.Path + shell.Name, 255);
  w.Zeros(40 + 12);
  w.F32(shell.BoxMin.X);
  w.F32(shell.BoxMax.X);
  w.F32(shell.BoxMin.Y);
  w.F32(shell.BoxMax.Y);
  w.F32(shell.BoxMin.Z);
  w.F32(shell.BoxMax.Z);
  w.F32(shell.Volume);
  w.I32(shell.Facets ? shell.FacetCount : 0);
  w.I32(shell.Facets ? shell.VertexCount : 0);
  w.Zeros(4 + 12);
  w.U8(shell.Selected);
  w.U8(shell.Transparent);
  w.U8(shell.Visible);
  w.U8(0);
}

bool SameNormal(const TVector3& a, const TVector3& b) {
  return a.X == b.X && a.Y == b.Y && a.Z == b.Z;
}

// Normals are left out when the three corners agree and lie within 0.05 degrees of the facet's.
bool CarriesNormals(const TFacet& f) {
  if (!SameNormal(CornerNormalOf(f, 0), CornerNormalOf(f, 1)) ||
      !SameNormal(CornerNormalOf(f, 0), CornerNormalOf(f, 2)))
    return true;
  return !(AngleBetweenNormals(CornerNormalOf(f, 0), f.Normal) < 0.05f);
}

uint8_t KindFlags(const TFacet& f) {
  if (f.NormalKind == kFacetFlat || f.NormalKind == kFacetSmoothed) return 0;
  if (f.NormalKind == kFacetCornerNormals) return kRecSmooth | kRecKind2;
  return kRecSmooth;
}

void MaterialColor(const TSceneState& scene, int32_t material, uint8_t rgb[3]) {
  const auto& m = scene.Materials;
  if (material >= 1 && material <= scene.MaterialCount &&
      material < static_cast<int32_t>(m.size())) {
    rgb[0] = ColorByte(m[material].Red);
    rgb[1] = ColorByte(m[material].Green);
    rgb[2] = ColorByte(m[material].Blue);
  } else {
    rgb[0] = rgb[1] = rgb[2] = 255;
  }
}

struct TGeometryProgress {
  const TWriteReport* Report = nullptr;
  int64_t Total = 0;
  int64_t Done = 0;
  float Threshold = 5.0f;
  void Step(int64_t n) {
    Done += n;
    if (Total <= 0) return;
    while (static_cast<double>(Done) / static_cast<double>(Total) * 100.0 > Threshold) {
      if (Report) Report->ProgressStep();
      Threshold += 5.0f;
    }
  }
};

// ---- Facet order ------------------------------------------------------------------------------

// Whether what a reader derives for the shell (its links, bad, feature and crease edges)
// depends on the order of its facets and of their corners: facet edges pair in list order when
// three or more of them share their two end vertices; a facet with two corners on one vertex
// meets itself; and the edge lists take an edge between two facets that share more than one
// edge from the first of them in list order, by its first corner towards the other.
// mesh.Triangles holds the vertex numbers 0 .. vertex_count - 1.
bool LinksDependOnOrder(const TSGIMesh& mesh, int32_t vertex_count,
                        const std::vector<TFacet*>& facets) {
  const size_t nt = mesh.Triangles.size();
  const size_t nv = static_cast<size_t>(vertex_count);
  for (const TFacet* f : facets)
    for (int k = 0; k < 3; ++k)
      if (f->Neighbour[k] && f->Neighbour[k] == f->Neighbour[NextCorner(k)]) return true;
  // Each facet edge under its smaller end vertex, with its other end: the edges of a vertex are
  // few, so three equal other ends are found within each vertex's own short list.
  std::vector<uint32_t> start(nv + 2, 0);
  for (const auto& t : mesh.Triangles)
    for (int c = 0; c < 3; ++c) {
      const int32_t a = t[c], b = t[NextCorner(c)];
      if (a == b) return true;
      ++start[static_cast<size_t>(std::min(a, b)) + 2];
    }
  for (size_t v = 2; v < start.size(); ++v) start[v] += start[v - 1];
  std::vector<uint32_t> other(3 * nt);
  for (const auto& t : mesh.Triangles)
    for (int c = 0; c < 3; ++c) {
      const int32_t a = t[c], b = t[NextCorner(c)];
      other[start[static_cast<size_t>(std::min(a, b)) + 1]++] =
          static_cast<uint32_t>(std::max(a, b));
    }
  std::atomic<bool> found{false};
  ParallelFor(nv, [&](size_t v) {
    uint32_t* first = other.data() + start[v];
    uint32_t* last = other.data() + start[v + 1];
    if (last - first < 3) return;
    std::sort(first, last);
    for (uint32_t* p = first; p + 2 < last; ++p)
      if (p[0] == p[2]) {
        found.store(true, std::memory_order_relaxed);
        return;
      }
  });
  return found.load();
}

// Strip records in the facets' list order and with their own corner order, so that a reader
// makes the facets as they are: a strip goes on while the next facet is the triangle the strip
// decoding gives for one more vertex (with or without a turn); otherwise the facet opens a
// strip with its corners as they are (a facet whose last corner repeats one of the others from
// a corner after which its last corner is one of its own, as its corner normals are written
// from that corner on).
void BuildListOrderRecords(TSGIMesh& mesh) {
  const int32_t nt = static_cast<int32_t>(mesh.Triangles.size());
  mesh.Records.clear();
  mesh.Records.reserve(static_cast<size_t>(nt));
  mesh.StripStarts.clear();
  TStripDecoder decoder;
  bool open = false;
  for (int32_t i = 0; i < nt; ++i) {
    const std::array<int32_t, 3>& t = mesh.Triangles[i];
    const bool distinct = t[0] != t[1] && t[1] != t[2] && t[0] != t[2];
    bool continued = false;
    for (int turn = 0; open && distinct && turn < 2 && !continued; ++turn) {
      TStripDecoder next = decoder;
      if (next.Next(t[2], turn == 1) != t) continue;
      decoder = next;
      mesh.Records.push_back({t[2], i, turn == 1 ? kStripRecordSwap : uint8_t{0}});
      continued = true;
    }
    if (continued) continue;
    int r = 0;
    while (r < 2 && (t[(r + 2) % 3] == t[r] || t[(r + 2) % 3] == t[(r + 1) % 3])) ++r;
    const std::array<int32_t, 3> c = {t[r], t[(r + 1) % 3], t[(r + 2) % 3]};
    mesh.StripStarts.push_back(static_cast<int32_t>(mesh.Records.size()));
    mesh.Records.push_back({c[0], i, kStripRecordStart});
    mesh.Records.push_back({c[1], i, 0});
    mesh.Records.push_back({c[2], i, 0});
    decoder.Open(c[0], c[1], c[2]);
    open = true;
  }
  mesh.StripCount = static_cast<int32_t>(mesh.StripStarts.size());
  mesh.RecordCount = static_cast<int32_t>(mesh.Records.size());
  mesh.StripStarts.push_back(mesh.RecordCount);
}

// Vertex block and triangle records of one shell with facets.
void WriteShellGeometry(TByteWriter& w, const TSceneState& scene, const TShell& shell,
                        TSGIMesh& mesh, TGeometryProgress& progress) {
  std::vector<TVertex*> vertices;
  std::vector<int32_t> saved_owner;
  for (TVertex* v = shell.Vertices; v; v = v->Next) {
    saved_owner.push_back(v->Owner);
    v->Owner = static_cast<int32_t>(vertices.size());
    vertices.push_back(v);
  }
  std::vector<TFacet*> facets;
  std::vector<int32_t> saved_shell;
  for (TFacet* f = shell.Facets; f; f = f->Next) {
    saved_shell.push_back(f->Shell);
    f->Shell = static_cast<int32_t>(facets.size());
    facets.push_back(f);
  }
  const int32_t nv = static_cast<int32_t>(vertices.size());
  const int32_t nt = static_cast<int32_t>(facets.size());
  for (const TVertex* v : vertices) w.Point({v->X, v->Y, v->Z});

  auto index_of = [&](const TVertex* v) {
    return v && v->Owner >= 0 && v->Owner < nv && vertices[v->Owner] == v ? v->Owner : 0;
  };
  mesh.Clear();
  mesh.TriangleCount = nt;
  mesh.VertexCount = nv;
  mesh.Triangles.resize(nt);
  mesh.Adjacency.assign(nt, {-1, -1, -1, 0});
  for (int32_t t = 0; t < nt; ++t)
    for (int c = 0; c < 3; ++c) mesh.Triangles[t][c] = index_of(facets[t]->Vertex[c]);
  // A shell whose links depend on its facets' order keeps that order in the file, so that its
  // links (and with them its bad edges) come back as they are; other shells go in the strip
  // builder's order.
  const bool keep_order = LinksDependOnOrder(mesh, nv, facets);
  if (keep_order) mesh.Adjacency.clear();
  for (int32_t t = 0; t < nt && !keep_order; ++t) {
    const TFacet& f = *facets[t];
    int32_t count = 0;
    for (int k = 0; k < 3; ++k) {
      const TFacet* nb = f.Neighbour[k];
      if (!nb || nb == &f || nb->Shell < 0 || nb->Shell >= nt || facets[nb->Shell] != nb) continue;
      const TVertex* a = f.Vertex[k];
      const TVertex* b = f.Vertex[NextCorner(k)];
      int i = 0;
      while (i < 3 && !(nb->Vertex[i] == b && nb->Vertex[NextCorner(i)] == a)) ++i;
      if (i == 3) continue;
      mesh.Adjacency[t][k] = nb->Shell;
      ++count;
    }
    mesh.Adjacency[t][3] = count;
  }
  if (keep_order)
    BuildListOrderRecords(mesh);
  else
    mesh.BuildStrips(1);

  const uint8_t transparent = shell.Transparent ? kRecTransparent : 0;
  int32_t previous_material = 0;
  bool first = true;
  w.Reserve(w.Size() + static_cast<size_t>(nt) * 4);
  auto emit = [&](int32_t triangle, uint8_t start_swap, const int32_t* indices, int count) {
    const TFacet& f = *facets[triangle];
    TTriangleRecord r;
    r.Flags = static_cast<uint8_t>(start_swap | KindFlags(f) | transparent);
    for (int i = 0; i < count; ++i) r.Index[i] = indices[i];
    if ((r.Flags & kRecSmooth) && CarriesNormals(f)) {
      r.Flags |= kRecNormals;
      const int32_t last = indices[count - 1];
      int k = 0;
      while (k < 3 && mesh.Triangles[triangle][k] != last) ++k;
      const int begin = k < 3 ? NextCorner(k) : 1;
      for (int i = 0, c = begin; i < 3; ++i, c = NextCorner(c)) {
        const TVector3& n = CornerNormalOf(f, c);
        r.Normals[3 * i] = NormalByte(n.X);
        r.Normals[3 * i + 1] = NormalByte(n.Y);
        r.Normals[3 * i + 2] = NormalByte(n.Z);
      }
    }
    if (first || f.Material != previous_material) {
      r.Flags |= kRecColor;
      MaterialColor(scene, f.Material, r.Color);
    }
    first = false;
    previous_material = f.Material;
    EncodeTriangleRecord(r, w);
  };
  int64_t since_step = 0;
  for (int32_t r = 0; r < mesh.RecordCount; ++r) {
    const TStripRecord& rec = mesh.Records[r];
    const uint8_t bits = rec.Flags & (kStripRecordStart | kStripRecordSwap);
    if ((rec.Flags & kStripRecordStart) && r + 2 < mesh.RecordCount) {
      const int32_t indices[3] = {rec.Vertex, mesh.Records[r + 1].Vertex,
                                  mesh.Records[r + 2].Vertex};
      emit(rec.Triangle, bits, indices, 3);
      r += 2;
    } else {
      emit(rec.Triangle, bits & kStripRecordSwap, &rec.Vertex, 1);
    }
    if (++since_step == 4096) {
      progress.Step(since_step);
      since_step = 0;
    }
  }
  progress.Step(since_step);
  mesh.Clear();
  for (int32_t t = 0; t < nt; ++t) facets[t]->Shell = saved_shell[t];
  for (int32_t i = 0; i < nv; ++i) vertices[i]->Owner = saved_owner[i];
}

void WriteGeometry(TByteWriter& w, const TSceneState& scene, const std::vector<int>& files,
                   const TWriteReport* report) {
  TGeometryProgress progress;
  progress.Report = report;
  w.I32(static_cast<int32_t>(files.size()));
  for (int f : files) progress.Total += scene.Files[f].FacetTotal;
  w.I32(static_cast<int32_t>(std::min<int64_t>(progress.Total, INT32_MAX)));
  for (int f : files) {
    const TFileSet& file = scene.Files[f];
    WriteFileEntry(w, file);
    for (int s = 1; s <= file.ShellCount; ++s) WriteShellEntry(w, file.Shells[s]);
  }
  TSGIMesh mesh;
  for (int f : files) {
    const TFileSet& file = scene.Files[f];
    for (int s = 1; s <= file.ShellCount; ++s)
      if (file.Shells[s].Facets) WriteShellGeometry(w, scene, file.Shells[s], mesh, progress);
  }
  w.I32(0);  // no old note records
}

// ---- Views ------------------------------------------------------------------------------------

// The saved views (indices into CustomViews) in array order.
std::vector<int> ChosenViews(const TSceneState& scene, const std::vector<int>& files) {
  const auto& views = scene.CustomViews;
  std::vector<uint8_t> keep(views.size(), 0);
  for (size_t i = 0; i < views.size(); ++i) {
    const TcView& v = views[i];
    if (v.Kind != kViewKind3D) continue;
    for (int f : files) {
      if (f >= static_cast<int>(v.FileStates.size())) continue;
      const auto& states = v.FileStates[f];
      for (int s = 1; s <= scene.Files[f].ShellCount && s < static_cast<int>(states.size()); ++s)
        if (states[s].Visible) keep[i] = 1;
    }
  }
  for (const TAnimation& a : scene.Animations)
    for (int32_t v : a.ViewIndices)
      if (v >= 0 && v < static_cast<int32_t>(views.size())) keep[v] = 1;
  std::vector<int> chosen;
  for (size_t i = 0; i < views.size(); ++i)
    if (keep[i]) chosen.push_back(static_cast<int>(i));
  return chosen;
}

// Scene box in the view's rotated frame: the corners of the saved shells' boxes.
void ViewSceneBox(const TSceneState& scene, const TcView& v, const std::vector<int>& files,
                  TVector3& size, TVector3& min) {
  TVector3 lo{1e20f, 1e20f, 1e20f}, hi{-1e20f, -1e20f, -1e20f};
  bool any = false;
  for (int f : files) {
    const TFileSet& file = scene.Files[f];
    for (int s = 1; s <= file.ShellCount; ++s) {
      const TShell& shell = file.Shells[s];
      if (!shell.Facets) continue;
      for (int c = 0; c < 8; ++c) {
        const TVector3 p{(c & 1) ? shell.BoxMax.X : shell.BoxMin.X,
                         (c & 2) ? shell.BoxMax.Y : shell.BoxMin.Y,
                         (c & 4) ? shell.BoxMax.Z : shell.BoxMin.Z};
        const float* m = v.Rotation.M;
        const TVector3 q{p.X * m[0] + p.Y * m[4] + p.Z * m[8], p.X * m[1] + p.Y * m[5] + p.Z * m[9],
                         p.X * m[2] + p.Y * m[6] + p.Z * m[10]};
        lo = {std::min(lo.X, q.X), std::min(lo.Y, q.Y), std::min(lo.Z, q.Z)};
        hi = {std::max(hi.X, q.X), std::max(hi.Y, q.Y), std::max(hi.Z, q.Z)};
        any = true;
      }
    }
  }
  if (!any) lo = hi = TVector3();
  size = {hi.X - lo.X, hi.Y - lo.Y, hi.Z - lo.Z};
  min = lo;
}

void WriteViewStates(TByteWriter& w, const TSceneState& scene, const TcView& v,
                     const std::vector<int>& files) {
  if (v.Kind != kViewKind3D) {
    w.I32(0);
    return;
  }
  w.I32(TotalShells(scene, files));
  for (int f : files) {
    for (int s = 1; s <= scene.Files[f].ShellCount; ++s) {
      const bool has =
          f < static_cast<int>(v.FileStates.size()) && s < static_cast<int>(v.FileStates[f].size());
      WriteShellViewState(w, has ? v.FileStates[f][s] : TShellViewState());
    }
  }
}

void WriteViewsOld(TByteWriter& w, const TSceneState& scene, const std::vector<int>& chosen,
                   const std::vector<int>& files) {
  w.I32(static_cast<int32_t>(chosen.size()));
  for (int i : chosen) {
    const TcView& v = scene.CustomViews[i];
    TVector3 size, min;
    ViewSceneBox(scene, v, files, size, min);
    WriteViewEntryOld(w, v, size, min);
    if (v.Kind != kViewKind3D) {
      w.I32(0);
      continue;
    }
    w.I32(TotalShells(scene, files));
    for (int f : files) {
      for (int s = 1; s <= scene.Files[f].ShellCount; ++s) {
        const bool has = f < static_cast<int>(v.FileStates.size()) &&
                         s < static_cast<int>(v.FileStates[f].size());
        w.U8(has ? v.FileStates[f][s].Visible : 1);
      }
    }
  }
}

void WriteViews(TByteWriter& w, const TSceneState& scene, const std::vector<int>& chosen,
                const std::vector<int>& files) {
  w.I32(static_cast<int32_t>(chosen.size()));
  for (int i : chosen) {
    const TcView& v = scene.CustomViews[i];
    TVector3 size, min;
    ViewSceneBox(scene, v, files, size, min);
    WriteViewEntry(w, v, size, min);
    WriteViewStates(w, scene, v, files);
  }
}

void WriteAnimations(TByteWriter& w, const TSceneState& scene, const std::vector<int>& chosen) {
  std::vector<int32_t> number(scene.CustomViews.size(), -1);
  for (size_t k = 0; k < chosen.size(); ++k) number[chosen[k]] = static_cast<int32_t>(k);
  w.I32(static_cast<int32_t>(scene.Animations.size()));
  for (const TAnimation& a : scene.Animations) {
    w.ShortString(a.Name, kAnimationNameBytes);
    std::vector<std::pair<int32_t, float>> keys;
    for (size_t k = 0; k < a.ViewIndices.size(); ++k) {
      const int32_t v = a.ViewIndices[k];
      if (v < 0 || v >= static_cast<int32_t>(number.size()) || number[v] < 0) continue;
      keys.emplace_back(number[v], k < a.Times.size() ? a.Times[k] : 0.0f);
    }
    w.I32(static_cast<int32_t>(keys.size()));
    for (const auto& [view, seconds] : keys) {
      w.I32(view);
      w.F32(seconds);
    }
  }
}

void Write2DViews(TByteWriter& w, const TSceneState& scene) {
  int32_t n = 0;
  for (const TcView& v : scene.CustomViews) n += v.Kind == kViewKind2D;
  w.I32(n);
  for (const TcView& v : scene.CustomViews)
    if (v.Kind == kViewKind2D) WriteViewEntryOld(w, v, TVector3(), TVector3());
}

bool Has2DViews(const TSceneState& scene) {
  for (const TcView& v : scene.CustomViews)
    if (v.Kind == kViewKind2D) return true;
  return false;
}

}  // namespace

void AppendSceneBlock(std::vector<uint8_t>& out, const TSceneState& scene,
                      const TSceneWriteOptions& options, const TViewerStart& viewer,
                      const TWriteReport* report) {
  const std::vector<int> files = SavedFiles(scene, options.FileIndex);
  const bool single = options.FileIndex > 0;
  const bool with_2d = options.Include2D && scene.Drawing2D != nullptr;

  // Raw contents of the sections present, in the order they are stored.
  struct TSection {
    uint8_t Tag;
    TByteWriter Raw;
    std::vector<uint8_t> Packed;
  };
  std::vector<TSection> sections;
  auto add = [&sections](uint8_t tag) -> TByteWriter& {
    sections.push_back(TSection{tag, {}, {}});
    return sections.back().Raw;
  };
  WriteSettings(add(kTagSettings), viewer);
  const std::vector<const TAnnotation*> annotations = ChosenAnnotations(scene, options.FileIndex);
  const std::vector<int> views = ChosenViews(scene, files);
  if (options.Include3D) {
    WriteNames(add(kTagNames), scene, files);
    if (!annotations.empty()) WriteAnnotations(add(kTagAnnotations), annotations, single);
    WriteGeometry(add(kTagGeometry), scene, files, report);
    if (!views.empty()) {
      WriteViewsOld(add(kTagViewsOld), scene, views, files);
      WriteViews(add(kTagViews), scene, views, files);
    }
  }
  if (!scene.Animations.empty()) WriteAnimations(add(kTagAnimations), scene, views);
  if (with_2d) {
    WriteDrawing2D(add(kTag2D), *scene.Drawing2D, scene.Colors2D);
    if (Has2DViews(scene)) Write2DViews(add(kTag2DViews), scene);
  }
  // Each section is its own stream: the small ones are packed side by side, then each large one
  // a part at a time on all cores.
  std::vector<uint8_t> in_parts(sections.size());
  for (size_t i = 0; i < sections.size(); ++i)
    in_parts[i] = PacksInParts(sections[i].Raw.Bytes().size());
  auto pack = [&sections](size_t i) {
    sections[i].Packed = CompressSection(sections[i].Raw.Bytes());
    std::vector<uint8_t>().swap(sections[i].Raw.Bytes());
  };
  ParallelForDynamic(sections.size(), [&](size_t i) {
    if (!in_parts[i]) pack(i);
  });
  for (size_t i = 0; i < sections.size(); ++i)
    if (in_parts[i]) pack(i);

  const size_t data_start = out.size();
  TByteWriter head;
  head.Raw(kMagic, 3);
  head.U8(kWrittenVersion);
  head.Raw("Start2", 6);
  head.U8(kWrittenMinorVersion);
  head.U8(options.ViewOnly ? 1 : 0);
  head.U8(9);
  size_t offset = kHeaderSize + 9 * kDirEntrySize;
  std::vector<TSceneDirEntry> entries;
  for (const TSection& s : sections) {
    entries.push_back({s.Tag, static_cast<int32_t>(offset), static_cast<int32_t>(s.Packed.size())});
    offset += s.Packed.size();
  }
  for (uint8_t tag : kDirectoryOrder) {
    TSceneDirEntry e{tag, 0, 0};
    for (const TSceneDirEntry& x : entries)
      if (x.Tag == tag) e = x;
    head.U8(e.Tag);
    head.I32(e.Offset);
    head.I32(e.Size);
  }
  out.reserve(data_start + offset);
  out.insert(out.end(), head.Bytes().begin(), head.Bytes().end());
  for (const TSection& s : sections) out.insert(out.end(), s.Packed.begin(), s.Packed.end());
}

void AppendSceneBlock(std::vector<uint8_t>& out, const TSceneWriteOptions& options) {
  AppendSceneBlock(out, g.Scene, options, CurrentViewerStart(), nullptr);
}

TStatus WriteSceneFile(const TSceneState& scene, const TWriteRequest& request, TByteSink& sink,
                       TWriteReport& report) {
  const bool one = request.Source == TWriteSource::File && request.FileIndex > 0 &&
                   request.FileIndex <= scene.FileCount &&
                   request.FileIndex < static_cast<int>(scene.Files.size());
  const std::string& file_name = request.Target();
  const std::string shown = one ? scene.Files[request.FileIndex].Name : BaseOf(file_name);
  report.Status("Save Vexlora File: " + shown);

  TSceneWriteOptions options;
  options.FileIndex = one ? request.FileIndex : 0;
  options.Include2D = request.Options.Include2D;
  options.Include3D = request.Options.Include3D;
  options.ViewOnly = request.Options.Viewer.ViewOnly;
  std::vector<uint8_t> block;
  AppendSceneBlock(block, scene, options, request.Options.Viewer, &report);
  return WriteMaybeZipped(block, request, sink, report);
}

}  // namespace vx
