// The program's own images and cursors (resources/, served by vexlora.qrc): the tool-bar strip
// of 16 x 16 cells, the cursors installed under fixed numbers, the logo and small bitmaps, and
// the glyphs of the buttons that the main window and two dialogs take from the strip.
//
// Disabled looks are made from the strip: a copy turned grey (offset 20) and then lighter
// (30 percent). Pixels of the key colour $FF00FF and fully transparent pixels stay unchanged.
#pragma once

#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QString>

#include <map>

class QAbstractButton;
class QWidget;

namespace vx {

constexpr QRgb kTransparentKey = 0xFF00FF;
constexpr int kGlyphCell = 16;

// Grey whose channels are min((R + G + B) div 3 + offset, 240); alpha is kept.
QRgb GreyOfColor(QRgb color, int offset);
// Each channel c becomes c + round((255 - c) * p), p = min(percent, 100) / 100, halves to even.
QRgb LightenColor(QRgb color, int percent);
// Apply the filters to every pixel that is neither `transparent` (compared without alpha) nor
// fully transparent. The image is converted to ARGB32 first.
void GreyBitmap(QImage& image, int offset, QRgb transparent);
void LightenBitmap(QImage& image, int percent, QRgb transparent);

// A resource under :/vexlora/, drawn at its own size (or `size`); a null image when missing.
QImage LoadResourceImage(const QString& name, QSize size = QSize());
// The same image drawn again from its resource at twice the pixels, with the grey and lighten
// filters applied to it since, in their order; device pixel ratio 2. A null image for an image
// that was not drawn from a resource.
QImage DoubleDensityImage(const QImage& image);
// Cell `index` of a strip (the square at x = 16 index); a null image past the strip's end.
QImage StripCell(const QImage& strip, int index);
// The cell at twice the pixels (32 x 32, device pixel ratio 2), or a null image.
QImage DoubleDensityCell(const QImage& strip, int index);
// The strip of disabled glyphs: grey with offset 20, then 30 percent lighter.
QImage MakeGreyStrip(const QImage& strip);
// A button icon from cell `index`; with a grey strip its cell is the disabled look, without
// (low-colour display, or glyphs taken straight from the image list) the platform greys it.
// Each look comes at 16 and, for screens scaled to 200 %, at 32 pixels.
QIcon GlyphIcon(const QImage& strip, const QImage* grey_strip, int index);
// An icon of a whole image, with its double-density drawing when it has one.
QIcon ImageIcon(const QImage& image);
void SetSpeedButtonGlyph(QAbstractButton* button, const QImage& strip, const QImage* grey_strip,
                         int index);

struct TResourceImages {
  std::map<int, QCursor> Cursors;  // 11 "MOVE" .. 21 "MOVEANNOTATION"
  QImage Logo;
  QImage ImageListToolBar;    // the strip
  QImage ImageListToolBarGr;  // its grey copy (offset 60) for disabled tool-bar buttons
  QImage CheckedBitmap, UncheckedBitmap;
  QImage Bitmap2D, Bitmap3D, BitmapVideo;
  QImage AngleDirGlyph1, AngleDirGlyph2, AngleDirGlyph3;
  QImage LightSun, LightMask, PickGlyph, ResetShellPanelGlyph;
};

// The images loaded at start; they live until exit.
TResourceImages& ResourceImages();
// The cursor installed under `id`, or the arrow for an unknown id.
QCursor ScreenCursor(int id);

// Start-up: installs the cursors, loads the images (the low-colour path when
// g.Startup.TrueColorDisplay is off: no disabled-image strip), and gives the buttons and images
// found by object name under `main_form` (may be null) their glyphs.
void LoadResourceImages(QWidget* main_form = nullptr);
// The custom-view editor's and the animation dialog's buttons, found by object name.
void LoadCViewEditorGlyphs(QWidget* form);
void LoadAnimationBoxGlyphs(QWidget* form);

}  // namespace vx
