// The bit coder of the U3D stream (ECMA-363): every value of a block's data goes through one
// coder of this kind, started fresh for each block.
//
// Bits fill each byte from its least significant bit. Values are coded with a 16-bit
// arithmetic coder: plain values byte by byte (a byte goes out as its own eight bits while the
// coder is in its start state, else as a symbol of the static 256-symbol context), compressed
// values either in a static context (every value below its range equally likely) or in a
// dynamic one, whose symbol counts grow with the values seen (symbol 0 is the escape: an unseen
// value is sent as the escape and then plainly). Contexts from kStaticFull + 1 on are static
// with the range context - kStaticFull; contexts from kMaxRange on, and context 0, send their
// values plainly.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace vx::u3d {

inline constexpr uint32_t kStaticFull = 0x400;
inline constexpr uint32_t kMaxRange = kStaticFull + 0x3FFF;
// The dynamic context of a base mesh face's shading number.
inline constexpr uint32_t kContextBaseShadingId = 1;

class TBitWriter {
 public:
  void U8(uint8_t v);
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v));
    U16(static_cast<uint16_t>(v >> 16));
  }
  void U64(uint64_t v) {
    U32(static_cast<uint32_t>(v));
    U32(static_cast<uint32_t>(v >> 32));
  }
  void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void F32(float v);
  void F64(double v);
  // A U16 byte count, then the bytes.
  void String(std::string_view s);
  void CompressedU32(uint32_t context, uint32_t v);

  // Ends the data (after compressed values the coder's state is flushed with a zero U32) and
  // returns the bytes, the last one filled up with zero bits.
  std::vector<uint8_t> Finish();

 private:
  struct TDynamic {
    std::vector<uint16_t> Count{1};  // symbol 0, the escape, starts at 1
    uint32_t Total = 1;
  };

  void Bit(uint32_t b) {
    acc_ |= static_cast<uint64_t>(b & 1) << bits_;
    if (++bits_ == 64) Drain();
  }
  void Drain();
  void Code(uint32_t cum, uint32_t freq, uint32_t total);
  void Static(uint32_t range, uint32_t symbol) { Code(symbol - 1, 1, range); }
  // Codes `symbol` in the context; false when it had to send the escape instead.
  bool Dynamic(TDynamic& c, uint32_t symbol);
  static void Add(TDynamic& c, uint32_t symbol);
  bool Initial() const { return high_ == 0xFFFF && low_ == 0 && underflow_ == 0; }

  std::vector<uint8_t> out_;
  uint64_t acc_ = 0;
  unsigned bits_ = 0;
  uint32_t low_ = 0, high_ = 0xFFFF, underflow_ = 0;
  bool compressed_ = false;
  std::vector<TDynamic> contexts_;
};

}  // namespace vx::u3d
