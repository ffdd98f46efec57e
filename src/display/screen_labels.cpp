#include "display/screen_labels.h"

#include "display/draw_state.h"
#include "display/gl_library.h"
#include "display/projection.h"
#include "model/globals.h"
#include "model/scene_files.h"
#include "model/text_utils.h"

#include <algorithm>
#include <cmath>

namespace vx {

namespace {

// Halves to the even neighbour, as the rounding of the label formulas.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// The built-in face: blocks the size of the letters.
class TBlockTextSource : public TLabelTextSource {
 public:
  int TextWidth(const std::string& line, int font_height) const override {
    int w = 0;
    for (char c : line) w += Advance(c, font_height);
    return w;
  }
  int TextHeight(int font_height) const override { return font_height; }
  void DrawLine(TLabelBitmap& b, int x, int y, const std::string& line,
                int font_height) const override {
    const int top = y + font_height / 4, bottom = y + font_height - font_height / 5;
    for (char c : line) {
      const int advance = Advance(c, font_height);
      if (c != ' ') {
        for (int py = std::max(top, 0); py < std::min(bottom, b.Height); ++py) {
          for (int px = std::max(x, 0); px < std::min(x + advance - 1, b.Width); ++px) {
            uint8_t* p = b.Rgb.data() + (static_cast<size_t>(py) * b.Width + px) * 3;
            p[0] = p[1] = p[2] = 0;
          }
        }
      }
      x += advance;
    }
  }

 private:
  static int Advance(char c, int font_height) {
    return std::max(1, RoundEven(font_height * (c == ' ' ? 0.28 : 0.55)));
  }
};

const TBlockTextSource g_block_source;
const TLabelTextSource* g_source = nullptr;

void Fill(TLabelBitmap& b, int x0, int y0, int x1, int y1, TLabelColour c) {
  for (int y = std::max(y0, 0); y < std::min(y1, b.Height); ++y) {
    for (int x = std::max(x0, 0); x < std::min(x1, b.Width); ++x) {
      uint8_t* p = b.Rgb.data() + (static_cast<size_t>(y) * b.Width + x) * 3;
      p[0] = c.R;
      p[1] = c.G;
      p[2] = c.B;
    }
  }
}

}  // namespace

void SetLabelTextSource(const TLabelTextSource* source) { g_source = source; }
const TLabelTextSource& LabelTextSource() { return g_source ? *g_source : g_block_source; }

void TextLabelSize(const std::string& text, int font_height, int& width, int& height) {
  const TLabelTextSource& src = LabelTextSource();
  const std::vector<std::string> lines = SplitLabelText(text);
  width = 0;
  for (const std::string& line : lines)
    width = std::max(width, src.TextWidth(line, font_height) + RoundEven(font_height * 9.0 / 14));
  height = src.TextHeight(font_height) * static_cast<int>(lines.size()) +
           RoundEven(font_height * 5.0 / 14);
  width = std::max(width, 0);
  height = std::max(height, 0);
}

TLabelBitmap MakeTextLabelBitmap(const std::string& text, int font_height, TLabelColour back) {
  const TLabelTextSource& src = LabelTextSource();
  TLabelBitmap b;
  TextLabelSize(text, font_height, b.Width, b.Height);
  b.Rgb.assign(static_cast<size_t>(b.Width) * b.Height * 3, 0);
  Fill(b, 1, 1, b.Width - 1, b.Height - 1, back);
  const std::vector<std::string> lines = SplitLabelText(text);
  for (size_t k = 0; k < lines.size(); ++k) {
    const int w = src.TextWidth(lines[k], font_height) + RoundEven(font_height * 9.0 / 14);
    const int x = RoundEven(font_height * 5.0 / 14) + (b.Width - w) / 2;
    const int y = RoundEven(font_height * 2.0 / 14) + static_cast<int>(k) * font_height;
    src.DrawLine(b, x, y, lines[k], font_height);
  }
  return b;
}

bool PlaceLabelBitmap(int x, int y, TLabelAnchor anchor, int w, int h, int vx, int vy,
                      float pixel_aspect, TLabelPlacement& p) {
  const int wide = RoundEven(w * static_cast<double>(pixel_aspect));
  switch (anchor) {
    case TLabelAnchor::TopLeft:
      p.X0 = x;
      p.Y0 = vy + y - h;
      break;
    case TLabelAnchor::BottomLeft:
      p.X0 = x;
      p.Y0 = vy + y;
      break;
    case TLabelAnchor::TopRight:
      p.X0 = x - wide;
      p.Y0 = vy + y - h;
      break;
    case TLabelAnchor::BottomRight:
      p.X0 = x - wide;
      p.Y0 = vy + y;
      break;
    case TLabelAnchor::Centre:
      p.X0 = x - RoundEven(w * static_cast<double>(pixel_aspect) / 2);
      p.Y0 = vy + y - h / 2;
      break;
    case TLabelAnchor::MiddleLeft:
      p.X0 = x;
      p.Y0 = vy + y - h / 2;
      break;
    default:
      p.X0 = x;
      p.Y0 = y;
      break;
  }
  p.CropX = p.X0 < vx ? vx - p.X0 + 1 : 0;
  p.CropY = p.Y0 < vy ? vy - p.Y0 + 1 : 0;
  return w - p.CropX > 0 && h - p.CropY > 0;
}

void DrawBitmapAt(int x, int y, TLabelAnchor anchor, const TLabelBitmap& bitmap) {
  const TViewport& vp = g.Display.Viewport;
  const int w = bitmap.Width, h = bitmap.Height;
  DisableSectionClipPlane();
  gl.glDisable(GL_LIGHTING);
  gl.glDisable(GL_DEPTH_TEST);
  gl.glMatrixMode(GL_MODELVIEW);
  gl.glPushMatrix();
  gl.glLoadIdentity();
  gl.glMatrixMode(GL_PROJECTION);
  gl.glPushMatrix();
  gl.glLoadIdentity();
  gl.glOrtho(vp.X, vp.X + vp.Width, vp.Y, vp.Y + vp.Height, -1, 1);
  gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // The bitmap counts in the view's logical pixels; GL draws device pixels.
  const float ratio =
      static_cast<float>(g.Display.DevicePixelRatio > 0 ? g.Display.DevicePixelRatio : 1.0);
  gl.glPixelZoom(g.Display.PixelAspect * ratio, ratio);
  TLabelPlacement p;
  if (w > 0 && h > 0 &&
      PlaceLabelBitmap(x, y, anchor, w, h, vp.X, vp.Y, g.Display.PixelAspect, p)) {
    // Rows from the bottom up, the columns and rows cropped off left out.
    const int cw = w - p.CropX, ch = h - p.CropY;
    std::vector<uint8_t> block(static_cast<size_t>(cw) * ch * 3);
    for (int r = 0; r < ch; ++r) {
      const uint8_t* src = bitmap.Rgb.data() + (static_cast<size_t>(ch - 1 - r) * w + p.CropX) * 3;
      std::copy(src, src + static_cast<size_t>(cw) * 3,
                block.data() + static_cast<size_t>(r) * cw * 3);
    }
    gl.glRasterPos2i(std::max(p.X0, vp.X), std::max(p.Y0, vp.Y));
    gl.glDrawPixels(cw, ch, GL_RGB, GL_UNSIGNED_BYTE, block.data());
  }
  gl.glPixelZoom(1.0f, 1.0f);
  gl.glPopMatrix();
  gl.glMatrixMode(GL_MODELVIEW);
  gl.glPopMatrix();
  gl.glEnable(GL_DEPTH_TEST);
  gl.glEnable(GL_LIGHTING);
}

void DrawTextLabel(const std::string& text, int x, int y, int font_height, TLabelAnchor anchor,
                   TLabelColour back) {
  DrawBitmapAt(x, y, anchor, MakeTextLabelBitmap(text, font_height, back));
}

int LabelFontSize(int base, bool main_view) {
  if (main_view) return base;
  const TViewport& vp = g.Display.Viewport;
  return std::max(
      1, RoundEven(base * static_cast<double>(vp.Height - vp.Y) * g.Display.LabelFontScale));
}

void DrawFileNameLabel(bool main_view) {
  if (!g.Display.DrawFlags.ExportLabels || g.Scene.FileCount != 1) return;
  const TFileSet& f = FileAt(1);
  const TViewport& vp = g.Display.Viewport;
  const int m = vp.Width / 20;
  DrawTextLabel(f.Folder + f.Name + f.Extension, vp.Width - m,
                RoundEven(m / static_cast<double>(g.Display.PixelAspect)),
                LabelFontSize(14, main_view), TLabelAnchor::BottomRight, kLabelBackColour);
}

namespace {

struct TInfoTotals {
  std::string Name;
  TVector3 Min{1e20f, 1e20f, 1e20f}, Max{-1e20f, -1e20f, -1e20f};
  long double Volume = 0, Surface = 0;
};

void Grow(TInfoTotals& t, const TVector3& lo, const TVector3& hi) {
  t.Min = {std::min(t.Min.X, lo.X), std::min(t.Min.Y, lo.Y), std::min(t.Min.Z, lo.Z)};
  t.Max = {std::max(t.Max.X, hi.X), std::max(t.Max.Y, hi.Y), std::max(t.Max.Z, hi.Z)};
}

TInfoTotals InfoTotals(bool full_path) {
  TInfoTotals t;
  const int file = g.Display.InfoFileIndex;
  if (!ValidFileIndex(file)) {
    t.Name = "all Files";
    ForEachFileShell([&](int, int, const TShell& s) {
      Grow(t, s.BoxMin, s.BoxMax);
      t.Volume += s.Volume;
      t.Surface += s.Area;
    });
    return t;
  }
  const TFileSet& f = FileAt(file);
  t.Name = full_path ? f.Folder + f.Name + f.Extension : f.Name;
  for (int s = 1; s <= f.ShellCount; ++s) {
    t.Volume += f.Shells[s].Volume;
    t.Surface += f.Shells[s].Area;
  }
  t.Min = f.BoxMin;
  t.Max = f.BoxMax;
  const int shell = g.Display.InfoShellIndex;
  if (shell != 0 && ValidShellIndex(file, shell)) {
    t.Min = ShellAt(file, shell).BoxMin;
    t.Max = ShellAt(file, shell).BoxMax;
  }
  return t;
}

}  // namespace

std::string InfoToolSummary(bool full_path) {
  const TInfoTotals t = InfoTotals(full_path);
  const int file = g.Display.InfoFileIndex, shell = g.Display.InfoShellIndex;
  if (ValidShellIndex(file, shell) && FileAt(file).ShellCount > 1) {
    const TShell& s = ShellAt(file, shell);
    return t.Name + "@@" + s.Name + "@@Volume: " + FormatFixed(s.Volume, 3, 7) +
           "@@Surface: " + FormatFixed(s.Area, 2, 7);
  }
  return t.Name + "@@Volume: " + FormatFixed(static_cast<double>(t.Volume), 3, 7) +
         "@@Surface: " + FormatFixed(static_cast<double>(t.Surface), 2, 7);
}

void DrawInfoToolLabels(bool main_view, bool full_path) {
  if (g.Display.CurrentRenderState.ToolMode != kToolInformation) return;
  DisableSectionClipPlane();
  const TInfoTotals t = InfoTotals(full_path);
  TPickMatrices m;
  gl.glGetDoublev(GL_MODELVIEW_MATRIX, m.ModelView.M);
  gl.glGetDoublev(GL_PROJECTION_MATRIX, m.Projection.M);
  m.Viewport = g.Display.Viewport;
  const int size = LabelFontSize(14, main_view);
  const float lo[3] = {t.Min.X, t.Min.Y, t.Min.Z}, hi[3] = {t.Max.X, t.Max.Y, t.Max.Z};
  for (int a = 0; a < 3; ++a) {
    float p[3] = {lo[0], lo[1], lo[2]};
    p[a] = lo[a] + (hi[a] - lo[a]) / 2;
    TVector3 w;
    if (!ProjectToWindow(m, p[0], p[1], p[2], w)) continue;
    DrawTextLabel(FormatFixed(static_cast<double>(hi[a]) - lo[a], 3, 7), RoundEven(w.X),
                  RoundEven(w.Y - m.Viewport.Y), size, TLabelAnchor::Centre, kLabelBackColour);
  }
  const TViewport& vp = g.Display.Viewport;
  const int margin = vp.Width / 20;
  DrawTextLabel(InfoToolSummary(full_path), vp.Width - margin,
                RoundEven(margin / static_cast<double>(g.Display.PixelAspect)), size,
                TLabelAnchor::BottomRight, kLabelBackColour);
}

void DrawSlideShowCaption() {
  DisableSectionClipPlane();
  const std::string kind = g.UiState.ViewChecks.Mode2D ? "2D" : "3D";
  const std::string& combo = g.UiState.ViewsComboText;
  const std::string text =
      combo == "..." ? "Slide Show@@View: Master View " + kind : "Slide Show@@View: " + combo;
  const TViewport& vp = g.Display.Viewport;
  const int r = vp.Width + vp.X;
  const int m = r / 20;
  DrawTextLabel(text, r - m, RoundEven(m / static_cast<double>(g.Display.PixelAspect)), 14,
                TLabelAnchor::BottomRight, kLabelBackColour);
}

}  // namespace vx
