// "Publish 3D-PDF": the options of a 3D-PDF export (language, password, projection, model
// tree, control bar, opening the document afterwards, the default view's background).
#pragma once

#include "app/dialogs/dialog_support.h"
#include "publish/pdf3d/pdf3d_options.h"

#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace vx {

// What the dialog gives the command when "Create File" closed it.
struct TPdf3DDialogResult {
  TSecretText Password;                 // empty unless "Password protected" was ticked
  uint32_t BackgroundColor = 0xC0C0C0;  // $00BBGGRR
  int Language = 0;
  int Orthographic = 0;
  int ControlFlags = 1;
  bool ShowNavigationPanel = true;
  bool OpenAfterCreation = true;
};

// The password typed in the dialog. It lives from the dialog's creation until the command has
// read it (ClearPdfDialogPassword), never beyond one export.
const TSecretText& PdfDialogPassword();
void ClearPdfDialogPassword();

// The swatch of the background button: 20 x 20, a black square with the colour inside it,
// the last row and column left in the transparent colour (red, or white for a red colour),
// whose pixels are transparent.
QImage PdfBackgroundSwatch(uint32_t colour);
// The transparent colour of the swatch of `colour` ($00BBGGRR).
uint32_t PdfSwatchTransparentColour(uint32_t colour);

class TFile_PublishPDFBox : public TVxDialog {
 public:
  explicit TFile_PublishPDFBox(QWidget* parent = nullptr);

  uint32_t BackgroundColor = 0xC0C0C0;

  QComboBox* CB_Language() const { return language_; }
  QPushButton* PDF_Password_Bt() const { return password_button_; }
  QCheckBox* PDF_CB_PW() const { return password_box_; }
  QRadioButton* PDF_Proj_RB1() const { return perspective_; }
  QRadioButton* PDF_Proj_RB2() const { return orthogonal_; }
  QCheckBox* PDF_ShowNP_CB() const { return navigation_; }
  QCheckBox* PDF_AdditionalControls_CB() const { return controls_; }
  QCheckBox* PDF_Open_CB() const { return open_; }
  QToolButton* SpeedButton1() const { return swatch_; }
  QPushButton* Button1() const { return create_; }

  void PDF_Password_BtClick();
  void Button1Click();
  void SpeedButton1Click();
  void ColorDlgNewColor(uint32_t& colour);
  // The choices as the command takes them.
  TPdf3DDialogResult Result() const;

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void DrawSwatch();

  QComboBox* language_ = nullptr;
  QPushButton* password_button_ = nullptr;
  QCheckBox* password_box_ = nullptr;
  QRadioButton* perspective_ = nullptr;
  QRadioButton* orthogonal_ = nullptr;
  QCheckBox* navigation_ = nullptr;
  QCheckBox* controls_ = nullptr;
  QCheckBox* open_ = nullptr;
  QToolButton* swatch_ = nullptr;
  QPushButton* create_ = nullptr;
};

// Shows the dialog with the projection of the main view (perspective or not) and, when "Create
// File" closed it, fills `result`. The dialog is gone when this returns.
bool RunPublishPDFBox(bool perspective, TPdf3DDialogResult& result, QWidget* parent = nullptr);

}  // namespace vx
