// TCaptionPanel: a panel with a painted caption bar along its top edge (a coloured strip, an
// optional glyph from an image strip, the caption text, an optional engraved line). The bar can
// let the user drag the panel (Moveable) or fold it to its bar by a double click
// (AllowMinimize); the two switches and an alignment other than none exclude each other.
#pragma once

#include <QColor>
#include <QFrame>
#include <QImage>
#include <QRect>
#include <QString>

namespace vx {

class TCaptionPanel;

enum class TGlyphPos { gpLeft, gpRight };
enum class TPanelAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// The small-caption height the bar's default height is based on.
inline constexpr int kSmallCaptionHeight = 17;

// Glyphs: square cells of CellWidth x CellHeight side by side in Strip.
struct TImageStrip {
  QImage Strip;
  int CellWidth = 16, CellHeight = 16;
  int Count() const { return CellWidth > 0 ? Strip.width() / CellWidth : 0; }
};

// The caption bar's look. Every setter stores the value and repaints the owning panel.
class TTitle {
 public:
  explicit TTitle(TCaptionPanel* owner);
  QColor BGColor() const { return bg_; }
  QColor TextColor() const { return text_; }
  TGlyphPos GlyphPos() const { return glyph_pos_; }
  int Height() const { return height_; }
  int GlyphDistanceHor() const { return glyph_dist_; }
  int TextDistanceHor() const { return text_dist_; }
  bool ButtonLine() const { return button_line_; }
  const TImageStrip* ImageList() const { return images_; }  // not owned; may be null
  int Index() const { return index_; }
  void SetBGColor(QColor c);
  void SetTextColor(QColor c);
  void SetGlyphPos(TGlyphPos p);
  void SetHeight(int h);
  void SetGlyphDistanceHor(int d);
  void SetTextDistanceHor(int d);
  void SetButtonLine(bool on);
  void SetImageList(const TImageStrip* images);
  void SetIndex(int index);

 private:
  void Changed();
  TCaptionPanel* owner_;
  QColor bg_ = Qt::white;
  QColor text_;
  TGlyphPos glyph_pos_ = TGlyphPos::gpRight;
  int height_ = kSmallCaptionHeight + 6;
  int glyph_dist_ = 10;
  int text_dist_ = 10;
  bool button_line_ = true;
  const TImageStrip* images_ = nullptr;
  int index_ = 0;
};

// Where the bar's parts go for a panel of the given width and a font of the given height.
struct TCaptionLayout {
  bool GlyphShown = false;
  int GlyphX = 0, GlyphY = 0;
  int TextX = 0, TextY = 0;
};
TCaptionLayout CaptionBarLayout(const TTitle& title, int panel_width, int font_height);

class TCaptionPanel : public QFrame {
  Q_OBJECT

 public:
  explicit TCaptionPanel(QWidget* parent = nullptr);
  ~TCaptionPanel() override;

  TTitle& Title() { return *title_; }
  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  bool Moveable() const { return moveable_; }
  bool AllowMinimize() const { return allow_minimize_; }
  TPanelAlign AlignPanel() const { return align_; }
  void SetMoveable(bool on);
  void SetAllowMinimize(bool on);
  void SetAlignPanel(TPanelAlign align);
  QRect RestoreRect() const { return restore_; }
  void SetRestoreRect(const QRect& r) {
    restore_ = r;
    restore_set_ = true;
  }
  QWidget* CaptionBar() const { return bar_; }
  // The caption bar's double click: folds the panel to its bar or returns it (see header).
  void CaptionDoubleClicked();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  friend class TTitle;
  friend class TFakeCaption;
  void TitleChanged();
  void PaintCaption(QWidget* target);

  TTitle* title_;
  QWidget* bar_;
  QString caption_;
  bool moveable_ = false;
  bool allow_minimize_ = false;
  TPanelAlign align_ = TPanelAlign::alNone;
  QRect restore_;
  bool restore_set_ = false;
};

}  // namespace vx
