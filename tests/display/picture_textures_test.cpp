// How a picture is cut into textures: the tile plan, the borders copied from the neighbours and
// repeated at the edges, and the names the loader takes.
#include "display/picture_textures.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(PictureTextures, TheTilePlan) {
  struct Row {
    const char* name;
    int w, h, max;
    int tiles_x, tiles_y, last_tex_w, last_used_w, last_tex_h, last_used_h;
  };
  const Row rows[] = {
      {"one tile", 1000, 600, 1024, 1, 1, 1024, 1000, 1024, 600},
      {"three columns", 3000, 600, 1024, 3, 1, 1024, 956, 1024, 600},
      {"an exact multiple", 2044, 10, 1024, 2, 1, 1024, 1022, 16, 10},
      {"small", 3, 2, 64, 1, 1, 8, 3, 4, 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TTilePlan p;
    ASSERT_TRUE(PlanTextureTiles(r.w, r.h, r.max, p));
    EXPECT_EQ(p.TileInner, r.max - 2);
    EXPECT_EQ(p.TilesX, r.tiles_x);
    EXPECT_EQ(p.TilesY, r.tiles_y);
    EXPECT_EQ(p.LastTexW, r.last_tex_w);
    EXPECT_EQ(p.LastUsedW, r.last_used_w);
    EXPECT_EQ(p.LastTexH, r.last_tex_h);
    EXPECT_EQ(p.LastUsedH, r.last_used_h);
  }
  TTilePlan p;
  EXPECT_FALSE(PlanTextureTiles(100, 100, 8, p)) << "no textures from a driver this small";
  EXPECT_FALSE(PlanTextureTiles(0, 100, 1024, p));
  EXPECT_EQ(NextPowerOfTwo(1002), 1024);
  EXPECT_EQ(NextPowerOfTwo(1), 1);
  EXPECT_EQ(NextPowerOfTwo(-5), 1);
}

TEST(PictureTextures, BordersComeFromTheNeighboursOrRepeatTheEdge) {
  // A 20 x 3 picture whose red channel is the column and green the row, cut into tiles of
  // 16 texels (14 picture pixels each).
  TPicture pic;
  pic.Width = 20;
  pic.Height = 3;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 20; ++x)
      pic.Rgba.insert(pic.Rgba.end(), {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7, 1});
  TTilePlan plan;
  ASSERT_TRUE(PlanTextureTiles(20, 3, 16, plan));
  ASSERT_EQ(plan.TilesX, 2);
  // Texel (tx, ty) with ty counted from the bottom of the texture.
  auto texel = [](const std::vector<uint8_t>& t, int w, int tx, int ty) {
    return std::vector<uint8_t>(t.begin() + (ty * w + tx) * 4, t.begin() + (ty * w + tx) * 4 + 4);
  };
  const int h = plan.LastTexH;  // 8 rows for 3 + 2
  const std::vector<uint8_t> first = TileTexels(pic, plan, 0, 0, 16, h);
  // The tile's top-left pixel sits one texel in from the top-left of the texture.
  EXPECT_EQ(texel(first, 16, 1, h - 2), (std::vector<uint8_t>{0, 0, 7, 255}));
  // The left border repeats the picture's edge; the top border too.
  EXPECT_EQ(texel(first, 16, 0, h - 2), (std::vector<uint8_t>{0, 0, 7, 255}));
  EXPECT_EQ(texel(first, 16, 1, h - 1), (std::vector<uint8_t>{0, 0, 7, 255}));
  // The right border is the next tile's first column (picture column 14).
  EXPECT_EQ(texel(first, 16, 15, h - 2), (std::vector<uint8_t>{14, 0, 7, 255}));
  // The second tile's left border is the first tile's last column (13).
  const std::vector<uint8_t> second = TileTexels(pic, plan, 1, 0, plan.LastTexW, h);
  EXPECT_EQ(texel(second, plan.LastTexW, 0, h - 2), (std::vector<uint8_t>{13, 0, 7, 255}));
  EXPECT_EQ(texel(second, plan.LastTexW, 6, h - 2), (std::vector<uint8_t>{19, 0, 7, 255}));
  EXPECT_EQ(texel(second, plan.LastTexW, 7, h - 2), (std::vector<uint8_t>{19, 0, 7, 255}));
  // The bottom border repeats the last row; below it the texture stays empty.
  EXPECT_EQ(texel(first, 16, 1, h - 5), (std::vector<uint8_t>{0, 2, 7, 255}));
  EXPECT_EQ(texel(first, 16, 1, 0), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST(PictureTextures, OnlyBmpAndJpgNamesLoad) {
  TTextureTiles* t = nullptr;
  const std::vector<uint8_t> bytes{1, 2, 3};
  EXPECT_FALSE(LoadTextureFile("picture.jpeg", bytes, t));
  EXPECT_FALSE(LoadTextureFile("picture.png", bytes, t));
  EXPECT_EQ(t, nullptr);
}

}  // namespace
}  // namespace vx
