// "Print" and "Create Picture": one dialog with a live preview. A template lays the page or
// picture out in one, two or four views (landscape or portrait, optionally with free space
// under the views); each view is drawn off-screen into the preview, and on OK the same layout is
// rendered at full size into a JPEG, bitmap or icon file, or onto the printer's page.
//
// What the dialog decides without widgets is app/export_preview_rules.h; the layouts and
// renderings are publish/picture/. Printing goes to the program's printer (app/print_target.h).
// In the 2D view the 2D templates apply; a 2D print of the current view is drawn as the
// drawing's lines (app/canvas_2d.h) with a pen width per drawing colour (the pen map).
// While the output is rendered the buttons make way for "Working on Image"; when a rendering
// fails nothing is written or printed and the buttons come back.
#pragma once

#include "app/dialogs/dialog_support.h"
#include "app/export_preview_rules.h"
#include "publish/picture/picture_layout.h"

#include <QImage>
#include <QPageSize>

#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPainter;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QToolButton;

namespace vx {

struct TLayoutJob;
struct TPictureViews;

class TExportPreviewBox : public TVxDialog {
 public:
  explicit TExportPreviewBox(TExportMode mode, QWidget* parent = nullptr);
  ~TExportPreviewBox() override;

  TExportMode Mode() const { return mode_; }
  // The preview as last drawn (the views' part of the panel), and the picture size chosen now
  // (portrait templates swapped).
  const QImage& PreviewPicture() const { return preview_image_; }
  TPictureSize PictureSize() const;
  // The printer's metrics as last read.
  const TPrinterMetrics& PrinterMetrics() const { return metrics_; }
  float PictureZoom() const { return picture_zoom_; }
  // The pen width of each drawing colour of a 2D print, in thousandths of a millimetre.
  const std::vector<int>& PenMap() const { return pen_map_; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void BuildControls();
  void FillViewLists();
  // The handlers of the controls; `preview`: the preview follows (code changes them quietly).
  void TemplateChanged(bool preview);
  void PictureTypeChanged();
  void ResolutionClicked();
  void WidthChanged();
  void AspectClicked();
  void ZoomModeClicked(int mode);
  void ZoomArrow(bool widen);
  void DrawPreviewImage();
  void OkClicked();
  void CreatePicture();
  void CreateIcon();
  void Print();
  // Printing.
  void ReadPrinterProperties();
  void GetPaperNameAndColor();
  void SetPrinterPageSizeAndReadProperties(int paper_index);
  void PrinterChanged();
  void PrinterSetup();
  // The pen map of a 2D print.
  void UpdatePenMap();
  void PenMapClicked();
  void PenWidthEntered();
  // The drawing's lines on a page of width x height pixels (the sheet).
  bool DrawDrawingLines(QPainter& painter, int width, int height, bool black_lines) const;
  void PrintDrawingLines();

  // The state of the controls as the renderings take it.
  TExportChoice Choice() const;
  TPictureViews Views() const;
  const TPictureTemplate* Template() const;
  int IconSize() const;
  int IconFlags() const;
  bool FileInfoFlag() const;
  // The save dialog of a picture: false when cancelled. `icon` offers the icon file.
  bool AskTarget(bool icon, std::string& path, int& filter);
  // The buttons make way for the work, and come back after it.
  void ShowWorking(bool working);
  void Relayout();

  TExportMode mode_;
  bool templates_2d_ = false;  // the window shows the 2D view
  bool print_2d_ = false;      // a print of the 2D view
  std::vector<int> pen_map_;   // per drawing colour (entry 0 carries none)
  float picture_zoom_ = 1;
  bool lock_preview_ = true;
  bool target_ready_ = false;
  int last_template_ = 0;  // the template list's entry before the icon list replaced it
  TPrinterMetrics metrics_;
  std::vector<QPageSize> page_sizes_;
  QImage preview_image_;

  QGroupBox* template_group_ = nullptr;
  QComboBox* templates_ = nullptr;
  QLabel* info_[3] = {};
  QLabel* sketch_ = nullptr;
  QGroupBox* printer_group_ = nullptr;
  QComboBox* printers_ = nullptr;
  QComboBox* paper_ = nullptr;
  QPushButton* printer_setup_ = nullptr;
  QLabel* colour_mode_ = nullptr;
  QLabel* colour_mode2_ = nullptr;
  QGroupBox* zoom_group_ = nullptr;
  QRadioButton* zoom_radio_[3] = {};
  QComboBox* scale_list_ = nullptr;
  QComboBox* units_list_ = nullptr;
  QGroupBox* picture_group_ = nullptr;
  QComboBox* picture_type_ = nullptr;
  QButtonGroup* resolutions_ = nullptr;
  QWidget* resolution_box_ = nullptr;
  QGroupBox* custom_size_ = nullptr;
  QSpinBox* width_ = nullptr;
  QSpinBox* height_ = nullptr;
  QCheckBox* keep_aspect_ = nullptr;
  QLabel* size_label_ = nullptr;
  QCheckBox* anti_alias_ = nullptr;
  QCheckBox* white_background_ = nullptr;
  QCheckBox* file_info_ = nullptr;
  QCheckBox* black_lines_ = nullptr;
  QGroupBox* pen_group_ = nullptr;
  QListWidget* pen_list_ = nullptr;
  QLabel* colour_panel_ = nullptr;
  QLineEdit* pen_width_ = nullptr;
  QGroupBox* views_group_ = nullptr;
  QComboBox* view_lists_[4] = {};
  QWidget* preview_area_ = nullptr;
  QWidget* preview_panel_ = nullptr;
  QLabel* preview_label_ = nullptr;
  QSlider* shift_h_ = nullptr;
  QSlider* shift_v_ = nullptr;
  QWidget* zoom_arrows_ = nullptr;
  QLabel* zoom_label_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* abort_ = nullptr;
  QLabel* working1_ = nullptr;
  QLabel* working2_ = nullptr;
};

}  // namespace vx
