#include "display/axes_drawing.h"

#include "display/draw_state.h"
#include "display/gl_library.h"
#include "display/projection.h"
#include "model/globals.h"

#include <algorithm>

namespace vx {

const uint8_t AxisGlyphX[20] = {0xC1, 0x80, 0xC1, 0x80, 0x63, 0x00, 0x36, 0x00, 0x1C, 0x00,
                                0x1C, 0x00, 0x36, 0x00, 0x63, 0x00, 0xC1, 0x80, 0xC1, 0x80};
const uint8_t AxisGlyphY[20] = {0x0C, 0x00, 0x0C, 0x00, 0x0C, 0x00, 0x0C, 0x00, 0x0C, 0x00,
                                0x1E, 0x00, 0x33, 0x00, 0x61, 0x80, 0xC0, 0xC0, 0xC0, 0xC0};
const uint8_t AxisGlyphZ[20] = {0xFF, 0x80, 0xC0, 0x00, 0x60, 0x00, 0x30, 0x00, 0x18, 0x00,
                                0x0C, 0x00, 0x06, 0x00, 0x03, 0x00, 0x01, 0x80, 0xFF, 0x80};

namespace {

void Axis(float x, float y, float z, double r, double gr, double b, const uint8_t* glyph) {
  gl.glColor4d(r, gr, b, 1.0);
  gl.glBegin(GL_LINES);
  gl.glVertex3f(0, 0, 0);
  gl.glVertex3f(x, y, z);
  gl.glEnd();
  gl.glRasterPos3f(x, y, z);
  gl.glBitmap(10, 10, 0, 0, 11, 0, glyph);
}

void ThreeAxes(float lx, float ly, float lz) {
  Axis(lx, 0, 0, 1, 1, 0, AxisGlyphX);
  Axis(0, ly, 0, 1, 0, 0, AxisGlyphY);
  Axis(0, 0, lz, 1, 0.5, 0, AxisGlyphZ);
}

}  // namespace

int TriadSize(int y, int h) { return std::clamp((h - y) / 5, 50, 125); }

float OriginAxisLength(float box_max, int units) {
  const float minimum = units == 1 ? 5.0f : 0.19685039f;
  return box_max >= minimum ? box_max : minimum;
}

void DrawOrientationTriad() {
  gl.glLineWidth(1.0f);
  GLint vp[4] = {0, 0, 0, 0};
  gl.glGetIntegerv(GL_VIEWPORT, vp);
  const int s = TriadSize(vp[1], vp[3]);
  const int t = s + 15;
  DisableSectionClipPlane();
  gl.glDisable(GL_LIGHTING);
  gl.glMatrixMode(GL_MODELVIEW);
  gl.glPushMatrix();
  gl.glLoadIdentity();
  gl.glTranslatef(t / 2.0f, t / 2.0f, 0);
  gl.glMultMatrixf(g.Display.CurrentRenderState.Camera.Rotation.M);
  gl.glViewport(vp[0], vp[1], s, s);
  gl.glMatrixMode(GL_PROJECTION);
  gl.glPushMatrix();
  gl.glLoadIdentity();
  gl.glOrtho(0, t, 0, t, -t, t);
  const float l = s / 2.0f - 5;
  gl.glDisable(GL_DEPTH_TEST);
  gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  ThreeAxes(l, l, l);
  gl.glPopMatrix();
  gl.glMatrixMode(GL_MODELVIEW);
  gl.glViewport(vp[0], vp[1], vp[2], vp[3]);
  gl.glPopMatrix();
  gl.glEnable(GL_DEPTH_TEST);
  gl.glEnable(GL_LIGHTING);
}

void DrawOriginAxes() {
  gl.glLineWidth(1.0f);
  const TVector3& box_max = g.Display.CurrentRenderState.Camera.BoxMax;
  const int units = g.Settings.Units;
  const float lx = OriginAxisLength(box_max.X, units);
  const float ly = OriginAxisLength(box_max.Y, units);
  const float lz = OriginAxisLength(box_max.Z, units);
  gl.glMatrixMode(GL_PROJECTION);
  gl.glPushMatrix();
  gl.glLoadIdentity();
  SetProjection(true);  // unbounded depth: axes beyond the scene are not cut
  gl.glMatrixMode(GL_MODELVIEW);
  DisableSectionClipPlane();
  gl.glDisable(GL_LIGHTING);
  gl.glDisable(GL_DEPTH_TEST);
  gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  ThreeAxes(lx, ly, lz);
  gl.glEnable(GL_DEPTH_TEST);
  gl.glEnable(GL_LIGHTING);
  gl.glMatrixMode(GL_PROJECTION);
  gl.glPopMatrix();
  gl.glMatrixMode(GL_MODELVIEW);
}

}  // namespace vx
