#include "display/picture_notes.h"

#include "display/draw_state.h"
#include "display/gl_library.h"
#include "display/screen_labels.h"
#include "model/globals.h"
#include "model/hooks.h"

#include <algorithm>
#include <cmath>

namespace vx {

namespace {

int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

bool IsBackgroundItem(const TAnnotation* a) {
  return a && (a->Kind == kAnnotationPicture || a->Kind == kAnnotationBackgroundText);
}

// The picture's texture made from its bytes (decoded by the name's extension); a picture that
// cannot be decoded gets an empty record and its reason in the status bar, once.
TTextureTiles* MakePictureTexture(const TAnnotation& a) {
  TTextureTiles* t = nullptr;
  std::string error;
  if (!LoadTextureFile((a.Flags & 1) ? "x.jpg" : "x.bmp", a.Picture, t, &error)) {
    if (!error.empty()) Ui().StatusBarText(error);
    t = new TTextureTiles();
  }
  return t;
}

}  // namespace

TTileQuad PictureTileQuad(int x, int y, const TTextureTiles& t, float scale, int i, int j,
                          float pixel_aspect) {
  const int b = t.Border, inner = t.TileInner;
  TTileQuad q;
  q.S0 = q.T0 = static_cast<float>(b) / (2 * b + inner);
  q.S1 = q.T1 = 1 - q.S0;
  float w = static_cast<float>(inner), h = static_cast<float>(inner);
  if (i == t.TilesX - 1) {
    q.S0 = static_cast<float>(b) / (2 * b + t.LastTexInnerW);
    q.S1 = static_cast<float>(t.LastUsedW + b) / (2 * b + t.LastTexInnerW);
    w = static_cast<float>(t.LastUsedW);
  }
  if (j == t.TilesY - 1) {
    q.T0 = static_cast<float>(b) / (2 * b + t.LastTexInnerH);
    q.T1 = static_cast<float>(t.LastUsedH + b) / (2 * b + t.LastTexInnerH);
    h = static_cast<float>(t.LastUsedH);
  }
  const double left = x + static_cast<double>(inner) * i * scale;
  const double top = y - static_cast<double>(inner) * j * scale / pixel_aspect;
  q.Left = RoundEven(left);
  q.Top = RoundEven(top);
  q.Right = RoundEven(left + w * scale);
  q.Bottom = RoundEven(top - h * scale / pixel_aspect);
  return q;
}

void DrawPictureTiles(int x, int y, const TTextureTiles& t, float scale, bool selected) {
  const float pixel_aspect = g.Display.PixelAspect;
  scale *= t.SourceScale;
  gl.glDisable(GL_LIGHT0);
  gl.glDisable(GL_DEPTH_TEST);
  gl.glEnable(GL_TEXTURE_2D);
  for (int j = 0; j < t.TilesY; ++j) {
    for (int i = 0; i < t.TilesX; ++i) {
      const size_t k = static_cast<size_t>(j) * t.TilesX + i;
      if (k >= t.Textures.size()) continue;
      gl.glBindTexture(GL_TEXTURE_2D, t.Textures[k]);
      const TTileQuad q = PictureTileQuad(x, y, t, scale, i, j, pixel_aspect);
      gl.glBegin(GL_QUADS);
      gl.glTexCoord2f(q.S0, 1 - q.T0);
      gl.glVertex3i(q.Left, q.Top, 0);
      gl.glTexCoord2f(q.S0, 1 - q.T1);
      gl.glVertex3i(q.Left, q.Bottom, 0);
      gl.glTexCoord2f(q.S1, 1 - q.T1);
      gl.glVertex3i(q.Right, q.Bottom, 0);
      gl.glTexCoord2f(q.S1, 1 - q.T0);
      gl.glVertex3i(q.Right, q.Top, 0);
      gl.glEnd();
    }
  }
  gl.glDisable(GL_TEXTURE_2D);
  if (selected && g.Display.CurrentRenderState.ToolMode == kToolAnnotation) {
    gl.glLineWidth(3.0f);
    gl.glColor4d(1.0, 1.0, 0.043, 1.0);
    gl.glDisable(GL_LIGHTING);
    const int bottom = y - RoundEven(t.ImageHeight * scale / pixel_aspect);
    const int right = x + RoundEven(t.ImageWidth * scale);
    gl.glBegin(GL_LINE_LOOP);
    gl.glVertex3i(x, y, 0);
    gl.glVertex3i(x, bottom, 0);
    gl.glVertex3i(right, bottom, 0);
    gl.glVertex3i(right, y, 0);
    gl.glEnd();
    gl.glEnable(GL_LIGHTING);
  }
}

void DrawPictureNotes(bool main_view) {
  auto& list = g.Scene.Annotations;
  const bool adding_pictures = g.UiState.Measure.MeasureMode == TMeasureMode::Background;
  const bool tool = g.Display.CurrentRenderState.ToolMode == kToolAnnotation;
  bool any = false;
  for (int i = 0; i < static_cast<int>(list.size()); ++i) {
    if (!IsBackgroundItem(list[i].get())) continue;
    any = true;
    if (i == g.Scene.ActiveAnnotationIndex && !adding_pictures) g.Scene.ActiveAnnotationIndex = -1;
    if (!tool) g.Scene.ActiveAnnotationIndex = -1;
  }
  if (!any) return;

  const TViewport& vp = g.Display.Viewport;
  DisableSectionClipPlane();
  gl.glDisable(GL_LIGHT0);
  gl.glDisable(GL_DEPTH_TEST);
  gl.glMatrixMode(GL_MODELVIEW);
  gl.glPushMatrix();
  gl.glLoadIdentity();
  gl.glMatrixMode(GL_PROJECTION);
  gl.glPushMatrix();
  gl.glLoadIdentity();
  gl.glOrtho(vp.X, vp.X + vp.Width, vp.Y, vp.Y + vp.Height, -1, 1);

  // Positions are stored in pixels of the main view (or the full-screen window).
  const bool full = g.Display.FullScreenActive;
  const double ref_w = std::max(1, full ? vp.Width : g.Pick.Nav.TrackballWidth);
  const double ref_h = std::max(1, full ? vp.Height : g.Pick.Nav.TrackballHeight);
  double sx = 1, sy = 1;
  if (!main_view) {
    sx = (vp.Width - vp.X) / ref_w;
    sy = (vp.Height - vp.Y) / ref_h;
  }
  const double pixel_aspect = g.Display.PixelAspect;
  for (int i = 0; i < static_cast<int>(list.size()); ++i) {
    TAnnotation* a = list[i].get();
    if (!a) continue;
    if (a->Kind == kAnnotationPicture) {
      if (!a->Texture) a->Texture = MakePictureTexture(*a);
      TTextureTiles* shown = static_cast<TTextureTiles*>(a->Texture);
      TTextureTiles* temporary = nullptr;
      if (!main_view) shown = temporary = MakePictureTexture(*a);
      if (shown) {
        DrawPictureTiles(RoundEven(a->P1.X * sx), RoundEven((ref_h - a->P1.Y / pixel_aspect) * sy),
                         *shown, static_cast<float>(a->LeaderLength / 100.0 * sx),
                         i == g.Scene.ActiveAnnotationIndex);
      }
      FreeTextureList(temporary);
    } else if (a->Kind == kAnnotationBackgroundText) {
      const TLabelColour back =
          i == g.Scene.ActiveAnnotationIndex ? kSelectedLabelBackColour : kLabelBackColour;
      int w0 = 0, h0 = 0;
      TextLabelSize(a->Text, a->TextSize, w0, h0);
      const TLabelBitmap b =
          MakeTextLabelBitmap(a->Text, LabelFontSize(a->TextSize, main_view), back);
      a->P2.X = static_cast<float>(b.Width);
      a->P2.Y = static_cast<float>(b.Height);
      int x = RoundEven(a->P1.X * sx);
      const int y = RoundEven((ref_h - a->P1.Y / pixel_aspect - h0 / pixel_aspect) * sy);
      if (!main_view && x + b.Width > vp.Width && w0 < ref_w && a->P1.X + w0 < ref_w)
        x = vp.Width - b.Width;
      DrawBitmapAt(x, y, TLabelAnchor::TopLeft, b);
    }
  }
  gl.glMatrixMode(GL_PROJECTION);
  gl.glPopMatrix();
  gl.glMatrixMode(GL_MODELVIEW);
  gl.glPopMatrix();
  gl.glDisable(GL_TEXTURE_2D);
}

}  // namespace vx
