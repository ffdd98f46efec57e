// "Animation": animations made, copied, renamed and deleted; their key frames built from the
// custom views (filtered by projection), reordered and timed; a thumbnail of each key frame; a
// preview played into the small picture; and the animation written as an AVI film at 25 frames
// a second, at the size "Resolution" steps through. The work is done by elements/animations.h
// and the film writer; the dialog shows it and forwards the user's choices.
#pragma once

#include "app/dialogs/dialog_support.h"
#include "publish/avi/avi_writer.h"

#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSlider;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vx {

struct TOffscreenImage;

class TAnimationBox : public TVxDialog {
 public:
  explicit TAnimationBox(QWidget* parent = nullptr);

  int FilmWidth() const { return film_width_; }
  int FilmHeight() const { return film_height_; }
  // The most bytes a film may take (the writer's limit unless changed).
  uint64_t MaxFilmBytes = kAviMaxFilmBytes;
  // The current animation (-1: none).
  int Current() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void UpdateNames(int index);
  void UpdateList(int select_row);
  void CheckState();
  void ApplyFilter();
  void DrawcView(int view);
  void ShowPicture(const TOffscreenImage& picture);
  void ShowTotal();
  void NewClick(bool copy);
  void RenameClick();
  void DeleteClick();
  void AddClick();
  void RemoveClick();
  void MoveClick(int delta);
  void TimeEdited(QTreeWidgetItem* item);
  void PlayClick();
  void ExportClick();
  void ResolutionClick();
  // The film's name from the save dialog (asking before an existing file is replaced); empty
  // when cancelled.
  std::string AskFilmName();
  void SetBusy(bool busy);

  QComboBox* names_;
  QToolButton *new_, *copy_, *rename_, *delete_;
  QTreeWidget* keys_;
  QToolButton *add_, *remove_, *up_, *down_;
  QSlider* track_;
  QLabel* total_;
  QLabel* preview_;
  QComboBox* filter_;
  QListWidget* views_;
  QGroupBox* export_group_;
  QPushButton* resolution_;
  QLabel* resolution_label_;
  QToolButton* play_;
  QPushButton* avi_;
  QProgressBar* progress_;
  QLabel* progress_label_;
  QPushButton* ok_;
  std::vector<int> filtered_views_;  // per row of the view list its custom view
  std::vector<int> key_rows_;        // per row of the key-frame list its view
  int film_width_, film_height_;
  bool filling_ = false;
  bool running_ = false;  // a preview or a film plays
};

// Tools > Animation: the element list's page, then the dialog, modally.
void ShowAnimationBox(QWidget* parent);

}  // namespace vx
