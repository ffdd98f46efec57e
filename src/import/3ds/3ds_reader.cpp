#include "import/3ds/3ds_reader.h"

#include "import/3ds/3ds_file.h"
#include "import/common/intake.h"
#include "import/common/read_run.h"
#include "import/common/shell_removal.h"
#include "model/facet_fields.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/helpers.h"
#include "model/hooks.h"
#include "model/materials.h"
#include "model/matrix3ds.h"
#include "model/mesh_build.h"
#include "model/shell_copy.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <memory>
#include <vector>

namespace vx {

namespace {

constexpr size_t kMaxShellName = 2000;

bool SameText(const std::string& a, const std::string& b) { return LowerAscii(a) == LowerAscii(b); }

struct TImportFaceGroup {
  int32_t MaterialSlot = 0;
  std::vector<int32_t> Indices;  // three per face, after the smoothing split
};

struct TImportMesh {
  std::string Name;
  bool Visible = true;
  std::vector<TVector3> Points;
  std::vector<TVector3> Normals;
  std::vector<TImportFaceGroup> FaceGroups;
  bool Smoothed = false;
};

// A material name with its index in Materials. The list is sorted without regard to case; among
// equal names the one added last comes first and is the one a lookup finds.
struct TMaterialSlot {
  std::string Key;  // lower-cased name
  int32_t Index = 0;
  int32_t Order = 0;
};

class T3DSImport {
 public:
  explicit T3DSImport(TReadRun& run) : run_(run) {}
  void Run(std::span<const uint8_t> bytes);

 private:
  void Import3DSMaterials();
  int FindSlot(const std::string& name) const;
  void ConvertMesh(int release, const TMesh3DS& mesh);
  void Convert3DSObjects();
  int MeshRecordIndex(const std::string& name) const;
  int MotionIndex(const std::string& name);
  TMatrix4 InverseMeshMatrix(const std::string& name);
  void ApplyTracks(const TKFMesh3DS& m, TMatrix4& matrix) const;

  TReadRun& run_;
  TFile3DS file_;
  std::vector<TImportMesh> records_;
  std::vector<TMaterialSlot> slots_;
};

void T3DSImport::Import3DSMaterials() {
  const int n = file_.CountMaterials();
  if (n == 0) {
    slots_.push_back({"default", AddMaterial(0.7f, 0.825f, 0.825f, 1.0f), 0});
  } else {
    for (int i = 0; i < n; ++i) {
      const TMaterial3DS& m = file_.MaterialAt(i);
      const float alpha = 1.0f - std::fabs(m.Transparency);
      slots_.push_back(
          {LowerAscii(m.Name), AddMaterial(m.Diffuse.X, m.Diffuse.Y, m.Diffuse.Z, alpha), i});
    }
  }
  std::sort(slots_.begin(), slots_.end(), [](const TMaterialSlot& a, const TMaterialSlot& b) {
    return a.Key != b.Key ? a.Key < b.Key : a.Order > b.Order;
  });
}

int T3DSImport::FindSlot(const std::string& name) const {
  const std::string key = LowerAscii(name);
  const auto it =
      std::lower_bound(slots_.begin(), slots_.end(), key,
                       [](const TMaterialSlot& s, const std::string& k) { return s.Key < k; });
  return it != slots_.end() && it->Key == key ? static_cast<int>(it - slots_.begin()) : -1;
}

void T3DSImport::ConvertMesh(int release, const TMesh3DS& mesh) {
  if (mesh.Points.size() < 3) return;
  const size_t point_count = mesh.Points.size();
  const size_t face_count = mesh.Faces.size();
  // Indices from the file are checked before anything is indexed with them.
  for (const auto& f : mesh.Faces)
    if (f[0] >= point_count || f[1] >= point_count || f[2] >= point_count)
      throw E3DSError(k3DSInvalidChunk);
  for (const TObjMat3DS& grp : mesh.MaterialGroups)
    for (uint16_t fi : grp.FaceIndices)
      if (fi >= face_count) throw E3DSError(k3DSInvalidChunk);
  const bool smoothed = !mesh.SmoothGroups.empty();
  if (smoothed && mesh.SmoothGroups.size() < face_count) throw E3DSError(k3DSInvalidChunk);

  TImportMesh r;
  r.Name = mesh.Name;
  r.Visible = !mesh.Hidden;
  r.Points = mesh.Points;
  r.Normals.assign(point_count, TVector3{});
  r.Smoothed = smoothed;
  std::vector<std::array<uint32_t, 3>> corners(face_count);
  for (size_t i = 0; i < face_count; ++i)
    corners[i] = {mesh.Faces[i][0], mesh.Faces[i][1], mesh.Faces[i][2]};

  // Smoothing split: a point shared by faces of different groups becomes one point per group,
  // so each copy carries the normal of its own group.
  std::vector<uint8_t> used(point_count, 0);
  std::vector<std::array<int32_t, 32>> slot;
  if (smoothed) slot.resize(point_count);
  auto split = [&](uint32_t v, const TVector3& n) {
    const uint32_t u = static_cast<uint32_t>(r.Points.size());
    r.Points.push_back(r.Points[v]);
    r.Normals.push_back(n);
    used.push_back(1);
    slot.emplace_back();
    slot.back().fill(-1);
    return u;
  };
  for (size_t i = 0; i < face_count; ++i) {
    auto& f = corners[i];
    const TVector3 e1 = Vector3Subtract(r.Points[f[0]], r.Points[f[1]]);
    const TVector3 e2 = Vector3Subtract(r.Points[f[2]], r.Points[f[1]]);
    const TVector3 n = release < 2 ? Vector3Cross(e1, e2) : Vector3Cross(e2, e1);
    if (!smoothed) {
      for (uint32_t v : f) r.Normals[v] = n;
      continue;
    }
    const uint32_t mask = mesh.SmoothGroups[i];
    const int bit = mask ? std::countr_zero(mask) : 0;
    for (uint32_t& v : f) {
      if (!used[v]) {
        r.Normals[v] = n;
        slot[v].fill(-1);
        if (mask) slot[v][bit] = static_cast<int32_t>(v);
        used[v] = 1;
      } else if (mask) {
        const int32_t w = slot[v][bit];
        if (w >= 0) {
          r.Normals[w] = Vector3Add(r.Normals[w], n);
          v = static_cast<uint32_t>(w);
        } else {
          const uint32_t u = split(v, n);
          slot[v][bit] = static_cast<int32_t>(u);
          slot[u][bit] = static_cast<int32_t>(u);
          v = u;
        }
      } else {
        v = split(v, n);
      }
    }
  }
  for (TVector3& n : r.Normals) {
    float a[3] = {n.X, n.Y, n.Z};
    NormalizeOpenVector(a);
    n = {a[0], a[1], a[2]};
  }

  auto add_face = [&](TImportFaceGroup& grp, size_t face) {
    for (uint32_t v : corners[face]) grp.Indices.push_back(static_cast<int32_t>(v));
  };
  if (!mesh.MaterialGroups.empty()) {
    for (const TObjMat3DS& mg : mesh.MaterialGroups) {
      TImportFaceGroup grp;
      grp.MaterialSlot = FindSlot(mg.Name);
      if (grp.MaterialSlot < 0) {
        // One message per such group and mesh (the report bounds how many are shown).
        ReportReadNote("Material \"" + mg.Name + "\" not found. Using default Material.",
                       TMsgDlgType::Custom);
        grp.MaterialSlot = 0;
      }
      for (uint16_t fi : mg.FaceIndices) add_face(grp, fi);
      r.FaceGroups.push_back(std::move(grp));
    }
  } else {
    TImportFaceGroup grp;
    for (size_t i = 0; i < face_count; ++i) add_face(grp, i);
    r.FaceGroups.push_back(std::move(grp));
  }
  records_.push_back(std::move(r));
}

int T3DSImport::MeshRecordIndex(const std::string& name) const {
  const std::string base = name.substr(0, name.find('.'));
  for (size_t i = 0; i < records_.size(); ++i)
    if (SameText(records_[i].Name, base)) return static_cast<int>(i);
  return -1;
}

int T3DSImport::MotionIndex(const std::string& name) {
  const int n = file_.CountMotions();
  for (int i = 0; i < n; ++i)
    if (SameText(file_.MotionAt(i).Name, name)) return i;
  return -1;
}

TMatrix4 T3DSImport::InverseMeshMatrix(const std::string& name) {
  const int n = file_.CountMeshes();
  for (int i = 0; i < n; ++i) {
    const TMesh3DS& mesh = file_.MeshAt(i);
    if (!SameText(mesh.Name, name)) continue;
    TMatrix4 m;
    for (int row = 0; row < 4; ++row) {
      for (int col = 0; col < 3; ++col) m[row * 4 + col] = mesh.LocalMatrix[row * 3 + col];
      m[row * 4 + 3] = row == 3 ? 1.0f : 0.0f;
    }
    InvertMatrixInPlace(m);
    return m;
  }
  return IdentityMatrix3DS;
}

void T3DSImport::ApplyTracks(const TKFMesh3DS& m, TMatrix4& matrix) const {
  if (!m.Scale.Keys.empty() && m.Scale.Keys[0].Time == 0 && m.Scale.Values.size() >= 3)
    matrix = MultiplyMatrices(
        matrix, MakeScaleMatrix({m.Scale.Values[0], m.Scale.Values[1], m.Scale.Values[2]}));
  if (!m.Rot.Keys.empty() && m.Rot.Keys[0].Time == 0 && m.Rot.Values.size() >= 4)
    matrix = MultiplyMatrices(
        matrix, CreateRotationMatrixRad({m.Rot.Values[1], m.Rot.Values[2], m.Rot.Values[3]},
                                        m.Rot.Values[0]));
  if (!m.Pos.Keys.empty() && m.Pos.Keys[0].Time == 0 && m.Pos.Values.size() >= 3) {
    matrix[12] += m.Pos.Values[0];
    matrix[13] += m.Pos.Values[1];
    matrix[14] += m.Pos.Values[2];
  }
}

void T3DSImport::Convert3DSObjects() {
  const int mesh_count = file_.CountMeshes();
  if (mesh_count == 0) return;
  const int mr = file_.MeshRelease(), fr = file_.FileRelease();
  int release = mr == 3 ? fr : std::max(mr, fr);
  if (release == 3) release = 2;
  Import3DSMaterials();
  for (int i = 0; i < mesh_count; ++i) ConvertMesh(release, file_.MeshAt(i));

  const int fi = g.Load.LoadFileIndex;
  TFileSet& file = g.Scene.Files[fi];
  const int count = static_cast<int>(records_.size());
  file.Shells.assign(count + 1, TShell());
  file.ShellCount = count;
  const TVector3 up{0, 0, 1};
  for (int k = 1; k <= count; ++k) {
    InitShell(fi, k);
    TShell& shell = file.Shells[k];
    const TImportMesh& r = records_[k - 1];
    shell.Name = r.Name.substr(0, kMaxShellName);
    shell.Path.clear();
    shell.Selected = 1;
    for (const TImportFaceGroup& grp : r.FaceGroups) {
      const int colour = slots_[grp.MaterialSlot].Index;
      for (size_t j = 0; j + 2 < grp.Indices.size(); j += 3) {
        const int32_t a = grp.Indices[j], b = grp.Indices[j + 1], c = grp.Indices[j + 2];
        // Releases 1 and 2 wind the other way: the last two corners are swapped. The normals of
        // those releases were computed as e1 x e2, which already faces the swapped winding, and
        // each corner keeps the normal of its own point, so corner and facet normals agree.
        const int32_t second = release == 2 ? b : c, third = release == 2 ? c : b;
        TImportFacet facet;
        facet.Vertex1 = r.Points[a];
        facet.Vertex2 = r.Points[second];
        facet.Vertex3 = r.Points[third];
        bool added;
        if (r.Smoothed) {
          added = AddTriangle(kFacetForcedSmooth, facet, r.Normals[a], r.Normals[second],
                              r.Normals[third], colour);
        } else {
          added = AddTriangle(kFacetFlat, facet, up, up, up, colour);
        }
        if (added) ++shell.FacetCount;
      }
    }
  }
  // The raw list is cut into the shells in order.
  run_.FreeWeldTable();
  DistributeRawFacetsByCount(fi);

  // Instances placed by the key framer's object nodes.
  const int motions = file_.CountMotions();
  if (motions == 0) return;
  for (int i = 0; i < motions; ++i) {
    const int k = MeshRecordIndex(file_.MotionAt(i).Name);
    if (k >= 0) file.Shells[k + 1].Visible = 0;
  }
  for (int i = 0; i < motions; ++i) {
    const TKFMesh3DS& m = file_.MotionAt(i);
    const int k = MeshRecordIndex(m.Name);
    int p = MotionIndex(m.Parent);
    if (k < 0) continue;
    if (p < 0) {
      if (m.Scale.Keys.empty() || m.Rot.Keys.empty() || m.Pos.Keys.empty()) continue;
      if (m.Scale.Keys[0].Time != 0 || m.Rot.Keys[0].Time != 0 || m.Pos.Keys[0].Time != 0) {
        file.Shells[k + 1].Visible = records_[k].Visible ? 1 : 0;
        continue;
      }
    }
    TMatrix4 matrix = InverseMeshMatrix(m.Name);
    matrix[12] -= m.Pivot.X;
    matrix[13] -= m.Pivot.Y;
    matrix[14] -= m.Pivot.Z;
    ApplyTracks(m, matrix);
    // Parent names may loop; a chain longer than the motion list has one.
    for (int steps = 0; p >= 0 && steps < motions; ++steps) {
      const TKFMesh3DS& parent = file_.MotionAt(p);
      ApplyTracks(parent, matrix);
      p = MotionIndex(parent.Parent);
    }
    if (!file.Shells[k + 1].Vertices || !file.Shells[k + 1].Facets) continue;
    const int s = CopyShellOrFile(fi, k + 1, "", "", false);
    if (s == 0) continue;
    TShell& copy = g.Scene.Files[fi].Shells[s];
    copy.Visible = 1;
    copy.Name = m.Name.substr(0, kMaxShellName);
    copy.Path.clear();
    for (TVertex* v = copy.Vertices; v; v = v->Next) {
      const TVector3 q = Vector3Transform(VertexPosition(*v), matrix);
      v->X = q.X;
      v->Y = q.Y;
      v->Z = q.Z;
    }
    TMatrix4 nm = matrix;
    InvertMatrixInPlace(nm);
    TransposeMatrixInPlace(nm);
    auto turn = [&](TVector3& n) {
      TVector3 t = Vector3Transform(n, nm);
      VectorNormalize(t, n);
    };
    for (TFacet* f = copy.Facets; f; f = f->Next) {
      turn(f->Normal);
      TurnCornerNormals(*f, [&turn](const TVector3& c) {
        TVector3 t = c;
        turn(t);
        return t;
      });
    }
    CleanShellVertices(copy);
  }
}

void T3DSImport::Run(std::span<const uint8_t> bytes) {
  file_.LoadFromMemory(bytes);
  if (file_.CountMeshes() == 0) return;
  Convert3DSObjects();
  const int fi = g.Load.LoadFileIndex;
  RemoveHiddenAndEmptyShells(fi);
  TFileSet& file = g.Scene.Files[fi];
  for (int s = 1; s <= file.ShellCount; ++s) {
    bool transparent = true;
    for (const TFacet* f = file.Shells[s].Facets; f; f = f->Next) {
      const int m = f->Material;
      if (m < 1 || m > g.Scene.MaterialCount || g.Scene.Materials[m].Alpha > 0.95f) {
        transparent = false;
        break;
      }
    }
    file.Shells[s].Transparent = transparent ? 1 : 0;
  }
  // Facets come in with an area; only a placement can take it (a scale of 0, coinciding
  // corners), and such facets go.
  FinishShellRead(fi, true);
}

}  // namespace

TStatus Read3DSFromMemory(std::span<const uint8_t> bytes) {
  const int material_count = g.Scene.MaterialCount;
  const bool facets_added = g.Load.FacetsAdded, data_loaded = g.Scene.Data3DLoaded;
  // No Esc question during the import; the weld table lives until the shells take the facets.
  TReadRun run({.Esc = TReadRun::TEsc::Off});
  // The chunk file's exceptions end here, as the read's status.
  std::string error;
  TStatusCode code = TStatusCode::BadData;
  try {
    T3DSImport import(run);
    import.Run(bytes);
  } catch (const E3DSError& e) {
    error = e.what();
  } catch (const std::bad_alloc&) {
    error = k3DSNoMemory;
    code = TStatusCode::OutOfMemory;
  }
  if (error.empty()) return run.Outcome();
  // A failed read leaves the scene as it was.
  run.FreeWeldTable();
  DiscardReadData(g.Load.LoadFileIndex, material_count);
  g.Load.FacetsAdded = facets_added;
  g.Scene.Data3DLoaded = data_loaded;
  g.Load.LoadSucceeded = false;
  return LoadError(error, code);
}

TStatus Read3DSFrom(TByteSource& source) {
  std::vector<uint8_t> data;
  uint8_t buf[65536];
  for (size_t n; (n = source.Read(buf, sizeof buf)) > 0;) data.insert(data.end(), buf, buf + n);
  // An exact-size copy, so nothing can be read behind the last byte unnoticed.
  std::unique_ptr<uint8_t[]> exact(new uint8_t[data.size() + (data.empty() ? 1 : 0)]);
  std::copy(data.begin(), data.end(), exact.get());
  return Read3DSFromMemory({exact.get(), data.size()});
}

TStatus Import3DSFile(const std::string& file_name) {
  std::vector<uint8_t> data;
  if (!ReadWholeFile(file_name, data)) {
    return LoadError("Error while loading File!", TStatusCode::IoError);
  }
  return Read3DSFromMemory(data);
}

TStatus Read3DS(const std::string& file_name) { return Import3DSFile(file_name); }
TStatus ReadPRJ(const std::string& file_name) { return Import3DSFile(file_name); }
TStatus ReadMLI(const std::string& file_name) { return Import3DSFile(file_name); }

}  // namespace vx
