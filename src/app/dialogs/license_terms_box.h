// The licence-terms box of Help > License Terms.
#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace vx {

// The licence terms of the program, from the resource "LicenseRes".
class TLicenseTermsBox : public QDialog {
 public:
  explicit TLicenseTermsBox(QWidget* parent = nullptr);
  QString Terms() const;

 private:
  QPlainTextEdit* memo_;
};
// The licence terms text shipped with the program.
QString LicenseTermsText();

}  // namespace vx
