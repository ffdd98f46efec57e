// The annotation and information pages of the right panel, their Tools items, and the view
// input of the annotation tool (creating annotations from the picks, dragging them, the note
// editor, the information panel after a pick).

#include "app/panels/measure_panels.h"
#include "app/commands/measure_commands.h"
#include "app/dialogs/dialog_support.h"
#include "app/dialogs/note_box.h"
#include "app/gl_panel.h"
#include "app/main_window.h"
#include "app/picture_decoder.h"
#include "display/screen_labels.h"
#include "model/globals.h"
#include "tools/annotation_editing.h"
#include "tools/annotations.h"

#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>

#include <algorithm>
#include <string>

namespace vx {

namespace {

// "Enter Note Text" for the background texts: the lines and the height as typed go in, and come
// back after Ok.
bool RunNoteBox(QWidget* parent, std::vector<std::string>& lines, std::string& height) {
  TNoteBox box(parent);
  QStringList shown;
  for (const std::string& l : lines) shown << QString::fromStdString(l);
  box.Memo()->setPlainText(shown.join(QLatin1Char('\n')));
  if (!height.empty()) box.TextHeight()->setCurrentText(QString::fromStdString(height));
  if (ExecDialog(box) != QDialog::Accepted) return false;
  lines.clear();
  for (const QString& l : box.Lines()) lines.push_back(l.toStdString());
  height = std::to_string(box.Height());
  return true;
}

// The labels of the view in the system's "Arial".
class TQtLabelTextSource : public TLabelTextSource {
 public:
  int TextWidth(const std::string& line, int font_height) const override {
    return QFontMetrics(Font(font_height)).horizontalAdvance(QString::fromStdString(line));
  }
  int TextHeight(int font_height) const override {
    return QFontMetrics(Font(font_height)).height();
  }
  void DrawLine(TLabelBitmap& b, int x, int y, const std::string& line,
                int font_height) const override {
    if (b.Width <= 0 || b.Height <= 0) return;
    QImage image(b.Rgb.data(), b.Width, b.Height, b.Width * 3, QImage::Format_RGB888);
    QPainter painter(&image);
    const QFont font = Font(font_height);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(x, y + QFontMetrics(font).ascent(), QString::fromStdString(line));
  }

 private:
  static QFont Font(int font_height) {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(std::max(1, font_height));
    return f;
  }
};

}  // namespace

void TglRender::BuildMeasurePanels() {
  static const TQtLabelTextSource label_text;
  SetLabelTextSource(&label_text);
  static const TQtPictureDecoder pictures;
  SetPictureDecoder(&pictures);
  NoteDialog = [this](std::vector<std::string>& lines, std::string& height) {
    return RunNoteBox(this, lines, height);
  };
  measure_panel_ = new TMeasurePanel(panels_.ToolPages[0], &NoteDialog);
  info_panel_ = new TInfoPanel(panels_.ToolPages[7]);
}

void TglRender::ShowMeasurePanels() {
  if (measure_panel_) measure_panel_->Show();
  if (info_panel_) info_panel_->Show();
}

void RunToolAnnotation(TCommandContext& /*c*/) { ToggleAnnotationTool(); }

void RunToolInformation(TCommandContext& /*c*/) { ToggleInformationTool(); }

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
