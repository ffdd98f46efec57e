// The controls of the tool panels: the floating panels over the view (move, rotate, scale,
// mirror, drag-and-translate, explode), the section panel and the placement page, and the pages
// of the annotation and information tools. Built once into the window's panels (TRightPanel),
// shown from g.UiState whenever the window shows the record, and placed over the view.
#pragma once

#include "app/window/right_panel.h"
#include "tools/annotation_tool.h"

class QWidget;

namespace vx {

class TInfoPanel;
class TLayoutPanel;
class TMeasurePanel;
class TDraftAnglePanel;
class TPainterPanel;
class TRepairPanel;
class TWallPanel;

class TToolPanels {
 public:
  // `form` is the window (the dialogs' owner, the place of focus requests).
  TToolPanels(QWidget& form, TRightPanel& panels);
  ~TToolPanels();
  TToolPanels(const TToolPanels&) = delete;
  TToolPanels& operator=(const TToolPanels&) = delete;

  // The annotation and information pages, into their page widgets (which exist).
  void BuildPages();
  // The floating panels' and the section panel's controls (their caption panels exist) and the
  // placement page.
  void BuildFloating();
  // The pages and the panels show the record; the panels stand over `view`.
  void ShowPages();
  void Show(QWidget* view);
  void Place(QWidget* view);

  // The note dialog of the background texts; a plain text box by default.
  TNoteDialog NoteDialog;

 private:
  QWidget& form_;
  TRightPanel& panels_;
  TMeasurePanel* measure_panel_ = nullptr;         // owned by its page
  TInfoPanel* info_panel_ = nullptr;               // owned by its page
  TRepairPanel* repair_panel_ = nullptr;           // owned by its page
  TPainterPanel* painter_panel_ = nullptr;         // owned by its page
  TLayoutPanel* layout_panel_ = nullptr;           // owned by its page
  TDraftAnglePanel* draft_angle_panel_ = nullptr;  // owned by its page
  TWallPanel* wall_panel_ = nullptr;               // owned by its page
};

}  // namespace vx
