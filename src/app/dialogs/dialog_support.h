// What the program's dialogs share: the base form (Arial 11 pixels, a fixed border without the
// title bar's buttons, centred over the main window when shown), the white caption bar along the
// top edge, and the one way a modal dialog is run (ExecDialog), which tests can take over to
// script a dialog instead of waiting for a user.
#pragma once

#include <QColor>
#include <QDialog>
#include <QImage>
#include <QLabel>

#include <functional>

class QBoxLayout;
class QPushButton;
class QToolButton;
class QWidget;

namespace vx {

class TCaptionPanel;
struct TOffscreenImage;

// A dialog of the program. Shown, it centres itself over the main window (the top-level window
// of its parent, or the active window when it has none) and is then pulled back inside that
// window's screen. fixed_size: the layout decides the size and the user cannot change it.
class TVxDialog : public QDialog {
 public:
  TVxDialog(QWidget* parent, const QString& object_name, const QString& caption,
            bool fixed_size = true);
  // Fixes the size at what the layout needs, but at least client_width x client_height.
  void FixClientSize(int client_width, int client_height);

 protected:
  void showEvent(QShowEvent* e) override;
  // Centred on the screen instead of over the main window, then kept inside the screen.
  bool centre_on_screen_ = false;
};

// Adds the caption bar (white, black text, not movable, not foldable) as the first row of
// `layout`; glyph: a cell of the main window's tool-bar strip, -1 none.
TCaptionPanel* AddCaptionBar(QWidget* dialog, QBoxLayout* layout, const QString& caption,
                             int glyph = -1);

// A label that reports a left click (the link labels of the about box) and a double click.
class TClickLabel : public QLabel {
 public:
  using QLabel::QLabel;
  std::function<void()> OnClick;
  std::function<void()> OnDoubleClick;

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
};

// A push button of the dialog in `row`: named `name`, a click runs on_click. Only the default
// button answers Enter; the others take no part in it.
QPushButton* AddButton(QWidget* dialog, QBoxLayout* row, const char* name, const QString& text,
                       std::function<void()> on_click, bool is_default = false);

// A square button (26 x 26) with its glyph from the main tool bar's image strip, or `text`
// while the strip is not loaded.
QToolButton* AddGlyphButton(QWidget* parent, const char* name, const char* hint, int glyph,
                            const QString& text);

// An off-screen picture (display/offscreen_render.h) as an image of its size.
QImage ImageOfPicture(const TOffscreenImage& picture);

// The logo of the program (the resource g.Startup.LogoResourceName names) at `size`.
QImage ProgramLogo(QSize size);

// Runs a modal dialog and returns its result (QDialog::Accepted, Rejected or the value given to
// done()). Without a runner it is dialog.exec(); a bound runner gets the dialog instead and
// returns what the dialog would have returned.
int ExecDialog(QDialog& dialog);
using TDialogRunner = std::function<int(QDialog& dialog)>;
// Binds a runner (an empty one restores exec()). Tests bind one for their run.
void SetDialogRunner(TDialogRunner runner);

// The colour dialog (object name "ColorDialog", run through ExecDialog) with its custom colours:
// starts on `colour`; true with the chosen colour when confirmed, false and `colour` unchanged
// when cancelled.
bool ChooseColour(QWidget* parent, QColor& colour);

}  // namespace vx
