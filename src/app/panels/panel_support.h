// Building blocks of the tool panels: named controls (objectName = the control's name), the key
// filter of the number fields and the quiet setters that show the control record. A panel only
// forwards: a control's change goes into g.UiState and to the tool's procedure, which reports the
// record back (Ui().UiStateChanged()); the window then shows the record on every panel, each
// control with its signals blocked (Show...).
#pragma once

#include <QLabel>
#include <QObject>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace vx {

class TCaptionPanel;

// A tool panel's controls, filling a floating caption panel or a page of the right panel: Show
// puts the control record on them (signals blocked).
class TToolPanel : public QWidget {
 public:
  explicit TToolPanel(QWidget* host);
  virtual void Show() = 0;
  // The host sized to what its controls need.
  void FitPanel();

 private:
  QWidget* host_;
};

// A one-line label that shortens its text with "..." when it is wider than the label (a part's
// name on a narrow page); text() stays whole.
class TElidedLabel : public QLabel {
 public:
  using QLabel::QLabel;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* e) override;
};

QLabel* NamedLabel(QWidget* parent, const char* name, const QString& text);
QPushButton* NamedButton(QWidget* parent, const char* name, const QString& text,
                         const QString& hint, std::function<void()> click);
QCheckBox* NamedCheck(QWidget* parent, const char* name, const QString& text,
                      std::function<void(bool)> toggled);
QRadioButton* NamedRadio(QWidget* parent, const char* name, const QString& text,
                         std::function<void()> chosen);
QComboBox* NamedCombo(QWidget* parent, const char* name, const QStringList& items,
                      std::function<void(int)> changed);
// A checkable tool button of an exclusive group (a speed button): chosen when it goes down.
QToolButton* NamedSpeedButton(QWidget* parent, QButtonGroup* group, const char* name,
                              const QString& text, const QString& hint,
                              std::function<void()> chosen);
// A number field: the float key filter, the text written into `text` on every edit, and
// `enter` on a released Enter key (after the key has gone to the main form's key-up handler).
QLineEdit* NumberField(QWidget* parent, const char* name, std::string* text,
                       std::function<void()> enter);
// The undo button of a panel: "Undo" as its hint, UndoTransform when clicked.
QPushButton* UndoButton(QWidget* parent, const char* name, const QString& hint);

// The width of the small buttons beside a line they step or pick for.
constexpr int kPartButtonWidth = 26;
// A small button of fixed width kPartButtonWidth: `text` (may be empty: a glyph button), `hint`,
// `click` when clicked.
QToolButton* PartButton(QWidget* parent, const char* name, const QString& text, const QString& hint,
                        std::function<void()> click);
// The active part's lines of a tool page, named after `prefix`: `caption` (may be null) with
// "Pick a Part" (<prefix>_PickSel, the element pick for a whole part), "<<" (<prefix>_PrevSel,
// Previous Part) and ">>" (<prefix>_NextSel, Next Part) on the first line, and the part's name
// (<prefix>_SelPanel, returned in `sel_panel`) across the whole width below them.
QVBoxLayout* PartChoiceRows(QWidget* parent, const char* prefix, QLabel* caption,
                            QLabel*& sel_panel);

// The page's contents in a column that scrolls when the window is too low for all of them; the
// column's widget (parentWidget()) holds the contents. With a name, the scroll area is named
// <name>Scroll and the contents <name>Controls.
QVBoxLayout* ScrolledToolColumn(QWidget* page, const char* name);

// A narrow page decides its width: no control below `content` asks for more, and the pick and
// stepping buttons (named ..._PickSel, _PrevSel, _NextSel, _PickSelShell, _PrevShell, _NextShell)
// keep kPartButtonWidth.
void FitToPageWidth(QWidget* content);

// The key filter of the number fields: Enter and Esc make no character; digits, the comma, the
// minus sign, the full stop, the blank and control characters pass; everything else is dropped.
bool FloatKeyAccepted(const QString& text);

// Shows a value on a control without its signals.
void ShowText(QLineEdit* edit, const std::string& text);
void ShowChecked(QAbstractButton* button, bool on);
void ShowIndex(QComboBox* combo, int index);

}  // namespace vx
