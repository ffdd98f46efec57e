// TImp_HWLibOptionsBox: the faceter options dialog of a CAD import. It shows the controls of a
// TFaceterOptionsView, lets the user edit them and closes with Read or Read All only when the
// four numbers are valid (the check is the import's FaceterInputError); Cancel and Esc close it
// without a check. Enter in a number field or on the read-blanked box acts like Read.
#pragma once

#include "model/hooks.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace vx {

class TImp_HWLibOptionsBox : public QDialog {
 public:
  static constexpr int kClientWidth = 353, kClientHeight = 163;
  static constexpr int kHelpContext = 10240;

  explicit TImp_HWLibOptionsBox(const TFaceterOptionsView& view, QWidget* parent = nullptr);

  // The controls as they are now; ReadAll is set when Read All closed the dialog.
  TFaceterOptionsView View() const;

  QLineEdit* ChordEdit() const { return chord_; }
  QLineEdit* AngleEdit() const { return angle_; }
  QLineEdit* EdgeEdit() const { return edge_; }
  QLineEdit* AspectEdit() const { return aspect_; }
  QCheckBox* ReadBlankedCB() const { return read_blanked_; }
  QCheckBox* CreateBrepsCB() const { return create_breps_; }
  QPushButton* ButtonRead() const { return read_; }
  QPushButton* Button1() const { return read_all_; }
  QPushButton* Buttonabort() const { return abort_; }

  // Read (read_all false) or Read All: checks the numbers and closes with OK when they are valid.
  void ButtonReadClick(bool read_all);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  QLineEdit* chord_;
  QLineEdit* angle_;
  QLineEdit* edge_;
  QLineEdit* aspect_;
  QCheckBox* read_blanked_;
  QCheckBox* create_breps_;
  QPushButton* read_;
  QPushButton* read_all_;
  QPushButton* abort_;
  bool read_all_pressed_ = false;
};

// Shows the dialog modally over the active window; mrOk (view updated) or mrCancel.
int RunFaceterOptionsDialog(TFaceterOptionsView& view);

}  // namespace vx
