#include "tools/transform_panels.h"

#include "display/camera.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/text_utils.h"
#include "tools/tool_pages.h"
#include "tools/transform_undo.h"

namespace vx {

namespace {

constexpr const char* kMoveFields[3] = {"Move_x_Edit", "Move_y_Edit", "Move_z_Edit"};
constexpr const char* kScaleFields[3] = {"Scale_x_Edit", "Scale_y_Edit", "Scale_z_Edit"};

void Focus(const char* control) {
  g.UiState.FocusRequest = control;
  Ui().UiStateChanged();
}

// The field's number; on failure the message and the focus back to the field.
bool ReadField(const std::string& text, const char* control, const std::string& message,
               float& value) {
  if (ParseEditFloat(text, value)) return true;
  CenteredMessageDlg(message, TMsgDlgType::Error, mbOK);
  Focus(control);
  return false;
}

// The centre choice of the rotate, scale and mirror panels over the selection's box.
TVector3 CentreOf(int choice, const TVector3& lo, const TVector3& hi) {
  switch (choice) {
    case kAroundOrigin:
      return TVector3{};
    case kAroundMinimum:
      return lo;
    case kAroundMaximum:
      return hi;
    default: {
      TVector3 m;
      VectorMidpoint(lo, hi, m);
      return m;
    }
  }
}

void Opening(int keep) {
  CancelViewActivity();
  TransformPanelMinWidth();
  CloseOtherToolPanels(keep);
}

void Opened() {
  Ui().UiStateChanged();
  Ui().RedrawView();
}

// The shells the apply works on: the copies just made, or the selection.
TShellList Targets() {
  const TTransformUndo& u = g.Tools.TransformUndo;
  return u.Kind == TUndoKind::Copies ? u.CopyShells : RefreshSelectionMarks();
}

TShellList SelectionBox(TVector3& lo, TVector3& hi) {
  const TShellList sel = RefreshSelectionMarks();
  GetSelectionBounds(sel, lo, hi);
  return sel;
}

void Applied() {
  Ui().CalcStatusBar();
  Ui().StatusReady();
  Ui().UiStateChanged();
}

}  // namespace

void TransformPanelMinWidth() {
  if (g.UiState.RightPanelWidth >= kNarrowRightPanelWidth) return;
  g.UiState.RightPanelWidth = kNarrowRightPanelWidth;
  Ui().UiStateChanged();
}

// ---- Move -----------------------------------------------------------------------------------

void OpenMovePanel() {
  Opening(1);
  TTransformPanelState& t = g.UiState.Transform;
  t.MoveCreateCopy = false;
  for (std::string& s : t.Move) s = "0";
  t.MoveVisible = true;
  g.UiState.FocusRequest = kMoveFields[0];
  Opened();
}

void CloseMovePanel() {
  g.UiState.Transform.MoveVisible = false;
  Ui().UiStateChanged();
}

void ApplyMoveFromPanel() {
  if (!AnyListRowSelected()) return;
  CancelZoomInMode();
  TTransformPanelState& t = g.UiState.Transform;
  float v[3];
  const char* axis[3] = {"x", "y", "z"};
  for (int i = 0; i < 3; ++i) {
    if (!ReadField(t.Move[i], kMoveFields[i],
                   std::string("Please enter a numeric Value for ") + axis[i] + "!", v[i])) {
      Ui().StatusReady();
      return;
    }
  }
  BeginUndoRecord(TUndoKind::Move);
  g.Tools.TransformUndo.Vector = {-v[0], -v[1], -v[2]};
  if (t.MoveCreateCopy) {
    g.Tools.TransformUndo.Kind = TUndoKind::Copies;
    CopySelectedElements();
  }
  const TShellList sel = Targets();
  RecordUndoSelection(sel);
  MoveSelection(sel, {v[0], v[1], v[2]});
  t.MoveCreateCopy = false;
  g.UiState.Undo.Move = true;
  Applied();
}

void MoveFieldEntered(int field) {
  if (field < 2) {
    Focus(kMoveFields[field + 1]);
  } else {
    ApplyMoveFromPanel();
  }
}

// ---- Rotate ---------------------------------------------------------------------------------

void OpenRotatePanel() {
  Opening(2);
  TTransformPanelState& t = g.UiState.Transform;
  t.RotCreateCopy = false;
  t.RotateVisible = true;
  g.UiState.FocusRequest = "RotAngle_Edit";
  Opened();
}

void CloseRotatePanel() {
  g.UiState.Transform.RotateVisible = false;
  Ui().UiStateChanged();
}

void ApplyRotateFromPanel() {
  if (!AnyListRowSelected()) return;
  CancelZoomInMode();
  TTransformPanelState& t = g.UiState.Transform;
  TVector3 lo, hi;
  SelectionBox(lo, hi);
  TVector3 p;
  VectorNegate(CentreOf(t.RotCentre, lo, hi), p);
  float angle = 0;
  g.Mesh.OperationFailed =
      !ReadField(t.RotAngle, "RotAngle_Edit", "Please enter a numeric Value!", angle);
  if (g.Mesh.OperationFailed) return;
  BeginUndoRecord(TUndoKind::Rotate);
  TTransformUndo& u = g.Tools.TransformUndo;
  u.Centre = p;
  u.Angle = angle;
  u.Vector = TVector3{};
  (t.RotAxis == 0 ? u.Vector.X : t.RotAxis == 1 ? u.Vector.Y : u.Vector.Z) = 1;
  if (t.RotCreateCopy) {
    u.Kind = TUndoKind::Copies;
    CopySelectedElements();
  }
  const TShellList sel = Targets();
  RecordUndoSelection(sel);
  RotateSelection(sel, p, g.Tools.TransformUndo.Vector, angle);
  t.RotCreateCopy = false;
  g.UiState.Undo.Rotate = true;
  Applied();
}

// ---- Scale ----------------------------------------------------------------------------------

void OpenScalePanel() {
  Opening(3);
  g.UiState.Transform.ScaleVisible = true;
  ScaleModeChanged();
  Opened();
}

void CloseScalePanel() {
  g.UiState.Transform.ScaleVisible = false;
  Ui().UiStateChanged();
}

void ScaleModeChanged() {
  TTransformPanelState& t = g.UiState.Transform;
  switch (t.ScaleMode) {
    case kScaleInchToMm:
      t.ScaleFieldsEnabled = false;
      for (std::string& s : t.Scale) s = FormatFixed(25.4, 6);
      break;
    case kScaleMmToInch:
      t.ScaleFieldsEnabled = false;
      for (std::string& s : t.Scale) s = FormatFixed(0.03937, 4, 7);
      break;
    default:
      t.ScaleFieldsEnabled = true;
      for (std::string& s : t.Scale) s = FormatFixed(1.0, 2, 3);
      g.UiState.FocusRequest = t.ScaleUniform ? kScaleFields[1] : kScaleFields[0];
      break;
  }
  Ui().UiStateChanged();
}

void ScaleUniformToggled() {
  TTransformPanelState& t = g.UiState.Transform;
  if (!t.ScaleUniform) t.Scale[0] = t.Scale[2] = t.Scale[1];
  Ui().UiStateChanged();
}

void ApplyScaleFromPanel() {
  if (!AnyListRowSelected()) return;
  CancelZoomInMode();
  TTransformPanelState& t = g.UiState.Transform;
  TVector3 lo, hi;
  SelectionBox(lo, hi);
  const TVector3 centre = CentreOf(t.ScaleCentre, lo, hi);
  float f[3] = {25.4f, 25.4f, 25.4f};
  if (t.ScaleMode == kScaleMmToInch) f[0] = f[1] = f[2] = 0.03937008f;
  if (t.ScaleMode == kScaleCustom) {
    const char* axis[3] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
      const int field = t.ScaleUniform ? 1 : i;
      const std::string message =
          t.ScaleUniform ? std::string("Please enter a numeric Value ( >0 )!")
                         : std::string("Please enter a numeric Value ( >0 ) for ") + axis[i] + "!";
      if (!ReadField(t.Scale[field], kScaleFields[field], message, f[i])) return;
      if (!(f[i] > 0)) {
        CenteredMessageDlg(message, TMsgDlgType::Error, mbOK);
        Focus(kScaleFields[field]);
        return;
      }
    }
  }
  BeginUndoRecord(TUndoKind::Scale);
  TTransformUndo& u = g.Tools.TransformUndo;
  u.Vector = {1 / f[0], 1 / f[1], 1 / f[2]};
  u.Centre = centre;
  const TShellList sel = RefreshSelectionMarks();
  RecordUndoSelection(sel);
  ScaleSelection(sel, centre, {f[0], f[1], f[2]});
  g.UiState.Undo.Scale = true;
  Applied();
}

void ScaleFieldEntered(int field) {
  if (g.UiState.Transform.ScaleUniform) {
    if (field == 1) ApplyScaleFromPanel();
  } else if (field < 2) {
    Focus(kScaleFields[field + 1]);
  } else {
    ApplyScaleFromPanel();
  }
}

// ---- Mirror ---------------------------------------------------------------------------------

void OpenMirrorPanel() {
  Opening(4);
  TTransformPanelState& t = g.UiState.Transform;
  t.MirrorCreateCopy = false;
  DisableUndoButtons();
  t.MirrorVisible = true;
  Opened();
  UpdateMirrorCentre();
}

void CloseMirrorPanel() {
  g.UiState.Transform.MirrorVisible = false;
  Ui().UiStateChanged();
}

void UpdateMirrorCentre() {
  if (!AnyListRowSelected()) return;
  CancelZoomInMode();
  TVector3 lo, hi;
  SelectionBox(lo, hi);
  g.Tools.MirrorCentre = CentreOf(g.UiState.Transform.MirrorCentre, lo, hi);
  Ui().RedrawView();
}

void ApplyMirrorFromPanel() {
  if (!AnyListRowSelected()) return;
  CancelZoomInMode();
  DisableUndoButtons();
  UpdateMirrorCentre();
  TTransformPanelState& t = g.UiState.Transform;
  BeginUndoRecord(TUndoKind::Mirror);
  TTransformUndo& u = g.Tools.TransformUndo;
  u.Centre = g.Tools.MirrorCentre;
  u.MirrorPlane = static_cast<uint8_t>(t.MirrorPlane);
  if (t.MirrorCreateCopy) {
    u.Kind = TUndoKind::Copies;
    CopySelectedElements();
  }
  const TShellList sel = Targets();
  RecordUndoSelection(sel);
  MirrorSelection(sel, g.Tools.MirrorCentre, t.MirrorPlane);
  t.MirrorCreateCopy = false;
  g.UiState.Undo.Mirror = true;
  Applied();
}

}  // namespace vx
