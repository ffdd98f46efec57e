// 2D drawing benchmark:
//   vx_2dbench --make N FILE     writes a DXF R2018 drawing of N entities (lines, polylines with
//                                bulges, arcs and 1 % texts on ten layers)
//   vx_2dbench [--peer] FILE...  imports each file as File > Load does and prints
//     FILE: entities=N layers=L import_ms=A first_frame_ms=B pan_frame_ms=C
//   (the first frame and the median of 50 panned frames of the 2D view, 1280 x 800, off-screen;
//   -1 where no off-screen view could be had), and with --peer, beside it,
//     FILE: ezdxf_readfile_ms=T
//   the time python3's ezdxf takes to read the same file in the same run.
#include "bench_hooks.h"
#include "draw2d/cad_import.h"
#include "frames_2d.h"
#include "model/globals.h"
#include "model/hooks.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

void Group(std::FILE* f, int code, const std::string& value) {
  std::fprintf(f, "%3d\n%s\n", code, value.c_str());
}
void Group(std::FILE* f, int code, double value) { std::fprintf(f, "%3d\n%.6f\n", code, value); }
void Group(std::FILE* f, int code, int value) { std::fprintf(f, "%3d\n%d\n", code, value); }

bool MakeDrawing(int n, const char* path) {
  std::FILE* f = std::fopen(path, "w");
  if (!f) return false;
  unsigned handle = 0x100;
  auto next = [&] {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%X", handle++);
    return std::string(buf);
  };
  Group(f, 0, "SECTION");
  Group(f, 2, "HEADER");
  Group(f, 9, "$ACADVER");
  Group(f, 1, "AC1032");
  Group(f, 9, "$LTSCALE");
  Group(f, 40, 1.0);
  Group(f, 9, "$HANDSEED");
  Group(f, 5, "FFFFFF");
  Group(f, 0, "ENDSEC");
  Group(f, 0, "SECTION");
  Group(f, 2, "TABLES");
  Group(f, 0, "TABLE");
  Group(f, 2, "LAYER");
  Group(f, 5, next());
  Group(f, 100, "AcDbSymbolTable");
  Group(f, 70, 11);
  for (int l = 0; l <= 10; ++l) {
    Group(f, 0, "LAYER");
    Group(f, 5, next());
    Group(f, 100, "AcDbSymbolTableRecord");
    Group(f, 100, "AcDbLayerTableRecord");
    Group(f, 2, l == 0 ? std::string("0") : "Layer" + std::to_string(l));
    Group(f, 70, 0);
    Group(f, 62, l == 0 ? 7 : l);
    Group(f, 6, "Continuous");
  }
  Group(f, 0, "ENDTAB");
  Group(f, 0, "ENDSEC");
  Group(f, 0, "SECTION");
  Group(f, 2, "ENTITIES");
  for (int i = 0; i < n; ++i) {
    const double x = (i % 1000) * 10.0, y = (i / 1000) * 10.0;
    const std::string layer = "Layer" + std::to_string(i % 10 + 1);
    const int kind = i % 100 == 99 ? 3 : i % 10 < 4 ? 0 : i % 10 < 7 ? 1 : 2;
    auto head = [&](const char* type, const char* sub) {
      Group(f, 0, type);
      Group(f, 5, next());
      Group(f, 330, "1F");
      Group(f, 100, "AcDbEntity");
      Group(f, 8, layer);
      Group(f, 100, sub);
    };
    if (kind == 0) {
      head("LINE", "AcDbLine");
      Group(f, 10, x), Group(f, 20, y), Group(f, 30, 0.0);
      Group(f, 11, x + 7), Group(f, 21, y + 3), Group(f, 31, 0.0);
    } else if (kind == 1) {
      head("LWPOLYLINE", "AcDbPolyline");
      Group(f, 90, 4);
      Group(f, 70, 0);
      const double px[4] = {0, 4, 8, 8}, py[4] = {0, 2, 0, 6}, b[4] = {0, 0.4, -0.3, 0};
      for (int k = 0; k < 4; ++k) {
        Group(f, 10, x + px[k]), Group(f, 20, y + py[k]);
        if (b[k] != 0) Group(f, 42, b[k]);
      }
    } else if (kind == 2) {
      head("ARC", "AcDbCircle");
      Group(f, 10, x + 5), Group(f, 20, y + 5), Group(f, 30, 0.0);
      Group(f, 40, 3.5);
      Group(f, 100, "AcDbArc");
      Group(f, 50, static_cast<double>(i % 360));
      Group(f, 51, static_cast<double>((i + 200) % 360));
    } else {
      head("TEXT", "AcDbText");
      Group(f, 10, x), Group(f, 20, y), Group(f, 30, 0.0);
      Group(f, 40, 2.0);
      Group(f, 1, "Part " + std::to_string(i));
      Group(f, 100, "AcDbText");
    }
  }
  Group(f, 0, "ENDSEC");
  Group(f, 0, "EOF");
  return std::fclose(f) == 0;
}

int CountEntities(const vx::TGeometry2D& d) {
  return d.GetPolylineCount2D() + d.GetSplineCount2D() + d.GetArcCount2D() + d.GetSolidCount2D() +
         d.GetAreaCount2D() + d.GetPointCount2D() + d.GetTextCount2D();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--make") {
    const int n = std::atoi(argv[2]);
    if (n <= 0 || !MakeDrawing(n, argv[3])) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[3]);
      return 1;
    }
    std::printf("%s: %d entities\n", argv[3], n);
    return 0;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s --make N FILE | [--peer] FILE...\n", argv[0]);
    return 2;
  }
  int status = 0;
  bool peer = false;
  for (int i = 1; i < argc; ++i) {
    const std::string file = argv[i];
    if (file == "--peer") {
      peer = true;
      continue;
    }
    vx::ResetProgramState();
    if (!BindBenchServices(argv[0])) return 2;
    vx::InitDrawing2DImportServices();
    TBenchHooks hooks;
    vx::SetUiHooks(&hooks);
    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = vx::Import2DDrawing(file);
    const auto t1 = std::chrono::steady_clock::now();
    vx::SetUiHooks(nullptr);
    if (!ok || !vx::g.Scene.Drawing2D) {
      std::printf("%s: error: %s\n", file.c_str(), hooks.first_message.c_str());
      status = 1;
      continue;
    }
    const vx::TGeometry2D& d = *vx::g.Scene.Drawing2D;
    const int entities = CountEntities(d), layers = d.GetLayerCount2D();
    const TFrames2D frames = MeasureFrames2D(1280, 800, 50);
    if (!frames.Failure.empty())
      std::fprintf(stderr, "%s: frames: %s\n", file.c_str(), frames.Failure.c_str());
    std::printf("%s: entities=%d layers=%d import_ms=%.1f first_frame_ms=%.1f pan_frame_ms=%.1f\n",
                file.c_str(), entities, layers, Ms(t0, t1), frames.FirstMs, frames.PanMs);
    std::fflush(stdout);
    vx::ResetProgramState();
    if (peer) {
      const std::string command =
          "/usr/bin/python3 -c \"import sys, time, ezdxf\n"
          "t = time.perf_counter(); ezdxf.readfile(sys.argv[1])\n"
          "print('%s: ezdxf_readfile_ms=%.1f' % (sys.argv[1], (time.perf_counter() - t) * "
          "1000))\" " +
          file;
      if (std::system(command.c_str()) != 0) {
        std::printf("%s: ezdxf_readfile_ms=-1\n", file.c_str());
        status = 1;
      }
    }
  }
  return status;
}
