#include "import/obj/obj_parse.h"

#include "import/common/line_reader.h"
#include "import/common/text_input.h"
#include "model/parallel.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace vx::obj {

namespace {

inline bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }
inline bool IsSpace(char c) { return static_cast<unsigned char>(c) <= ' '; }
inline char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string_view TrimView(std::string_view s) {
  size_t first = 0, last = s.size();
  while (first < last && IsSpace(s[first])) ++first;
  while (last > first && IsSpace(s[last - 1])) --last;
  return s.substr(first, last - first);
}

// One physical line as the line reader cleans it (commas to points, control characters and
// blanks at both ends dropped), appended to `out`.
void AppendCleaned(std::string_view raw, std::string& out) {
  const std::string_view t = TrimView(raw);
  const size_t at = out.size();
  out.append(t);
  for (size_t i = at; i < out.size(); ++i)
    if (out[i] == ',') out[i] = '.';
}

// Tabs separate like blanks; runs become one blank, and no blank leads or trails.
void CollapseBlanks(std::string& s) {
  size_t out = 0;
  for (char c : s) {
    if (c == '\t') c = ' ';
    if (c == ' ' && (out == 0 || s[out - 1] == ' ')) continue;
    s[out++] = c;
  }
  while (out > 0 && s[out - 1] == ' ') --out;
  s.resize(out);
}

int32_t Narrow(int64_t n) {
  return n > INT32_MIN && n <= INT32_MAX ? static_cast<int32_t>(n) : kBadNumber;
}

class TChunkParser {
 public:
  TChunkParser(std::string_view text, TChunk& chunk) : text_(text), c_(chunk) {}

  void Run() {
    size_t pos = c_.Begin;
    const size_t end = c_.End;
    while (pos < end) {
      while (pos < end && IsLineEnd(text_[pos])) ++pos;
      if (pos >= end) break;
      line_start_ = pos;
      line_.clear();
      pos = ReadPhysical(pos);
      // A line ending in "\" goes on in the next non-empty line (chunks never end inside one).
      while (!line_.empty() && line_.back() == '\\' && line_[0] != '#' && !at_end_) {
        line_.pop_back();
        line_ += ' ';
        while (pos < end && IsLineEnd(text_[pos])) ++pos;
        if (pos >= text_.size()) {
          at_end_ = true;
          break;
        }
        pos = ReadPhysical(pos);
      }
      CollapseBlanks(line_);
      if (line_.empty() || line_[0] == '#') continue;
      if (!Dispatch()) return;
    }
  }

 private:
  // Appends the cleaned line from `pos` to its end; returns the position after its line end.
  size_t ReadPhysical(size_t pos) {
    size_t e = pos;
    while (e < text_.size() && !IsLineEnd(text_[e])) ++e;
    AppendCleaned(text_.substr(pos, e - pos), line_);
    at_end_ = e >= text_.size();
    return at_end_ ? e : e + 1;
  }

  bool Fail(std::string_view value, const std::string& line, bool in_face) {
    TEvent& e = c_.Events.emplace_back();
    e.Kind = TEventKind::Failure;
    e.InFace = in_face;
    e.AtEnd = at_end_;
    e.Face = static_cast<uint32_t>(c_.Faces.size());
    e.LineStart = line_start_;
    e.Text = NumberErrorText(std::string(value), line);
    return false;
  }

  bool Dispatch() {
    const std::string& line = line_;
    c_.LastIsFace = false;
    switch (Upper(line[0])) {
      case 'F':
        return Face();
      case 'M':
      case 'U': {
        const bool library = Upper(line[0]) == 'M';
        const char* word = library ? "MTLLIB" : "USEMTL";
        if (line.size() < 6) return true;
        for (int i = 0; i < 6; ++i)
          if (Upper(line[i]) != word[i]) return true;
        TEvent& e = c_.Events.emplace_back();
        e.Kind = library ? TEventKind::Library : TEventKind::Switch;
        e.Face = static_cast<uint32_t>(c_.Faces.size());
        e.LineStart = line_start_;
        if (library) {
          e.Text = line;
        } else {
          const size_t b = line.find(' ');
          if (b != std::string::npos)
            e.Text = UpperCase(std::string(TrimView(std::string_view(line).substr(b + 1))));
        }
        return true;
      }
      case 'V': {
        if (line.size() < 2 || (line[1] != ' ' && Upper(line[1]) != 'N')) return true;
        const std::string_view nums =
            line.size() > 2 ? TrimView(std::string_view(line).substr(2)) : std::string_view();
        TVector3 p;
        if (!ParseThree(nums, p)) return false;
        (line[1] == ' ' ? c_.Vertices : c_.Normals).push_back(p);
        return true;
      }
      default:
        return true;
    }
  }

  // x up to the first blank, y up to the second, z up to the third or the end.
  bool ParseThree(std::string_view text, TVector3& out) {
    const size_t npos = std::string_view::npos;
    const size_t b1 = text.find(' ');
    const size_t b2 = b1 == npos ? b1 : text.find(' ', b1 + 1);
    const size_t b3 = b2 == npos ? b2 : text.find(' ', b2 + 1);
    const std::string_view xs = text.substr(0, b1);
    const std::string_view ys = b1 == npos ? std::string_view() : text.substr(b1 + 1, b2 - b1 - 1);
    const std::string_view zs =
        b2 == npos ? std::string_view() : text.substr(b2 + 1, b3 == npos ? b3 : b3 - b2 - 1);
    if (!ParseFloat(xs, out.X)) return Fail(xs, line_, false);
    if (!ParseFloat(ys, out.Y)) return Fail(ys, line_, false);
    if (!ParseFloat(zs, out.Z)) return Fail(zs, line_, false);
    return true;
  }

  // The corners after the first blank, one blank between them: v, v/t, v//n or v/t/n each.
  bool Face() {
    const std::string_view line = line_;
    const size_t npos = std::string_view::npos;
    const size_t blank = line.find(' ');
    size_t pos = blank == npos ? line.size() : blank + 1;
    const size_t first_corner = c_.Corners.size();
    normal_numbers_.clear();
    bool last_has_normal = false;
    while (pos < line.size()) {
      size_t end = line.find(' ', pos);
      if (end == npos) end = line.size();
      const size_t token = pos, token_end = end;
      pos = end + 1;
      if (token == token_end) continue;
      size_t s1 = line.find('/', token);
      if (s1 >= token_end) s1 = npos;
      std::string_view number = line.substr(token, (s1 == npos ? token_end : s1) - token);
      int64_t v = 0, nn = 0;
      bool has_normal = false;
      if (!ParseInt(number, v)) {
        c_.Corners.resize(first_corner);
        return Fail(UpperCase(std::string(number)), UpperCase(line_), true);
      }
      if (s1 != npos) {
        const size_t s2 = line.find('/', s1 + 1);
        if (s2 < token_end) {
          number = line.substr(s2 + 1, token_end - s2 - 1);
          if (!ParseInt(number, nn)) {
            c_.Corners.resize(first_corner);
            return Fail(UpperCase(std::string(number)), UpperCase(line_), true);
          }
          has_normal = true;
        }
      }
      c_.Corners.push_back(Narrow(v));
      normal_numbers_.push_back(has_normal ? Narrow(nn) : 0);
      last_has_normal = has_normal;
    }
    TFace& f = c_.Faces.emplace_back();
    f.Corner = static_cast<uint32_t>(first_corner);
    f.Vertices = static_cast<uint32_t>(c_.Vertices.size());
    if (last_has_normal) {
      f.Normals = static_cast<uint32_t>(c_.NormalNumbers.size());
      c_.NormalNumbers.push_back(static_cast<int32_t>(c_.Normals.size()));
      c_.NormalNumbers.insert(c_.NormalNumbers.end(), normal_numbers_.begin(),
                              normal_numbers_.end());
    }
    c_.LastIsFace = at_end_;
    return true;
  }

  std::string_view text_;
  TChunk& c_;
  std::string line_;
  std::vector<int32_t> normal_numbers_;
  size_t line_start_ = 0;
  bool at_end_ = false;
};

// True when a chunk may start at `p`: a line ends just before it (a CR LF pair is not split) and
// the last line with characters before it does not end in "\", so no line goes on across it.
bool ChunkMayStartAt(std::string_view text, size_t p) {
  if (p == 0 || p >= text.size()) return false;
  const char before = text[p - 1];
  if (!(before == '\n' || (before == '\r' && text[p] != '\n'))) return false;
  size_t r = p - 1;
  while (r > 0 && IsLineEnd(text[r])) --r;
  if (IsLineEnd(text[r])) return true;
  // The last character of that line's cleaned text (none: the line is blank).
  for (;; --r) {
    if (IsLineEnd(text[r])) return true;
    if (!IsSpace(text[r])) return text[r] != '\\';
    if (r == 0) return true;
  }
}

std::atomic<size_t> block_limit{kNoBlockLimit};

}  // namespace

void SetBlockLimit(size_t bytes) { block_limit.store(bytes, std::memory_order_relaxed); }

void* MapBlock(size_t bytes) {
  if (bytes > block_limit.load(std::memory_order_relaxed)) throw std::bad_alloc();
  void* p = nullptr;
  if (bytes < kMappedMinBytes) {
    p = std::malloc(bytes);
  } else {
    p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) p = nullptr;
  }
  if (!p) throw std::bad_alloc();
  return p;
}

void UnmapBlock(void* block, size_t bytes) {
  if (bytes < kMappedMinBytes)
    std::free(block);
  else
    ::munmap(block, bytes);
}

std::vector<size_t> ChunkStarts(std::string_view text, size_t chunk_bytes) {
  if (chunk_bytes == 0) {
    const size_t pieces = static_cast<size_t>(ParallelWorkers()) * 8;
    chunk_bytes = std::max<size_t>(size_t{1} << 18, text.size() / pieces + 1);
  }
  std::vector<size_t> starts{0};
  size_t p = chunk_bytes;
  while (p < text.size()) {
    while (p < text.size() && !ChunkMayStartAt(text, p)) ++p;
    if (p >= text.size()) break;
    starts.push_back(p);
    p += chunk_bytes;
  }
  return starts;
}

void ParseChunk(std::string_view text, TChunk& chunk) { TChunkParser(text, chunk).Run(); }

int64_t LineNumberAt(std::string_view text, size_t offset) {
  int64_t ends = 0;
  bool last_cr = false;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || (c == '\n' && !last_cr)) ++ends;
    last_cr = c == '\r';
  }
  return ends + 1;
}

}  // namespace vx::obj
