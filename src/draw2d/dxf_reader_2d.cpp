#include "draw2d/dxf_reader_2d.h"

#include "draw2d/text_decoding.h"
#include "import/dxf/dxf_insert.h"
#include "model/constants.h"
#include "model/curves2d.h"
#include "model/drawing2d.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vx {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr char kBinarySentinel[] = "AutoCAD Binary DXF\r\n\x1a";  // followed by a 0 byte
constexpr size_t kBinarySentinelSize = 22;
// Pattern lines of one hatch line family, at most.
constexpr int kMaxPatternLines = 4000;

// ---- Group reader --------------------------------------------------------------------------

enum class TValueKind : uint8_t { Text, Real, Integer, Bytes };

TValueKind KindOfCode(int c, bool& known) {
  known = true;
  if (c >= 0 && c <= 9) return TValueKind::Text;
  if (c >= 10 && c <= 59) return TValueKind::Real;
  if (c >= 60 && c <= 79) return TValueKind::Integer;
  if (c >= 90 && c <= 99) return TValueKind::Integer;
  if (c == 100 || c == 101 || c == 102 || c == 105) return TValueKind::Text;
  if (c >= 110 && c <= 149) return TValueKind::Real;
  if (c >= 160 && c <= 179) return TValueKind::Integer;
  if (c >= 210 && c <= 239) return TValueKind::Real;
  if (c >= 270 && c <= 299) return TValueKind::Integer;
  if (c >= 300 && c <= 309) return TValueKind::Text;
  if (c >= 310 && c <= 319) return TValueKind::Bytes;
  if (c >= 320 && c <= 369) return TValueKind::Text;
  if (c >= 370 && c <= 389) return TValueKind::Integer;
  if (c >= 390 && c <= 399) return TValueKind::Text;
  if (c >= 400 && c <= 409) return TValueKind::Integer;
  if (c >= 410 && c <= 419) return TValueKind::Text;
  if (c >= 420 && c <= 429) return TValueKind::Integer;
  if (c >= 430 && c <= 439) return TValueKind::Text;
  if (c >= 440 && c <= 459) return TValueKind::Integer;
  if (c >= 460 && c <= 469) return TValueKind::Real;
  if (c >= 470 && c <= 481) return TValueKind::Text;
  if (c == 999) return TValueKind::Text;
  if (c >= 1000 && c <= 1003) return TValueKind::Text;
  if (c == 1004) return TValueKind::Bytes;
  if (c >= 1005 && c <= 1009) return TValueKind::Text;
  if (c >= 1010 && c <= 1059) return TValueKind::Real;
  if (c >= 1060 && c <= 1071) return TValueKind::Integer;
  known = false;
  return TValueKind::Text;
}

struct TGroup {
  int Code = 0;
  std::string_view Text;  // ASCII files: every value; binary files: texts
  double Real = 0;        // binary files: numbers
  int64_t Integer = 0;
  bool Binary = false;
  int64_t Place = 0;  // line of the value (ASCII) or byte offset of the group (binary)
};

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

bool ParseReal(std::string_view s, double& out) {
  s = Trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

bool ParseInteger(std::string_view s, int64_t& out) {
  s = Trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  if (r.ec == std::errc() && r.ptr == s.data() + s.size()) return true;
  // Some programs write integer groups as "1.0".
  double d = 0;
  if (!ParseReal(s, d) || d != std::floor(d) || std::fabs(d) > 9e15) return false;
  out = static_cast<int64_t>(d);
  return true;
}

class TGroupReader {
 public:
  TGroupReader(const uint8_t* data, size_t size) : data_(data), size_(size) {
    if (IsBinaryDxf(data, size)) {
      binary_ = true;
      pos_ = kBinarySentinelSize;
      // Two-byte group codes (R13 and later) start with the two bytes 0 0 of code 0.
      wide_codes_ = pos_ + 1 < size_ && data_[pos_] == 0 && data_[pos_ + 1] == 0;
    } else if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
      pos_ = 3;
    }
  }

  bool Binary() const { return binary_; }
  const std::string& Error() const { return error_; }
  bool Failed() const { return !error_.empty(); }
  int64_t Place() const { return binary_ ? static_cast<int64_t>(pos_) : line_; }

  // The next group; false at the end of the data or on an error (Failed()).
  bool Next(TGroup& g) {
    if (has_pending_) {
      g = pending_;
      has_pending_ = false;
      return true;
    }
    return binary_ ? NextBinary(g) : NextAscii(g);
  }
  void PushBack(const TGroup& g) {
    pending_ = g;
    has_pending_ = true;
  }

  void Fail(const std::string& what, int64_t place) {
    if (!error_.empty()) return;
    error_ = what + (binary_ ? " (byte " : " (line ") + std::to_string(place) + ")";
  }

 private:
  bool Line(std::string_view& out) {
    if (pos_ >= size_) return false;
    const void* nl = std::memchr(data_ + pos_, '\n', size_ - pos_);
    const size_t end = nl ? static_cast<size_t>(static_cast<const uint8_t*>(nl) - data_) : size_;
    out = std::string_view(reinterpret_cast<const char*>(data_ + pos_), end - pos_);
    if (!out.empty() && out.back() == '\r') out.remove_suffix(1);
    pos_ = nl ? end + 1 : size_;
    ++line_;
    return true;
  }

  bool NextAscii(TGroup& g) {
    std::string_view code;
    // Blank lines between groups are passed over.
    do {
      if (!Line(code)) return false;
      code = Trim(code);
    } while (code.empty() && pos_ < size_);
    if (code.empty()) return false;
    int64_t c = 0;
    const auto r = std::from_chars(code.data(), code.data() + code.size(), c);
    if (r.ec != std::errc() || r.ptr != code.data() + code.size() || c < 0 || c > 1071) {
      Fail("\"" + std::string(code.substr(0, 40)) + "\" is not a group code", line_);
      return false;
    }
    std::string_view value;
    if (!Line(value)) {
      Fail("The file ends inside a group", line_);
      return false;
    }
    g.Code = static_cast<int>(c);
    g.Text = value;
    g.Binary = false;
    g.Place = line_;
    return true;
  }

  bool Take(size_t n) {
    if (size_ - pos_ < n) {
      Fail("The file ends inside a group", static_cast<int64_t>(pos_));
      return false;
    }
    return true;
  }

  bool NextBinary(TGroup& g) {
    if (pos_ >= size_) return false;
    g.Place = static_cast<int64_t>(pos_);
    g.Binary = true;
    int code = 0;
    if (wide_codes_) {
      if (!Take(2)) return false;
      code = data_[pos_] | (data_[pos_ + 1] << 8);
      pos_ += 2;
    } else {
      code = data_[pos_++];
      if (code == 255) {
        if (!Take(2)) return false;
        code = data_[pos_] | (data_[pos_ + 1] << 8);
        pos_ += 2;
      }
    }
    bool known = false;
    const TValueKind kind = KindOfCode(code, known);
    if (!known) {
      Fail("Group code " + std::to_string(code) + " is not known", g.Place);
      return false;
    }
    g.Code = code;
    g.Text = {};
    g.Real = 0;
    g.Integer = 0;
    switch (kind) {
      case TValueKind::Text: {
        const void* z = std::memchr(data_ + pos_, 0, size_ - pos_);
        if (!z) {
          Fail("The file ends inside a group", g.Place);
          return false;
        }
        const size_t end = static_cast<size_t>(static_cast<const uint8_t*>(z) - data_);
        g.Text = std::string_view(reinterpret_cast<const char*>(data_ + pos_), end - pos_);
        pos_ = end + 1;
        break;
      }
      case TValueKind::Real: {
        if (!Take(8)) return false;
        std::memcpy(&g.Real, data_ + pos_, 8);
        pos_ += 8;
        break;
      }
      case TValueKind::Integer: {
        size_t n = 2;
        if ((code >= 90 && code <= 99) || (code >= 420 && code <= 429) ||
            (code >= 440 && code <= 459) || code == 1071)
          n = 4;
        else if (code >= 160 && code <= 169)
          n = 8;
        else if (code >= 290 && code <= 299)
          n = 1;
        if (!Take(n)) return false;
        if (n == 1) {
          g.Integer = data_[pos_];
        } else if (n == 2) {
          int16_t v;
          std::memcpy(&v, data_ + pos_, 2);
          g.Integer = v;
        } else if (n == 4) {
          int32_t v;
          std::memcpy(&v, data_ + pos_, 4);
          g.Integer = v;
        } else {
          int64_t v;
          std::memcpy(&v, data_ + pos_, 8);
          g.Integer = v;
        }
        g.Real = static_cast<double>(g.Integer);
        pos_ += n;
        break;
      }
      case TValueKind::Bytes: {
        if (!Take(1)) return false;
        const size_t n = data_[pos_++];
        if (!Take(n)) return false;
        pos_ += n;
        break;
      }
    }
    return true;
  }

  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  int64_t line_ = 0;
  bool binary_ = false;
  bool wide_codes_ = false;
  std::string error_;
  TGroup pending_;
  bool has_pending_ = false;
};

// ---- Entities as read ----------------------------------------------------------------------

// Colours: ACI numbers, 0 by block, 256 by layer; a true colour (0x00RRGGBB) when set.
struct TDxfStyle {
  std::string Layer = "0";
  int32_t Aci = 256;
  int64_t TrueColour = -1;
  std::string LineType = "BYLAYER";
  double LineTypeScale = 1;
};

// One entity in its own (block) coordinates with its style still unresolved.
struct TDxfItem {
  TCadRecord Record;
  TDxfStyle Style;
};

struct TDxfRef {
  TDxfPlacement Placement;
  std::string Block;
  TDxfStyle Style;
  int64_t Place = 0;
};

struct TDxfBlockDef {
  double Base[3] = {0, 0, 0};
  std::vector<TDxfItem> Items;
  std::vector<TDxfRef> Refs;
  // Order of items and references as in the file: (is_ref, index).
  std::vector<std::pair<bool, size_t>> Order;
};

struct TLayerInfo {
  int32_t Aci = 7;
  int64_t TrueColour = -1;
  std::string LineType = "CONTINUOUS";
  bool Off = false;
};

uint32_t AciToRecordColour(int32_t aci) {
  if (aci < 1 || aci > 255) aci = 7;
  const TByteRGB& c = AciColors[static_cast<size_t>(aci)];
  return static_cast<uint32_t>(c.R) | (static_cast<uint32_t>(c.G) << 8) |
         (static_cast<uint32_t>(c.B) << 16);
}

uint32_t TrueToRecordColour(int64_t rgb) {
  const uint32_t v = static_cast<uint32_t>(rgb) & 0xFFFFFF;
  return ((v >> 16) & 0xFF) | (v & 0xFF00) | ((v & 0xFF) << 16);
}

std::string Upper(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

// Box form of an ellipse with centre c, radii rx, ry (axis-aligned), from angle a0 to a1.
void ArcBox(double cx, double cy, double rx, double ry, double a0, double a1, bool full,
            TCadRecord& r) {
  r.P[0] = {static_cast<float>(cx - rx), static_cast<float>(cy + ry), 0};
  r.P[1] = {static_cast<float>(cx + rx), static_cast<float>(cy - ry), 0};
  if (full) a1 = a0;
  r.P[2] = {static_cast<float>(cx + rx * std::cos(a0)), static_cast<float>(cy + ry * std::sin(a0)),
            0};
  r.P[3] = {static_cast<float>(cx + rx * std::cos(a1)), static_cast<float>(cy + ry * std::sin(a1)),
            0};
  if (full) r.P[3] = r.P[2];
}

// Appends the points of a bulge segment from a to b (excluding a, including b).
void AppendBulge(const TVector3& a, const TVector3& b, double bulge, int resolution,
                 std::vector<TVector3>& out) {
  const double dx = b.X - a.X, dy = b.Y - a.Y;
  const double chord = std::sqrt(dx * dx + dy * dy);
  if (!(std::fabs(bulge) > 1e-9) || !(chord > 0) || !std::isfinite(bulge) ||
      std::fabs(bulge) > 1e6) {
    out.push_back(b);
    return;
  }
  const double theta = 4 * std::atan(bulge);  // signed sweep
  const double radius = chord / (2 * std::sin(std::fabs(theta) / 2));
  // Centre: from the chord's midpoint along its normal.
  const double mx = (a.X + b.X) / 2, my = (a.Y + b.Y) / 2;
  const double h = radius * std::cos(std::fabs(theta) / 2);
  double nx = -dy / chord, ny = dx / chord;
  // Counter-clockwise arcs below a half turn have the centre to the left of the chord.
  const double side = (bulge > 0) == (std::fabs(theta) < kPi) ? 1.0 : -1.0;
  const double cx = mx + side * h * nx, cy = my + side * h * ny;
  TVector3 p1{static_cast<float>(cx - radius), static_cast<float>(cy + radius), 0};
  TVector3 p2{static_cast<float>(cx + radius), static_cast<float>(cy - radius), 0};
  std::vector<TVector3> pts;
  if (bulge > 0) {
    ArcToPoints(p1, p2, a, b, resolution, pts);
  } else {
    ArcToPoints(p1, p2, b, a, resolution, pts);
    std::reverse(pts.begin(), pts.end());
  }
  // The sampled end points are recomputed from angles; keep the exact vertices.
  for (size_t i = 1; i + 1 < pts.size(); ++i) out.push_back(pts[i]);
  out.push_back(b);
}

// Points of an ellipse arc (centre, major axis vector, ratio, parameters) as a polyline.
void EllipsePoints(double cx, double cy, double mx, double my, double ratio, double t0, double t1,
                   int resolution, std::vector<TVector3>& out) {
  while (t1 <= t0) t1 += 2 * kPi;
  const double sweep = std::min(t1 - t0, 2 * kPi);
  const int n = std::clamp(static_cast<int>(std::lround(sweep / kPi * resolution)), 4, 4096);
  for (int i = 0; i <= n; ++i) {
    const double t = t0 + sweep * i / n;
    const double ux = std::cos(t), uy = std::sin(t);
    out.push_back({static_cast<float>(cx + mx * ux - ratio * my * uy),
                   static_cast<float>(cy + my * ux + ratio * mx * uy), 0});
  }
}

// ---- Fields of an entity kind --------------------------------------------------------------

// One group an entity kind reads: its code, how its value is checked and where it goes. An
// entity's groups are read against the table of its kind, every group into each field of its
// code, in the order of the file.
struct TField {
  enum TKind : uint8_t {
    Coord,      // a number within the coordinate range, into a double
    Real,       // any finite number, into a double
    Int32,      // a whole number (clamped to 32 bits), into an int32_t
    Integer,    // a whole number, into an int64_t
    Text,       // the text as it stands, into a string
    MoreText,   // the text appended to a string
    Name,       // the text without surrounding blanks, into a string
    UpperName,  // the same in capitals
    NewPoint,   // a coordinate: the X of a new point appended to a point list
    LastY,      // a coordinate: the Y of the last point of a point list (none: dropped)
    NewFloat,   // a coordinate appended to a list of floats
    NewZero,    // no value read: a 0 appended to a list of doubles
    LastReal,   // a number: the last entry of a list of doubles (none: dropped)
  };
  int Code;
  TKind Kind;
  void* Out;
};

TField CoordField(int code, double& out) { return {code, TField::Coord, &out}; }
TField RealField(int code, double& out) { return {code, TField::Real, &out}; }
TField Int32Field(int code, int32_t& out) { return {code, TField::Int32, &out}; }
TField IntegerField(int code, int64_t& out) { return {code, TField::Integer, &out}; }
TField TextField(int code, std::string& out, bool append = false) {
  return {code, append ? TField::MoreText : TField::Text, &out};
}
TField NameField(int code, std::string& out, bool upper = false) {
  return {code, upper ? TField::UpperName : TField::Name, &out};
}
TField NewPointField(int code, std::vector<TVector3>& out) {
  return {code, TField::NewPoint, &out};
}
TField LastYField(int code, std::vector<TVector3>& out) { return {code, TField::LastY, &out}; }
TField NewFloatField(int code, std::vector<float>& out) { return {code, TField::NewFloat, &out}; }
TField NewZeroField(int code, std::vector<double>& out) { return {code, TField::NewZero, &out}; }
TField LastRealField(int code, std::vector<double>& out) { return {code, TField::LastReal, &out}; }

// ---- The reader ----------------------------------------------------------------------------

class TDxf2DReader {
 public:
  TDxf2DReader(const uint8_t* data, size_t size, TCadDocument& doc, const TDxfReadOptions& opt)
      : groups_(data, size), doc_(doc), opt_(opt) {}

  bool Run(std::string& error) {
    doc_ = TCadDocument();
    doc_.Pages.emplace_back();
    doc_.Pages[0].Name = "Model";
    ReadFile();
    if (!groups_.Failed() && !saw_eof_)
      groups_.Fail("The file ends before its end marker EOF", groups_.Place());
    if (!groups_.Failed()) PlaceModelSpace();
    if (groups_.Failed()) {
      error = groups_.Error();
      return false;
    }
    doc_.HasLineTypeScale = has_ltscale_;
    doc_.LineTypeScale = ltscale_;
    for (const std::string& name : layer_order_) {
      TCadLayer l;
      l.Name = name;
      l.Flags = layers_[name].Off ? kCadLayerOff : 0;
      doc_.Layers.push_back(std::move(l));
    }
    return true;
  }

 private:
  // -- Values of the current group
  bool Real(const TGroup& g, double& out) {
    if (g.Binary) {
      out = g.Real;
      if (std::isfinite(out)) return true;
    } else if (ParseReal(g.Text, out)) {
      return true;
    }
    groups_.Fail("The value of group " + std::to_string(g.Code) + " is not a number", g.Place);
    return false;
  }
  bool Coord(const TGroup& g, double& out) {
    if (!Real(g, out)) return false;
    if (std::fabs(out) > 1e30) {
      groups_.Fail("The value of group " + std::to_string(g.Code) + " is out of range", g.Place);
      return false;
    }
    return true;
  }
  bool Integer(const TGroup& g, int64_t& out) {
    if (g.Binary) {
      out = g.Integer;
      // Binary files may store some integer-valued groups as reals.
      bool known = false;
      if (KindOfCode(g.Code, known) == TValueKind::Real) out = static_cast<int64_t>(g.Real);
      return true;
    }
    if (ParseInteger(g.Text, out)) return true;
    groups_.Fail("The value of group " + std::to_string(g.Code) + " is not a whole number",
                 g.Place);
    return false;
  }
  bool Int32(const TGroup& g, int32_t& out) {
    int64_t v = 0;
    if (!Integer(g, v)) return false;
    out = static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    return true;
  }
  std::string Str(const TGroup& g) const {
    std::string_view t = g.Text;
    if (!g.Binary && !t.empty() && t.back() == '\r') t.remove_suffix(1);
    return std::string(t);
  }
  std::string Name(const TGroup& g) const { return std::string(Trim(g.Text)); }

  // Reads the groups into the fields of the table; false at the first value that fails its
  // check (the reader has failed then).
  bool ReadFields(const std::vector<TGroup>& gs, std::initializer_list<TField> table) {
    for (const TGroup& g : gs) {
      for (const TField& f : table) {
        if (f.Code != g.Code) continue;
        double d = 0;
        switch (f.Kind) {
          case TField::Coord:
            if (!Coord(g, *static_cast<double*>(f.Out))) return false;
            break;
          case TField::Real:
            if (!Real(g, *static_cast<double*>(f.Out))) return false;
            break;
          case TField::Int32:
            if (!Int32(g, *static_cast<int32_t*>(f.Out))) return false;
            break;
          case TField::Integer:
            if (!Integer(g, *static_cast<int64_t*>(f.Out))) return false;
            break;
          case TField::Text:
            *static_cast<std::string*>(f.Out) = Str(g);
            break;
          case TField::MoreText:
            *static_cast<std::string*>(f.Out) += Str(g);
            break;
          case TField::Name:
            *static_cast<std::string*>(f.Out) = Name(g);
            break;
          case TField::UpperName:
            *static_cast<std::string*>(f.Out) = Upper(Trim(g.Text));
            break;
          case TField::NewPoint:
            if (!Coord(g, d)) return false;
            static_cast<std::vector<TVector3>*>(f.Out)->push_back({static_cast<float>(d), 0, 0});
            break;
          case TField::LastY: {
            if (!Coord(g, d)) return false;
            auto& pts = *static_cast<std::vector<TVector3>*>(f.Out);
            if (!pts.empty()) pts.back().Y = static_cast<float>(d);
            break;
          }
          case TField::NewFloat:
            if (!Coord(g, d)) return false;
            static_cast<std::vector<float>*>(f.Out)->push_back(static_cast<float>(d));
            break;
          case TField::NewZero:
            static_cast<std::vector<double>*>(f.Out)->push_back(0);
            break;
          case TField::LastReal: {
            if (!Real(g, d)) return false;
            auto& values = *static_cast<std::vector<double>*>(f.Out);
            if (!values.empty()) values.back() = d;
            break;
          }
        }
      }
    }
    return true;
  }

  // Reads the groups of the entity that started with its 0 group: until the next 0 group,
  // which is pushed back.
  bool Collect(std::vector<TGroup>& out) {
    out.clear();
    TGroup g;
    while (groups_.Next(g)) {
      if (g.Code == 0) {
        groups_.PushBack(g);
        return true;
      }
      out.push_back(g);
    }
    return !groups_.Failed();
  }

  void ReadFile() {
    TGroup g;
    while (groups_.Next(g)) {
      if (g.Code != 0) continue;  // stray groups between sections
      const std::string what = Upper(Trim(g.Text));
      if (what == "EOF") {
        saw_eof_ = true;
        return;
      }
      if (what != "SECTION") continue;
      TGroup name;
      if (!groups_.Next(name)) break;
      if (name.Code != 2) {
        groups_.Fail("A section has no name", name.Place);
        return;
      }
      const std::string section = Upper(Trim(name.Text));
      if (section == "HEADER")
        ReadHeader();
      else if (section == "TABLES")
        ReadTables();
      else if (section == "BLOCKS")
        ReadBlocks();
      else if (section == "ENTITIES")
        ReadEntities(nullptr, "ENDSEC");
      else
        SkipSection();
      if (groups_.Failed()) return;
    }
  }

  void SkipSection() {
    TGroup g;
    while (groups_.Next(g))
      if (g.Code == 0 && Upper(Trim(g.Text)) == "ENDSEC") return;
  }

  void ReadHeader() {
    TGroup g;
    std::string var;
    while (groups_.Next(g)) {
      if (g.Code == 0) {
        if (Upper(Trim(g.Text)) == "ENDSEC") return;
        continue;
      }
      if (g.Code == 9) {
        var = Upper(Trim(g.Text));
        continue;
      }
      if (var == "$LTSCALE" && g.Code == 40) {
        double v = 0;
        if (!Real(g, v)) return;
        if (v > 0) {
          ltscale_ = v;
          has_ltscale_ = true;
        }
      } else if (var == "$DWGCODEPAGE" && g.Code == 3) {
        codepage_ = Upper(Trim(g.Text));
      } else if (var == "$ACADVER" && g.Code == 1) {
        const std::string v = Upper(Trim(g.Text));
        // AC1021 (R2007) and later store texts as UTF-8.
        utf8_ = v.size() >= 6 && v.compare(0, 2, "AC") == 0 && v.substr(2) >= "1021";
      }
    }
  }

  void ReadTables() {
    TGroup g;
    std::vector<TGroup> groups;
    while (groups_.Next(g)) {
      if (g.Code != 0) continue;
      const std::string what = Upper(Trim(g.Text));
      if (what == "ENDSEC") return;
      if (what == "LAYER") {
        if (!Collect(groups)) return;
        ReadLayer(groups);
      } else if (what == "LTYPE") {
        if (!Collect(groups)) return;
        ReadLineType(groups);
      }
      if (groups_.Failed()) return;
    }
  }

  void ReadLayer(const std::vector<TGroup>& groups) {
    std::string name;
    TLayerInfo info;
    int32_t flags = 0;
    if (!ReadFields(groups, {NameField(2, name), Int32Field(62, info.Aci),
                             IntegerField(420, info.TrueColour), Int32Field(70, flags),
                             NameField(6, info.LineType, true)}))
      return;
    if (name.empty()) return;  // the table's own head
    info.Off = info.Aci < 0 || (flags & 1);
    if (info.Aci < 0) info.Aci = info.Aci == INT32_MIN ? 7 : -info.Aci;
    if (!layers_.count(name)) layer_order_.push_back(name);
    layers_[name] = info;
  }

  void ReadLineType(const std::vector<TGroup>& groups) {
    std::string name;
    std::vector<float> dashes;
    if (!ReadFields(groups, {NameField(2, name, true), NewFloatField(49, dashes)})) return;
    if (!name.empty()) line_types_[name] = std::move(dashes);
  }

  void ReadBlocks() {
    TGroup g;
    std::vector<TGroup> groups;
    while (groups_.Next(g)) {
      if (g.Code != 0) continue;
      const std::string what = Upper(Trim(g.Text));
      if (what == "ENDSEC") return;
      if (what != "BLOCK") continue;
      if (!Collect(groups)) return;
      std::string name;
      auto def = std::make_unique<TDxfBlockDef>();
      if (!ReadFields(groups, {NameField(2, name), CoordField(10, def->Base[0]),
                               CoordField(20, def->Base[1]), CoordField(30, def->Base[2])}))
        return;
      ReadEntities(def.get(), "ENDBLK");
      if (groups_.Failed()) return;
      blocks_[name] = std::move(def);
    }
  }

  // Reads entities until the 0 group `end` (ENDSEC or ENDBLK); into `block`, or the model
  // space when null.
  void ReadEntities(TDxfBlockDef* block, const char* end) {
    TDxfBlockDef& target = block ? *block : model_;
    TGroup g;
    std::vector<TGroup> groups;
    while (groups_.Next(g)) {
      if (g.Code != 0) continue;
      const std::string type = Upper(Trim(g.Text));
      if (type == end) return;
      if (type == "ENDSEC" || type == "EOF") {  // a block without its end
        groups_.Fail("The block section ends inside a block", g.Place);
        return;
      }
      const int64_t place = g.Place;
      if (!Collect(groups)) return;
      ReadEntity(type, groups, place, target);
      if (groups_.Failed()) return;
    }
  }

  // Common groups of every entity.
  bool ReadStyle(const std::vector<TGroup>& gs, TDxfStyle& s) {
    return ReadFields(
        gs, {NameField(8, s.Layer), Int32Field(62, s.Aci), IntegerField(420, s.TrueColour),
             NameField(6, s.LineType, true), RealField(48, s.LineTypeScale)});
  }

  void Add(TDxfBlockDef& target, TCadRecord&& r, const TDxfStyle& style) {
    target.Order.emplace_back(false, target.Items.size());
    target.Items.push_back({std::move(r), style});
  }

  static TVector3 V(double x, double y) {
    return {static_cast<float>(x), static_cast<float>(y), 0};
  }

  // Flips an entity given in its object system with extrusion (0, 0, -1): X is mirrored.
  static double OcsX(double x, double ez) { return ez < 0 ? -x : x; }

  void ReadEntity(const std::string& type, const std::vector<TGroup>& gs, int64_t place,
                  TDxfBlockDef& target) {
    TDxfStyle style;
    if (!ReadStyle(gs, style)) return;
    double v[10][3] = {};  // groups 10..13 and 11.. as points 0..3; [4] spare
    double ez = 1;
    for (const TGroup& g : gs) {
      if (g.Code >= 10 && g.Code <= 33 && type != "LWPOLYLINE" && type != "SPLINE" &&
          type != "HATCH" && type != "MTEXT") {
        const int axis = g.Code / 10 - 1, k = g.Code % 10;
        if (k <= 3 && !Coord(g, v[k][axis])) return;
      } else if (g.Code == 230) {
        if (!Real(g, ez)) return;
      }
    }
    TCadRecord r;
    if (type == "LINE") {
      r.Kind = kCadLine;
      r.P[0] = V(OcsX(v[0][0], 1), v[0][1]);
      r.P[1] = V(v[1][0], v[1][1]);
      Add(target, std::move(r), style);
    } else if (type == "POINT") {
      r.Kind = kCadPoint;
      r.P[0] = V(v[0][0], v[0][1]);
      Add(target, std::move(r), style);
    } else if (type == "CIRCLE" || type == "ARC") {
      double radius = 0, a0 = 0, a1 = 360;
      if (!ReadFields(gs, {CoordField(40, radius), CoordField(50, a0), CoordField(51, a1)})) return;
      const bool full = type == "CIRCLE";
      r.Kind = full ? kCadCircle : kCadArc;
      double s = a0 * kPi / 180, e = a1 * kPi / 180;
      double cx = v[0][0];
      if (ez < 0) {  // mirrored object system: X flips, the sweep runs the other way
        cx = -cx;
        const double ns = kPi - e, ne = kPi - s;
        s = ns, e = ne;
      }
      ArcBox(cx, v[0][1], std::fabs(radius), std::fabs(radius), s, e, full, r);
      Add(target, std::move(r), style);
    } else if (type == "ELLIPSE") {
      ReadEllipse(gs, style, target);
    } else if (type == "LWPOLYLINE") {
      ReadLwPolyline(gs, style, target);
    } else if (type == "POLYLINE") {
      ReadPolyline(gs, style, target);
    } else if (type == "SPLINE") {
      ReadSpline(gs, style, target);
    } else if (type == "TEXT" || type == "ATTRIB") {
      ReadText(type, gs, v, style, target);
    } else if (type == "MTEXT") {
      ReadMText(gs, style, target);
    } else if (type == "SOLID" || type == "TRACE") {
      r.Kind = kCadSolid;
      for (int k = 0; k < 4; ++k) r.P[k] = V(OcsX(v[k][0], ez), v[k][1]);
      // Three corners: the fourth repeats the third.
      bool has4 = false;
      for (const TGroup& g : gs) has4 = has4 || g.Code == 13;
      if (!has4) r.P[3] = r.P[2];
      Add(target, std::move(r), style);
    } else if (type == "3DFACE") {
      r.Kind = kCadFace;
      int32_t flags = 0;
      if (!ReadFields(gs, {Int32Field(70, flags)})) return;
      r.Flags = static_cast<uint8_t>(flags & 15);
      for (int k = 0; k < 4; ++k) r.P[k] = V(v[k][0], v[k][1]);
      Add(target, std::move(r), style);
    } else if (type == "HATCH") {
      ReadHatch(gs, style, target);
    } else if (type == "INSERT" || type == "DIMENSION") {
      TDxfRef ref;
      ref.Style = style;
      ref.Place = place;
      TDxfPlacement& p = ref.Placement;
      const bool ok =
          type == "INSERT"
              ? ReadFields(gs, {NameField(2, ref.Block), CoordField(10, p.Point[0]),
                                CoordField(20, p.Point[1]), CoordField(30, p.Point[2]),
                                CoordField(41, p.Scale[0]), CoordField(42, p.Scale[1]),
                                CoordField(43, p.Scale[2]), CoordField(50, p.Angle),
                                RealField(210, p.Extrusion[0]), RealField(220, p.Extrusion[1]),
                                RealField(230, p.Extrusion[2]), Int32Field(70, p.Columns),
                                Int32Field(71, p.Rows), CoordField(44, p.ColumnSpacing),
                                CoordField(45, p.RowSpacing)})
              : ReadFields(gs, {NameField(2, ref.Block)});
      if (!ok) return;
      if (ref.Block.empty()) return;
      target.Order.emplace_back(true, target.Refs.size());
      target.Refs.push_back(std::move(ref));
    }
    // VERTEX, SEQEND and other entities outside a POLYLINE are passed over.
  }

  void ReadEllipse(const std::vector<TGroup>& gs, const TDxfStyle& style, TDxfBlockDef& target) {
    double c[3] = {}, m[3] = {}, ratio = 1, t0 = 0, t1 = 2 * kPi, ez = 1;
    if (!ReadFields(gs, {CoordField(10, c[0]), CoordField(20, c[1]), CoordField(11, m[0]),
                         CoordField(21, m[1]), CoordField(40, ratio), CoordField(41, t0),
                         CoordField(42, t1), RealField(230, ez)}))
      return;
    const bool full = std::fabs(std::fabs(t1 - t0) - 2 * kPi) < 1e-9 || t1 == t0;
    TCadRecord r;
    const double major = std::sqrt(m[0] * m[0] + m[1] * m[1]);
    if (ez >= 0 && (std::fabs(m[1]) < 1e-12 * major || std::fabs(m[0]) < 1e-12 * major)) {
      // Axis-aligned: the box form, angles about the centre from the parameters.
      r.Kind = kCadEllipse;
      const bool along_x = std::fabs(m[1]) < 1e-12 * major;
      const double rx = along_x ? major : major * ratio, ry = along_x ? major * ratio : major;
      // The parameter's direction in the ellipse's own frame, turned by the axis direction.
      const double rot = std::atan2(m[1], m[0]);
      auto angle = [&](double t) {
        const double px = major * std::cos(t), py = major * ratio * std::sin(t);
        const double wx = px * std::cos(rot) - py * std::sin(rot);
        const double wy = px * std::sin(rot) + py * std::cos(rot);
        return std::atan2(wy / ry, wx / rx);
      };
      ArcBox(c[0], c[1], rx, ry, angle(t0), angle(t1), full, r);
    } else {
      r.Kind = kCadPolyline;
      if (ez < 0) {
        c[0] = -c[0];
        m[0] = -m[0];
        ratio = -ratio;
      }
      EllipsePoints(c[0], c[1], m[0], m[1], ratio, t0, full ? t0 + 2 * kPi : t1, opt_.ArcResolution,
                    r.Points);
      if (full) r.Flags = kPolylineClosed;
    }
    Add(target, std::move(r), style);
  }

  static void Close(std::vector<TVector3>& pts, std::vector<double>& bulges, bool closed,
                    int resolution, std::vector<TVector3>& out) {
    if (pts.empty()) return;
    out.push_back(pts[0]);
    const size_t n = pts.size();
    for (size_t i = 0; i + 1 < n; ++i) AppendBulge(pts[i], pts[i + 1], bulges[i], resolution, out);
    if (closed && n > 1) AppendBulge(pts[n - 1], pts[0], bulges[n - 1], resolution, out);
  }

  void ReadLwPolyline(const std::vector<TGroup>& gs, const TDxfStyle& style, TDxfBlockDef& target) {
    int64_t declared = -1;
    int32_t flags = 0;
    double width = 0, ez = 1;
    std::vector<TVector3> pts;
    std::vector<double> bulges;
    if (!ReadFields(gs, {IntegerField(90, declared), Int32Field(70, flags), CoordField(43, width),
                         RealField(230, ez), NewPointField(10, pts), NewZeroField(10, bulges),
                         LastYField(20, pts), LastRealField(42, bulges)}))
      return;
    int64_t count_place = 0;
    for (const TGroup& g : gs)
      if (g.Code == 90) count_place = g.Place;
    if (declared >= 0 && declared != static_cast<int64_t>(pts.size())) {
      groups_.Fail("The vertex count " + std::to_string(declared) +
                       " of a LWPOLYLINE differs from its " + std::to_string(pts.size()) +
                       " vertices",
                   count_place);
      return;
    }
    if (ez < 0)
      for (TVector3& p : pts) p.X = -p.X;
    TCadRecord r;
    r.Kind = kCadLwPolyline;
    r.Thickness = static_cast<float>(width);
    r.Flags = (flags & 1) ? kPolylineClosed : 0;
    if (ez < 0)
      for (double& b : bulges) b = -b;
    Close(pts, bulges, flags & 1, opt_.ArcResolution, r.Points);
    Add(target, std::move(r), style);
  }

  // POLYLINE: its VERTEX entities follow up to SEQEND.
  void ReadPolyline(const std::vector<TGroup>& head, const TDxfStyle& style, TDxfBlockDef& target) {
    int32_t flags = 0;
    double width = 0, ez = 1;
    if (!ReadFields(head, {Int32Field(70, flags), CoordField(40, width), RealField(230, ez)}))
      return;
    std::vector<TVector3> pts;
    std::vector<double> bulges;
    std::vector<TGroup> gs;
    TGroup g;
    while (groups_.Next(g)) {
      const std::string what = Upper(Trim(g.Text));
      if (g.Code != 0) continue;
      if (what == "SEQEND") {
        if (!Collect(gs)) return;
        break;
      }
      if (what != "VERTEX") {
        groups_.Fail("A POLYLINE ends without SEQEND", g.Place);
        return;
      }
      if (!Collect(gs)) return;
      double x = 0, y = 0, bulge = 0;
      int32_t vflags = 0;
      if (!ReadFields(gs, {CoordField(10, x), CoordField(20, y), RealField(42, bulge),
                           Int32Field(70, vflags)}))
        return;
      // Frame points of a spline-fit polyline and face records of a polyface are not drawn.
      if ((vflags & 16) || ((vflags & 128) && !(vflags & 64))) continue;
      pts.push_back({static_cast<float>(ez < 0 ? -x : x), static_cast<float>(y), 0});
      bulges.push_back(ez < 0 ? -bulge : bulge);
    }
    if (groups_.Failed()) return;
    if (flags & (16 | 64)) return;  // polygon and polyface meshes are 3D
    TCadRecord r;
    r.Kind = kCadPolyline;
    r.Thickness = static_cast<float>(width);
    r.Flags = (flags & 1) ? kPolylineClosed : 0;
    Close(pts, bulges, flags & 1, opt_.ArcResolution, r.Points);
    Add(target, std::move(r), style);
  }

  void ReadSpline(const std::vector<TGroup>& gs, const TDxfStyle& style, TDxfBlockDef& target) {
    int64_t n_knots = -1, n_ctrl = -1, n_fit = -1;
    int32_t degree = 3, flags = 0;
    TCadRecord r;
    r.Kind = kCadSpline;
    int64_t place = gs.empty() ? 0 : gs[0].Place;
    if (!ReadFields(gs,
                    {Int32Field(70, flags), Int32Field(71, degree), IntegerField(72, n_knots),
                     IntegerField(73, n_ctrl), IntegerField(74, n_fit), NewFloatField(40, r.Knots),
                     NewPointField(10, r.Points), LastYField(20, r.Points),
                     NewPointField(11, r.FitPoints), LastYField(21, r.FitPoints)}))
      return;
    auto check = [&](int64_t declared, size_t present, const char* what) {
      if (declared < 0 || declared == static_cast<int64_t>(present)) return true;
      groups_.Fail(std::string("The ") + what + " count " + std::to_string(declared) +
                       " of a SPLINE differs from the " + std::to_string(present) + " given",
                   place);
      return false;
    };
    if (!check(n_knots, r.Knots.size(), "knot") ||
        !check(n_ctrl, r.Points.size(), "control point") ||
        !check(n_fit, r.FitPoints.size(), "fit point"))
      return;
    if (degree != 3 && r.FitPoints.size() <= r.Points.size()) {
      // Only cubic splines are evaluated: others are drawn through their control points.
      TCadRecord p;
      p.Kind = kCadPolyline;
      p.Points = std::move(r.Points);
      if (flags & 1) p.Flags = kPolylineClosed;
      Add(target, std::move(p), style);
      return;
    }
    Add(target, std::move(r), style);
  }

  void ReadText(const std::string& type, const std::vector<TGroup>& gs, const double v[][3],
                const TDxfStyle& style, TDxfBlockDef& target) {
    TCadRecord r;
    r.Kind = type == "TEXT" ? kCadText : kCadAttrib;
    double height = 0, rotation = 0, width = 1;
    int32_t h = 0, vert = 0, flags = 0;
    const bool ok =
        type == "TEXT"
            ? ReadFields(gs,
                         {TextField(1, r.Text), CoordField(40, height), CoordField(50, rotation),
                          CoordField(41, width), Int32Field(72, h), Int32Field(73, vert)})
            : ReadFields(gs, {TextField(1, r.Text), CoordField(40, height),
                              CoordField(50, rotation), CoordField(41, width), Int32Field(72, h),
                              Int32Field(74, vert), Int32Field(70, flags)});
    if (!ok) return;
    if (flags & 1) return;  // an invisible attribute
    r.P[0] = V(v[0][0], v[0][1]);
    r.P[1] = V(v[1][0], v[1][1]);
    r.Height = static_cast<float>(height);
    r.Rotation = static_cast<float>(rotation);
    r.WidthFactor = static_cast<float>(width);
    r.HAlign = static_cast<uint8_t>(std::clamp(h, 0, 5));
    r.VAlign = static_cast<uint8_t>(std::clamp(vert, 0, 3));
    r.Text = DecodeDxfText(r.Text, false);
    Add(target, std::move(r), style);
  }

  void ReadMText(const std::vector<TGroup>& gs, const TDxfStyle& style, TDxfBlockDef& target) {
    TCadRecord r;
    r.Kind = kCadMText;
    double x = 0, y = 0, height = 0, rotation = 0, dx = 0, dy = 0;
    int32_t attach = 1;
    std::string head, tail;
    if (!ReadFields(gs,
                    {CoordField(10, x), CoordField(20, y), CoordField(11, dx), CoordField(21, dy),
                     CoordField(40, height), CoordField(50, rotation), Int32Field(71, attach),
                     TextField(3, head, true), TextField(1, tail, true)}))
      return;
    // A direction (11, 21) other than none or zero gives the rotation.
    if (dx != 0 || dy != 0) rotation = std::atan2(dy, dx) * 180 / kPi;
    attach = std::clamp(attach, 1, 9);
    r.HAlign = static_cast<uint8_t>((attach - 1) % 3);
    static constexpr uint8_t kRows[3] = {3, 2, 1};
    r.VAlign = kRows[(attach - 1) / 3];
    r.P[0] = r.P[1] = V(x, y);
    r.Height = static_cast<float>(height);
    r.Rotation = static_cast<float>(rotation);
    r.Text = DecodeDxfText(head + tail, true);
    Add(target, std::move(r), style);
  }

  // ---- HATCH

  struct TLoop {
    std::vector<TVector3> Points;
  };

  // The line of group i of an entity, or of its last group when the data end before i.
  int64_t PlaceAt(const std::vector<TGroup>& gs, size_t i) const {
    if (i < gs.size()) return gs[i].Place;
    return gs.empty() ? groups_.Place() : gs.back().Place;
  }

  bool HatchEdges(const std::vector<TGroup>& gs, size_t& i, int64_t edges, TLoop& loop) {
    auto need = [&](int code, double& out) {
      if (i >= gs.size() || gs[i].Code != code) {
        groups_.Fail("A HATCH boundary edge lacks group " + std::to_string(code), PlaceAt(gs, i));
        return false;
      }
      return Coord(gs[i++], out);
    };
    for (int64_t e = 0; e < edges; ++e) {
      if (i >= gs.size() || gs[i].Code != 72) {
        groups_.Fail("A HATCH boundary has fewer edges than it counts", PlaceAt(gs, i));
        return false;
      }
      int32_t type = 0;
      if (!Int32(gs[i++], type)) return false;
      if (type == 1) {
        double x0, y0, x1, y1;
        if (!need(10, x0) || !need(20, y0) || !need(11, x1) || !need(21, y1)) return false;
        if (loop.Points.empty()) loop.Points.push_back(V(x0, y0));
        loop.Points.push_back(V(x1, y1));
      } else if (type == 2 || type == 3) {
        double cx, cy, mx = 0, my = 0, r = 0, ratio = 1, a0, a1, ccw = 1;
        if (!need(10, cx) || !need(20, cy)) return false;
        if (type == 2) {
          if (!need(40, r)) return false;
        } else if (!need(11, mx) || !need(21, my) || !need(40, ratio)) {
          return false;
        }
        if (!need(50, a0) || !need(51, a1)) return false;
        if (i < gs.size() && gs[i].Code == 73 && !Coord(gs[i++], ccw)) return false;
        if (type == 2) mx = r, my = 0;
        double t0 = a0 * kPi / 180, t1 = a1 * kPi / 180;
        std::vector<TVector3> pts;
        if (ccw == 0) {  // clockwise: angles are mirrored
          t0 = -t0, t1 = -t1;
          std::swap(t0, t1);
          EllipsePoints(cx, cy, mx, my, ratio, t0, t1, opt_.ArcResolution, pts);
          std::reverse(pts.begin(), pts.end());
        } else {
          EllipsePoints(cx, cy, mx, my, ratio, t0, t1, opt_.ArcResolution, pts);
        }
        loop.Points.insert(loop.Points.end(), pts.begin(), pts.end());
      } else if (type == 4) {
        // Spline edge: its control points (or fit points) as a polyline.
        int64_t knots = 0, ctrl = 0, fit = 0;
        double d;
        std::vector<TVector3> c, f;
        auto count = [&](int code, int64_t& out) {
          if (i < gs.size() && gs[i].Code == code) return Integer(gs[i++], out);
          return true;
        };
        if (!count(94, knots)) return false;
        while (i < gs.size() && (gs[i].Code == 73 || gs[i].Code == 74)) ++i;
        if (!count(95, knots) || !count(96, ctrl)) return false;
        while (i < gs.size() && gs[i].Code == 40) ++i;
        while (i < gs.size() && (gs[i].Code == 10 || gs[i].Code == 20 || gs[i].Code == 42)) {
          if (gs[i].Code == 10) {
            if (!Coord(gs[i], d)) return false;
            c.push_back(V(d, 0));
          } else if (gs[i].Code == 20 && !c.empty()) {
            if (!Coord(gs[i], d)) return false;
            c.back().Y = static_cast<float>(d);
          }
          ++i;
        }
        if (!count(97, fit)) return false;
        while (i < gs.size() && (gs[i].Code == 11 || gs[i].Code == 21)) {
          if (!Coord(gs[i], d)) return false;
          if (gs[i].Code == 11)
            f.push_back(V(d, 0));
          else if (!f.empty())
            f.back().Y = static_cast<float>(d);
          ++i;
        }
        while (i < gs.size() &&
               (gs[i].Code == 12 || gs[i].Code == 22 || gs[i].Code == 13 || gs[i].Code == 23))
          ++i;
        const std::vector<TVector3>& use = f.size() > c.size() ? f : c;
        if (!use.empty()) {
          std::vector<TVector3> pts;
          if (&use == &c && c.size() >= 4) {
            EvalBSpline2D(static_cast<int>(c.size()), c.data(), 0, nullptr,
                          static_cast<float>(opt_.ArcResolution), 0.0f, pts);
          } else {
            pts = use;
          }
          loop.Points.insert(loop.Points.end(), pts.begin(), pts.end());
        }
      } else {
        groups_.Fail("A HATCH boundary edge has the unknown type " + std::to_string(type),
                     gs[i - 1].Place);
        return false;
      }
    }
    return true;
  }

  void ReadHatch(const std::vector<TGroup>& gs, const TDxfStyle& style, TDxfBlockDef& target) {
    size_t i = 0;
    int32_t solid = 0;
    int64_t loops_declared = -1;
    // Head: up to the loop count 91.
    for (; i < gs.size() && gs[i].Code != 91; ++i)
      if (gs[i].Code == 70 && !Int32(gs[i], solid)) return;
    if (i >= gs.size()) return;
    if (!Integer(gs[i++], loops_declared)) return;
    std::vector<TLoop> loops;
    for (int64_t l = 0; l < loops_declared; ++l) {
      if (i >= gs.size() || gs[i].Code != 92) {
        groups_.Fail("A HATCH has fewer boundary paths than it counts", PlaceAt(gs, i));
        return;
      }
      int32_t path = 0;
      if (!Int32(gs[i++], path)) return;
      TLoop loop;
      if (path & 2) {  // polyline path
        int32_t has_bulge = 0, closed = 0;
        int64_t n = 0;
        if (i < gs.size() && gs[i].Code == 72 && !Int32(gs[i++], has_bulge)) return;
        if (i < gs.size() && gs[i].Code == 73 && !Int32(gs[i++], closed)) return;
        if (i >= gs.size() || gs[i].Code != 93 || !Integer(gs[i++], n)) {
          if (!groups_.Failed())
            groups_.Fail("A HATCH polyline path has no vertex count", PlaceAt(gs, i));
          return;
        }
        std::vector<TVector3> pts;
        std::vector<double> bulges;
        for (int64_t k = 0; k < n; ++k) {
          double x, y, b = 0;
          if (i + 1 >= gs.size() || gs[i].Code != 10 || gs[i + 1].Code != 20) {
            groups_.Fail("A HATCH polyline path has fewer vertices than it counts", PlaceAt(gs, i));
            return;
          }
          if (!Coord(gs[i], x) || !Coord(gs[i + 1], y)) return;
          i += 2;
          if (i < gs.size() && gs[i].Code == 42 && !Real(gs[i++], b)) return;
          pts.push_back(V(x, y));
          bulges.push_back(b);
        }
        Close(pts, bulges, true, opt_.ArcResolution, loop.Points);
      } else {
        int64_t edges = 0;
        if (i >= gs.size() || gs[i].Code != 93 || !Integer(gs[i++], edges)) {
          if (!groups_.Failed()) groups_.Fail("A HATCH boundary has no edge count", PlaceAt(gs, i));
          return;
        }
        if (!HatchEdges(gs, i, edges, loop)) return;
      }
      // Source boundary references.
      if (i < gs.size() && gs[i].Code == 97) {
        int64_t refs = 0;
        if (!Integer(gs[i++], refs)) return;
        while (i < gs.size() && gs[i].Code == 330) ++i;
      }
      if (loop.Points.size() >= 3) loops.push_back(std::move(loop));
    }
    if (loops.empty()) return;
    TCadRecord r;
    r.Kind = kCadHatch;
    if (solid & 1) {
      r.Flags = kCadHatchLoops;
      for (const TLoop& l : loops) {
        r.Points.push_back(MakeLoopHeader(static_cast<int32_t>(l.Points.size())));
        r.Points.insert(r.Points.end(), l.Points.begin(), l.Points.end());
      }
      Add(target, std::move(r), style);
      return;
    }
    PatternLines(gs, i, loops, style, target);
  }

  // Lines of a hatch pattern (groups 53 angle, 43/44 base, 45/46 offset, 79 and 49 dashes),
  // clipped to the boundary loops by the even-odd rule.
  void PatternLines(const std::vector<TGroup>& gs, size_t i, const std::vector<TLoop>& loops,
                    const TDxfStyle& style, TDxfBlockDef& target) {
    double minx = 1e300, miny = 1e300, maxx = -1e300, maxy = -1e300;
    for (const TLoop& l : loops)
      for (const TVector3& p : l.Points) {
        minx = std::min<double>(minx, p.X), maxx = std::max<double>(maxx, p.X);
        miny = std::min<double>(miny, p.Y), maxy = std::max<double>(maxy, p.Y);
      }
    const double cx = (minx + maxx) / 2, cy = (miny + maxy) / 2;
    const double reach = std::hypot(maxx - minx, maxy - miny) / 2 + 1e-9;
    for (; i < gs.size(); ++i) {
      if (gs[i].Code != 53) continue;
      double angle = 0, bx = 0, by = 0, ox = 0, oy = 0;
      std::vector<float> dashes;
      if (!Coord(gs[i], angle)) return;
      size_t k = i + 1;
      for (; k < gs.size() && gs[k].Code != 53 && gs[k].Code != 98 && gs[k].Code != 47; ++k) {
        double d = 0;
        const int c = gs[k].Code;
        if (c == 43 || c == 44 || c == 45 || c == 46 || c == 49) {
          if (!Coord(gs[k], d)) return;
          if (c == 43) bx = d;
          if (c == 44) by = d;
          if (c == 45) ox = d;
          if (c == 46) oy = d;
          if (c == 49) dashes.push_back(static_cast<float>(d));
        }
      }
      i = k - 1;
      const double a = angle * kPi / 180;
      const double ux = std::cos(a), uy = std::sin(a);  // along the lines
      const double nx = -uy, ny = ux;                   // across
      const double step = ox * nx + oy * ny;            // distance between lines
      if (!(std::fabs(step) > 1e-12)) continue;
      // Lines through base + j * offset; those that cross the boundary's circle.
      const double base_n = (bx - cx) * nx + (by - cy) * ny;
      double j0 = std::ceil((-reach - base_n) / step), j1 = std::floor((reach - base_n) / step);
      if (j0 > j1) std::swap(j0, j1);
      if (j1 - j0 > kMaxPatternLines) continue;
      for (double j = j0; j <= j1; ++j) {
        const double px = bx + j * ox, py = by + j * oy;
        ClipLine(px, py, ux, uy, loops, dashes, style, target);
      }
    }
  }

  void ClipLine(double px, double py, double ux, double uy, const std::vector<TLoop>& loops,
                const std::vector<float>& dashes, const TDxfStyle& style, TDxfBlockDef& target) {
    std::vector<double> ts;
    for (const TLoop& l : loops) {
      const size_t n = l.Points.size();
      for (size_t e = 0; e < n; ++e) {
        const TVector3& a = l.Points[e];
        const TVector3& b = l.Points[(e + 1) % n];
        const double ex = b.X - a.X, ey = b.Y - a.Y;
        const double den = ux * ey - uy * ex;
        if (std::fabs(den) < 1e-15) continue;
        const double wx = a.X - px, wy = a.Y - py;
        const double t = (wx * ey - wy * ex) / den;
        const double s = (wx * uy - wy * ux) / den;
        // Half-open edges so that a line through a vertex counts it once.
        if (s >= 0 && s < 1) ts.push_back(t);
      }
    }
    std::sort(ts.begin(), ts.end());
    for (size_t k = 0; k + 1 < ts.size(); k += 2) {
      TCadRecord r;
      r.Kind = kCadLine;
      r.P[0] = V(px + ux * ts[k], py + uy * ts[k]);
      r.P[1] = V(px + ux * ts[k + 1], py + uy * ts[k + 1]);
      r.Dashes = dashes;
      Add(target, std::move(r), style);
    }
  }

  // ---- Placing blocks and resolving styles

  struct TContext {
    TAffine Place;
    bool Identity = true;
    TDxfStyle Parent;  // the inserting entity's resolved style
    bool InBlock = false;
    int32_t Group = 0;
  };

  void PlaceModelSpace() {
    TContext top;
    Emit(model_, top, 0);
  }

  void Emit(const TDxfBlockDef& def, const TContext& ctx, int depth) {
    for (const auto& [is_ref, index] : def.Order) {
      if (groups_.Failed()) return;
      if (!is_ref) {
        if (depth > 0 && ++placed_ > opt_.MaxInsertedEntities) {
          groups_.Fail("Block references place more than " +
                           std::to_string(opt_.MaxInsertedEntities) + " entities",
                       ref_place_);
          return;
        }
        EmitItem(def.Items[index], ctx);
        continue;
      }
      const TDxfRef& ref = def.Refs[index];
      auto it = blocks_.find(ref.Block);
      if (it == blocks_.end()) continue;  // an undefined block draws nothing
      const TDxfBlockDef* inner = it->second.get();
      if (std::find(stack_.begin(), stack_.end(), inner) != stack_.end()) {
        groups_.Fail("The block \"" + ref.Block + "\" inserts itself", ref.Place);
        return;
      }
      if (depth >= kMaxDxfInsertDepth) continue;
      TContext sub;
      sub.Parent = Resolve(ref.Style, ctx);
      sub.InBlock = true;
      sub.Group = ctx.Group ? ctx.Group : ++group_counter_;
      const int columns = std::clamp(ref.Placement.Columns, 1, 1 << 20);
      const int rows = std::clamp(ref.Placement.Rows, 1, 1 << 20);
      if (static_cast<int64_t>(columns) * rows > opt_.MaxInsertedEntities) {
        groups_.Fail("An INSERT's array has more cells than can be placed", ref.Place);
        return;
      }
      stack_.push_back(inner);
      const int64_t outer_place = ref_place_;
      if (depth == 0) ref_place_ = ref.Place;
      for (int row = 0; row < rows && !groups_.Failed(); ++row) {
        for (int col = 0; col < columns && !groups_.Failed(); ++col) {
          // A dimension's block is drawn where it stands.
          const TAffine cell = InsertTransform(ref.Placement, inner->Base, col, row);
          sub.Place = ctx.Place.After(cell);
          sub.Identity = sub.Place.IsIdentity();
          Emit(*inner, sub, depth + 1);
        }
      }
      stack_.pop_back();
      ref_place_ = outer_place;
    }
  }

  // Layer 0 and by-block values take the inserting entity's; by-layer values the layer's.
  TDxfStyle Resolve(const TDxfStyle& s, const TContext& ctx) const {
    TDxfStyle r = s;
    if (ctx.InBlock && r.Layer == "0") r.Layer = ctx.Parent.Layer;
    const auto layer = layers_.find(r.Layer);
    if (r.TrueColour < 0 && r.Aci == 0 && ctx.InBlock) {
      r.Aci = ctx.Parent.Aci;
      r.TrueColour = ctx.Parent.TrueColour;
    }
    if (r.TrueColour < 0 && (r.Aci == 256 || r.Aci == 0)) {
      if (layer != layers_.end()) {
        r.Aci = layer->second.Aci;
        r.TrueColour = layer->second.TrueColour;
      } else {
        r.Aci = 7;
      }
    }
    if (r.Aci < 0) r.Aci = r.Aci == INT32_MIN ? 7 : -r.Aci;
    if (r.LineType == "BYBLOCK" && ctx.InBlock) r.LineType = ctx.Parent.LineType;
    if (r.LineType == "BYLAYER" || r.LineType.empty() || r.LineType == "BYBLOCK")
      r.LineType = layer != layers_.end() ? layer->second.LineType : "CONTINUOUS";
    if (ctx.InBlock) r.LineTypeScale *= ctx.Parent.LineTypeScale;
    return r;
  }

  void EmitItem(const TDxfItem& item, const TContext& ctx) {
    const TDxfStyle s = Resolve(item.Style, ctx);
    TCadRecord r = item.Record;
    r.Layer = s.Layer;
    r.Colour = s.TrueColour >= 0 ? TrueToRecordColour(s.TrueColour) : AciToRecordColour(s.Aci);
    r.GroupId = ctx.Group;
    if (r.Dashes.empty() && (r.Kind == kCadLine || r.Kind == kCadPolyline ||
                             r.Kind == kCadLwPolyline || r.Kind == kCadCircle ||
                             r.Kind == kCadArc || r.Kind == kCadEllipse || r.Kind == kCadSpline)) {
      auto lt = line_types_.find(s.LineType);
      if (lt != line_types_.end() && lt->second.size() > 1) {
        r.Dashes = lt->second;
        for (float& d : r.Dashes) d = static_cast<float>(d * s.LineTypeScale);
      }
    }
    if (!ctx.Identity) Transform(r, ctx.Place);
    doc_.Pages[0].Records.push_back(std::move(r));
  }

  void Transform(TCadRecord& r, const TAffine& m) const {
    auto tp = [&](TVector3& p) {
      p = m.Apply(p);
      p.Z = 0;
    };
    const double a = m.M[0][0], b = m.M[0][1], c = m.M[1][0], d = m.M[1][1];
    const double det = a * d - b * c;
    switch (r.Kind) {
      case kCadCircle:
      case kCadArc:
      case kCadEllipse: {
        const double cx = (r.P[0].X + r.P[1].X) / 2.0, cy = (r.P[0].Y + r.P[1].Y) / 2.0;
        const double rx = (r.P[1].X - r.P[0].X) / 2.0, ry = (r.P[0].Y - r.P[1].Y) / 2.0;
        const bool axes_kept = (std::fabs(b) < 1e-12 && std::fabs(c) < 1e-12) ||
                               (std::fabs(a) < 1e-12 && std::fabs(d) < 1e-12);
        const bool similar = std::fabs(a - d * (det < 0 ? -1 : 1)) < 1e-9 * (std::fabs(a) + 1) &&
                             std::fabs(b + c * (det < 0 ? -1 : 1)) < 1e-9 * (std::fabs(b) + 1);
        TVector3 start = r.P[2], end = r.P[3];
        const bool full = start.X == end.X && start.Y == end.Y;
        if (axes_kept || (similar && std::fabs(rx - ry) < 1e-9 * (std::fabs(rx) + 1))) {
          TVector3 centre{static_cast<float>(cx), static_cast<float>(cy), 0};
          tp(centre);
          double nrx, nry;
          if (axes_kept && std::fabs(b) < 1e-12) {
            nrx = std::fabs(a) * rx, nry = std::fabs(d) * ry;
          } else if (axes_kept) {
            nrx = std::fabs(c) * ry, nry = std::fabs(b) * rx;
          } else {
            nrx = nry = rx * std::sqrt(std::fabs(det));
          }
          tp(start);
          tp(end);
          if (det < 0 && !full) std::swap(start, end);
          r.P[0] = {static_cast<float>(centre.X - nrx), static_cast<float>(centre.Y + nry), 0};
          r.P[1] = {static_cast<float>(centre.X + nrx), static_cast<float>(centre.Y - nry), 0};
          r.P[2] = start;
          r.P[3] = full ? start : end;
          return;
        }
        // Turned or sheared: the curve as points.
        std::vector<TVector3> pts;
        ArcToPoints(r.P[0], r.P[1], r.P[2], r.P[3], opt_.ArcResolution, pts);
        for (TVector3& p : pts) tp(p);
        r.Kind = kCadPolyline;
        r.Flags = full ? kPolylineClosed : 0;
        r.Points = std::move(pts);
        return;
      }
      case kCadText:
      case kCadMText:
      case kCadAttrib: {
        const double rot = r.Rotation * kPi / 180;
        const double ux = a * std::cos(rot) + b * std::sin(rot);
        const double uy = c * std::cos(rot) + d * std::sin(rot);
        const double vx = -a * std::sin(rot) + b * std::cos(rot);
        const double vy = -c * std::sin(rot) + d * std::cos(rot);
        r.Rotation = static_cast<float>(std::atan2(uy, ux) * 180 / kPi);
        r.Height = static_cast<float>(r.Height * std::hypot(vx, vy));
        tp(r.P[0]);
        tp(r.P[1]);
        return;
      }
      case kCadHatch:
        if (r.Flags & kCadHatchLoops) {
          size_t k = 0;
          while (k < r.Points.size()) {
            const int32_t n = LoopHeaderCount(r.Points[k]);
            ++k;
            for (int32_t j = 0; j < n && k < r.Points.size(); ++j, ++k) tp(r.Points[k]);
          }
        } else {
          for (TVector3& p : r.Points) tp(p);
        }
        return;
      default:
        for (TVector3& p : r.P) tp(p);
        for (TVector3& p : r.Points) tp(p);
        for (TVector3& p : r.FitPoints) tp(p);
        return;
    }
  }

  std::string DecodeDxfText(const std::string& raw, bool mtext) const {
    std::string text = utf8_ ? raw : DecodeCodePage(raw, codepage_);
    return mtext ? PlainMText(text) : ExpandDxfSpecials(text);
  }

  TGroupReader groups_;
  TCadDocument& doc_;
  TDxfReadOptions opt_;
  bool saw_eof_ = false;
  bool has_ltscale_ = false;
  double ltscale_ = 1.0;
  std::string codepage_ = "ANSI_1252";
  bool utf8_ = false;
  std::map<std::string, TLayerInfo> layers_;
  std::vector<std::string> layer_order_;
  std::unordered_map<std::string, std::vector<float>> line_types_;
  std::unordered_map<std::string, std::unique_ptr<TDxfBlockDef>> blocks_;
  TDxfBlockDef model_;
  std::vector<const TDxfBlockDef*> stack_;
  int64_t placed_ = 0;
  int64_t ref_place_ = 0;  // the model space reference being placed
  int32_t group_counter_ = 0;
};

}  // namespace

bool IsBinaryDxf(const uint8_t* data, size_t size) {
  return size >= kBinarySentinelSize &&
         std::memcmp(data, kBinarySentinel, kBinarySentinelSize - 1) == 0 &&
         data[kBinarySentinelSize - 1] == 0;
}

bool ReadDxf2D(const uint8_t* data, size_t size, TCadDocument& doc, std::string& error,
               const TDxfReadOptions& options) {
  TDxf2DReader reader(data, size, doc, options);
  return reader.Run(error);
}

}  // namespace vx
