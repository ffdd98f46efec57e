// Film benchmark: loads FILE through the real loader, stores three custom views of it (the 3D
// view, the front and the top) and exports a 4-second animation over them (two moves of 2 s:
// 101 frames at 25 a second) as the animation dialog does, anti-aliased, at each size (default
// 640x480 and 1920x1200) and with both codecs. One line per film, medians over its frames:
//   FILE: codec=C size=WxH frames=N frame_ms=A render_ms=B encode_ms=C write_ms=D film_mb=E
// frame_ms is a whole frame (the move's step, the render, the encoding and the write), render_ms
// the off-screen frame, encode_ms the conversion or JPEG compression, write_ms the write.
// With --ffmpeg the frames of the largest Motion-JPEG film are also handed, as raw BGR frames,
// to ffmpeg's own Motion-JPEG encoder in the same run:
//   ffmpeg -benchmark -f rawvideo -pix_fmt bgr24 -s WxH -i frames.raw -c:v mjpeg -f null -
// and its time per frame (the run's real time over the frames) is printed as
//   FILE: ffmpeg codec=mjpeg size=WxH frames=N encode_ms=X
// On failure: "FILE: error: MESSAGE" (exit status 1).
#include "bench_hooks.h"
#include "display/offscreen_context.h"
#include "display/offscreen_render.h"
#include "display/standard_views.h"
#include "elements/animations.h"
#include "elements/custom_views.h"
#include "import/loader.h"
#include "model/globals.h"
#include "publish/avi/avi_writer.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

double Ms(TClock::time_point a, TClock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

bool ParseSize(const char* text, int& w, int& h) {
  const char* end = text + std::strlen(text);
  const char* x = std::strchr(text, 'x');
  if (!x) return false;
  const auto a = std::from_chars(text, x, w);
  const auto b = std::from_chars(x + 1, end, h);
  return a.ec == std::errc() && a.ptr == x && b.ec == std::errc() && b.ptr == end && w > 0 && h > 0;
}

int Fail(const char* file, const std::string& message) {
  std::printf("%s: error: %s\n", file, message.c_str());
  return 1;
}

void StoreView(const vx::TMatrix4& rotation) {
  vx::g.Display.ViewState.Rotation = rotation;
  vx::ZoomToFit();
  vx::FitZoomToViewport(false);
  vx::TcView v;
  vx::CaptureCustomView(v, true);
  const int i = vx::AddCustomViewRecord(true);
  vx::g.Scene.CustomViews[static_cast<size_t>(i)] = v;
}

vx::TAviFrame FrameOf(const vx::TOffscreenImage& image) {
  vx::TAviFrame f;
  f.Width = image.Width;
  f.Height = image.Height;
  f.Pixels = image.Rgb.data();
  return f;
}

// The real time per frame that "ffmpeg -benchmark" reports for encoding `raw`; -1 when it fails.
double FfmpegMsPerFrame(const std::string& raw, int w, int h, int frames) {
  const std::string command =
      "ffmpeg -nostdin -hide_banner -benchmark -f rawvideo -pix_fmt bgr24 -s " + std::to_string(w) +
      "x" + std::to_string(h) + " -i '" + raw + "' -c:v mjpeg -f null - 2>&1";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  char line[512];
  double rtime = -1;
  while (std::fgets(line, sizeof line, p)) {
    if (const char* at = std::strstr(line, "rtime=")) rtime = std::atof(at + 6);
  }
  if (pclose(p) != 0 || rtime < 0 || frames <= 0) return -1;
  return rtime * 1000 / frames;
}

}  // namespace

int main(int argc, char** argv) {
  bool with_ffmpeg = false;
  std::vector<std::pair<int, int>> sizes;
  const char* file_name = nullptr;
  for (int i = 1; i < argc; ++i) {
    int w = 0, h = 0;
    if (std::strcmp(argv[i], "--ffmpeg") == 0) {
      with_ffmpeg = true;
    } else if (!file_name) {
      file_name = argv[i];
    } else if (ParseSize(argv[i], w, h)) {
      sizes.emplace_back(w, h);
    } else {
      file_name = nullptr;
      break;
    }
  }
  if (!file_name) {
    std::fprintf(stderr, "usage: %s FILE [WxH ...] [--ffmpeg]\n", argv[0]);
    return 2;
  }
  if (sizes.empty()) sizes = {{640, 480}, {1920, 1200}};

  vx::ResetProgramState();
  if (!BindBenchServices(argv[0])) return 2;
  std::string failure;
  if (!vx::MakeOffscreenContextCurrent(failure)) return Fail(file_name, "no context: " + failure);
  TBenchHooks hooks;
  vx::SetUiHooks(&hooks);
  const int file = vx::LoadSingleFile(file_name);
  if (file <= 0) {
    vx::SetUiHooks(nullptr);
    return Fail(file_name,
                hooks.first_message.empty() ? "the file could not be loaded" : hooks.first_message);
  }
  // The main view the views are fitted in, as a window of 1280 x 800 shows it.
  vx::g.Display.Viewport = {0, 0, 1280, 800};
  vx::g.Display.AspectRatio = 1280.0 / 800.0;
  StoreView(vx::ViewMatrix3D);
  StoreView(vx::ViewMatrixFront);
  StoreView(vx::ViewMatrixTop);
  const int a = vx::NewAnimation("bench");
  vx::AddKeyFrames(a, {0, 1, 2});
  vx::SetKeyFrameTime(a, 1, 2.0f);
  vx::SetKeyFrameTime(a, 2, 2.0f);
  const vx::TAnimation animation = vx::g.Scene.Animations[static_cast<size_t>(a)];

  const std::string film = "/tmp/vx_avibench_" + std::to_string(getpid()) + ".avi";
  const std::string raw = "/tmp/vx_avibench_" + std::to_string(getpid()) + ".raw";
  int status = 0;
  for (const auto& [w, h] : sizes) {
    for (vx::TAviCodec codec : {vx::TAviCodec::Uncompressed, vx::TAviCodec::MotionJpeg}) {
      const bool jpeg = codec == vx::TAviCodec::MotionJpeg;
      vx::TAviWriter writer;
      writer.Width = w;
      writer.Height = h;
      writer.FrameTime = vx::kFilmFrameTimeMs;
      writer.FileName = film;
      writer.Compression.Codec = codec;
      writer.Compression.Quality = vx::g.Settings.JpegQuality;
      writer.MaxFilmBytes = 0xFFFFFFFFu;  // the uncompressed large film passes 1 GB
      if (!writer.OpenVideo(true)) {
        status = Fail(file_name, hooks.first_message);
        continue;
      }
      std::vector<double> frame_ms, render_ms, encode_ms, write_ms;
      TClock::time_point last_start{};
      vx::TAnimationRun run;
      run.Width = w;
      run.Height = h;
      run.AntiAlias = true;
      run.Render = [&](int rw, int rh, bool aa) {
        const TClock::time_point t0 = TClock::now();
        if (last_start != TClock::time_point{}) frame_ms.push_back(Ms(last_start, t0));
        last_start = t0;
        vx::TOffscreenImage image = vx::RenderToBitmap(rw, rh, 0, aa, true, true, false);
        render_ms.push_back(Ms(t0, TClock::now()));
        return image;
      };
      run.Take = [&](const vx::TOffscreenImage& image, int) {
        const bool ok = writer.AddFrame(FrameOf(image));
        encode_ms.push_back(writer.LastEncodeSeconds() * 1000);
        write_ms.push_back(writer.LastWriteSeconds() * 1000);
        return ok;
      };
      const int frames = vx::RunAnimationFrames(animation, run);
      if (last_start != TClock::time_point{}) frame_ms.push_back(Ms(last_start, TClock::now()));
      const bool finished = writer.Finish();
      std::error_code ec;
      const double mb = static_cast<double>(std::filesystem::file_size(film, ec)) / 1e6;
      std::filesystem::remove(film, ec);
      if (!finished || writer.Failed()) {
        status = Fail(file_name, "the film could not be written: " + hooks.first_message);
        continue;
      }
      std::printf(
          "%s: codec=%s size=%dx%d frames=%d frame_ms=%.2f render_ms=%.2f encode_ms=%.2f "
          "write_ms=%.2f film_mb=%.2f\n",
          file_name, jpeg ? "mjpeg" : "uncompressed", w, h, frames, Median(frame_ms),
          Median(render_ms), Median(encode_ms), Median(write_ms), mb);
      std::fflush(stdout);
    }
  }
  if (with_ffmpeg) {
    // The same frames once more, written raw for ffmpeg's encoder.
    const auto [w, h] = sizes.back();
    FILE* out = std::fopen(raw.c_str(), "wb");
    int frames = 0;
    if (out) {
      std::vector<uint8_t> bgr;
      vx::TAnimationRun run;
      run.Width = w;
      run.Height = h;
      run.AntiAlias = true;
      run.Render = [](int rw, int rh, bool aa) {
        return vx::RenderToBitmap(rw, rh, 0, aa, true, true, false);
      };
      run.Take = [&](const vx::TOffscreenImage& image, int) {
        bgr.resize(image.Rgb.size());
        for (size_t i = 0; i + 2 < image.Rgb.size(); i += 3) {
          bgr[i] = image.Rgb[i + 2];
          bgr[i + 1] = image.Rgb[i + 1];
          bgr[i + 2] = image.Rgb[i];
        }
        ++frames;
        return std::fwrite(bgr.data(), 1, bgr.size(), out) == bgr.size();
      };
      vx::RunAnimationFrames(animation, run);
      std::fclose(out);
    }
    const double ms = out ? FfmpegMsPerFrame(raw, w, h, frames) : -1;
    std::error_code ec;
    std::filesystem::remove(raw, ec);
    if (ms < 0) {
      status = Fail(file_name, "ffmpeg could not encode the frames");
    } else {
      std::printf("%s: ffmpeg codec=mjpeg size=%dx%d frames=%d encode_ms=%.2f\n", file_name, w, h,
                  frames, ms);
    }
  }
  vx::SetUiHooks(nullptr);
  vx::ReleaseOffscreenContext();
  return status;
}
