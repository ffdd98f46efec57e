// The window's side of the element list: binds the list control (ShellListView) and the custom
// views box to the element list, provides the dialogs the element commands ask for, builds and
// opens the context menus of the view (PM_RightMouse, PM_RightMouse2: the element under the
// mouse, the hidden shells in pages) and of the list (PM_ElementList), keeps the find dialog,
// and sizes the right panel (its width button and the splitter's snapping). A child of the
// window, created once its panels exist.
#pragma once

#include "elements/element_menus.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class QColor;
class QDialog;
class QMenu;
class QPoint;

namespace vx {

class TglRender;
struct TDestinationDialog;
struct TSortChoice;

class TElementListController : public QObject {
 public:
  explicit TElementListController(TglRender& w);

  // Binds the list control, the element commands' dialogs and the context menus; Unbind lets go.
  void Bind();
  void Unbind();
  // The list page shows the record (the custom views box, the width button).
  void Sync();

  // Dialogs the element commands ask that other parts of the program provide; they start bound
  // to the program's dialogs (the colour to a plain colour dialog) and may be rebound (tests
  // answer them).
  std::function<bool(const QColor* initial, QColor& chosen)> ChooseColour;
  std::function<bool(TSortChoice& choice)> AskSortOptions;
  // The element list's own dialogs, run modally: the destination dialog and the custom view
  // name dialog.
  std::function<bool(TDestinationDialog& dialog)> ChooseDestination;
  std::function<bool(std::string& name, int& overwrite)> AskViewName;

  // Opens the view's context menu for a click at (x, y) and returns it (null: none opens).
  QMenu* ShowViewPopup(int x, int y);
  // The list menu's items follow the selected rows.
  void PrepareElementListPopup();
  // The find dialog over the element list (modeless; it keeps its last text).
  void ShowFindDialog();
  // RightPanelChangeSize_SB: 154 becomes 308, any other width up to 308 becomes 154, a wider
  // one 308.
  void ToggleRightPanelWidth();

 private:
  void BuildMenus();
  void ShowElementListPopup(const QPoint& global);

  TglRender& w_;
  // The view's context menu: the view point of the click that opened it and the element each
  // item names (its position in the menu; (0, 0) for items that name none).
  int popup_x_ = 0, popup_y_ = 0;
  std::vector<std::pair<int, int>> popup_targets_;
  // The element list's menu as last prepared, the find dialog and its last text.
  TElementListMenu list_menu_;
  QPointer<QDialog> find_dialog_;
  std::string find_text_;
  bool find_match_case_ = false;
};

}  // namespace vx
