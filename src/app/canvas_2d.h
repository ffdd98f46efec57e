// Drawing of 2D entities on a painter (a picture or a printer page) at a true paper scale:
// drawing units map to paper millimetres or inches, paper to device pixels; every entity of
// the drawing comes as one record (EnumerateEntities2D) and is drawn with pens, brushes and
// fonts of the painter, line types cut by the drawing's dash generator.
//
// Page units are 1/100 mm (metric) or 1/1000 inch; paper y grows downwards.
#pragma once

#include "model/dashes2d.h"
#include "model/vector_types.h"

#include <QRgb>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QPainter;

namespace vx {

class TGeometry2D;

// Entity kinds of the records.
enum : int {
  kRecSolid = 7,
  kRecArc = 9,
  kRecPolyline = 10,
  kRecText = 15,
  kRecPoint = 19,
  kRecArea = 21,
};
constexpr uint8_t kRecAreaFilled = 0x10;

struct TEntityRecord2D {
  int Kind = 0;
  uint8_t Flags = 0;    // polyline: its flags without bit 7; spline: bit 7; area: 0x10 filled
  int Colour = 0;       // index into the colour table
  QRgb Rgb = 0;         // the colour drawn (set by the caller's callback)
  float Thickness = 0;  // line width in millimetres; 0 for solids, points and texts
  float Scale = 1;      // 1 for line kinds; a text's rotation in degrees
  std::vector<float> Dashes;
  std::vector<TVector3> Points;  // polyline and spline points, an area's outline pairs
  std::vector<TVector3> Loops;   // a filled area's loops (headers and points)
  TVector3 P1, P2, P3, P4;       // solid corners (1, 2, 4, 3 order of drawing), arc points,
                                 // point position, text insertion point (P1 = P2)
  std::string Text;
  float Height = 0, WidthFactor = 0;
  uint8_t HAlign = 0, VAlign = 3;
};

// Calls `each` once per entity on a shown layer, kind after kind (solids, polylines, arcs,
// splines, areas, points, texts); false without a drawing or when the callback throws.
bool EnumerateEntities2D(const TGeometry2D* drawing, int resolution,
                         const std::function<void(TEntityRecord2D&)>& each);

// The page of the target device: its resolution, its physical size and the printable area's
// offset and size, in device pixels.
struct TPageMetrics2D {
  double DpiX = 300, DpiY = 300;
  int PhysicalWidth = 2480, PhysicalHeight = 3508;  // A4 at 300 dpi
  int OffsetX = 0, OffsetY = 0;
  int PrintableWidth = 2480, PrintableHeight = 3508;
};

struct TPaperRect {
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

class TDraw2DData {
 public:
  // Inch units, no scale yet, the page read from `page`.
  explicit TDraw2DData(const TPageMetrics2D& page);
  std::function<void()> Invalidate;  // the control shown to the user; may be empty

  void ReadPageMetrics(const TPageMetrics2D& page);
  // Paper size and printable rectangle in paper units.
  double PageWidth() const { return page_width_ / U(); }
  double PageHeight() const { return page_height_ / U(); }
  TPaperRect PrintableRect() const;
  void SetInchUnits(bool metric);
  bool Metric() const { return metric_; }
  // The drawing's box (minimum and maximum): the first window.
  void SetExtents(double x1, double y1, double x2, double y2);
  void SetWindow(double left, double top, double right, double bottom);
  void ScaleAbout(double cx, double cy, double new_scale);
  void SetScale(double s);
  double Scale() const { return scale_; }
  // The drawing point (cx, cy) at the page's centre at scale s.
  void SetScaleCenter(double cx, double cy, double s);
  // The drawing box fitted into the printable area, centred on the page.
  void ZoomToBox(double x1, double y1, double x2, double y2);
  // The target: width x height device pixels for the whole page; clips the painter to the
  // clip rectangle and the printable area.
  void SetOutputArea(QPainter& painter, int width, int height);
  void ResetClip();
  void SetArcsAsPolylines(bool on);
  int CurveResolution = 48;
  bool UseLineWeights = true;
  TDashGenerator Dashes;

  // Device pixel of a drawing point.
  void ModelToDevice(const TVector3& p, int& x, int& y) const;
  void DrawEntity(QPainter& painter, const TEntityRecord2D& rec);

  // For tests and the preview.
  TPaperRect Window() const { return {window_[0], window_[3], window_[2], window_[1]}; }
  double OriginPaperX() const { return origin_paper_x_; }
  double OriginPaperY() const { return origin_paper_y_; }
  int MarginLeft() const { return margins_[0]; }
  int MarginTop() const { return margins_[1]; }
  int MarginRight() const { return margins_[2]; }
  int MarginBottom() const { return margins_[3]; }
  int PageUnitsWide() const { return page_width_; }
  int PageUnitsHigh() const { return page_height_; }
  double PixelsPerMM() const { return pixels_per_mm_; }

 private:
  double U() const { return metric_ ? 100.0 : 1000.0; }
  double T() const { return metric_ ? 2540.0 : 1000.0; }
  void DrawLine(QPainter& p, const std::vector<TVector3>& pts, bool curve);
  void DrawArc(QPainter& p, const TEntityRecord2D& rec);
  void DrawText(QPainter& p, const TEntityRecord2D& rec);
  TPageMetrics2D page_;
  int origin_x_ = 0, origin_y_ = 0;
  double scale_ = 0;
  double pixels_per_mm_ = 1;
  double window_[4] = {0, 0, 0, 0};   // x1, y1 (lower edge), x2, y2 (upper edge)
  double extents_[4] = {0, 0, 0, 0};  // left, top, right, bottom
  TPaperRect clip_;
  int margins_[4] = {0, 0, 0, 0};
  bool arcs_as_polylines_ = false;
  int page_width_ = 0, page_height_ = 0;
  double origin_paper_x_ = 0, origin_paper_y_ = 0;
  double pixels_per_unit_x_ = 1, pixels_per_unit_y_ = 1;
  bool metric_ = false;
};

// How a page of the drawing is filled.
enum class TPageFill2D : uint8_t {
  All,      // the drawing's box, fitted into the printable area with a 3 % margin
  Box,      // a box of the drawing around a centre, fitted into the printable area
  ByScale,  // the drawing at a scale, a point of it at the page's centre
};
struct TDrawingPage2D {
  TPageFill2D Fill = TPageFill2D::All;
  bool Metric = true;                    // paper in millimetres, else in inches
  double Scale = 1;                      // by scale: paper units per drawing unit
  double CentreX = 0, CentreY = 0;       // the drawing point at the centre (box, by scale)
  double HalfWidth = 1, HalfHeight = 1;  // the box's half size (box)
  TVector3 BoxMin, BoxMax;               // the drawing's box
  // The pen width of each colour in thousandths of a millimetre (entry i for colour i; 0 or
  // less: the entity's own width).
  std::vector<int> PenWidths;
  bool BlackLines = false;  // every entity in black; else white ones print black
  float LineTypeScale = 0;  // the drawing's line-type scale (0: 1)
};
// Draws every shown entity of the drawing onto `painter`, whose device coordinates are those of
// the sheet of the page (width x height pixels for the whole sheet). False without a drawing.
bool DrawDrawingPage2D(QPainter& painter, const TPageMetrics2D& page, const TGeometry2D* drawing,
                       const TDrawingPage2D& fill, int width, int height);

// Width of `text` in Arial at height `height`, as the canvas measures texts for cutting.
double CADTextWidth(const std::string& text, double height);

}  // namespace vx
