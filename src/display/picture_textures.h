// Background pictures as OpenGL textures: a picture of any size is cut into tiles that fit the
// largest texture the driver takes, each tile padded to power-of-two sides with a one-texel
// border copied from its neighbours (the picture's own edge pixels at its outer edges), and one
// texture is uploaded per tile. The pictures come from outside (picture files, scene files): the
// bytes are decoded by the bound TPictureDecoder (the window binds Qt's image readers), which
// checks them and never trusts their header beyond its own limits; a picture larger than
// kMaxPictureSide on a side is scaled down to fit while it is decoded, so that none is dropped.
//
// Texture names belong to one rendering context: the record is made in the context current
// when it is loaded and must be freed there.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vx {

// A decoded picture: RGBA bytes, rows from the top; the picture's own size when it was scaled
// down while decoded (0: not scaled).
struct TPicture {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Rgba;
  int SourceWidth = 0, SourceHeight = 0;
};

// The largest side a picture is decoded at.
constexpr int kMaxPictureSide = 8192;

class TPictureDecoder {
 public:
  virtual ~TPictureDecoder() = default;
  // The size of the picture in `bytes` (a BMP file, or a JPEG file when jpeg) from its header.
  // False with a message for data that is not such a picture.
  virtual bool ReadSize(std::span<const uint8_t> bytes, bool jpeg, int& width, int& height,
                        std::string& error) const = 0;
  // The picture, scaled down to fit max_side x max_side (keeping its aspect) when it is larger.
  // False with a message for data that cannot be decoded.
  virtual bool Decode(std::span<const uint8_t> bytes, bool jpeg, int max_side, TPicture& out,
                      std::string& error) const = 0;
};

// The decoder in use; null unbinds (then nothing can be read). The caller keeps it alive.
void SetPictureDecoder(const TPictureDecoder* decoder);
const TPictureDecoder* PictureDecoder();

// A picture cut into tiles. The Textures are GL names, row by row from the top. SourceScale is
// the picture's own size over the decoded size (1 unless it was scaled down): the picture is
// drawn that much larger so that it keeps its size.
struct TTextureTiles {
  int TexWidth = 0, TexHeight = 0;  // texture size of the last tile uploaded
  int TilesX = 0, TilesY = 0;
  int TileInner = 0;  // picture pixels of a full tile: maximum texture size - 2 x Border
  int Border = 1;
  int LastTexInnerW = 0, LastTexInnerH = 0;  // inner size of the last column's and row's textures
  int LastUsedW = 0, LastUsedH = 0;          // picture pixels of the last column and row
  int ImageWidth = 0, ImageHeight = 0;
  float SourceScale = 1;
  std::vector<uint32_t> Textures;
};

// The smallest power of two not below n; 1 for n <= 1.
int NextPowerOfTwo(int n);
// GL_MAX_TEXTURE_SIZE of the current context.
int GetMaxTextureSize();

// One tile of a picture cut for textures of at most max_size texels: where its pixels come from
// and the texture they go into. Pure: the plan the upload follows.
struct TTilePlan {
  int TilesX = 0, TilesY = 0, TileInner = 0;
  int LastTexW = 0, LastTexH = 0;    // texture size of the last column and row
  int LastUsedW = 0, LastUsedH = 0;  // picture pixels in the last column and row
};
// False when max_size is 8 or less (no textures at all) or the picture has no pixels.
bool PlanTextureTiles(int width, int height, int max_size, TTilePlan& plan);
// The RGBA texels of tile (column i, row j) of `picture` under `plan`: the tile's pixels plus a
// one-pixel border taken from its neighbours (repeated at the picture's edges), rows from the
// bottom of the tile up, as glTexImage2D takes them. texture_w x texture_h is the texture size;
// texels the picture does not cover stay transparent black.
std::vector<uint8_t> TileTexels(const TPicture& picture, const TTilePlan& plan, int i, int j,
                                int texture_w, int texture_h);

// Cuts a decoded picture into textures of the current context (at most max_size texels a
// side). False, with out null, when the driver's textures are 8 texels or less; a picture with no
// pixels gives an empty record and true.
bool BuildTextureTiles(const TPicture& picture, TTextureTiles*& out, int max_size);
// One texture from RGBA (4 components, rgba true) or RGB pixels: decal mode, linear filters,
// clamped; returns its name.
uint32_t UploadTexture(const uint8_t* pixels, int width, int height, bool rgba);
// Deletes every texture of the record one by one, frees the record and sets the pointer null.
// Needs the context the textures were made in.
void FreeTextureList(TTextureTiles*& tiles);
// The same at any time: the record is freed now, its texture names join
// g.Display.PendingTextureNames for ReleasePendingTextures in the next main-view frame.
void FreeTextureListLater(TTextureTiles*& tiles);
void ReleasePendingTextures();

// Loads the picture in `bytes` as textures by the last four characters of `name` (any case):
// ".BMP" a BMP picture, ".JPG" a JPEG picture; any other name loads nothing. A picture that
// cannot be decoded shows "Couldn't load JPG - "<name>"" (caption "JPG Unit") or "Couldn't load
// BMP - "<name>"" (caption "BMP Unit") with the decoder's reason, and gives false.
// With `error`, no box is shown: the message goes there instead.
bool LoadTextureFile(const std::string& name, std::span<const uint8_t> bytes,
                     TTextureTiles*& texture, std::string* error = nullptr);

}  // namespace vx
