#include "publish/pdf3d/u3d_bitstream.h"

#include <bit>

namespace vx::u3d {

namespace {

constexpr uint32_t kHalf = 0x8000;
constexpr uint32_t kQuarter = 0x4000;
constexpr uint32_t kElephant = 0x1FFF;  // a dynamic context halves its counts at this total
constexpr uint32_t kMaxSymbol = 0xFFFF;

uint32_t Reverse8(uint32_t v) {
  v = (v & 0xF0) >> 4 | (v & 0x0F) << 4;
  v = (v & 0xCC) >> 2 | (v & 0x33) << 2;
  v = (v & 0xAA) >> 1 | (v & 0x55) << 1;
  return v;
}

}  // namespace

void TBitWriter::Drain() {
  while (bits_ >= 8) {
    out_.push_back(static_cast<uint8_t>(acc_));
    acc_ >>= 8;
    bits_ -= 8;
  }
}

void TBitWriter::U8(uint8_t v) {
  if (Initial()) {
    if (bits_ > 56) Drain();
    acc_ |= static_cast<uint64_t>(v) << bits_;
    bits_ += 8;
    if (bits_ == 64) Drain();
    return;
  }
  // A byte's symbol is its bits in reverse order, plus one (0 is no byte's symbol).
  Static(256, Reverse8(v) + 1);
}

void TBitWriter::F32(float v) { U32(std::bit_cast<uint32_t>(v)); }
void TBitWriter::F64(double v) { U64(std::bit_cast<uint64_t>(v)); }

void TBitWriter::String(std::string_view s) {
  U16(static_cast<uint16_t>(s.size()));
  for (char c : s) U8(static_cast<uint8_t>(c));
}

void TBitWriter::Code(uint32_t cum, uint32_t freq, uint32_t total) {
  const uint32_t range = high_ + 1 - low_;
  if ((total & (total - 1)) == 0) {  // the plain bytes' 256 symbols: the same quotients by shifts
    const int shift = std::countr_zero(total);
    high_ = low_ - 1 + ((range * (cum + freq)) >> shift);
    low_ = low_ + ((range * cum) >> shift);
  } else {
    high_ = low_ - 1 + range * (cum + freq) / total;
    low_ = low_ + range * cum / total;
  }
  // Settled leading bits go out, each followed by the bits held back by underflow.
  while ((high_ & kHalf) == (low_ & kHalf)) {
    const uint32_t bit = low_ >> 15;
    Bit(bit);
    for (; underflow_ > 0; --underflow_) Bit(bit ^ 1);
    high_ = ((high_ & ~kHalf) << 1) | 1;
    low_ = (low_ & ~kHalf) << 1;
  }
  // Low just below and high just above the middle: drop the second bit and remember it.
  while ((high_ & kQuarter) == 0 && (low_ & kQuarter) != 0) {
    high_ = (((high_ & ~kHalf) << 1) | kHalf | 1) & 0xFFFF;
    low_ = (low_ << 1) & ~kHalf & 0xFFFF;
    ++underflow_;
  }
}

void TBitWriter::Add(TDynamic& c, uint32_t symbol) {
  if (symbol > kMaxSymbol) return;
  if (c.Total >= kElephant) {
    uint32_t total = 0;
    for (uint16_t& n : c.Count) {
      n = static_cast<uint16_t>(n >> 1);
      total += n;
    }
    c.Count[0] = static_cast<uint16_t>(c.Count[0] + 1);
    c.Total = total + 1;
  }
  if (symbol >= c.Count.size()) c.Count.resize(symbol + 1, 0);
  ++c.Count[symbol];
  ++c.Total;
}

bool TBitWriter::Dynamic(TDynamic& c, uint32_t symbol) {
  const bool known = symbol < c.Count.size() && c.Count[symbol] > 0;
  const uint32_t coded = known ? symbol : 0;
  uint32_t cum = 0;
  for (uint32_t s = 0; s < coded; ++s) cum += c.Count[s];
  Code(cum, c.Count[coded], c.Total);
  Add(c, coded);
  return known;
}

void TBitWriter::CompressedU32(uint32_t context, uint32_t v) {
  if (context == 0 || context >= kMaxRange) {
    U32(v);
    return;
  }
  compressed_ = true;
  if (context > kStaticFull) {
    Static(context - kStaticFull, v + 1);
    return;
  }
  if (context >= contexts_.size()) contexts_.resize(context + 1);
  if (!Dynamic(contexts_[context], v + 1)) {
    U32(v);
    Add(contexts_[context], v + 1);
  }
}

std::vector<uint8_t> TBitWriter::Finish() {
  if (compressed_) {
    U32(0);
    compressed_ = false;
  }
  Drain();
  if (bits_ > 0) {
    out_.push_back(static_cast<uint8_t>(acc_));
    acc_ = 0;
    bits_ = 0;
  }
  return std::move(out_);
}

}  // namespace vx::u3d
