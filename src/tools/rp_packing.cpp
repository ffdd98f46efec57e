#include "tools/rp_packing.h"

#include "model/text_utils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <list>
#include <numeric>

namespace vx {

namespace {

struct TCorner {
  double X = 0, Y = 0;
};

// After the last corner below (x, y) in the order y, then x; never in front of the first.
void InsertCorner(std::list<TCorner>& corners, double x, double y) {
  auto at = corners.begin();
  if (at != corners.end()) ++at;
  for (auto it = corners.begin(); it != corners.end(); ++it) {
    if (it->Y < y || (it->Y == y && it->X < x)) {
      at = std::next(it);
    } else {
      break;
    }
  }
  corners.insert(at, TCorner{x, y});
}

struct TFieldRule {
  const char* Edit;
  const char* Message;
  double Low, High;
  bool LowIncluded, Integer;
};

constexpr TFieldRule kRules[kRPFieldCount] = {
    {"x_Edit", "Please enter a numeric Value for x (0..1000)!", 0, 1000, false, false},
    {"y_Edit", "Please enter a numeric Value for y (0..1000)!", 0, 1000, false, false},
    {"z_Edit", "Please enter a numeric Value for z (0..1000)!", 0, 1000, false, false},
    {"z0_edit", "Please enter a numeric Value for Z0 (0..100)!", 0, 100, false, false},
    {"space_Edit", "Please enter a numeric Value for Space betw. parts (0,001..100)!", 0.001, 100,
     true, false},
    {"border_Edit", "Please enter a numeric Value for Space to border (0..100)!", 0, 100, true,
     false},
    {"Fields_x_Edit", "Please enter a numeric Value for Fields in X (0..100)!", 0, 100, true, true},
    {"Fields_y_Edit", "Please enter a numeric Value for Fields in Y (0..100)!", 0, 100, true, true},
};

bool ReadInteger(const std::string& text, int32_t& value) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  const std::string t = text.substr(first, text.find_last_not_of(' ') - first + 1);
  const char* begin = t.data() + (t[0] == '+' ? 1 : 0);
  auto [end, ec] = std::from_chars(begin, t.data() + t.size(), value);
  return ec == std::errc() && end == t.data() + t.size();
}

}  // namespace

bool RPRectsCollide(const TRPPlacement& a, const TRPPlacement& b, double space) {
  return a.X0 < b.X1 + space && a.X1 > b.X0 - space && a.Y0 < b.Y1 + space && a.Y1 > b.Y0 - space;
}

std::vector<TRPPlacement> PackRPParts(const std::vector<TRPPart>& parts, const TRPPlatform& p) {
  // The larger and the smaller extent of each part decide the order.
  std::vector<size_t> order(parts.size());
  std::iota(order.begin(), order.end(), size_t{0});
  auto larger = [&](size_t i) { return std::max(parts[i].DX, parts[i].DY); };
  auto smaller = [&](size_t i) { return std::min(parts[i].DX, parts[i].DY); };
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (larger(a) != larger(b)) return larger(a) > larger(b);
    return smaller(a) > smaller(b);
  });
  const double border = p.SpaceToBorder, gap = p.SpaceBetweenParts;
  const double test_gap = gap - 0.0005;
  std::list<TCorner> corners{TCorner{border, border}};
  std::vector<TRPPlacement> placed;
  std::vector<TRPPlacement> result;
  double beside_y = 2 * gap;
  for (size_t i : order) {
    const TRPPart& part = parts[i];
    TRPPlacement r;
    r.File = part.File;
    bool found = false;
    for (auto c = corners.begin(); c != corners.end(); ++c) {
      if (!(c->X + part.DX + border < p.SizeX && c->Y + part.DY + border < p.SizeY)) continue;
      r.X0 = c->X;
      r.X1 = c->X + part.DX;
      r.Y0 = c->Y;
      r.Y1 = c->Y + part.DY;
      const bool collides = std::any_of(placed.begin(), placed.end(), [&](const TRPPlacement& q) {
        return RPRectsCollide(r, q, test_gap);
      });
      if (collides) continue;
      r.OnPlatform = true;
      InsertCorner(corners, r.X1 + gap, r.Y0);
      InsertCorner(corners, r.X0, r.Y1 + gap);
      corners.erase(c);
      found = true;
      break;
    }
    if (found) {
      placed.push_back(r);
    } else {
      r.X0 = p.SizeX + 2 * gap;
      r.X1 = r.X0 + part.DX;
      r.Y0 = beside_y;
      r.Y1 = r.Y0 + part.DY;
      beside_y = r.Y1 + gap;
    }
    result.push_back(r);
  }
  return result;
}

const char* RPFieldEditName(int field) {
  return field >= 0 && field < kRPFieldCount ? kRules[field].Edit : "";
}

const char* RPFieldMessage(int field) {
  return field >= 0 && field < kRPFieldCount ? kRules[field].Message : "";
}

int ReadRPNewFields(const TRPNewFields& fields, TRPPlatform& p) {
  float values[kRPFieldCount] = {};
  int32_t counts[2] = {};
  for (int i = 0; i < kRPFieldCount; ++i) {
    const TFieldRule& rule = kRules[i];
    const std::string& text = fields.Values[static_cast<size_t>(i)];
    double v = 0;
    if (rule.Integer) {
      int32_t n = 0;
      if (!ReadInteger(text, n)) return i;
      counts[i - kRPFieldFieldsX] = n;
      v = n;
    } else {
      float f = 0;
      // A decimal comma is read, the degree sign is no part of these numbers.
      if (text.find("\xC2\xB0") != std::string::npos || !ParseEditFloat(text, f)) return i;
      values[i] = f;
      v = f;
    }
    const bool above_low = rule.LowIncluded ? v >= rule.Low - 1e-9 : v > rule.Low;
    if (!above_low || v > rule.High) return i;
  }
  TRPPlatform out;
  out.Name = fields.Name.substr(0, kRPPlatformNameMax);
  out.SizeX = values[kRPFieldX];
  out.SizeY = values[kRPFieldY];
  out.SizeZ = values[kRPFieldZ];
  out.PartZ0 = values[kRPFieldZ0];
  out.SpaceBetweenParts = values[kRPFieldSpace];
  out.SpaceToBorder = values[kRPFieldBorder];
  out.FieldsX = counts[0];
  out.FieldsY = counts[1];
  p = out;
  return kRPFieldCount;
}

std::string RPSizeText(const TRPPlatform& p) {
  return " " + FormatFixed(p.SizeX, 3, 6) + "   " + FormatFixed(p.SizeY, 3, 6) + "   " +
         FormatFixed(p.SizeZ, 3, 6) + " ";
}

std::string RPValueText(float v) { return FormatFixed(v, 4, 8); }

}  // namespace vx
