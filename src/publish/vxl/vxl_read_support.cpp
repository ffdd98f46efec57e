#include "publish/vxl/vxl_read_support.h"

#include "model/geometry.h"
#include "model/globals.h"
#include "model/text_utils.h"
#include "model/view_records.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace vx::vxl {

namespace {

template <class T>
void FreeList(TNodePool<T>& pool, T*& head) {
  while (head) {
    T* next = head->Next;
    pool.Free(head);
    head = next;
  }
}

float F32At(std::span<const uint8_t> rec, size_t at) {
  uint32_t u;
  std::memcpy(&u, rec.data() + at, 4);
  return std::bit_cast<float>(u);
}

int32_t I32At(std::span<const uint8_t> rec, size_t at) {
  int32_t v;
  std::memcpy(&v, rec.data() + at, 4);
  return v;
}

std::string StringAt(std::span<const uint8_t> rec, size_t n) {
  const size_t len = std::min<size_t>(rec[0], n);
  return std::string(reinterpret_cast<const char*>(rec.data() + 1), len);
}

// name at 0 (string[n]), box from `box` on (min X, max X, min Y, ...), volume, facet count.
void ReadShellCommon(std::span<const uint8_t> rec, size_t name_max, size_t box, TShell& shell) {
  shell = TShell();
  shell.Name = StringAt(rec, name_max);
  shell.BoxMin = {F32At(rec, box), F32At(rec, box + 8), F32At(rec, box + 16)};
  shell.BoxMax = {F32At(rec, box + 4), F32At(rec, box + 12), F32At(rec, box + 20)};
  shell.Volume = F32At(rec, box + 24);
  shell.FacetCount = I32At(rec, box + 28);
  shell.SectionFlags = 0;
}

}  // namespace

TStagedFiles::~TStagedFiles() {
  for (TFileSet& f : Files) {
    FreeList(gPools.Facets, f.RawFacets);
    FreeList(gPools.Vertices, f.RawVertices);
    for (TShell& s : f.Shells) FreeShellNodes(s);
  }
}

std::vector<TFileSet> TStagedFiles::Release() {
  std::vector<TFileSet> out = std::move(Files);
  Files.clear();
  return out;
}

void FreeShellNodes(TShell& shell) {
  FreeList(gPools.Facets, shell.Facets);
  FreeList(gPools.Vertices, shell.Vertices);
  shell.FacetsTail = nullptr;
  shell.VerticesTail = nullptr;
}

std::string NormaliseTreeMarks(std::string s) {
  for (size_t p = s.find("+:+"); p != std::string::npos; p = s.find("+:+", p + 3))
    s.replace(p, 3, "-:-");
  for (size_t p = s.find("-:--:-"); p != std::string::npos; p = s.find("-:--:-")) s.erase(p, 3);
  return s;
}

void ReadShellRecord72(std::span<const uint8_t> rec, TShell& shell) {
  ReadShellCommon(rec, 35, 36, shell);
  shell.Visible = rec[68];
}

void ReadShellRecord128(std::span<const uint8_t> rec, TShell& shell) {
  ReadShellCommon(rec, 71, 72, shell);
  shell.VertexCount = I32At(rec, 104);
  shell.Selected = rec[124];
  shell.Transparent = rec[125];
  shell.Visible = rec[126];
}

void ReadShellRecord136(std::span<const uint8_t> rec, TShell& shell) {
  ReadShellCommon(rec, 79, 80, shell);
  shell.VertexCount = I32At(rec, 112);
  shell.Selected = rec[132];
  shell.Transparent = rec[133];
  shell.Visible = rec[134];
}

void ReadShellRecord364(std::span<const uint8_t> rec, TShell& shell) {
  ReadShellCommon(rec, 255, 308, shell);
  shell.Name = NormaliseTreeMarks(shell.Name).substr(0, 255);
  shell.VertexCount = I32At(rec, 340);
  shell.Selected = rec[360];
  shell.Transparent = rec[361];
  shell.Visible = rec[362];
}

void SplitShellName(TShell& shell) {
  std::string path = shell.Path;
  const auto ends_with_mark = [](const std::string& s) {
    return s.size() >= 3 &&
           (s.compare(s.size() - 3, 3, "+:+") == 0 || s.compare(s.size() - 3, 3, "-:-") == 0);
  };
  if (!path.empty() && !ends_with_mark(path)) path += "-:-";
  if (shell.Name.empty()) path.resize(path.size() >= 3 ? path.size() - 3 : 0);
  std::string joined = path + shell.Name;
  if (joined.empty()) joined = " ";
  size_t last = std::string::npos;
  for (size_t p = PosOfTreeSeparator(joined); p != std::string::npos;
       p = PosOfTreeSeparator(joined, p + 1))
    last = p;
  if (last == std::string::npos) {
    shell.Name = joined.substr(0, 2000);
    shell.Path.clear();
  } else {
    shell.Name = joined.substr(last + kTreeSeparatorLength, 2000);
    shell.Path = joined.substr(0, last + kTreeSeparatorLength);
  }
}

TOldNote ReadOldNote(TByteReader& r, size_t record_size) {
  TOldNote n;
  const uint8_t* rec = r.Take(record_size);
  if (!rec) return n;
  const std::span<const uint8_t> s(rec, record_size);
  n.Text = StringAt(s, 100);
  n.Anchor = {F32At(s, 104), F32At(s, 108), F32At(s, 112)};
  n.Direction = {F32At(s, 116), F32At(s, 120), F32At(s, 124)};
  n.Unit = s[128];
  n.Length = F32At(s, 136);
  n.File = I32At(s, 140);
  n.Shell = I32At(s, 144);
  return n;
}

std::unique_ptr<TAnnotation> NoteFromOldRecord(const TOldNote& note) {
  auto a = std::make_unique<TAnnotation>();
  TVector3 dir = note.Direction;
  if (note.Length < 0) dir = {-dir.X, -dir.Y, -dir.Z};
  const double f = note.Unit != 0 ? 1.0 : 0.03937007859349251;
  a->Kind = kAnnotationNote;
  a->Flags = 0;
  a->File1 = note.File;
  a->Shell1 = note.Shell;
  a->File2 = a->Shell2 = -1;
  a->P1 = note.Anchor;
  VectorNormalize(dir, a->Dir1);
  a->LeaderLength = static_cast<float>(std::fabs(note.Length / 25.0 * 15.0 * f));
  for (char c : note.Text) {
    a->Text += c;
    if (c == '@') a->Text += '@';
  }
  a->TextSize = 14;
  return a;
}

namespace {

bool Same(const TVector3& a, const TVector3& b) { return a.X == b.X && a.Y == b.Y && a.Z == b.Z; }

template <size_t N>
bool SameArray(const float (&a)[N], const float (&b)[N]) {
  for (size_t i = 0; i < N; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace

bool ViewMatches(const TcView& e, const TcView& s, bool new_layout) {
  bool same = e.Kind == s.Kind && Same(e.ModelOffset, s.ModelOffset) &&
              Same(e.RotationCentre, s.RotationCentre) && e.Zoom == s.Zoom &&
              SameArray(e.Rotation.M, s.Rotation.M) && e.PanX == s.PanX && e.PanY == s.PanY &&
              e.RotateAboutCentre == s.RotateAboutCentre && SameArray(e.Background, s.Background) &&
              e.BackgroundTop == s.BackgroundTop && SameArray(e.LightPosition, s.LightPosition) &&
              e.BackfaceMode == s.BackfaceMode && e.RenderMode == s.RenderMode &&
              e.ShowBadEdges == s.ShowBadEdges && e.ShowCS0 == s.ShowCS0 &&
              e.ShowOrientation == s.ShowOrientation && e.ShowAnnotations == s.ShowAnnotations &&
              e.Transparency == s.Transparency && e.Smooth == s.Smooth &&
              e.SectionOn == s.SectionOn;
  if (same && s.SectionOn) {
    same = e.SectionPlaneIndex == s.SectionPlaneIndex && e.SectionPosition == s.SectionPosition &&
           e.SectionSide == s.SectionSide && e.SideMode == s.SideMode &&
           e.SectionLine == s.SectionLine;
  }
  if (same && new_layout) {
    same = e.ShowExplode == s.ShowExplode && e.EyeDistance == s.EyeDistance &&
           (!s.SectionOn || e.SectionClose == s.SectionClose);
  }
  return same;
}

int FindMatchingView(const TcView& stored, bool new_layout) {
  int found = -1;
  const auto& views = g.Scene.CustomViews;
  for (int i = 0; i < static_cast<int>(views.size()); ++i) {
    if (views[i].Name != stored.Name) continue;
    if (!ViewMatches(views[i], stored, new_layout)) return -1;
    found = i;
  }
  return found;
}

void AddStoredViews(std::vector<TParsedView>& views, int first, int file_count,
                    std::vector<int>* view_map) {
  auto has_state = [](const TcView& v, int f, int s) {
    return v.FileStates.size() > static_cast<size_t>(f) &&
           v.FileStates[f].size() > static_cast<size_t>(s);
  };
  for (TParsedView& pv : views) {
    const TcView& stored = pv.Stored.View;
    const bool is_3d = stored.Kind == kViewKind3D;
    int index = FindMatchingView(stored, pv.NewLayout);
    const bool matched = index >= 0;
    if (!matched) {
      index = AddCustomViewRecord(stored.Kind != kViewKind2D);
      if (view_map)
        for (int& m : *view_map)
          if (m >= index) ++m;
      TcView& v = g.Scene.CustomViews[index];
      v = stored;
      v.CreatedByLoad = 1;
      if (v.Kind != kViewKind2D) {
        for (int f = 1; f < first; ++f)
          for (int s = 1; s <= g.Scene.Files[f].ShellCount; ++s)
            InitViewShellState(v, f, s, g.Settings.CView_LoadShow);
      }
    }
    TcView& v = g.Scene.CustomViews[index];
    if (v.Kind != kViewKind2D) {
      size_t pos = 0;
      for (int k = 0; k < file_count; ++k) {
        const int f = first + k;
        for (int s = 1; s <= g.Scene.Files[f].ShellCount; ++s, ++pos) {
          if (is_3d && pv.NewLayout) {
            InitViewShellState(v, f, s, true);
            if (pos < pv.States.size()) v.FileStates[f][s] = pv.States[pos];
            continue;
          }
          bool visible;
          if (is_3d) {
            visible = pos < pv.Visible.size() && pv.Visible[pos];
            if (pv.Stored.SingleShellFile != 0)
              visible = pv.Stored.SingleShellFile == k + 1 && pv.Stored.SingleShellShell == s;
          } else if (!pv.NewLayout) {
            visible = k < static_cast<int>(pv.Visible.size()) && pv.Visible[k];
            if (pv.Stored.SingleFile != 0) visible = pv.Stored.SingleFile == k + 1;
          } else {
            visible = g.Settings.CView_LoadShow;
          }
          if (!matched || !has_state(v, f, s)) InitViewShellState(v, f, s, visible);
          v.FileStates[f][s].Visible = visible ? 1 : 0;
        }
      }
    }
    if (view_map && pv.NewLayout) view_map->push_back(index);
  }
}

}  // namespace vx::vxl
