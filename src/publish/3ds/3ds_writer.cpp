#include "publish/3ds/3ds_writer.h"

#include "model/geometry.h"
#include "model/globals.h"
#include "model/parallel.h"
#include "publish/export_support.h"
#include "publish/vxl/vxl_format.h"
#include "publish/write_status.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

namespace vx {

namespace {

constexpr uint16_t kMain = 0x4D4D, kVersion = 0x0002, kEditor = 0x3D3D, kMeshVersion = 0x3D3E,
                   kMasterScale = 0x0100, kMaterial = 0xAFFF, kMatName = 0xA000,
                   kMatAmbient = 0xA010, kMatDiffuse = 0xA020, kMatSpecular = 0xA030,
                   kMatShininess = 0xA040, kMatShinStrength = 0xA041, kMatTransparency = 0xA050,
                   kMatTwoSided = 0xA081, kMatShading = 0xA100, kColor24 = 0x0011,
                   kPercent = 0x0030, kObject = 0x4000, kTriMesh = 0x4100, kPoints = 0x4110,
                   kAxes = 0x4160, kFaces = 0x4120, kFaceMaterial = 0x4130, kSmoothing = 0x4150;

constexpr uint32_t kHeader = 6;      // chunk identifier and length
constexpr uint32_t kNameBytes = 11;  // a material name: 10 characters and a 0 byte
constexpr uint32_t kMaterialEntry = kHeader + (kHeader + kNameBytes) + 3 * (kHeader + 9) +
                                    3 * (kHeader + 8) + kHeader + (kHeader + 2);

// Little-endian output at a cursor into memory sized beforehand.
class TCursor {
 public:
  explicit TCursor(uint8_t* p) : p_(p) {}
  void U8(uint8_t v) { *p_++ = v; }
  void U16(uint16_t v) {
    p_[0] = static_cast<uint8_t>(v);
    p_[1] = static_cast<uint8_t>(v >> 8);
    p_ += 2;
  }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) p_[i] = static_cast<uint8_t>(v >> (8 * i));
    p_ += 4;
  }
  void F32(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    U32(u);
  }
  void Chunk(uint16_t tag, uint32_t length) {
    U16(tag);
    U32(length);
  }
  void Bytes(const void* data, size_t n) {
    if (n) std::memcpy(p_, data, n);
    p_ += n;
  }
  uint8_t* At() const { return p_; }

 private:
  uint8_t* p_;
};

uint8_t ColourByte(float c) {
  return static_cast<uint8_t>(std::min(255, vxl::RoundHalfEven(std::fabs(c) * 255.0)));
}

void MaterialEntry(TCursor& w, int m, const TSceneMaterial& mat, bool transparent,
                   int32_t transparency) {
  w.Chunk(kMaterial, kMaterialEntry);
  w.Chunk(kMatName, kHeader + kNameBytes);
  const std::string name = Material3DSName(m, transparent);
  w.Bytes(name.data(), 10);
  w.U8(0);
  for (uint16_t tag : {kMatAmbient, kMatDiffuse, kMatSpecular}) {
    w.Chunk(tag, kHeader + 9);
    w.Chunk(kColor24, 9);
    w.U8(ColourByte(mat.Red));
    w.U8(ColourByte(mat.Green));
    w.U8(ColourByte(mat.Blue));
  }
  const int32_t percents[3] = {50, 50, transparent ? transparency : 0};
  const uint16_t tags[3] = {kMatShininess, kMatShinStrength, kMatTransparency};
  for (int i = 0; i < 3; ++i) {
    w.Chunk(tags[i], kHeader + 8);
    w.Chunk(kPercent, 8);
    w.U16(static_cast<uint16_t>(percents[i]));
  }
  w.Chunk(kMatTwoSided, kHeader);
  w.Chunk(kMatShading, kHeader + 2);
  w.U16(3);
}

// Case-insensitive (ASCII) key of an object name.
std::string NameKey(const std::string& name) {
  std::string k = name;
  for (char& c : k)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return k;
}

std::string ObjectName(const TShell& shell, int s, int part, std::set<std::string>& used) {
  std::string base = shell.Name.empty() ? "Shell " + std::to_string(s) : shell.Name;
  std::string name = CutUtf8(base, 10);
  if (part > 0) {
    const std::string suffix = ":" + std::to_string(part);
    name = CutUtf8(name, 10 - suffix.size()) + suffix;
  }
  if (used.count(NameKey(name))) {
    for (int n = 1;; ++n) {
      const std::string suffix = ":" + std::to_string(n);
      const std::string candidate =
          CutUtf8(name, 10 - std::min<size_t>(suffix.size(), 10)) + suffix;
      if (!used.count(NameKey(candidate))) {
        name = candidate;
        break;
      }
    }
  }
  used.insert(NameKey(name));
  return name;
}

// The shell's facets with their corners as places in the shell's vertex list (vertices the list
// lacks, never after BuildMesh, are added behind it) and their neighbours as places in the
// facet list (-1: open edge, or a facet of another shell).
struct TShellTables {
  std::vector<TFacet*> Facets;
  std::vector<TVertex*> Vertices;
  std::vector<std::array<int32_t, 3>> Corners;
  std::vector<std::array<int32_t, 3>> Neighbours;
};

TShellTables ShellTables(const TShell& shell, bool with_neighbours,
                         TNodeNumbers<TVertex>& vertex_no, TNodeNumbers<TFacet>& facet_no) {
  TShellTables t;
  t.Facets = ShellFacets(shell);
  t.Vertices = ShellVertices(shell);
  vertex_no.Number(t.Vertices);
  if (with_neighbours) {
    facet_no.Number(t.Facets);
    t.Neighbours.resize(t.Facets.size());
  }
  t.Corners.resize(t.Facets.size());
  std::atomic<bool> missing{false};
  ParallelFor(t.Facets.size(), [&](size_t i) {
    for (int k = 0; k < 3; ++k) {
      t.Corners[i][k] = vertex_no.Find(t.Facets[i]->Vertex[k]);
      if (t.Corners[i][k] < 0) missing.store(true, std::memory_order_relaxed);
      if (with_neighbours) t.Neighbours[i][k] = facet_no.Find(t.Facets[i]->Neighbour[k]);
    }
  });
  if (missing) {
    for (size_t i = 0; i < t.Facets.size(); ++i)
      for (int k = 0; k < 3; ++k) {
        if (t.Corners[i][k] >= 0) continue;
        TVertex* v = t.Facets[i]->Vertex[k];
        int32_t n = vertex_no.Find(v);
        if (n < 0) {
          static TVertex origin;
          n = static_cast<int32_t>(t.Vertices.size());
          t.Vertices.push_back(v ? v : &origin);
          if (v) vertex_no.Set(v, n);
        }
        t.Corners[i][k] = n;
      }
  }
  return t;
}

// The smoothing group value of every facet: 1..32 for group bit 0..31, anything else none.
std::vector<int32_t> SmoothingValues(const TShellTables& t, float smooth_angle) {
  const size_t n = t.Facets.size();
  std::vector<int32_t> region(n, 0), value(n, 0);
  std::vector<int32_t> stack, members;
  int32_t running = 0;
  for (size_t start = 0; start < n; ++start) {
    if (region[start]) continue;
    ++running;
    uint32_t mask = 0;
    region[start] = running;
    stack.assign(1, static_cast<int32_t>(start));
    members.clear();
    while (!stack.empty()) {
      const int32_t f = stack.back();
      stack.pop_back();
      members.push_back(f);
      for (int k = 0; k < 3; ++k) {
        const int32_t j = t.Neighbours[static_cast<size_t>(f)][k];
        if (j < 0) continue;
        const float angle = AngleBetweenVectors(t.Facets[static_cast<size_t>(f)]->Normal,
                                                t.Facets[static_cast<size_t>(j)]->Normal);
        if (angle < smooth_angle) {
          if (!region[static_cast<size_t>(j)]) {
            region[static_cast<size_t>(j)] = running;
            stack.push_back(j);
          }
        } else if (region[static_cast<size_t>(j)] && region[static_cast<size_t>(j)] != running) {
          const int32_t v = value[static_cast<size_t>(j)];
          if (v >= 1 && v <= 32) mask |= 1u << (v - 1);
        }
      }
    }
    int32_t chosen = running;  // kept when every bit is taken (then it is above 32: none)
    for (int b = 0; b < 32; ++b)
      if (!(mask & (1u << b))) {
        chosen = b + 1;
        break;
      }
    for (int32_t m : members) value[static_cast<size_t>(m)] = chosen;
  }
  return value;
}

uint32_t SmoothingMask(int32_t value) { return value >= 1 && value <= 32 ? 1u << (value - 1) : 0; }

// One object: facets [Begin, End) of the shell and its points as places in the vertex list.
struct TPart {
  size_t Begin = 0, End = 0;
  std::vector<int32_t> Points;  // ascending; empty: every vertex of the list
  bool AllPoints = false;
};

std::vector<TPart> SplitShell(const TShellTables& t) {
  const size_t n = t.Facets.size();
  std::vector<TPart> parts;
  if (n <= static_cast<size_t>(k3DSPartLimit) &&
      t.Vertices.size() <= static_cast<size_t>(k3DSPartLimit)) {
    TPart whole;
    whole.End = n;
    whole.AllPoints = true;
    parts.push_back(std::move(whole));
    return parts;
  }
  std::vector<int32_t> stamp(t.Vertices.size(), -1);
  TPart part;
  for (size_t i = 0; i < n; ++i) {
    if (i - part.Begin >= static_cast<size_t>(k3DSPartLimit) ||
        part.Points.size() >= static_cast<size_t>(k3DSPartLimit)) {
      part.End = i;
      parts.push_back(std::move(part));
      part = TPart();
      part.Begin = i;
    }
    const int32_t id = static_cast<int32_t>(parts.size());
    for (int k = 0; k < 3; ++k) {
      const int32_t v = t.Corners[i][k];
      if (stamp[static_cast<size_t>(v)] != id) {
        stamp[static_cast<size_t>(v)] = id;
        part.Points.push_back(v);
      }
    }
  }
  part.End = n;
  parts.push_back(std::move(part));
  for (TPart& p : parts) std::sort(p.Points.begin(), p.Points.end());
  return parts;
}

// The bytes of one named object (chunk 4000 and all it holds).
std::vector<uint8_t> ObjectBytes(const TShellTables& t, const TPart& part, const std::string& name,
                                 bool transparent, int material_count,
                                 const std::vector<int32_t>* smoothing) {
  const uint32_t faces = static_cast<uint32_t>(part.End - part.Begin);
  const uint32_t points =
      static_cast<uint32_t>(part.AllPoints ? t.Vertices.size() : part.Points.size());
  // Local point numbers of the vertex list's places.
  std::vector<int32_t> local;
  if (!part.AllPoints) {
    local.assign(t.Vertices.size(), -1);
    for (size_t k = 0; k < part.Points.size(); ++k)
      local[static_cast<size_t>(part.Points[k])] = static_cast<int32_t>(k);
  }
  // The faces of each material, in face order.
  std::vector<uint32_t> count(static_cast<size_t>(material_count) + 1, 0);
  for (size_t i = part.Begin; i < part.End; ++i) {
    const int32_t m = t.Facets[i]->Material;
    if (m >= 1 && m <= material_count) ++count[static_cast<size_t>(m)];
  }
  uint32_t groups = 0;
  for (int m = 1; m <= material_count; ++m)
    if (count[static_cast<size_t>(m)]) ++groups;
  uint32_t grouped = 0;
  for (uint32_t c : count) grouped += c;

  const uint32_t points_len = 8 + 12 * points;
  const uint32_t axes_len = kHeader + 48;
  const uint32_t smooth_len = smoothing ? kHeader + 4 * faces : 0;
  const uint32_t faces_len =
      8 + 8 * faces + (kHeader + kNameBytes + 2) * groups + 2 * grouped + smooth_len;
  const uint32_t mesh_len = kHeader + points_len + axes_len + faces_len;
  const uint32_t object_len = kHeader + static_cast<uint32_t>(name.size()) + 1 + mesh_len;
  std::vector<uint8_t> bytes(object_len);
  TCursor w(bytes.data());
  w.Chunk(kObject, object_len);
  w.Bytes(name.data(), name.size());
  w.U8(0);
  w.Chunk(kTriMesh, mesh_len);
  w.Chunk(kPoints, points_len);
  w.U16(static_cast<uint16_t>(points));
  for (uint32_t k = 0; k < points; ++k) {
    const TVertex& v = *t.Vertices[part.AllPoints ? k : static_cast<size_t>(part.Points[k])];
    w.F32(v.X);
    w.F32(v.Y);
    w.F32(v.Z);
  }
  w.Chunk(kAxes, axes_len);
  const float axes[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  for (float a : axes) w.F32(a);
  w.Chunk(kFaces, faces_len);
  w.U16(static_cast<uint16_t>(faces));
  for (size_t i = part.Begin; i < part.End; ++i) {
    const TFacet& f = *t.Facets[i];
    for (int k = 0; k < 3; ++k) {
      const int32_t v = t.Corners[i][k];
      w.U16(static_cast<uint16_t>(part.AllPoints ? v : local[static_cast<size_t>(v)]));
    }
    w.U16(static_cast<uint16_t>(((f.Flags & 0x10) ? 4 : 0) | ((f.Flags & 0x20) ? 2 : 0) |
                                ((f.Flags & 0x40) ? 1 : 0)));
  }
  if (groups) {
    std::vector<uint32_t> start(count.size() + 1, 0);
    for (size_t m = 0; m < count.size(); ++m) start[m + 1] = start[m] + count[m];
    std::vector<uint16_t> order(grouped);
    std::vector<uint32_t> at(start.begin(), start.end() - 1);
    for (size_t i = part.Begin; i < part.End; ++i) {
      const int32_t m = t.Facets[i]->Material;
      if (m >= 1 && m <= material_count)
        order[at[static_cast<size_t>(m)]++] = static_cast<uint16_t>(i - part.Begin);
    }
    for (int m = 1; m <= material_count; ++m) {
      const uint32_t k = count[static_cast<size_t>(m)];
      if (!k) continue;
      w.Chunk(kFaceMaterial, kHeader + kNameBytes + 2 + 2 * k);
      const std::string mat_name = Material3DSName(m, transparent);
      w.Bytes(mat_name.data(), 10);
      w.U8(0);
      w.U16(static_cast<uint16_t>(k));
      for (uint32_t j = 0; j < k; ++j) w.U16(order[start[static_cast<size_t>(m)] + j]);
    }
  }
  if (smoothing) {
    w.Chunk(kSmoothing, smooth_len);
    for (size_t i = part.Begin; i < part.End; ++i) w.U32(SmoothingMask((*smoothing)[i]));
  }
  return bytes;
}

}  // namespace

std::string Material3DSName(int m, bool transparent) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%9.9d%c", m, transparent ? 'T' : 'S');
  return buf;
}

TStatus Write3DSFile(const TSceneState& scene, const TWriteRequest& request, TByteSink& sink,
                     TWriteReport& report) {
  const int fi = request.FileIndex;
  if (request.Source != TWriteSource::File || fi < 1 || fi > scene.FileCount ||
      fi >= static_cast<int>(scene.Files.size()))
    return TStatus::Error(TStatusCode::Refused, "");
  const TFileSet& file = scene.Files[fi];
  report.Status("Save 3DS File: " + file.Name);
  const int material_count =
      std::min<int>(scene.MaterialCount, static_cast<int>(scene.Materials.size()) - 1);
  const int shell_count = std::min<int>(file.ShellCount, static_cast<int>(file.Shells.size()) - 1);
  const bool smoothing = request.Options.SmoothGroups && request.Options.SmoothAngle > 0;

  // The colours each pass uses.
  std::vector<uint8_t> in_pass[2] = {std::vector<uint8_t>(static_cast<size_t>(material_count) + 1),
                                     std::vector<uint8_t>(static_cast<size_t>(material_count) + 1)};
  for (int s = 1; s <= shell_count; ++s) {
    const TShell& shell = file.Shells[s];
    std::vector<uint8_t>& pass = in_pass[shell.Transparent ? 1 : 0];
    for (const TFacet* f = shell.Facets; f; f = f->Next)
      if (f->Material >= 1 && f->Material <= material_count)
        pass[static_cast<size_t>(f->Material)] = 1;
  }
  std::vector<uint8_t> materials;
  for (int pass = 0; pass < 2; ++pass)
    for (int m = 1; m <= material_count; ++m) {
      if (!in_pass[pass][static_cast<size_t>(m)]) continue;
      const size_t at = materials.size();
      materials.resize(at + kMaterialEntry);
      TCursor w(materials.data() + at);
      MaterialEntry(w, m, scene.Materials[static_cast<size_t>(m)], pass == 1,
                    request.Options.TransparencyPercent);
    }

  std::vector<std::vector<uint8_t>> objects;
  std::set<std::string> used_names;
  TNodeNumbers<TVertex> vertex_no(gPools.Vertices);
  TNodeNumbers<TFacet> facet_no(gPools.Facets);
  TWriteProgress progress(report, std::max(file.FacetTotal, 0));
  int64_t faces_written = 0;
  for (int s = 1; s <= shell_count; ++s) {
    const TShell& shell = file.Shells[s];
    if (!shell.Facets) continue;
    const TShellTables tables = ShellTables(shell, smoothing, vertex_no, facet_no);
    if (tables.Facets.empty()) continue;
    std::vector<int32_t> values;
    if (smoothing) values = SmoothingValues(tables, request.Options.SmoothAngle);
    const std::vector<TPart> parts = SplitShell(tables);
    std::vector<std::string> names;
    for (size_t p = 0; p < parts.size(); ++p)
      names.push_back(
          ObjectName(shell, s, parts.size() > 1 ? static_cast<int>(p) + 1 : 0, used_names));
    const size_t first = objects.size();
    objects.resize(first + parts.size());
    ParallelForDynamic(parts.size(), [&](size_t p) {
      objects[first + p] = ObjectBytes(tables, parts[p], names[p], shell.Transparent != 0,
                                       material_count, smoothing ? &values : nullptr);
    });
    faces_written += static_cast<int64_t>(tables.Facets.size());
    progress.At(faces_written);
  }

  const uint32_t prefix_len = 10 + 10;  // mesh version and master scale
  uint64_t editor_len = kHeader + prefix_len + materials.size();
  for (const auto& o : objects) editor_len += o.size();
  const uint64_t main_len = kHeader + 10 + editor_len;
  if (main_len > UINT32_MAX) {
    report.Detail = "the file would be larger than 4 GB";
    return TStatus::Error(TStatusCode::Failed, kIoErrorWhileSaving);
  }
  uint8_t head[kHeader + 10 + kHeader + prefix_len];
  TCursor w(head);
  w.Chunk(kMain, static_cast<uint32_t>(main_len));
  w.Chunk(kVersion, 10);
  w.U32(3);
  w.Chunk(kEditor, static_cast<uint32_t>(editor_len));
  w.Chunk(kMeshVersion, 10);
  w.U32(2);
  w.Chunk(kMasterScale, 10);
  w.F32(1.0f);
  bool ok = sink.Write(head, sizeof head) && sink.Write(materials);
  for (const auto& o : objects) ok = ok && sink.Write(o);
  if (!ok) return IoErrorWhileSaving();
  return TStatus::Success();
}

}  // namespace vx
