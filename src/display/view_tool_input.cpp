#include "display/view_tool_input.h"

#include "display/camera.h"
#include "display/pick.h"
#include "display/pick_modes.h"
#include "display/pick_slots.h"
#include "display/projection.h"
#include "display/rect_select.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/scene_files.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace vx {

namespace {

std::string CurrentFileName() {
  const int f = g.Scene.CurrentFileIndex;
  return ValidFileIndex(f) ? std::string(FileAt(f).Name) : std::string();
}

// A slot holds a pick result of any kind (the slot-filling picks set the part they fill).
bool SlotFilled(int slot) {
  const TPickSlot& p = g.Pick.PickRecord[slot];
  return p.Used || p.RefPointSet || p.CircleValid || !p.Facets.empty() || !p.Vertices.empty();
}

// ---- Repair and painter -------------------------------------------------------------------

// The facet picks of the repair tool and of the painter into slot 1, with Shift or in a window,
// new-triangle or move-point pick mode.
bool RepairPickArmed(const TToolPress& p) {
  const TInteractionModes& m = g.Pick.Modes;
  return p.Shift.Shift || m.PickModeWindow || m.PickModeRepairNew || m.PickModeRepairMove;
}

void RepairPick(TViewInputHooks& h, bool painter, TViewButton button, int x, int y) {
  const TRepairPage page = g.UiState.Repair.Page;
  if (button == TViewButton::Left) {
    int file = 0, shell = 0;
    if (painter || page == TRepairPage::Delete || page == TRepairPage::Normal) {
      switch (g.Input.RepairPickKind) {
        case kRepairPickFacet:
          ToggleFacetInSlot(1, true, x, y, nullptr, file, shell);
          break;
        case kRepairPickPlane:
          PickFaceIntoSlot(1, true, true, x, y, nullptr, file, shell, g.Settings.PlaneTolerance);
          break;
        case kRepairPickSurface:
          PickFaceIntoSlot(1, false, true, x, y, nullptr, file, shell, g.Settings.SurfaceTolerance);
          break;
        case kRepairPickConnectedSurface:
          PickConnectedSurfaceIntoSlot(1, x, y);
          break;
        case kRepairPickWindow:
          g.Input.ZoomInMode = TZoomInMode::Drawing;
          g.Display.DrawFlags.RubberBandKind = kRubberBandRect;
          BeginRubberBand(x, y);
          g.Pick.Modes.RubberBandActive = true;
          break;
        case kRepairPickConnectedFacets:
          PickConnectedFacets(1, x, y);
          break;
        default:
          break;
      }
    } else if (page == TRepairPage::New) {
      h.RepairCreateTriangle(x, y);
    } else if (page == TRepairPage::Move) {
      h.RepairPickMovePoint(x, y);
    }
  }
  Ui().RedrawView();
}

void RepairPress(TToolPress& p) {
  if (!RepairPickArmed(p)) return;
  RepairPick(p.Hooks, false, p.Button, p.X, p.Y);
  p.Take(true);
}

// Outside its part and surface pick modes the painter picks facets as the repair tool does; in
// them it colours the picked shell's file or surface. No press of the painter updates the cursor.
void PainterPress(TToolPress& p) {
  const TInteractionModes& m = g.Pick.Modes;
  if (!m.PickModePaintPart && !m.PickModePaintSurface && RepairPickArmed(p)) {
    RepairPick(p.Hooks, true, p.Button, p.X, p.Y);
    p.Take(true);
  }
  p.SkipCursor = true;
  if (m.PickModePaintPart) {
    p.Hooks.AutoColorShells(p.X, p.Y);
    p.Take(true);
  } else if (m.PickModePaintSurface) {
    p.Hooks.AutoColorSurfaces(p.X, p.Y);
    p.Take(true);
  }
}

// ---- Annotation -----------------------------------------------------------------------------

// Picture notes, labels and leaders of the annotation tool. True when one was hit.
bool PressAnnotation(TViewInputHooks& h, int x, int y) {
  if (g.UiState.Measure.MeasureMode == TMeasureMode::Background) {
    const int note = h.HitTestPictureNote(x, y);
    if (note >= 0) {
      g.Pick.Nav.MouseDragging = true;
      g.Pick.Nav.MouseDownX = x;
      g.Pick.Nav.MouseDownY = y;
      g.Input.AnnotationUnderMouse = g.Scene.ActiveAnnotationIndex = note;
      g.Input.AnnotationDragPart = 0;
      Ui().RedrawView();
      return true;
    }
  }
  const int label = h.HitTestAnnotationLabel(x, y);
  if (label >= 0) {
    g.Pick.Nav.MouseDragging = false;
    g.Input.AnnotationUnderMouse = g.Scene.ActiveAnnotationIndex = label;
    g.Input.AnnotationDragPart = 0;
    const bool is_note = label < static_cast<int>(g.Scene.Annotations.size()) &&
                         g.Scene.Annotations[label] &&
                         g.Scene.Annotations[label]->Kind == kAnnotationNote;
    if (is_note) h.OpenNoteEditor(label);
    h.AnnotationDragMove(x, y);
    Ui().RedrawView();
    return true;
  }
  int part = 0;
  const int leader = h.HitTestAnnotationLeader(x, y, part);
  if (leader >= 0) {
    g.Pick.Nav.MouseDragging = false;
    g.Input.AnnotationUnderMouse = g.Scene.ActiveAnnotationIndex = leader;
    g.Input.AnnotationDragPart = part;
    h.AnnotationDragStart(x, y, part);
    Ui().RedrawView();
    return true;
  }
  return false;
}

void AnnotationPress(TToolPress& p) {
  if (p.Left() && PressAnnotation(p.Hooks, p.X, p.Y)) p.Take(false);
}

bool AnnotationHover(TViewInputHooks& h, int x, int y) { return h.HotPickMouseMove(x, y); }

// A click that chose the part for the panel measures nothing.
void AnnotationRelease(TToolRelease& r) {
  if (g.UiState.ViewChecks.Mode2D || !g.Scene.Data3DLoaded || r.Button != TViewButton::Left ||
      r.Moved || g.Input.PressPickedElement)
    return;
  TViewInputHooks& h = r.Hooks;
  const TPickSlot* slots = g.Pick.PickRecord;
  g.Pick.Nav.MouseDragging = g.Pick.Nav.PanDragging = false;
  h.HotPickMouseUp();
  const TMeasurePanelState& m = g.UiState.Measure;
  if (m.MeasureMode == TMeasureMode::Auto) {
    if (slots[1].Used && slots[2].Used) h.CreateAnnotation(TAnnotationCreator::DimensionFromPicks);
  } else if (slots[1].Used) {
    switch (m.MeasureMode) {
      case TMeasureMode::Radius:
        h.CreateAnnotation(TAnnotationCreator::Radius);
        break;
      case TMeasureMode::Thickness:
        h.CreateAnnotation(m.Option1 ? TAnnotationCreator::Thickness
                                     : TAnnotationCreator::Clearance);
        break;
      case TMeasureMode::Vertex:
        h.CreateAnnotation(TAnnotationCreator::Vertex);
        break;
      case TMeasureMode::Point:
        h.CreateAnnotation(TAnnotationCreator::Point);
        break;
      case TMeasureMode::Edge:
        h.CreateAnnotation(TAnnotationCreator::Edge);
        break;
      case TMeasureMode::Box:
        h.CreateAnnotation(TAnnotationCreator::Box);
        break;
      case TMeasureMode::Note:
        h.CreateAnnotation(TAnnotationCreator::Note);
        break;
      default:
        break;
    }
  }
  Ui().RedrawView();
}

// ---- Draft angle and wall thickness -----------------------------------------------------------

// With the picked reference plane chosen, Shift or the plane pick mode picks the plane.
void DraftAnglePress(TToolPress& p) {
  if (g.UiState.DraftAngle.AngleRefPlane != kRefPlanePicked || !p.Left() ||
      !(p.Shift.Shift || g.Pick.Modes.PickModeAnglePlane))
    return;
  p.Hooks.PickDraftRefPlaneAt(p.X, p.Y);
  p.Take(true);
}

// Shift or the point pick mode measures at the point; with both points the display page shows.
void WallThicknessPress(TToolPress& p) {
  if (!p.Left() || !(p.Shift.Shift || g.Pick.Modes.PickModeWallPoint)) return;
  p.Hooks.MeasureThicknessAtPoint(p.X, p.Y);
  if (g.Pick.PickRecord[1].RefPointSet && g.Pick.PickRecord[2].RefPointSet) {
    g.UiState.Wall.DisplayPageShown = true;
    g.UiState.Wall.PickedShown = true;
    Ui().UiStateChanged();
  }
  p.Take(true);
}

// ---- Explode ------------------------------------------------------------------------------

// A left press alone picks the part to drag: by the mouse (it becomes the only exploded part
// for a move or rotation, shown red) or from the list's selection.
void ExplodePartPress(TToolPress& p) {
  const TExplodePanelState& explode = g.UiState.Explode;
  const bool alone = !p.Shift.Shift && !p.Shift.Ctrl && !p.Shift.Alt;
  if (!p.Left() || !alone || explode.Mode == TExplodeMode::DontMove) return;
  TViewInputHooks& h = p.Hooks;
  if (explode.SelectionMode == TExplodeSelection::Mouse) {
    if (PickAndSelectElement(p.X, p.Y, false, false, p.PickedFile, p.PickedShell)) {
      g.Input.HandleDragging = true;
      const bool only = explode.Mode == TExplodeMode::Move || explode.Mode == TExplodeMode::Rotate;
      h.KeepExplodePart(p.PickedFile, p.PickedShell, only);
      if (only) SetExplodeColour(1, 0, 0);
      h.DisableUndoButtons();
    }
  } else {
    g.Input.HandleDragging = PickedShellIsSelected(p.X, p.Y);
    if (g.Input.HandleDragging) {
      h.CollectSelectedElements();
      h.RestartHighlightTimer();
      Ui().RedrawView();
    }
  }
}

// ---- Build-platform layout ----------------------------------------------------------------

void LayoutElementPicked(TToolPress& p, int /*shell*/) {
  ClearPickSlots(1);
  g.UiState.Layout.AlignEnabled = false;
  g.Input.HandleDragging = false;
  g.UiState.Layout.SelPanel = CurrentFileName();
  Ui().UiStateChanged();
  p.Hooks.RefreshDragReadout();
}

void PressLayout(TViewInputHooks& h, TViewButton button, TShiftState shift, int x, int y,
                 bool& taken, bool& skip_cursor) {
  auto show_file = [] {
    g.UiState.Layout.SelPanel = g.UiState.Placement.SelPanel = CurrentFileName();
    Ui().UiStateChanged();
  };
  if (button == TViewButton::Left && !shift.Right && !shift.Ctrl) {
    if (g.UiState.DragTranslate.Visible) g.Input.HandleDragging = PickedFileIsCurrent(x, y);
    if (shift.Shift || g.Pick.Modes.PickModeRPAlign) {
      int file = 0, shell = 0;
      if (PickShellAt(x, y, file, shell)) {
        g.Scene.CurrentFileIndex = file;
        h.DisableUndoButtons();
        ClearPickSlots(1);
        g.UiState.Layout.AlignEnabled = false;
        show_file();
        h.StatusBarUpdateSelected();
        h.RefreshDragReadout();
        Ui().RedrawView();
      }
      PickRPAlignFace(x, y);
      g.Input.HandleDragging = false;
      taken = skip_cursor = true;
    }
  } else if (button == TViewButton::Right && !shift.Left && !shift.Ctrl) {
    int file = 0, shell = 0;
    if (PickShellAt(x, y, file, shell)) {
      h.DisableUndoButtons();
      if (file != g.Scene.CurrentFileIndex) {
        ClearPickSlots(1);
        g.UiState.Layout.AlignEnabled = false;
      }
      g.Scene.CurrentFileIndex = file;
      show_file();
      h.ShowShellInList(file, 0, true);
      h.ScrollListToSelected();
      h.StatusBarUpdateSelected();
      h.RefreshDragReadout();
      Ui().RedrawView();
      taken = true;
    }
  }
}

void LayoutPartPress(TToolPress& p) {
  if (p.ElementPicked) return;
  bool taken = false, skip = false;
  PressLayout(p.Hooks, p.Button, p.Shift, p.X, p.Y, taken, skip);
  if (taken) p.Take(skip);
}

// ---- Placement ----------------------------------------------------------------------------

void PlacementElementPicked(TToolPress& p, int /*shell*/) {
  TViewInputHooks& h = p.Hooks;
  h.SetPlaceRefChecked(1, false);
  h.DisablePlacementButtons();
  h.StatusBarUpdateSelected();
  h.PlaceRef1KindChanged();
}

// The two reference picks of the placement tool.
void PressPlacementPick(TViewInputHooks& h, int x, int y) {
  const bool slot1_empty = !SlotFilled(1);
  const int kind2 = h.GetPlaceRefKind(2);
  int kinds[2] = {kind2, 0};
  int count = 1;
  if (slot1_empty) kinds[count++] = h.GetPlaceRefKind(1);
  auto needs_vertex = [](int k) { return k == 2 || k == 6; };
  bool any_vertex = false, all_vertex = true;
  for (int i = 0; i < count; ++i) {
    any_vertex = any_vertex || needs_vertex(kinds[i]);
    all_vertex = all_vertex && needs_vertex(kinds[i]);
  }
  int file = 0, shell = 0;
  TFacet* facet = nullptr;
  bool hit = false;
  if (!all_vertex) {
    facet = PickFacetAt(x, y, file, shell);
    hit = facet != nullptr;
  }
  if (!hit && any_vertex) {
    facet = nullptr;  // a vertex pick passes no facet on
    hit = PickVertex(x, y, 10, file, shell) != nullptr;
  }
  if (!hit) return;
  const int slot = file == g.Scene.CurrentFileIndex && (!SlotFilled(1) || kind2 > 8) ? 1 : 2;
  const int kind = h.GetPlaceRefKind(slot);
  if (kind >= 9) return;
  if (kind != 2) ClearPickSlots(slot);
  h.SetPlaceRefChecked(slot, false);
  h.DisablePlacementButtons();
  bool filled = false;
  int f = file, s = shell;
  switch (kind) {
    case 1:
      filled = PickSurfacePointIntoSlot(slot, x, y, f, s);
      break;
    case 2:
      filled = PickCircleVertexIntoSlot(slot, x, y, false);
      break;
    case 3:
      filled = PickFileCentreIntoSlot(slot, x, y, facet, f, s);
      break;
    case 4:
      filled = PickFileMinCornerIntoSlot(slot, x, y, facet, f, s);
      break;
    case 5:
      filled = PickFileMaxCornerIntoSlot(slot, x, y, facet, f, s);
      break;
    case 6:
      filled = PickVertexIntoSlot(slot, x, y);
      break;
    case 7:
      filled = ToggleFacetInSlot(slot, true, x, y, facet, f, s);
      break;
    case 8:
      filled = PickFaceIntoSlot(slot, true, true, x, y, facet, f, s, 0.2f);
      break;
    default:
      break;
  }
  if (filled && (kind == 3 || kind == 4 || kind == 5 || kind == 7 || kind == 8))
    g.Pick.PickRecord[slot].File = f;
  if (filled) h.SetPlaceRefChecked(slot, true);
  if (SlotFilled(1) && SlotFilled(2)) h.UpdatePlacementButtons();
  Ui().RedrawView();
}

void PlacementPartPress(TToolPress& p) {
  if (!p.Left() || p.Shift.Right || p.Shift.Ctrl) return;
  if (p.Shift.Shift || g.Pick.Modes.PickModePlacement) {
    PressPlacementPick(p.Hooks, p.X, p.Y);
    p.Take(true);
  }
  if (!p.ElementPicked && g.UiState.DragTranslate.Visible)
    g.Input.HandleDragging = PickedFileIsCurrent(p.X, p.Y);
}

// ---- Information --------------------------------------------------------------------------

// The picked part (the whole file, fitted) or shell goes to the information panel.
void InformationElementPicked(TToolPress& p, int shell) {
  TViewInputHooks& h = p.Hooks;
  g.UiState.Information.SelPanel = CurrentFileName();
  Ui().UiStateChanged();
  g.Display.InfoFileIndex = g.Scene.CurrentFileIndex;
  if (g.Pick.PickSelectKind == kPickSelectPart) {
    h.ShowShellInList(g.Scene.CurrentFileIndex, 0, true);
    const int f = g.Scene.CurrentFileIndex;
    const bool one = ValidFileIndex(f) && FileAt(f).ShellCount == 1;
    g.Display.InfoShellIndex = one ? 1 : 0;
    h.RefreshInfoPanel();
    FitToScreen();
  } else {
    g.Display.InfoShellIndex = shell;
    h.RefreshInfoPanel();
    Ui().RedrawView();
  }
}

// ---- 2D -----------------------------------------------------------------------------------

// The two clicks of the 2D move.
void Press2DMove(TViewInputHooks& h, int x, int y) {
  if (!g.Input.Move2DStarted) {
    g.Input.Move2DStarted = true;
    g.Input.Move2DStart[0] = g.Input.Move2DEnd[0] = x;
    g.Input.Move2DStart[1] = g.Input.Move2DEnd[1] = y;
    g.Display.DrawFlags.RubberBandKind = kRubberBandLine;
    BeginRubberBand(x, y);
    return;
  }
  StopAutoRotation();
  CancelZoomInMode();
  ResetInteractionModes();
  g.Pick.Modes.Move2DMode = false;
  g.Input.Move2DStarted = false;
  g.UiState.D2D_InfoText.clear();
  EndRubberBand();
  TPickMatrices m;
  GetPickMatrices(m);
  TVector3 a, b;
  if (ScreenToModel2D(g.Input.Move2DStart[0], g.Input.Move2DStart[1], m, a) &&
      ScreenToModel2D(x, y, m, b))
    h.MoveSelected2D(static_cast<double>(b.X) - a.X, static_cast<double>(b.Y) - a.Y);
}

// The armed 2D move, and the text pick that opens the text editor.
void Mode2DPartPress(TToolPress& p) {
  TViewInputHooks& h = p.Hooks;
  if (p.Left() && g.Pick.Modes.Move2DMode) Press2DMove(h, p.X, p.Y);
  if (g.Pick.Modes.Text2DMode && g.Scene.Data2DLoaded) {
    const int text = Pick2DText(p.X, p.Y);
    if (text >= 0) {
      h.ShowChangeText(text);
      ResetInteractionModes();
      Ui().RedrawView();
    }
  }
}

// One row per tool mode, in the order of the codes.
const TToolInput kToolInputs[] = {
    {.Tool = kToolPainter, .Press = PainterPress},
    {.Tool = kToolAnnotation,
     .Press = AnnotationPress,
     .Hover = AnnotationHover,
     .Release = AnnotationRelease},
    {.Tool = kToolPlacement,
     .ElementPicked = PlacementElementPicked,
     .PartPress = PlacementPartPress},
    {.Tool = kToolRepair, .Press = RepairPress},
    {.Tool = kToolLayout,
     .ElementPicked = LayoutElementPicked,
     .PartPress = LayoutPartPress,
     .KeepsRightClick = true},
    {.Tool = kToolDraftAngle, .Press = DraftAnglePress},
    {.Tool = kToolWallThickness, .Press = WallThicknessPress, .KeepsRightClick = true},
    {.Tool = kToolInformation, .ElementPicked = InformationElementPicked, .KeepsRightClick = true},
    {.Tool = kToolExplode, .PartPress = ExplodePartPress},
    {.Tool = kToolMode2D, .PartPress = Mode2DPartPress},
};

}  // namespace

void TToolPress::Take(bool keep_cursor) {
  g.Input.ViewClick = false;
  SkipCursor = SkipCursor || keep_cursor;
}

const TToolInput& ToolInputOf(int tool) {
  for (const TToolInput& row : kToolInputs)
    if (row.Tool == tool) return row;
  static const TToolInput kNone{.Tool = kToolNone};
  return kNone;
}

void SetExplodeColour(float r, float gr, float b) {
  g.Display.ExplodeShellsColour[0] = r;
  g.Display.ExplodeShellsColour[1] = gr;
  g.Display.ExplodeShellsColour[2] = b;
  g.Display.ExplodeShellsColour[3] = 1;
}

}  // namespace vx
