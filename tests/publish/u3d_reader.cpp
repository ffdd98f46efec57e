#include "publish/u3d_reader.h"

#include <cstring>
#include <stdexcept>

namespace vx::test::u3dread {

namespace {

struct TReadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The standard's bit decoder. The data is a run of bits, each byte from its lowest bit. `pos_`
// is the first bit the arithmetic decoder has not yet taken for good; the decoder's code word
// is the bit there followed by the 15 bits after the held-back underflow bits.
class TBits {
 public:
  TBits(const std::vector<uint8_t>& data) : data_(data) {}

  uint32_t U8() {
    if (low_ == 0 && high_ == 0xFFFF && underflow_ == 0) {
      uint32_t v = 0;
      for (int i = 0; i < 8; ++i) v |= BitAt(pos_ + static_cast<size_t>(i)) << i;
      pos_ += 8;
      return v;
    }
    const uint32_t symbol = StaticSymbol(256);  // 1..256
    uint32_t r = symbol - 1, v = 0;
    for (int i = 0; i < 8; ++i) v |= ((r >> i) & 1) << (7 - i);  // symbols hold the bits reversed
    return v;
  }
  uint32_t U16() {
    const uint32_t a = U8();
    return a | U8() << 8;
  }
  uint32_t U32() {
    const uint32_t a = U16();
    return a | U16() << 16;
  }
  uint64_t U64() {
    const uint64_t a = U32();
    return a | static_cast<uint64_t>(U32()) << 32;
  }
  float F32() {
    const uint32_t u = U32();
    float f;
    std::memcpy(&f, &u, 4);
    return f;
  }
  std::string String() {
    const uint32_t n = U16();
    std::string s;
    for (uint32_t i = 0; i < n; ++i) s.push_back(static_cast<char>(U8()));
    return s;
  }
  uint32_t Compressed(uint32_t context) {
    const uint32_t static_full = 0x400, max_range = 0x400 + 0x3FFF;
    if (context == 0 || context >= max_range) return U32();
    if (context > static_full) {
      const uint32_t symbol = StaticSymbol(context - static_full);
      if (symbol == 0) throw TReadError("escape in a static context");
      return symbol - 1;
    }
    if (context >= dynamic_.size()) dynamic_.resize(context + 1);
    THistogram& h = dynamic_[context];
    const uint32_t symbol = DynamicSymbol(h);
    if (symbol != 0) return symbol - 1;
    const uint32_t v = U32();
    Add(h, v + 1);
    return v;
  }
  size_t BitsTaken() const { return pos_; }

 private:
  struct THistogram {
    std::vector<uint32_t> Count{1};
    uint32_t Total = 1;
  };

  uint32_t BitAt(size_t at) const {
    if (at / 8 >= data_.size()) return 0;  // past the end reads as zero bits
    return (data_[at / 8] >> (at % 8)) & 1;
  }
  uint32_t CodeWord() const {
    uint32_t code = BitAt(pos_);
    const size_t rest = pos_ + 1 + underflow_;
    for (size_t i = 0; i < 15; ++i) code = code << 1 | BitAt(rest + i);
    return code;
  }
  uint32_t Target(uint32_t total) const {
    const uint64_t range = static_cast<uint64_t>(high_) + 1 - low_;
    const uint64_t code = CodeWord();
    if (code < low_ || code > high_) throw TReadError("code word outside the interval");
    return static_cast<uint32_t>((total * (code - low_ + 1) - 1) / range);
  }
  void Narrow(uint32_t cum, uint32_t freq, uint32_t total) {
    const uint64_t range = static_cast<uint64_t>(high_) + 1 - low_;
    const uint32_t new_high = static_cast<uint32_t>(low_ - 1 + range * (cum + freq) / total);
    const uint32_t new_low = static_cast<uint32_t>(low_ + range * cum / total);
    low_ = new_low;
    high_ = new_high;
    size_t taken = 0;
    while ((low_ >> 15) == (high_ >> 15)) {
      low_ = (low_ << 1) & 0xFFFF;
      high_ = ((high_ << 1) | 1) & 0xFFFF;
      ++taken;
    }
    if (taken > 0) {
      taken += underflow_;
      underflow_ = 0;
    }
    // low 01..., high 10...: the second bits are dropped and counted.
    while ((low_ & 0xC000) == 0x4000 && (high_ & 0xC000) == 0x8000) {
      low_ = (low_ << 1) & 0x7FFF;
      high_ = ((high_ << 1) & 0xFFFF) | 0x8001;
      ++underflow_;
    }
    pos_ += taken;
  }
  uint32_t StaticSymbol(uint32_t range) {
    const uint32_t t = Target(range);
    if (t >= range) throw TReadError("static symbol out of its range");
    Narrow(t, 1, range);
    return t + 1;
  }
  static void Add(THistogram& h, uint32_t symbol) {
    if (symbol > 0xFFFF) return;
    if (h.Total >= 0x1FFF) {  // the counts are halved, the escape kept
      h.Total = 1;
      for (uint32_t& c : h.Count) {
        c /= 2;
        h.Total += c;
      }
      h.Count[0] += 1;
    }
    if (symbol >= h.Count.size()) h.Count.resize(symbol + 1, 0);
    h.Count[symbol] += 1;
    h.Total += 1;
  }
  uint32_t DynamicSymbol(THistogram& h) {
    const uint32_t t = Target(h.Total);
    uint32_t cum = 0;
    for (uint32_t s = 0; s < h.Count.size(); ++s) {
      if (t < cum + h.Count[s]) {
        Narrow(cum, h.Count[s], h.Total);
        Add(h, s);
        return s;
      }
      cum += h.Count[s];
    }
    throw TReadError("dynamic symbol beyond the histogram");
  }

  const std::vector<uint8_t>& data_;
  size_t pos_ = 0;
  uint32_t low_ = 0, high_ = 0xFFFF, underflow_ = 0;
  std::vector<THistogram> dynamic_;
};

uint32_t LittleU32(const std::vector<uint8_t>& b, size_t at) {
  if (at + 4 > b.size()) throw TReadError("block header beyond the data");
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// The blocks of `bytes` from `at` to `end`, each with its padding checked.
std::vector<TBlock> Blocks(const std::vector<uint8_t>& bytes, size_t at, size_t end,
                           size_t count_limit = SIZE_MAX) {
  std::vector<TBlock> blocks;
  while (at < end && blocks.size() < count_limit) {
    TBlock b;
    b.Offset = at;
    b.Type = LittleU32(bytes, at);
    const uint32_t data = LittleU32(bytes, at + 4), meta = LittleU32(bytes, at + 8);
    at += 12;
    auto take = [&](uint32_t size, std::vector<uint8_t>& into) {
      const size_t padded = (static_cast<size_t>(size) + 3) / 4 * 4;
      if (at + padded > end) throw TReadError("block data beyond the stream");
      into.assign(bytes.begin() + static_cast<long>(at),
                  bytes.begin() + static_cast<long>(at + size));
      for (size_t i = at + size; i < at + padded; ++i)
        if (bytes[i] != 0) throw TReadError("padding that is not zero");
      at += padded;
    };
    take(data, b.Data);
    take(meta, b.Meta);
    blocks.push_back(std::move(b));
  }
  return blocks;
}

TNode ReadNode(const TBlock& b) {
  TBits in(b.Data);
  TNode n;
  n.Type = b.Type;
  n.Name = in.String();
  const uint32_t parents = in.U32();
  if (parents > 1000) throw TReadError("parent count");
  for (uint32_t i = 0; i < parents; ++i) {
    TParent p;
    p.Name = in.String();
    for (float& m : p.Matrix) m = in.F32();
    n.Parents.push_back(p);
  }
  if (b.Type == 0xFFFFFF22) {
    n.Resource = in.String();
    n.Visibility = in.U32();
  }
  return n;
}

TShading ReadShading(const TBlock& b) {
  TBits in(b.Data);
  TShading s;
  s.Name = in.String();
  s.ChainIndex = in.U32();
  s.Attributes = in.U32();
  const uint32_t lists = in.U32();
  for (uint32_t i = 0; i < lists && i < 100000; ++i) {
    std::vector<std::string> names(in.U32());
    for (std::string& name : names) name = in.String();
    s.Lists.push_back(names);
  }
  return s;
}

TMeshDeclaration ReadDeclaration(const TBlock& b) {
  TBits in(b.Data);
  TMeshDeclaration d;
  d.Name = in.String();
  if (in.U32() != 0) throw TReadError("mesh declaration chain index");
  d.Attributes = in.U32();
  d.Faces = in.U32();
  d.Positions = in.U32();
  d.Normals = in.U32();
  d.Diffuse = in.U32();
  d.Specular = in.U32();
  d.TexCoords = in.U32();
  const uint32_t shadings = in.U32();
  for (uint32_t i = 0; i < shadings && i < 100000; ++i) {
    in.U32();  // attributes
    const uint32_t layers = in.U32();
    for (uint32_t l = 0; l < layers; ++l) in.U32();
    d.OriginalShading.push_back(in.U32());
  }
  d.MinResolution = in.U32();
  d.MaxResolution = in.U32();
  for (int i = 0; i < 3; ++i) in.U32();  // quality factors
  for (float& q : d.InverseQuant) q = in.F32();
  for (int i = 0; i < 3; ++i) in.F32();  // normal crease, update and tolerance
  d.Bones = in.U32();
  return d;
}

TBaseMesh ReadBaseMesh(const TBlock& b) {
  TBits in(b.Data);
  TBaseMesh m;
  m.Name = in.String();
  m.Chain = in.U32();
  const uint32_t faces = in.U32(), positions = in.U32(), normals = in.U32(), diffuse = in.U32(),
                 specular = in.U32(), texcoords = in.U32();
  if (diffuse || specular || texcoords) throw TReadError("colours or texture coordinates");
  if (static_cast<uint64_t>(positions) * 12 > b.Data.size() ||
      static_cast<uint64_t>(normals) * 12 > b.Data.size() || faces > b.Data.size() * 8)
    throw TReadError("base mesh counts beyond the data");
  m.Positions.resize(static_cast<size_t>(positions) * 3);
  for (float& v : m.Positions) v = in.F32();
  m.Normals.resize(static_cast<size_t>(normals) * 3);
  for (float& v : m.Normals) v = in.F32();
  for (uint32_t f = 0; f < faces; ++f) {
    m.Shading.push_back(in.Compressed(1));
    for (int c = 0; c < 3; ++c) {
      m.FacePositions.push_back(in.Compressed(0x400 + positions));
      m.FaceNormals.push_back(in.Compressed(0x400 + normals));
    }
  }
  if ((in.BitsTaken() + 7) / 8 > b.Data.size()) throw TReadError("base mesh read beyond its data");
  return m;
}

TMaterial ReadMaterial(const TBlock& b) {
  TBits in(b.Data);
  TMaterial m;
  m.Name = in.String();
  m.Attributes = in.U32();
  for (float& v : m.Values) v = in.F32();
  return m;
}

TShader ReadShader(const TBlock& b) {
  TBits in(b.Data);
  TShader s;
  s.Name = in.String();
  s.Attributes = in.U32();
  in.F32();
  s.AlphaFunction = in.U32();
  s.BlendFunction = in.U32();
  s.Passes = in.U32();
  s.Channels = in.U32();
  in.U32();
  s.Material = in.String();
  return s;
}

void ReadDeclarationBlock(const TBlock& b, TFile& file) {
  switch (b.Type) {
    case 0xFFFFFF21:
    case 0xFFFFFF22:
      file.Nodes.push_back(ReadNode(b));
      break;
    case 0xFFFFFF45:
      file.Shadings.push_back(ReadShading(b));
      break;
    case 0xFFFFFF31:
      file.Meshes.push_back(ReadDeclaration(b));
      break;
    case 0xFFFFFF53:
      file.Shaders.push_back(ReadShader(b));
      break;
    case 0xFFFFFF54:
      file.Materials.push_back(ReadMaterial(b));
      break;
    default:
      throw TReadError("unknown block type " + std::to_string(b.Type));
  }
}

}  // namespace

bool Read(const std::vector<uint8_t>& bytes, TFile& file, std::string& error) {
  file = TFile{};
  try {
    file.Blocks = Blocks(bytes, 0, bytes.size());
    if (file.Blocks.empty() || file.Blocks[0].Type != 0x00443355)
      throw TReadError("no file header first");
    {
      TBits in(file.Blocks[0].Data);
      in.U16();
      in.U16();
      file.Profile = in.U32();
      file.DeclarationSize = in.U32();
      file.FileSize = in.U64();
      file.Encoding = in.U32();
    }
    for (size_t i = 1; i < file.Blocks.size(); ++i) {
      const TBlock& b = file.Blocks[i];
      if (b.Type == 0xFFFFFF14) {
        TBits in(b.Data);
        TChain chain;
        chain.Name = in.String();
        chain.Type = in.U32();
        const uint32_t attributes = in.U32();
        if (attributes != 0) throw TReadError("chain with bounds");
        size_t at = (in.BitsTaken() + 7) / 8;
        while (at % 4) {
          if (at >= b.Data.size() || b.Data[at] != 0) throw TReadError("chain padding");
          ++at;
        }
        const uint32_t count = LittleU32(b.Data, at);
        chain.Blocks = Blocks(b.Data, at + 4, b.Data.size(), count);
        if (chain.Blocks.size() != count) throw TReadError("chain modifier count");
        for (const TBlock& m : chain.Blocks) ReadDeclarationBlock(m, file);
        file.Chains.push_back(std::move(chain));
      } else if (b.Type == 0xFFFFFF3B) {
        file.BaseMeshes.push_back(ReadBaseMesh(b));
      } else {
        ReadDeclarationBlock(b, file);
      }
    }
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  return true;
}

}  // namespace vx::test::u3dread
