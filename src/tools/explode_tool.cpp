#include "tools/explode_tool.h"

#include "display/camera.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/scene_files.h"
#include "model/services.h"
#include "model/text_utils.h"
#include "tools/drag_transform.h"
#include "tools/section_tool.h"
#include "tools/tool_pages.h"
#include "tools/transform_panels.h"
#include "tools/transform_undo.h"

namespace vx {

namespace {

constexpr const char* kExplodeFields[3] = {"Explode_Dx", "Explode_Dy", "Explode_Dz"};

bool AnyExploded() {
  bool any = false;
  ForEachFileShell([&any](int, int, TShell& s) { any = any || s.HasTransform; });
  return any;
}

void ForgetPicked() {
  g.Tools.ExplodePicked = TShellRef();
  g.Scene.ExplodePickedNode = nullptr;
}

void ClearExplodeShells() {
  g.Scene.ExplodeShells.clear();
  g.Tools.ExplodeReference = TShellRef();
}

void Changed() {
  Ui().UiStateChanged();
  Ui().RedrawView();
}

void UpdateSectionOf(int f, int s) {
  if (!g.UiState.SectionShown) return;
  g.Tools.SectionSuspended = false;
  UpdateSection(f, s);
}

// The elements an explode step moves; empty (after the message) when there are none.
TShellList StepElements(const char* message) {
  TShellList sel;
  if (g.UiState.Explode.SelectionMode == TExplodeSelection::ElementList) {
    sel = SelectedElementShells();
  } else if (ValidShellIndex(g.Tools.ExplodePicked.File, g.Tools.ExplodePicked.Shell)) {
    sel.push_back(g.Tools.ExplodePicked);
  }
  if (sel.empty()) CenteredMessageDlg(message, TMsgDlgType::Information, mbOK);
  return sel;
}

bool ReadField(int i, const std::string& message, float& value) {
  if (ParseEditFloat(g.UiState.Explode.Values[i], value)) return true;
  CenteredMessageDlg(message, TMsgDlgType::Error, mbOK);
  g.UiState.FocusRequest = kExplodeFields[i];
  Ui().UiStateChanged();
  return false;
}

void ResetOne(TShell& s) {
  s.SavedTransform = s.Transform;
  s.SavedHasTransform = s.HasTransform;
  s.Transform = TMatrix4();
  s.HasTransform = 0;
}

}  // namespace

void SetExplodeTransform(TShell& shell, const TMatrix4& m) {
  if (MatrixIsIdentity(m, false)) {
    shell.Transform = TMatrix4();
    shell.HasTransform = 0;
  } else {
    shell.Transform = m;
    shell.HasTransform = 1;
  }
}

void ToggleExplodeTool() {
  CancelViewActivity();
  TUiState& u = g.UiState;
  const bool exploded = u.Tools.Explode && AnyExploded();
  if (exploded && CenteredMessageDlg("Do you want to save this Exploration in a Custom View?",
                                     TMsgDlgType::Confirmation, mbYes | mbNo) == mrYes)
    CallService(Services().SaveCustomView);
  u.Tools.Explode = !u.Tools.Explode;
  if (u.Tools.Explode) {
    OpenExplodeTool();
  } else {
    u.Explode.Visible = false;
  }
  CallService(Services().UpdateToolToggleButtons);
  if (exploded) {
    // The explosion stays in view once the tool is closed.
    u.Display.Annotations = false;
    u.ToggleButtons.AnnotationsDown = false;
    u.Display.Explode = true;
    u.ToggleButtons.ExplodeDown = true;
  }
  Changed();
}

void CloseExplodeTool() {
  if (g.UiState.Tools.Explode) ToggleExplodeTool();
}

void OpenExplodeTool() {
  CancelViewActivity();
  ClearExplodeShells();
  ForgetPicked();
  TransformPanelMinWidth();
  SwitchRightPanelPage(kRightPanelElementList);
  CloseOtherToolPanels(6);
  g.UiState.Explode.Visible = true;
  SetExplodeModeMove();
  ShowExplodeValues();
}

void ExplodeSelectionModeChanged() {
  g.Scene.ExplodeShells.clear();
  Ui().RedrawView();
}

namespace {

// Move and Rotate: the element list picks again and the running offset starts over.
void SetExplodeDragMode(TExplodeMode mode) {
  TExplodePanelState& e = g.UiState.Explode;
  e.Mode = mode;
  e.ElementListEnabled = true;
  g.Display.ExplodeOffset = TVector3();
  ShowExplodeValues();
  ForgetPicked();
  ClearExplodeShells();
  Changed();
}

}  // namespace

void SetExplodeModeMove() { SetExplodeDragMode(TExplodeMode::Move); }

void SetExplodeModeRotate() { SetExplodeDragMode(TExplodeMode::Rotate); }

void SetExplodeModeCopyPosition() {
  TExplodePanelState& e = g.UiState.Explode;
  e.Mode = TExplodeMode::CopyPosition;
  e.ElementListEnabled = false;
  e.SelectionMode = TExplodeSelection::Mouse;
  e.HintLabel = "Pick Element in Destination Position";
  ForgetPicked();
  ClearExplodeShells();
  Changed();
}

void SetExplodeModeResetPosition() {
  TExplodePanelState& e = g.UiState.Explode;
  e.Mode = TExplodeMode::ResetPosition;
  e.ElementListEnabled = false;
  e.SelectionMode = TExplodeSelection::Mouse;
  e.HintLabel = "Pick Element to Reset Position";
  Changed();
}

void SetExplodeModeNone() {
  g.UiState.Explode.Mode = TExplodeMode::DontMove;
  Changed();
}

void ShowExplodeValues() {
  const TVector3& o = g.Display.ExplodeOffset;
  const float v[3] = {o.X, o.Y, o.Z};
  for (int i = 0; i < 3; ++i) g.UiState.Explode.Values[i] = FormatFixed(v[i], 2, 7);
  Ui().UiStateChanged();
}

void ApplyExplodeValues() {
  const TExplodePanelState& e = g.UiState.Explode;
  if (e.Mode == TExplodeMode::Move) {
    g.Display.ExplodeOffset = TVector3();
    float v[3];
    const char* axis[3] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
      g.Mesh.OperationFailed =
          !ReadField(i, std::string("Please enter a numeric Value for ") + axis[i] + "!", v[i]);
      if (g.Mesh.OperationFailed) return;
    }
    g.Display.ExplodeOffset = {v[0], v[1], v[2]};
    ExplodeMoveSelection();
  } else if (e.Mode == TExplodeMode::Rotate) {
    float angle = 0;
    g.Mesh.OperationFailed = !ReadField(1, "Please enter a numeric Value!", angle);
    if (g.Mesh.OperationFailed) return;
    TVector3 axis{0, 0, 1};
    const TMatrix4& cam = g.Display.CurrentRenderState.Camera.Rotation;
    switch (e.RotAxis) {
      case TExplodeAxis::X:
        axis = {1, 0, 0};
        break;
      case TExplodeAxis::Y:
        axis = {0, 1, 0};
        break;
      case TExplodeAxis::Z:
        break;
      case TExplodeAxis::ScreenX:
        CameraAxisX(cam, axis);
        break;
      case TExplodeAxis::ScreenY:
        CameraAxisY(cam, axis);
        break;
      case TExplodeAxis::ScreenZ:
        CameraAxisZ(cam, axis);
        break;
    }
    TShellList sel;
    if (e.SelectionMode == TExplodeSelection::Mouse) {
      if (g.Tools.ExplodePicked.File > 0) sel.push_back(g.Tools.ExplodePicked);
    } else if (AnyListRowSelected()) {
      sel = RefreshSelectionMarks();
    }
    TVector3 centre;
    if (!sel.empty()) {
      TVector3 lo, hi;
      GetSelectionBoundsExploded(sel, true, lo, hi);
      VectorMidpoint(lo, hi, centre);
    }
    TMatrix4 to, back, r1, r2;
    TVector3 minus;
    VectorNegate(centre, minus);
    CreateTranslationMatrix(minus, to);
    CreateTranslationMatrix(centre, back);
    MatrixMultiply(to, CreateRotationMatrixDeg(axis, angle), r1);
    MatrixMultiply(r1, back, r2);
    g.Display.DragRotation = r2;
    g.Display.DragRotationCentre = centre;
    ExplodeRotateSelection();
  }
  Ui().RedrawView();
}

void ExplodeFieldEntered(int field) {
  const TExplodeMode mode = g.UiState.Explode.Mode;
  if (mode == TExplodeMode::Move) {
    if (field < 2) {
      g.UiState.FocusRequest = kExplodeFields[field + 1];
      Ui().UiStateChanged();
    } else {
      ApplyExplodeValues();
    }
  } else if (mode == TExplodeMode::Rotate && field == 1) {
    ApplyExplodeValues();
  }
}

void ExplodeMoveSelection() {
  BeginUndoRecord(TUndoKind::ExplodeMultiplied);
  TTransformUndo& u = g.Tools.TransformUndo;
  CreateTranslationMatrix(g.Display.ExplodeOffset, u.Matrix);
  const TShellList sel =
      StepElements("Nothing is selected.\r\nPlease select one or more Elements for Movement.");
  RecordUndoSelection(sel);
  for (const TShellRef& r : sel) {
    TShell& s = ShellAt(r.File, r.Shell);
    TMatrix4 t;
    CreateTranslationMatrix(g.Display.ExplodeOffset, t);
    if (s.HasTransform) {
      TMatrix4 m;
      MatrixMultiply(s.Transform, t, m);
      t = m;
    }
    SetExplodeTransform(s, t);
    UpdateSectionOf(r.File, r.Shell);
    g.Display.DrawFlags.Dragging = false;
  }
  g.Display.ExplodeOffset = TVector3();
  g.UiState.Undo.Explode = true;
  UpdateDragTranslateReadout();
  Changed();
}

void ExplodeRotateSelection() {
  BeginUndoRecord(TUndoKind::ExplodeMultiplied);
  TTransformUndo& u = g.Tools.TransformUndo;
  u.Matrix = g.Display.DragRotation;
  const TShellList sel =
      StepElements("Nothing is selected.\r\nPlease select one or more Elements for Rotation.");
  RecordUndoSelection(sel);
  for (const TShellRef& r : sel) {
    TShell& s = ShellAt(r.File, r.Shell);
    TMatrix4 m = g.Display.DragRotation;
    if (s.HasTransform) MatrixMultiply(s.Transform, g.Display.DragRotation, m);
    SetExplodeTransform(s, m);
    UpdateSectionOf(r.File, r.Shell);
  }
  g.UiState.Undo.Explode = true;
  g.Input.InputDragAngle = 0;
  Changed();
}

void ResetAllExplodePositions() {
  BeginUndoRecord(TUndoKind::ExplodeReplaced);
  ForEachFileShell([](int f, int s, TShell& shell) {
    ResetOne(shell);
    UpdateSectionOf(f, s);
  });
  RecordUndoSelection(ShellsOfFile(0));
  g.UiState.Undo.Explode = true;
  // Every element is back where it started: the fields show no offset either.
  g.Display.ExplodeOffset = TVector3();
  ShowExplodeValues();
  Changed();
}

void ResetPickedShellPosition() {
  const TShellRef r = g.Tools.ExplodePicked;
  if (!ValidShellIndex(r.File, r.Shell)) return;
  ResetOne(ShellAt(r.File, r.Shell));
  BeginUndoRecord(TUndoKind::ExplodeReplaced);
  RecordUndoSelection({r});
  UpdateSectionOf(r.File, r.Shell);
  g.UiState.Undo.Explode = true;
  Changed();
}

void CopyPositionToPickedShell() {
  const TShellRef ref = g.Tools.ExplodeReference, e = g.Tools.ExplodePicked;
  if (!ValidShellIndex(ref.File, ref.Shell) || !ValidShellIndex(e.File, e.Shell)) return;
  const TShell& r = ShellAt(ref.File, ref.Shell);
  TShell& s = ShellAt(e.File, e.Shell);
  s.SavedTransform = s.Transform;
  s.SavedHasTransform = s.HasTransform;
  s.Transform = r.Transform;
  s.HasTransform = r.HasTransform;
  BeginUndoRecord(TUndoKind::ExplodeReplaced);
  RecordUndoSelection({e});
  UpdateSectionOf(e.File, e.Shell);
  g.UiState.Undo.Explode = true;
  Changed();
}

void KeepExplodePart(int file, int shell, bool only) {
  g.Tools.ExplodePicked = {file, shell};
  g.Scene.ExplodePickedNode = g.Scene.ElementTree.FindByIndex(file, shell);
  if (only) {
    g.Scene.ExplodeShells.clear();
    if (g.Scene.ExplodePickedNode) g.Scene.ExplodeShells.push_back(g.Scene.ExplodePickedNode);
  }
}

}  // namespace vx
