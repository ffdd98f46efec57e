#include "elements/element_list.h"

#include "display/camera.h"
#include "display/pick_modes.h"
#include "display/pick_slots.h"
#include "display/view_input.h"
#include "elements/custom_views.h"
#include "elements/element_hooks.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/materials.h"
#include "model/mesh_edges.h"
#include "model/scene_files.h"
#include "model/services.h"
#include "model/strips.h"
#include "model/text_utils.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace vx {

namespace {

TElementListView default_view;
TElementListView* bound_view = nullptr;

TElementListState& List() { return g.Scene.List; }

const char* MarkOf(const TVTNode* n) { return n->Expanded ? "+:+" : "-:-"; }

TShell* ShellOfNode(const TVTNode* n) {
  if (!IsShellNode(n) || !ValidShellIndex(n->FileIndex, n->ShellIndex)) return nullptr;
  return &ShellAt(n->FileIndex, n->ShellIndex);
}

// What stops before an element command changes the view: the highlight, the zoom window, the
// automatic rotation, the transform undo; with reset_combo the views combo loses its view.
void StopViewActivity(bool reset_combo) {
  ViewInput().StopHighlightTimer();
  CancelZoomInMode();
  CallService(Services().DisableUndoButtons);
  StopAutoRotation();
  if (reset_combo) RefreshViewCombo();
}

// Depth-first walk below `top` (top excluded): visit(node) returns whether to go below it.
template <class Visit>
void WalkBelow(TVTNode* top, Visit&& visit) {
  std::vector<TVTNode*> stack(top->Children.rbegin(), top->Children.rend());
  while (!stack.empty()) {
    TVTNode* n = stack.back();
    stack.pop_back();
    if (visit(n)) stack.insert(stack.end(), n->Children.rbegin(), n->Children.rend());
  }
}

// CollectShellNodes with the nodes already collected in `seen`.
void CollectShellNodesInto(TVTNode* node, std::unordered_set<const TVTNode*>& seen) {
  std::vector<TVTNode*>& out = g.Scene.SelectedShells;
  if (IsShellNode(node)) {
    if (seen.insert(node).second) out.push_back(node);
    return;
  }
  WalkBelow(node, [&](TVTNode* n) {
    if (IsShellNode(n)) {
      if (seen.insert(n).second) out.push_back(n);
      return false;
    }
    return true;
  });
}

// The names and marks of the named assembly ancestors of `node`, the top one first.
std::string AncestorPrefix(const TVTNode* node) {
  std::vector<const TVTNode*> chain;
  for (const TVTNode* a = node->Parent; a; a = a->Parent)
    if (a->IsAssembly && !a->Name.empty()) chain.push_back(a);
  std::string prefix;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) prefix += (*it)->Name + MarkOf(*it);
  return prefix;
}

void MarkModified(TFileSet& file, bool unless_stl) {
  if (unless_stl && file.SaveKind == 3) return;
  file.Modified = 1;
}

bool PainterOrRepairActive() { return g.UiState.Tools.Painter || g.UiState.Tools.Repair; }

}  // namespace

TElementListView& ElementListView() { return bound_view ? *bound_view : default_view; }
void SetElementListView(TElementListView* view) { bound_view = view; }

// ---- Tree and rows ----------------------------------------------------------------------------

void RebuildElementTree() {
  TElementListState& list = List();
  list.Rows.clear();
  list.RowSelected.clear();
  list.FocusedRow = -1;
  TVirtualTree& tree = g.Scene.ElementTree;
  tree.Clear();
  ++list.TreeGeneration;
  // Nothing may keep a node of the old tree.
  g.Scene.SelectedShells.clear();
  g.Scene.HintShells.clear();
  g.Scene.ExplodeShells.clear();
  g.Scene.ExplodePickedNode = nullptr;
  ForEachFile([&](int f, TFileSet& file) {
    TVTNode* file_node = tree.AddPath(f, 0, file.Name, std::string(), tree.Root());
    file_node->IsAssembly = false;
    for (int s = 1; s <= file.ShellCount; ++s) {
      const TShell& shell = file.Shells[static_cast<size_t>(s)];
      tree.AddPath(f, s, shell.Name, shell.Path, file_node);
    }
  });
  ElementListView().RowsChanged();
}

void RefreshElementList() {
  TElementListState& list = List();
  TElementListView& view = ElementListView();
  list.ColumnWidth = 10;
  list.Rows.clear();
  list.Rows.reserve(std::max<size_t>(1000, list.Rows.capacity()));
  TVTNode& root = g.Scene.ElementTree;
  std::vector<TVTNode*> stack(root.Children.rbegin(), root.Children.rend());
  while (!stack.empty()) {
    TVTNode* n = stack.back();
    stack.pop_back();
    list.Rows.push_back(n);
    const int w = view.TextWidth(n->Name, IsFileNode(n)) + (n->Level + 2) * 16;
    list.ColumnWidth = std::max(list.ColumnWidth, w);
    if (n->Expanded) stack.insert(stack.end(), n->Children.rbegin(), n->Children.rend());
  }
  list.RowSelected.assign(list.Rows.size(), 0);
  if (list.FocusedRow >= static_cast<int>(list.Rows.size())) list.FocusedRow = -1;
  view.RowsChanged();
}

void ClearElementList() {
  g.Scene.ElementTree.Clear();
  ++List().TreeGeneration;
  g.Scene.SelectedShells.clear();
  g.Scene.HintShells.clear();
  g.Scene.ExplodeShells.clear();
  g.Scene.ExplodePickedNode = nullptr;
  List().Rows.clear();
  List().RowSelected.clear();
  List().FocusedRow = -1;
  List().ColumnWidth = 10;
  ElementListView().RowsChanged();
}

int ElementRowCount() { return static_cast<int>(List().Rows.size()); }

TVTNode* RowNode(int row) {
  return row >= 0 && row < ElementRowCount() ? List().Rows[static_cast<size_t>(row)] : nullptr;
}

int RowOfNode(const TVTNode* node) {
  const std::vector<TVTNode*>& rows = List().Rows;
  const auto it = std::find(rows.begin(), rows.end(), node);
  return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
}

// ---- Selection ----------------------------------------------------------------------------------

bool RowSelected(int row) {
  return row >= 0 && row < ElementRowCount() && List().RowSelected[static_cast<size_t>(row)];
}

int SelectedRowCount() {
  return static_cast<int>(
      std::count(List().RowSelected.begin(), List().RowSelected.end(), uint8_t{1}));
}

int FirstSelectedRow() {
  const std::vector<uint8_t>& s = List().RowSelected;
  const auto it = std::find(s.begin(), s.end(), uint8_t{1});
  return it == s.end() ? -1 : static_cast<int>(it - s.begin());
}

int LastSelectedRow() {
  const std::vector<uint8_t>& s = List().RowSelected;
  for (int i = static_cast<int>(s.size()) - 1; i >= 0; --i)
    if (s[static_cast<size_t>(i)]) return i;
  return -1;
}

void SetRowSelected(int row, bool selected) {
  if (row >= 0 && row < ElementRowCount()) List().RowSelected[static_cast<size_t>(row)] = selected;
}

void ClearListSelectionQuiet() {
  std::fill(List().RowSelected.begin(), List().RowSelected.end(), uint8_t{0});
  ElementListView().SelectionChanged();
}

void StoreListSelection() {
  TVirtualTree& tree = g.Scene.ElementTree;
  tree.ClearSelection();
  tree.Selected = false;
  const TElementListState& list = List();
  for (size_t i = 0; i < list.Rows.size(); ++i) list.Rows[i]->Selected = list.RowSelected[i] != 0;
}

void RestoreListSelection() {
  TElementListState& list = List();
  for (size_t i = 0; i < list.Rows.size(); ++i) list.RowSelected[i] = list.Rows[i]->Selected;
  ElementListView().SelectionChanged();
}

void CollectShellNodes(TVTNode* node) {
  if (!node) return;
  std::unordered_set<const TVTNode*> seen(g.Scene.SelectedShells.begin(),
                                          g.Scene.SelectedShells.end());
  CollectShellNodesInto(node, seen);
}

void CollectSelectedElements() {
  g.Scene.SelectedShells.clear();
  const int first = FirstSelectedRow();
  if (first < 0) return;
  std::unordered_set<const TVTNode*> seen;
  const int last = LastSelectedRow();
  for (int r = first; r <= last; ++r)
    if (RowSelected(r)) CollectShellNodesInto(RowNode(r), seen);
}

void GetSelectionBounds(TVector3& min, TVector3& max) {
  min = {1e20f, 1e20f, 1e20f};
  max = {-1e20f, -1e20f, -1e20f};
  for (const TVTNode* n : g.Scene.SelectedShells) {
    const TShell* s = ShellOfNode(n);
    if (!s) continue;
    min.X = std::min(min.X, s->BoxMin.X);
    min.Y = std::min(min.Y, s->BoxMin.Y);
    min.Z = std::min(min.Z, s->BoxMin.Z);
    max.X = std::max(max.X, s->BoxMax.X);
    max.Y = std::max(max.Y, s->BoxMax.Y);
    max.Z = std::max(max.Z, s->BoxMax.Z);
  }
}

void GetSelectionBoundsExploded(bool use_transforms, TVector3& min, TVector3& max) {
  min = {1e20f, 1e20f, 1e20f};
  max = {-1e20f, -1e20f, -1e20f};
  for (const TVTNode* n : g.Scene.SelectedShells) {
    const TShell* s = ShellOfNode(n);
    if (!s) continue;
    const TVector3& a = s->BoxMin;
    const TVector3& b = s->BoxMax;
    const TVector3 corners[8] = {{a.X, a.Y, a.Z}, {a.X, b.Y, a.Z}, {b.X, a.Y, a.Z},
                                 {b.X, b.Y, a.Z}, {a.X, a.Y, b.Z}, {a.X, b.Y, b.Z},
                                 {b.X, a.Y, b.Z}, {b.X, b.Y, b.Z}};
    for (TVector3 c : corners) {
      if (use_transforms && s->HasTransform) {
        TVector3 t;
        VectorTransform(c, s->Transform, t);
        c = t;
      }
      min.X = std::min(min.X, c.X);
      min.Y = std::min(min.Y, c.Y);
      min.Z = std::min(min.Z, c.Z);
      max.X = std::max(max.X, c.X);
      max.Y = std::max(max.Y, c.Y);
      max.Z = std::max(max.Z, c.Z);
    }
  }
}

// ---- Assembly paths -----------------------------------------------------------------------------

std::string GetAssemblyPath(const TVTNode* node) {
  if (!node || !node->Parent) return std::string();
  if (!node->IsAssembly && !node->Parent->IsAssembly) return std::string();
  return AncestorPrefix(node) + node->Name + MarkOf(node);
}

void StoreAssemblyPaths(TVTNode* node) {
  if (!node) return;
  // Depth first with the prefix of each node's named assembly ancestors, so that every path is
  // built once per assembly instead of once per shell.
  struct TItem {
    TVTNode* Node;
    std::string Prefix;
  };
  std::vector<TItem> stack{{node, AncestorPrefix(node)}};
  while (!stack.empty()) {
    TItem item = std::move(stack.back());
    stack.pop_back();
    TVTNode* n = item.Node;
    if (IsShellNode(n)) {
      if (n->Parent && n->Parent->IsAssembly) {
        if (TShell* s = ShellOfNode(n)) {
          // A named parent is the last level of the prefix already; an unnamed one still gives
          // its mark.
          const TVTNode* p = n->Parent;
          s->Path = p->Name.empty() ? item.Prefix + MarkOf(p) : item.Prefix;
        }
      }
      continue;
    }
    const std::string below = n->IsAssembly && !n->Name.empty() && n->Parent
                                  ? item.Prefix + n->Name + MarkOf(n)
                                  : item.Prefix;
    for (auto it = n->Children.rbegin(); it != n->Children.rend(); ++it)
      stack.push_back({*it, below});
  }
}

std::vector<TVTNode*> FlattenTree() {
  std::vector<TVTNode*> nodes;
  nodes.reserve(static_cast<size_t>(std::max(0, g.Scene.ElementTree.NodeCount)));
  WalkBelow(&g.Scene.ElementTree, [&](TVTNode* n) {
    nodes.push_back(n);
    return true;
  });
  return nodes;
}

// ---- Bringing an element into view
// ----------------------------------------------------------------

namespace {

// Refreshes the rows keeping the selection, then focuses and selects the node's row (row 0 when
// it is no row) and scrolls it to the top.
void RefreshAndShow(const TVTNode* node) {
  StoreListSelection();
  RefreshElementList();
  RestoreListSelection();
  if (ElementRowCount() == 0) return;
  int row = RowOfNode(node);
  if (row < 0) row = 0;
  TElementListState& list = List();
  list.FocusedRow = row;
  list.RowSelected[static_cast<size_t>(row)] = 1;
  StoreListSelection();
  ElementListView().SelectionChanged();
  ElementListView().Repaint();
  ElementListView().ScrollRowToTop(row);
}

int ClampFile(int file) { return std::clamp(file, 1, std::max(1, g.Scene.FileCount)); }

}  // namespace

void ShowNodeInList(TVTNode* node, bool clear) {
  if (!node || !node->Parent) return;
  if (clear) ClearListSelectionQuiet();
  bool changed = false;
  TVTNode* file_node = nullptr;
  for (TVTNode* a = node->Parent; a; a = a->Parent) {
    if (a->Parent && !a->Expanded) {
      a->Expanded = true;
      changed = true;
    }
    if (a->Parent && !a->Parent->Parent) file_node = a;
  }
  if (!node->Parent->Parent) file_node = node;
  if (changed && file_node) StoreAssemblyPaths(file_node);
  RefreshAndShow(node);
}

void ShowShellInList(int file, int shell, bool clear) {
  if (g.Scene.FileCount < 1) return;
  file = ClampFile(file);
  TVTNode* node = g.Scene.ElementTree.FindByIndex(file, shell);
  if (!node || node == &g.Scene.ElementTree) {
    if (clear) ClearListSelectionQuiet();
    RefreshAndShow(nullptr);
    return;
  }
  ShowNodeInList(node, clear);
}

void ShowAssemblyInList(int file, const std::string& path, bool clear) {
  if (g.Scene.FileCount < 1) return;
  file = ClampFile(file);
  if (clear) ClearListSelectionQuiet();
  TVTNode* file_node = g.Scene.ElementTree.FindByIndex(file, 0);
  TVTNode* node = file_node ? g.Scene.ElementTree.FindPath(file_node, path) : nullptr;
  if (node && node->Parent) {
    for (TVTNode* a = node->Parent; a && a->Parent; a = a->Parent) a->Expanded = true;
    StoreAssemblyPaths(file_node);
  }
  RefreshAndShow(node);
}

void ToggleRowExpanded(int row) {
  TVTNode* n = RowNode(row);
  if (!n || IsShellNode(n)) return;
  const int top = ElementListView().TopRow();
  n->Expanded = !n->Expanded;
  StoreAssemblyPaths(n);
  StoreListSelection();
  RefreshElementList();
  RestoreListSelection();
  ElementListView().ScrollRowToTop(top);
  ElementListView().Repaint();
}

void ExpandAllElements() {
  g.Scene.ElementTree.ExpandAll();
  StoreAssemblyPaths(&g.Scene.ElementTree);
  StoreListSelection();
  RefreshElementList();
  RestoreListSelection();
  ElementListView().Repaint();
}

void CollapseAllElements() {
  g.Scene.ElementTree.CollapseAll();
  StoreAssemblyPaths(&g.Scene.ElementTree);
  StoreListSelection();
  RefreshElementList();
  RestoreListSelection();
  ElementListView().Repaint();
}

// ---- Renaming and finding -----------------------------------------------------------------------

namespace {

bool StartsWithMark(const std::string& s) {
  return s.size() >= 3 && (s.compare(0, 3, "+:+") == 0 || s.compare(0, 3, "-:-") == 0);
}
bool EndsWithMark(const std::string& s) {
  return s.size() >= 3 &&
         (s.compare(s.size() - 3, 3, "+:+") == 0 || s.compare(s.size() - 3, 3, "-:-") == 0);
}

// The name an assembly may take among its siblings: the typed one when it is free or the user
// wants the two merged, else the sibling-free numbered one.
std::string AssemblyNameOnItsLevel(const TVTNode* n, const std::string& t) {
  const std::string u = n->Parent->UniqueChildName(t);
  if (u == t) return t;
  const int answer = CenteredMessageDlg(
      "You already have a Assembly with this Name on this Level.\r\nDo you like to merge "
      "Elements of this Assemblies?\r\n\r\nYes: Elements will be merged to one "
      "Assembly.\r\nNo: To be unique the Assembly Name will be changed.",
      TMsgDlgType::Confirmation, mbYes | mbNo);
  return answer == mrNo ? u : t;
}

}  // namespace

void RenameRowElement(int row, const std::string& text) {
  TVTNode* n = RowNode(row);
  if (!n || IsFileNode(n) || !ValidFileIndex(n->FileIndex)) return;
  if (text == n->Name) return;  // nothing was changed
  FileAt(n->FileIndex).Modified = 1;
  TShell* shell = ShellOfNode(n);
  if (PosOfTreeSeparator(text) != std::string::npos) {
    std::string t = Trim(text);
    while (StartsWithMark(t)) t = Trim(t.substr(3));
    while (EndsWithMark(t)) t = Trim(t.substr(0, t.size() - 3));
    for (size_t at = t.find("-:-"); at != std::string::npos; at = t.find("-:-", at + 3))
      t.replace(at, 3, "+:+");
    if (shell) {
      t = shell->Path + "+:+" + t;
      const size_t mark = t.rfind("+:+");
      shell->Name = t.substr(mark + 3);
      shell->Path = t.substr(0, mark) + "+:+";
      shell->LoadedPath.clear();  // it sits in other assemblies now
    } else {
      n->Name = AssemblyNameOnItsLevel(n, t);
      StoreAssemblyPaths(n);
    }
    RebuildElementTree();
    RefreshElementList();
  } else if (shell) {
    shell->Name = Trim(text);
    n->Name = text;
  } else {
    const std::string t = AssemblyNameOnItsLevel(n, text);
    n->Name = t.empty() ? t : t + "+:+";
    StoreAssemblyPaths(n);
    RebuildElementTree();
    RefreshElementList();
  }
  ElementListView().Repaint();
}

TVTNode* FindElementAfter(TVTNode* start, const std::string& pattern, bool match_case) {
  auto upper = [match_case](std::string s) {
    if (!match_case)
      for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
  };
  const std::string p = upper(pattern);
  if (!start) start = &g.Scene.ElementTree;
  for (TVTNode* n = start->NextNode(); n; n = n->NextNode())
    if (WildcardMatch(upper(n->Name), p, true)) return n;
  return nullptr;
}

bool FindInElementList(const std::string& text, bool match_case) {
  TVTNode* start = RowNode(FirstSelectedRow());
  for (int pass = 0;; ++pass) {
    if (TVTNode* found = FindElementAfter(start, text, match_case)) {
      ClearListSelectionQuiet();
      ShowNodeInList(found, true);
      return true;
    }
    const bool whole_tree = !start;
    if (whole_tree && pass > 0) return false;
    if (CenteredMessageDlg("Search String not found. Do you like to start again at beginning?",
                           TMsgDlgType::Confirmation, mbYes | mbNo) != mrYes)
      return false;
    start = nullptr;
  }
}

// ---- Display commands ---------------------------------------------------------------------------

void SaveShowHideUndo() {
  TcView& undo = List().UndoView;
  undo.FileStates.clear();
  CaptureCustomView(undo, false);
  g.UiState.Enabled.Set(TCommandId::ElementsUndoShowHide, true);
  g.UiState.CustomViewsBox.PrevViewEnabled = true;
  Ui().UiStateChanged();
}

void DisableShowHideUndo() {
  g.UiState.Enabled.Set(TCommandId::ElementsUndoShowHide, false);
  g.UiState.CustomViewsBox.PrevViewEnabled = false;
  Ui().UiStateChanged();
}

void ShowHideElements(int mode) {
  StopViewActivity(true);
  SaveShowHideUndo();
  const bool clear_marks = PainterOrRepairActive();
  auto set_selected = [&](uint8_t visible, bool toggle) {
    for (const TVTNode* n : g.Scene.SelectedShells) {
      TShell* s = ShellOfNode(n);
      if (!s) continue;
      s->Visible = toggle ? (s->Visible ? 0 : 1) : visible;
      MarkModified(FileAt(n->FileIndex), true);
      if (clear_marks && !toggle) ClearShellPickMarks(n->FileIndex, n->ShellIndex);
    }
  };
  auto set_all = [](uint8_t visible) {
    ForEachFileShell([visible](int, int, TShell& s) { s.Visible = visible; });
  };
  switch (mode) {
    case kToggleVisible:
      set_selected(0, true);
      break;
    case kShowSelected:
      set_selected(1, false);
      break;
    case kHideSelected:
      set_selected(0, false);
      break;
    case kShowOnlySelected:
      set_all(0);
      set_selected(1, false);
      break;
    case kShowAllElements:
      set_all(1);
      break;
    case kHideAllElements:
      set_all(0);
      break;
    default:
      break;
  }
  if (mode == kHideSelected) {
    const TToolChecks& t = g.UiState.Tools;
    if (clear_marks) {
      ClearPickSlots(0);
      CollectMarkedFacets(1);
    }
    if (t.Annotation) CallService(Services().AnnotationModeChanged);
    if (t.Placement) CallService(Services().PlacementRefKindsChanged);
  }
  ZoomToFit();
  Ui().RedrawView();
  ElementListView().Repaint();
}

void ToggleSectionOfElements() {
  StopViewActivity(true);
  for (const TVTNode* n : g.Scene.SelectedShells)
    if (TShell* s = ShellOfNode(n)) s->SectionFlags ^= 1;
}

void SetTransparencyOfElements(bool on) {
  if (g.Scene.SelectedShells.empty()) return;
  StopViewActivity(false);
  for (const TVTNode* n : g.Scene.SelectedShells) {
    TShell* s = ShellOfNode(n);
    if (!s) continue;
    s->Transparent = on ? 1 : 0;
    MarkModified(FileAt(n->FileIndex), true);
  }
  if (on) {
    g.UiState.Display.Transparency = true;
    Ui().UiStateChanged();
  }
  Ui().RedrawView();
}

void SetRenderModeOfElements(int mode) {
  CollectSelectedElements();
  for (const TVTNode* n : g.Scene.SelectedShells)
    if (TShell* s = ShellOfNode(n)) s->RenderMode = mode;
  g.Scene.SelectedShells.clear();
  Ui().RedrawView();
}

void SetShellRenderMode(int file, int shell, int mode) {
  ForEachFile([&](int f, TFileSet& fs) {
    if (file != 0 && f != file) return;
    for (int s = 1; s <= fs.ShellCount; ++s)
      if (shell == 0 || s == shell) fs.Shells[static_cast<size_t>(s)].RenderMode = mode;
  });
}

int MaterialIndexOfColor(uint32_t colour) {
  const float r = static_cast<float>(colour & 0xFF) / 255.0f;
  const float gr = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
  const float b = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
  for (int i = 1; i <= g.Scene.MaterialCount && i < static_cast<int>(g.Scene.Materials.size());
       ++i) {
    const TSceneMaterial& m = g.Scene.Materials[static_cast<size_t>(i)];
    if (m.Red == r && m.Green == gr && m.Blue == b) return i;
  }
  return AddMaterial(r, gr, b);
}

void SetShellsMaterial(int file, int shell, int material) {
  ForEachFile([&](int f, TFileSet& fs) {
    if (file != 0 && f != file) return;
    for (int s = 1; s <= fs.ShellCount; ++s) {
      if (shell != 0 && s != shell) continue;
      // A stream still waiting for its first drawing is built now, so the new material is the
      // one it is drawn with.
      EnsureShellStrips(f, s);
      TShell& sh = fs.Shells[static_cast<size_t>(s)];
      const size_t n = std::min(sh.Strips.size(), static_cast<size_t>(std::max(0, sh.StripSize)));
      if (n == 0) continue;
      // Unit 0 counts the strips; each strip is a header (vertex count, material) and its
      // vertex units.
      const int strips = sh.Strips[0].Count;
      size_t at = 1;
      for (int k = 0; k < strips && at < n; ++k) {
        sh.Strips[at].Material = material;
        at += 1 + static_cast<size_t>(std::max(0, sh.Strips[at].Count));
      }
      MarkShellDisplayChanged(sh);
    }
  });
}

void NewColorOfElements() {
  if (g.Scene.SelectedShells.empty()) return;
  StopViewActivity(false);
  // The dialog starts on the colour of the first facet of the selected shells when they all
  // share it (one shell always does); shells of different colours, or without facets, leave
  // the dialog on the colour it showed last.
  uint32_t initial = 0;
  bool has_initial = false, shared = true;
  for (const TVTNode* n : g.Scene.SelectedShells) {
    const TShell* s = ShellOfNode(n);
    if (!s || !s->Facets || s->Facets->Material < 1 ||
        s->Facets->Material >= static_cast<int>(g.Scene.Materials.size()))
      continue;
    const TSceneMaterial& m = g.Scene.Materials[static_cast<size_t>(s->Facets->Material)];
    auto byte = [](float c) {
      return static_cast<uint32_t>(std::clamp(std::lround(c * 255.0f), 0L, 255L));
    };
    const uint32_t colour = byte(m.Red) + byte(m.Green) * 256 + byte(m.Blue) * 65536;
    shared = shared && (!has_initial || colour == initial);
    initial = colour;
    has_initial = true;
  }
  has_initial = has_initial && shared;
  const TElementDialogs& d = ElementDialogs();
  uint32_t chosen = 0;
  if (!d.ChooseColour || !d.ChooseColour(has_initial ? &initial : nullptr, chosen)) return;
  const int material = MaterialIndexOfColor(chosen);
  for (const TVTNode* n : g.Scene.SelectedShells) {
    TShell* s = ShellOfNode(n);
    if (!s) continue;
    for (TFacet* f = s->Facets; f; f = f->Next) f->Material = material;
    FileAt(n->FileIndex).Modified = 1;
    SetShellsMaterial(n->FileIndex, n->ShellIndex, material);
  }
  CompactMaterials();
  BuildEdgeLists(0, 0);
  ZoomToFit();
  Ui().RedrawView();
}

void StartPickShell() {
  StopViewActivity(false);
  ResetInteractionModes();
  g.Pick.Modes.PickModeSelect = true;
  SetMouseCursor(kCursorPanelPick);
}

void ActivatePart() {
  const TVTNode* n = RowNode(FirstSelectedRow());
  if (!n) return;
  g.Scene.CurrentFileIndex = n->FileIndex;
  ElementListView().Repaint();
  ViewInput().StatusBarUpdateSelected();
}

void HighlightSelectedElements() {
  CollectSelectedElements();
  g.Scene.HintShells = g.Scene.SelectedShells;
  g.Scene.SelectedShells.clear();
  ViewInput().RestartHighlightTimer();
  Ui().RedrawView();
}

}  // namespace vx
