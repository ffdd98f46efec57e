#include "display/picture_textures.h"

#include "display/gl_library.h"
#include "model/globals.h"
#include "model/hooks.h"

#include <algorithm>
#include <cctype>
#include <memory>

namespace vx {

namespace {

const TPictureDecoder* g_decoder = nullptr;

// Tiles are kept below this size whatever the driver allows: a tile of 2048 x 2048 texels is
// 16 MB, so a large picture never asks the driver for one huge texture.
constexpr int kLargestTile = 2048;

std::string UpperTail(const std::string& name, size_t n) {
  std::string tail = name.size() >= n ? name.substr(name.size() - n) : name;
  for (char& c : tail) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return tail;
}

}  // namespace

void SetPictureDecoder(const TPictureDecoder* decoder) { g_decoder = decoder; }
const TPictureDecoder* PictureDecoder() { return g_decoder; }

int NextPowerOfTwo(int n) {
  int p = 1;
  while (p < n && p < (1 << 30)) p <<= 1;
  return p;
}

int GetMaxTextureSize() {
  GLint size = 0;
  gl.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
  return size;
}

bool PlanTextureTiles(int width, int height, int max_size, TTilePlan& plan) {
  if (max_size <= 8 || width <= 0 || height <= 0) return false;
  plan.TileInner = max_size - 2;
  plan.TilesX = (width + plan.TileInner - 1) / plan.TileInner;
  plan.TilesY = (height + plan.TileInner - 1) / plan.TileInner;
  plan.LastUsedW = width % plan.TileInner == 0 ? plan.TileInner : width % plan.TileInner;
  plan.LastUsedH = height % plan.TileInner == 0 ? plan.TileInner : height % plan.TileInner;
  plan.LastTexW = NextPowerOfTwo(plan.LastUsedW + 2);
  plan.LastTexH = NextPowerOfTwo(plan.LastUsedH + 2);
  return true;
}

std::vector<uint8_t> TileTexels(const TPicture& picture, const TTilePlan& plan, int i, int j,
                                int texture_w, int texture_h) {
  std::vector<uint8_t> texels(static_cast<size_t>(texture_w) * texture_h * 4, 0);
  if (picture.Width <= 0 || picture.Height <= 0) return texels;
  const int used_w = i == plan.TilesX - 1 ? plan.LastUsedW : plan.TileInner;
  const int used_h = j == plan.TilesY - 1 ? plan.LastUsedH : plan.TileInner;
  const int x0 = i * plan.TileInner - 1, y0 = j * plan.TileInner - 1;
  const int cover_w = std::min(used_w + 2, texture_w), cover_h = std::min(used_h + 2, texture_h);
  for (int y = 0; y < cover_h; ++y) {
    const int py = std::clamp(y0 + y, 0, picture.Height - 1);
    // Work row y (from the top of the tile) is texture row texture_h - 1 - y.
    uint8_t* row = texels.data() + static_cast<size_t>(texture_h - 1 - y) * texture_w * 4;
    for (int x = 0; x < cover_w; ++x) {
      const int px = std::clamp(x0 + x, 0, picture.Width - 1);
      const uint8_t* src = picture.Rgba.data() + (static_cast<size_t>(py) * picture.Width + px) * 4;
      std::copy(src, src + 3, row + x * 4);
      row[x * 4 + 3] = 255;
    }
  }
  return texels;
}

uint32_t UploadTexture(const uint8_t* pixels, int width, int height, bool rgba) {
  GLuint name = 0;
  gl.glGenTextures(1, &name);
  gl.glBindTexture(GL_TEXTURE_2D, name);
  gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
  gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  gl.glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  gl.glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  gl.glTexImage2D(GL_TEXTURE_2D, 0, rgba ? 4 : 3, width, height, 0, rgba ? GL_RGBA : GL_RGB,
                  GL_UNSIGNED_BYTE, pixels);
  return name;
}

bool BuildTextureTiles(const TPicture& picture, TTextureTiles*& out, int max_size) {
  out = nullptr;
  if (max_size <= 8) return false;
  auto tiles = std::make_unique<TTextureTiles>();
  tiles->Border = 1;
  tiles->TileInner = max_size - 2;
  tiles->ImageWidth = picture.Width;
  tiles->ImageHeight = picture.Height;
  if (picture.SourceWidth > 0 && picture.Width > 0)
    tiles->SourceScale = static_cast<float>(picture.SourceWidth) / picture.Width;
  TTilePlan plan;
  if (!PlanTextureTiles(picture.Width, picture.Height, max_size, plan)) {
    out = tiles.release();
    return true;
  }
  tiles->TilesX = plan.TilesX;
  tiles->TilesY = plan.TilesY;
  tiles->LastTexInnerW = plan.LastTexW - 2;
  tiles->LastTexInnerH = plan.LastTexH - 2;
  tiles->LastUsedW = plan.LastUsedW;
  tiles->LastUsedH = plan.LastUsedH;
  tiles->Textures.reserve(static_cast<size_t>(plan.TilesX) * plan.TilesY);
  for (int j = 0; j < plan.TilesY; ++j) {
    const int h = j == plan.TilesY - 1 ? plan.LastTexH : max_size;
    for (int i = 0; i < plan.TilesX; ++i) {
      const int w = i == plan.TilesX - 1 ? plan.LastTexW : max_size;
      const std::vector<uint8_t> texels = TileTexels(picture, plan, i, j, w, h);
      tiles->Textures.push_back(UploadTexture(texels.data(), w, h, true));
      tiles->TexWidth = w;
      tiles->TexHeight = h;
    }
  }
  out = tiles.release();
  return true;
}

void FreeTextureList(TTextureTiles*& tiles) {
  if (!tiles) return;
  if (gl.glDeleteTextures) {
    for (uint32_t name : tiles->Textures) {
      const GLuint n = name;
      gl.glDeleteTextures(1, &n);
    }
  }
  delete tiles;
  tiles = nullptr;
}

void FreeTextureListLater(TTextureTiles*& tiles) {
  if (!tiles) return;
  std::vector<uint32_t>& pending = g.Display.PendingTextureNames;
  pending.insert(pending.end(), tiles->Textures.begin(), tiles->Textures.end());
  delete tiles;
  tiles = nullptr;
}

void ReleasePendingTextures() {
  std::vector<uint32_t>& pending = g.Display.PendingTextureNames;
  if (gl.glDeleteTextures) {
    for (uint32_t name : pending) {
      const GLuint n = name;
      gl.glDeleteTextures(1, &n);
    }
  }
  pending.clear();
}

bool LoadTextureFile(const std::string& name, std::span<const uint8_t> bytes,
                     TTextureTiles*& texture, std::string* error_out) {
  texture = nullptr;
  const std::string tail = UpperTail(name, 4);
  const bool jpeg = tail == ".JPG";
  if (!jpeg && tail != ".BMP") return false;
  const int max_size = std::min(GetMaxTextureSize(), kLargestTile);
  if (max_size <= 8) return false;
  TPicture picture;
  std::string error = "No picture reader is available.";
  if (!g_decoder || !g_decoder->Decode(bytes, jpeg, kMaxPictureSide, picture, error)) {
    const std::string kind = jpeg ? "JPG" : "BMP";
    const std::string message = "Couldn't load " + kind + " - \"" + name + "\"\r\n" + error;
    if (error_out) {
      *error_out = message;
    } else {
      Ui().CaptionedMessageDlg(kind + " Unit", message, TMsgDlgType::Error, mbOK, 0);
    }
    return false;
  }
  if (!BuildTextureTiles(picture, texture, max_size)) return false;
  return true;
}

}  // namespace vx
