#include "draw2d/hpgl_reader.h"

#include "model/drawing2d.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace vx {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMaxCoordinate = 1e9;

bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsSeparator(unsigned char c) {
  return c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Dash and gap shares (percent of the pattern) of the fixed line types 1 to 8.
const std::vector<std::vector<float>> kLineTypes = {{0, 100},
                                                    {50, 50},
                                                    {70, 30},
                                                    {80, 10, 0, 10},
                                                    {70, 10, 10, 10},
                                                    {50, 10, 10, 10, 10, 10},
                                                    {70, 10, 0, 10, 0, 10},
                                                    {50, 10, 0, 10, 10, 10, 0, 10}};

class THpglReader {
 public:
  THpglReader(const uint8_t* data, size_t size) : data_(data), size_(size) { Init(); }

  bool Run(TCadDocument& doc, std::string& error) {
    pages_.emplace_back();
    while (pos_ < size_) {
      const unsigned char c = data_[pos_];
      if (c == 0x1B) {
        SkipEscape();
        continue;
      }
      if (!IsLetter(c) || pos_ + 1 >= size_ || !IsLetter(data_[pos_ + 1])) {
        ++pos_;
        continue;
      }
      const char a = static_cast<char>(c & ~0x20), b = static_cast<char>(data_[pos_ + 1] & ~0x20);
      pos_ += 2;
      Command(a, b);
      if (pages_.back().Records.size() + records_before_ > kMaxHpglRecords) break;
    }
    Flush();
    doc = TCadDocument();
    for (TCadPage& p : pages_)
      if (!p.Records.empty()) doc.Pages.push_back(std::move(p));
    if (doc.Pages.empty()) {
      error = "The file holds no HPGL drawing commands";
      return false;
    }
    for (size_t i = 0; i < doc.Pages.size(); ++i)
      doc.Pages[i].Name = "Page " + std::to_string(i + 1);
    doc.HasLineTypeScale = true;
    doc.LineTypeScale = 1.0;
    return true;
  }

 private:
  void Init() {
    absolute_ = true;
    pen_down_ = false;
    scaling_ = false;
    rotation_ = 0;
    p1x_ = 0, p1y_ = 0, p2x_ = 10000, p2y_ = 10000;
    dashes_.clear();
    char_height_ = 0.27 * 400;
    char_width_ = 0.19 * 400;
    dir_ = 0;
    terminator_ = 0x03;
  }

  void SkipEscape() {
    // ESC, then parameter characters up to and including a letter (PCL), or one character.
    ++pos_;
    if (pos_ < size_ && (data_[pos_] == '%' || data_[pos_] == '&' || data_[pos_] == '*' ||
                         data_[pos_] == '(' || data_[pos_] == ')')) {
      ++pos_;
      while (pos_ < size_ && !IsLetter(data_[pos_])) ++pos_;
    }
    if (pos_ < size_) ++pos_;
  }

  void SkipSeparators() {
    while (pos_ < size_ && IsSeparator(data_[pos_])) ++pos_;
  }

  // Next number of the command's parameters; false at the command's end.
  bool Number(double& out) {
    SkipSeparators();
    if (pos_ >= size_) return false;
    const unsigned char c = data_[pos_];
    if (!(c == '-' || c == '+' || c == '.' || (c >= '0' && c <= '9'))) return false;
    size_t end = pos_;
    if (data_[end] == '+' || data_[end] == '-') ++end;
    while (end < size_ && ((data_[end] >= '0' && data_[end] <= '9') || data_[end] == '.')) ++end;
    const char* first = reinterpret_cast<const char*>(data_ + pos_);
    if (*first == '+') ++first;
    const char* last = reinterpret_cast<const char*>(data_ + end);
    double v = 0;
    const auto r = std::from_chars(first, last, v);
    pos_ = end;
    if (r.ec != std::errc() || !std::isfinite(v) || std::fabs(v) > kMaxCoordinate) {
      bad_number_ = true;
      return false;
    }
    out = v;
    return true;
  }

  // Reads up to n numbers; the count read.
  int Numbers(double* out, int n) {
    bad_number_ = false;
    int k = 0;
    while (k < n && Number(out[k])) ++k;
    return bad_number_ ? -1 : k;
  }

  void EndCommand() {
    // Skips what is left of the command: anything up to ';' or the next letter.
    while (pos_ < size_ && data_[pos_] != ';' && !IsLetter(data_[pos_]) && data_[pos_] != 0x1B)
      ++pos_;
    if (pos_ < size_ && data_[pos_] == ';') ++pos_;
  }

  // User units to plotter units, then the plot's rotation.
  void ToPlotter(double ux, double uy, double& px, double& py) const {
    px = ux, py = uy;
    if (scaling_ && sx1_ != sx0_ && sy1_ != sy0_) {
      px = p1x_ + (ux - sx0_) * (p2x_ - p1x_) / (sx1_ - sx0_);
      py = p1y_ + (uy - sy0_) * (p2y_ - p1y_) / (sy1_ - sy0_);
    }
  }
  TVector3 Out(double px, double py) const {
    double x = px, y = py;
    switch (rotation_) {
      case 90:
        x = -py, y = px;
        break;
      case 180:
        x = -px, y = -py;
        break;
      case 270:
        x = py, y = -px;
        break;
      default:
        break;
    }
    return {static_cast<float>(x), static_cast<float>(y), 0};
  }
  double UserScaleX() const {
    return scaling_ && sx1_ != sx0_ ? (p2x_ - p1x_) / (sx1_ - sx0_) : 1.0;
  }

  TCadRecord Base(uint16_t kind) const {
    TCadRecord r;
    r.Kind = kind;
    r.Colour = HpglPenColour(pen_);
    r.Thickness = static_cast<float>(PenWidth());
    r.Layer = "Pen " + std::to_string(pen_);
    return r;
  }
  double PenWidth() const {
    const auto it = std::find_if(widths_.begin(), widths_.end(),
                                 [&](const auto& w) { return w.first == pen_; });
    return it != widths_.end() ? it->second : all_width_;
  }

  void Emit(TCadRecord&& r) {
    if (pen_ == 0) return;  // no pen in the holder
    pages_.back().Records.push_back(std::move(r));
  }

  void Flush() {
    if (line_.size() >= 2) {
      TCadRecord r = Base(kCadPolyline);
      r.Points = std::move(line_);
      r.Dashes = dashes_;
      Emit(std::move(r));
    }
    line_.clear();
  }

  // Moves to plotter position (px, py), drawing when the pen is down.
  void MoveTo(double px, double py, bool down) {
    if (down) {
      if (line_.empty()) line_.push_back(Out(x_, y_));
      line_.push_back(Out(px, py));
    } else {
      Flush();
    }
    x_ = px, y_ = py;
  }

  void Coordinates(bool relative) {
    double v[2];
    for (;;) {
      bad_number_ = false;
      if (!Number(v[0])) break;
      if (!Number(v[1])) break;
      double px, py;
      if (relative) {
        px = x_ + v[0] * UserScaleX();
        py = y_ + v[1] * (scaling_ && sy1_ != sy0_ ? (p2y_ - p1y_) / (sy1_ - sy0_) : 1.0);
      } else {
        ToPlotter(v[0], v[1], px, py);
      }
      MoveTo(px, py, pen_down_);
    }
  }

  void Arc(double cx, double cy, double sweep) {
    const double r = std::hypot(x_ - cx, y_ - cy);
    if (!(r > 0) || sweep == 0) return;
    const double a0 = std::atan2(y_ - cy, x_ - cx);
    const double a1 = a0 + sweep * kPi / 180;
    const double ex = cx + r * std::cos(a1), ey = cy + r * std::sin(a1);
    if (pen_down_) {
      Flush();
      TCadRecord rec = Base(std::fabs(sweep) >= 360 ? kCadCircle : kCadArc);
      // Rotation by a multiple of 90 degrees keeps the box form.
      const TVector3 c = Out(cx, cy), s = Out(x_, y_), e = Out(ex, ey);
      rec.P[0] = {c.X - static_cast<float>(r), c.Y + static_cast<float>(r), 0};
      rec.P[1] = {c.X + static_cast<float>(r), c.Y - static_cast<float>(r), 0};
      if (std::fabs(sweep) >= 360) {
        rec.P[2] = rec.P[3] = s;
      } else if (sweep > 0) {
        rec.P[2] = s, rec.P[3] = e;
      } else {
        rec.P[2] = e, rec.P[3] = s;
      }
      rec.Dashes = dashes_;
      Emit(std::move(rec));
    } else {
      Flush();
    }
    x_ = ex, y_ = ey;
  }

  void Rectangle(double px, double py, bool fill) {
    Flush();
    const TVector3 a = Out(x_, y_), b = Out(px, y_), c = Out(px, py), d = Out(x_, py);
    if (fill) {
      TCadRecord r = Base(kCadSolid);
      r.P[0] = a, r.P[1] = b, r.P[2] = d, r.P[3] = c;  // outline P1 P2 P4 P3
      Emit(std::move(r));
    } else {
      TCadRecord r = Base(kCadPolyline);
      r.Points = {a, b, c, d, a};
      r.Flags = kPolylineClosed;
      r.Dashes = dashes_;
      Emit(std::move(r));
    }
  }

  // PE: coordinates in base 64 (or base 32 after '7'), flags ':' pen, '<' pen up, '=' absolute,
  // '>' fractional bits.
  void Encoded() {
    bool base32 = false, up_next = false, absolute_next = false;
    int fraction = 0;
    auto value = [&](int64_t& out) {
      uint64_t v = 0, mult = 1;
      while (pos_ < size_) {
        unsigned char c = data_[pos_++];
        if (c == ';') {
          --pos_;
          return false;
        }
        if (!base32) c &= 0xFF;
        int digit = -1;
        bool last = false;
        if (base32) {
          c &= 0x7F;
          if (c >= 63 && c <= 94)
            digit = c - 63;
          else if (c >= 95 && c <= 126)
            digit = c - 95, last = true;
        } else {
          if (c >= 63 && c <= 126)
            digit = c - 63;
          else if (c >= 191 && c <= 254)
            digit = c - 191, last = true;
        }
        if (digit < 0) continue;  // line ends and other characters are ignored
        if (mult > (uint64_t{1} << 40)) {
          bad_number_ = true;
          return false;
        }
        v += static_cast<uint64_t>(digit) * mult;
        mult *= base32 ? 32 : 64;
        if (last) {
          out = (v & 1) ? -static_cast<int64_t>(v >> 1) : static_cast<int64_t>(v >> 1);
          return true;
        }
      }
      return false;
    };
    while (pos_ < size_ && data_[pos_] != ';') {
      const unsigned char c = data_[pos_];
      if (c == ':') {
        ++pos_;
        int64_t p = 0;
        if (!value(p)) break;
        Flush();
        pen_ = static_cast<int>(std::clamp<int64_t>(p, 0, 255));
      } else if (c == '<') {
        ++pos_;
        up_next = true;
      } else if (c == '>') {
        ++pos_;
        int64_t f = 0;
        if (!value(f)) break;
        fraction = static_cast<int>(std::clamp<int64_t>(f, 0, 26));
      } else if (c == '=') {
        ++pos_;
        absolute_next = true;
      } else if (c == '7') {
        ++pos_;
        base32 = true;
      } else if (c < 63 || (c > 126 && c < 191) || c > 254) {
        ++pos_;
      } else {
        int64_t dx = 0, dy = 0;
        if (!value(dx) || !value(dy)) break;
        const double scale = 1.0 / static_cast<double>(int64_t{1} << fraction);
        double ux = dx * scale, uy = dy * scale;
        double px, py;
        if (absolute_next) {
          ToPlotter(ux, uy, px, py);
        } else {
          px = x_ + ux * UserScaleX();
          py = y_ + uy * (scaling_ && sy1_ != sy0_ ? (p2y_ - p1y_) / (sy1_ - sy0_) : 1.0);
        }
        if (std::fabs(px) > kMaxCoordinate || std::fabs(py) > kMaxCoordinate) break;
        MoveTo(px, py, !up_next);
        pen_down_ = !up_next;
        up_next = false;
        absolute_next = false;
      }
    }
    if (pos_ < size_ && data_[pos_] == ';') ++pos_;
  }

  void Label() {
    std::string text;
    while (pos_ < size_ && data_[pos_] != terminator_) text += static_cast<char>(data_[pos_++]);
    if (pos_ < size_) ++pos_;
    // Printable Latin-1 as UTF-8; control characters end up as blanks.
    std::string utf8;
    for (unsigned char c : text) {
      if (c < 0x20) c = ' ';
      if (c < 0x80) {
        utf8 += static_cast<char>(c);
      } else {
        utf8 += static_cast<char>(0xC0 | (c >> 6));
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    Flush();
    TCadRecord r = Base(kCadText);
    r.Thickness = 0;
    r.P[0] = r.P[1] = Out(x_, y_);
    r.Text = utf8;
    r.Height = static_cast<float>(char_height_);
    r.Rotation = static_cast<float>(dir_ + rotation_);
    Emit(std::move(r));
    // The pen stands after the label.
    const double advance = 1.5 * char_width_ * static_cast<double>(text.size());
    x_ += advance * std::cos(dir_ * kPi / 180);
    y_ += advance * std::sin(dir_ * kPi / 180);
  }

  void Command(char a, char b) {
    double v[8];
    const int key = (a << 8) | b;
    auto is = [&](const char* m) { return key == ((m[0] << 8) | m[1]); };
    if (is("PU") || is("PD")) {
      pen_down_ = b == 'D';
      if (!pen_down_) Flush();
      Coordinates(!absolute_);
      EndCommand();
    } else if (is("PA") || is("PR")) {
      absolute_ = b == 'A';
      Coordinates(!absolute_);
      EndCommand();
    } else if (is("PE")) {
      Encoded();
    } else if (is("SP")) {
      const int n = Numbers(v, 1);
      Flush();
      pen_ = n == 1 ? static_cast<int>(std::clamp(v[0], 0.0, 255.0)) : 0;
      EndCommand();
    } else if (is("IN") || is("DF")) {
      Flush();
      if (is("IN")) {
        Init();
        x_ = y_ = 0;
        widths_.clear();
        all_width_ = 0;
      } else {
        dashes_.clear();
        scaling_ = false;
      }
      EndCommand();
    } else if (is("CI")) {
      if (Numbers(v, 2) >= 1 && v[0] != 0) {
        Flush();
        const double r = std::fabs(v[0]) * UserScaleX();
        TCadRecord rec = Base(kCadCircle);
        const TVector3 c = Out(x_, y_);
        rec.P[0] = {c.X - static_cast<float>(r), c.Y + static_cast<float>(r), 0};
        rec.P[1] = {c.X + static_cast<float>(r), c.Y - static_cast<float>(r), 0};
        rec.P[2] = rec.P[3] = {c.X + static_cast<float>(r), c.Y, 0};
        rec.Dashes = dashes_;
        Emit(std::move(rec));
      }
      EndCommand();
    } else if (is("AA") || is("AR")) {
      if (Numbers(v, 4) >= 3) {
        double cx, cy;
        if (b == 'A') {
          ToPlotter(v[0], v[1], cx, cy);
        } else {
          cx = x_ + v[0] * UserScaleX();
          cy = y_ + v[1] * UserScaleX();
        }
        Arc(cx, cy, v[2]);
      }
      EndCommand();
    } else if (is("EA") || is("ER") || is("RA") || is("RR")) {
      if (Numbers(v, 2) == 2) {
        double px, py;
        if (b == 'A') {
          ToPlotter(v[0], v[1], px, py);
        } else {
          px = x_ + v[0] * UserScaleX();
          py = y_ + v[1] * UserScaleX();
        }
        Rectangle(px, py, a == 'R');
      }
      EndCommand();
    } else if (is("LT")) {
      Flush();
      const int n = Numbers(v, 3);
      dashes_.clear();
      if (n >= 1) {
        const int type = static_cast<int>(std::fabs(v[0]));
        const double diagonal = std::hypot(p2x_ - p1x_, p2y_ - p1y_);
        const double length = (n >= 2 && v[1] > 0 ? v[1] : 4.0) / 100.0 * diagonal;
        if (type >= 1 && type <= 8) {
          const std::vector<float>& pattern = kLineTypes[static_cast<size_t>(type - 1)];
          for (size_t k = 0; k < pattern.size(); ++k) {
            const float len = static_cast<float>(pattern[k] / 100.0 * length);
            dashes_.push_back(k % 2 ? -len : len);
          }
        }
      }
      EndCommand();
    } else if (is("PW")) {
      Flush();
      const int n = Numbers(v, 2);
      const double w = n >= 1 ? std::max(0.0, v[0]) / 0.025 : 0.35 / 0.025;
      if (n == 2) {
        const int pen = static_cast<int>(v[1]);
        widths_.erase(std::remove_if(widths_.begin(), widths_.end(),
                                     [&](const auto& p) { return p.first == pen; }),
                      widths_.end());
        widths_.emplace_back(pen, w);
      } else {
        widths_.clear();
        all_width_ = w;
      }
      EndCommand();
    } else if (is("LB")) {
      Label();
    } else if (is("DT")) {
      if (pos_ < size_ && data_[pos_] != ';') terminator_ = data_[pos_++];
      EndCommand();
    } else if (is("SI")) {
      if (Numbers(v, 2) == 2) {
        char_width_ = std::fabs(v[0]) * 400;
        char_height_ = std::fabs(v[1]) * 400;
      }
      EndCommand();
    } else if (is("DI")) {
      const int n = Numbers(v, 2);
      dir_ = n == 2 && (v[0] != 0 || v[1] != 0) ? std::atan2(v[1], v[0]) * 180 / kPi : 0;
      EndCommand();
    } else if (is("SC")) {
      const int n = Numbers(v, 5);
      scaling_ = n >= 4;
      if (scaling_) sx0_ = v[0], sx1_ = v[1], sy0_ = v[2], sy1_ = v[3];
      EndCommand();
    } else if (is("IP")) {
      const int n = Numbers(v, 4);
      if (n == 4) p1x_ = v[0], p1y_ = v[1], p2x_ = v[2], p2y_ = v[3];
      EndCommand();
    } else if (is("RO")) {
      const int n = Numbers(v, 1);
      const int r = n == 1 ? static_cast<int>(v[0]) : 0;
      rotation_ = (r == 90 || r == 180 || r == 270) ? r : 0;
      EndCommand();
    } else if (is("PG")) {
      Flush();
      records_before_ += pages_.back().Records.size();
      pages_.emplace_back();
      EndCommand();
    } else {
      EndCommand();  // not one of ours
    }
  }

  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  std::vector<TCadPage> pages_;
  size_t records_before_ = 0;
  std::vector<TVector3> line_;
  double x_ = 0, y_ = 0;
  bool absolute_ = true, pen_down_ = false, scaling_ = false, bad_number_ = false;
  int pen_ = 1;
  int rotation_ = 0;
  double p1x_ = 0, p1y_ = 0, p2x_ = 10000, p2y_ = 10000;
  double sx0_ = 0, sx1_ = 1, sy0_ = 0, sy1_ = 1;
  std::vector<float> dashes_;
  std::vector<std::pair<int, double>> widths_;
  double all_width_ = 0;
  double char_height_ = 108, char_width_ = 76, dir_ = 0;
  unsigned char terminator_ = 0x03;
};

}  // namespace

uint32_t HpglPenColour(int pen) {
  static constexpr uint32_t kPens[8] = {0xFFFFFF, 0x000000, 0x0000FF, 0x00FF00,
                                        0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00};
  if (pen < 0) pen = 1;
  if (pen > 7) pen = (pen - 1) % 7 + 1;
  return kPens[pen];
}

bool ReadHpgl(const uint8_t* data, size_t size, TCadDocument& doc, std::string& error) {
  THpglReader reader(data, size);
  return reader.Run(doc, error);
}

}  // namespace vx
