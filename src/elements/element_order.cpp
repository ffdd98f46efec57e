#include "elements/element_order.h"

#include "display/camera.h"
#include "display/view_input.h"
#include "elements/element_hooks.h"
#include "elements/element_list.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/scene_files.h"
#include "model/services.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace vx {

namespace {

constexpr double kMaxKey = 9.0e18;

int64_t RoundToKey(double v) {
  if (!(v == v)) return 0;  // NaN
  return static_cast<int64_t>(std::nearbyint(std::clamp(v, -kMaxKey, kMaxKey)));
}

// Keys of huge parts stay at the largest key instead of wrapping.
int64_t AddKeys(int64_t a, int64_t b) {
  int64_t sum;
  if (__builtin_add_overflow(a, b, &sum))
    return a < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  return sum;
}

int CompareNames(const std::string& a, const std::string& b) {
  const TElementDialogs& d = ElementDialogs();
  if (d.CompareNames) return d.CompareNames(a, b);
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    const int lx = (x >= 'A' && x <= 'Z') ? x + 32 : x;
    const int ly = (y >= 'A' && y <= 'Z') ? y + 32 : y;
    if (lx != ly) return lx < ly ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// New positions (1..n) of n items named by keys[1..n] in the name sort: sorted by key, equal
// keys in consecutive positions in index order (up) or in reverse index order (down).
std::vector<int> NamePositions(const std::vector<std::string>& keys, int direction) {
  const int n = static_cast<int>(keys.size()) - 1;
  std::vector<int> order(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i + 1;
  std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
    return CompareNames(keys[static_cast<size_t>(a)], keys[static_cast<size_t>(b)]) < 0;
  });
  std::vector<int> position(static_cast<size_t>(n) + 1, 0);
  for (int at = 0; at < n;) {
    int end = at + 1;
    while (end < n && CompareNames(keys[static_cast<size_t>(order[static_cast<size_t>(at)])],
                                   keys[static_cast<size_t>(order[static_cast<size_t>(end)])]) == 0)
      ++end;
    for (int e = 0; e < end - at; ++e) {
      const int i = order[static_cast<size_t>(at + e)];
      position[static_cast<size_t>(i)] = direction == kSortDown ? n - at - e : at + 1 + e;
    }
    at = end;
  }
  return position;
}

template <class T>
void Permute(std::vector<T>& items, const std::vector<int>& position, int count) {
  std::vector<T> moved(items.size());
  for (int i = 1; i <= count; ++i)
    moved[static_cast<size_t>(position[static_cast<size_t>(i)])] =
        std::move(items[static_cast<size_t>(i)]);
  for (int i = 1; i <= count; ++i)
    items[static_cast<size_t>(i)] = std::move(moved[static_cast<size_t>(i)]);
}

// The per-shell states of file f in every 3D view, made whole (one per shell) and permuted.
void PermuteViewStates(int f, const std::vector<int>& position, int count) {
  for (TcView& view : g.Scene.CustomViews) {
    if (view.Kind == kViewKind2D) continue;
    if (static_cast<int>(view.FileStates.size()) <= f)
      view.FileStates.resize(static_cast<size_t>(f) + 1);
    auto& states = view.FileStates[static_cast<size_t>(f)];
    states.resize(static_cast<size_t>(count) + 1);
    Permute(states, position, count);
  }
}

void RenumberShells(int f, const std::vector<int>& position, bool rename, int tracked_file,
                    int& tracked) {
  TFileSet& file = FileAt(f);
  const int count = file.ShellCount;
  file.Modified = 1;
  Permute(file.Shells, position, count);
  for (int s = 1; s <= count; ++s)
    for (TVertex* v = file.Shells[static_cast<size_t>(s)].Vertices; v; v = v->Next) v->Owner = s;
  for (auto& entry : g.Scene.Annotations) {
    TAnnotation* a = entry.get();
    if (!a) continue;
    if (a->File1 == f && a->Shell1 >= 1 && a->Shell1 <= count)
      a->Shell1 = position[static_cast<size_t>(a->Shell1)];
    if (a->File2 == f && a->Shell2 >= 1 && a->Shell2 <= count)
      a->Shell2 = position[static_cast<size_t>(a->Shell2)];
  }
  if (f == tracked_file && tracked >= 1 && tracked <= count)
    tracked = position[static_cast<size_t>(tracked)];
  if (rename) {
    for (int s = 1; s <= count; ++s) {
      char name[32];
      std::snprintf(name, sizeof name, "Shell %d", s);
      file.Shells[static_cast<size_t>(s)].Name = name;
    }
  }
  PermuteViewStates(f, position, count);
}

void RenumberFiles(const std::vector<int>& position) {
  const int count = g.Scene.FileCount;
  Permute(g.Scene.Files, position, count);
  for (auto& entry : g.Scene.Annotations) {
    TAnnotation* a = entry.get();
    if (!a) continue;
    if (a->File1 >= 1 && a->File1 <= count) a->File1 = position[static_cast<size_t>(a->File1)];
    if (a->File2 >= 1 && a->File2 <= count) a->File2 = position[static_cast<size_t>(a->File2)];
  }
  int& current = g.Scene.CurrentFileIndex;
  if (current >= 1 && current <= count) current = position[static_cast<size_t>(current)];
  for (TcView& view : g.Scene.CustomViews) {
    if (view.Kind == kViewKind2D) continue;
    view.FileStates.resize(static_cast<size_t>(count) + 1);
    Permute(view.FileStates, position, count);
  }
}

// The sort's own opening: the highlight, the zoom window, the rotation and the transform undo
// stop, and the show/hide undo no longer matches the shell order.
void StopForOrderChange() {
  ViewInput().StopHighlightTimer();
  CancelZoomInMode();
  CallService(Services().DisableUndoButtons);
  StopAutoRotation();
  DisableShowHideUndo();
}

void MoveElement(bool up) {
  StopForOrderChange();
  TElementListState& list = g.Scene.List;
  int row = list.FocusedRow >= 0 ? list.FocusedRow : FirstSelectedRow();
  if (list.FocusedRow >= 0) SetRowSelected(row, true);
  TVTNode* n = RowNode(row);
  if (!n || !n->Parent) return;
  std::vector<TVTNode*>& siblings = n->Parent->Children;
  const auto it = std::find(siblings.begin(), siblings.end(), n);
  if (it == siblings.end()) return;
  const size_t i = static_cast<size_t>(it - siblings.begin());
  if ((up && i == 0) || (!up && i + 1 == siblings.size())) {
    CenteredMessageDlg(
        up ? "This Element cant be sorted more up." : "This Element cant be sorted more down.",
        TMsgDlgType::Information, mbOK);
    return;
  }
  std::swap(siblings[i], siblings[up ? i - 1 : i + 1]);
  int f = n->FileIndex, s = n->ShellIndex;
  const bool assembly = IsAssemblyNode(n);
  const std::string path = assembly ? GetAssemblyPath(n) : std::string();
  if (IsFileNode(n)) {
    SortElementTree(-1, true, kSortRenumberOnly, 0, false, s);
    f += up ? -1 : 1;
  } else {
    if (ValidFileIndex(f)) FileAt(f).Modified = 1;
    SortElementTree(f, false, kSortRenumberOnly, 0, false, s);
  }
  ClearListSelectionQuiet();
  RebuildElementTree();
  RefreshElementList();
  if (assembly) {
    ShowAssemblyInList(f, path, true);
  } else {
    ShowShellInList(f, s, true);
  }
}

}  // namespace

void ComputeSortKeys(TVTNode* node, int kind) {
  if (!node) return;
  // Bottom up: a node's key from its shells, the same as summing over the shells collected
  // below it (and the box of those shells for the box volume).
  struct TAcc {
    int64_t Sum = 0;
    bool Any = false;
    TVector3 Min{1e20f, 1e20f, 1e20f}, Max{-1e20f, -1e20f, -1e20f};
  };
  std::vector<TVTNode*> order{node};
  for (size_t k = 0; k < order.size(); ++k)
    for (TVTNode* c : order[k]->Children) order.push_back(c);
  std::vector<TAcc> acc(order.size());
  // The children of order[k] follow each other in `order` in the same walk.
  std::vector<size_t> parent_of(order.size(), 0);
  for (size_t k = 0, next = 1; k < order.size(); ++k)
    for (size_t c = 0; c < order[k]->Children.size(); ++c) parent_of[next++] = k;
  for (size_t k = order.size(); k-- > 0;) {
    TVTNode* n = order[k];
    TAcc& a = acc[k];
    if (IsShellNode(n) && ValidShellIndex(n->FileIndex, n->ShellIndex)) {
      const TShell& s = ShellAt(n->FileIndex, n->ShellIndex);
      a.Any = true;
      switch (kind) {
        case kSortByFacets:
          a.Sum = AddKeys(a.Sum, s.FacetCount);
          break;
        case kSortByVolume:
          a.Sum = AddKeys(a.Sum, RoundToKey(static_cast<double>(s.Volume) * 1000.0));
          break;
        case kSortByBadEdges:
          a.Sum = AddKeys(a.Sum, s.BadEdgeCount);
          break;
        default:
          break;
      }
      a.Min = s.BoxMin;
      a.Max = s.BoxMax;
    }
    if (kind == kSortByBoxVolume) {
      n->SortKey = 0;
      if (a.Any) {
        const double dx = std::fabs(static_cast<double>(a.Max.X) - a.Min.X);
        const double dy = std::fabs(static_cast<double>(a.Max.Y) - a.Min.Y);
        const double dz = std::fabs(static_cast<double>(a.Max.Z) - a.Min.Z);
        // Ten times the rounded volume; a box beyond the largest key keeps the largest.
        n->SortKey = RoundToKey(std::min(dx * dy * dz, kMaxKey / 10)) * 10;
      }
    } else if (kind >= kSortByFacets && kind <= kSortByBadEdges) {
      n->SortKey = a.Sum;
    } else {
      n->SortKey = 0;
    }
    if (k == 0) break;
    TAcc& up = acc[parent_of[k]];
    up.Sum = AddKeys(up.Sum, a.Sum);
    if (a.Any) {
      up.Any = true;
      up.Min = {std::min(up.Min.X, a.Min.X), std::min(up.Min.Y, a.Min.Y),
                std::min(up.Min.Z, a.Min.Z)};
      up.Max = {std::max(up.Max.X, a.Max.X), std::max(up.Max.Y, a.Max.Y),
                std::max(up.Max.Z, a.Max.Z)};
    }
  }
}

void SortChildrenByKey(TVTNode* node, int direction) {
  if (!node) return;
  std::vector<TVTNode*> stack{node};
  while (!stack.empty()) {
    TVTNode* n = stack.back();
    stack.pop_back();
    n->SortKey = 0;
    std::vector<TVTNode*>& c = n->Children;
    // Repeated selection of the smallest (largest) key, the last of equal keys first: the same
    // order as a stable sort of the reversed children.
    std::reverse(c.begin(), c.end());
    std::vector<int64_t> keys(c.size());
    for (size_t i = 0; i < c.size(); ++i) keys[i] = c[i]->SortKey;
    std::vector<size_t> idx(c.size());
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = i;
    std::stable_sort(idx.begin(), idx.end(), [&keys, direction](size_t a, size_t b) {
      return direction == kSortDown ? keys[a] > keys[b] : keys[a] < keys[b];
    });
    std::vector<TVTNode*> sorted(c.size());
    for (size_t i = 0; i < idx.size(); ++i) sorted[i] = c[idx[i]];
    c.swap(sorted);
    for (TVTNode* child : c) stack.push_back(child);
  }
}

std::string MakeNameSortKey(const std::string& path, const std::string& name) {
  std::string key = path + "-:-" + name;
  for (size_t at = key.find("+:+"); at != std::string::npos; at = key.find("+:+", at + 3))
    key.replace(at, 3, "-:-");
  return key;
}

void SortElementTree(int file, bool all_files, int kind, int direction, bool rename, int& tracked) {
  CallService(Services().DisableUndoButtons);
  DisableShowHideUndo();
  TVirtualTree& tree = g.Scene.ElementTree;
  if (kind < kSortByName) {
    tree.ClearSortKeys();
    tree.SortKey = 0;
    ComputeSortKeys(&tree, kind);
    TVTNode* start = &tree;
    if (file > 0)
      if (TVTNode* file_node = tree.FindByIndex(file, 0)) start = file_node;
    SortChildrenByKey(start, direction);
  }
  std::vector<TVTNode*> flat;
  if (kind != kSortByName) flat = FlattenTree();
  const int tracked_file = file;
  for (int f = 1; f <= LoadedFileCount(); ++f) {
    if (file != 0 && f != file) continue;
    TFileSet& fs = FileAt(f);
    const int count = fs.ShellCount;
    std::vector<int> position(static_cast<size_t>(count) + 1, 0);
    if (kind == kSortByName) {
      std::vector<std::string> keys(static_cast<size_t>(count) + 1);
      for (int s = 1; s <= count; ++s)
        keys[static_cast<size_t>(s)] = MakeNameSortKey(fs.Shells[static_cast<size_t>(s)].Path,
                                                       fs.Shells[static_cast<size_t>(s)].Name);
      position = NamePositions(keys, direction);
    } else {
      int next = 0;
      for (const TVTNode* n : flat)
        if (n->FileIndex == f && IsShellNode(n) && n->ShellIndex <= count)
          position[static_cast<size_t>(n->ShellIndex)] = ++next;
      // A shell the tree does not show (it cannot happen after a rebuild) keeps the end.
      for (int s = 1; s <= count; ++s)
        if (position[static_cast<size_t>(s)] == 0) position[static_cast<size_t>(s)] = ++next;
    }
    RenumberShells(f, position, rename && kind < kSortByName, tracked_file, tracked);
  }
  if (all_files) {
    const int count = LoadedFileCount();
    std::vector<int> position(static_cast<size_t>(count) + 1, 0);
    if (kind == kSortByName) {
      std::vector<std::string> keys(static_cast<size_t>(count) + 1);
      for (int f = 1; f <= count; ++f) keys[static_cast<size_t>(f)] = FileAt(f).Name;
      position = NamePositions(keys, direction);
    } else {
      int next = 0;
      for (const TVTNode* n : flat)
        if (IsFileNode(n) && n->FileIndex >= 1 && n->FileIndex <= count)
          position[static_cast<size_t>(n->FileIndex)] = ++next;
      for (int f = 1; f <= count; ++f)
        if (position[static_cast<size_t>(f)] == 0) position[static_cast<size_t>(f)] = ++next;
    }
    RenumberFiles(position);
  }
}

void ShowSortTreeBox() {
  ViewInput().StopHighlightTimer();
  CancelZoomInMode();
  StopAutoRotation();
  CallService(Services().DisableUndoButtons);
  TSortChoice choice;
  const TElementDialogs& d = ElementDialogs();
  if (!d.AskSortOptions || !d.AskSortOptions(choice)) return;
  const int file = ValidFileIndex(choice.FileIndex) ? choice.FileIndex : 0;
  const int kind =
      choice.Key >= kSortByFacets && choice.Key <= kSortByName ? choice.Key : kSortByBoxVolume;
  int tracked = 0;
  SortElementTree(file, file == 0, kind, choice.Direction, choice.Rename, tracked);
  RebuildElementTree();
  RefreshElementList();
  ElementListView().Repaint();
  ShowShellInList(g.Scene.CurrentFileIndex, 0, true);
}

void MoveElementUp() { MoveElement(true); }
void MoveElementDown() { MoveElement(false); }

}  // namespace vx
