#include "tools/transform_undo.h"

#include "display/camera.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/mesh_build.h"
#include "model/scene_files.h"
#include "model/scene_free.h"
#include "model/services.h"
#include "model/shell_copy.h"
#include "model/strips.h"
#include "tools/explode_tool.h"
#include "tools/section_tool.h"

#include <algorithm>
#include <functional>

namespace vx {

namespace {

constexpr char kLevelMark[] = "+:+";
constexpr size_t kRestLength = 2000;

bool Geometric(TUndoKind k) {
  return k == TUndoKind::Move || k == TUndoKind::Rotate || k == TUndoKind::Mirror ||
         k == TUndoKind::Scale || k == TUndoKind::Moves;
}

void ClearRecord() {
  TTransformUndo& u = g.Tools.TransformUndo;
  u = TTransformUndo();
}

// The node of the file that `node` lies in (the root's child above it), or null.
const TVTNode* FileNodeOf(const TVTNode* node) {
  while (node && node->Parent && node->Parent->Parent) node = node->Parent;
  return node && node->Parent ? node : nullptr;
}

// The names from the file node down to `node`, each followed by the level mark.
std::string TreePath(const TVTNode* node) {
  std::vector<const TVTNode*> chain;
  for (const TVTNode* n = node; n && n->Parent; n = n->Parent) chain.push_back(n);
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) path += (*it)->Name + kLevelMark;
  return path;
}

// The assembly levels from below the file node down to `node` (inclusive), each followed by the
// level mark; empty for the file node.
std::string AssemblyPathTo(const TVTNode* node) {
  const TVTNode* file = FileNodeOf(node);
  std::vector<const TVTNode*> chain;
  for (const TVTNode* n = node; n && n != file && n->Parent; n = n->Parent) chain.push_back(n);
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) path += (*it)->Name + kLevelMark;
  return path;
}

template <class Fn>
void ForSubtree(TVTNode* node, Fn&& fn) {
  std::vector<TVTNode*> stack{node};
  while (!stack.empty()) {
    TVTNode* n = stack.back();
    stack.pop_back();
    fn(n);
    for (auto it = n->Children.rbegin(); it != n->Children.rend(); ++it) stack.push_back(*it);
  }
}

// The selected nodes in display order.
std::vector<TVTNode*> SelectedRows() {
  std::vector<TVTNode*> rows;
  for (TVTNode* top : g.Scene.ElementTree.Children)
    ForSubtree(top, [&rows](TVTNode* n) {
      if (n->Selected) rows.push_back(n);
    });
  return rows;
}

void ClearListSelectionQuiet() { g.Scene.ElementTree.ClearSelection(); }

void SelectNode(TVTNode* n) {
  if (n) n->Selected = true;
}

void RefreshList() {
  CallService(Services().RebuildElementTree);
  CallService(Services().RefreshElementList);
}

// The annotations before the operation: the records without their textures.
void KeepAnnotations(TTransformUndo& u) {
  u.Annotations.clear();
  for (const auto& a : g.Scene.Annotations) {
    if (!a) continue;
    TAnnotation copy = *a;
    copy.Texture = nullptr;
    u.Annotations.push_back(std::move(copy));
  }
  u.AnnotationsKept = true;
}

void PutAnnotationsBack(TTransformUndo& u) {
  if (!u.AnnotationsKept) return;
  for (int i = static_cast<int>(g.Scene.Annotations.size()) - 1; i >= 0; --i) FreeAnnotation(i);
  g.Scene.Annotations.clear();
  for (TAnnotation& a : u.Annotations)
    g.Scene.Annotations.push_back(std::make_unique<TAnnotation>(std::move(a)));
  u.Annotations.clear();
  g.Scene.ActiveAnnotationIndex = -1;
}

void UndoCopies(TTransformUndo& u) {
  TTransformPanelState& t = g.UiState.Transform;
  t.MoveCreateCopy = t.RotCreateCopy = t.MirrorCreateCopy = true;
  std::vector<TShellRef> shells = u.CopyShells;
  std::sort(shells.begin(), shells.end(), [](const TShellRef& a, const TShellRef& b) {
    return a.File != b.File ? a.File > b.File : a.Shell > b.Shell;
  });
  std::vector<int32_t> files = u.CopyFiles;
  std::sort(files.begin(), files.end(), std::greater<>());
  for (const TShellRef& r : shells) {
    if (std::find(files.begin(), files.end(), r.File) != files.end()) continue;
    if (ValidShellIndex(r.File, r.Shell)) DeleteShell(r.File, r.Shell, false);
  }
  for (const TShellRef& r : shells)
    if (ValidFileIndex(r.File)) CallService(Services().ResetAnnotationShellRefs, r.File, true);
  for (int32_t f : files)
    if (ValidFileIndex(f)) DeleteFileSet(f, true);
  RecalcFileBounds(0);
  BuildTriangleStrips();
  RefreshList();
  ClearListSelectionQuiet();
  ForEachFileShell([](int f, int s, TShell& shell) {
    if (shell.Flags & 2) SelectNode(g.Scene.ElementTree.FindByIndex(f, s));
  });
  for (const std::string& path : u.CopyNames)
    SelectNode(g.Scene.ElementTree.FindPath(nullptr, path));
  CallService(Services().RefreshElementList);
  ZoomToFit();
  Ui().CalcStatusBar();
}

bool SameVector(const TVector3& a, const TVector3& b) {
  return a.X == b.X && a.Y == b.Y && a.Z == b.Z;
}

// Each run of shells that moved by the same vector moves back at once.
void UndoMoves(const TTransformUndo& u) {
  const size_t n = std::min(u.Selection.size(), u.Moves.size());
  for (size_t i = 0; i < n;) {
    size_t j = i + 1;
    while (j < n && SameVector(u.Moves[j], u.Moves[i])) ++j;
    MoveSelection(TShellList(u.Selection.begin() + static_cast<std::ptrdiff_t>(i),
                             u.Selection.begin() + static_cast<std::ptrdiff_t>(j)),
                  u.Moves[i]);
    i = j;
  }
}

void UndoExplodeMultiplied(const TTransformUndo& u) {
  TMatrix4 inverse;
  MatrixInvert(u.Matrix, inverse);
  for (const TShellRef& r : u.Selection) {
    if (!ValidShellIndex(r.File, r.Shell)) continue;
    TShell& s = ShellAt(r.File, r.Shell);
    TMatrix4 m;
    MatrixMultiply(s.Transform, inverse, m);
    SetExplodeTransform(s, m);
  }
  g.Display.ExplodeOffset = TVector3();
  ShowExplodeValues();
}

void UndoExplodeReplaced(const TTransformUndo& u) {
  for (const TShellRef& r : u.Selection) {
    if (!ValidShellIndex(r.File, r.Shell)) continue;
    TShell& s = ShellAt(r.File, r.Shell);
    s.Transform = s.SavedTransform;
    s.HasTransform = s.SavedHasTransform;
  }
}

}  // namespace

void DisableUndoButtons() {
  g.UiState.Undo = TUndoButtons();
  Ui().UiStateChanged();
}

void BeginUndoRecord(TUndoKind kind) {
  DisableUndoButtons();
  ClearRecord();
  g.Tools.TransformUndo.Kind = kind;
}

void RecordUndoSelection(const TShellList& shells) {
  TTransformUndo& u = g.Tools.TransformUndo;
  u.Selection = shells;
  u.SceneStamp = g.Scene.StructureStamp;
  if (Geometric(u.Kind) || u.Kind == TUndoKind::Copies) KeepAnnotations(u);
}

void UndoTransform() {
  TTransformUndo& u = g.Tools.TransformUndo;
  const bool current = u.SceneStamp == g.Scene.StructureStamp;
  if (current) {
    const TShellList& sel = u.Selection;
    switch (u.Kind) {
      case TUndoKind::Move:
        MoveSelection(sel, u.Vector);
        break;
      case TUndoKind::Rotate:
        RotateSelection(sel, u.Centre, u.Vector, -u.Angle);
        break;
      case TUndoKind::Mirror:
        MirrorSelection(sel, u.Centre, u.MirrorPlane);
        break;
      case TUndoKind::Scale:
        ScaleSelection(sel, u.Centre, u.Vector);
        break;
      case TUndoKind::Moves:
        UndoMoves(u);
        break;
      case TUndoKind::Copies:
        UndoCopies(u);
        break;
      case TUndoKind::ExplodeMultiplied:
        UndoExplodeMultiplied(u);
        break;
      case TUndoKind::ExplodeReplaced:
        UndoExplodeReplaced(u);
        break;
      case TUndoKind::None:
        break;
    }
    if (u.Kind != TUndoKind::None && u.Kind != TUndoKind::Copies) PutAnnotationsBack(u);
    if ((u.Kind == TUndoKind::ExplodeMultiplied || u.Kind == TUndoKind::ExplodeReplaced) &&
        g.UiState.SectionShown) {
      g.Tools.SectionSuspended = false;
      UpdateSection(0, 0);
    }
  }
  ClearRecord();
  g.Scene.SelectedShells.clear();
  Ui().RedrawView();
  DisableUndoButtons();
}

void CopySelectedElements() {
  std::vector<TVTNode*> rows = SelectedRows();
  if (rows.empty()) return;
  TTransformUndo& u = g.Tools.TransformUndo;
  ForEachFileShell([](int, int, TShell& s) { s.Flags = 0; });
  u.CopyNames.clear();
  u.CopyShells.clear();
  u.CopyFiles.clear();
  g.Scene.ElementTree.SortKey = 0;
  g.Scene.ElementTree.ClearSortKeys();
  for (TVTNode* n : rows) {
    if (n->IsAssembly || n->ShellIndex == 0) {
      const std::string path = TreePath(n);
      if (std::find(u.CopyNames.begin(), u.CopyNames.end(), path) == u.CopyNames.end())
        u.CopyNames.push_back(path);
    } else if (ValidShellIndex(n->FileIndex, n->ShellIndex)) {
      ShellAt(n->FileIndex, n->ShellIndex).Flags |= 2;
    }
    n->SortKey = 1;
  }
  // Only the topmost selected nodes are copied.
  for (TVTNode* n : rows) n->ClearSortKeys();
  std::vector<TVTNode*> marked;
  for (TVTNode* n : rows)
    if (n->SortKey == 1) marked.push_back(n);

  std::vector<std::string> made_paths;
  for (TVTNode* n : marked) {
    const int f = n->FileIndex;
    if (!ValidFileIndex(f)) continue;
    const bool file_node = n->Parent == &g.Scene.ElementTree;
    if (file_node) {
      CopyShellOrFile(f, 0, "", "", false);
      u.CopyFiles.push_back(g.Scene.FileCount);
      for (int s = 1; s <= FileAt(g.Scene.FileCount).ShellCount; ++s)
        u.CopyShells.push_back({g.Scene.FileCount, s});
      made_paths.push_back(FileAt(g.Scene.FileCount).Name + kLevelMark);
    } else if (!n->IsAssembly && n->ShellIndex > 0) {
      const int k = CopyShellOrFile(f, n->ShellIndex, "", "", false);
      if (k > 0) {
        ShellAt(f, k).Flags |= 4;
        u.CopyShells.push_back({f, k});
      }
    } else {
      const std::string prefix = AssemblyPathTo(n->Parent);
      std::vector<TVTNode*> shells;
      ForSubtree(n, [&shells](TVTNode* c) {
        if (!c->IsAssembly && c->ShellIndex > 0) shells.push_back(c);
      });
      for (TVTNode* c : shells) {
        if (!ValidShellIndex(c->FileIndex, c->ShellIndex)) continue;
        const std::string path = AssemblyPathTo(c->Parent);
        std::string rest;
        if (path.size() > prefix.size() + 1) rest = path.substr(prefix.size(), kRestLength);
        const std::string new_path = prefix + "cp_" + rest;
        const int k = CopyShellOrFile(c->FileIndex, c->ShellIndex,
                                      ShellAt(c->FileIndex, c->ShellIndex).Name, new_path, false);
        if (k > 0) u.CopyShells.push_back({c->FileIndex, k});
        made_paths.push_back(FileAt(c->FileIndex).Name + kLevelMark + new_path);
      }
    }
  }
  BuildTriangleStrips();
  RefreshList();
  ClearListSelectionQuiet();
  ForEachFileShell([](int f, int s, TShell& shell) {
    if (shell.Flags & 4) SelectNode(g.Scene.ElementTree.FindByIndex(f, s));
  });
  for (const std::string& path : made_paths)
    SelectNode(g.Scene.ElementTree.FindPath(nullptr, path));
  const TToolChecks& t = g.UiState.Tools;
  if ((t.RPLayout || t.Placement || t.AngleAnalysis || t.Information || t.Annotation) &&
      !u.CopyFiles.empty()) {
    g.Scene.CurrentFileIndex = g.Scene.FileCount;
    if (t.Information) g.Display.InfoFileIndex = g.Scene.FileCount;
    CallService(Services().ShowShellInList, g.Scene.CurrentFileIndex, 0, true);
    ZoomToFit();
  }
  CallService(Services().RefreshElementList);
}

}  // namespace vx
