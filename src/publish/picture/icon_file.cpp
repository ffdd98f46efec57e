#include "publish/picture/icon_file.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace vx {

namespace {

// The program's mark on the label bar, as it is seen (top row first; '#' is white). The bar's
// first row carries the top row.
constexpr const char* kMark[8] = {
    "................................",  //
    "................................",  //
    "..#.#.###.#.#.#...###.##...#....",  //
    "..#.#.#...#.#.#...#.#.#.#.#.#...",  //
    "..#.#.##...#..#...#.#.##..###...",  //
    "..#.#.#...#.#.#...#.#.#.#.#.#...",  //
    "...#..###.#.#.###.###.#.#.#.#...",  //
    "................................",  //
};

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// The octree of the palette: a node per 6-bit colour prefix, leaves carrying the sums of their
// pixels.
struct TOctNode {
  std::unique_ptr<TOctNode> Child[8];
  uint64_t Count = 0, Red = 0, Green = 0, Blue = 0;
  bool Leaf = false;
  int Order = 0;  // creation order, for a reduction that does not depend on addresses
};

constexpr int kDepth = 6;

int ChildIndex(const uint8_t* rgb, int level) {
  const int shift = 7 - level;
  return (((rgb[0] >> shift) & 1) << 2) | (((rgb[1] >> shift) & 1) << 1) | ((rgb[2] >> shift) & 1);
}

class TOctree {
 public:
  void Add(const uint8_t* rgb) {
    TOctNode* n = &root_;
    for (int level = 0; level < kDepth && !n->Leaf; ++level) {
      std::unique_ptr<TOctNode>& c = n->Child[ChildIndex(rgb, level)];
      if (!c) {
        c = std::make_unique<TOctNode>();
        c->Order = next_order_++;
        if (level + 1 == kDepth) {
          c->Leaf = true;
          ++leaves_;
        } else {
          inner_[level + 1].push_back(c.get());
        }
      }
      n = c.get();
    }
    n->Count += 1;
    n->Red += rgb[0];
    n->Green += rgb[1];
    n->Blue += rgb[2];
  }

  // Merges the deepest inner nodes, those of fewest pixels first, until `colours` leaves remain.
  void Reduce(int colours) {
    for (int level = kDepth - 1; level >= 1 && leaves_ > colours; --level) {
      std::vector<TOctNode*>& nodes = inner_[level];
      std::stable_sort(nodes.begin(), nodes.end(), [](const TOctNode* a, const TOctNode* b) {
        const uint64_t ca = Pixels(*a), cb = Pixels(*b);
        return ca != cb ? ca < cb : a->Order < b->Order;
      });
      for (TOctNode* n : nodes) {
        if (leaves_ <= colours) break;
        int merged = 0;
        for (auto& c : n->Child) {
          if (!c) continue;
          n->Count += c->Count;
          n->Red += c->Red;
          n->Green += c->Green;
          n->Blue += c->Blue;
          c.reset();
          ++merged;
        }
        n->Leaf = true;
        leaves_ -= merged - 1;
      }
    }
  }

  void Palette(TIconPalette& palette) const {
    int k = 0;
    Collect(root_, palette, k);
  }

 private:
  static uint64_t Pixels(const TOctNode& n) {
    uint64_t total = n.Count;
    for (const auto& c : n.Child)
      if (c) total += Pixels(*c);
    return total;
  }
  static void Collect(const TOctNode& n, TIconPalette& palette, int& k) {
    if (n.Leaf) {
      if (k < 256 && n.Count > 0) {
        palette[k][0] = static_cast<uint8_t>((n.Red + n.Count / 2) / n.Count);
        palette[k][1] = static_cast<uint8_t>((n.Green + n.Count / 2) / n.Count);
        palette[k][2] = static_cast<uint8_t>((n.Blue + n.Count / 2) / n.Count);
        ++k;
      }
      return;
    }
    for (const auto& c : n.Child)
      if (c) Collect(*c, palette, k);
  }

  TOctNode root_;
  std::vector<TOctNode*> inner_[kDepth];
  int leaves_ = 0;
  int next_order_ = 0;
};

}  // namespace

void PaintIconLabelBar(TIconPicture& picture) {
  const int size = picture.Size;
  if (size < kIconBarRows || picture.Rgb.size() < static_cast<size_t>(size) * size * 3) return;
  for (int y = size - kIconBarRows; y < size; ++y)
    for (int x = 0; x < size; ++x)
      std::copy(kIconBarRgb, kIconBarRgb + 3, &picture.Rgb[(y * size + x) * 3]);
  const int left = (size - 32) / 2;
  for (int row = 0; row < 8; ++row) {
    const int y = size - 9 + row;
    for (int col = 0; col < 32; ++col) {
      const int x = left + col;
      if (x < 0 || x >= size || kMark[row][col] != '#') continue;
      uint8_t* p = &picture.Rgb[(y * size + x) * 3];
      p[0] = p[1] = p[2] = 255;
    }
  }
  if (picture.Transparent.size() == static_cast<size_t>(size) * size)
    std::fill(picture.Transparent.begin() + (size - kIconBarRows) * size, picture.Transparent.end(),
              0);
}

std::vector<uint8_t> IconTransparency(int size, const std::vector<uint8_t>& on_white,
                                      const std::vector<uint8_t>& on_black) {
  const size_t n = static_cast<size_t>(std::max(size, 0)) * std::max(size, 0);
  std::vector<uint8_t> mask(n, 0);
  if (on_white.size() < n * 3 || on_black.size() < n * 3) return mask;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* w = &on_white[i * 3];
    const uint8_t* b = &on_black[i * 3];
    const bool white = w[0] > 252 && w[1] > 252 && w[2] > 252;
    const bool black = b[0] < 5 && b[1] < 5 && b[2] < 5;
    mask[i] = white && black ? 1 : 0;
  }
  return mask;
}

TIconPalette QuantizePalette(const uint8_t* rgb, size_t pixel_count) {
  TOctree tree;
  for (size_t i = 0; i < pixel_count; ++i) tree.Add(rgb + i * 3);
  tree.Reduce(256);
  TIconPalette palette{};
  tree.Palette(palette);
  return palette;
}

uint8_t NearestPaletteEntry(const TIconPalette& palette, const uint8_t* rgb) {
  int best = 0;
  int best_distance = std::numeric_limits<int>::max();
  for (int k = 0; k < 256; ++k) {
    const int dr = palette[k][0] - rgb[0], dg = palette[k][1] - rgb[1], db = palette[k][2] - rgb[2];
    const int d = dr * dr + dg * dg + db * db;
    if (d < best_distance) {
      best_distance = d;
      best = k;
      if (d == 0) break;
    }
  }
  return static_cast<uint8_t>(best);
}

std::vector<uint8_t> IconImageBytes(const TIconPicture& picture, TIconPicture* shown) {
  const int size = std::max(picture.Size, 0);
  const size_t n = static_cast<size_t>(size) * size;
  std::vector<uint8_t> rgb = picture.Rgb;
  rgb.resize(n * 3, 0);
  const int row8 = IconRowBytes(size, 8), row1 = IconRowBytes(size, 1);
  std::vector<uint8_t> out;
  out.reserve(IconImageSize(size));
  Put32(out, 40);
  Put32(out, size);
  Put32(out, 2 * size);
  Put16(out, 1);
  Put16(out, 8);
  Put32(out, 0);
  Put32(out, static_cast<uint32_t>(size * row8 + size * row1));
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 256);
  const TIconPalette palette = QuantizePalette(rgb.data(), n);
  for (const auto& c : palette) {
    out.push_back(c[2]);
    out.push_back(c[1]);
    out.push_back(c[0]);
    out.push_back(0);
  }
  std::vector<uint8_t> index(n);
  for (size_t i = 0; i < n; ++i) index[i] = NearestPaletteEntry(palette, &rgb[i * 3]);
  for (int y = size - 1; y >= 0; --y) {
    const size_t start = out.size();
    out.insert(out.end(), index.begin() + static_cast<std::ptrdiff_t>(y) * size,
               index.begin() + static_cast<std::ptrdiff_t>(y + 1) * size);
    out.resize(start + row8, 0);
  }
  const bool masked = picture.Transparent.size() == n;
  for (int y = size - 1; y >= 0; --y) {
    const size_t start = out.size();
    out.resize(start + row1, 0);
    if (!masked) continue;
    for (int x = 0; x < size; ++x)
      if (picture.Transparent[static_cast<size_t>(y) * size + x])
        out[start + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  }
  if (shown) {
    shown->Size = size;
    shown->Rgb.resize(n * 3);
    for (size_t i = 0; i < n; ++i)
      std::copy(palette[index[i]].begin(), palette[index[i]].end(), &shown->Rgb[i * 3]);
    shown->Transparent = masked ? picture.Transparent : std::vector<uint8_t>(n, 0);
  }
  return out;
}

std::vector<uint8_t> IconFileBytes(int size, const std::vector<uint8_t>& image) {
  std::vector<uint8_t> out;
  out.reserve(kIconDirectorySize + image.size());
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, 1);
  out.push_back(static_cast<uint8_t>(size));
  out.push_back(static_cast<uint8_t>(size));
  out.push_back(0);  // colour count
  out.push_back(0);  // reserved
  Put16(out, 0);     // planes
  Put16(out, 8);     // bits a pixel
  Put32(out, static_cast<uint32_t>(image.size()));
  Put32(out, kIconDirectorySize);
  out.insert(out.end(), image.begin(), image.end());
  return out;
}

}  // namespace vx
