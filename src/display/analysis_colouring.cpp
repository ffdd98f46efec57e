#include "display/analysis_colouring.h"

#include "display/draw_state.h"
#include "display/gl_library.h"
#include "display/visibility.h"
#include "model/facet_fields.h"
#include "model/globals.h"
#include "model/scene_files.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace vx {

namespace {

constexpr int kBarW = kLegendBitmapWidth;
constexpr int kBarH = kLegendBitmapHeight;
constexpr TByteRGB kUnclassifiedColour{128, 128, 128};

std::vector<uint8_t>& NewBar() {
  std::vector<uint8_t>& bar = g.Tools.LegendBitmap;
  bar.assign(static_cast<size_t>(kBarW) * kBarH * 3, 0);
  return bar;
}

void FillRows(std::vector<uint8_t>& bar, int top, int bottom, TByteRGB c) {
  for (int y = std::max(top, 0); y < std::min(bottom, kBarH); ++y) {
    for (int x = 0; x < kBarW; ++x) {
      uint8_t* p = &bar[(static_cast<size_t>(y) * kBarW + x) * 3];
      p[0] = c.R;
      p[1] = c.G;
      p[2] = c.B;
    }
  }
}

uint8_t Ramp(int start, int end, int t, int length) {
  const int v = (start + t * (end - start) / length) % 256;
  return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// The normals and corners of one facet, each normal only where its change bit says it differs
// from the one sent before.
inline void SendFacet(const TFacet& f, bool smooth) {
  if (!smooth && (f.NormalChangeBits & 1)) gl.glNormal3fv(&f.Normal.X);
  for (int k = 0; k < 3; ++k) {
    if (smooth && (f.NormalChangeBits & (1 << (k + 1)))) gl.glNormal3fv(&CornerNormalOf(f, k).X);
    gl.glVertex3fv(&f.Vertex[k]->X);
  }
}

inline bool Drawable(const TFacet& f) { return f.Vertex[0] && f.Vertex[1] && f.Vertex[2]; }

// One triangle batch per shown shell; `colour` is called before each facet's corners.
template <typename Fn>
void DrawShownShellsColoured(Fn&& colour) {
  const TRenderState& r = g.Display.CurrentRenderState;
  const bool smooth = r.Smooth != 0;
  gl.glEnable(GL_LIGHTING);
  gl.glDisable(GL_BLEND);
  ForEachFileShell([&](int file, int shell, const TShell& sh) {
    if (!IsShellShown(file, shell)) return;
    SetSectionClipping(r.SectionOn && (sh.SectionFlags & 1) == 0);
    gl.glBegin(GL_TRIANGLES);
    for (const TFacet* f = sh.Facets; f; f = f->Next) {
      if (!Drawable(*f)) continue;
      colour(*f);
      SendFacet(*f, smooth);
    }
    gl.glEnd();
  });
}

std::string LegendLabel(float value, const std::string& suffix) {
  char text[64];
  std::snprintf(text, sizeof text, "%4.2f", static_cast<double>(value));
  return text + suffix;
}

}  // namespace

void BuildLegendBands10() {
  std::vector<uint8_t>& bar = NewBar();
  for (int i = 1; i <= 10; ++i)
    FillRows(bar, kBarH * (i - 1) / 10, kBarH * i / 10, AnalysisColors[10 - i]);
}

void BuildLegendBands9() {
  std::vector<uint8_t>& bar = NewBar();
  for (int i = 1; i <= 9; ++i) {
    const int entry = i <= 5 ? 11 - i : 10 - i;
    FillRows(bar, kBarH * (i - 1) / 9, kBarH * i / 9, AnalysisColors[entry - 1]);
  }
}

void BuildLegendRedYellow() {
  std::vector<uint8_t>& bar = NewBar();
  for (int r = 1; r <= kBarH; ++r) {
    const auto green = static_cast<uint8_t>((r * 255 / kBarH) % 256);
    FillRows(bar, r - 1, r, {255, green, 0});
  }
}

void BuildLegendRainbow() {
  std::vector<uint8_t>& bar = NewBar();
  for (int r = 1; r <= kBarH; ++r) {
    const int s = std::clamp(r * 4 / kBarH + 1, 1, 4);
    const int top = kBarH * (s - 1) / 4, bottom = kBarH * s / 4;
    const int length = bottom - top, t = r - top;
    TByteRGB c;
    switch (s) {
      case 1:
        c = {255, Ramp(0, 255, t, length), 0};
        break;
      case 2:
        c = {Ramp(255, 0, t, length), 255, 0};
        break;
      case 3:
        c = {0, 255, Ramp(0, 255, t, length)};
        break;
      default:
        c = {0, Ramp(255, 0, t, length), 255};
        break;
    }
    FillRows(bar, r - 1, r, c);
  }
}

void BuildDraftAngleLegend(int direction) {
  if (direction == 0) {
    BuildLegendBands9();
  } else {
    BuildLegendBands10();
  }
}

void BuildWallThicknessLegend(bool two_colours) {
  if (two_colours) {
    BuildLegendRedYellow();
  } else {
    BuildLegendRainbow();
  }
}

TByteRGB AngleClassColour(int cls) {
  if (cls < 1 || cls > kAnalysisClassCount) return kUnclassifiedColour;
  return AnalysisColors[cls - 1];
}

void WallThicknessRgb(float value, float low, float high, bool two_colours, double rgb[3]) {
  const double t = (static_cast<double>(value) - low) / (static_cast<double>(high) - low);
  double red = 1, green = 1, blue = 1;
  if (!two_colours) {
    if (t < 0.25) {
      red = 0;
      green = t <= 0 ? 0 : 4 * t;
      blue = 1;
    } else if (t < 0.5) {
      red = 0;
      green = 1;
      blue = 1 - 4 * (t - 0.25);
    } else if (t < 0.75) {
      red = 4 * (t - 0.5);
      green = 1;
      blue = 0;
    } else if (t < 1) {
      red = 1;
      green = 1 - 4 * (t - 0.75);
      blue = 0;
    } else {
      red = 1;
      green = 0;
      blue = 0;
    }
  } else {
    red = 1;
    blue = 0;
    green = t < 0 ? 1 : (t <= 1 ? 1 - t : 0);
  }
  rgb[0] = red;
  rgb[1] = green;
  rgb[2] = blue;
}

void WallThicknessColour(float value) {
  double rgb[3];
  WallThicknessRgb(value, g.Tools.WallMinColorValue, g.Tools.WallMaxColorValue,
                   g.Tools.WallTwoColours, rgb);
  gl.glColor4d(rgb[0], rgb[1], rgb[2], 1.0);
}

int AnalysisColouringChoice(const TRenderState& r) {
  const bool filled = r.RenderMode == kModeShadedEdges || r.RenderMode == kModeShaded ||
                      r.RenderMode == kModeShadedTriangles;
  if (!filled) return kColouringNone;
  if (g.Tools.AngleCalculated && r.ToolMode == kToolDraftAngle) return kColouringDraftAngle;
  if (g.Tools.WallCalculated && r.ToolMode == kToolWallThickness) return kColouringWallThickness;
  return kColouringNone;
}

void DrawDraftAngleColouring() {
  int last_class = 0;
  bool colour_sent = false;
  DrawShownShellsColoured([&](const TFacet& f) {
    if (f.AngleClass != last_class) {
      last_class = f.AngleClass;
      colour_sent = false;
    }
    if (!colour_sent) {
      const TByteRGB c = AngleClassColour(last_class);
      gl.glColor4ub(c.R, c.G, c.B, 255);
      colour_sent = true;
    }
  });
}

void DrawWallThicknessColouring() {
  DrawShownShellsColoured([](const TFacet& f) { WallThicknessColour(f.WallThickness); });
}

TLabelBitmap MakeColourLegendBitmap(int view_height, bool main_view, const std::string& suffix,
                                    bool nine_band_labels, float low, float high) {
  TLabelBitmap legend;
  const int h = view_height / 4;
  const int bar_h = h - 6, bar_w = (h - 6) / 5;
  if (bar_h < 5 || bar_w < 1) return legend;
  const int font = main_view ? 14 : std::clamp(h / 10, 1, 16);
  const TLabelTextSource& text = LabelTextSource();
  const float range = high - low;
  const std::string low_label = LegendLabel(low, suffix), high_label = LegendLabel(high, suffix);
  const int text_width =
      std::max(text.TextWidth(low_label, font), text.TextWidth(high_label, font));
  legend.Width = h / 5 + 11 + text_width;
  legend.Height = h;
  legend.Rgb.assign(static_cast<size_t>(legend.Width) * legend.Height * 3, 255);
  auto pixel = [&](int x, int y) {
    return &legend.Rgb[(static_cast<size_t>(y) * legend.Width + x) * 3];
  };
  for (int x = 0; x < legend.Width; ++x) {
    std::fill_n(pixel(x, 0), 3, 0);
    std::fill_n(pixel(x, legend.Height - 1), 3, 0);
  }
  for (int y = 0; y < legend.Height; ++y) {
    std::fill_n(pixel(0, y), 3, 0);
    std::fill_n(pixel(legend.Width - 1, y), 3, 0);
  }
  const std::vector<uint8_t>& bar = g.Tools.LegendBitmap;
  if (bar.size() == static_cast<size_t>(kBarW) * kBarH * 3) {
    for (int y = 0; y < bar_h; ++y) {
      const int sy = y * kBarH / bar_h;
      for (int x = 0; x < bar_w && 3 + x < legend.Width - 1; ++x) {
        const int sx = x * kBarW / bar_w;
        std::copy_n(&bar[(static_cast<size_t>(sy) * kBarW + sx) * 3], 3, pixel(3 + x, 3 + y));
      }
    }
  }
  const int line_h = text.TextHeight(font);
  for (int i = 0; i <= 4; ++i) {
    const std::string label = LegendLabel(low + static_cast<float>(4 - i) * range / 4, suffix);
    const int w = text.TextWidth(label, font);
    const int x = legend.Width - 3 - w;
    const int y = nine_band_labels ? (2 * i + 1) * bar_h / 9 - line_h / 2 + 3 - bar_h / 18
                                   : (2 * i + 1) * bar_h / 10 - line_h / 2 + 3;
    text.DrawLine(legend, x, y, label, font);
  }
  return legend;
}

void DrawColourLegend(bool main_view, const std::string& suffix, bool nine_band_labels, float low,
                      float high) {
  if (g.Tools.LegendBitmap.empty()) return;
  const TViewport& vp = g.Display.Viewport;
  const TLabelBitmap legend =
      MakeColourLegendBitmap(vp.Height, main_view, suffix, nine_band_labels, low, high);
  if (legend.Rgb.empty()) return;
  DrawBitmapAt(vp.X + vp.Height / 20, vp.Height - vp.Height / 20, TLabelAnchor::TopLeft, legend);
}

void DrawAnalysisLegend(bool main_view) {
  const TRenderState& r = g.Display.CurrentRenderState;
  const TToolState& t = g.Tools;
  if (r.ToolMode == kToolDraftAngle && r.AngleAnalysisView) {
    const float low = t.AngleDirection == 0 ? -t.AngleLegendRange : 0.0f;
    DrawColourLegend(main_view, "\xC2\xB0", false, low, t.AngleLegendRange);
  } else if (r.ToolMode == kToolWallThickness) {
    DrawColourLegend(main_view, "", true, t.WallMinColorValue, t.WallMaxColorValue);
  }
}

}  // namespace vx
