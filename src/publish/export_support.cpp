#include "publish/export_support.h"

#include "model/globals.h"
#include "model/parallel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <future>
#include <utility>

namespace vx {

namespace {

// Longest "%f" of a double: sign, 309 integer digits, point, decimals.
constexpr size_t kMaxNumber = 330;

// Powers of ten that doubles hold exactly.
constexpr double kPow10[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12};
constexpr uint64_t kIntPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

// The values the writers format are Singles: with at most 24 significant bits, a value times a
// power of ten up to 10^12 is exact in a double, so rounding that product to an integer (ties to
// even, as printf rounds an exact tie) gives the digits printf gives. The fast ways below take
// only such values and return 0 for any other, which goes through std::to_chars.
bool SingleExact(double v) {
  return std::fabs(v) <= 3.4028234663852886e38 && static_cast<double>(static_cast<float>(v)) == v;
}

// `count` digits of n, with leading zeros.
char* PutDigits(char* p, uint64_t n, int count) {
  for (int i = count - 1; i >= 0; --i) {
    p[i] = static_cast<char>('0' + n % 10);
    n /= 10;
  }
  return p + count;
}

size_t FastFixed(char* p, double v, int decimals) {
  if (decimals > 6 || !SingleExact(v)) return 0;
  const double a = std::fabs(v);
  if (!(a < 1e12)) return 0;
  const uint64_t n = static_cast<uint64_t>(std::nearbyint(a * kPow10[decimals]));
  char* q = p;
  if (std::signbit(v)) *q++ = '-';
  q = std::to_chars(q, q + 24, n / kIntPow10[decimals]).ptr;
  if (decimals > 0) {
    *q++ = '.';
    q = PutDigits(q, n % kIntPow10[decimals], decimals);
  }
  return static_cast<size_t>(q - p);
}

size_t FastSci7(char* p, double v) {
  if (!SingleExact(v)) return 0;
  char* q = p;
  if (std::signbit(v)) *q++ = '-';
  const double a = std::fabs(v);
  if (a == 0) {
    std::memcpy(q, "0.000000E+000", 13);
    return static_cast<size_t>(q + 13 - p);
  }
  if (!(a >= 1e-6 && a < 1e7)) return 0;
  // The decimal exponent k: 10^6 <= a * 10^(6 - k) < 10^7, the product exact for k in -6..6.
  int k = 6;
  while (k > -6 && a * kPow10[6 - k] < 1e6) --k;
  double scaled = a * kPow10[6 - k];
  if (scaled < 1e6) return 0;
  uint64_t n = static_cast<uint64_t>(std::nearbyint(scaled));
  if (n == 10000000) {  // rounded up to the next power of ten
    n = 1000000;
    ++k;
  }
  *q++ = static_cast<char>('0' + n / 1000000);
  *q++ = '.';
  q = PutDigits(q, n % 1000000, 6);
  *q++ = 'E';
  *q++ = k < 0 ? '-' : '+';
  q = PutDigits(q, static_cast<uint64_t>(k < 0 ? -k : k), 3);
  return static_cast<size_t>(q - p);
}

}  // namespace

char* TTextOut::Grow(size_t n) {
  size_t cap = std::max<size_t>(capacity_ * 2, 4096);
  while (cap < size_ + n) cap *= 2;
  std::unique_ptr<char[]> grown(new char[cap]);
  if (size_) std::memcpy(grown.get(), data_.get(), size_);
  data_ = std::move(grown);
  capacity_ = cap;
  return data_.get() + size_;
}

TTextOut& TTextOut::Int(int64_t v) {
  char* p = Room(24);
  size_ += static_cast<size_t>(std::to_chars(p, p + 24, v).ptr - p);
  return *this;
}

TTextOut& TTextOut::Fixed(double v, int decimals, int width) {
  decimals = std::clamp(decimals, 0, 17);
  char* p = Room(kMaxNumber + static_cast<size_t>(std::max(width, 0)));
  size_t n = FastFixed(p, v, decimals);
  if (n == 0 && std::isfinite(v)) {
    n = static_cast<size_t>(
        std::to_chars(p, p + kMaxNumber, v, std::chars_format::fixed, decimals).ptr - p);
  } else if (n == 0) {
    const char* t = std::isnan(v) ? "nan" : (v < 0 ? "-inf" : "inf");
    n = std::strlen(t);
    std::memcpy(p, t, n);
  }
  if (static_cast<int>(n) < width) {
    const size_t pad = static_cast<size_t>(width) - n;
    std::memmove(p + pad, p, n);
    std::memset(p, ' ', pad);
    n += pad;
  }
  size_ += n;
  return *this;
}

TTextOut& TTextOut::Sci7(double v) {
  char* p = Room(40);
  if (const size_t fast = FastSci7(p, v)) {
    size_ += fast;
    return *this;
  }
  if (!std::isfinite(v)) return Add(std::isnan(v) ? "nan" : (v < 0 ? "-inf" : "inf"));
  char digits[40];
  const char* end =
      std::to_chars(digits, digits + sizeof digits, v, std::chars_format::scientific, 6).ptr;
  const char* e = std::find(static_cast<const char*>(digits), end, 'e');
  size_t n = static_cast<size_t>(e - digits);
  std::memcpy(p, digits, n);
  p[n++] = 'E';
  if (e == end) {  // never: to_chars always writes an exponent
    std::memcpy(p + n, "+000", 4);
    size_ += n + 4;
    return *this;
  }
  p[n++] = e[1];  // the exponent's sign
  const char* exp_digits = e + 2;
  const size_t have = static_cast<size_t>(end - exp_digits);
  for (size_t k = have; k < 3; ++k) p[n++] = '0';
  std::memcpy(p + n, exp_digits, have);
  size_ += n + have;
  return *this;
}

std::string FormatSci7(double v) {
  TTextOut t;
  t.Sci7(v);
  return std::string(t.View());
}

void TWriteProgress::At(int64_t done) {
  if (total_ <= 0) return;
  while (static_cast<double>(done) / static_cast<double>(total_) * 100.0 > threshold_) {
    report_.ProgressStep();
    threshold_ += 5.0;
  }
}

bool WriteItems(TByteSink& sink, size_t count, const std::function<void(size_t, TTextOut&)>& format,
                const std::function<void(size_t)>& progress) {
  constexpr size_t kBlock = 8192;
  if (count <= kBlock || ParallelWorkers() < 2) {
    TTextOut out;
    for (size_t i = 0; i < count; ++i) {
      format(i, out);
      if (out.Size() >= (size_t{1} << 20) || i + 1 == count) {
        if (!WriteText(sink, out)) return false;
        out.Clear();
        if (progress) progress(i + 1);
      }
    }
    return true;
  }
  const size_t blocks = (count + kBlock - 1) / kBlock;
  // A batch of blocks is formatted at once while the batch before it is written; each batch has
  // its buffers, used again two batches on.
  const size_t batch = static_cast<size_t>(ParallelWorkers()) * 2;
  std::vector<TTextOut> buffers[2] = {std::vector<TTextOut>(std::min(batch, blocks)),
                                      std::vector<TTextOut>(std::min(batch, blocks))};
  std::future<bool> pending;  // the write of the batch before, and the items written with it
  size_t pending_items = 0;
  auto finish_pending = [&](size_t items) {
    if (!pending.valid()) return true;
    if (!pending.get()) return false;
    if (progress) progress(items);
    return true;
  };
  for (size_t first = 0, turn = 0; first < blocks; first += batch, turn ^= 1) {
    const size_t n = std::min(batch, blocks - first);
    std::vector<TTextOut>& out = buffers[turn];
    ParallelForDynamic(n, [&](size_t k) {
      out[k].Clear();
      const size_t begin = (first + k) * kBlock, end = std::min(count, begin + kBlock);
      for (size_t i = begin; i < end; ++i) format(i, out[k]);
    });
    if (!finish_pending(pending_items)) return false;
    pending_items = std::min(count, (first + n) * kBlock);
    pending = std::async(std::launch::async, [&sink, &out, n] {
      for (size_t k = 0; k < n; ++k)
        if (!WriteText(sink, out[k])) return false;
      return true;
    });
  }
  return finish_pending(pending_items);
}

// ---- Node numbers -----------------------------------------------------------------------------

size_t TAddressNumbers::Slot(const void* node) const {
  uint64_t h = reinterpret_cast<uintptr_t>(node);
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  return static_cast<size_t>(h) & mask_;
}

void TAddressNumbers::Reserve(size_t n) {
  size_t cap = 16;
  while (cap < n * 2) cap *= 2;
  if (cap <= keys_.size()) return;
  std::vector<const void*> old_keys = std::exchange(keys_, std::vector<const void*>(cap, nullptr));
  std::vector<int32_t> old_values = std::exchange(values_, std::vector<int32_t>(cap, -1));
  mask_ = cap - 1;
  count_ = 0;
  for (size_t i = 0; i < old_keys.size(); ++i)
    if (old_keys[i]) Set(old_keys[i], old_values[i]);
}

void TAddressNumbers::Set(const void* node, int32_t number) {
  if (!node) return;
  if ((count_ + 1) * 2 > keys_.size()) Reserve(count_ + 1);
  size_t s = Slot(node);
  while (keys_[s] && keys_[s] != node) s = (s + 1) & mask_;
  if (!keys_[s]) {
    keys_[s] = node;
    ++count_;
  }
  values_[s] = number;
}

int32_t TAddressNumbers::Find(const void* node) const {
  if (!node || keys_.empty()) return -1;
  size_t s = Slot(node);
  while (keys_[s]) {
    if (keys_[s] == node) return values_[s];
    s = (s + 1) & mask_;
  }
  return -1;
}

// ---- Node arrays ------------------------------------------------------------------------------

std::vector<TFacet*> ShellFacets(const TShell& shell) {
  std::vector<TFacet*> out;
  out.reserve(static_cast<size_t>(std::max(shell.FacetCount, 0)));
  gPools.Facets.AppendList(shell.Facets, &TFacet::Next, out);
  return out;
}

std::vector<TVertex*> ShellVertices(const TShell& shell) {
  std::vector<TVertex*> out;
  out.reserve(static_cast<size_t>(std::max(shell.VertexCount, 0)));
  gPools.Vertices.AppendList(shell.Vertices, &TVertex::Next, out);
  return out;
}

// ---- UTF-8 ------------------------------------------------------------------------------------

namespace {

// Length of the well-formed UTF-8 sequence at s[i], 0 when there is none.
size_t SequenceLength(std::string_view s, size_t i) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  if (c < 0x80) return 1;
  size_t n;
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  if (b(i + 1) < lo || b(i + 1) > hi) return 0;
  for (size_t k = 2; k < n; ++k)
    if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
  return n;
}

}  // namespace

std::string ValidUtf8(std::string_view s, char replacement) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const size_t n = SequenceLength(s, i);
    if (n == 0) {
      out += replacement;
      ++i;
    } else {
      out.append(s.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::string CutUtf8(std::string_view s, size_t max_bytes) {
  size_t end = 0;
  while (end < s.size()) {
    const size_t n = std::max<size_t>(SequenceLength(s, end), 1);
    if (end + n > max_bytes) break;
    end += n;
  }
  return std::string(s.substr(0, end));
}

}  // namespace vx
