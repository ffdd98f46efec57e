#include "display/projection.h"

#include "display/camera.h"
#include "display/gl_library.h"
#include "model/globals.h"

#include <cmath>
#include <utility>

namespace vx {

namespace {

TMatrix4D Translation(double x, double y, double z) {
  TMatrix4D m;
  m[12] = x;
  m[13] = y;
  m[14] = z;
  return m;
}

TMatrix4D Ortho(double l, double r, double b, double t, double n, double f) {
  TMatrix4D m;
  m[0] = 2 / (r - l);
  m[5] = 2 / (t - b);
  m[10] = -2 / (f - n);
  m[12] = -(r + l) / (r - l);
  m[13] = -(t + b) / (t - b);
  m[14] = -(f + n) / (f - n);
  return m;
}

TMatrix4D Frustum(double l, double r, double b, double t, double n, double f) {
  TMatrix4D m;
  m[0] = 2 * n / (r - l);
  m[5] = 2 * n / (t - b);
  m[8] = (r + l) / (r - l);
  m[9] = (t + b) / (t - b);
  m[10] = -(f + n) / (f - n);
  m[11] = -1;
  m[14] = -2 * f * n / (f - n);
  m[15] = 0;
  return m;
}

TMatrix4D FromSingle(const TMatrix4& s) {
  TMatrix4D m;
  for (int i = 0; i < 16; ++i) m[i] = s[i];
  return m;
}

double Length(double x, double y, double z) { return std::sqrt(x * x + y * y + z * z); }

// clip = m * (x, y, z, 1) in OpenGL order.
void Transform(const TMatrix4D& m, const double p[4], double out[4]) {
  for (int r = 0; r < 4; ++r) {
    out[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r] * p[3];
  }
}

}  // namespace

TMatrix4D MultiplyGL(const TMatrix4D& a, const TMatrix4D& b) {
  TMatrix4D c;
  for (int col = 0; col < 4; ++col) {
    for (int row = 0; row < 4; ++row) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += a[k * 4 + row] * b[col * 4 + k];
      c[col * 4 + row] = sum;
    }
  }
  return c;
}

bool InvertMatrix(const TMatrix4D& m, TMatrix4D& r) {
  // Gauss-Jordan with partial pivoting on [m | I], rows of the column-vector matrix.
  double a[4][8];
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) {
      a[row][col] = m[col * 4 + row];
      a[row][col + 4] = row == col ? 1 : 0;
    }
  }
  for (int col = 0; col < 4; ++col) {
    int pivot = col;
    for (int row = col + 1; row < 4; ++row) {
      if (std::fabs(a[row][col]) > std::fabs(a[pivot][col])) pivot = row;
    }
    if (!(std::fabs(a[pivot][col]) > 0) || !std::isfinite(a[pivot][col])) return false;
    if (pivot != col) std::swap(a[pivot], a[col]);
    const double inv = 1 / a[col][col];
    for (double& v : a[col]) v *= inv;
    for (int row = 0; row < 4; ++row) {
      if (row == col) continue;
      const double f = a[row][col];
      if (f == 0) continue;
      for (int k = 0; k < 8; ++k) a[row][k] -= f * a[col][k];
    }
  }
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) r[col * 4 + row] = a[row][col + 4];
  }
  return true;
}

TMatrix4D ComputeProjection(TRenderState& state, bool unbounded_depth) {
  TCamera& c = state.Camera;
  const bool perspective = state.Perspective && state.Is3D;
  if (perspective && c.EyeDistance < 0.000001f) c.EyeDistance = 1.0f;

  const double aspect = g.Display.AspectRatio > 0 && std::isfinite(g.Display.AspectRatio)
                            ? g.Display.AspectRatio
                            : 1.0;
  const double s = static_cast<double>(c.ZoomFactor) * c.HalfSize;
  double hw = 0, hh = 0;
  if (g.Display.ExportScale == 0) {
    const double r = g.Display.Viewport.Width > 0 && g.Display.Viewport.Height > 0
                         ? static_cast<double>(g.Display.Viewport.Width) / g.Display.Viewport.Height
                         : 1.0;
    if (r > 1.333) {
      hw = s * r / 1.333;
      hh = (s / aspect) * r / 1.333;
    } else {
      hw = s;
      hh = s / aspect;
    }
  } else {
    const double unit = g.Display.ExportUnitFactor != 0 ? g.Display.ExportUnitFactor : 1.0;
    hw = g.Display.ExportWidth / 2.0 / g.Display.ExportScale / unit;
    hh = hw / aspect;
  }

  const TSceneExtent extent = CalcSceneExtent(0, 0, true);
  const double span = extent.AllSpan;
  if (perspective) {
    const double diagonal =
        Length(extent.AllMax.X - extent.AllMin.X, extent.AllMax.Y - extent.AllMin.Y,
               extent.AllMax.Z - extent.AllMin.Z);
    const double d = c.EyeDistance;
    double n = 3;
    double t = diagonal - (n - 1) * d;
    double ax = 0, ay = 0;
    if (t > 0.001) {
      // A scene deeper than the eye distance moves the eye back in whole steps of d.
      if ((n - 1) * d < t) {
        n = std::floor(t / d + 2.0) + 1;
        t = diagonal - d;
      }
      ax = t * hw / ((n - 1) * d + 1.0);
      ay = t * hh / ((n - 1) * d + 1.0);
    } else {
      t = 0;
    }
    const TMatrix4D frustum = Frustum(-(hw - ax), hw - ax, -(hh - ay), hh - ay,
                                      (n - 1) * d + 1.0 - t, (n + 1) * d + 1.0 + t);
    return MultiplyGL(frustum, Translation(0, 0, static_cast<float>(-1.0 - n * d)));
  }

  double e = 0;
  if (state.RotateAboutCentre && state.Is3D) {
    const double mx = (static_cast<double>(extent.AllMin.X) + extent.AllMax.X) / 2;
    const double my = (static_cast<double>(extent.AllMin.Y) + extent.AllMax.Y) / 2;
    const double mz = (static_cast<double>(extent.AllMin.Z) + extent.AllMax.Z) / 2;
    e = Length(c.RotationCentre.X - mx, c.RotationCentre.Y - my, c.RotationCentre.Z - mz) / 0.95;
  } else {
    e = Length(c.CentreOffset.X - c.ModelOffset.X, c.CentreOffset.Y - c.ModelOffset.Y,
               c.CentreOffset.Z - c.ModelOffset.Z);
  }
  if (state.DragMode != TDragMode::None && g.Display.DrawFlags.Dragging) {
    e += Length(g.Display.ExplodeOffset.X, g.Display.ExplodeOffset.Y, g.Display.ExplodeOffset.Z) /
         0.95;
  }
  double depth = s > 500.0 ? (span + e + 17.5) / 0.95 : (span + e + 0.035 * s) / 0.95;
  if (unbounded_depth) depth = 1e10;
  return Ortho(-hw, hw, -hh, hh, -depth, depth);
}

TMatrix4D ComputeModelView(const TRenderState& state) {
  const TCamera& c = state.Camera;
  TMatrix4D m = Translation(c.Pan.X, c.Pan.Y, 0);
  if (state.Is3D) {
    m = MultiplyGL(m, FromSingle(c.Rotation));
    if (state.RotateAboutCentre) {
      m = MultiplyGL(m, Translation(-c.RotationCentre.X, -c.RotationCentre.Y, -c.RotationCentre.Z));
    } else {
      m = MultiplyGL(m, Translation(c.ModelOffset.X, c.ModelOffset.Y, c.ModelOffset.Z));
    }
  } else {
    m = MultiplyGL(m, Translation(c.ModelOffset.X, c.ModelOffset.Y, c.ModelOffset.Z));
  }
  return m;
}

void SetProjection(bool unbounded_depth) {
  const TMatrix4D p = ComputeProjection(g.Display.CurrentRenderState, unbounded_depth);
  gl.glMultMatrixd(p.M);
}

void SetModelView() {
  SetProjection();
  const TMatrix4D m = ComputeModelView(g.Display.CurrentRenderState);
  gl.glMatrixMode(GL_MODELVIEW);
  gl.glLoadMatrixd(m.M);
  if (!g.Display.CurrentRenderState.Is3D) gl.glDisable(GL_CLIP_PLANE0);
}

void GetPickMatrices(TPickMatrices& m) {
  m.Projection = ComputeProjection(g.Display.CurrentRenderState);
  m.ModelView = ComputeModelView(g.Display.CurrentRenderState);
  m.Viewport = g.Display.Viewport;
}

bool ProjectToWindow(const TPickMatrices& m, double x, double y, double z, TVector3& window) {
  const double p[4] = {x, y, z, 1};
  double eye[4], clip[4];
  Transform(m.ModelView, p, eye);
  Transform(m.Projection, eye, clip);
  if (clip[3] == 0) return false;
  const double nx = clip[0] / clip[3], ny = clip[1] / clip[3], nz = clip[2] / clip[3];
  window.X = static_cast<float>(m.Viewport.X + (1 + nx) * m.Viewport.Width / 2);
  window.Y = static_cast<float>(m.Viewport.Y + (1 + ny) * m.Viewport.Height / 2);
  window.Z = static_cast<float>((1 + nz) / 2);
  return true;
}

bool UnprojectWindow(const TPickMatrices& m, double wx, double wy, double wz, double& x, double& y,
                     double& z) {
  if (m.Viewport.Width <= 0 || m.Viewport.Height <= 0) return false;
  TMatrix4D inverse;
  if (!InvertMatrix(MultiplyGL(m.Projection, m.ModelView), inverse)) return false;
  const double ndc[4] = {(wx - m.Viewport.X) / m.Viewport.Width * 2 - 1,
                         (wy - m.Viewport.Y) / m.Viewport.Height * 2 - 1, wz * 2 - 1, 1};
  double obj[4];
  Transform(inverse, ndc, obj);
  if (obj[3] == 0) return false;
  x = obj[0] / obj[3];
  y = obj[1] / obj[3];
  z = obj[2] / obj[3];
  return true;
}

bool UnprojectPickRay(int x, int y, const TPickMatrices& m, TVector3& near_point,
                      TVector3& far_point) {
  const double wx = g.Display.FullScreenActive ? x : x - 1;
  const double wy = static_cast<double>(m.Viewport.Height) - y;
  double n[3], f[3];
  if (!UnprojectWindow(m, wx, wy, 0.0, n[0], n[1], n[2])) return false;
  if (!UnprojectWindow(m, wx, wy, 1.0, f[0], f[1], f[2])) return false;
  near_point = {static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2])};
  far_point = {static_cast<float>(f[0]), static_cast<float>(f[1]), static_cast<float>(f[2])};
  return true;
}

bool ScreenToModel2D(int x, int y, const TPickMatrices& m, TVector3& p) {
  const double wx = g.Display.FullScreenActive ? x : x - 1;
  const double wy = static_cast<double>(m.Viewport.Height) - y;
  double px = 0, py = 0, pz = 0;
  if (!UnprojectWindow(m, wx, wy, 0.0, px, py, pz)) return false;
  p = {static_cast<float>(px), static_cast<float>(py), 0};
  return true;
}

float ModelUnitsPerPixel(const TPickMatrices& m) {
  const double left = m.Viewport.X + 1, right = m.Viewport.X + m.Viewport.Width - 1;
  const double row = m.Viewport.Y + 1;
  double x1 = 0, x2 = 0, y = 0, z = 0;
  if (right - left <= 0 || !UnprojectWindow(m, left, row, 0, x1, y, z) ||
      !UnprojectWindow(m, right, row, 0, x2, y, z)) {
    return 1000000.0f;
  }
  const double units = std::fabs(x2 - x1) / (right - left);
  if (!(units >= 0.000001) || !std::isfinite(units)) return 1000000.0f;
  return static_cast<float>(units);
}

}  // namespace vx
