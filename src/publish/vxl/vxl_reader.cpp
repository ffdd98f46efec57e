#include "publish/vxl/vxl_reader.h"

#include "import/common/intake.h"
#include "import/common/read_report.h"
#include "import/common/shell_removal.h"
#include "import/loader.h"
#include "model/byte_source.h"
#include "model/facet_fields.h"
#include "model/flat_mesh.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/helpers.h"
#include "model/hooks.h"
#include "model/linked_lists.h"
#include "model/load_phases.h"
#include "model/materials.h"
#include "model/mesh_build.h"
#include "model/parallel.h"
#include "model/position_classes.h"
#include "model/services.h"
#include "model/strips.h"
#include "model/text_utils.h"
#include "model/unique_file_name.h"
#include "publish/vxl/vxl_format.h"
#include "publish/vxl/vxl_read_support.h"
#include "publish/vxl/vxl_records.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>

namespace vx {

using namespace vxl;

namespace {

// What was skipped because it referred to data the file does not hold.
struct TSkipped {
  int Annotations = 0, Triangles = 0, NotNumbers = 0, KeyFrames = 0, Layers = 0, Colours = 0;
  std::string Message() const {
    std::string m;
    auto line = [&m](int n, const char* what) {
      if (n > 0) m += "\r\n" + std::to_string(n) + " " + what;
    };
    line(Annotations, "annotation(s) attached to a part the file does not hold: not loaded");
    line(Triangles, "triangle(s) with a corner the file does not hold: not loaded");
    line(NotNumbers, "triangle(s) with a corner that is no finite number: not loaded");
    line(KeyFrames, "animation key frame(s) showing a view the file does not hold: not loaded");
    line(Layers, "2D element(s) on a layer the file does not hold: put on the first layer");
    line(Colours, "triangle(s) without a colour: given the default colour");
    return m.empty() ? m : "Some data of this File refer to data it does not hold:" + m;
  }
};

struct TSectionSlot {
  int64_t Offset = 0;
  int64_t Size = 0;
  bool Present = false;
};

struct TParsedAnimation {
  TAnimation Animation;  // ViewIndices are record numbers of 0xA1
};

// The block taken apart, nothing of it in the scene yet.
struct TParsedBlock {
  std::vector<std::string> Names;
  std::vector<std::unique_ptr<TAnnotation>> Annotations;
  bool HasGeometry = false;
  TStagedFiles Files;
  std::vector<uint8_t> AllSelected;
  std::vector<TSceneMaterial> Colours;  // material MaterialCount + k is Colours[k - 1]
  std::vector<TOldNote> Notes;
  std::vector<TParsedView> Views;
  bool ViewsNewLayout = false;
  std::vector<TParsedAnimation> Animations;
  bool Read2D = false;
  std::unique_ptr<TGeometry2D> Drawing;
  std::vector<TStoredView> Views2D;
  bool Replace2D = false;
  TSkipped Skipped;
  uint8_t LoadFlags = 0;
  bool CutSections = false;  // views or animations lay past the end of the file
  bool AllLinked = true;     // every shell read is in ToLink
  // The shells read whole, to be linked once the section's bytes are given back: their facets
  // and corners by point number (Vertices only gives the number of points; freed ones included).
  std::vector<TFlatList> ToLink;
};

class TBlockReader {
 public:
  TBlockReader(std::span<const uint8_t> data, size_t data_start, uint8_t mode,
               const std::string& file_name)
      : data_(data), start_(data_start), mode_(mode), file_name_(file_name) {}

  // False with error_ set (empty when the user ended the read) when the block cannot be read;
  // or with shown_ set, a message that is shown as it is.
  bool Parse(TParsedBlock& b);
  const std::string& Error() const { return error_; }
  const std::string& Shown() const { return shown_; }
  bool Cancelled() const { return cancelled_; }

 private:
  bool ReadDirectory();
  bool Section(uint8_t tag, TSectionBytes& storage, std::span<const uint8_t>& out);
  bool ParseNames(std::span<const uint8_t> s, TParsedBlock& b);
  bool ParseAnnotations(std::span<const uint8_t> s, TParsedBlock& b);
  bool ParseGeometry(std::span<const uint8_t> s, TParsedBlock& b);
  bool ParseShellGeometry(TByteReader& r, TShell& shell, int32_t shell_index, TParsedBlock& b);
  bool ParseViews(std::span<const uint8_t> s, bool new_layout, TParsedBlock& b);
  bool ParseAnimations(std::span<const uint8_t> s, TParsedBlock& b);
  bool Fail(const TByteReader& r) {
    error_ = r.Error();
    return false;
  }

  std::span<const uint8_t> data_;
  size_t start_;
  uint8_t mode_;
  std::string file_name_;
  std::string error_;
  std::string shown_;
  bool cancelled_ = false;
  std::map<uint8_t, TSectionSlot> slots_;
  // Progress and cancel over the triangle records.
  int64_t facet_total_ = 0, facets_done_ = 0;
  float threshold_ = 5.0f;
  int32_t current_material_ = 0;
};

bool TBlockReader::ReadDirectory() {
  const std::span<const uint8_t> block = data_.subspan(std::min(start_, data_.size()));
  TByteReader r(block, "file header");
  const uint8_t* magic = r.Take(4);
  if (!magic || std::memcmp(magic, kMagic, 3) != 0) {
    error_ = "This is not a Vexlora File.";
    return false;
  }
  const uint8_t version = magic[3];
  g.Load.LoadedVersion = version;
  int32_t count = 0;
  if (mode_ == 4 && version <= 7) {
    g.Load.LoadedMinorVersion = r.U8();
    count = r.U8();
  } else {
    mode_ = 8;
    r.Skip(6);
    g.Load.LoadedMinorVersion = r.U8();
    r.Skip(1);
    count = r.U8();
  }
  if (!r.Ok()) return Fail(r);
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t tag = r.U8();
    const int32_t offset = r.I32();
    const int32_t size = r.I32();
    if (!r.Ok()) return Fail(r);
    if (offset <= 0) continue;
    if (size < 0) {
      error_ = "The directory of this File is damaged.";
      return false;
    }
    slots_[tag] = {static_cast<int64_t>(start_) + offset, size, true};
  }
  return true;
}

bool TBlockReader::Section(uint8_t tag, TSectionBytes& storage, std::span<const uint8_t>& out) {
  const TSectionSlot& s = slots_[tag];
  const std::span<const uint8_t> raw =
      data_.subspan(static_cast<size_t>(s.Offset), static_cast<size_t>(s.Size));
  if (mode_ != 8) {
    out = raw;
    return true;
  }
  std::string error;
  TPhaseScope phase(kPhaseRead);
  if (!InflateSection(raw, SectionInflateCap(raw.size()), storage, error)) {
    error_ = error;
    return false;
  }
  out = storage;
  return true;
}

bool TBlockReader::ParseNames(std::span<const uint8_t> s, TParsedBlock& b) {
  TByteReader r(s, "element name section");
  const int32_t n = r.Count(4, "names");
  for (int32_t i = 0; i < n && r.Ok(); ++i)
    b.Names.push_back(NormaliseTreeMarks(r.CountedString()));
  return r.Ok() || Fail(r);
}

// Outline runs until more entries than `count` were added; a run of 0 closes the list.
bool ReadOutline(TByteReader& r, int32_t count, TPointRuns& runs) {
  int64_t entries = 0;
  while (entries <= count && r.Ok()) {
    const int32_t n = r.Count(12, "outline points");
    if (!r.Ok() || n == 0) break;
    std::vector<TVector3> run(static_cast<size_t>(n));
    for (TVector3& p : run) p = r.Point();
    runs.push_back(std::move(run));
    entries += static_cast<int64_t>(n) + 1;
  }
  return r.Ok();
}

bool TBlockReader::ParseAnnotations(std::span<const uint8_t> s, TParsedBlock& b) {
  TByteReader r(s, "annotation section");
  const int32_t n = r.Count(100, "annotations");
  for (int32_t i = 0; i < n && r.Ok(); ++i) {
    auto a = std::make_unique<TAnnotation>();
    a->Kind = r.U8();
    a->P1 = r.Point();
    a->P2 = r.Point();
    a->P3 = r.Point();
    a->File1 = r.I32();
    a->File2 = r.I32();
    a->Shell1 = r.I32();
    a->Shell2 = r.I32();
    a->OwnsList1 = r.U8() != 0;
    a->OwnsList2 = r.U8() != 0;
    a->Dir1 = r.Point();
    a->Dir2 = r.Point();
    a->LeaderLength = r.F32();
    a->DimDir = r.Point();
    a->NormalA = r.Point();
    a->NormalB = r.Point();
    a->Flags = r.U8();
    a->TextSize = r.I32();
    a->Text = r.CountedString();
    const int32_t count_a = r.I32();
    const int32_t count_b = r.I32();
    if (a->OwnsList1) ReadOutline(r, count_a, a->PointList1);
    if (a->OwnsList2) ReadOutline(r, count_b, a->PointList2);
    if (a->Kind == kAnnotationPicture) {
      const int32_t bytes = r.Count(1, "picture bytes");
      if (const uint8_t* p = r.Take(static_cast<size_t>(bytes))) a->Picture.assign(p, p + bytes);
    }
    if (r.Ok()) b.Annotations.push_back(std::move(a));
  }
  return r.Ok() || Fail(r);
}

// The bytes of a triangle record by its flags.
constexpr std::array<uint8_t, 256> kRecordBytes = [] {
  std::array<uint8_t, 256> bytes{};
  for (int flags = 0; flags < 256; ++flags)
    bytes[flags] = static_cast<uint8_t>(
        1 + ((flags & kRecStripStart) ? 3 : 1) * ((flags & kRecShortIndices) ? 2 : 4) +
        ((flags & kRecNormals) ? 9 : 0) + ((flags & kRecColor) ? 3 : 0));
  return bytes;
}();

bool Finite(const TVertex& v) {
  return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z);
}

bool TBlockReader::ParseShellGeometry(TByteReader& r, TShell& shell, int32_t shell_index,
                                      TParsedBlock& b) {
  const int32_t nv = shell.VertexCount;
  const int32_t nf = shell.FacetCount;
  if (nv < 0 || nf < 0 || static_cast<uint64_t>(nv) * 12 > r.Remaining() ||
      static_cast<uint64_t>(nf) * 3 > r.Remaining()) {
    error_ = "The 3D-Data section gives more vertices or triangles than it holds.";
    return false;
  }
  // The points come as one array: the vertices are made from it on all cores, in list order.
  const uint8_t* points = nv > 0 ? r.Take(static_cast<size_t>(nv) * 12) : nullptr;
  if (nv > 0 && !points) return Fail(r);
  gPools.Facets.Reserve(static_cast<size_t>(nf));
  gPools.Vertices.Reserve(static_cast<size_t>(nv));
  // A shell read whole here is linked by this reader too: the corners' point numbers are at hand,
  // so its edges are matched by them (after the section), as the loader's matching would.
  const bool link_here = !shell.Facets && !shell.Vertices;
  TFlatList list;  // Vertices: the points in file order; Facets, Corner: the facets made
  TFillLaterVector<TVertex*>& table = list.Vertices;
  table.resize(static_cast<size_t>(nv));
  if (link_here) {
    list.Facets.reserve(static_cast<size_t>(nf));
    list.Corner.reserve(3 * static_cast<size_t>(nf));
  }
  // Point i of the array, also read from there (not from its vertex) by the passes below.
  auto point = [points](size_t i) {
    const uint8_t* q = points + 12 * i;
    auto coordinate = [q](int k) {
      const uint8_t* at = q + 4 * k;
      return std::bit_cast<float>(static_cast<uint32_t>(at[0] | at[1] << 8 | at[2] << 16) |
                                  static_cast<uint32_t>(at[3]) << 24);
    };
    return TPointKey{coordinate(0), coordinate(1), coordinate(2)};
  };
  gPools.Vertices.AllocMany(table.size(), table.data(), [&](size_t i, TVertex* v) {
    const TPointKey p = point(i);
    v->X = p.X;
    v->Y = p.Y;
    v->Z = p.Z;
    v->Owner = shell_index;
    v->Next = i + 1 < table.size() ? table[i + 1] : nullptr;
  });
  TVertex* const before = shell.Vertices ? shell.VerticesTail : nullptr;  // the list so far
  if (nv > 0) AppendRun(shell.Vertices, shell.VerticesTail, table[0], table[nv - 1]);
  // The writer stores every position once, but a damaged file may hold a point twice: corners
  // go to the first vertex at their position (their facet's normal still comes from the points
  // the record names), and the later ones and the points that are no finite number go below.
  const TNumbers first = FirstAtEachPosition(table.size(), point);
  // The records are taken apart a slice at a time. One walk in order checks that each record
  // lies in the section and follows the colours, the flags' marks and the strip's turn bits
  // (cheap, and each depending on the record before); the strip is then followed on all cores,
  // a run of records per task, then the corner tests and normals, and the slice's facets are
  // made in record order. A slice that starts with no colour yet is taken apart in the one walk:
  // whether its records get the default colour depends on their corners.
  struct TRecordAt {
    uint32_t Offset;  // in the shell's records
    int32_t Material;
    std::array<int32_t, 3> Corner;
  };
  struct TTested {
    TVector3 Normal;
    uint8_t Keep;  // kNoArea, kKept, kNotFinite or kOutside
  };
  enum : uint8_t { kNoArea, kKept, kNotFinite, kOutside };
  constexpr int32_t kSlice = 262144;
  constexpr size_t kStripRun = 8192;  // records of a task that follows strips, at least
  const uint8_t* const records = nf > 0 ? r.Take(0) : nullptr;
  if (nf > 0 && !records) return Fail(r);
  const size_t bytes = r.Remaining();
  size_t consumed = 0;  // bytes of the records taken apart so far
  TScratchVector<TRecordAt> at;
  at.reserve(static_cast<size_t>(std::min(nf, kSlice)));
  TScratchVector<TTested> tested;
  TScratchVector<uint32_t> kept_at;
  TScratchVector<TFacet*> made;
  // A run of the slice's records, followed by one task from the strip state it starts in. The
  // walk knows the state's turn bits; its vertex slots are known only where a strip starts (a
  // start record sets the whole state) and for the first run, which goes on from the last slice.
  struct TStripRun {
    size_t First;
    TStripDecoder Start;  // elsewhere the slots are a guess
    bool Known;
  };
  std::vector<TStripRun> runs;
  std::vector<TStripDecoder> run_end;
  TStripDecoder decoder;  // the state at the end of the records taken apart
  int32_t kept = 0;
  // The record's corners, as the strip state before it gives them.
  auto corners_of = [records](const TRecordAt& rec, TStripDecoder& strip) {
    const uint8_t* p = records + rec.Offset;
    const uint8_t flags = *p++;
    int32_t index[3] = {0, 0, 0};
    for (int i = 0; i < ((flags & kRecStripStart) ? 3 : 1); ++i) {
      if (flags & kRecShortIndices) {
        index[i] = static_cast<int32_t>(p[0] | p[1] << 8);
        p += 2;
      } else {
        index[i] = static_cast<int32_t>(
            static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
            static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
        p += 4;
      }
    }
    return (flags & kRecStripStart) ? strip.Open(index[0], index[1], index[2])
                                    : strip.Next(index[0], (flags & kRecSwap) != 0);
  };
  auto inside = [nv](const std::array<int32_t, 3>& t) {
    return t[0] >= 0 && t[0] < nv && t[1] >= 0 && t[1] < nv && t[2] >= 0 && t[2] < nv;
  };
  for (int32_t start = 0; start < nf; start += kSlice) {
    const int32_t end = std::min(nf, start + kSlice);
    const size_t n = static_cast<size_t>(end - start);
    at.resize(n);
    const bool in_walk =
        current_material_ == 0 && !(consumed < bytes && (records[consumed] & kRecColor));
    runs.assign(1, {0, decoder, true});
    uint8_t turn = static_cast<uint8_t>(decoder.P), side = static_cast<uint8_t>(decoder.T);
    uint8_t any_flags = 0, all_flags = 0xff;  // of the slice's records
    size_t next_run = kStripRun;
    for (size_t k = 0; k < n; ++k) {
      if (consumed >= bytes || kRecordBytes[records[consumed]] > bytes - consumed) {
        r.Skip(consumed);
        TTriangleRecord cut;  // reads past the end: the reader's own message
        DecodeTriangleRecord(r, cut);
        return Fail(r);
      }
      const uint8_t flags = records[consumed];
      const size_t size = kRecordBytes[flags];
      TRecordAt& rec = at[k];
      rec.Offset = static_cast<uint32_t>(consumed);
      any_flags |= flags;
      all_flags &= flags;
      if (flags & kRecColor) [[unlikely]] {
        const uint8_t* c = records + consumed + size - 3;
        const float red = c[0] / 255.0f, green = c[1] / 255.0f, blue = c[2] / 255.0f;
        int32_t found = 0;
        // Colours change rarely from record to record: look back from the newest.
        for (size_t i = b.Colours.size(); i-- > 0;) {
          const TSceneMaterial& m = b.Colours[i];
          if (m.Red == red && m.Green == green && m.Blue == blue) {
            found = static_cast<int32_t>(i) + 1;
            break;
          }
        }
        if (!found) {
          TSceneMaterial m;
          m.Red = red;
          m.Green = green;
          m.Blue = blue;
          b.Colours.push_back(m);
          found = static_cast<int32_t>(b.Colours.size());
        }
        current_material_ = g.Scene.MaterialCount + found;
      }
      if (in_walk) {
        rec.Corner = corners_of(rec, decoder);
        const bool in_shell = inside(rec.Corner);
        if (in_shell && current_material_ == 0) {
          ++b.Skipped.Colours;
          TSceneMaterial m;
          m.Red = 0.7f;
          m.Green = m.Blue = 0.825f;
          b.Colours.push_back(m);
          current_material_ = g.Scene.MaterialCount + static_cast<int32_t>(b.Colours.size());
        }
        rec.Material = in_shell ? current_material_ : -1;
      } else {
        rec.Material = current_material_;
        if (k == next_run) [[unlikely]] {
          next_run += kStripRun;
          TStripDecoder guess;
          guess.A = guess.B = guess.S = -1;
          guess.P = turn;
          guess.T = side;
          runs.push_back({k, guess, (flags & kRecStripStart) != 0});
        }
        // The turn bits as TStripDecoder leaves them after this record.
        if (flags & kRecStripStart) {
          turn = 1;
          side = 0;
        } else {
          turn ^= (flags & kRecSwap) ? 1 : 0;
          side = turn;
          turn ^= 1;
        }
      }
      consumed += size;
    }
    b.LoadFlags |= ((any_flags & kRecSmooth) ? 2 : 0) | ((all_flags & kRecSmooth) ? 0 : 1);
    if (any_flags & kRecTransparent) shell.Transparent = 1;
    if (!in_walk) {
      run_end.resize(runs.size());
      ParallelForDynamic(runs.size(), [&](size_t i) {
        TStripDecoder strip = runs[i].Start;
        const size_t last = i + 1 < runs.size() ? runs[i + 1].First : n;
        for (size_t k = runs[i].First; k < last; ++k) at[k].Corner = corners_of(at[k], strip);
        run_end[i] = strip;
      });
      // A run that began from a guess is followed again from the state the run before it ends
      // in, until the guess has come to the same state: from there on its corners are right.
      TStripDecoder state = run_end[0];
      for (size_t i = 1; i < runs.size(); ++i) {
        if (!runs[i].Known) {
          TStripDecoder guess = runs[i].Start;
          const size_t last = i + 1 < runs.size() ? runs[i + 1].First : n;
          size_t k = runs[i].First;
          for (; k < last && !(state == guess); ++k) {
            corners_of(at[k], guess);
            at[k].Corner = corners_of(at[k], state);
          }
          if (k == last) continue;  // state is where the run ends
        }
        state = run_end[i];
      }
      decoder = state;
    }

    tested.resize(n);
    ParallelFor(n, [&](size_t k) {
      const TRecordAt& rec = at[k];
      TTested& out = tested[k];
      if (rec.Material < 0 || !inside(rec.Corner)) {
        out.Keep = kOutside;
        return;
      }
      TVector3 v[3];
      for (int c = 0; c < 3; ++c) {
        const TPointKey p = point(static_cast<size_t>(rec.Corner[c]));
        v[c] = {p.X, p.Y, p.Z};
        if (!std::isfinite(p.X) || !std::isfinite(p.Y) || !std::isfinite(p.Z)) {
          out.Keep = kNotFinite;
          return;
        }
      }
      TVector3 nrm;
      TriangleNormal(v[0], v[1], v[2], nrm);
      // Refused: no area (or one too large for a float).
      if ((nrm.X == 0 && nrm.Y == 0 && nrm.Z == 0) || !std::isfinite(nrm.X) ||
          !std::isfinite(nrm.Y) || !std::isfinite(nrm.Z)) {
        out.Keep = kNoArea;
        return;
      }
      out.Normal = nrm;
      out.Keep = kKept;
    });
    // The records kept, in order: each part of the slice counts its own on all cores, then
    // writes their places from where the parts before it end.
    constexpr size_t kParts = 64;
    auto part_begin = [n](size_t p) { return n * p / kParts; };
    std::array<uint32_t, kParts + 1> part_first{};
    std::array<uint32_t, kParts> outside{}, not_numbers{};
    ParallelFor(
        kParts,
        [&](size_t p) {
          uint32_t kept_here = 0, outside_here = 0, not_numbers_here = 0;
          for (size_t i = part_begin(p); i < part_begin(p + 1); ++i) {
            kept_here += tested[i].Keep == kKept;
            outside_here += tested[i].Keep == kOutside;
            not_numbers_here += tested[i].Keep == kNotFinite;
          }
          part_first[p + 1] = kept_here;
          outside[p] = outside_here;
          not_numbers[p] = not_numbers_here;
        },
        2);
    for (size_t p = 0; p < kParts; ++p) {
      part_first[p + 1] += part_first[p];
      b.Skipped.Triangles += static_cast<int>(outside[p]);
      b.Skipped.NotNumbers += static_cast<int>(not_numbers[p]);
    }
    kept_at.resize(part_first[kParts]);
    ParallelFor(
        kParts,
        [&](size_t p) {
          uint32_t place = part_first[p];
          for (size_t i = part_begin(p); i < part_begin(p + 1); ++i)
            if (tested[i].Keep == kKept) kept_at[place++] = static_cast<uint32_t>(i);
        },
        2);

    const size_t count = kept_at.size();
    made.resize(count);
    gPools.Facets.AllocMany(count, made.data(), [&](size_t k, TFacet* f) {
      const TRecordAt& rec = at[kept_at[k]];
      const uint8_t flags = records[rec.Offset];
      f->Material = rec.Material;
      f->Normal = tested[kept_at[k]].Normal;
      if (!(flags & kRecSmooth))
        f->NormalKind = kFacetFlat;
      else if (!(flags & kRecNormals))
        f->NormalKind = kFacetCornerNormals;  // the facet normal in every corner
      else
        f->NormalKind = (flags & kRecKind2) ? kFacetCornerNormals : kFacetForcedSmooth;
      for (int c = 0; c < 3; ++c) f->Vertex[c] = table[first[rec.Corner[c]]];
      f->Next = k + 1 < count ? made[k + 1] : nullptr;
    });
    if (link_here) {
      const size_t from = list.Facets.size();
      list.Facets.resize(from + count);
      list.Corner.resize(3 * (from + count));
      ParallelFor(count, [&](size_t k) {
        list.Facets[from + k] = made[k];
        const TRecordAt& rec = at[kept_at[k]];
        for (int c = 0; c < 3; ++c) list.Corner[3 * (from + k) + c] = first[rec.Corner[c]];
      });
    }
    // Corner normals take table entries in facet order, on this thread.
    for (size_t k = 0; k < count && (any_flags & kRecSmooth); ++k) {
      const uint8_t* q = records + at[kept_at[k]].Offset;
      const uint8_t flags = q[0];
      if (!(flags & kRecSmooth)) continue;
      TFacet& f = *made[k];
      if (!(flags & kRecNormals)) {
        SetCornerNormals(f, f.Normal, f.Normal, f.Normal);
        continue;
      }
      // The normals follow the indices.
      const int8_t* normals = reinterpret_cast<const int8_t*>(
          q + 1 + ((flags & kRecStripStart) ? 3 : 1) * ((flags & kRecShortIndices) ? 2 : 4));
      TVector3 corner[3];
      for (int c = 0; c < 3; ++c) {
        const TVector3 nq{normals[3 * c] / 127.0f, normals[3 * c + 1] / 127.0f,
                          normals[3 * c + 2] / 127.0f};
        VectorNormalize(nq, corner[c]);
      }
      SetCornerNormals(f, corner[0], corner[1], corner[2]);
    }
    if (count > 0) AppendRun(shell.Facets, shell.FacetsTail, made[0], made[count - 1]);
    kept += static_cast<int32_t>(count);

    // Progress and cancel as after every 1024th facet made.
    const int64_t done_before = facets_done_;
    facets_done_ += static_cast<int32_t>(count);
    for (int64_t at_facet = (done_before / 1024 + 1) * 1024; at_facet <= facets_done_;
         at_facet += 1024) {
      PumpLoadMessages();
      if (g.Load.LoadCancelled) {
        cancelled_ = true;
        return false;
      }
      if (facet_total_ > 0 &&
          static_cast<double>(at_facet) / static_cast<double>(facet_total_) * 100.0 > threshold_) {
        Ui().ProgressStep();
        threshold_ += 5.0f;
      }
    }
  }
  r.Skip(consumed);
  shell.FacetCount = kept;
  if (!link_here) b.AllLinked = false;
  // Only the first vertex at each finite position stays in the list (an infinite position has a
  // first vertex too). The list made above already is that list when every vertex stays.
  std::atomic<bool> any_dropped{false};
  ParallelFor(static_cast<size_t>(nv), [&](size_t i) {
    if (first[i] != static_cast<uint32_t>(i) || !Finite(*table[i]))
      any_dropped.store(true, std::memory_order_relaxed);
  });
  if (any_dropped) {
    TVertex* tail = before;
    for (int32_t i = 0; i < nv; ++i) {
      TVertex* v = table[i];
      if (first[i] != static_cast<uint32_t>(i) || !Finite(*v)) {
        gPools.Vertices.Free(v);
        --shell.VertexCount;
        continue;
      }
      if (tail)
        tail->Next = v;
      else
        shell.Vertices = v;
      tail = v;
    }
    if (tail)
      tail->Next = nullptr;
    else
      shell.Vertices = nullptr;
    shell.VerticesTail = tail;
  }
  if (link_here) b.ToLink.push_back(std::move(list));
  return true;
}

bool TBlockReader::ParseGeometry(std::span<const uint8_t> s, TParsedBlock& b) {
  TByteReader r(s, "3D-Data section");
  const int32_t n = r.Count(kFileEntrySize, "files");
  facet_total_ = r.I32();
  if (!r.Ok()) return Fail(r);
  auto& files = b.Files.Files;
  files.resize(static_cast<size_t>(n));
  b.AllSelected.assign(static_cast<size_t>(n), 0);
  size_t name_pos = 0;
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t* e = r.Take(kFileEntrySize);
    if (!e) return Fail(r);
    TFileSet& f = files[i];
    const std::span<const uint8_t> entry(e, kFileEntrySize);
    f.Name = std::string(reinterpret_cast<const char*>(e + 1), std::min<size_t>(e[0], 255));
    f.SaveKind = f.SourceKind = e[256];
    int32_t shells;
    std::memcpy(&shells, e + 260, 4);
    b.AllSelected[i] = e[265];
    if (shells < 0 || static_cast<uint64_t>(shells) * kShellEntrySize > r.Remaining()) {
      error_ = "The 3D-Data section gives more parts than it holds.";
      return false;
    }
    f.ShellCount = shells;
    f.Shells.assign(static_cast<size_t>(shells) + 1, TShell());
    for (int32_t k = 1; k <= shells; ++k) {
      const uint8_t* se = r.Take(kShellEntrySize);
      if (!se) return Fail(r);
      TShell& shell = f.Shells[k];
      ReadShellRecord364(std::span<const uint8_t>(se, kShellEntrySize), shell);
      if (name_pos < b.Names.size()) shell.Name = b.Names[name_pos++];
      shell.Path.clear();
      if (b.AllSelected[i]) shell.Selected = 1;
      SplitShellName(shell);
      // The geometry below fills the lists and recounts the facets kept.
      if (shell.FacetCount <= 0) shell.VertexCount = std::max(shell.VertexCount, 0);
    }
  }
  for (TFileSet& f : files) {
    for (int32_t k = 1; k <= f.ShellCount; ++k) {
      TPhaseScope phase(kPhaseIntake);
      if (!ParseShellGeometry(r, f.Shells[k], k, b)) return false;
    }
  }
  const int32_t notes = r.Count(kOldNoteSize, "notes");
  for (int32_t i = 0; i < notes && r.Ok(); ++i) b.Notes.push_back(ReadOldNote(r, kOldNoteSize));
  if (!r.Ok()) return Fail(r);
  b.HasGeometry = true;
  return true;
}

bool TBlockReader::ParseViews(std::span<const uint8_t> s, bool new_layout, TParsedBlock& b) {
  TByteReader r(s, "custom view section");
  const int32_t n = r.Count(new_layout ? kViewEntrySize : kViewEntryOldSize, "views");
  int shells = 0;
  for (const TFileSet& f : b.Files.Files) shells += f.ShellCount;
  const int files = static_cast<int>(b.Files.Files.size());
  for (int32_t i = 0; i < n && r.Ok(); ++i) {
    TParsedView v;
    v.NewLayout = new_layout;
    v.Stored = new_layout ? ReadViewEntry(r) : ReadViewEntryOld(r, g.Settings.AniTime, true);
    r.I32();  // the stored state count; the block's shells decide
    if (v.Stored.View.Kind == kViewKind3D) {
      if (new_layout) {
        if (static_cast<uint64_t>(shells) * kShellStateSize > r.Remaining()) {
          r.Fail("The custom view section gives more part states than it holds.");
          break;
        }
        for (int k = 0; k < shells; ++k) v.States.push_back(ReadShellViewState(r));
      } else {
        if (const uint8_t* p = r.Take(static_cast<size_t>(shells))) v.Visible.assign(p, p + shells);
      }
    } else if (!new_layout) {
      if (const uint8_t* p = r.Take(static_cast<size_t>(files))) v.Visible.assign(p, p + files);
    }
    if (r.Ok()) b.Views.push_back(std::move(v));
  }
  b.ViewsNewLayout = new_layout;
  return r.Ok() || Fail(r);
}

bool TBlockReader::ParseAnimations(std::span<const uint8_t> s, TParsedBlock& b) {
  TByteReader r(s, "animation section");
  const int32_t n = r.Count(105, "animations");
  for (int32_t i = 0; i < n && r.Ok(); ++i) {
    TParsedAnimation a;
    a.Animation.Name = r.ShortString(kAnimationNameBytes);
    const int32_t keys = r.Count(8, "key frames");
    for (int32_t k = 0; k < keys && r.Ok(); ++k) {
      a.Animation.ViewIndices.push_back(r.I32());
      a.Animation.Times.push_back(r.F32());
    }
    if (r.Ok()) b.Animations.push_back(std::move(a));
  }
  return r.Ok() || Fail(r);
}

bool TBlockReader::Parse(TParsedBlock& b) {
  b.LoadFlags = mode_;  // the plain-file bit stays, also when the block is read compressed
  if (!ReadDirectory()) return false;
  const int64_t size = static_cast<int64_t>(data_.size());
  auto too_long = [&](uint8_t tag) {
    const TSectionSlot& s = slots_[tag];
    return s.Present && (s.Offset > size || s.Size > size - s.Offset);
  };
  auto present = [&](uint8_t tag) { return slots_[tag].Present; };
  auto drop = [&](uint8_t tag) { slots_[tag].Present = false; };
  if (too_long(kTagGeometry)) {
    shown_ = "File size Error. 3D-Data section is to short.\r\nAbort loading.";
    error_.clear();
    return false;
  }
  if (too_long(kTag2D)) {
    if (present(kTagGeometry)) {
      if (AskDuringRead(
              "File size Error. 2D-Data section is to short.\r\nContinue to load 3D-Part only?",
              TMsgDlgType::Error, mbYes | mbNo) != mrYes) {
        error_.clear();
        return false;
      }
      drop(kTag2D);
      drop(kTag2DViews);
    } else {
      shown_ = "File size Error. 2D-Data section is to short.\r\nAbort loading.";
      error_.clear();
      return false;
    }
  }
  bool cut = false;
  for (uint8_t tag : {kTagViewsOld, kTag2DViews, kTagViews, kTagAnimations}) {
    if (too_long(tag)) {
      drop(tag);
      cut = true;
    }
  }
  if (cut) b.CutSections = true;
  if (!present(kTagViews)) drop(kTagAnimations);
  for (uint8_t tag : {kTagNames, kTagAnnotations, kTagSettings}) {
    if (too_long(tag)) {
      error_ = "A section of this File lies outside the File.";
      return false;
    }
  }

  TSectionBytes storage;
  std::span<const uint8_t> s;
  if (present(kTagNames) && (!Section(kTagNames, storage, s) || !ParseNames(s, b))) return false;
  if (present(kTagAnnotations) &&
      (!Section(kTagAnnotations, storage, s) || !ParseAnnotations(s, b)))
    return false;
  if (present(kTagGeometry)) {
    if (!Section(kTagGeometry, storage, s) || !ParseGeometry(s, b)) return false;
    TSectionBytes().swap(storage);
    {
      TPhaseScope phase(kPhaseNeighbours);
      for (const TFlatList& list : b.ToLink) {
        // The kept facets' corners are first vertices at finite positions, so each number
        // stands for its position.
        TNumbers position(list.Vertices.size());
        ParallelFor(position.size(), [&](size_t i) { position[i] = static_cast<uint32_t>(i); });
        LinkFlatList(list, position, nullptr);
      }
      b.ToLink.clear();
    }
    const uint8_t tag = present(kTagViews) ? kTagViews : kTagViewsOld;
    if (present(tag) && (!Section(tag, storage, s) || !ParseViews(s, tag == kTagViews, b)))
      return false;
  }
  if (present(kTagAnimations) && (!Section(kTagAnimations, storage, s) || !ParseAnimations(s, b)))
    return false;
  if (present(kTag2D)) {
    if (AskService(Services().Drawing2DExists, g.Scene.Drawing2D != nullptr)) {
      char text[600];
      std::snprintf(text, sizeof text, "File %s contains 2D-Data.",
                    g.Scene.Files[g.Load.LoadFileIndex].Name.c_str());
      b.Replace2D = AskDuringRead(std::string(text) +
                                      "\r\n\r\nCreate new 2D-Drawing and delete used 2D-Data?",
                                  TMsgDlgType::Confirmation, mbYes | mbNo) == mrYes;
      if (!b.Replace2D) return true;
    }
    if (!Section(kTag2D, storage, s)) return false;
    g.Load.ImportColors.clear();
    TByteReader r(s, "2D-Data section");
    b.Drawing = ReadDrawing2D(r, b.Skipped.Layers);
    if (!b.Drawing) {
      g.Load.ImportColors.clear();
      return Fail(r);
    }
    b.Read2D = true;
    if (present(kTag2DViews)) {
      if (!Section(kTag2DViews, storage, s)) return false;
      TByteReader v(s, "2D view section");
      const int32_t n = v.Count(kViewEntryOldSize, "views");
      for (int32_t i = 0; i < n && v.Ok(); ++i)
        b.Views2D.push_back(ReadViewEntryOld(v, g.Settings.AniTime, false));
      if (!v.Ok()) {
        g.Load.ImportColors.clear();
        return Fail(v);
      }
    }
  }
  return true;
}

// ---- Adding the block to the scene ------------------------------------------------------------

void Commit(TParsedBlock& b, const std::string& file_name, const std::string& slot_name) {
  const int first = g.Load.LoadFileIndex;
  const int n = static_cast<int>(b.Files.Files.size());
  const int annotations_before = static_cast<int>(g.Scene.Annotations.size());
  (void)annotations_before;
  // Files without a single facet are dropped by the loader ("No Facets found"), so a 3D part
  // without facets adds nothing: its annotations, notes, views and animations would be left
  // attached to files that are gone.
  bool any_facets = false;
  for (const TFileSet& f : b.Files.Files)
    for (int s = 1; s <= f.ShellCount && s < static_cast<int>(f.Shells.size()); ++s)
      any_facets |= f.Shells[s].Facets != nullptr;

  if (b.HasGeometry && n > 0 && any_facets) {
    std::vector<TFileSet> files = b.Files.Release();
    const int files_before_slot = first - 1;
    g.Scene.Files.resize(std::max<size_t>(g.Scene.Files.size(), first + n));
    g.Scene.Files[first].Name.clear();
    for (int k = 0; k < n; ++k) {
      TFileSet& f = g.Scene.Files[first + k];
      const std::string stored = files[k].Name;
      f = std::move(files[k]);
      f.Name.clear();
      f.Name = ShortString(MakeUniqueFileName(stored, first + k, true));
      f.Folder = ShortString(FolderOf(file_name));
      f.Extension = ShortString(ExtensionOf(file_name));
      f.FullPath = file_name;
      f.Modified = 0;
      f.DirectSave = 0;
    }
    (void)files_before_slot;
    for (const TSceneMaterial& c : b.Colours) {
      g.Scene.Materials.resize(g.Scene.MaterialCount + 1);
      g.Scene.Materials.push_back(c);
      ++g.Scene.MaterialCount;
      g.Scene.Materials.back().Alpha = 1.0f;
    }
    if (n == 1 && g.Scene.Files[first].Name == slot_name && (b.LoadFlags & kLoadFlagNative))
      g.Scene.Files[first].DirectSave = 1;
    g.Scene.Data3DLoaded = true;
    g.Load.FacetsAdded = true;
    // Views already loaded get states for the new shells.
    for (TcView& view : g.Scene.CustomViews) {
      if (view.Kind == kViewKind2D) continue;
      for (int k = 0; k < n; ++k)
        for (int s = 1; s <= g.Scene.Files[first + k].ShellCount; ++s)
          InitViewShellState(view, first + k, s, g.Settings.CView_LoadShow);
    }
    // Annotations and old notes: file numbers of the block become scene numbers.
    auto valid_ref = [&](int32_t file, int32_t shell) {
      if (file <= 0) return true;
      if (file > n) return false;
      return shell <= g.Scene.Files[first + file - 1].ShellCount;
    };
    for (auto& a : b.Annotations) {
      if (!valid_ref(a->File1, a->Shell1) || !valid_ref(a->File2, a->Shell2)) {
        ++b.Skipped.Annotations;
        continue;
      }
      if (a->File1 > 0) a->File1 += first - 1;
      if (a->File2 > 0) a->File2 += first - 1;
      g.Scene.Annotations.push_back(std::move(a));
      g.Scene.ActiveAnnotationIndex = static_cast<int>(g.Scene.Annotations.size()) - 1;
      // The label follows the values read, not the text stored beside them.
      Services().UpdateDimensionText(g.Scene.ActiveAnnotationIndex, 0);
    }
    for (const TOldNote& note : b.Notes) {
      if (note.File < 1 || note.File > n || !valid_ref(note.File, note.Shell)) {
        ++b.Skipped.Annotations;
        continue;
      }
      TOldNote moved = note;
      moved.File += first - 1;
      g.Scene.Annotations.push_back(NoteFromOldRecord(moved));
      g.Scene.ActiveAnnotationIndex = static_cast<int>(g.Scene.Annotations.size()) - 1;
    }

    std::vector<int> view_map;
    AddStoredViews(b.Views, first, n, &view_map);
    // Animations: key frames name records of the new-layout views.
    for (TParsedAnimation& pa : b.Animations) {
      TAnimation a;
      // A name another writer cut inside a character loses that character.
      a.Name = Utf8Prefix(pa.Animation.Name, kAnimationNameBytes);
      for (size_t k = 0; k < pa.Animation.ViewIndices.size(); ++k) {
        const int32_t rec = pa.Animation.ViewIndices[k];
        if (rec < 0 || rec >= static_cast<int32_t>(view_map.size())) {
          ++b.Skipped.KeyFrames;
          continue;
        }
        a.ViewIndices.push_back(view_map[rec]);
        a.Times.push_back(pa.Animation.Times[k]);
      }
      g.Scene.Animations.push_back(std::move(a));
    }
    g.Scene.FileCount += n - 1;
    g.Load.ShellsPrebuilt = true;
    g.Load.PrebuiltVerticesDistinct = true;  // each shell was welded as it was read
    g.Load.PrebuiltLinks = b.AllLinked;
  } else {
    g.Scene.Files[first].Name = slot_name;
    b.Skipped.KeyFrames += static_cast<int>(b.Animations.size() > 0);
  }

  if (b.Read2D) {
    g.Load.FacetsAdded = true;
    TSceneServices& sv = Services();
    if (b.Replace2D) {
      if (sv.DiscardDrawing2D) {
        sv.DiscardDrawing2D();
      } else {
        FreeDrawing2D();
        auto& views = g.Scene.CustomViews;
        views.erase(std::remove_if(views.begin(), views.end(),
                                   [](const TcView& v) { return v.Kind == kViewKind2D; }),
                    views.end());
        g.Display.StandardViewStore[1].Valid = 0;
      }
      g.Scene.Data2DLoaded = false;
      Ui().CalcStatusBar();
    }
    Ui().StatusBusy();
    Ui().SetMouseCursor(1);
    Ui().StatusBarText("Loading 2D File");
    g.Scene.Drawing2D = std::move(b.Drawing);
    MoveImportColorsToColors2D();
    g.Scene.Data2DLoaded = true;
    g.Scene.Drawing2D->EvaluateSplines2D(g.Settings.Setting2D_Resolution);
    Ui().StatusBarText("");
    Ui().SetMouseCursor(0);
    Ui().StatusReady();
    for (TStoredView& sv2 : b.Views2D) {
      const int index = AddCustomViewRecord(false);
      TcView& v = g.Scene.CustomViews[index];
      v = sv2.View;
      v.Kind = kViewKind2D;
      v.CreatedByLoad = 1;
    }
    if (!b.HasGeometry) {
      const std::string base = BaseOf(file_name);
      const std::string ext = ExtensionOf(file_name);
      CallService(sv.NameDrawing2D, ShortString(base.substr(0, base.size() - ext.size())),
                  ShortString(FolderOf(file_name)));
      CallService(sv.ShowDrawing2D);
    }
  }
  g.Load.LoadFlags = b.LoadFlags;
  std::string skipped = b.Skipped.Message();
  if (b.CutSections)
    skipped = "This File is cut off: some custom views or animations could not be loaded." +
              (skipped.empty() ? std::string() : "\r\n\r\n" + skipped);
  if (!skipped.empty()) ReportReadWarning(skipped);
}

}  // namespace

TStatus ReadSceneV7Bytes(uint8_t mode, std::span<const uint8_t> data, size_t data_start,
                         const std::string& file_name) {
  g.Load.LoadCancelled = false;
  g.Load.LoadSucceeded = false;
  g.Load.LoadFlags = mode;
  if (mode == 4) g.Load.SceneDataOffset = 0;
  const int slot = g.Load.LoadFileIndex;
  if (slot < 1 || slot >= static_cast<int>(g.Scene.Files.size()))
    return TStatus::Error(TStatusCode::Failed, "");
  const std::string slot_name = g.Scene.Files[slot].Name;
  {
    TFileSet& f = g.Scene.Files[slot];
    f.DirectSave = 0;
    f.SaveKind = 2;
    f.SourceKind = 2;
  }
  TParsedBlock block;
  TBlockReader reader(data, data_start, mode, file_name);
  TStatus status;
  if (reader.Parse(block)) {
    Commit(block, file_name, slot_name);
    g.Load.LoadSucceeded = true;
  } else if (reader.Cancelled()) {
    status = TStatus::Cancel();
  } else if (!reader.Error().empty()) {
    status = LoadError("Error while loading File: " + file_name + "\r\n" + reader.Error());
  } else if (!reader.Shown().empty()) {
    status = LoadError(reader.Shown());
  } else {
    // The user chose not to read on.
    g.Load.LoadFailureReported = true;
    status = TStatus::Error(TStatusCode::BadData, "");
  }
  Ui().ProgressSet(0);
  Ui().StatusBarText("");
  return status;
}

TStatus ReadSceneFileBytes(const std::string& file_name, std::vector<uint8_t>& data,
                           int64_t data_start) {
  std::optional<TPhaseScope> reading(std::in_place, kPhaseRead);
  const bool read = ReadFileFrom(file_name, data_start, data);
  reading.reset();
  return read ? TStatus::Success()
              : LoadError("I/O error while opening a File", TStatusCode::IoError);
}

TStatus ReadSceneV7(uint8_t mode, const std::string& file_name) {
  // The data of a program are read from their start on: the program's bytes in front of them
  // are never looked at, so a published viewer loads as fast as the same scene's own file.
  const int64_t start = mode == 8 ? std::max<int64_t>(0, g.Load.SceneDataOffset) : 0;
  std::vector<uint8_t> data;
  if (TStatus status = ReadSceneFileBytes(file_name, data, start); !status.Ok()) return status;
  return ReadSceneV7Bytes(mode, data, 0, file_name);
}

bool ReadViewerStartSettings(std::span<const uint8_t> data, size_t data_start, bool& view_only) {
  if (data_start > data.size()) return false;
  TByteReader r(data.subspan(data_start), "file header");
  const uint8_t* h = r.Take(kHeaderSize);
  if (!h || std::memcmp(h, kMagic, 3) != 0 || std::memcmp(h + 4, "Start2", 6) != 0) return false;
  view_only = h[11] == 1;
  const int count = h[12];
  int64_t offset = 0, size = 0;
  for (int i = 0; i < count; ++i) {
    const uint8_t tag = r.U8();
    const int32_t o = r.I32();
    const int32_t s = r.I32();
    if (!r.Ok()) return false;
    if (tag == kTagSettings && o > 0 && s >= 0) {
      offset = o;
      size = s;
    }
  }
  const int64_t left = static_cast<int64_t>(data.size() - data_start);
  if (offset <= 0 || offset > left || size > left - offset) return false;
  TSectionBytes raw;
  std::string error;
  if (!InflateSection(data.subspan(data_start + static_cast<size_t>(offset), size),
                      SectionInflateCap(static_cast<size_t>(size)), raw, error))
    return false;
  TByteReader s(raw, "viewer settings");
  const uint8_t flags = s.U8();
  std::string message = s.CountedString();
  float back[4];
  for (float& c : back) c = s.F32();
  const uint8_t blend = s.U8();
  const int32_t start_view = s.I32();
  const float wire = s.F32();
  const float smooth = s.F32();
  if (!s.Ok()) return false;
  g.Publish.PublishDisplayFlags = flags;
  g.Publish.PublishedMessage = message.substr(0, 2000);
  if (!(flags & kPublishNoViewerSettings)) {
    g.Display.BackgroundRed = back[0];
    g.Display.BackgroundGreen = back[1];
    g.Display.BackgroundBlue = back[2];
    g.Display.BackgroundTop = back[3];
    g.Display.BackgroundBlend = blend != 0;
    g.Publish.PublishStartView = start_view;
    g.Settings.Wire_Angle = wire;
    g.Settings.Smooth_Angle = smooth;
  }
  return true;
}

}  // namespace vx
