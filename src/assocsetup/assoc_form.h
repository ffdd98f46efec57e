// The association tool's window: the file types to register, one check box each, and the
// button that registers them.
#pragma once

#include "assocsetup/registration.h"

#include <QDialog>

#include <map>

class QCheckBox;

namespace vx {

// "Vexlora Set File Associations".
class TForm1 : public QDialog {
 public:
  explicit TForm1(TAssocSetup setup, QWidget* parent = nullptr);

  // The check box Filetypes_CB<number>; nullptr for a number the form does not have.
  QCheckBox* FileTypeBox(int number) const;
  // The registration the form runs: ticked boxes that are enabled, in table order.
  TFileTypeChoice Choice() const;

  void Button1Click();
  void BU_CloseClick();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void FormCreate();
  void Say(bool error, const QString& text);

  TAssocSetup setup_;
  std::map<int, QCheckBox*> boxes_;
  bool placed_ = false;
};

}  // namespace vx
