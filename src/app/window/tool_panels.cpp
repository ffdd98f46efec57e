// The controls of the tool panels: the floating panels over the view (move, rotate, scale,
// mirror, drag-and-translate, explode), the section panel and the placement page, and the pages
// of the annotation, information, repair and painter tools.

#include "app/window/tool_panels.h"

#include "app/caption_panel.h"
#include "app/dialogs/dialog_support.h"
#include "app/dialogs/note_box.h"
#include "app/panels/draft_angle_panel.h"
#include "app/panels/drag_translate_panel.h"
#include "app/panels/explode_panel.h"
#include "app/panels/layout_panel.h"
#include "app/panels/measure_panels.h"
#include "app/panels/mirror_panel.h"
#include "app/panels/move_panel.h"
#include "app/panels/painter_panel.h"
#include "app/panels/place_panel.h"
#include "app/panels/repair_panel.h"
#include "app/panels/rotate_panel.h"
#include "app/panels/scale_panel.h"
#include "app/panels/section_panel.h"
#include "app/panels/wall_panel.h"
#include "app/picture_decoder.h"
#include "app/small_controls.h"
#include "display/screen_labels.h"
#include "model/globals.h"

#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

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

TToolPanels::TToolPanels(QWidget& form, TRightPanel& panels) : form_(form), panels_(panels) {}

TToolPanels::~TToolPanels() = default;

void TToolPanels::BuildPages() {
  static const TQtLabelTextSource label_text;
  SetLabelTextSource(&label_text);
  static const TQtPictureDecoder pictures;
  SetPictureDecoder(&pictures);
  NoteDialog = [this](std::vector<std::string>& lines, std::string& height) {
    return RunNoteBox(&form_, lines, height);
  };
  measure_panel_ = new TMeasurePanel(panels_.ToolPages[0], &NoteDialog);
  info_panel_ = new TInfoPanel(panels_.ToolPages[7]);
  repair_panel_ = new TRepairPanel(panels_.ToolPages[1]);
  painter_panel_ = new TPainterPanel(panels_.ToolPages[3]);
  layout_panel_ = new TLayoutPanel(panels_.ToolPages[2]);
  draft_angle_panel_ = new TDraftAnglePanel(panels_.ToolPages[4]);
  wall_panel_ = new TWallPanel(panels_.ToolPages[5]);
}

void TToolPanels::ShowPages() {
  if (measure_panel_) measure_panel_->Show();
  if (info_panel_) info_panel_->Show();
  if (repair_panel_ && g.UiState.Repair.Visible) repair_panel_->Show();
  if (painter_panel_ && g.UiState.RightPanelMode == kRightPanelPainter) painter_panel_->Show();
  if (layout_panel_ && g.UiState.RightPanelMode == kRightPanelLayout) layout_panel_->Show();
  if (draft_angle_panel_ && g.UiState.RightPanelMode == kRightPanelDraftAngle)
    draft_angle_panel_->Show();
  if (wall_panel_ && g.UiState.RightPanelMode == kRightPanelWallThickness) wall_panel_->Show();
}

void TToolPanels::BuildFloating() {
  TRightPanel& p = panels_;
  const char* const captions[6] = {"Move",   "Rotate",       "Scale",
                                   "Mirror", "Drag'n Trans", "Assembly Explode"};
  for (size_t i = 0; i < p.Floating.size(); ++i)
    p.Floating[i]->SetCaption(QString::fromLatin1(captions[i]));
  p.FloatingControls[kMovePanel] = new TMovePanel(p.Floating[kMovePanel]);
  p.FloatingControls[kRotPanel] = new TRotatePanel(p.Floating[kRotPanel]);
  p.FloatingControls[kScalePanel] = new TScalePanel(p.Floating[kScalePanel]);
  p.FloatingControls[kMirrorPanel] = new TMirrorPanel(p.Floating[kMirrorPanel]);
  p.FloatingControls[kDragNTransPanel] = new TDragTranslatePanel(p.Floating[kDragNTransPanel]);
  p.FloatingControls[kExplodePanel] = new TExplodePanel(p.Floating[kExplodePanel]);
  p.SectionControls = new TSectionPanel(p.Section, p.SectionTrack);
  // The placement page's controls scroll when the right panel is lower than they need.
  QWidget* page = p.ToolPages[6];  // PlacePanel
  auto* page_layout = new QVBoxLayout(page);
  page_layout->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(page);
  scroll->setObjectName(QStringLiteral("PlacePanelScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* holder = new QWidget;
  p.PlaceControls = new TPlacePanel(holder);
  p.PlaceControls->setObjectName(QStringLiteral("PlacePanelControls"));
  scroll->setWidget(holder);
  page_layout->addWidget(scroll);
}

void TToolPanels::Show(QWidget* view) {
  TRightPanel& p = panels_;
  for (size_t i = 0; i < p.Floating.size(); ++i) {
    if (p.Floating[i]->isHidden()) continue;
    p.FloatingControls[i]->Show();
    p.FloatingControls[i]->FitPanel();
  }
  if (p.SectionControls) {
    p.Section->setVisible(g.UiState.SectionShown);
    if (g.UiState.SectionShown) p.SectionControls->Show();
  }
  if (g.UiState.RightPanelMode == kRightPanelPlacement) p.PlaceControls->Show();
  Place(view);
  std::string& focus = g.UiState.FocusRequest;
  if (!focus.empty()) {
    if (auto* target = form_.findChild<QWidget*>(QString::fromStdString(focus));
        target && target->isVisible())
      target->setFocus(Qt::OtherFocusReason);
    focus.clear();
  }
}

void TToolPanels::Place(QWidget* view) {
  if (!view) return;
  TRightPanel& p = panels_;
  // The section panel runs along the top of the view, clear of the orientation axes in its
  // bottom left corner; the transform, drag and explode panels stand at the right edge, below
  // the section panel while it is shown.
  int top = 0;
  if (p.Section && p.Section->layout()) {
    const int h = p.Section->sizeHint().height();
    p.Section->setGeometry(0, 0, view->width(), h);
    p.Section->raise();
    if (p.Section->isVisible()) top = h;
  }
  for (size_t i = 0; i < p.Floating.size(); ++i) {
    TCaptionPanel* panel = p.Floating[i];
    panel->move(std::max(0, view->width() - panel->width()), top);
    panel->raise();
  }
}

}  // namespace vx
