#include "import/cad/faceter_options.h"

#include "model/globals.h"
#include "model/text_utils.h"

#include <charconv>
#include <cmath>

namespace vx {

namespace {

constexpr double kMillimetresPerInch = 25.4;

std::string Fixed(double value, int decimals) {
  char text[64];
  const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  return std::string(text, r.ptr);
}

struct TField {
  std::string TFaceterOptionsView::*Text;
  const char* Message;
};

constexpr TField kFields[] = {
    {&TFaceterOptionsView::ChordEdit, "Please enter a numeric Value ( >= 0 ) for Chord Height!"},
    {&TFaceterOptionsView::AngleEdit, "Please enter a numeric Value ( >= 0 ) for Angle Tolerance!"},
    {&TFaceterOptionsView::EdgeEdit, "Please enter a numeric Value ( >= 0 ) for max. Edge Length!"},
    {&TFaceterOptionsView::AspectEdit,
     "Please enter a numeric Value ( >= 0 ) for max. Aspect Ratio!"},
};

}  // namespace

TFacetValues DefaultFacetValues(int kind) {
  TFacetValues v;
  const bool breps = kind == 1 ? g.Settings.IGS_CreateBreps : g.Settings.STEP_CreateBreps;
  v.CreateBreps = breps ? 1 : 0;
  return v;
}

TFaceterOptionsView FaceterOptionsFor(const TFacetValues& values, const std::string& name,
                                      int units) {
  const double length_unit = units == 2 ? kMillimetresPerInch : 1.0;
  TFaceterOptionsView view;
  view.Caption = "Faceter Options for: " + name;
  view.ChordEdit = Fixed(values.ChordHeight / length_unit, 3);
  view.AngleEdit = Fixed(values.AngleTolerance, 2);
  view.EdgeEdit = Fixed(values.MaxEdgeLength / length_unit, 3);
  view.AspectEdit = Fixed(values.MaxAspectRatio, 3);
  view.ReadBlankedCB = values.ReadBlanked > 0;
  view.CreateBrepsCB = values.CreateBreps > 0;
  return view;
}

bool ParseFaceterNumber(const std::string& text, double& value) {
  std::string s = Trim(CommaToPoint(text));
  if (!s.empty() && s[0] == '+') s.erase(0, 1);  // from_chars takes no plus sign
  if (s.empty() || s[0] == '+') return false;
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

std::string FaceterInputError(const TFaceterOptionsView& view) {
  for (const TField& f : kFields) {
    double v = 0;
    if (!ParseFaceterNumber(view.*f.Text, v) || v < 0) return f.Message;
  }
  return {};
}

bool FacetValuesFrom(const TFaceterOptionsView& view, int units, TFacetValues& values) {
  double number[4];
  for (int i = 0; i < 4; ++i)
    if (!ParseFaceterNumber(view.*kFields[i].Text, number[i])) return false;
  const double length_unit = units == 2 ? kMillimetresPerInch : 1.0;
  values.ChordHeight = static_cast<float>(number[0] * length_unit);
  values.AngleTolerance = static_cast<float>(number[1]);
  values.MaxEdgeLength = static_cast<float>(number[2] * length_unit);
  values.MaxAspectRatio = static_cast<float>(number[3]);
  values.ReadBlanked = view.ReadBlankedCB ? 1 : 0;
  values.CreateBreps = view.CreateBrepsCB ? 1 : 0;
  return true;
}

}  // namespace vx
