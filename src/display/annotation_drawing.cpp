#include "display/annotation_drawing.h"

#include "display/draw_state.h"
#include "display/gl_library.h"
#include "display/pick_marks.h"
#include "display/projection.h"
#include "display/shell_drawing.h"
#include "display/visibility.h"
#include "model/arrow_cone.h"
#include "model/distances.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/helpers.h"
#include "model/scene_files.h"
#include "model/text_utils.h"

#include <cmath>

namespace vx {

namespace {

constexpr double kFiveDegrees = 0.0872665;
constexpr float kYellow[4] = {1, 1, 0, 1};

int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

float ViewScale() {
  const TCamera& c = g.Display.CurrentRenderState.Camera;
  return c.ZoomFactor * c.HalfSize;
}

TVector3 Unit(const TVector3& v) {
  TVector3 r;
  VectorNormalize(v, r);
  return r;
}

TVector3 Along(const TVector3& p, const TVector3& d, float t) { return p + VectorScale(d, t); }

void Vertex(const TVector3& p) { gl.glVertex3f(p.X, p.Y, p.Z); }

void Line(const TVector3& a, const TVector3& b) {
  gl.glBegin(GL_LINES);
  Vertex(a);
  Vertex(b);
  gl.glEnd();
}

class TGLSink : public TImmediateSink {
 public:
  void Begin(unsigned mode) override { gl.glBegin(mode); }
  void Normal(const TVector3& n) override { gl.glNormal3f(n.X, n.Y, n.Z); }
  void Vertex(const TVector3& v) override { gl.glVertex3f(v.X, v.Y, v.Z); }
  void End() override { gl.glEnd(); }
};

void ConeArrow(const TVector3& q, const TVector3& reference, const TVector3& direction) {
  gl.glPushMatrix();
  const TMatrix4 m = ConeMatrix(q, reference, direction);
  gl.glMultMatrixf(m.M);
  TGLSink sink;
  DrawArrowCone(sink);
  gl.glPopMatrix();
}

bool ToolIsAnnotation() { return g.Display.CurrentRenderState.ToolMode == kToolAnnotation; }

// The hover names end `point` (1 or 2) of annotation `index`.
bool HoverOnEnd(int index, int point) {
  const THoverPick& h = g.Pick.Hover;
  return ToolIsAnnotation() && h.PickKind == kHoverEndPoint && h.File == index && h.Shell == point;
}

// A red ring with a yellow dot; the end under the mouse in the hover colour.
void MarkerPair(const TVector3& p, bool hovered) {
  for (int pass = 0; pass < 2; ++pass) {
    gl.glPointSize(pass == 0 ? 5.0f : 3.0f);
    if (hovered) {
      gl.glColor4d(kHoverColour[0], kHoverColour[1], kHoverColour[2], kHoverColour[3]);
    } else if (pass == 0) {
      SetAnnotationRed();
    } else {
      gl.glColor4d(kYellow[0], kYellow[1], kYellow[2], kYellow[3]);
    }
    gl.glBegin(GL_POINTS);
    Vertex(p);
    gl.glEnd();
  }
}

void ShellOrFileBox(int file, int shell, TVector3& lo, TVector3& hi) {
  if (shell > 0 && ValidShellIndex(file, shell)) {
    lo = ShellAt(file, shell).BoxMin;
    hi = ShellAt(file, shell).BoxMax;
  } else if (ValidFileIndex(file)) {
    lo = FileAt(file).BoxMin;
    hi = FileAt(file).BoxMax;
  }
}

void DrawBox(const TVector3& lo, const TVector3& hi) {
  for (float z : {lo.Z, hi.Z}) {
    gl.glBegin(GL_LINE_LOOP);
    gl.glVertex3f(lo.X, lo.Y, z);
    gl.glVertex3f(hi.X, lo.Y, z);
    gl.glVertex3f(hi.X, hi.Y, z);
    gl.glVertex3f(lo.X, hi.Y, z);
    gl.glEnd();
  }
  gl.glBegin(GL_LINES);
  for (float x : {lo.X, hi.X}) {
    for (float y : {lo.Y, hi.Y}) {
      gl.glVertex3f(x, y, lo.Z);
      gl.glVertex3f(x, y, hi.Z);
    }
  }
  gl.glEnd();
}

}  // namespace

void SetAnnotationRed() { gl.glColor4d(1, 0, 0, 1); }

void DrawFlatArrowHead(const TVector3& tip, const TVector3& direction, const TVector3& side) {
  const float k = 0.035f * ViewScale();
  const TVector3 a = Along(tip, direction, k / 2);
  const TVector3 b = Along(a, side, k / 4), c = Along(a, side, -k / 4);
  DisableBackFaceCulling();
  gl.glBegin(GL_TRIANGLES);
  Vertex(tip);
  Vertex(b);
  Vertex(c);
  gl.glEnd();
}

float ConeArrowScale() {
  const float s = ViewScale();
  return s > 500 ? 17.5f : 0.035f * s;
}

TMatrix4 ConeMatrix(const TVector3& q, const TVector3& reference, const TVector3& direction) {
  const float c = ConeArrowScale();
  TMatrix4 m = CreateScaleMatrix({c, c, c});
  const float angle = AngleBetweenNormals(reference, direction);
  if (angle != 0) {
    TVector3 axis{1, 0, 0};
    if (angle != 180) {
      VectorCross(reference, direction, axis);
      VectorNormalize(axis, axis);
    }
    TMatrix4 turned;
    MatrixMultiply(m, CreateRotationMatrixDeg(axis, angle), turned);
    m = turned;
  }
  TMatrix4 placed;
  TMatrix4 t;
  CreateTranslationMatrix(q, t);
  MatrixMultiply(m, t, placed);
  return placed;
}

bool AnnotationLabelAnchor(const TAnnotation& a, TVector3& anchor, TLabelAnchor& code) {
  const float l = a.LeaderLength;
  code = TLabelAnchor::MiddleLeft;
  switch (a.Kind) {
    case kAnnotationDistance:
    case kAnnotationEdgeLength:
      VectorMidpoint(Along(a.P1, a.Dir1, 0.95f * l), Along(a.P2, a.Dir1, 0.95f * l), anchor);
      code = TLabelAnchor::Centre;
      return true;
    case kAnnotationAngle: {
      TVector3 m;
      VectorMidpoint(Along(a.P3, a.Dir1, l), Along(a.P3, a.Dir2, l), m);
      anchor = Along(a.P3, Unit(m - a.P3), std::fabs(0.95f * l));
      code = TLabelAnchor::Centre;
      return true;
    }
    case kAnnotationPoint:
    case kAnnotationThickness:
    case kAnnotationNote:
    case kAnnotationBox:
      anchor = Along(a.P1, a.Dir1, l);
      return true;
    case kAnnotationRadius:
      anchor = Along(a.P1, a.Dir1, l + PointDistance(a.P1, a.P2));
      return true;
    default:
      return false;
  }
}

std::string AnnotationLabelText(const TAnnotation& a) {
  if (a.Kind != kAnnotationBox) return a.Text;
  if (a.Shell1 > 0 && ValidShellIndex(a.File1, a.Shell1))
    return "Shell: " + ShellAt(a.File1, a.Shell1).Name;
  if (ValidFileIndex(a.File1)) return "File: " + FileAt(a.File1).Name;
  return a.Shell1 > 0 ? "Shell: " : "File: ";
}

std::vector<TVector3> AngleArcPoints(const TVector3& apex, const TVector3& dir1,
                                     const TVector3& dir2, float r) {
  const float a = AngleBetweenNormals(dir1, dir2);
  const int n = FloorToInt(a * 100.0 / 360.0);
  TVector3 normal, w;
  VectorCross(dir2, dir1, normal);
  normal = Unit(normal);
  VectorCross(dir1, normal, w);
  w = Unit(w);
  std::vector<TVector3> points;
  for (int k = 0; k <= n; ++k) {
    const double t = 2 * 3.14159265358979323846 * k / 100;
    points.push_back(apex + VectorScale(dir1, static_cast<float>(r * std::cos(t))) +
                     VectorScale(w, static_cast<float>(r * std::sin(t))));
  }
  points.push_back(Along(apex, dir2, r));
  return points;
}

void DrawAnnotations(bool main_view) {
  auto& list = g.Scene.Annotations;
  const int count = static_cast<int>(list.size());
  const TRenderState& r = g.Display.CurrentRenderState;
  for (int i = 0; i < count; ++i)
    if (list[i]) list[i]->Visible = AnnotationHiddenBySection(i) ? 0 : 1;
  if (r.ShowPickMarkers) DrawSnapPoints();
  DisableSectionClipPlane();
  if (ToolIsAnnotation()) {
    DrawHoverMark();
    DrawPickedFacets(false);
  }
  gl.glLineWidth(1.0f);
  if (list.empty()) return;

  DisableSectionClipPlane();
  gl.glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  gl.glMatrixMode(GL_PROJECTION);
  gl.glLoadIdentity();
  SetProjection(false);
  gl.glMatrixMode(GL_MODELVIEW);
  TPickMatrices labels;
  gl.glGetDoublev(GL_MODELVIEW_MATRIX, labels.ModelView.M);
  gl.glGetDoublev(GL_PROJECTION_MATRIX, labels.Projection.M);
  labels.Viewport = g.Display.Viewport;

  const bool adding_pictures = g.UiState.Measure.MeasureMode == TMeasureMode::Background;
  for (int i = 0; i < count; ++i) {
    const TAnnotation* a = list[i].get();
    if (a && a->Kind != kAnnotationPicture && a->Kind != kAnnotationBackgroundText &&
        i == g.Scene.ActiveAnnotationIndex && adding_pictures) {
      g.Scene.ActiveAnnotationIndex = -1;
    }
  }
  auto drawn = [&](int i) -> const TAnnotation* {
    const TAnnotation* a = list[i].get();
    return a && a->Visible ? a : nullptr;
  };

  // Markers, leaders and thickness marks in the depth of the scene.
  gl.glDisable(GL_LIGHTING);
  gl.glEnable(GL_DEPTH_TEST);
  for (int i = 0; i < count; ++i) {
    const TAnnotation* a = drawn(i);
    if (!a) continue;
    const uint8_t k = a->Kind;
    if (k == kAnnotationPoint || k == kAnnotationRadius || k == kAnnotationThickness ||
        k == kAnnotationEdgeLength || k == kAnnotationBox) {
      MarkerPair(a->P1, false);
      if (k != kAnnotationPoint && k != kAnnotationBox) MarkerPair(a->P2, false);
    }
  }
  gl.glEnable(GL_NORMALIZE);
  const float s = ViewScale();
  const bool cones = r.Camera.ZoomFactor < 10;
  for (int i = 0; i < count; ++i) {
    const TAnnotation* a = drawn(i);
    if (!a) continue;
    const uint8_t k = a->Kind;
    const float l = a->LeaderLength;
    if (k == kAnnotationPoint || k == kAnnotationRadius || k == kAnnotationBox ||
        k == kAnnotationNote) {
      gl.glDisable(GL_LIGHTING);
      if (ToolIsAnnotation() && g.Pick.Hover.PickKind == kHoverEndPoint && g.Pick.Hover.File == i) {
        gl.glColor4d(kHoverColour[0], kHoverColour[1], kHoverColour[2], kHoverColour[3]);
      } else {
        SetAnnotationRed();
      }
      const float reach = k == kAnnotationRadius ? l + PointDistance(a->P1, a->P2) : l;
      Line(a->P1, Along(a->P1, a->Dir1, reach));
      gl.glEnable(GL_LIGHTING);
      if (cones && k != kAnnotationBox)
        ConeArrow(k == kAnnotationRadius ? a->P2 : a->P1, {0, -1, 0}, a->Dir1);
    } else if (k == kAnnotationThickness) {
      gl.glDisable(GL_LIGHTING);
      SetAnnotationRed();
      Line(a->P2, Along(a->P2, a->Dir1, -s / 10));
      Line(a->P1, Along(a->P1, a->Dir1, l));
      const bool clearance = a->Flags & 128;
      if (clearance) Line(a->P1, a->P2);
      if (cones) {
        gl.glEnable(GL_LIGHTING);
        const TVector3 u = clearance ? TVector3{0, 1, 0} : TVector3{0, -1, 0};
        ConeArrow(a->P2, u, Unit(a->P2 - a->P1));
        ConeArrow(a->P1, u, Unit(a->P1 - a->P2));
      }
    }
  }

  // Everything from here lies over the scene.
  gl.glDisable(GL_NORMALIZE);
  gl.glMatrixMode(GL_PROJECTION);
  gl.glLoadIdentity();
  SetProjection(true);
  gl.glMatrixMode(GL_MODELVIEW);
  gl.glDisable(GL_LIGHTING);
  gl.glDisable(GL_DEPTH_TEST);
  for (int i = 0; i < count; ++i) {
    const TAnnotation* a = drawn(i);
    if (!a) continue;
    if (a->Kind == kAnnotationDistance) {
      MarkerPair(a->P1, HoverOnEnd(i, 1));
      MarkerPair(a->P2, HoverOnEnd(i, 2));
    } else if (a->Kind == kAnnotationAngle) {
      MarkerPair(a->P3, HoverOnEnd(i, 1));
    }
  }
  for (int i = 0; i < count; ++i) {
    const TAnnotation* a = drawn(i);
    if (!a) continue;
    const float l = a->LeaderLength;
    if (a->Kind == kAnnotationDistance || a->Kind == kAnnotationEdgeLength) {
      SetAnnotationRed();
      const TVector3 f1 = Along(a->P1, a->Dir1, 0.95f * l), f2 = Along(a->P2, a->Dir1, 0.95f * l);
      Line(a->P1, Along(a->P1, a->Dir1, l));
      Line(a->P2, Along(a->P2, a->Dir1, l));
      Line(f1, f2);
      const TVector3 d = Unit(f2 - f1);
      DrawFlatArrowHead(f1, d, a->Dir1);
      DrawFlatArrowHead(f2, VectorScale(d, -1), a->Dir1);
    } else if (a->Kind == kAnnotationAngle) {
      SetAnnotationRed();
      Line(a->P3, Along(a->P3, a->Dir1, l));
      Line(a->P3, Along(a->P3, a->Dir2, l));
      const float radius = 0.95f * l;
      const std::vector<TVector3> arc = AngleArcPoints(a->P3, a->Dir1, a->Dir2, radius);
      gl.glBegin(GL_LINE_STRIP);
      for (const TVector3& p : arc) Vertex(p);
      gl.glEnd();
      const float angle = AngleBetweenNormals(a->Dir1, a->Dir2);
      TVector3 normal, w;
      VectorCross(a->Dir2, a->Dir1, normal);
      VectorCross(a->Dir1, Unit(normal), w);
      w = Unit(w);
      auto arc_at = [&](double t) {
        return a->P3 + VectorScale(a->Dir1, static_cast<float>(radius * std::cos(t))) +
               VectorScale(w, static_cast<float>(radius * std::sin(t)));
      };
      const TVector3 b1 = Along(a->P3, a->Dir1, radius), b2 = Along(a->P3, a->Dir2, radius);
      DrawFlatArrowHead(b1, Unit(arc_at(kFiveDegrees) - b1), a->Dir1);
      DrawFlatArrowHead(b2, Unit(arc_at(angle * 3.14159265358979323846 / 180 - kFiveDegrees) - b2),
                        a->Dir2);
    }
  }
  // Outlines, measured edges and boxes: each annotation starts in yellow.
  for (int i = 0; i < count; ++i) {
    const TAnnotation* a = drawn(i);
    if (!a) continue;
    gl.glColor4d(kYellow[0], kYellow[1], kYellow[2], kYellow[3]);
    if (a->Kind == kAnnotationDistance || a->Kind == kAnnotationAngle) {
      for (int list_no = 0; list_no < 2; ++list_no) {
        const bool owns = list_no == 0 ? a->OwnsList1 : a->OwnsList2;
        if (!owns) continue;
        for (const std::vector<TVector3>& run : list_no == 0 ? a->PointList1 : a->PointList2) {
          gl.glBegin(GL_LINE_STRIP);
          for (const TVector3& p : run) Vertex(p);
          gl.glEnd();
        }
      }
    } else if (a->Kind == kAnnotationEdgeLength) {
      Line(a->P1, a->P2);
    } else if (a->Kind == kAnnotationBox) {
      SetAnnotationRed();
      TVector3 lo, hi;
      ShellOrFileBox(a->File1, a->Shell1, lo, hi);
      DrawBox(lo, hi);
    }
  }

  // Labels.
  const bool tool = ToolIsAnnotation();
  for (int i = 0; i < count; ++i) {
    const TAnnotation* a = drawn(i);
    if (!a) continue;
    TVector3 anchor;
    TLabelAnchor code;
    if (!AnnotationLabelAnchor(*a, anchor, code)) continue;
    const int font = LabelFontSize(a->TextSize, main_view);
    TLabelColour back = kLabelBackColour;
    if (tool && i == g.Scene.ActiveAnnotationIndex) back = kSelectedLabelBackColour;
    if (tool && g.Pick.Hover.PickKind == kHoverLabel && g.Pick.Hover.File == i)
      back = kHoverLabelBackColour;
    auto label = [&](const std::string& text, const TVector3& p, TLabelAnchor c) {
      TVector3 w;
      if (!ProjectToWindow(labels, p.X, p.Y, p.Z, w)) return;
      DrawTextLabel(text, RoundEven(w.X), RoundEven(w.Y - labels.Viewport.Y), font, c, back);
    };
    label(AnnotationLabelText(*a), anchor, code);
    if (a->Kind == kAnnotationBox) {
      TVector3 lo, hi;
      ShellOrFileBox(a->File1, a->Shell1, lo, hi);
      label(FormatFixed(static_cast<double>(hi.X) - lo.X, 3, 7), {(lo.X + hi.X) / 2, lo.Y, lo.Z},
            TLabelAnchor::Centre);
      label(FormatFixed(static_cast<double>(hi.Y) - lo.Y, 3, 7), {lo.X, (lo.Y + hi.Y) / 2, lo.Z},
            TLabelAnchor::Centre);
      label(FormatFixed(static_cast<double>(hi.Z) - lo.Z, 3, 7), {lo.X, lo.Y, (lo.Z + hi.Z) / 2},
            TLabelAnchor::Centre);
    }
  }
  gl.glDisable(GL_LIGHTING);
  gl.glDisable(GL_DEPTH_TEST);
}

}  // namespace vx
