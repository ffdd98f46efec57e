#include "app/canvas_2d.h"

#include "model/curves2d.h"
#include "model/drawing2d.h"
#include "model/globals.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <numbers>

namespace vx {

namespace {

// Nearest integer, ties to even.
int Round(double v) {
  if (!std::isfinite(v)) return 0;
  v = std::clamp(v, -1e9, 1e9);
  const int old = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const double r = std::nearbyint(v);
  std::fesetround(old);
  return static_cast<int>(r);
}

QRgb RgbOf(int colour) {
  const std::vector<TSceneMaterial>& t = g.Scene.Colors2D;
  if (colour < 0 || static_cast<size_t>(colour) >= t.size()) return qRgb(0, 0, 0);
  const TSceneMaterial& m = t[static_cast<size_t>(colour)];
  return qRgb(Round(m.Red * 255), Round(m.Green * 255), Round(m.Blue * 255));
}

}  // namespace

bool EnumerateEntities2D(const TGeometry2D* drawing, int resolution,
                         const std::function<void(TEntityRecord2D&)>& each) {
  if (!drawing || !g.Scene.Data2DLoaded) return false;
  (void)resolution;
  const TGeometry2D& d = *drawing;
  try {
    TEntityRecord2D r;
    const auto start = [&](int kind, int colour, float width) {
      r = TEntityRecord2D();
      r.Kind = kind;
      r.Colour = colour;
      r.Rgb = RgbOf(colour);
      r.Thickness = width;
    };
    for (const TSolid2D& s : d.Solids) {
      if (!d.IsLayerVisible2D(s.Layer)) continue;
      start(kRecSolid, s.Color, 0);
      r.P1 = s.Corners[0];
      r.P2 = s.Corners[1];
      r.P4 = s.Corners[2];
      r.P3 = s.Corners[3];
      each(r);
    }
    for (size_t i = 0; i < d.Polylines.size(); ++i) {
      const TPolyline2D& l = d.Polylines[i];
      if (!d.IsLayerVisible2D(l.Layer)) continue;
      start(kRecPolyline, l.Color, l.Width);
      r.Points = d.PolylinePoints[i];
      if ((l.Flags & kPolylineClosed) && r.Points.size() > 2) r.Points.push_back(r.Points[0]);
      r.Dashes = d.PolylineDashes[i];
      r.Flags = static_cast<uint8_t>(l.Flags & 0x7F);
      each(r);
    }
    for (size_t i = 0; i < d.Arcs.size(); ++i) {
      const TArc2D& a = d.Arcs[i];
      if (!d.IsLayerVisible2D(a.Layer)) continue;
      start(kRecArc, a.Color, a.Width);
      r.P1 = a.P1;
      r.P2 = a.P2;
      r.P3 = a.P3;
      r.P4 = a.P4;
      r.Dashes = d.ArcDashes[i];
      each(r);
    }
    for (size_t i = 0; i < d.Splines.size(); ++i) {
      const TSpline2D& s = d.Splines[i];
      if (!d.IsLayerVisible2D(s.Layer)) continue;
      start(kRecPolyline, s.Color, s.Width);
      r.Points = d.SplinePoints[i];
      r.Dashes = d.SplineDashes[i];
      r.Flags = 0x80;
      each(r);
    }
    for (size_t i = 0; i < d.Areas.size(); ++i) {
      const TArea2D& a = d.Areas[i];
      if (!d.IsLayerVisible2D(a.Layer)) continue;
      start(kRecArea, a.Color, a.Width);
      int count = 0;
      if (a.HasLoops && d.GetAreaLoopSizes2D(static_cast<int>(i), count) && count > 0) {
        r.Flags = kRecAreaFilled;
        r.Loops = d.AreaLoops[i];
      } else if (a.HasLoops) {
        // Loops without triangles: their edges as pairs.
        const std::vector<TVector3>& items = d.AreaLoops[i];
        size_t k = 0;
        while (k < items.size()) {
          const int32_t n = LoopHeaderCount(items[k]);
          if (n < 1 || static_cast<size_t>(n) > items.size() - k - 1) break;
          for (int32_t j = 0; j < n; ++j) {
            r.Points.push_back(items[k + 1 + static_cast<size_t>(j)]);
            r.Points.push_back(items[k + 1 + static_cast<size_t>((j + 1) % n)]);
          }
          k += static_cast<size_t>(n) + 1;
        }
      } else {
        r.Points = d.AreaOutlines[i];
      }
      each(r);
    }
    // Points and texts have no width of their own: they are drawn with the thinnest pen.
    for (const TPoint2DEntity& p : d.Points) {
      if (!d.IsLayerVisible2D(p.Layer)) continue;
      start(kRecPoint, p.Color, 0);
      r.P1 = p.Position;
      each(r);
    }
    for (size_t i = 0; i < d.Texts.size(); ++i) {
      const TText2D& t = d.Texts[i];
      if (!d.IsLayerVisible2D(t.Layer)) continue;
      start(kRecText, t.Color, 0);
      r.P1 = r.P2 = t.InsertionPoint;
      r.Text = d.TextStrings[i];
      r.Height = t.Height;
      r.Scale = t.Rotation;
      r.WidthFactor = t.WidthFactor;
      r.HAlign = t.HAlign;
      r.VAlign = t.VAlign;
      each(r);
    }
  } catch (...) {
    return false;
  }
  return true;
}

TDraw2DData::TDraw2DData(const TPageMetrics2D& page) { ReadPageMetrics(page); }

void TDraw2DData::ReadPageMetrics(const TPageMetrics2D& page) {
  page_ = page;
  const double fx = T() / std::max(1.0, page.DpiX), fy = T() / std::max(1.0, page.DpiY);
  margins_[0] = Round(page.OffsetX * fx);
  margins_[1] = Round(page.OffsetY * fy);
  margins_[2] = Round((page.PhysicalWidth - page.PrintableWidth - page.OffsetX) * fx);
  margins_[3] = Round((page.PhysicalHeight - page.PrintableHeight - page.OffsetY) * fy);
  page_width_ = Round(page.PhysicalWidth * fx);
  page_height_ = Round(page.PhysicalHeight * fy);
}

TPaperRect TDraw2DData::PrintableRect() const {
  return {margins_[0] / U(), margins_[1] / U(), (page_width_ - margins_[2]) / U(),
          (page_height_ - margins_[3]) / U()};
}

void TDraw2DData::SetInchUnits(bool metric) {
  if (metric == metric_) return;
  const double f = metric ? 25.4 : 1 / 25.4;
  origin_paper_x_ *= f;
  origin_paper_y_ *= f;
  for (double& v : window_) v *= f;
  clip_.Left *= f;
  clip_.Top *= f;
  clip_.Right *= f;
  clip_.Bottom *= f;
  const double u = metric ? f / 10 : f * 10;
  page_width_ = Round(page_width_ * u);
  page_height_ = Round(page_height_ * u);
  for (int& m : margins_) m = Round(m * u);
  metric_ = metric;
}

void TDraw2DData::SetExtents(double x1, double y1, double x2, double y2) {
  scale_ = 0;
  SetWindow(x1, -y2, x2, -y1);
}

void TDraw2DData::SetWindow(double left, double top, double right, double bottom) {
  if (scale_ == 0) {
    window_[0] = left;
    window_[1] = bottom;
    window_[2] = right;
    window_[3] = top;
    origin_paper_x_ = origin_paper_y_ = 0;
    scale_ = 1;
    extents_[0] = left;
    extents_[1] = -top;
    extents_[2] = right;
    extents_[3] = -bottom;
    ResetClip();
    return;
  }
  const double w = window_[2] - window_[0], h = window_[1] - window_[3];
  if (!(w > 0) || !(h > 0)) return;
  const double r = std::min((right - left) / w, (bottom - top) / h);
  ScaleAbout((left + right) / 2, (top + bottom) / 2, r * scale_);
}

void TDraw2DData::ScaleAbout(double cx, double cy, double new_scale) {
  if (scale_ == 0 || !std::isfinite(new_scale) || new_scale <= 0) return;
  const double ratio = new_scale / scale_;
  const double dx = origin_paper_x_ - (window_[0] + window_[2]) / 2;
  const double dy = origin_paper_y_ - (window_[1] + window_[3]) / 2;
  const double hw = (window_[2] - window_[0]) * ratio / 2;
  const double hh = (window_[1] - window_[3]) * ratio / 2;
  scale_ = new_scale;
  window_[0] = cx - hw;
  window_[1] = cy + hh;
  window_[2] = cx + hw;
  window_[3] = cy - hh;
  origin_paper_x_ = cx + dx * ratio;
  origin_paper_y_ = cy + dy * ratio;
  if (Invalidate) Invalidate();
}

void TDraw2DData::SetScale(double s) {
  if (s == 0) {
    scale_ = 0;
    return;
  }
  ScaleAbout((window_[0] + window_[2]) / 2, (window_[1] + window_[3]) / 2, s);
}

void TDraw2DData::SetScaleCenter(double cx, double cy, double s) {
  const double hx = PageWidth() / 2, hy = PageHeight() / 2;
  SetWindow(hx - (cx - extents_[0]) * s, hy - (extents_[1] - cy) * s, hx + (extents_[2] - cx) * s,
            hy + (cy - extents_[3]) * s);
}

void TDraw2DData::ZoomToBox(double x1, double y1, double x2, double y2) {
  const TPaperRect p = PrintableRect();
  if (!(x2 > x1) || !(y2 > y1)) return;
  const double s = std::min((p.Right - p.Left) / (x2 - x1), (p.Bottom - p.Top) / (y2 - y1));
  SetScaleCenter((x1 + x2) / 2, (y1 + y2) / 2, s);
}

void TDraw2DData::ResetClip() {
  clip_ = PrintableRect();
  if (Invalidate) Invalidate();
}

void TDraw2DData::SetArcsAsPolylines(bool on) {
  if (on == arcs_as_polylines_) return;
  arcs_as_polylines_ = on;
  if (Invalidate) Invalidate();
}

void TDraw2DData::SetOutputArea(QPainter& painter, int width, int height) {
  pixels_per_unit_x_ = U() * width / std::max(1, page_width_);
  pixels_per_unit_y_ = U() * height / std::max(1, page_height_);
  pixels_per_mm_ =
      page_.DpiX * (static_cast<double>(width) / std::max(1, page_.PhysicalWidth)) / 25.4;
  origin_x_ = Round(origin_paper_x_ * pixels_per_unit_x_);
  origin_y_ = Round(origin_paper_y_ * pixels_per_unit_y_);
  const auto device = [&](const TPaperRect& r) {
    return QRect(
        QPoint(Round(r.Left * pixels_per_unit_x_), Round(r.Top * pixels_per_unit_y_)),
        QPoint(Round(r.Right * pixels_per_unit_x_) - 1, Round(r.Bottom * pixels_per_unit_y_) - 1));
  };
  painter.setClipRect(device(clip_), Qt::IntersectClip);
  painter.setClipRect(device(PrintableRect()), Qt::IntersectClip);
}

void TDraw2DData::ModelToDevice(const TVector3& p, int& x, int& y) const {
  x = Round(p.X * scale_ * pixels_per_unit_x_) + origin_x_;
  y = origin_y_ - Round(p.Y * scale_ * pixels_per_unit_y_);
}

void TDraw2DData::DrawLine(QPainter& p, const std::vector<TVector3>& pts, bool curve) {
  if (pts.size() < 2) return;
  if (Dashes.Solid()) {
    QPolygon poly;
    int lx = 0, ly = 0;
    for (const TVector3& v : pts) {
      int x = 0, y = 0;
      ModelToDevice(v, x, y);
      if (!poly.isEmpty() && x == lx && y == ly) continue;
      poly << QPoint(x, y);
      lx = x;
      ly = y;
    }
    if (poly.size() == 1) poly << poly[0];
    p.drawPolyline(poly);
    return;
  }
  std::vector<TVector3> pieces;
  if (pts.size() == 2)
    Dashes.Line(pts[0], pts[1], pieces);
  else if (curve)
    Dashes.Curve(pts.data(), pts.size(), pieces);
  else
    Dashes.Poly(pts.data(), pts.size(), pieces);
  bool have_last = false;
  QPoint last_dot;
  for (size_t i = 0; i + 1 < pieces.size(); i += 2) {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ModelToDevice(pieces[i], x1, y1);
    ModelToDevice(pieces[i + 1], x2, y2);
    if (x1 == x2 && y1 == y2) {
      if (have_last && last_dot == QPoint(x1, y1)) continue;
      have_last = true;
      last_dot = QPoint(x1, y1);
      ++x2;  // a zero-length piece is one pixel wide
    } else {
      have_last = false;
    }
    p.drawLine(x1, y1, x2, y2);
  }
}

void TDraw2DData::DrawArc(QPainter& p, const TEntityRecord2D& r) {
  if (arcs_as_polylines_ || r.Dashes.size() > 1) {
    const TVector3 c{(r.P1.X + r.P2.X) / 2, (r.P1.Y + r.P2.Y) / 2, 0};
    const double rx = (r.P2.X - r.P1.X) / 2.0, ry = (r.P1.Y - r.P2.Y) / 2.0;
    const double a0 = AngleOfPoint(r.P3, c);
    double a1 = AngleOfPoint(r.P4, c);
    if (a1 <= a0) a1 += 2 * std::numbers::pi;
    const int n =
        std::clamp(Round((a1 - a0) / std::numbers::pi * CurveResolution), 4, kMaxArcPoints);
    std::vector<TVector3> pts;
    pts.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      const double t = a0 + i * (a1 - a0) / (n - 1);
      pts.push_back(TVector3{static_cast<float>(c.X + rx * std::cos(t)),
                             static_cast<float>(c.Y + ry * std::sin(t)), 0});
    }
    DrawLine(p, pts, true);
    return;
  }
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0, sx = 0, sy = 0, ex = 0, ey = 0;
  ModelToDevice(r.P1, x1, y1);
  ModelToDevice(r.P2, x2, y2);
  ModelToDevice(r.P3, sx, sy);
  ModelToDevice(r.P4, ex, ey);
  const bool full = r.P3.X == r.P4.X && r.P3.Y == r.P4.Y;
  if (!full && sx == ex && sy == ey) {
    p.fillRect(sx, sy, 1, 1, p.pen().color());
    return;
  }
  const QRect rect = QRect(QPoint(x1, y1), QPoint(x2, y2)).normalized();
  const double cx = (x1 + x2) / 2.0, cy = (y1 + y2) / 2.0;
  // Angles counter-clockwise as seen on the page (device y grows downwards).
  const double a0 = std::atan2(cy - sy, sx - cx);
  double span = full ? 2 * std::numbers::pi : std::atan2(cy - ey, ex - cx) - a0;
  while (span <= 0) span += 2 * std::numbers::pi;
  const int deg16 = 180 * 16;
  p.drawArc(rect, Round(a0 / std::numbers::pi * deg16), Round(span / std::numbers::pi * deg16));
}

void TDraw2DData::DrawText(QPainter& p, const TEntityRecord2D& r) {
  if (r.Text.empty()) return;
  int ax = 0, ay = 0;
  ModelToDevice((r.HAlign == 1 || r.HAlign == 2 || r.HAlign == 4) ? r.P2 : r.P1, ax, ay);
  const double h = 1.6 * r.Height * scale_ * pixels_per_unit_y_;
  int font_height = Round(h);
  if (font_height == 0) font_height = 1;
  int font_width = std::abs(Round(0.64 * r.Height * r.WidthFactor * scale_ * pixels_per_unit_x_));
  if (font_width == 0) font_width = 1;
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(std::min(std::abs(font_height), 100000));
  {
    const double natural = QFontMetricsF(font).averageCharWidth();
    if (natural > 0 && r.WidthFactor > 0)
      font.setStretch(std::clamp(Round(100.0 * font_width / natural), 1, 4000));
  }
  QString text = QString::fromStdString(r.Text);
  const QFontMetricsF fm(font);
  const double expected = CADTextWidth(r.Text, h) * 0.64 * r.WidthFactor;
  const double actual = fm.horizontalAdvance(text);
  if (actual > expected && font_height <= 2 && actual > 0)
    text = text.left(std::max(0, Round(text.size() * expected / actual)));
  double dx = 0, dy = 0;
  switch (r.HAlign) {
    case 0:
    case 3:
    case 5:
      break;
    case 2:
      dx = -fm.horizontalAdvance(text);
      break;
    default:
      dx = -fm.horizontalAdvance(text) / 2;
      break;
  }
  switch (r.VAlign) {
    case 0:
    case 2:
      break;
    case 1:
      dy = -fm.descent();
      break;
    default:
      dy = fm.ascent();
      break;
  }
  p.save();
  p.setFont(font);
  p.setBrush(Qt::NoBrush);
  p.translate(ax, ay);
  double angle = std::fmod(static_cast<double>(r.Scale), 360.0);
  if (angle < 0) angle += 360;
  if (angle != 0) p.rotate(-Round(angle * 10) / 10.0);
  p.drawText(QPointF(dx, dy), text);
  p.restore();
}

void TDraw2DData::DrawEntity(QPainter& painter, const TEntityRecord2D& r) {
  const QColor colour = QColor::fromRgb(r.Rgb);
  QPen pen(colour);
  pen.setWidth(UseLineWeights ? std::clamp(Round(r.Thickness * pixels_per_mm_), 0, 10000) : 1);
  pen.setCapStyle(Qt::FlatCap);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  const double scale = Dashes.Scale();
  Dashes.ClearPattern();
  Dashes.SetScale(r.Kind == kRecText ? scale : r.Scale * scale);
  for (float d : r.Dashes) Dashes.AddDash(d);
  switch (r.Kind) {
    case kRecPolyline:
      DrawLine(painter, r.Points, (r.Flags & 0x80) != 0);
      break;
    case kRecSolid: {
      QPolygon poly;
      for (const TVector3* v : {&r.P1, &r.P2, &r.P4, &r.P3}) {
        int x = 0, y = 0;
        ModelToDevice(*v, x, y);
        poly << QPoint(x, y);
      }
      painter.setPen(Qt::NoPen);
      painter.setBrush(colour);
      painter.drawPolygon(poly);
      painter.setBrush(Qt::NoBrush);
      break;
    }
    case kRecArc:
      DrawArc(painter, r);
      break;
    case kRecText:
      DrawText(painter, r);
      break;
    case kRecPoint: {
      int x = 0, y = 0;
      ModelToDevice(r.P1, x, y);
      painter.fillRect(x, y, 1, 1, colour);
      break;
    }
    case kRecArea:
      if (r.Flags == kRecAreaFilled) {
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        size_t k = 0;
        while (k < r.Loops.size()) {
          const int32_t n = LoopHeaderCount(r.Loops[k]);
          if (n < 1 || static_cast<size_t>(n) > r.Loops.size() - k - 1) break;
          QPolygon poly;
          for (int32_t j = 0; j < n; ++j) {
            int x = 0, y = 0;
            ModelToDevice(r.Loops[k + 1 + static_cast<size_t>(j)], x, y);
            poly << QPoint(x, y);
          }
          path.addPolygon(QPolygonF(poly));
          path.closeSubpath();
          k += static_cast<size_t>(n) + 1;
        }
        painter.save();
        painter.fillPath(path, colour);
        painter.restore();
      } else {
        for (size_t i = 0; i + 1 < r.Points.size(); i += 2) {
          int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
          ModelToDevice(r.Points[i], x1, y1);
          ModelToDevice(r.Points[i + 1], x2, y2);
          painter.drawLine(x1, y1, x2, y2);
        }
      }
      break;
    default:
      break;
  }
  Dashes.SetScale(scale);
}

bool DrawDrawingPage2D(QPainter& painter, const TPageMetrics2D& page, const TGeometry2D* drawing,
                       const TDrawingPage2D& fill, int width, int height) {
  if (!drawing || !g.Scene.Data2DLoaded || width < 1 || height < 1) return false;
  TDraw2DData draw(page);
  draw.CurveResolution = 99;
  draw.SetArcsAsPolylines(false);
  draw.UseLineWeights = true;
  draw.Dashes.SetScale(fill.LineTypeScale > 1e-6f ? fill.LineTypeScale : 1.0);
  draw.SetInchUnits(fill.Metric);
  TVector3 lo = fill.BoxMin, hi = fill.BoxMax;
  if (!(hi.X > lo.X) || !(hi.Y > lo.Y)) {
    // A box of no size (one point, one line along an axis) still gets a window.
    hi.X = std::max(hi.X, lo.X + 1e-3f);
    hi.Y = std::max(hi.Y, lo.Y + 1e-3f);
  }
  draw.SetExtents(lo.X, lo.Y, hi.X, hi.Y);
  switch (fill.Fill) {
    case TPageFill2D::ByScale:
      draw.SetScaleCenter(fill.CentreX, fill.CentreY, fill.Scale);
      break;
    case TPageFill2D::Box:
      draw.ZoomToBox(fill.CentreX - fill.HalfWidth, fill.CentreY - fill.HalfHeight,
                     fill.CentreX + fill.HalfWidth, fill.CentreY + fill.HalfHeight);
      break;
    case TPageFill2D::All:
      draw.ZoomToBox(lo.X, lo.Y, hi.X, hi.Y);
      draw.SetScale(0.97 * draw.Scale());
      break;
  }
  painter.save();
  draw.SetOutputArea(painter, width, height);
  const std::vector<TSceneMaterial>& colours = g.Scene.Colors2D;
  const bool ok = EnumerateEntities2D(drawing, draw.CurveResolution, [&](TEntityRecord2D& r) {
    if (r.Colour >= 0 && static_cast<size_t>(r.Colour) < fill.PenWidths.size() &&
        fill.PenWidths[static_cast<size_t>(r.Colour)] > 0)
      r.Thickness = static_cast<float>(fill.PenWidths[static_cast<size_t>(r.Colour)] / 1000.0);
    if (fill.BlackLines || r.Colour < 0 || static_cast<size_t>(r.Colour) >= colours.size()) {
      r.Rgb = qRgb(0, 0, 0);
    } else if (r.Rgb == qRgb(255, 255, 255)) {
      r.Rgb = qRgb(0, 0, 0);  // white paper: white lines print black
    }
    draw.DrawEntity(painter, r);
  });
  painter.restore();
  return ok;
}

double CADTextWidth(const std::string& text, double height) {
  static const QFont font = [] {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(160);
    return f;
  }();
  return QFontMetricsF(font).horizontalAdvance(QString::fromStdString(text)) * 0.01 * height;
}

}  // namespace vx
