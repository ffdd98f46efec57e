// The pages of the annotation tool (MeasurePanel) and of the information tool (InfoPanel): the
// controls are built into the page widgets of the right panel; Show() sets them from the
// control record (g.UiState.Measure, g.UiState.Information); their clicks go to the tools'
// procedures (tools/annotation_tool.h).
#pragma once

#include "tools/annotation_tool.h"

#include <QWidget>

#include <array>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QWidget;

namespace vx {

class TMeasurePanel : public QObject {
 public:
  // Builds the controls into `page` (the MeasurePanel widget). `note_dialog` answers the
  // background text buttons; it must outlive the panel.
  TMeasurePanel(QWidget* page, const TNoteDialog* note_dialog);
  void Show();

 private:
  QWidget* page_;
  const TNoteDialog* note_dialog_;
  QLabel* hint_ = nullptr;
  std::array<QToolButton*, 9> modes_{};
  QRadioButton* option1_ = nullptr;
  QRadioButton* option2_ = nullptr;
  QWidget* filter_group_ = nullptr;
  std::array<QToolButton*, 6> filters_{};
  std::array<QToolButton*, 4> references_{};
  QCheckBox* show_bounds_ = nullptr;
  QPlainTextEdit* memo_ = nullptr;
  QWidget* background_buttons_ = nullptr;
  QWidget* hot_pick_ = nullptr;
  std::array<QLabel*, 4> readout_text_{};
  std::array<QLabel*, 4> readout_value_{};
  QWidget* result_panel_ = nullptr;
  std::array<QLabel*, 3> results_{};
  QLabel* sel_panel_ = nullptr;
  bool showing_ = false;
};

class TInfoPanel : public QObject {
 public:
  explicit TInfoPanel(QWidget* page);
  void Show();

 private:
  QLabel* sel_panel_ = nullptr;
  QLabel* file_info_ = nullptr;
  std::array<QLabel*, 4> values_{};  // volume, surface, bad edges, facets
  std::array<QLabel*, 3> size_{};
  QLabel* all_shells_ = nullptr;
  QToolButton* prev_shell_ = nullptr;
  QToolButton* next_shell_ = nullptr;
};

}  // namespace vx
