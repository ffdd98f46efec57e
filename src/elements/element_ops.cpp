#include "elements/element_ops.h"

#include "display/camera.h"
#include "display/pick_slots.h"
#include "display/view_input.h"
#include "elements/custom_views.h"
#include "elements/element_hooks.h"
#include "elements/element_list.h"
#include "elements/move_destination.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/materials.h"
#include "model/mesh_build.h"
#include "model/mesh_edges.h"
#include "model/scene_files.h"
#include "model/scene_free.h"
#include "model/services.h"
#include "model/shell_edit.h"
#include "model/strips.h"
#include "model/text_utils.h"

#include <algorithm>
#include <unordered_set>

namespace vx {

namespace {

constexpr int32_t kMovedFlag = 2;  // TShell::Flags bit of the shells the last move moved

std::vector<TShellRef> SelectedRefs() {
  std::vector<TShellRef> refs;
  for (const TVTNode* n : g.Scene.SelectedShells)
    if (IsShellNode(n) && ValidShellIndex(n->FileIndex, n->ShellIndex))
      refs.push_back({n->FileIndex, n->ShellIndex});
  return refs;
}

void SumFileTotals(TFileSet& file) {
  file.FacetTotal = file.VertexTotal = file.BadEdgeTotal = 0;
  for (int s = 1; s <= file.ShellCount; ++s) {
    const TShell& sh = file.Shells[static_cast<size_t>(s)];
    file.FacetTotal += sh.FacetCount;
    file.VertexTotal += sh.VertexCount;
    file.BadEdgeTotal += sh.BadEdgeCount;
  }
}

void OwnVertices(TFileSet& file) {
  for (int s = 1; s <= file.ShellCount; ++s)
    for (TVertex* v = file.Shells[static_cast<size_t>(s)].Vertices; v; v = v->Next) v->Owner = s;
}

// The painter, repair, annotation and placement tools pick up the changed elements.
void ToolFollowUps() {
  const TToolChecks& t = g.UiState.Tools;
  if (t.Painter || t.Repair) {
    ClearPickSlots(0);
    CollectMarkedFacets(1);
  }
  if (t.Annotation) CallService(Services().AnnotationModeChanged);
  if (t.Placement) CallService(Services().PlacementRefKindsChanged);
}

// Appends the record of a shell to `file` (the array grows in steps of 1000 spare slots);
// returns its index. The source record is left without lists.
int AppendShell(TFileSet& file, TShell& source) {
  const int n = file.ShellCount + 1;
  if (static_cast<int>(file.Shells.size()) < n + 1)
    file.Shells.resize(static_cast<size_t>(n) + 1001);
  file.Shells[static_cast<size_t>(n)] = std::move(source);
  file.ShellCount = n;
  // The moved-from record still names the lists; it must not free them.
  source = TShell();
  return n;
}

// Removes record s of file f without freeing its lists (they went elsewhere): the views drop
// its state, annotation references behind it move down, later records move down by one.
void RemoveShellRecord(int f, int s) {
  TFileSet& file = FileAt(f);
  for (TcView& view : g.Scene.CustomViews) {
    if (view.Kind == kViewKind2D || static_cast<int>(view.FileStates.size()) <= f) continue;
    auto& states = view.FileStates[static_cast<size_t>(f)];
    if (static_cast<int>(states.size()) > s) states.erase(states.begin() + s);
  }
  for (auto& entry : g.Scene.Annotations) {
    TAnnotation* a = entry.get();
    if (!a) continue;
    if (a->File1 == f && a->Shell1 > s) --a->Shell1;
    if (a->File2 == f && a->Shell2 > s) --a->Shell2;
  }
  for (int k = s; k < file.ShellCount; ++k)
    file.Shells[static_cast<size_t>(k)] = std::move(file.Shells[static_cast<size_t>(k) + 1]);
  file.Shells[static_cast<size_t>(file.ShellCount)] = TShell();
  --file.ShellCount;
  if (file.Shells.size() - static_cast<size_t>(file.ShellCount) > 1000) {
    file.Shells.resize(static_cast<size_t>(file.ShellCount) + 1);
    file.Shells.shrink_to_fit();
  }
}

// Position just after the last path mark of s (0 when there is none).
size_t AfterLastMark(const std::string& s) {
  const size_t a = s.rfind("+:+"), b = s.rfind("-:-");
  size_t last = std::string::npos;
  if (a != std::string::npos) last = a;
  if (b != std::string::npos && (last == std::string::npos || b > last)) last = b;
  return last == std::string::npos ? 0 : last + 3;
}

bool EndsInMark(const std::string& s) {
  return s.size() >= 3 &&
         (s.compare(s.size() - 3, 3, "+:+") == 0 || s.compare(s.size() - 3, 3, "-:-") == 0);
}

// Name and path of a combined shell from a text whose last level is the name.
void SplitNameAndPath(const std::string& text, std::string& name, std::string& path) {
  const size_t k = AfterLastMark(text);
  name = text.substr(k);
  path = k == 0 ? std::string() : text.substr(0, k - 3) + "+:+";
}

}  // namespace

bool SelectionInOneFile() {
  const int first = FirstSelectedRow();
  if (first < 0) return false;
  const int f = RowNode(first)->FileIndex;
  for (int r = first + 1; r < ElementRowCount(); ++r)
    if (RowSelected(r) && RowNode(r)->FileIndex != f) return false;
  return true;
}

// ---- Delete -------------------------------------------------------------------------------------

void DeleteSelectedElements(bool ask) {
  if (g.Scene.SelectedShells.empty()) return;
  CancelViewActivity();
  if (ask && CenteredMessageDlg("Do you want to delete the selected Elements?",
                                TMsgDlgType::Confirmation, mbYes | mbNo) != mrYes)
    return;
  ForEachFile([](int, TFileSet& file) {
    file.DeleteMark = 0;
    for (int s = 1; s <= file.ShellCount; ++s) file.Shells[static_cast<size_t>(s)].Mark = 0;
  });
  const bool layout = g.UiState.Tools.RPLayout;
  for (const TShellRef& r : SelectedRefs()) {
    if (layout) {
      if (ValidFileIndex(g.Scene.CurrentFileIndex)) FileAt(g.Scene.CurrentFileIndex).DeleteMark = 1;
    } else {
      ShellAt(r.File, r.Shell).Mark = 1;
    }
  }
  g.Scene.SelectedShells.clear();  // the nodes go with the next rebuild
  ForEachFile([](int, TFileSet& file) {
    bool all = true;
    for (int s = 1; s <= file.ShellCount; ++s)
      all = all && file.Shells[static_cast<size_t>(s)].Mark;
    if (all) file.DeleteMark = 1;
  });
  for (int f = LoadedFileCount(); f >= 1; --f) {
    TFileSet& file = FileAt(f);
    if (file.DeleteMark) {
      DeleteFileSet(f, true);
      continue;
    }
    for (int s = file.ShellCount; s >= 1; --s)
      if (file.Shells[static_cast<size_t>(s)].Mark) DeleteShell(f, s, false);
  }
  Ui().CalcStatusBar();
  RebuildElementTree();
  RefreshElementList();
  CompactMaterials();
  ZoomToFit();
  Ui().RedrawView();
  ClearListSelectionQuiet();
  if (g.Scene.FileCount > 0) ElementListView().Repaint();
  // The undo view names shells by their old numbers.
  DisableShowHideUndo();
  ToolFollowUps();
  if (ElementRowCount() == 0) CallService(Services().EndToolsOfEmptyList);
}

// ---- Move ---------------------------------------------------------------------------------------

void MoveElementsTo(const std::string& file_name, const std::string& path) {
  CancelViewActivity();
  Ui().StatusBusy();
  ForEachFileShell([](int, int, TShell& s) { s.Flags &= ~kMovedFlag; });

  // The paths first: a moved assembly keeps its inner structure and lands expanded.
  for (int r = 0; r < ElementRowCount(); ++r) {
    TVTNode* n = RowNode(r);
    if (!n->Selected) continue;
    if (IsAssemblyNode(n)) {
      const std::string prefix = path + n->Name + "+:+";
      const std::string old = GetAssemblyPath(n);
      g.Scene.SelectedShells.clear();
      CollectShellNodes(n);
      for (const TVTNode* shell_node : g.Scene.SelectedShells) {
        if (!ValidShellIndex(shell_node->FileIndex, shell_node->ShellIndex)) continue;
        TShell& s = ShellAt(shell_node->FileIndex, shell_node->ShellIndex);
        s.Path = prefix + s.Path.substr(std::min(old.size(), s.Path.size()));
        s.LoadedPath.clear();
      }
    } else if (IsShellNode(n) && ValidShellIndex(n->FileIndex, n->ShellIndex)) {
      ShellAt(n->FileIndex, n->ShellIndex).Path = path;
      ShellAt(n->FileIndex, n->ShellIndex).LoadedPath.clear();
    }
  }

  int d = 0;
  ForEachFile([&](int f, const TFileSet& file) {
    if (file.Name == file_name) d = f;
  });
  CollectSelectedElements();
  const std::vector<TShellRef> moved = SelectedRefs();
  g.Scene.SelectedShells.clear();
  if (moved.empty()) {
    RebuildElementTree();
    RefreshElementList();
    Ui().StatusReady();
    return;
  }

  if (d == 0) {
    int source = moved.front().File;
    for (const TShellRef& r : moved)
      if (r.File != source) source = 0;
    TFileSet created;
    created.Name = ShortString(file_name);
    if (source) {
      const TFileSet& s = FileAt(source);
      created.Folder = s.Folder;
      created.Extension = s.Extension;
      created.SaveKind = s.SaveKind;
      created.SourceKind = s.SourceKind;
    } else {
      created.SaveKind = created.SourceKind = 2;
    }
    created.Modified = 1;
    g.Scene.Files.resize(static_cast<size_t>(g.Scene.FileCount) + 1);
    g.Scene.Files.push_back(std::move(created));
    d = ++g.Scene.FileCount;
    for (TcView& view : g.Scene.CustomViews) {
      if (view.Kind == kViewKind2D) continue;
      if (static_cast<int>(view.FileStates.size()) <= d)
        view.FileStates.resize(static_cast<size_t>(d) + 1);
      view.FileStates[static_cast<size_t>(d)].assign(1, TShellViewState());
    }
  }

  ForEachFile([](int, TFileSet& file) {
    file.DeleteMark = 0;
    for (int s = 1; s <= file.ShellCount; ++s) file.Shells[static_cast<size_t>(s)].Mark = 0;
  });
  for (const TShellRef& r : moved) ShellAt(r.File, r.Shell).Mark = 1;

  for (const TShellRef& r : moved) {
    TShell& shell = ShellAt(r.File, r.Shell);
    if (r.File == d) {
      shell.Flags |= kMovedFlag;
      continue;
    }
    TFileSet& from = FileAt(r.File);
    TFileSet& to = FileAt(d);
    const int facets = shell.FacetCount, vertices = shell.VertexCount, bad = shell.BadEdgeCount;
    const int n = AppendShell(to, shell);
    // The emptied source record keeps its mark, so that it is removed below.
    shell.Mark = 1;
    TShell& copy = to.Shells[static_cast<size_t>(n)];
    copy.Mark = 0;
    copy.Flags |= kMovedFlag;
    to.FacetTotal += facets;
    to.VertexTotal += vertices;
    to.BadEdgeTotal += bad;
    from.FacetTotal -= facets;
    from.VertexTotal -= vertices;
    from.BadEdgeTotal -= bad;
    to.Modified = 1;
    from.Modified = 1;
    for (TcView& view : g.Scene.CustomViews) {
      if (view.Kind == kViewKind2D) continue;
      if (static_cast<int>(view.FileStates.size()) <= d)
        view.FileStates.resize(static_cast<size_t>(d) + 1);
      auto& states = view.FileStates[static_cast<size_t>(d)];
      if (states.empty()) states.resize(1);
      states.resize(static_cast<size_t>(n));
      TShellViewState state;
      if (static_cast<int>(view.FileStates.size()) > r.File &&
          static_cast<int>(view.FileStates[static_cast<size_t>(r.File)].size()) > r.Shell)
        state = view.FileStates[static_cast<size_t>(r.File)][static_cast<size_t>(r.Shell)];
      states.push_back(state);
    }
    for (auto& entry : g.Scene.Annotations) {
      TAnnotation* a = entry.get();
      if (!a) continue;
      if (a->File1 == r.File && a->Shell1 == r.Shell) {
        a->File1 = d;
        a->Shell1 = n;
      }
      if (a->File2 == r.File && a->Shell2 == r.Shell) {
        a->File2 = d;
        a->Shell2 = n;
      }
    }
  }

  for (int f = LoadedFileCount(); f >= 1; --f) {
    if (f == d) continue;
    TFileSet& file = FileAt(f);
    bool removed = false;
    for (int s = file.ShellCount; s >= 1; --s) {
      if (!file.Shells[static_cast<size_t>(s)].Mark) continue;
      RemoveShellRecord(f, s);
      removed = true;
    }
    if (!removed) continue;
    OwnVertices(file);
    if (file.ShellCount == 0) {
      file.Shells.assign(1, TShell());
      DeleteFileSet(f, true);
      if (f < d) --d;
    }
  }

  TFileSet& target = FileAt(d);
  FreeShellStrips(d, 0);
  OwnVertices(target);
  BuildShellStrips(d, 0);
  RecalcFileBounds(0);
  Ui().CalcStatusBar();
  ZoomToFit();
  Ui().RedrawView();
  RebuildElementTree();
  RefreshElementList();
  for (int r = 0; r < ElementRowCount(); ++r) {
    const TVTNode* n = RowNode(r);
    if (IsShellNode(n) && ValidShellIndex(n->FileIndex, n->ShellIndex) &&
        (ShellAt(n->FileIndex, n->ShellIndex).Flags & kMovedFlag))
      SetRowSelected(r, true);
  }
  StoreListSelection();
  ElementListView().SelectionChanged();
  // The undo view names shells by their old files and numbers.
  DisableShowHideUndo();
  Ui().StatusReady();
  ElementListView().Repaint();
}

// ---- Combine ------------------------------------------------------------------------------------

void CombineElements() {
  if (!SelectionInOneFile()) {
    if (FirstSelectedRow() >= 0)
      CenteredMessageDlg(
          "You can only combine Shells of one File.\r\n\r\nPlease select only Shells of one "
          "File.",
          TMsgDlgType::Confirmation, mbYes | mbNo);
    return;
  }
  const int f = RowNode(FirstSelectedRow())->FileIndex;
  StoreListSelection();
  for (int r = 0; r < ElementRowCount(); ++r)
    if (RowNode(r)->Selected) RowNode(r)->ClearSelection();
  TVirtualTree& tree = g.Scene.ElementTree;
  TVTNode* top = tree.FirstSelected();
  const int n = tree.SelectedCount();
  CollectSelectedElements();
  if (g.Scene.SelectedShells.empty() || !top) return;
  const int t = g.Scene.SelectedShells.front()->ShellIndex;

  if (n == 1 && IsAssemblyNode(top)) {
    if (CenteredMessageDlg("Do you like to combine all Elements of this Assembly to one Shell?",
                           TMsgDlgType::Confirmation, mbYes | mbNo) != mrYes)
      return;
    std::string s = Trim(top->Name);
    for (const TVTNode* a = top->Parent; a && a->Parent && a->Parent->Parent; a = a->Parent)
      s = a->Name + (a->Expanded ? "+:+" : "-:-") + s;
    while (EndsInMark(s)) s = Trim(s.substr(0, s.size() - 3));
    std::string name, path;
    SplitNameAndPath(s, name, path);
    CombineShells(f, t, name, path);
    return;
  }
  if (n == 1 && IsFileNode(top)) {
    if (CenteredMessageDlg("Do you like to combine all Elements of this File to one Shell?",
                           TMsgDlgType::Confirmation, mbYes | mbNo) != mrYes)
      return;
    CombineShells(f, 1, "All Facets", std::string());
    return;
  }
  if (n <= 1) return;

  TDestinationDialog dialog;
  dialog.Mode = TDestinationDialog::GroupMode;
  dialog.FileFilter = f;
  dialog.NameText = "Group";
  dialog.Caption = "Combine Shells - Select new Destination";
  BuildDestinationTree(dialog);
  const TElementDialogs& dialogs = ElementDialogs();
  if (!dialogs.ChooseDestination || !dialogs.ChooseDestination(dialog)) return;
  std::string name, path;
  SplitNameAndPath(dialog.NameText, name, path);
  for (int i = dialog.Chosen; i >= 0 && dialog.Nodes[static_cast<size_t>(i)].Parent >= 0;
       i = dialog.Nodes[static_cast<size_t>(i)].Parent)
    path = dialog.Nodes[static_cast<size_t>(i)].Text + "+:+" + path;
  // The nodes were cleared of their selection above; the collected shells stand.
  CombineShells(f, t, name, path);
}

void CombineShells(int file_index, int target, const std::string& name, const std::string& path) {
  if (!ValidShellIndex(file_index, target)) return;
  std::vector<int> combined;
  for (const TShellRef& r : SelectedRefs())
    if (r.File == file_index &&
        std::find(combined.begin(), combined.end(), r.Shell) == combined.end())
      combined.push_back(r.Shell);
  if (std::find(combined.begin(), combined.end(), target) == combined.end())
    combined.insert(combined.begin(), target);
  g.Scene.SelectedShells.clear();
  FreeShellStrips(file_index, target);
  CancelViewActivity();
  Ui().StatusBusy();
  TFileSet& file = FileAt(file_index);

  for (TcView& view : g.Scene.CustomViews) {
    if (view.Kind == kViewKind2D) continue;
    bool visible = false;
    for (int s : combined) {
      const auto& states = static_cast<int>(view.FileStates.size()) > file_index
                               ? view.FileStates[static_cast<size_t>(file_index)]
                               : std::vector<TShellViewState>();
      if (s < static_cast<int>(states.size()) && states[static_cast<size_t>(s)].Visible)
        visible = true;
    }
    InitViewShellState(view, file_index, target, visible);
  }
  JoinShellFacets(file_index, target, combined);
  TShell& result = file.Shells[static_cast<size_t>(target)];
  // The whole file's neighbours are built anew below.
  for (TFacet* f = result.Facets; f; f = f->Next)
    for (TFacet*& nb : f->Neighbour) nb = nullptr;
  FreeShellEdgeLists(file_index, 0);
  FreeShellBadEdges(file_index, 0);
  FreeShellSectionData(file_index, 0);
  file.RawFacets = file.RawFacetsTail = nullptr;
  file.RawVertices = nullptr;

  // The combined shell starts afresh with the joined lists.
  TFacet* const facets = result.Facets;
  TFacet* const facets_tail = result.FacetsTail;
  TVertex* const vertices = result.Vertices;
  TVertex* const vertices_tail = result.VerticesTail;
  const int facet_count = result.FacetCount, vertex_count = result.VertexCount;
  InitShell(file_index, target);
  result.Name = ShortString(name);
  result.Path = path;
  result.Facets = facets;
  result.FacetsTail = facets_tail;
  result.Vertices = vertices;
  result.VerticesTail = vertices_tail;
  result.FacetCount = facet_count;
  result.VertexCount = vertex_count;
  result.Transparent = 0;
  result.Unsplit = 1;
  result.Visible = 1;
  RecalcShellBounds(file_index, target);

  std::vector<int> others(combined.begin(), combined.end());
  std::sort(others.begin(), others.end());
  for (auto it = others.rbegin(); it != others.rend(); ++it) {
    if (*it == target) continue;
    DeleteShell(file_index, *it, false);
    if (*it < target) --target;
  }
  OwnVertices(file);

  Ui().CalcStatusBar();
  RebuildElementTree();
  RefreshElementList();
  CompactMaterials();
  ZoomToFit();
  BuildMesh(file_index);
  Ui().StatusBarText("Build Triangle Strips");
  BuildShellStrips(file_index, target);
  Ui().StatusBarText("");
  Ui().RedrawView();
  SumFileTotals(file);
  for (TcView& view : g.Scene.CustomViews) {
    if (view.Kind == kViewKind2D) continue;
    if (static_cast<int>(view.FileStates.size()) <= file_index)
      view.FileStates.resize(static_cast<size_t>(file_index) + 1);
    view.FileStates[static_cast<size_t>(file_index)].resize(static_cast<size_t>(file.ShellCount) +
                                                            1);
  }
  file.Modified = 1;
  ClearListSelectionQuiet();
  RebuildElementTree();
  RefreshElementList();
  target = std::min(target, file.ShellCount);
  ShowShellInList(file_index, target, true);
  DisableShowHideUndo();
  ElementListView().Repaint();
  Ui().StatusReady();
}

// ---- Split --------------------------------------------------------------------------------------

void SplitIntoShells() {
  ViewInput().StopHighlightTimer();
  CancelZoomInMode();
  StopAutoRotation();
  CallService(Services().DisableUndoButtons);
  const TVTNode* n = RowNode(FirstSelectedRow());
  if (!n) return;
  if (CenteredMessageDlg("Do you want to split the selected Element \r\nin Shells based on "
                         "connected Triangles?",
                         TMsgDlgType::Confirmation, mbYes | mbNo) != mrYes)
    return;
  if (!IsShellNode(n) || !ValidShellIndex(n->FileIndex, n->ShellIndex)) return;
  const int f = n->FileIndex, s = n->ShellIndex;
  if (!ShellAt(f, s).Unsplit) return;
  RefreshViewCombo();
  FileAt(f).Modified = 1;
  ClearListSelectionQuiet();
  Ui().StatusBusy();
  SplitShellByConnectivity(f, s);
  RebuildElementTree();
  RefreshElementList();
  BuildTriangleStrips();
  DisableShowHideUndo();
  ElementListView().Repaint();
  Ui().StatusReady();
  Ui().RedrawView();
}

}  // namespace vx
