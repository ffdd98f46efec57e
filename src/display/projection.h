// The camera's projection and model-view matrices, computed on the processor from the render
// state, so that fitting, picking and unprojection need no GL context; SetProjection and
// SetModelView hand the same matrices to GL. Matrices are 16 doubles in OpenGL order (which is
// the row-vector order of TMatrix4: translation in elements 12..14).
//
// Window coordinates: x from the viewport's left edge, y from its bottom edge, depth 0 (near)
// to 1 (far), as gluProject gives them. Mouse coordinates count y from the top.
#pragma once

#include "model/display_records.h"
#include "model/vector_types.h"

namespace vx {

struct TPickMatrices {
  TMatrix4D ModelView;
  TMatrix4D Projection;
  TViewport Viewport;
};

// The projection of the render state's camera for g.Display.Viewport, g.Display.AspectRatio and the
// export values (g.Display.ExportScale ...): a perspective frustum when state.Perspective and
// state.Is3D, else an orthographic box. Like the GL routine it stands for, it replaces an eye
// distance below 0.000001 in state.Camera by 1.0. A viewport or aspect ratio of zero size counts as
// square. unbounded_depth: the orthographic depth range is -1e10..1e10 instead of the scene's.
TMatrix4D ComputeProjection(TRenderState& state, bool unbounded_depth = false);
// The model-view of the render state's camera: translate by the pan, then (3D) multiply by the
// rotation and translate by -RotationCentre (RotateAboutCentre) or ModelOffset; 2D translates
// by ModelOffset only.
TMatrix4D ComputeModelView(const TRenderState& state);

// GL: multiplies the current matrix by ComputeProjection(g.Display.CurrentRenderState). The caller
// has made the projection matrix current and loaded the identity. Needs a current context.
void SetProjection(bool unbounded_depth = false);
// GL: SetProjection, then the model-view matrix made current and loaded with ComputeModelView;
// in 2D also switches clip plane 0 off. Leaves the model-view matrix current.
void SetModelView();

// The matrices a pick sees: the camera as of the last render-state refresh, and g.Display.Viewport.
void GetPickMatrices(TPickMatrices& m);

// c = a * b in OpenGL order: applied to a point, b acts first (as glMultMatrix(b) after a).
TMatrix4D MultiplyGL(const TMatrix4D& a, const TMatrix4D& b);
// False for a singular matrix (r untouched).
bool InvertMatrix(const TMatrix4D& m, TMatrix4D& r);

// gluProject on the processor. False when the point lies in the eye plane (w = 0).
bool ProjectToWindow(const TPickMatrices& m, double x, double y, double z, TVector3& window);
// gluUnProject on the processor. False for a singular transformation or w = 0.
bool UnprojectWindow(const TPickMatrices& m, double wx, double wy, double wz, double& x, double& y,
                     double& z);

// The pick ray through mouse point (x, y) (pixels from the top left of the view): window x is
// x - 1 in the main view and x in the full-screen window, window y is viewport height - y;
// near at depth 0, far at depth 1. False (near and far untouched) when it cannot be unprojected.
bool UnprojectPickRay(int x, int y, const TPickMatrices& m, TVector3& near_point,
                      TVector3& far_point);
// The same window point at depth 0, z set to 0 (the 2D drawing plane).
bool ScreenToModel2D(int x, int y, const TPickMatrices& m, TVector3& p);
// Drawing units per screen pixel from the points one pixel inside the left and right edges of
// the viewport at depth 0; a result below 0.000001 (or none) gives 1000000.
float ModelUnitsPerPixel(const TPickMatrices& m);

}  // namespace vx
