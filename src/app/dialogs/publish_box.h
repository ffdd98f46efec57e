// "Publish File (Vexplay + Data)": what a published viewer (or, greyed where it does not apply,
// a published native file) carries and how the viewer starts with it. The dialog only collects
// and checks; its rules are those of publish/publish_choices.h, and the save dispatcher reads
// the choices back from the TPublishDialogView it was shown with.
#pragma once

#include "app/dialogs/dialog_support.h"
#include "publish/publish_choices.h"

#include <cstdint>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace vx {

class TFile_PublishBox : public TVxDialog {
 public:
  // `view` gives what is loaded and the menu's choices; it outlives the dialog.
  TFile_PublishBox(TPublishDialogView& view, QWidget* parent = nullptr);
  ~TFile_PublishBox() override;

  QComboBox* CB_Language() const { return language_; }
  QCheckBox* Save3D_CB() const { return save3d_; }
  QCheckBox* Save2D_CB() const { return save2d_; }
  QCheckBox* Zip_CB() const { return zip_; }
  QPushButton* Password_Button() const { return password_button_; }
  QLineEdit* ZipName_ED() const { return zip_name_; }
  QCheckBox* IncludeMessage_CB() const { return include_message_; }
  QPushButton* BitBtn_Load() const { return load_; }
  QPlainTextEdit* Message_Memo() const { return memo_; }
  QWidget* OptionPanel() const { return option_panel_; }
  QRadioButton* Icon_RB1() const { return icon_program_; }
  QRadioButton* Icon_RB2() const { return icon_created_; }
  QCheckBox* IconTransparent() const { return icon_transparent_; }
  QLabel* IconImage() const { return icon_image_; }
  QCheckBox* StartcView_CB() const { return start_with_; }
  QComboBox* cViews_CB1() const { return start_list_; }
  QCheckBox* SecureEXE_CB() const { return view_only_; }
  QRadioButton* Shade_RB() const { return shade_; }
  QRadioButton* Shade_Edges_RB() const { return shade_edges_; }
  QRadioButton* RB_SameColor() const { return same_colour_; }
  QRadioButton* RB_BackColor() const { return back_colour_; }
  QRadioButton* RB_None() const { return no_back_faces_; }
  QPushButton* CreateExe_BU_Options() const { return options_button_; }
  QPushButton* BitBtn_CreateFile() const { return create_; }

  void StartcView_CBClick();
  void IncludeMessage_CBClick();
  void BitBtn_LoadClick();
  void Zip_CBClick();
  void Password_ButtonClick();
  void Icon_RB1Click();
  void IconTransparentClick();
  void CreateExe_BU_OptionsClick();
  void BitBtn_CreateFileClick();

  // The icon image of the last "Create Icon" (2216 bytes), empty before.
  const std::vector<uint8_t>& PublishIconImage() const { return icon_bytes_; }
  // The choices into the view (the dispatcher reads them when the dialog closed with OK).
  void StoreChoices() const;

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void FitWidth();

  TPublishDialogView& view_;
  std::string password_;
  std::vector<uint8_t> icon_bytes_;
  QComboBox* language_ = nullptr;
  QLabel* language_label_ = nullptr;
  QCheckBox* save3d_ = nullptr;
  QCheckBox* save2d_ = nullptr;
  QCheckBox* zip_ = nullptr;
  QPushButton* password_button_ = nullptr;
  QLineEdit* zip_name_ = nullptr;
  QCheckBox* include_message_ = nullptr;
  QPushButton* load_ = nullptr;
  QPlainTextEdit* memo_ = nullptr;
  QWidget* option_panel_ = nullptr;
  QGroupBox* icon_group_ = nullptr;
  QRadioButton* icon_program_ = nullptr;
  QRadioButton* icon_created_ = nullptr;
  QCheckBox* icon_transparent_ = nullptr;
  QLabel* icon_image_ = nullptr;
  QCheckBox* start_with_ = nullptr;
  QComboBox* start_list_ = nullptr;
  QCheckBox* view_only_ = nullptr;
  QLabel* view_only_label_ = nullptr;
  QRadioButton* shade_ = nullptr;
  QRadioButton* shade_edges_ = nullptr;
  QRadioButton* same_colour_ = nullptr;
  QRadioButton* back_colour_ = nullptr;
  QRadioButton* no_back_faces_ = nullptr;
  QPushButton* options_button_ = nullptr;
  QPushButton* create_ = nullptr;
};

// Shows the dialog for `view` and, when "Create File" closed it, leaves the choices in it.
// Returns mrOk then, mrCancel otherwise.
int RunPublishBox(TPublishDialogView& view);

}  // namespace vx
