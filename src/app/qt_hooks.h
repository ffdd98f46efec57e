// The message boxes of the core hooks (model/hooks.h) as Qt dialogs.
//
// A box is a modal QMessageBox whose parent is the active window. It is centred on that window
// (not on the main window) and pulled back onto the window's screen; with no active window it
// stays where Qt puts it. The variant with a check box shows "Don't show me again." as the box's
// own check box (QMessageBox::setCheckBox), which Qt lays out between the text and the buttons.
#pragma once

#include "model/hooks.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <memory>

class QMessageBox;
class QWidget;

namespace vx {

// Top-left corner of a dialog of `dialog` size centred on `form`: left = form left + form width
// div 2 - dialog width div 2 (top likewise), then moved back inside `screen`: right or bottom
// edge beyond the screen first, then a left or top edge before it.
QPoint CenteredDialogPosition(const QRect& form, const QSize& dialog, const QRect& screen);

// The window a dialog is centred over: the active window, else the program's visible main
// window (no window is active while a window manager is missing, or before the first is shown);
// null when there is neither.
QWidget* ActiveFormOrMainWindow();

// The message box the hooks show (not yet shown): the icon and title of its type (or `caption`),
// the text as given, the buttons of the set (OK when it is empty), and with_check the
// "Don't show me again." check box, unticked. form: the window it centres on, may be null.
std::unique_ptr<QMessageBox> BuildMessageBox(QWidget* form, const std::string& msg,
                                             TMsgDlgType type, uint32_t buttons, bool with_check,
                                             const std::string& caption = std::string());

class TQtUiHooks : public TUiHooks {
 public:
  int MessageDlg(const std::string& msg, TMsgDlgType type, uint32_t buttons, int help_ctx) override;
  int MessageDlgWithCheck(const std::string& msg, TMsgDlgType type, uint32_t buttons, int help_ctx,
                          bool* dont_show_again) override;
  int CaptionedMessageDlg(const std::string& caption, const std::string& msg, TMsgDlgType type,
                          uint32_t buttons, int help_ctx) override;
  // The save dialog (object name "FileSaveDialog"): the request's filters as "Description
  // (patterns)", its folder and proposed name; no overwrite question (the caller asks).
  bool SaveFileDialog(const TSaveDialogRequest& request, std::string& name,
                      int& filter_index) override;
  // The import progress window (app/dialogs/import_window.h).
  void RunImportWindow(const TImportWindowView& view, const std::function<void()>& work) override;
  void SetImportLabel(const std::string& text) override;
  // The wall-thickness progress window (app/dialogs/wall_thickness_window.h).
  void RunWallThicknessWindow(const std::string& type_label,
                              const std::function<void()>& work) override;
  void SetWallThicknessInfo(const std::string& text) override;
  // The faceter options dialog (app/dialogs/faceter_options_box.h).
  int FaceterOptionsDialog(TFaceterOptionsView& view) override;
  // The options box of a save (app/dialogs/options_box.h).
  int OptionsDialog(TOptionsDialogView& view) override;
  // The page choice of a 2D plot file (app/dialogs/choose_page_box.h).
  int ChoosePageDialog(const std::vector<std::string>& pages) override;
  // The CAD import window (app/dialogs/cad_import_box.h).
  void RunCADImportWindow(const TCADImportWindowView& view,
                          const std::function<void()>& work) override;
  void CADImportWindowChanged(const TCADImportWindowView& view) override;
};

// The filter texts of a file dialog, in order: "Description (*.a *.b)".
QStringList FileDialogNameFilters(const std::vector<TFileFilter>& filters);

}  // namespace vx
