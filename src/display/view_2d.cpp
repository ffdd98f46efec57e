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

namespace vx {

namespace {

// Derived points per entity: arc samples, and the dash pieces of every entity with a line type.
struct TDerived2D {
  uint64_t Id = 0, Revision = 0;
  int Resolution = -1;
  double Scale = -1;
  size_t Polylines = 0, Splines = 0, Arcs = 0;
  std::vector<std::vector<TVector3>> PolylineDashes, SplineDashes, ArcPoints, ArcDashes;
};

TDerived2D& Cache() {
  static TDerived2D c;
  return c;
}
bool cache_enabled = true;
int cache_builds = 0;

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
  ++cache_builds;
}

const TDerived2D& DerivedFor(const TGeometry2D& d) {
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

bool DrawnIn(int pass, bool layer_visible, uint8_t selected) {
  const bool sel = (selected & kSelected2D) != 0;
  return pass == 0 ? layer_visible && !sel : sel;
}

void DrawText(const TText2D& t, const std::string& text) {
  const float h = 1.6f * t.Height;
  gl.glPushMatrix();
  gl.glTranslatef(t.InsertionPoint.X, t.InsertionPoint.Y, 0);
  if (t.Rotation != 0) gl.glRotatef(t.Rotation, 0, 0, 1);
  gl.glTranslatef(0, -0.82f * h, 0);
  if (t.WidthFactor > 0)
    gl.glScalef(t.WidthFactor * h, h, 1);
  else
    gl.glScalef(h, h, 1);
  DrawText2D(GlyphCodesFromUtf8(text));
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
  for (size_t i = 0; i < d.Polylines.size(); ++i) {
    const TPolyline2D& l = d.Polylines[i];
    if (!DrawnIn(pass, d.IsLayerVisible2D(l.Layer), l.Selected)) continue;
    pen.Colour2D(l.Color);
    pen.LineWidth(l.Width);
    if (d.PolylineDashes[i].size() < 2) {
      gl.glBegin((l.Flags & kPolylineClosed) ? GL_LINE_LOOP : GL_LINE_STRIP);
      for (const TVector3& p : d.PolylinePoints[i]) gl.glVertex3f(p.X, p.Y, 0);
      gl.glEnd();
    } else {
      DrawSegmentList(c.PolylineDashes[i], true);
    }
  }
  for (size_t i = 0; i < d.Splines.size(); ++i) {
    const TSpline2D& s = d.Splines[i];
    if (!DrawnIn(pass, d.IsLayerVisible2D(s.Layer), s.Selected)) continue;
    pen.Colour2D(s.Color);
    pen.LineWidth(s.Width);
    if (d.SplineDashes[i].size() < 2)
      DrawSegmentList(d.SplinePoints[i], false);
    else
      DrawSegmentList(c.SplineDashes[i], true);
  }
  for (size_t i = 0; i < d.Arcs.size(); ++i) {
    const TArc2D& a = d.Arcs[i];
    if (!DrawnIn(pass, d.IsLayerVisible2D(a.Layer), a.Selected)) continue;
    pen.Colour2D(a.Color);
    pen.LineWidth(a.Width);
    if (d.ArcDashes[i].size() < 2)
      DrawSegmentList(c.ArcPoints[i], false);
    else
      DrawSegmentList(c.ArcDashes[i], true);
  }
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
    DrawText(t, d.TextStrings[i]);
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
    gl.glBegin(GL_LINE_STRIP);
    for (const TVector3& p : pts) gl.glVertex3f(p.X, p.Y, 0);
    gl.glEnd();
    return;
  }
  // Dots first as points, then the pieces as lines.
  bool any_dot = false;
  gl.glBegin(GL_LINES);
  for (size_t i = 0; i + 1 < pts.size(); i += 2) {
    const TVector3& a = pts[i];
    const TVector3& b = pts[i + 1];
    if (a.X == b.X && a.Y == b.Y) {
      any_dot = true;
      continue;
    }
    gl.glVertex3f(a.X, a.Y, 0);
    gl.glVertex3f(b.X, b.Y, 0);
  }
  gl.glEnd();
  if (!any_dot) return;
  gl.glBegin(GL_POINTS);
  for (size_t i = 0; i + 1 < pts.size(); i += 2) {
    if (pts[i].X == pts[i + 1].X && pts[i].Y == pts[i + 1].Y)
      gl.glVertex3f(pts[i].X, pts[i].Y, 0);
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
    const TDerived2D& c = DerivedFor(*d);
    TPen2D pen;
    pen.PixelSize = p;
    pen.Small = g.Display.CurrentRenderState.SmallLines2D != 0;
    for (int pass = 0; pass < 2; ++pass) {
      pen.Pass = pass;
      DrawPass(*d, c, pen);
    }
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

int View2DCacheBuilds() { return cache_builds; }

}  // namespace vx
