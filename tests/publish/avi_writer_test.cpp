// The film writer: the RIFF tree it writes, the frames it stores (as ffprobe and ffmpeg read
// them back), its failures and what they leave on disk.
#include "publish/avi/avi_writer.h"
#include "publish/avi/jpeg_encoder.h"

#include "model/hooks.h"
#include "publish/byte_sink.h"
#include "support/film_check.h"
#include "support/require.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <jpeglib.h>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace vx {
namespace {

using test::TRiffChunk;

// A picture with edges, gradients and flat areas, different for each frame number.
std::vector<uint8_t> TestPicture(int w, int h, int n) {
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
      const bool box = x > w / 4 + n && x < w / 2 + n && y > h / 4 && y < 3 * h / 4;
      p[0] = box ? 200 : static_cast<uint8_t>(x * 255 / std::max(w - 1, 1));
      p[1] = box ? 40 : static_cast<uint8_t>(y * 255 / std::max(h - 1, 1));
      p[2] = static_cast<uint8_t>(128 + 100 * std::sin((x + y + 8 * n) / 40.0));
    }
  }
  return rgb;
}

TAviFrame FrameOf(const std::vector<uint8_t>& rgb, int w, int h) {
  TAviFrame f;
  f.Width = w;
  f.Height = h;
  f.Pixels = rgb.data();
  return f;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A sink that takes `limit` bytes and then fails, as a full disk does (and stays failed).
class TFullDiskSink : public TByteSink {
 public:
  explicit TFullDiskSink(uint64_t limit) : limit_(limit) {}
  using TByteSink::Write;
  bool Write(const void* data, size_t n) override {
    if (failed_ || memory_.Size() + n > limit_) {
      failed_ = true;
      return false;
    }
    return memory_.Write(data, n);
  }
  bool WriteAt(uint64_t offset, const void* data, size_t n) override {
    return !failed_ && memory_.WriteAt(offset, data, n);
  }
  uint64_t Size() const override { return memory_.Size(); }
  std::string Error() const override { return failed_ ? "no space" : ""; }
  std::string FailureReason() const override { return failed_ ? "The disk is full." : ""; }

 private:
  TMemorySink memory_;
  uint64_t limit_;
  bool failed_ = false;
};

class AviWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUiHooks(&hooks_);
    dir_ = test::ProcessTempPath(
               "vx_avi_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()))
               .string();
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    SetUiHooks(nullptr);
    std::filesystem::remove_all(dir_);
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  // The files of the test's folder (a film, or temporaries left behind).
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      names.push_back(e.path().filename().string());
    return names;
  }
  // A film of `frames` test pictures in memory.
  std::vector<uint8_t> MemoryFilm(TAviCodec codec, int w, int h, int frames) {
    TMemorySink sink;
    TAviWriter writer;
    writer.Width = w;
    writer.Height = h;
    writer.Compression.Codec = codec;
    EXPECT_TRUE(writer.OpenVideo(true, sink));
    for (int n = 0; n < frames; ++n) {
      const std::vector<uint8_t> rgb = TestPicture(w, h, n);
      EXPECT_TRUE(writer.AddFrame(FrameOf(rgb, w, h)));
    }
    EXPECT_TRUE(writer.Finish());
    return sink.Bytes();
  }
  std::string dir_;
  TScriptedHooks hooks_;
};

TEST_F(AviWriter, TheRiffTreeHoldsOneStreamAndAKeyFrameIndexEntryPerFrame) {
  for (TAviCodec codec : {TAviCodec::Uncompressed, TAviCodec::MotionJpeg}) {
    SCOPED_TRACE(static_cast<int>(codec));
    const std::vector<uint8_t> film = MemoryFilm(codec, 37, 21, 4);
    TRiffChunk root;
    std::string error;
    ASSERT_TRUE(test::ReadRiff(film, root, error)) << error;
    EXPECT_EQ(root.List, "AVI ");
    const TRiffChunk* avih = test::FindChunk(root, "avih");
    const TRiffChunk* strh = test::FindChunk(root, "strh");
    const TRiffChunk* strf = test::FindChunk(root, "strf");
    const TRiffChunk* movi = test::FindChunk(root, "movi");
    const TRiffChunk* idx1 = test::FindChunk(root, "idx1");
    ASSERT_TRUE(avih && strh && strf && movi && idx1);
    EXPECT_EQ(test::Le32(film, avih->DataAt), 40000u) << "microseconds a frame";
    EXPECT_EQ(test::Le32(film, avih->DataAt + 16), 4u) << "frames";
    EXPECT_EQ(test::Le32(film, avih->DataAt + 24), 1u) << "streams";
    EXPECT_EQ(test::Le32(film, avih->DataAt + 32), 37u);
    EXPECT_EQ(test::Le32(film, avih->DataAt + 36), 21u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&film[strh->DataAt]), 4), "vids");
    EXPECT_EQ(test::Le32(film, strh->DataAt + 20), 40u) << "scale";
    EXPECT_EQ(test::Le32(film, strh->DataAt + 24), 1000u) << "rate";
    EXPECT_EQ(test::Le32(film, strh->DataAt + 32), 4u) << "length";
    EXPECT_EQ(strf->Size, 40u);
    EXPECT_EQ(test::Le32(film, strf->DataAt + 12) >> 16, 24u) << "bits a pixel";
    const uint32_t compression = test::Le32(film, strf->DataAt + 16);
    EXPECT_EQ(compression, codec == TAviCodec::MotionJpeg ? 0x47504A4Du : 0u);
    const char* id = codec == TAviCodec::MotionJpeg ? "00dc" : "00db";
    ASSERT_EQ(movi->Children.size(), 4u);
    ASSERT_EQ(idx1->Size, 4u * 16);
    for (size_t k = 0; k < 4; ++k) {
      const uint64_t e = idx1->DataAt + 16 * k;
      const TRiffChunk& chunk = movi->Children[k];
      EXPECT_EQ(chunk.Id, id);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(&film[e]), 4), id);
      EXPECT_EQ(test::Le32(film, e + 4), 0x10u) << "a key frame";
      // Offsets count from the 'movi' fourcc and point at the chunk's header.
      EXPECT_EQ(movi->DataAt + test::Le32(film, e + 8), chunk.DataAt - 8);
      EXPECT_EQ(test::Le32(film, e + 12), chunk.Size);
    }
    if (codec == TAviCodec::Uncompressed) {
      // Rows of 37 x 3 = 111 bytes padded to 112, from the bottom up, blue first.
      EXPECT_EQ(movi->Children[0].Size, 112u * 21);
      const std::vector<uint8_t> rgb = TestPicture(37, 21, 0);
      const uint64_t at = movi->Children[0].DataAt;
      const uint8_t* top_left = &rgb[0];
      const uint8_t* stored = &film[at + 112 * 20];
      EXPECT_EQ(stored[0], top_left[2]);
      EXPECT_EQ(stored[1], top_left[1]);
      EXPECT_EQ(stored[2], top_left[0]);
      EXPECT_EQ(film[at + 111], 0) << "the padding byte";
    }
  }
}

TEST_F(AviWriter, FramesOf32And8BitsAreStoredAs24BitColour) {
  const int w = 5, h = 3;
  const std::vector<uint8_t> rgb = TestPicture(w, h, 1);
  std::vector<uint8_t> rgba, grey, grey_rgb;
  for (size_t i = 0; i < rgb.size(); i += 3) {
    rgba.insert(rgba.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 77});
    grey.push_back(rgb[i]);
    grey_rgb.insert(grey_rgb.end(), {rgb[i], rgb[i], rgb[i]});
  }
  auto film_of = [&](const std::vector<uint8_t>& pixels, TPixelLayout layout) {
    TMemorySink sink;
    TAviWriter writer;
    writer.Width = w;
    writer.Height = h;
    EXPECT_TRUE(writer.OpenVideo(false, sink));
    TAviFrame f = FrameOf(pixels, w, h);
    f.Layout = layout;
    EXPECT_TRUE(writer.AddFrame(f));
    EXPECT_TRUE(writer.Finish());
    return sink.Bytes();
  };
  EXPECT_EQ(film_of(rgba, TPixelLayout::Rgba32), film_of(rgb, TPixelLayout::Rgb24));
  EXPECT_EQ(film_of(grey, TPixelLayout::Grey8), film_of(grey_rgb, TPixelLayout::Rgb24));
}

TEST_F(AviWriter, AFrameOfAnotherSizeIsAnInvalidBitmapAndTheErrorStays) {
  TMemorySink sink;
  TAviWriter writer;
  writer.Width = 8;
  writer.Height = 8;
  ASSERT_TRUE(writer.OpenVideo(false, sink));
  const std::vector<uint8_t> good = TestPicture(8, 8, 0), bad = TestPicture(9, 8, 0);
  EXPECT_TRUE(writer.AddFrame(FrameOf(good, 8, 8)));
  EXPECT_FALSE(writer.AddFrame(FrameOf(bad, 9, 8)));
  ASSERT_EQ(hooks_.Messages.size(), 1u);
  EXPECT_EQ(hooks_.Messages[0].Text, kAviInvalidBitmap);
  EXPECT_EQ(hooks_.Messages[0].Type, TMsgDlgType::Error);
  EXPECT_FALSE(writer.AddFrame(FrameOf(good, 8, 8))) << "one failure fails every later frame";
  EXPECT_EQ(hooks_.Messages.size(), 1u) << "said once";
  EXPECT_TRUE(writer.Finish());
  EXPECT_EQ(writer.FramesWritten(), 1);
}

TEST_F(AviWriter, AWriteFailureAtFrameFiveFailsThatFrameAndEveryLaterOne) {
  const int w = 16, h = 16;
  const uint64_t frame_bytes = 8 + 16 * 16 * 3;
  TFullDiskSink sink(224 + 5 * frame_bytes + frame_bytes / 2);
  TAviWriter writer;
  writer.Width = w;
  writer.Height = h;
  ASSERT_TRUE(writer.OpenVideo(false, sink));
  const std::vector<uint8_t> rgb = TestPicture(w, h, 0);
  for (int n = 0; n < 5; ++n) EXPECT_TRUE(writer.AddFrame(FrameOf(rgb, w, h))) << n;
  EXPECT_TRUE(hooks_.Messages.empty());
  EXPECT_FALSE(writer.AddFrame(FrameOf(rgb, w, h)));
  ASSERT_EQ(hooks_.Messages.size(), 1u);
  EXPECT_EQ(hooks_.Messages[0].Text,
            "Failed to add frame to AVI. Err=8004406E\r\nThe disk is full.");
  for (int n = 0; n < 3; ++n) EXPECT_FALSE(writer.AddFrame(FrameOf(rgb, w, h)));
  EXPECT_EQ(writer.FramesWritten(), 5);
  EXPECT_FALSE(writer.Finish()) << "a full disk cannot take the index either";
}

TEST_F(AviWriter, AFrameThatWouldPassTheSizeLimitEndsTheFilmWithTheFramesBefore) {
  if (!test::HaveFfmpeg()) VX_MISSING("ffmpeg is not installed");
  const int w = 64, h = 48;
  const std::string path = Path("limited.avi");
  TAviWriter writer;
  writer.Width = w;
  writer.Height = h;
  writer.FileName = path;
  writer.Compression.Codec = TAviCodec::Uncompressed;
  // Room for the headers, three frames and their index, not a fourth.
  writer.MaxFilmBytes = 224 + 3 * (8 + 64 * 48 * 3) + 8 + 4 * 16 + 100;
  ASSERT_TRUE(writer.OpenVideo(true));
  const std::vector<uint8_t> rgb = TestPicture(w, h, 0);
  for (int n = 0; n < 3; ++n) EXPECT_TRUE(writer.AddFrame(FrameOf(rgb, w, h)));
  EXPECT_FALSE(writer.AddFrame(FrameOf(rgb, w, h)));
  ASSERT_EQ(hooks_.Messages.size(), 1u);
  EXPECT_EQ(hooks_.Messages[0].Text.rfind("Failed to add frame to AVI. Err=8004406B\r\n", 0), 0u)
      << hooks_.Messages[0].Text;
  EXPECT_TRUE(writer.Finish());
  EXPECT_LE(std::filesystem::file_size(path), writer.MaxFilmBytes);
  test::TFilmProbe probe;
  std::string out;
  ASSERT_TRUE(test::ProbeFilm(path, probe, out)) << out;
  EXPECT_EQ(probe.Frames, 3);
  EXPECT_EQ(test::DecodeComplaints(path), "");
}

TEST_F(AviWriter, FfmpegReadsBothCodecsAsWritten) {
  if (!test::HaveFfmpeg()) VX_MISSING("ffmpeg is not installed");
  const int w = 640, h = 480, frames = 6;
  const struct {
    TAviCodec Codec;
    const char* Name;
  } rows[] = {{TAviCodec::Uncompressed, "rawvideo"}, {TAviCodec::MotionJpeg, "mjpeg"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    const std::string path = Path(std::string(row.Name) + ".avi");
    TAviWriter writer;
    writer.Width = w;
    writer.Height = h;
    writer.FileName = path;
    writer.ChooseCompression = [&](TAviCompression& c) {
      c.Codec = row.Codec;
      return true;
    };
    ASSERT_TRUE(writer.OpenVideo(true));
    for (int n = 0; n < frames; ++n) {
      const std::vector<uint8_t> rgb = TestPicture(w, h, n);
      ASSERT_TRUE(writer.AddFrame(FrameOf(rgb, w, h)));
    }
    ASSERT_TRUE(writer.Finish());
    test::TFilmProbe probe;
    std::string out;
    ASSERT_TRUE(test::ProbeFilm(path, probe, out)) << out;
    EXPECT_EQ(probe.Codec, row.Name);
    EXPECT_EQ(probe.Width, w);
    EXPECT_EQ(probe.Height, h);
    EXPECT_EQ(probe.Rate, "25/1");
    EXPECT_EQ(probe.Frames, frames);
    EXPECT_EQ(test::DecodeComplaints(path), "");
    std::vector<std::vector<uint8_t>> decoded;
    ASSERT_TRUE(test::DecodeFilm(path, w, h, decoded));
    ASSERT_EQ(decoded.size(), static_cast<size_t>(frames));
    for (int n : {0, frames - 1}) {
      const std::vector<uint8_t> rgb = TestPicture(w, h, n);
      if (row.Codec == TAviCodec::Uncompressed) {
        EXPECT_EQ(decoded[static_cast<size_t>(n)], rgb) << "frame " << n;
      } else {
        EXPECT_GE(test::Psnr(decoded[static_cast<size_t>(n)], rgb), 35.0) << "frame " << n;
      }
    }
  }
}

TEST_F(AviWriter, AFilmWithoutFramesOpensInFfprobe) {
  if (!test::HaveFfmpeg()) VX_MISSING("ffmpeg is not installed");
  const std::string path = Path("empty.avi");
  TAviWriter writer;
  writer.Width = 640;
  writer.Height = 480;
  writer.FileName = path;
  ASSERT_TRUE(writer.OpenVideo(true));
  ASSERT_TRUE(writer.Finish());
  test::TFilmProbe probe;
  std::string out;
  ASSERT_TRUE(test::ProbeFilm(path, probe, out)) << out;
  EXPECT_EQ(probe.Frames, 0);
  EXPECT_EQ(probe.Width, 640);
}

TEST_F(AviWriter, ACancelledCodecChoiceOrAFailedOpenLeavesNoFilmAndAnOldFilmWhole) {
  const std::string old_film = Path("old.avi");
  const std::vector<uint8_t> old_bytes = MemoryFilm(TAviCodec::Uncompressed, 8, 8, 2);
  {
    std::ofstream out(old_film, std::ios::binary);
    out.write(reinterpret_cast<const char*>(old_bytes.data()),
              static_cast<std::streamsize>(old_bytes.size()));
  }
  struct Row {
    const char* Name;
    std::string Target;
    bool Cancel;
    const char* Message;
  } rows[] = {
      {"cancelled over an old film", old_film, true, nullptr},
      {"cancelled", Path("new.avi"), true, nullptr},
      {"a folder that does not exist", Path("missing/new.avi"), false, kAviCreateFailed},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    hooks_.Messages.clear();
    {
      TAviWriter writer;
      writer.Width = 8;
      writer.Height = 8;
      writer.FileName = row.Target;
      writer.ChooseCompression = [&](TAviCompression&) { return !row.Cancel; };
      EXPECT_FALSE(writer.OpenVideo(true));
    }
    if (row.Message) {
      ASSERT_EQ(hooks_.Messages.size(), 1u);
      EXPECT_EQ(hooks_.Messages[0].Text, row.Message);
    } else {
      EXPECT_TRUE(hooks_.Messages.empty()) << "a cancel says nothing";
    }
    EXPECT_EQ(Files(), std::vector<std::string>{"old.avi"}) << "no temporary file stays";
    EXPECT_EQ(ReadFile(old_film), old_bytes);
  }
}

TEST_F(AviWriter, AnOldFilmIsReplacedOnlyWhenTheNewOneIsFinished) {
  const std::string path = Path("film.avi");
  const std::vector<uint8_t> old_bytes = MemoryFilm(TAviCodec::Uncompressed, 8, 8, 2);
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(old_bytes.data()),
              static_cast<std::streamsize>(old_bytes.size()));
  }
  {
    TAviWriter writer;
    writer.Width = 8;
    writer.Height = 8;
    writer.FileName = path;
    ASSERT_TRUE(writer.OpenVideo(false));
    const std::vector<uint8_t> rgb = TestPicture(8, 8, 3);
    ASSERT_TRUE(writer.AddFrame(FrameOf(rgb, 8, 8)));
    EXPECT_EQ(ReadFile(path), old_bytes) << "the old film until Finish";
    // The writer goes without Finish: the new film is dropped.
  }
  EXPECT_EQ(ReadFile(path), old_bytes);
  EXPECT_EQ(Files().size(), 1u);
  TAviWriter writer;
  writer.Width = 8;
  writer.Height = 8;
  writer.FileName = path;
  ASSERT_TRUE(writer.OpenVideo(false));
  ASSERT_TRUE(writer.Finish());
  EXPECT_NE(ReadFile(path), old_bytes);
  EXPECT_EQ(Files().size(), 1u);
}

// ---- The banded JPEG pictures
// --------------------------------------------------------------------

// The picture decoded by libjpeg: RGB rows from the top down.
std::vector<uint8_t> DecodeJpeg(const std::vector<uint8_t>& jpeg, int& w, int& h) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  w = static_cast<int>(cinfo.output_width);
  h = static_cast<int>(cinfo.output_height);
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = &rgb[static_cast<size_t>(cinfo.output_scanline) * w * 3];
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return rgb;
}

TEST_F(AviWriter, ABandedPictureDecodesToTheSamePixelsAsOneInOneGo) {
  // Sizes whose last band is short, one band only, and bands of one block row.
  const struct {
    int W, H, Bands;
  } rows[] = {{640, 480, 7}, {1921, 1203, 15}, {33, 17, 4}, {100, 64, 4}, {64, 16, 3}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.W) + "x" + std::to_string(row.H));
    const std::vector<uint8_t> rgb = TestPicture(row.W, row.H, 2);
    const TAviFrame f = FrameOf(rgb, row.W, row.H);
    std::vector<uint8_t> whole, banded;
    std::string error;
    ASSERT_TRUE(EncodeJpeg(f, 90, whole, error, 1)) << error;
    ASSERT_TRUE(EncodeJpeg(f, 90, banded, error, row.Bands)) << error;
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    const std::vector<uint8_t> a = DecodeJpeg(whole, w1, h1), b = DecodeJpeg(banded, w2, h2);
    EXPECT_EQ(w2, row.W);
    EXPECT_EQ(h2, row.H);
    EXPECT_TRUE(a == b) << "the bands change no pixel";
  }
}

}  // namespace
}  // namespace vx
