#include "display/annotation_hits.h"

#include "display/annotation_drawing.h"
#include "display/pick.h"
#include "display/projection.h"
#include "display/screen_labels.h"
#include "display/visibility.h"
#include "model/arrow_cone.h"
#include "model/distances.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/intersect.h"

#include <cmath>

namespace vx {

namespace {

int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

const TAnnotation* At(int i) { return g.Scene.Annotations[static_cast<size_t>(i)].get(); }

int Count() { return static_cast<int>(g.Scene.Annotations.size()); }

}  // namespace

int HitTestAnnotationLabel(int x, int y) {
  const int n = Count();
  for (int i = 0; i < n; ++i)
    if (TAnnotation* a = g.Scene.Annotations[i].get())
      a->Visible = AnnotationHiddenBySection(i) ? 0 : 1;
  TPickMatrices m;
  GetPickMatrices(m);
  int result = -1;
  for (int i = 0; i < n; ++i) {
    const TAnnotation* a = At(i);
    if (!a || !a->Visible || a->Kind > kAnnotationNote) continue;
    TVector3 anchor;
    TLabelAnchor code;
    if (!AnnotationLabelAnchor(*a, anchor, code)) continue;
    int w = 0, h = 0;
    TextLabelSize(AnnotationLabelText(*a), a->TextSize, w, h);
    TVector3 win;
    if (!ProjectToWindow(m, anchor.X, anchor.Y, anchor.Z, win)) continue;
    const int left =
        code == TLabelAnchor::Centre ? RoundEven(win.X) - RoundEven(w / 2.0) : RoundEven(win.X);
    const int top = m.Viewport.Height - RoundEven(win.Y) - h / 2;
    if (left < x && x < left + w && top < y && y < top + h) result = i;
  }
  return result;
}

int HitTestPictureNote(int x, int y) {
  const int n = Count();
  bool any = false;
  for (int i = 0; i < n && !any; ++i) {
    const TAnnotation* a = At(i);
    any = a && (a->Kind == kAnnotationPicture || a->Kind == kAnnotationBackgroundText);
  }
  if (!any) return -1;
  const TViewport& vp = g.Display.Viewport;
  int result = -1;
  for (int i = 0; i < n; ++i) {
    const TAnnotation* a = At(i);
    if (!a) continue;
    if (a->Kind == kAnnotationPicture && a->Texture) {
      const double scale = a->LeaderLength / 100.0;
      const int w = RoundEven(a->P2.X * scale), h = RoundEven(a->P2.Y * scale);
      const int left = RoundEven(a->P1.X) + vp.X;
      const int top = vp.Height + vp.Y - RoundEven(a->P1.Y) - h;
      const int from_bottom = vp.Height - y;
      if (left <= x && x <= left + w && top <= from_bottom && from_bottom <= top + h) result = i;
    } else if (a->Kind == kAnnotationBackgroundText) {
      int w = 0, h = 0;
      TextLabelSize(a->Text, a->TextSize, w, h);
      const int left = RoundEven(a->P1.X) + vp.X;
      const int top = vp.Height - RoundEven(a->P1.Y) - h;
      const int from_bottom = vp.Height - vp.Y - y;
      if (left <= x && x <= left + w && top - h <= from_bottom && from_bottom <= top) result = i;
    }
  }
  return result;
}

int HitTestAnnotationLeader(int x, int y, int& which, bool& movable) {
  TVector3 n1, f1, n2, f2;
  if (!MakePickRay(x, y, nullptr, n1, f1)) return -1;
  if (!MakePickRay(x < 12 ? x + 10 : x - 10, y, nullptr, n2, f2)) return -1;
  const TRenderState& r = g.Display.CurrentRenderState;
  float tolerance = 0;
  if (r.Perspective && r.Is3D) {
    TVector3 mid;
    VectorMidpoint(n2, f2, mid);
    tolerance = PointLineDistance(n1, f1, mid);
  } else {
    TVector3 d;
    if (!LineLineIntersection(n1, f1, n2, f2, d)) tolerance = d.X;
  }
  const int n = Count();
  float best = 1e9f;
  int result = -1, best_which = 1;
  for (int i = 0; i < n; ++i) {
    const TAnnotation* a = At(i);
    if (!a || AnnotationHiddenBySection(i)) continue;
    if (a->Kind == kAnnotationDistance && !(a->Flags & (8 | 16))) {
      const float d1 = PointSegmentDistance(n1, f1, a->P1);
      if (d1 < best) {
        best = d1;
        result = i;
        best_which = 1;
      }
      const float d2 = PointSegmentDistance(n1, f1, a->P2);
      if (d2 < best) {
        best = d2;
        result = i;
        best_which = 2;
      }
    } else if (a->Kind == kAnnotationAngle && !(a->Flags & (32 | 64))) {
      const float d = PointSegmentDistance(n1, f1, a->P3);
      if (d < best) {
        best = d;
        result = i;
        best_which = 1;
      }
    }
  }
  if (!(best < tolerance)) result = -1;
  if (result >= 0) {
    which = best_which;
    const uint8_t flags = At(result)->Flags;
    movable = !((flags & 8) && best_which == 1) && !((flags & 16) && best_which == 2);
  }
  // Notes: the ray against the arrow cone at the anchor, in the cone's own coordinates.
  for (int i = 0; i < n; ++i) {
    const TAnnotation* a = At(i);
    if (!a || a->Kind != kAnnotationNote || AnnotationHiddenBySection(i)) continue;
    TMatrix4 inverse;
    MatrixInvert(ConeMatrix(a->P1, {0, -1, 0}, a->Dir1), inverse);
    TVector3 o, e;
    VectorTransform(n1, inverse, o);
    VectorTransform(f1, inverse, e);
    const TVector3 d = e - o;
    bool hit = false;
    TVector3 p;
    float dist = 0;
    bool in_front = false;
    for (int k = 1; k <= kConeRimPoints && !hit; ++k) {
      const int next = k == kConeRimPoints ? 1 : k + 1;
      hit = RayTriangleIntersection(false, ConeShape[next], ConeShape[k], ConeShape[0], o, d, p,
                                    dist, in_front);
    }
    for (int k = 2; k < kConeRimPoints && !hit; ++k)
      hit = RayTriangleIntersection(false, ConeShape[1], ConeShape[k], ConeShape[k + 1], o, d, p,
                                    dist, in_front);
    if (hit) {
      result = i;
      which = 1;
      movable = true;
    }
  }
  return result;
}

}  // namespace vx
