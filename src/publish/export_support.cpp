#include "publish/export_support.h"

#include "model/globals.h"
#include "model/parallel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

namespace vx {

namespace {

// Longest "%f" of a double: sign, 309 integer digits, point, decimals.
constexpr size_t kMaxNumber = 330;

}  // namespace

char* TTextOut::Room(size_t n) {
  if (size_ + n > capacity_) {
    size_t cap = std::max<size_t>(capacity_ * 2, 4096);
    while (cap < size_ + n) cap *= 2;
    std::unique_ptr<char[]> grown(new char[cap]);
    if (size_) std::memcpy(grown.get(), data_.get(), size_);
    data_ = std::move(grown);
    capacity_ = cap;
  }
  return data_.get() + size_;
}

TTextOut& TTextOut::Add(std::string_view s) {
  if (!s.empty()) std::memcpy(Room(s.size()), s.data(), s.size());
  size_ += s.size();
  return *this;
}

TTextOut& TTextOut::Char(char c) {
  *Room(1) = c;
  ++size_;
  return *this;
}

TTextOut& TTextOut::Blanks(int n) {
  if (n <= 0) return *this;
  std::memset(Room(static_cast<size_t>(n)), ' ', static_cast<size_t>(n));
  size_ += static_cast<size_t>(n);
  return *this;
}

TTextOut& TTextOut::Int(int64_t v) {
  char* p = Room(24);
  size_ += static_cast<size_t>(std::to_chars(p, p + 24, v).ptr - p);
  return *this;
}

TTextOut& TTextOut::Fixed(double v, int decimals, int width) {
  decimals = std::clamp(decimals, 0, 17);
  char* p = Room(kMaxNumber + static_cast<size_t>(std::max(width, 0)));
  size_t n;
  if (std::isfinite(v)) {
    n = static_cast<size_t>(
        std::to_chars(p, p + kMaxNumber, v, std::chars_format::fixed, decimals).ptr - p);
  } else {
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

TTextOut& TTextOut::EndLine() { return Add("\r\n"); }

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
  // A batch of blocks is formatted at once; its buffers are reused by the next batch.
  const size_t batch = static_cast<size_t>(ParallelWorkers()) * 2;
  std::vector<TTextOut> buffers(std::min(batch, blocks));
  for (size_t first = 0; first < blocks; first += batch) {
    const size_t n = std::min(batch, blocks - first);
    ParallelForDynamic(n, [&](size_t k) {
      TTextOut& out = buffers[k];
      out.Clear();
      const size_t begin = (first + k) * kBlock, end = std::min(count, begin + kBlock);
      for (size_t i = begin; i < end; ++i) format(i, out);
    });
    for (size_t k = 0; k < n; ++k) {
      if (!WriteText(sink, buffers[k])) return false;
      if (progress) progress(std::min(count, (first + k + 1) * kBlock));
    }
  }
  return true;
}

// ---- Node numbers -----------------------------------------------------------------------------

size_t TNodeNumbers::Slot(const void* node) const {
  uint64_t h = reinterpret_cast<uintptr_t>(node);
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  return static_cast<size_t>(h) & mask_;
}

void TNodeNumbers::Reserve(size_t n) {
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

void TNodeNumbers::Set(const void* node, int32_t number) {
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

int32_t TNodeNumbers::Find(const void* node) const {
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
