#include "display/rubber_band.h"

#include "display/draw_state.h"
#include "display/gl_library.h"
#include "model/globals.h"

namespace vx {

void DrawRubberBandXor() {
  const TGLDrawState& f = g.Display.DrawFlags;
  if (f.RubberBandKind != kRubberBandRect && f.RubberBandKind != kRubberBandLine) return;
  const TViewport& vp = g.Display.Viewport;
  gl.glMatrixMode(GL_PROJECTION);
  gl.glLoadIdentity();
  gl.glOrtho(vp.X, vp.X + vp.Width, vp.Y, vp.Y + vp.Height, -1, 1);
  gl.glMatrixMode(GL_MODELVIEW);
  gl.glLoadIdentity();
  gl.glEnable(GL_COLOR_LOGIC_OP);
  gl.glLogicOp(GL_XOR);
  gl.glDisable(GL_DEPTH_TEST);
  gl.glDisable(GL_BLEND);
  gl.glDisable(GL_LIGHTING);
  gl.glDisable(GL_TEXTURE_2D);
  DisableSectionClipPlane();
  gl.glColor4d(0, 1, 1, 1);
  gl.glLineWidth(1.0f);
  gl.glEnable(GL_LINE_STIPPLE);
  gl.glLineStipple(2, 0x1C47);
  // Pixel centres, so that a one-pixel line covers exactly the pixels of its corners' rows.
  const float x0 = f.RubberBandStart[0] + 0.5f, y0 = f.RubberBandStart[1] + 0.5f;
  const float x1 = f.RubberBandEnd[0] + 0.5f, y1 = f.RubberBandEnd[1] + 0.5f;
  if (f.RubberBandKind == kRubberBandRect) {
    gl.glBegin(GL_LINE_LOOP);
    gl.glVertex2f(x0, y0);
    gl.glVertex2f(x1, y0);
    gl.glVertex2f(x1, y1);
    gl.glVertex2f(x0, y1);
  } else {
    gl.glBegin(GL_LINES);
    gl.glVertex2f(x0, y0);
    gl.glVertex2f(x1, y1);
  }
  gl.glEnd();
  gl.glDisable(GL_LINE_STIPPLE);
  gl.glDisable(GL_COLOR_LOGIC_OP);
}

}  // namespace vx
