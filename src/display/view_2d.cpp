#include "display/view_2d.h"

#include "display/draw_state.h"
#include "display/font_lists.h"
#include "display/gl_library.h"
#include "display/projection.h"
#include "model/curves2d.h"
#include "model/dashes2d.h"
#include "model/drawing2d.h"
#include "model/globals.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

namespace vx {

namespace {

// Derived points per entity: arc samples, and the dash pieces of every entity with a line type.
// The line entities of one kind in one vertex array, entity after entity, each vertex with its
// entity's colour, and their segments as index pairs (a strip's or loop's segments share their
// vertices; dash pieces are pairs of their own), so that runs of consecutive entities draw with
// one call. Entities whose pieces hold dots are left out (Batched 0) and drawn one by one.
struct TLineBatch2D {
  enum TShape : uint8_t { Pairs, OpenStrip, ClosedStrip };
  std::vector<TVector3> Vertices;
  std::vector<uint32_t> Colours;  // RGBA bytes per vertex
  std::vector<uint32_t> Indices;
  std::vector<uint32_t> First, Count;              // per entity, in Indices
  std::vector<uint32_t> VertexFirst, VertexCount;  // per entity, in Vertices
  std::vector<uint8_t> Batched, Shape;
  std::vector<float> Box;  // per entity: lowest x, y and highest x, y of its vertices
  void Add(const std::vector<TVector3>& pts, bool strip, bool closed) {
    const auto base = static_cast<uint32_t>(Vertices.size());
    First.push_back(static_cast<uint32_t>(Indices.size()));
    VertexFirst.push_back(base);
    Batched.push_back(1);
    Shape.push_back(!strip ? Pairs : closed ? ClosedStrip : OpenStrip);
    const size_t n = strip ? pts.size() : (pts.size() & ~size_t{1});
    Vertices.insert(Vertices.end(), pts.begin(), pts.begin() + static_cast<std::ptrdiff_t>(n));
    if (strip) {
      for (uint32_t k = 0; k + 1 < n; ++k) {
        Indices.push_back(base + k);
        Indices.push_back(base + k + 1);
      }
      if (closed && n > 2) {
        Indices.push_back(base + static_cast<uint32_t>(n) - 1);
        Indices.push_back(base);
      }
    } else {
      for (uint32_t k = 0; k < n; ++k) Indices.push_back(base + k);
    }
    Count.push_back(static_cast<uint32_t>(Indices.size()) - First.back());
    VertexCount.push_back(static_cast<uint32_t>(n));
    float lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
    for (size_t k = 0; k < n; ++k) {
      lo[0] = std::min(lo[0], pts[k].X), lo[1] = std::min(lo[1], pts[k].Y);
      hi[0] = std::max(hi[0], pts[k].X), hi[1] = std::max(hi[1], pts[k].Y);
    }
    Box.insert(Box.end(), {lo[0], lo[1], hi[0], hi[1]});
  }
  void Skip() {
    First.push_back(static_cast<uint32_t>(Indices.size()));
    Count.push_back(0);
    VertexFirst.push_back(static_cast<uint32_t>(Vertices.size()));
    VertexCount.push_back(0);
    Batched.push_back(0);
    Shape.push_back(Pairs);
    Box.insert(Box.end(), {INFINITY, INFINITY, -INFINITY, -INFINITY});
  }
};

struct TDerived2D {
  uint64_t Id = 0, Revision = 0;
  int Resolution = -1;
  double Scale = -1;
  size_t Polylines = 0, Splines = 0, Arcs = 0;
  std::vector<std::vector<TVector3>> PolylineDashes, SplineDashes, ArcPoints, ArcDashes;
  TLineBatch2D Batches[3];  // polylines, splines, arcs
  uint64_t ColourKey = 0;   // what the batches' colours were made from
  // The batches thinned for one pixel size: of each strip only the vertices it needs to stay
  // within a small part of a pixel of the full strip (runs of segments far below a pixel
  // become one); dash pieces are kept whole.
  float LodPixel = 0;  // the pixel size they were made for; 0: none
  TLineBatch2D Lods[3];
};

bool HasDot(const std::vector<TVector3>& pieces) {
  for (size_t i = 0; i + 1 < pieces.size(); i += 2)
    if (pieces[i].X == pieces[i + 1].X && pieces[i].Y == pieces[i + 1].Y) return true;
  return false;
}

TDerived2D& Cache() {
  static TDerived2D c;
  return c;
}
bool cache_enabled = true;
bool thinning = true;
int cache_builds = 0;
int64_t segments_sent = 0;  // line segments of polylines, splines and arcs in this frame
int texts_sent = 0;         // texts of this frame

double DashScaleOf(const TGeometry2D& d) {
  TDashGenerator gen;
  gen.SetScale(d.LineTypeScale);
  return gen.Scale();
}

void SetPattern(TDashGenerator& gen, const std::vector<float>& dashes) {
  gen.ClearPattern();
  for (float v : dashes) gen.AddDash(v);
}

void Derive(const TGeometry2D& d, int resolution, TDerived2D& c) {
  TDashGenerator gen;
  gen.SetScale(d.LineTypeScale);
  c.Id = d.Id;
  c.Revision = d.Revision;
  c.Resolution = resolution;
  c.Scale = gen.Scale();
  c.Polylines = d.Polylines.size();
  c.Splines = d.Splines.size();
  c.Arcs = d.Arcs.size();
  c.PolylineDashes.assign(c.Polylines, {});
  c.SplineDashes.assign(c.Splines, {});
  c.ArcPoints.assign(c.Arcs, {});
  c.ArcDashes.assign(c.Arcs, {});
  std::vector<TVector3> pts;
  for (size_t i = 0; i < c.Polylines; ++i) {
    const std::vector<float>& dashes = d.PolylineDashes[i];
    if (dashes.size() < 2) continue;
    SetPattern(gen, dashes);
    const std::vector<TVector3>& src = d.PolylinePoints[i];
    std::vector<TVector3>& out = c.PolylineDashes[i];
    if (src.size() == 2) {
      gen.Line(src[0], src[1], out);
      continue;
    }
    pts = src;
    if ((d.Polylines[i].Flags & kPolylineClosed) && !src.empty()) pts.push_back(src[0]);
    if (d.Polylines[i].Flags & kPolylineFromSpline)
      gen.Curve(pts.data(), pts.size(), out);
    else
      gen.Poly(pts.data(), pts.size(), out);
  }
  for (size_t i = 0; i < c.Splines; ++i) {
    if (d.SplineDashes[i].size() < 2) continue;
    SetPattern(gen, d.SplineDashes[i]);
    gen.Curve(d.SplinePoints[i].data(), d.SplinePoints[i].size(), c.SplineDashes[i]);
  }
  for (size_t i = 0; i < c.Arcs; ++i) {
    const TArc2D& a = d.Arcs[i];
    ArcToPoints(a.P1, a.P2, a.P3, a.P4, resolution, c.ArcPoints[i]);
    if (d.ArcDashes[i].size() < 2) continue;
    SetPattern(gen, d.ArcDashes[i]);
    gen.Curve(c.ArcPoints[i].data(), c.ArcPoints[i].size(), c.ArcDashes[i]);
  }
  for (TLineBatch2D& b : c.Batches) b = TLineBatch2D();
  const auto add = [](TLineBatch2D& b, const std::vector<TVector3>& solid,
                      const std::vector<TVector3>& dashes, bool dashed, bool closed) {
    if (!dashed)
      b.Add(solid, true, closed);
    else if (HasDot(dashes))
      b.Skip();
    else
      b.Add(dashes, false, false);
  };
  for (size_t i = 0; i < c.Polylines; ++i)
    add(c.Batches[0], d.PolylinePoints[i], c.PolylineDashes[i], d.PolylineDashes[i].size() >= 2,
        (d.Polylines[i].Flags & kPolylineClosed) != 0);
  for (size_t i = 0; i < c.Splines; ++i)
    add(c.Batches[1], d.SplinePoints[i], c.SplineDashes[i], d.SplineDashes[i].size() >= 2, false);
  for (size_t i = 0; i < c.Arcs; ++i)
    add(c.Batches[2], c.ArcPoints[i], c.ArcDashes[i], d.ArcDashes[i].size() >= 2, false);
  c.ColourKey = 0;
  c.LodPixel = 0;
  ++cache_builds;
}

// Thinned segments keep each strip within this part of a pixel of its full form. (Entities of
// a pixel or two may then light a neighbouring pixel instead: the rasterizer leaves gaps in
// runs of segments far below a pixel that the thinned strip does not.)
constexpr float kLodTolerancePixels = 0.25f;

// Squared distance of p from the segment a-b (from a when the two are equal).
float SegmentDistance2(const TVector3& p, const TVector3& a, const TVector3& b) {
  const float dx = b.X - a.X, dy = b.Y - a.Y;
  const float len2 = dx * dx + dy * dy;
  float t = len2 > 0 ? ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / len2 : 0.0f;
  t = std::clamp(t, 0.0f, 1.0f);
  const float ex = a.X + t * dx - p.X, ey = a.Y + t * dy - p.Y;
  return ex * ex + ey * ey;
}

// Marks the vertices of pts[0..n) a strip needs to stay within sqrt(tol2) of the full strip
// (Douglas-Peucker); the two ends are always kept.
void MarkNeededVertices(const TVector3* pts, size_t n, float tol2, std::vector<uint8_t>& keep,
                        std::vector<std::pair<size_t, size_t>>& stack) {
  keep.assign(n, 0);
  if (n == 0) return;
  keep[0] = keep[n - 1] = 1;
  stack.assign(1, {0, n - 1});
  while (!stack.empty()) {
    const auto [a, b] = stack.back();
    stack.pop_back();
    float far2 = -1;
    size_t far = a;
    for (size_t k = a + 1; k < b; ++k) {
      const float d2 = SegmentDistance2(pts[k], pts[a], pts[b]);
      if (d2 > far2) far2 = d2, far = k;
    }
    if (far2 <= tol2) continue;
    keep[far] = 1;
    stack.push_back({a, far});
    stack.push_back({far, b});
  }
}

void MakeLod(const TLineBatch2D& b, float pixel, TLineBatch2D& lod) {
  const float tol = kLodTolerancePixels * pixel;
  lod = TLineBatch2D();
  std::vector<uint8_t> keep;
  std::vector<std::pair<size_t, size_t>> stack;
  std::vector<TVector3> pts;
  for (size_t i = 0; i < b.First.size(); ++i) {
    const auto from = b.Vertices.begin() + b.VertexFirst[i];
    const uint32_t count = b.VertexCount[i];
    if (!b.Batched[i]) {
      lod.Skip();
      continue;
    }
    // Every segment as a pair of its own, so that index k is vertex k throughout.
    pts.clear();
    if (b.Shape[i] == TLineBatch2D::Pairs) {
      pts.assign(from, from + count);
    } else {
      MarkNeededVertices(b.Vertices.data() + b.VertexFirst[i], count, tol * tol, keep, stack);
      uint32_t last = 0;
      for (uint32_t k = 1; k < count; ++k) {
        if (!keep[k]) continue;
        pts.push_back(from[last]);
        pts.push_back(from[k]);
        last = k;
      }
      if (b.Shape[i] == TLineBatch2D::ClosedStrip && count > 2) {
        pts.push_back(from[count - 1]);
        pts.push_back(from[0]);
      }
    }
    lod.Add(pts, false, false);
  }
}

// The thinned segments for pixel size `pixel`, made again when the zoom changes (a pan keeps
// them: the pixel size it sees differs only by rounding).
void UpdateLods(TDerived2D& c, float pixel) {
  if (c.LodPixel > 0 && std::fabs(pixel / c.LodPixel - 1) < 1e-3f) return;
  for (int k = 0; k < 3; ++k) MakeLod(c.Batches[k], pixel, c.Lods[k]);
  c.LodPixel = pixel;
  c.ColourKey = 0;  // the thinned batches have no colours yet
}

// The part of the drawing plane the current matrices show, widened by `margin`.
struct TViewBox2D {
  bool Known = false;
  float Lo[2] = {0, 0}, Hi[2] = {0, 0};
  float Pixel = 0;  // drawing units per pixel, the finer of the two directions
  int Viewport[4] = {0, 0, 0, 0};
  bool Axial = false;  // drawing x and y run along the window's x and y
  // Window coordinates of drawing point (x, y) when Axial.
  double WindowX(double x) const {
    return Viewport[0] + (x - Lo[0]) * Viewport[2] / (Hi[0] - Lo[0]);
  }
  double WindowY(double y) const {
    return Viewport[1] + (y - Lo[1]) * Viewport[3] / (Hi[1] - Lo[1]);
  }
  bool Misses(const float* box, float margin) const {
    return Known && (box[0] - margin > Hi[0] || box[2] + margin < Lo[0] ||
                     box[1] - margin > Hi[1] || box[3] + margin < Lo[1]);
  }
};

TViewBox2D CurrentViewBox() {
  TViewBox2D v;
  TMatrix4D projection, model_view, inverse;
  GLint vp[4] = {0, 0, 0, 0};
  gl.glGetDoublev(GL_PROJECTION_MATRIX, projection.M);
  gl.glGetDoublev(GL_MODELVIEW_MATRIX, model_view.M);
  gl.glGetIntegerv(GL_VIEWPORT, vp);
  const TMatrix4D m = MultiplyGL(projection, model_view);
  if (vp[2] <= 0 || vp[3] <= 0 || !InvertMatrix(m, inverse)) return v;
  std::copy(vp, vp + 4, v.Viewport);
  v.Axial = m.M[1] == 0 && m.M[4] == 0 && m.M[3] == 0 && m.M[7] == 0 && m.M[0] > 0 && m.M[5] > 0;
  v.Lo[0] = v.Lo[1] = INFINITY;
  v.Hi[0] = v.Hi[1] = -INFINITY;
  for (const double nx : {-1.0, 1.0}) {
    for (const double ny : {-1.0, 1.0}) {
      const double ndc[4] = {nx, ny, 0, 1};
      double o[4] = {0, 0, 0, 0};
      for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) o[r] += inverse.M[k * 4 + r] * ndc[k];
      if (!(std::fabs(o[3]) > 0)) return TViewBox2D();
      const float x = static_cast<float>(o[0] / o[3]), y = static_cast<float>(o[1] / o[3]);
      if (!std::isfinite(x) || !std::isfinite(y)) return TViewBox2D();
      v.Lo[0] = std::min(v.Lo[0], x), v.Lo[1] = std::min(v.Lo[1], y);
      v.Hi[0] = std::max(v.Hi[0], x), v.Hi[1] = std::max(v.Hi[1], y);
    }
  }
  v.Pixel = std::min((v.Hi[0] - v.Lo[0]) / vp[2], (v.Hi[1] - v.Lo[1]) / vp[3]);
  v.Known = v.Pixel > 0 && std::isfinite(v.Pixel);
  return v;
}

// The colour Set2DColour gives colour number c, as RGBA bytes.
uint32_t ColourBytes(int c) {
  const TRenderState& r = g.Display.CurrentRenderState;
  const float br = r.BackgroundRed, bg = r.BackgroundGreen, bb = r.BackgroundBlue;
  double rgb[3];
  if (r.BlackWhiteLines) {
    const float lum = (77 * br + 151 * bg + 28 * bb) / 255;
    rgb[0] = rgb[1] = rgb[2] = lum > 0.5f ? 0.0 : 1.0;
  } else {
    const std::vector<TSceneMaterial>& table = g.Scene.Colors2D;
    TSceneMaterial m;
    if (c >= 0 && static_cast<size_t>(c) < table.size()) m = table[static_cast<size_t>(c)];
    if (m.Red == br && m.Green == bg && m.Blue == bb) {
      rgb[0] = 1.0 - br;
      rgb[1] = 1.0 - bg;
      rgb[2] = 1.0 - bb;
    } else {
      rgb[0] = m.Red;
      rgb[1] = m.Green;
      rgb[2] = m.Blue;
    }
  }
  uint32_t out = 0xFF000000u;
  for (int k = 0; k < 3; ++k) {
    const double v = std::clamp(rgb[k], 0.0, 1.0);
    out |= static_cast<uint32_t>(std::lround(v * 255)) << (8 * k);
  }
  return out;  // little-endian: R, G, B, A in memory
}

// A hash of everything the batches' colours depend on.
uint64_t ColourKeyOf(const TGeometry2D& d) {
  uint64_t h = 1469598103934665603ull;
  const auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  const auto mixf = [&mix](float f) {
    uint32_t u = 0;
    std::memcpy(&u, &f, 4);
    mix(u);
  };
  const TRenderState& r = g.Display.CurrentRenderState;
  mixf(r.BackgroundRed);
  mixf(r.BackgroundGreen);
  mixf(r.BackgroundBlue);
  mix(r.BlackWhiteLines);
  for (const TSceneMaterial& m : g.Scene.Colors2D) {
    mixf(m.Red);
    mixf(m.Green);
    mixf(m.Blue);
  }
  for (const auto& e : d.Polylines) mix(static_cast<uint32_t>(e.Color));
  for (const auto& e : d.Splines) mix(static_cast<uint32_t>(e.Color));
  for (const auto& e : d.Arcs) mix(static_cast<uint32_t>(e.Color));
  return h | 1;  // never 0, which marks colours not made
}

void ColourBatches(const TGeometry2D& d, TDerived2D& c) {
  const uint64_t key = ColourKeyOf(d);
  if (key == c.ColourKey) return;
  const auto fill = [](TLineBatch2D& b, size_t i, int colour) {
    if (b.Colours.size() != b.Vertices.size()) b.Colours.assign(b.Vertices.size(), 0);
    const uint32_t v = ColourBytes(colour);
    std::fill_n(b.Colours.begin() + b.VertexFirst[i], b.VertexCount[i], v);
  };
  for (TLineBatch2D* b : {c.Batches, c.Lods}) {
    if (b[0].First.size() != c.Polylines || b[1].First.size() != c.Splines ||
        b[2].First.size() != c.Arcs)
      continue;  // thinned batches not made
    for (size_t i = 0; i < c.Polylines; ++i) fill(b[0], i, d.Polylines[i].Color);
    for (size_t i = 0; i < c.Splines; ++i) fill(b[1], i, d.Splines[i].Color);
    for (size_t i = 0; i < c.Arcs; ++i) fill(b[2], i, d.Arcs[i].Color);
  }
  c.ColourKey = key;
}

TDerived2D& DerivedFor(const TGeometry2D& d) {
  TDerived2D& c = Cache();
  const int resolution = g.Settings.Setting2D_Resolution;
  if (!cache_enabled || c.Id != d.Id || c.Revision != d.Revision || c.Resolution != resolution ||
      c.Scale != DashScaleOf(d) || c.Polylines != d.Polylines.size() ||
      c.Splines != d.Splines.size() || c.Arcs != d.Arcs.size()) {
    Derive(d, resolution, c);
  }
  return c;
}

// Colour and width changes of pass 0.
struct TPen2D {
  int Colour = -1;
  float Width = -1;
  float PixelSize = 1;
  bool Small = false;
  int Pass = 0;
  TViewBox2D View;    // batched entities outside it are passed over
  bool Thin = false;  // batched strips drawn from the thinned segments
  void Colour2D(int c) {
    if (Pass != 0 || c == Colour) return;
    Set2DColour(c);
    Colour = c;
  }
  void LineWidth(float w) {
    if (Pass != 0) return;
    if (Small) w = 0;
    if (w == Width) return;
    Width = w;
    gl.glLineWidth(std::max(1.0f, w / PixelSize));
  }
};

// One primitive through a vertex array (the 2D pass scales z to 0, so stored heights do not
// matter).
void DrawArray(GLenum mode, const std::vector<TVector3>& pts) {
  if (pts.empty()) return;
  static_assert(sizeof(TVector3) == 3 * sizeof(float));
  gl.glVertexPointer(3, GL_FLOAT, sizeof(TVector3), pts.data());
  gl.glDrawArrays(mode, 0, static_cast<GLsizei>(pts.size()));
  segments_sent += static_cast<int64_t>(pts.size()) - (mode == GL_LINE_LOOP ? 0 : 1);
}

bool DrawnIn(int pass, bool layer_visible, uint8_t selected) {
  const bool sel = (selected & kSelected2D) != 0;
  return pass == 0 ? layer_visible && !sel : sel;
}

// False when a text certainly lights no pixel: the box of its glyphs, placed as DrawText places
// them, holds no pixel centre of the viewport (filled glyphs light only the pixels whose
// centres they cover; a twentieth of a pixel is added for rounding).
bool TextMayShow(const TText2D& t, const std::string& codes, const TViewBox2D& view) {
  if (!view.Known || !view.Axial) return true;
  float lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY}, pen[2] = {0, 0};
  for (const char ch : codes) {
    const int code = static_cast<unsigned char>(ch);
    const TGlyphInk* ink = GlyphInk(code);
    if (!ink) return true;
    for (int k = 0; k < 2; ++k) {
      lo[k] = std::min(lo[k], pen[k] + ink->Lo[k]);
      hi[k] = std::max(hi[k], pen[k] + ink->Hi[k]);
    }
    pen[0] += g.Display.GlyphMetrics[code].CellIncX;
    pen[1] += g.Display.GlyphMetrics[code].CellIncY;
  }
  if (!(lo[0] <= hi[0] && lo[1] <= hi[1])) return false;  // nothing but advances
  const double h = 1.6 * static_cast<double>(t.Height);
  const double sx = t.WidthFactor > 0 ? t.WidthFactor * h : h;
  const double a = static_cast<double>(t.Rotation) * 3.14159265358979323846 / 180;
  const double c = t.Rotation != 0 ? std::cos(a) : 1, s = t.Rotation != 0 ? std::sin(a) : 0;
  double wlo[2] = {INFINITY, INFINITY}, whi[2] = {-INFINITY, -INFINITY};
  for (const float u : {lo[0], hi[0]}) {
    for (const float v : {lo[1], hi[1]}) {
      const double x = sx * u, y = h * v - 0.82 * h;
      const double wx = view.WindowX(t.InsertionPoint.X + c * x - s * y);
      const double wy = view.WindowY(t.InsertionPoint.Y + s * x + c * y);
      wlo[0] = std::min(wlo[0], wx), whi[0] = std::max(whi[0], wx);
      wlo[1] = std::min(wlo[1], wy), whi[1] = std::max(whi[1], wy);
    }
  }
  constexpr double kSlack = 0.05;
  for (int k = 0; k < 2; ++k) {
    if (!std::isfinite(wlo[k]) || !std::isfinite(whi[k])) return true;
    const double first =
        std::max(std::ceil(wlo[k] - kSlack - 0.5), static_cast<double>(view.Viewport[k]));
    const double last = std::min(std::floor(whi[k] + kSlack - 0.5),
                                 static_cast<double>(view.Viewport[k]) + view.Viewport[k + 2] - 1);
    if (first > last) return false;
  }
  return true;
}

void DrawText(const TText2D& t, const std::string& text, const TViewBox2D* view) {
  const std::string codes = GlyphCodesFromUtf8(text);
  if (view && !TextMayShow(t, codes, *view)) return;
  ++texts_sent;
  const float h = 1.6f * t.Height;
  gl.glPushMatrix();
  gl.glTranslatef(t.InsertionPoint.X, t.InsertionPoint.Y, 0);
  if (t.Rotation != 0) gl.glRotatef(t.Rotation, 0, 0, 1);
  gl.glTranslatef(0, -0.82f * h, 0);
  if (t.WidthFactor > 0)
    gl.glScalef(t.WidthFactor * h, h, 1);
  else
    gl.glScalef(h, h, 1);
  DrawText2D(codes);
  gl.glPopMatrix();
}

void DrawPass(const TGeometry2D& d, const TDerived2D& c, TPen2D& pen) {
  const int pass = pen.Pass;
  if (pass == 0) {
    gl.glLineWidth(1.0f);
  } else {
    gl.glLineWidth(kSelected2DWidth);
    gl.glColor4d(kSelected2DColour[0], kSelected2DColour[1], kSelected2DColour[2],
                 kSelected2DColour[3]);
  }
  DisableBackFaceCulling();
  for (const TSolid2D& s : d.Solids) {
    if (!DrawnIn(pass, d.IsLayerVisible2D(s.Layer), static_cast<uint8_t>(s.Selected))) continue;
    pen.Colour2D(s.Color);
    gl.glBegin(GL_POLYGON);
    for (const TVector3& p : s.Corners) gl.glVertex3f(p.X, p.Y, 0);
    gl.glEnd();
  }
  // Polylines, splines and arcs: one by one (the direct form), or from the batches, where a
  // run of consecutive entities of one width goes in one call.
  const auto lines = [&](int kind, size_t n, auto entity, auto direct) {
    const bool thin = pen.Thin && c.Lods[kind].First.size() == n;
    const TLineBatch2D& batch = thin ? c.Lods[kind] : c.Batches[kind];
    const std::vector<uint32_t>&indices = batch.Indices, &first = batch.First, &count = batch.Count;
    uint32_t run_first = 0, run_end = 0;
    const auto flush = [&] {
      if (run_end > run_first) {
        gl.glVertexPointer(3, GL_FLOAT, sizeof(TVector3), batch.Vertices.data());
        if (pass == 0) {
          gl.glEnableClientState(GL_COLOR_ARRAY);
          gl.glColorPointer(4, GL_UNSIGNED_BYTE, 0, batch.Colours.data());
        }
        if (thin)  // pairs only: index k is vertex k
          gl.glDrawArrays(GL_LINES, static_cast<GLint>(run_first),
                          static_cast<GLsizei>(run_end - run_first));
        else
          gl.glDrawElements(GL_LINES, static_cast<GLsizei>(run_end - run_first), GL_UNSIGNED_INT,
                            indices.data() + run_first);
        segments_sent += (run_end - run_first) / 2;
        if (pass == 0) {
          gl.glDisableClientState(GL_COLOR_ARRAY);
          pen.Colour = -1;  // the current colour is undefined after a colour array
        }
      }
      run_first = run_end = 0;
    };
    for (size_t i = 0; i < n; ++i) {
      const auto [colour, width, layer, selected] = entity(i);
      if (!DrawnIn(pass, d.IsLayerVisible2D(layer), selected)) continue;
      if (!cache_enabled || !batch.Batched[i]) {
        flush();
        pen.Colour2D(colour);
        pen.LineWidth(width);
        direct(i);
        continue;
      }
      // Half the widest line this entity can be drawn with, and two pixels for smoothing.
      const float half = pass == 0 && !pen.Small ? std::max(width, 0.0f) / 2 : 0.0f;
      const float margin = half + (2 + kSelected2DWidth / 2) * pen.View.Pixel;
      if (pen.View.Misses(&batch.Box[4 * i], margin)) continue;
      if (pass == 0 && (pen.Small ? 0.0f : width) != pen.Width) {
        flush();
        pen.LineWidth(width);
      }
      if (run_end != run_first && first[i] != run_end) flush();
      if (run_end == run_first) run_first = run_end = first[i];
      run_end += count[i];
    }
    flush();
  };
  using TLineEntity = std::tuple<int, float, int, uint8_t>;
  lines(
      0, d.Polylines.size(),
      [&](size_t i) {
        const TPolyline2D& l = d.Polylines[i];
        return TLineEntity{l.Color, l.Width, l.Layer, l.Selected};
      },
      [&](size_t i) {
        if (d.PolylineDashes[i].size() < 2)
          DrawArray((d.Polylines[i].Flags & kPolylineClosed) ? GL_LINE_LOOP : GL_LINE_STRIP,
                    d.PolylinePoints[i]);
        else
          DrawSegmentList(c.PolylineDashes[i], true);
      });
  lines(
      1, d.Splines.size(),
      [&](size_t i) {
        const TSpline2D& e = d.Splines[i];
        return TLineEntity{e.Color, e.Width, e.Layer, e.Selected};
      },
      [&](size_t i) {
        if (d.SplineDashes[i].size() < 2)
          DrawSegmentList(d.SplinePoints[i], false);
        else
          DrawSegmentList(c.SplineDashes[i], true);
      });
  lines(
      2, d.Arcs.size(),
      [&](size_t i) {
        const TArc2D& e = d.Arcs[i];
        return TLineEntity{e.Color, e.Width, e.Layer, e.Selected};
      },
      [&](size_t i) {
        if (d.ArcDashes[i].size() < 2)
          DrawSegmentList(c.ArcPoints[i], false);
        else
          DrawSegmentList(c.ArcDashes[i], true);
      });
  for (size_t i = 0; i < d.Areas.size(); ++i) {
    const TArea2D& a = d.Areas[i];
    if (!DrawnIn(pass, d.IsLayerVisible2D(a.Layer), a.Selected)) continue;
    pen.Colour2D(a.Color);
    if (DrawFilledArea2D(d, static_cast<int>(i))) continue;
    pen.LineWidth(a.Width);
    gl.glBegin(GL_LINES);
    if (a.HasLoops) {
      // Without triangles each loop is drawn as its closed outline.
      const std::vector<TVector3>& items = d.AreaLoops[i];
      size_t k = 0;
      while (k < items.size()) {
        const int32_t n = LoopHeaderCount(items[k]);
        if (n < 1 || static_cast<size_t>(n) > items.size() - k - 1) break;
        const TVector3* p = &items[k + 1];
        for (int32_t j = 0; j < n; ++j) {
          const TVector3& q = p[(j + 1) % n];
          gl.glVertex3f(p[j].X, p[j].Y, 0);
          gl.glVertex3f(q.X, q.Y, 0);
        }
        k += static_cast<size_t>(n) + 1;
      }
    } else {
      const std::vector<TVector3>& o = d.AreaOutlines[i];
      for (size_t j = 0; j + 1 < o.size(); j += 2) {
        gl.glVertex3f(o[j].X, o[j].Y, 0);
        gl.glVertex3f(o[j + 1].X, o[j + 1].Y, 0);
      }
    }
    gl.glEnd();
  }
  gl.glPointSize(pass == 0 ? 1.0f : 3.0f);
  for (const TPoint2DEntity& p : d.Points) {
    if (!DrawnIn(pass, d.IsLayerVisible2D(p.Layer), p.Selected)) continue;
    pen.Colour2D(p.Color);
    gl.glBegin(GL_POINTS);
    gl.glVertex3f(p.Position.X, p.Position.Y, 0);
    gl.glEnd();
  }
  gl.glPointSize(1.0f);
  EnableBackFaceCulling();
  for (size_t i = 0; i < d.Texts.size(); ++i) {
    const TText2D& t = d.Texts[i];
    if (!DrawnIn(pass, d.IsLayerVisible2D(t.Layer), t.Selected)) continue;
    pen.Colour2D(t.Color);
    DrawText(t, d.TextStrings[i], cache_enabled ? &pen.View : nullptr);
  }
}

}  // namespace

float PixelSizeInDrawingUnits() {
  TPickMatrices m;
  GetPickMatrices(m);
  return ModelUnitsPerPixel(m);
}

void Set2DColour(int c) {
  const TRenderState& r = g.Display.CurrentRenderState;
  const float br = r.BackgroundRed, bg = r.BackgroundGreen, bb = r.BackgroundBlue;
  if (r.BlackWhiteLines) {
    const float lum = (77 * br + 151 * bg + 28 * bb) / 255;
    const double v = lum > 0.5f ? 0.0 : 1.0;
    gl.glColor4d(v, v, v, 1.0);
    return;
  }
  const std::vector<TSceneMaterial>& table = g.Scene.Colors2D;
  TSceneMaterial m;  // black
  if (c >= 0 && static_cast<size_t>(c) < table.size()) m = table[static_cast<size_t>(c)];
  if (m.Red == br && m.Green == bg && m.Blue == bb)
    gl.glColor4d(1.0 - br, 1.0 - bg, 1.0 - bb, 1.0);
  else
    gl.glColor4d(m.Red, m.Green, m.Blue, 1.0);
}

void DrawSegmentList(const std::vector<TVector3>& pts, bool pairs) {
  if (pts.empty()) return;
  if (!pairs) {
    DrawArray(GL_LINE_STRIP, pts);
    return;
  }
  // The pieces as lines (a pair of equal points draws nothing there), then the dots as points.
  if (gl.glIsEnabled(GL_VERTEX_ARRAY)) {
    gl.glVertexPointer(3, GL_FLOAT, sizeof(TVector3), pts.data());
    gl.glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(pts.size() & ~size_t{1}));
    segments_sent += static_cast<int64_t>(pts.size() / 2);
  } else {
    gl.glBegin(GL_LINES);
    for (size_t i = 0; i + 1 < pts.size(); i += 2) {
      gl.glVertex3f(pts[i].X, pts[i].Y, 0);
      gl.glVertex3f(pts[i + 1].X, pts[i + 1].Y, 0);
    }
    gl.glEnd();
  }
  bool any_dot = false;
  for (size_t i = 0; i + 1 < pts.size() && !any_dot; i += 2)
    any_dot = pts[i].X == pts[i + 1].X && pts[i].Y == pts[i + 1].Y;
  if (!any_dot) return;
  gl.glBegin(GL_POINTS);
  for (size_t i = 0; i + 1 < pts.size(); i += 2) {
    if (pts[i].X == pts[i + 1].X && pts[i].Y == pts[i + 1].Y) gl.glVertex3f(pts[i].X, pts[i].Y, 0);
  }
  gl.glEnd();
}

bool DrawFilledArea2D(const TGeometry2D& d, int index) {
  int count = 0;
  const int32_t* s = d.GetAreaLoopSizes2D(index, count);
  if (!s || count < 1) return false;
  const std::vector<TVector3>& items = d.AreaLoops[static_cast<size_t>(index)];
  bool open = false;
  for (int k = 0; k < count; ++k) {
    if (s[k] == 0) {
      if (open) gl.glEnd();
      open = false;
      if (k + 1 >= count) break;
      gl.glBegin(static_cast<GLenum>(s[++k]));
      open = true;
      continue;
    }
    if (!open || s[k] < 0 || static_cast<size_t>(s[k]) >= items.size()) continue;
    const TVector3& p = items[static_cast<size_t>(s[k])];
    gl.glVertex3f(p.X, p.Y, 0);
  }
  if (open) gl.glEnd();
  return true;
}

void Draw2DView() {
  segments_sent = 0;
  texts_sent = 0;
  const float p = PixelSizeInDrawingUnits();
  gl.glDisable(GL_LIGHTING);
  gl.glDisable(GL_DEPTH_TEST);
  const bool aa = g.Settings.Use2D_AALines;
  if (aa) {
    gl.glEnable(GL_LINE_SMOOTH);
    gl.glEnable(GL_BLEND);
    gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.glHint(GL_LINE_SMOOTH_HINT, GL_DONT_CARE);
  }
  gl.glPointSize(1.0f);
  if (const TGeometry2D* d = g.Scene.Drawing2D.get()) {
    TDerived2D& c = DerivedFor(*d);
    TPen2D pen;
    pen.PixelSize = p;
    pen.Small = g.Display.CurrentRenderState.SmallLines2D != 0;
    if (cache_enabled) {
      pen.View = CurrentViewBox();
      // Smoothed lines add up the cover of every piece: those keep all their segments.
      pen.Thin = thinning && pen.View.Known && !aa;
      if (pen.Thin) UpdateLods(c, pen.View.Pixel);
      ColourBatches(*d, c);
    }
    gl.glPushMatrix();
    gl.glScalef(1, 1, 0);  // every point on the drawing plane
    gl.glEnableClientState(GL_VERTEX_ARRAY);
    for (int pass = 0; pass < 2; ++pass) {
      pen.Pass = pass;
      DrawPass(*d, c, pen);
    }
    gl.glDisableClientState(GL_VERTEX_ARRAY);
    gl.glPopMatrix();
  }
  if (aa) {
    gl.glDisable(GL_LINE_SMOOTH);
    gl.glDisable(GL_BLEND);
  }
}

void SetView2DCacheEnabled(bool on) {
  cache_enabled = on;
  Cache() = TDerived2D();
}

void SetView2DThinning(bool on) { thinning = on; }

int View2DCacheBuilds() { return cache_builds; }

int64_t View2DSegmentsLastFrame() { return segments_sent; }

int View2DTextsLastFrame() { return texts_sent; }

}  // namespace vx
