// The start dialog of a published file ("User Message").
#pragma once

#include <QDialog>

#include <string>

class QCheckBox;

namespace vx {

// "User Message": the start dialog of a published file. The message is shown as plain text.
class TStartExeBox : public QDialog {
 public:
  // viewer: the program runs as the viewer of its own carried data.
  TStartExeBox(const std::string& message, bool viewer, QWidget* parent = nullptr);
  bool UseHardwareAcceleration() const;
  void SetHardwareAcceleration(bool on);  // the box's state (viewer only)

 private:
  QCheckBox* hw_ = nullptr;
};

}  // namespace vx
