#include "app/resource_images.h"

#include "model/globals.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QWidget>

#include <algorithm>
#include <map>

// The resource file is compiled into the static library; it must be registered by name.
static void InitVexloraResources() { Q_INIT_RESOURCE(vexlora); }

namespace vx {

// ---- Filters ----

QRgb GreyOfColor(QRgb color, int offset) {
  int grey = (qRed(color) + qGreen(color) + qBlue(color)) / 3 + offset;
  grey = std::clamp(grey, 0, 240);
  return qRgba(grey, grey, grey, qAlpha(color));
}

namespace {

// c + round((255 - c) * percent / 100) in whole numbers, halves to the even neighbour.
int LightenChannel(int c, int percent) {
  int num = (255 - c) * percent;
  int q = num / 100, r = num % 100;
  if (r > 50 || (r == 50 && (q & 1))) ++q;
  return std::min(255, c + q);
}

bool IsKeyPixel(QRgb p, QRgb transparent) {
  return qAlpha(p) == 0 || (p & 0xFFFFFF) == (transparent & 0xFFFFFF);
}

template <class F>
void FilterImage(QImage& image, QRgb transparent, F filter) {
  if (image.format() != QImage::Format_ARGB32) image = image.convertToFormat(QImage::Format_ARGB32);
  // Runs of equal pixels are common in glyphs: convert each colour once.
  QRgb last_in = 0, last_out = 0;
  bool have_last = false;
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      QRgb p = row[x];
      if (IsKeyPixel(p, transparent)) continue;
      if (!have_last || p != last_in) {
        last_in = p;
        last_out = filter(p);
        have_last = true;
      }
      row[x] = last_out;
    }
  }
}

// An image drawn from a resource carries the resource's name and, in order, the filters applied
// to it since (QImage text entries travel with copies), so that the same image can be drawn
// again at twice the pixels for screens scaled to 200 %.
const QString kSourceKey = QStringLiteral("vx-source");
const QString kFiltersKey = QStringLiteral("vx-filters");

void NoteFilter(QImage& image, const char* filter, int amount, QRgb transparent) {
  if (image.text(kSourceKey).isEmpty()) return;
  image.setText(kFiltersKey, image.text(kFiltersKey) + QStringLiteral("%1 %2 %3;")
                                                           .arg(QLatin1String(filter))
                                                           .arg(amount)
                                                           .arg(transparent & 0xFFFFFF, 6, 16));
}

QImage RenderResource(const QString& name, QSize size) {
  InitVexloraResources();
  QSvgRenderer renderer(QStringLiteral(":/vexlora/") + name);
  if (!renderer.isValid()) return QImage();
  if (!size.isValid()) size = renderer.defaultSize();
  QImage image(size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter);
  painter.end();
  image.setText(kSourceKey, name);
  return image;
}

}  // namespace

QRgb LightenColor(QRgb color, int percent) {
  int p = std::clamp(percent, 0, 100);
  return qRgba(LightenChannel(qRed(color), p), LightenChannel(qGreen(color), p),
               LightenChannel(qBlue(color), p), qAlpha(color));
}

void GreyBitmap(QImage& image, int offset, QRgb transparent) {
  FilterImage(image, transparent, [offset](QRgb p) { return GreyOfColor(p, offset); });
  NoteFilter(image, "grey", offset, transparent);
}

void LightenBitmap(QImage& image, int percent, QRgb transparent) {
  FilterImage(image, transparent, [percent](QRgb p) { return LightenColor(p, percent); });
  NoteFilter(image, "lighten", percent, transparent);
}

// ---- Images ----

QImage LoadResourceImage(const QString& name, QSize size) { return RenderResource(name, size); }

QImage DoubleDensityImage(const QImage& image) {
  const QString source = image.text(kSourceKey);
  if (source.isEmpty() || image.isNull()) return QImage();
  const QString filters = image.text(kFiltersKey);
  // Strips are asked for once per button: keep each drawing.
  static std::map<QString, QImage> drawn;
  const QString key =
      QStringLiteral("%1 %2x%3 %4").arg(source).arg(image.width()).arg(image.height()).arg(filters);
  auto it = drawn.find(key);
  if (it != drawn.end()) return it->second;
  QImage out = RenderResource(source, image.size() * 2);
  for (const QString& step : filters.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QStringList f = step.split(QLatin1Char(' '));
    if (f.size() != 3) return QImage();
    const int amount = f[1].toInt();
    const QRgb transparent = f[2].toUInt(nullptr, 16);
    if (f[0] == QLatin1String("grey")) {
      GreyBitmap(out, amount, transparent);
    } else if (f[0] == QLatin1String("lighten")) {
      LightenBitmap(out, amount, transparent);
    } else {
      return QImage();
    }
  }
  out.setDevicePixelRatio(2);
  return drawn.emplace(key, out).first->second;
}

QImage StripCell(const QImage& strip, int index) {
  if (index < 0 || (index + 1) * kGlyphCell > strip.width()) return QImage();
  return strip.copy(index * kGlyphCell, 0, kGlyphCell, kGlyphCell);
}

QImage DoubleDensityCell(const QImage& strip, int index) {
  if (index < 0 || (index + 1) * kGlyphCell > strip.width()) return QImage();
  const QImage twice = DoubleDensityImage(strip);
  if (twice.isNull()) return QImage();
  QImage cell = twice.copy(index * 2 * kGlyphCell, 0, 2 * kGlyphCell, 2 * kGlyphCell);
  cell.setDevicePixelRatio(2);
  return cell;
}

QImage MakeGreyStrip(const QImage& strip) {
  QImage grey = strip;
  GreyBitmap(grey, 20, kTransparentKey);
  LightenBitmap(grey, 30, kTransparentKey);
  return grey;
}

QIcon GlyphIcon(const QImage& strip, const QImage* grey_strip, int index) {
  QIcon icon;
  QImage cell = StripCell(strip, index);
  if (cell.isNull()) return icon;
  auto add = [&icon, index](const QImage& from, QIcon::Mode mode) {
    icon.addPixmap(QPixmap::fromImage(StripCell(from, index)), mode);
    const QImage twice = DoubleDensityCell(from, index);
    if (!twice.isNull()) icon.addPixmap(QPixmap::fromImage(twice), mode);
  };
  add(strip, QIcon::Normal);
  if (grey_strip) add(*grey_strip, QIcon::Disabled);
  return icon;
}

QIcon ImageIcon(const QImage& image) {
  QIcon icon(QPixmap::fromImage(image));
  const QImage twice = DoubleDensityImage(image);
  if (!twice.isNull()) icon.addPixmap(QPixmap::fromImage(twice));
  return icon;
}

void SetSpeedButtonGlyph(QAbstractButton* button, const QImage& strip, const QImage* grey_strip,
                         int index) {
  if (!button) return;
  button->setIcon(GlyphIcon(strip, grey_strip, index));
  button->setIconSize(QSize(kGlyphCell, kGlyphCell));
}

// ---- Start-up ----

namespace {

struct TCursorResource {
  int Id;
  const char* Name;
  int HotX, HotY;  // in the 32 x 32 drawing
};
constexpr TCursorResource kCursors[] = {
    {11, "MOVE", 16, 16},      {12, "ROTATE", 16, 16},       {13, "ZOOM", 13, 13},
    {14, "MEASURE_1", 16, 16}, {15, "ZOOMWIN", 3, 3},        {16, "PICK1", 2, 2},
    {17, "INDICATESEC", 2, 2}, {18, "RPMOVE", 16, 16},       {19, "RPROT", 16, 16},
    {20, "PICKTEXT", 2, 2},    {21, "MOVEANNOTATION", 2, 2},
};

struct TButtonGlyph {
  const char* Name;
  int Cell;
};

// Buttons with a disabled look of their own (step 5 of the start-up).
constexpr TButtonGlyph kGreyedButtons[] = {
    {"MoveBitBtnUndo", 144},
    {"RotBitBtnUndo", 144},
    {"ScaleBitBtnUndo", 144},
    {"MirrorBitBtnUndo", 144},
    {"DragNTransBitBtnUndo", 144},
    {"ExplodeBitBtnUndo", 144},
    {"RP_Undo", 144},
    {"Place_Undo", 144},
    {"cViews_MasterView", 145},
    {"cViews_Save", 146},
    {"cViews_Delete", 147},
    {"cViews_PrevView", 123},
    {"Place_Align_SB1", 148},
    {"Place_Align_SB2", 149},
    {"RP_AutoPos", 160},
    {"Dim_SB1", 150},
    {"Dim_SB3", 152},
    {"Dim_SB4", 153},
    {"Dim_SB5", 155},
    {"Dim_SB6", 154},
    {"Dim_SB7", 156},
    {"Dim_SB8", 157},
    {"Dim_SB9", 158},
    {"Dim_SB10", 159},
    {"ChangeColor_BitBtn", 99},
    {"D2D_Show_Hide", 122},
    {"D2D_ChangeText_cancel", 102},
    {"D2D_BitBtn_Delete", 102},
    {"D2D_BitBtn_Color", 99},
    {"Dim_Filter_SB1", 134},
    {"Dim_Filter_SB2", 135},
    {"Dim_Filter_SB3", 137},
    {"Dim_Filter_SB4", 136},
    {"Dim_Filter_SB5", 139},
    {"Dim_Filter_SB6", 138},
    {"Dim_Filter_SB7", 143},
    {"Dim_Filter_SB8", 140},
    {"Dim_Filter_SB9", 141},
    {"Dim_Filter_SB10", 142},
    {"SecOnOff", 162},
};

// Buttons that take their glyph straight from the image list (step 6).
constexpr TButtonGlyph kPlainButtons[] = {
    {"RP_DialogMove", 48},         {"Place_DialogMove", 48},   {"RP_DialogRotate", 49},
    {"Place_DialogRotate", 49},    {"RP_DialogScale", 50},     {"Place_DialogScale", 50},
    {"RP_DialogMirror", 51},       {"Place_DialogMirror", 51}, {"RP_DragNTrans", 52},
    {"Place_DragNTrans", 52},      {"Explode_SB1", 48},        {"Explode_SB2", 49},
    {"Explode_SB3", 76},           {"Explode_SB4", 77},        {"Explode_SB5", 56},
    {"DragNTrans_SB1", 48},        {"DragNTrans_SB2", 49},     {"DragNTrans_SB3", 56},
    {"D2D_ChangeText_ok", 90},     {"D2D_BitBtn_Move", 48},    {"D2D_BitBtn_Scale", 50},
    {"D2D_BitBtn_Text", 62},       {"D2D_BitBtn_Select", 59},  {"D2D_BitBtn_DeSelect", 60},
    {"D2D_BitBtn_Resolution", 61},
};
constexpr int kRepairCells[6] = {117, 116, 118, 119, 120, 121};

constexpr TButtonGlyph kCViewEditorButtons[] = {
    {"CVED_BitBtnRename", 132},
    {"CVED_BitBtnDelete", 102},
    {"CVED_BitBtnUp", 130},
    {"CVED_BitBtnDown", 131},
};

constexpr TButtonGlyph kAnimationBoxButtons[] = {
    {"BitBtn_New", 0},      {"BitBtn_AVI", 74},   {"BitBtn_Delete", 102}, {"BitBtn_Add", 127},
    {"BitBtn_Remove", 128}, {"BitBtn_Up", 130},   {"BitBtn_Down", 131},   {"Play_BitBtn", 129},
    {"BitBtn_Rename", 132}, {"BitBtn_Copy", 133},
};

const char* const kPickButtons[] = {"Place_PickSel", "Info_PickSel",      "Dim_PickSel",
                                    "Angle_PickSel", "Info_PickSelShell", "RP_PickSel",
                                    "Wall_AtPoint"};

QAbstractButton* FindButton(QWidget* form, const QString& name) {
  return form ? form->findChild<QAbstractButton*>(name) : nullptr;
}

// The strip and its disabled copy as the glyph loaders use them; no disabled copy on a
// low-colour display, where the platform's own greying is used.
struct TGlyphStrips {
  QImage Strip;
  QImage Grey;
  const QImage* GreyOrNull() const { return Grey.isNull() ? nullptr : &Grey; }
};

TGlyphStrips LoadGlyphStrips() {
  TGlyphStrips s;
  s.Strip = LoadResourceImage(QStringLiteral("Toolbar_256"));
  if (g.Startup.TrueColorDisplay) s.Grey = MakeGreyStrip(s.Strip);
  return s;
}

void ApplyGlyphs(QWidget* form, const TGlyphStrips& strips, const TButtonGlyph* table, size_t n,
                 bool greyed) {
  for (size_t i = 0; i < n; ++i) {
    SetSpeedButtonGlyph(FindButton(form, table[i].Name), strips.Strip,
                        greyed ? strips.GreyOrNull() : nullptr, table[i].Cell);
  }
}

void SetLabelImage(QWidget* form, const char* name, const QImage& image) {
  if (!form) return;
  if (auto* label = form->findChild<QLabel*>(QString::fromLatin1(name))) {
    label->setPixmap(QPixmap::fromImage(image));
  }
}

// A 24-bit copy of a cell, its transparent pixels on the button face colour.
QImage OpaqueCell(const QImage& strip, int index) {
  QImage cell = StripCell(strip, index);
  QImage out(kGlyphCell, kGlyphCell, QImage::Format_RGB888);
  out.fill(QColor(240, 240, 240));
  QPainter painter(&out);
  painter.drawImage(0, 0, cell);
  return out;
}

}  // namespace

TResourceImages& ResourceImages() {
  static TResourceImages images;
  return images;
}

QCursor ScreenCursor(int id) {
  const auto& cursors = ResourceImages().Cursors;
  auto it = cursors.find(id);
  return it == cursors.end() ? QCursor(Qt::ArrowCursor) : it->second;
}

void LoadResourceImages(QWidget* main_form) {
  TResourceImages& r = ResourceImages();
  for (const auto& c : kCursors) {
    QImage image = LoadResourceImage(QString::fromLatin1(c.Name), QSize(32, 32));
    r.Cursors[c.Id] = QCursor(QPixmap::fromImage(image), c.HotX, c.HotY);
  }

  r.LightSun = LoadResourceImage(QStringLiteral("LightSun"));
  r.LightMask = LoadResourceImage(QStringLiteral("LightMask"));
  SetLabelImage(main_form, "Image4", r.LightSun);
  SetLabelImage(main_form, "Light_SunMask", r.LightMask);
  r.PickGlyph = LoadResourceImage(QStringLiteral("SL_Pick_16"));
  for (const char* name : kPickButtons) {
    if (auto* b = FindButton(main_form, QString::fromLatin1(name))) {
      b->setIcon(ImageIcon(r.PickGlyph));
    }
  }
  r.ResetShellPanelGlyph = LoadResourceImage(QStringLiteral("ResetShellPanel"));
  if (auto* b = FindButton(main_form, QStringLiteral("RightPanelChangeSize_SB"))) {
    b->setIcon(ImageIcon(r.ResetShellPanelGlyph));
  }

  r.Logo = LoadResourceImage(QStringLiteral("VEXLORA_LOGO_256"));
  SetLabelImage(main_form, "LogoImage", r.Logo);
  r.ImageListToolBar = LoadResourceImage(QStringLiteral("Toolbar_256"));
  r.ImageListToolBarGr = QImage();
  if (g.Startup.TrueColorDisplay) {
    r.ImageListToolBarGr = r.ImageListToolBar;
    GreyBitmap(r.ImageListToolBarGr, 60, kTransparentKey);
  }
  r.CheckedBitmap = LoadResourceImage(QStringLiteral("bmp_checked_16"));
  r.UncheckedBitmap = LoadResourceImage(QStringLiteral("bmp_unchecked_16"));
  r.Bitmap2D = LoadResourceImage(QStringLiteral("2D"));
  r.Bitmap3D = LoadResourceImage(QStringLiteral("3D"));
  r.BitmapVideo = LoadResourceImage(QStringLiteral("Video"));

  TGlyphStrips strips = LoadGlyphStrips();
  ApplyGlyphs(main_form, strips, kGreyedButtons, std::size(kGreyedButtons), true);
  ApplyGlyphs(main_form, strips, kPlainButtons, std::size(kPlainButtons), false);
  for (int i = 0; i < 6; ++i) {
    for (const char* prefix : {"REP_DEL_SB", "REP_Norm_SB", "Color_SB"}) {
      QString name = QString::fromLatin1(prefix) + QString::number(i + 1);
      SetSpeedButtonGlyph(FindButton(main_form, name), strips.Strip, nullptr, kRepairCells[i]);
    }
  }
  r.AngleDirGlyph1 = OpaqueCell(r.ImageListToolBar, 113);
  r.AngleDirGlyph2 = OpaqueCell(r.ImageListToolBar, 114);
  r.AngleDirGlyph3 = OpaqueCell(r.ImageListToolBar, 115);
}

void LoadCViewEditorGlyphs(QWidget* form) {
  TGlyphStrips strips = LoadGlyphStrips();
  ApplyGlyphs(form, strips, kCViewEditorButtons, std::size(kCViewEditorButtons), true);
}

void LoadAnimationBoxGlyphs(QWidget* form) {
  TGlyphStrips strips = LoadGlyphStrips();
  ApplyGlyphs(form, strips, kAnimationBoxButtons, std::size(kAnimationBoxButtons), true);
}

}  // namespace vx
