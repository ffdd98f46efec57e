#include "app/glyph_outlines.h"

#include <QFontMetricsF>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QPainterPath>

#include <cmath>

namespace vx {
namespace {

// Em height of the fonts the outlines are taken from: large, so that the outlines are the
// font's own and not fitted to a pixel grid; everything is divided by it.
constexpr int kEmPixels = 1024;
constexpr double kChordDeviation = 0.005;  // em
constexpr int kDiameterGlyph = 198;
constexpr char32_t kDiameterSign = 0x2205;  // EMPTY SET, the symbol font's glyph 198

using TPoint2 = std::array<double, 2>;

double DistanceToLine(const TPoint2& p, const TPoint2& a, const TPoint2& b) {
  const double dx = b[0] - a[0], dy = b[1] - a[1];
  const double len = std::hypot(dx, dy);
  if (len < 1e-12) return std::hypot(p[0] - a[0], p[1] - a[1]);
  return std::fabs((p[0] - a[0]) * dy - (p[1] - a[1]) * dx) / len;
}

// Appends the cubic's points after p0 (p0 itself is already there). The curve lies in the hull
// of its control points, so control points within the tolerance of the chord bound the error.
void FlattenCubic(const TPoint2& p0, const TPoint2& p1, const TPoint2& p2, const TPoint2& p3,
                  double tolerance, int depth, std::vector<TPoint2>& out) {
  if (depth >= 16 ||
      (DistanceToLine(p1, p0, p3) <= tolerance && DistanceToLine(p2, p0, p3) <= tolerance)) {
    out.push_back(p3);
    return;
  }
  auto mid = [](const TPoint2& a, const TPoint2& b) {
    return TPoint2{(a[0] + b[0]) / 2, (a[1] + b[1]) / 2};
  };
  const TPoint2 a = mid(p0, p1), b = mid(p1, p2), c = mid(p2, p3);
  const TPoint2 ab = mid(a, b), bc = mid(b, c), m = mid(ab, bc);
  FlattenCubic(p0, a, ab, m, tolerance, depth + 1, out);
  FlattenCubic(m, bc, c, p3, tolerance, depth + 1, out);
}

void CloseContour(std::vector<TPoint2>& contour, TGlyphOutline& out) {
  if (contour.size() > 1 && contour.front() == contour.back()) contour.pop_back();
  if (contour.size() >= 3) out.Contours.push_back(std::move(contour));
  contour.clear();
}

QString CharText(char32_t c) { return QString::fromUcs4(&c, 1); }

// Outline and metrics of one character of `font`; false when the font lacks it.
bool CharOutline(const QFont& font, char32_t c, bool draw, TGlyphOutline& out) {
  out = TGlyphOutline();
  const QFontMetricsF metrics(font);
  if (draw && !metrics.inFontUcs4(c)) return false;
  const QString text = CharText(c);
  const double advance = metrics.horizontalAdvance(text);
  out.Metrics.CellIncX = std::isfinite(advance) && advance > 0 ? advance / kEmPixels : 0;
  if (!draw) return true;
  QPainterPath path;
  path.addText(QPointF(0, 0), font, text);
  PathToGlyphOutline(path, kEmPixels, kChordDeviation, out);
  // Font outlines are made for the non-zero rule; the text path's odd-even rule would open the
  // overlap of a glyph built from overlapping parts.
  out.NonZeroWinding = true;
  if (!out.Contours.empty()) {
    const QRectF box = path.boundingRect();
    out.Metrics.BlackBoxX = static_cast<float>(box.width() / kEmPixels);
    out.Metrics.BlackBoxY = static_cast<float>(box.height() / kEmPixels);
    out.Metrics.OriginX = static_cast<float>(box.left() / kEmPixels);
    out.Metrics.OriginY = static_cast<float>(-box.top() / kEmPixels);
  }
  return true;
}

QFont OutlineFont(int weight) {
  // "Arial" where it is installed; elsewhere fontconfig substitutes the machine's sans font
  // (Liberation Sans where present, else DejaVu Sans), which the style hint asks for as well.
  QFont font(QStringLiteral("Arial"));
  font.setStyleHint(QFont::SansSerif);
  font.setWeight(static_cast<QFont::Weight>(weight));
  font.setPixelSize(kEmPixels);
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setKerning(false);
  return font;
}

}  // namespace

void PathToGlyphOutline(const QPainterPath& path, double em, double deviation, TGlyphOutline& out) {
  out.Contours.clear();
  out.NonZeroWinding = path.fillRule() == Qt::WindingFill;
  if (!(em > 0)) return;
  auto at = [&](int i) {
    const QPainterPath::Element& e = path.elementAt(i);
    return TPoint2{e.x / em, -e.y / em};
  };
  std::vector<TPoint2> contour;
  const int count = path.elementCount();
  for (int i = 0; i < count; ++i) {
    const QPainterPath::Element& e = path.elementAt(i);
    switch (e.type) {
      case QPainterPath::MoveToElement:
        CloseContour(contour, out);
        contour.push_back(at(i));
        break;
      case QPainterPath::LineToElement:
        if (contour.empty()) contour.push_back({0, 0});
        contour.push_back(at(i));
        break;
      case QPainterPath::CurveToElement:
        if (i + 2 < count) {
          if (contour.empty()) contour.push_back({0, 0});
          const TPoint2 p0 = contour.back();
          FlattenCubic(p0, at(i), at(i + 1), at(i + 2), deviation, 0, contour);
          i += 2;
        }
        break;
      case QPainterPath::CurveToDataElement:
        break;  // consumed with its curve
    }
  }
  CloseContour(contour, out);
}

TQtGlyphOutlines::TQtGlyphOutlines()
    : text_font_(OutlineFont(QFont::Normal)), symbol_font_(OutlineFont(QFont::Bold)) {}

bool TQtGlyphOutlines::TextGlyph(int code, TGlyphOutline& out) const {
  if (code < 0 || code > 254) return false;  // 255 has a list but no glyph
  std::optional<TGlyphOutline>& cached = text_cache_[code];
  if (!cached) {
    const char32_t c = AnsiToUnicode(code);
    // Control codes (and the five codes Windows-1252 leaves undefined) draw nothing.
    const bool draw = !(c < 0x20 || (c >= 0x7F && c <= 0x9F));
    TGlyphOutline outline;
    if (!CharOutline(text_font_, c, draw, outline)) return false;
    cached = std::move(outline);
  }
  out = *cached;
  return true;
}

bool TQtGlyphOutlines::SymbolGlyph(int index, TGlyphOutline& out) const {
  // No font of the symbol encoding is at hand: its glyph 198 is the empty-set sign, which
  // serves as the diameter sign, taken from the bold sans font by its Unicode character.
  if (index != kDiameterGlyph) return false;
  if (!diameter_cache_) {
    TGlyphOutline outline;
    if (!CharOutline(symbol_font_, kDiameterSign, true, outline)) return false;
    diameter_cache_ = std::move(outline);
  }
  out = *diameter_cache_;
  return true;
}

const TQtGlyphOutlines& AppGlyphOutlines() {
  static const TQtGlyphOutlines* outlines = new TQtGlyphOutlines();  // lives to the end
  return *outlines;
}

void BuildPanelFontLists(QOpenGLWidget* panel) {
  SetGlyphOutlineSource(&AppGlyphOutlines());
  BuildFontLists();
  QOpenGLContext* context = panel->context();
  if (!context) return;
  QObject::connect(context, &QOpenGLContext::aboutToBeDestroyed, panel, [panel] {
    panel->makeCurrent();
    DeleteFontLists();
    panel->doneCurrent();
  });
}

}  // namespace vx
