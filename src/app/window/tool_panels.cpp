// The controls of the floating tool panels (move, rotate, scale, mirror, drag-and-translate,
// explode) and of the section panel: created once into their caption panels, shown from
// g.UiState whenever the window shows the record, and placed over the view.

#include "app/caption_panel.h"
#include "app/main_window.h"
#include "app/panels/drag_translate_panel.h"
#include "app/panels/explode_panel.h"
#include "app/panels/mirror_panel.h"
#include "app/panels/move_panel.h"
#include "app/panels/place_panel.h"
#include "app/panels/rotate_panel.h"
#include "app/panels/scale_panel.h"
#include "app/panels/section_panel.h"
#include "app/small_controls.h"
#include "model/globals.h"

#include <QFrame>
#include <QLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace vx {

void TglRender::BuildToolPanels() {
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
  QWidget* page = RightPanelPageWidget(kRightPanelPlacement);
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

void TglRender::ShowToolPanels() {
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
  PlaceToolPanels();
  std::string& focus = g.UiState.FocusRequest;
  if (!focus.empty()) {
    if (auto* target = findChild<QWidget*>(QString::fromStdString(focus));
        target && target->isVisible())
      target->setFocus(Qt::OtherFocusReason);
    focus.clear();
  }
}

void TglRender::PlaceToolPanels() {
  if (!gl_panel_) return;
  TRightPanel& p = panels_;
  // The transform panels stand at the top right of the view, the drag and explode panels below
  // them at the right edge; the section panel runs along the bottom.
  for (size_t i = 0; i < p.Floating.size(); ++i) {
    TCaptionPanel* panel = p.Floating[i];
    panel->move(std::max(0, gl_panel_->width() - panel->width()), 0);
    panel->raise();
  }
  if (p.Section && p.Section->layout()) {
    const int h = p.Section->sizeHint().height();
    p.Section->setGeometry(0, std::max(0, gl_panel_->height() - h), gl_panel_->width(), h);
    p.Section->raise();
  }
}

}  // namespace vx
