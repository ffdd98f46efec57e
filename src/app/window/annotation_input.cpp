// The view input of the annotation and information tools: creating annotations from the picks,
// dragging them, the note editor, the information panel after a pick.

#include "app/gl_panel.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "tools/annotation_editing.h"
#include "tools/annotation_tool.h"
#include "tools/annotations.h"

namespace vx {

void TViewInputBinding::CreateAnnotation(TAnnotationCreator creator) {
  switch (creator) {
    case TAnnotationCreator::DimensionFromPicks:
      CreateDimensionFromPicks();
      break;
    case TAnnotationCreator::Radius:
      CreateRadiusDimension();
      break;
    case TAnnotationCreator::Thickness:
      CreateThicknessDimension();
      break;
    case TAnnotationCreator::Clearance:
      CreateClearanceDimension();
      break;
    case TAnnotationCreator::Vertex:
      CreateVertexAnnotation();
      break;
    case TAnnotationCreator::Point:
      CreatePointAnnotation();
      break;
    case TAnnotationCreator::Edge:
      CreateEdgeDimension();
      break;
    case TAnnotationCreator::Box:
      CreateBoxDimension();
      break;
    case TAnnotationCreator::Note:
      CreateNoteAnnotation();
      break;
  }
  Ui().UiStateChanged();
}

void TViewInputBinding::AnnotationDragMove(int x, int y) {
  vx::AnnotationDragMove(x, y, g.Input.AnnotationUnderMouse);
}

void TViewInputBinding::AnnotationDragStart(int x, int y, int part) {
  vx::AnnotationDragStart(x, y, g.Input.AnnotationUnderMouse, part);
}

void TViewInputBinding::OpenNoteEditor(int index) {
  SetMeasureMode(TMeasureMode::Note);
  g.Scene.ActiveAnnotationIndex = index;
  ShowNoteMemo(index);
  Ui().UiStateChanged();
}

void TViewInputBinding::Dim_DeleteClick() { DeleteActiveAnnotation(); }

void TViewInputBinding::RefreshInfoPanel() { UpdateInfoFilePanel(); }

}  // namespace vx
