// Background pictures from outside through Qt's readers: sizes from the header, the pixels as
// RGBA rows from the top, every truncation of a file a message or a picture and never a crash, a
// header that claims a huge picture refused, and a large picture read scaled down.
#include "app/picture_decoder.h"

#include "qt_test_app.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace vx {
namespace {

std::vector<uint8_t> Encoded(const QImage& image, const char* format) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format));
  return {data.begin(), data.end()};
}

QImage Quarters(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.setPixel(x, y, y < h / 2 ? (x < w / 2 ? 0xffff0000 : 0xff00ff00) : 0xff0000ff);
  return image;
}

TEST(PictureDecoder, SizeAndPixelsOfBmpAndJpeg) {
  EnsureQtApp();
  const TQtPictureDecoder d;
  for (const bool jpeg : {false, true}) {
    SCOPED_TRACE(jpeg ? "jpeg" : "bmp");
    const std::vector<uint8_t> bytes = Encoded(Quarters(40, 20), jpeg ? "JPG" : "BMP");
    int w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(d.ReadSize(bytes, jpeg, w, h, error)) << error;
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 20);
    TPicture p;
    ASSERT_TRUE(d.Decode(bytes, jpeg, 8192, p, error)) << error;
    ASSERT_EQ(p.Width, 40);
    ASSERT_EQ(p.Rgba.size(), 40u * 20 * 4);
    EXPECT_EQ(p.SourceWidth, 0);
    const uint8_t* top_left = &p.Rgba[(2 * 40 + 2) * 4];
    const uint8_t* bottom = &p.Rgba[(17 * 40 + 30) * 4];
    EXPECT_GT(top_left[0], 200);
    EXPECT_LT(top_left[2], 60);
    EXPECT_GT(bottom[2], 200);
    EXPECT_EQ(bottom[3], 255);
  }
}

TEST(PictureDecoder, EveryTruncationIsAMessageOrAPicture) {
  EnsureQtApp();
  const TQtPictureDecoder d;
  for (const bool jpeg : {false, true}) {
    SCOPED_TRACE(jpeg ? "jpeg" : "bmp");
    const std::vector<uint8_t> whole = Encoded(Quarters(16, 8), jpeg ? "JPG" : "BMP");
    for (size_t n = 0; n < whole.size(); ++n) {
      // A buffer of exactly the prefix, so that a read past it is caught by the sanitizer.
      std::unique_ptr<uint8_t[]> prefix(new uint8_t[n ? n : 1]);
      if (n) std::memcpy(prefix.get(), whole.data(), n);
      const std::span<const uint8_t> bytes(prefix.get(), n);
      std::string error;
      TPicture p;
      if (d.Decode(bytes, jpeg, 8192, p, error)) {
        EXPECT_EQ(p.Rgba.size(), static_cast<size_t>(p.Width) * p.Height * 4);
      } else {
        EXPECT_FALSE(error.empty()) << n;
      }
      int w = 0, h = 0;
      if (!d.ReadSize(bytes, jpeg, w, h, error)) {
        EXPECT_FALSE(error.empty());
      }
    }
  }
}

TEST(PictureDecoder, AHugeHeaderIsRefusedAndALargePictureScaledDown) {
  EnsureQtApp();
  const TQtPictureDecoder d;
  // A BMP header claiming 60000 x 60000 pixels of 24 bits and carrying none.
  std::vector<uint8_t> bmp = Encoded(Quarters(4, 4), "BMP");
  auto put32 = [&bmp](size_t at, int32_t v) { std::memcpy(&bmp[at], &v, 4); };
  put32(18, 60000);
  put32(22, 60000);
  TPicture p;
  std::string error;
  EXPECT_FALSE(d.Decode(bmp, false, 8192, p, error));
  EXPECT_FALSE(error.empty());

  const std::vector<uint8_t> large = Encoded(Quarters(400, 100), "BMP");
  ASSERT_TRUE(d.Decode(large, false, 128, p, error)) << error;
  EXPECT_EQ(p.Width, 128);
  EXPECT_EQ(p.Height, 32);
  EXPECT_EQ(p.SourceWidth, 400);
  EXPECT_EQ(p.SourceHeight, 100);
}

}  // namespace
}  // namespace vx
