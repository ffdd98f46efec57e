// 2D view benchmark on a drawing made through the drawing's own add operations:
//   vx_view2dbench N [WIDTH HEIGHT]
// builds N entities on ten layers (40 % lines, 30 % polylines with bulges drawn as 16-point
// arcs, 29 % arcs and circles, 1 % texts; every fifth line dashed) and paints the 2D view
// off-screen (default 1280 x 800); prints
//   view2d: entities=N first_frame_ms=B pan_frame_ms=C
// with the first frame and the median of 50 panned frames (frames_2d.h).
#include "bench_hooks.h"
#include "frames_2d.h"
#include "model/drawing2d.h"
#include "model/globals.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>

namespace {

bool ParseCount(const char* text, int& value) {
  const char* end = text + std::strlen(text);
  const auto [ptr, ec] = std::from_chars(text, end, value);
  return ec == std::errc() && ptr == end && value >= 1;
}

void Build(int n) {
  auto d = std::make_unique<vx::TGeometry2D>();
  for (int l = 1; l <= 10; ++l) d->AddLayer2D("Layer" + std::to_string(l), 1);
  d->LineTypeScale = 1;
  const float dashes[2] = {2, -1};
  for (int i = 0; i < n; ++i) {
    const float x = static_cast<float>(i % 1000) * 10, y = static_cast<float>(i / 1000) * 10;
    const std::string layer = "Layer" + std::to_string(i % 10 + 1);
    const uint32_t colour = 0x0000FFu << (8 * (i % 3));
    const int kind = i % 100 == 99 ? 3 : i % 10 < 4 ? 0 : i % 10 < 7 ? 1 : 2;
    if (kind == 0) {
      const vx::TVector3 p[2] = {{x, y, 0}, {x + 8, y + 6, 0}};
      d->AddPolyline2D(2, p, i % 5 == 0 ? 2 : 0, dashes, 0, colour, 0, layer, 0);
    } else if (kind == 1) {
      vx::TVector3 p[18];
      p[0] = {x, y, 0};
      for (int k = 0; k < 16; ++k) {
        const double a = std::numbers::pi * k / 15;
        p[k + 1] = {x + 4 - 4 * static_cast<float>(std::cos(a)),
                    y + 3 + 3 * static_cast<float>(std::sin(a)), 0};
      }
      p[17] = {x + 8, y, 0};
      d->AddPolyline2D(18, p, 0, nullptr, 0, colour, 0, layer, 0);
    } else if (kind == 2) {
      const vx::TVector3 p1{x, y + 8, 0}, p2{x + 8, y, 0};
      const vx::TVector3 s{x + 8, y + 4, 0}, e = i % 2 ? s : vx::TVector3{x + 4, y + 8, 0};
      d->AddArc2D(p1, p2, s, e, 0, nullptr, 0, colour, 0, layer);
    } else {
      d->AddText2D("T" + std::to_string(i), {x, y + 5, 0}, colour, 0, layer, 2, 1, 0, 0, 0);
    }
  }
  vx::g.Scene.Drawing2D = std::move(d);
  vx::g.Scene.Data2DLoaded = true;
  vx::MoveImportColorsToColors2D();
}

}  // namespace

int main(int argc, char** argv) {
  int n = 0, width = 1280, height = 800;
  if ((argc != 2 && argc != 4) || !ParseCount(argv[1], n) ||
      (argc == 4 && (!ParseCount(argv[2], width) || !ParseCount(argv[3], height)))) {
    std::fprintf(stderr, "usage: %s N [WIDTH HEIGHT]\n", argv[0]);
    return 2;
  }
  vx::ResetProgramState();
  if (!BindBenchServices(argv[0])) return 2;
  Build(n);
  const TFrames2D f = MeasureFrames2D(width, height, 50);
  if (!f.Failure.empty()) {
    std::printf("view2d: error: %s\n", f.Failure.c_str());
    return 1;
  }
  std::printf("view2d: entities=%d first_frame_ms=%.2f pan_frame_ms=%.2f\n", n, f.FirstMs, f.PanMs);
  return 0;
}
