#include "model/drawing2d.h"

#include "model/curves2d.h"
#include "model/globals.h"
#include "model/materials.h"
#include "model/services.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

namespace vx {

namespace {

constexpr float kBig = 1e20f;
constexpr float kPointTolerance = 0.001f;  // hatch loop cleaning
constexpr float kSplineTolerance = 0.01f;

template <class T>
T* At(std::vector<T>& v, int i) {
  return (i >= 0 && i < static_cast<int>(v.size())) ? &v[i] : nullptr;
}
template <class T>
const T* At(const std::vector<T>& v, int i) {
  return (i >= 0 && i < static_cast<int>(v.size())) ? &v[i] : nullptr;
}

template <class T>
void EraseSlot(std::vector<T>& v, int i) {
  v.erase(v.begin() + i);
}

// The first `max_bytes` bytes of s, not ending inside a UTF-8 sequence.
std::string CutName(const std::string& s, size_t max_bytes) {
  if (s.size() <= max_bytes) return s;
  size_t n = max_bytes;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return s.substr(0, n);
}

int ColorNumber(uint32_t rgb) {
  return GetImportColorIndex(static_cast<float>(rgb & 0xFF) / 255.0f,
                             static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
                             static_cast<float>((rgb >> 16) & 0xFF) / 255.0f);
}

std::vector<TVector3> CopyPoints(int count, const TVector3* pts) {
  std::vector<TVector3> out;
  if (count <= 0 || pts == nullptr) return out;
  out.reserve(count);
  for (int i = 0; i < count; ++i) out.push_back({pts[i].X, pts[i].Y, 0.0f});
  return out;
}

// A dash pattern is kept only with more than one value.
std::vector<float> CopyDashes(int count, const float* dashes) {
  if (count <= 1 || dashes == nullptr) return {};
  return std::vector<float>(dashes, dashes + count);
}

void Widen(const TVector3& p, TVector3& min, TVector3& max) {
  if (p.X < min.X) min.X = p.X;
  if (p.Y < min.Y) min.Y = p.Y;
  if (p.Z < min.Z) min.Z = p.Z;
  if (p.X > max.X) max.X = p.X;
  if (p.Y > max.Y) max.Y = p.Y;
  if (p.Z > max.Z) max.Z = p.Z;
}

// A stored box against the drawing's box: its low corner against min, its high against max.
void WidenByBox(const TVector3& box_min, const TVector3& box_max, TVector3& min, TVector3& max) {
  TVector3 unused_max = max, unused_min = min;
  Widen(box_min, min, unused_max);
  Widen(box_max, unused_min, max);
}

bool Near(const TVector3& a, const TVector3& b) {
  return std::fabs(a.X - b.X) < kPointTolerance && std::fabs(a.Y - b.Y) < kPointTolerance;
}

bool Takes(bool only_selected, uint32_t selected) {
  return !only_selected || (selected & kSelected2D) != 0;
}

void ScalePoint(TVector3& p, float f) {
  p.X *= f;
  p.Y *= f;
  p.Z *= f;
}
void MovePoint(TVector3& p, float dx, float dy) {
  p.X += dx;
  p.Y += dy;
}

// Scales a box; a negative factor would turn it inside out, so the ends are swapped back.
void ScaleBox(TVector3& min, TVector3& max, float f) {
  ScalePoint(min, f);
  ScalePoint(max, f);
  if (f < 0) {
    std::swap(min.X, max.X);
    std::swap(min.Y, max.Y);
    std::swap(min.Z, max.Z);
  }
}

// Applies fn to the points of a loop list, skipping the headers. A header is trusted only as
// far as the items that follow it.
template <class F>
void ForEachLoopPoint(std::vector<TVector3>& items, F fn) {
  size_t i = 0;
  while (i < items.size()) {
    const int32_t n = LoopHeaderCount(items[i]);
    ++i;
    const size_t take = n > 0 ? std::min<size_t>(n, items.size() - i) : 0;
    for (size_t k = 0; k < take; ++k) fn(items[i + k]);
    i += take;
  }
}

}  // namespace

// ---- Lifecycle and layers ------------------------------------------------------------------

uint64_t TGeometry2D::NextId() {
  static std::atomic<uint64_t> next{1};
  return next++;
}

bool TGeometry2D::ClearGeometry2D() {
  GeometryChanged();
  Polylines.clear();
  PolylinePoints.clear();
  PolylineDashes.clear();
  Splines.clear();
  SplineControlPoints.clear();
  SplinePoints.clear();
  SplineKnots.clear();
  SplineDashes.clear();
  Arcs.clear();
  ArcDashes.clear();
  Solids.clear();
  Areas.clear();
  AreaLoops.clear();
  AreaOutlines.clear();
  AreaTessellations.clear();
  Points.clear();
  Texts.clear();
  TextStrings.clear();
  Layers.clear();
  g.Scene.Data2DLoaded = false;
  return true;
}

int TGeometry2D::AddLayer2D(const std::string& name, uint8_t visible) {
  Layers.push_back({CutName(name, kLayerNameMax), visible});
  return GetLayerCount2D();
}

bool TGeometry2D::DeleteLayer2D(int index) {
  if (index < 0) {
    Layers.clear();
    return true;
  }
  return false;  // removing one layer would leave the entities' layer numbers stale
}

bool TGeometry2D::GetLayer2D(int index, std::string& name, uint8_t& visible) const {
  const TLayer2D* l = At(Layers, index);
  if (!l) return false;
  name = l->Name;
  visible = l->Visible;
  return true;
}

bool TGeometry2D::IsLayerVisible2D(int index) const {
  const TLayer2D* l = At(Layers, index);
  return !l || l->Visible != 0;
}

bool TGeometry2D::SetLayerVisible2D(int index, uint8_t visible) {
  TLayer2D* l = At(Layers, index);
  if (!l) return false;
  l->Visible = visible;
  return true;
}

int TGeometry2D::FindLayer(const std::string& name) const {
  // Stored names are cut, so the wanted name is cut the same way.
  const std::string wanted = CutName(name, kLayerNameMax);
  for (size_t i = 0; i < Layers.size(); ++i) {
    if (Layers[i].Name == wanted) return static_cast<int>(i);
  }
  return 0;
}

// ---- Adders --------------------------------------------------------------------------------

int TGeometry2D::AddPolyline2D(int point_count, const TVector3* pts, int dash_count,
                               const float* dashes, float width, uint32_t color, int group_id,
                               const std::string& layer_name, int flags) {
  GeometryChanged();
  TPolyline2D r;
  PolylinePoints.push_back(CopyPoints(point_count, pts));
  PolylineDashes.push_back(CopyDashes(dash_count, dashes));
  r.PointCount = static_cast<int32_t>(PolylinePoints.back().size());
  r.DashCount = static_cast<int32_t>(PolylineDashes.back().size());
  r.Width = width;
  r.Color = ColorNumber(color);
  r.GroupId = group_id;
  r.Layer = FindLayer(layer_name);
  r.Flags = flags;
  Polylines.push_back(r);
  return GetPolylineCount2D();
}

int TGeometry2D::AddSpline2D(int control_count, const TVector3* controls, int knot_count,
                             const TVector3* knots, int dash_count, const float* dashes,
                             float width, uint32_t color, const std::string& layer_name) {
  GeometryChanged();
  TSpline2D r;
  SplineControlPoints.push_back(CopyPoints(control_count, controls));
  const int cpc = static_cast<int>(SplineControlPoints.back().size());
  std::vector<float> k;
  if (knot_count > 0 && knots != nullptr) {
    // Long enough for cubic evaluation: at least control_count + 4, padded with the last knot.
    const int64_t pad = std::max<int64_t>(0, 4 - (static_cast<int64_t>(knot_count) - cpc));
    k.reserve(static_cast<size_t>(knot_count + pad));
    for (int i = 0; i < knot_count; ++i) k.push_back(knots[i].X);
    k.insert(k.end(), static_cast<size_t>(pad), k.back());
  }
  SplineKnots.push_back(std::move(k));
  SplinePoints.emplace_back();
  SplineDashes.push_back(CopyDashes(dash_count, dashes));
  r.ControlPointCount = cpc;
  r.KnotCount = static_cast<int32_t>(SplineKnots.back().size());
  r.DashCount = static_cast<int32_t>(SplineDashes.back().size());
  r.Width = width;
  r.Color = ColorNumber(color);
  r.Layer = FindLayer(layer_name);
  Splines.push_back(r);
  return GetSplineCount2D();
}

int TGeometry2D::AddArc2D(const TVector3& p1, const TVector3& p2, const TVector3& p3,
                          const TVector3& p4, int dash_count, const float* dashes, float width,
                          uint32_t color, int group_id, const std::string& layer_name) {
  GeometryChanged();
  TArc2D r;
  r.P1 = {p1.X, p1.Y, 0.0f};
  r.P2 = {p2.X, p2.Y, 0.0f};
  r.P3 = {p3.X, p3.Y, 0.0f};
  r.P4 = {p4.X, p4.Y, 0.0f};
  ArcDashes.push_back(CopyDashes(dash_count, dashes));
  r.DashCount = static_cast<int32_t>(ArcDashes.back().size());
  r.Width = width;
  r.Color = ColorNumber(color);
  r.GroupId = group_id;
  r.Layer = FindLayer(layer_name);
  Arcs.push_back(r);
  return GetArcCount2D();
}

int TGeometry2D::AddSolid2D(const TVector3& c1, const TVector3& c2, const TVector3& c3,
                            const TVector3& c4, uint32_t color, int group_id,
                            const std::string& layer_name) {
  TSolid2D r;
  r.Corners[0] = {c1.X, c1.Y, 0.0f};
  r.Corners[1] = {c2.X, c2.Y, 0.0f};
  r.Corners[2] = {c3.X, c3.Y, 0.0f};
  r.Corners[3] = {c4.X, c4.Y, 0.0f};
  r.Color = ColorNumber(color);
  r.GroupId = group_id;
  r.Layer = FindLayer(layer_name);
  Solids.push_back(r);
  return GetSolidCount2D();
}

int TGeometry2D::AddHatchArea2D(int item_count, const TVector3* items, float width, uint32_t color,
                                const std::string& layer_name) {
  if (item_count <= 0 || items == nullptr) return -1;
  std::vector<TVector3> kept;
  TArea2D r;
  int64_t pos = 0;
  int64_t declared = 0;
  while (item_count - pos >= 4) {
    const int32_t n = LoopHeaderCount(items[pos]);
    if (n < 3) break;
    declared += static_cast<int64_t>(n) + 1;
    if (declared > item_count) break;  // before any of its points is read
    const size_t header = kept.size();
    kept.push_back(MakeLoopHeader(0));
    int32_t loop_kept = 0;
    for (int64_t k = 1; k <= n; ++k) {
      const TVector3& p = items[pos + k];
      if (loop_kept > 0 && Near(p, kept.back())) continue;
      kept.push_back({p.X, p.Y, 0.0f});
      ++loop_kept;
    }
    if (loop_kept >= 3 && Near(kept.back(), kept[header + 1])) {
      kept.pop_back();
      --loop_kept;
    }
    kept[header] = MakeLoopHeader(loop_kept);
    pos += static_cast<int64_t>(n) + 1;
  }
  if (kept.size() < 4) return -1;

  ForEachLoopPoint(kept, [&](TVector3& p) { Widen(p, r.BoxMin, r.BoxMax); });
  r.HasLoops = 1;
  r.LoopItemCount = static_cast<int32_t>(kept.size());
  r.Width = width;
  r.Color = ColorNumber(color);
  r.Layer = FindLayer(layer_name);
  Areas.push_back(r);
  AreaLoops.push_back(std::move(kept));
  AreaOutlines.emplace_back();
  AreaTessellations.emplace_back();
  const int index = GetAreaCount2D() - 1;
  TessellateArea2D(*this, index);
  return index;
}

int TGeometry2D::AddPolygonArea2D(int point_count, const TVector3* pts, float width, uint32_t color,
                                  const std::string& layer_name) {
  TArea2D r;
  AreaOutlines.push_back(CopyPoints(point_count, pts));
  for (const TVector3& p : AreaOutlines.back()) Widen(p, r.BoxMin, r.BoxMax);
  AreaLoops.emplace_back();
  AreaTessellations.emplace_back();
  r.HasLoops = 0;
  r.OutlinePointCount = static_cast<int32_t>(AreaOutlines.back().size());
  r.Width = width;
  r.Color = ColorNumber(color);
  r.Layer = FindLayer(layer_name);
  Areas.push_back(r);
  return GetAreaCount2D();
}

int TGeometry2D::AddPoint2D(const TVector3& position, uint32_t color,
                            const std::string& layer_name) {
  TPoint2DEntity r;
  r.Position = {position.X, position.Y, 0.0f};
  r.Color = ColorNumber(color);
  r.Layer = FindLayer(layer_name);
  Points.push_back(r);
  return GetPointCount2D();
}

int TGeometry2D::AddText2D(const std::string& text, const TVector3& insertion_point, uint32_t color,
                           int group_id, const std::string& layer_name, float height,
                           float width_factor, float rotation, uint8_t halign, uint8_t valign) {
  if (height == 0) return -1;
  TText2D r;
  r.InsertionPoint = {insertion_point.X, insertion_point.Y, 0.0f};
  r.Color = ColorNumber(color);
  r.GroupId = group_id;
  r.Layer = FindLayer(layer_name);
  r.Height = height;
  r.WidthFactor = width_factor;
  r.Rotation = rotation;
  r.HAlign = halign;
  r.VAlign = valign;
  TextStrings.push_back(text);
  Texts.push_back(r);
  return GetTextCount2D();
}

// ---- Getters -------------------------------------------------------------------------------

bool TGeometry2D::GetPolyline2D(int index, int& point_count, const TVector3*& points,
                                int& dash_count, const float*& dashes, float& width, int& color,
                                int& group_id, int& flags, bool& layer_visible, uint8_t& selected,
                                int& layer) const {
  const TPolyline2D* r = At(Polylines, index);
  if (!r) return false;
  point_count = r->PointCount;
  points = PolylinePoints[index].empty() ? nullptr : PolylinePoints[index].data();
  dash_count = r->DashCount;
  dashes = PolylineDashes[index].empty() ? nullptr : PolylineDashes[index].data();
  width = r->Width;
  color = r->Color;
  group_id = r->GroupId;
  flags = r->Flags;
  layer_visible = IsLayerVisible2D(r->Layer);
  selected = r->Selected;
  layer = r->Layer;
  return true;
}

bool TGeometry2D::GetSplineGeometry2D(int index, int& evaluated_count, const TVector3*& evaluated,
                                      int& dash_count, const float*& dashes, float& width,
                                      int& color, bool& layer_visible, uint8_t& selected) const {
  const TSpline2D* r = At(Splines, index);
  if (!r) return false;
  evaluated_count = r->EvaluatedPointCount;
  evaluated = SplinePoints[index].empty() ? nullptr : SplinePoints[index].data();
  dash_count = r->DashCount;
  dashes = SplineDashes[index].empty() ? nullptr : SplineDashes[index].data();
  width = r->Width;
  color = r->Color;
  layer_visible = IsLayerVisible2D(r->Layer);
  selected = r->Selected;
  return true;
}

bool TGeometry2D::GetSpline2D(int index, int& control_count, const TVector3*& controls,
                              int& knot_count, const float*& knots, int& dash_count,
                              const float*& dashes, float& width, int& color, bool& layer_visible,
                              uint8_t& selected, int& layer) const {
  const TSpline2D* r = At(Splines, index);
  if (!r) return false;
  control_count = r->ControlPointCount;
  controls = SplineControlPoints[index].empty() ? nullptr : SplineControlPoints[index].data();
  knot_count = r->KnotCount;
  knots = SplineKnots[index].empty() ? nullptr : SplineKnots[index].data();
  dash_count = r->DashCount;
  dashes = SplineDashes[index].empty() ? nullptr : SplineDashes[index].data();
  width = r->Width;
  color = r->Color;
  layer_visible = IsLayerVisible2D(r->Layer);
  selected = r->Selected;
  layer = r->Layer;
  return true;
}

bool TGeometry2D::GetArc2D(int index, TVector3& p1, TVector3& p2, TVector3& p3, TVector3& p4,
                           int& dash_count, const float*& dashes, float& width, int& color,
                           int& group_id, bool& layer_visible, uint8_t& selected,
                           int& layer) const {
  const TArc2D* r = At(Arcs, index);
  if (!r) return false;
  p1 = r->P1;
  p2 = r->P2;
  p3 = r->P3;
  p4 = r->P4;
  dash_count = r->DashCount;
  dashes = ArcDashes[index].empty() ? nullptr : ArcDashes[index].data();
  width = r->Width;
  color = r->Color;
  group_id = r->GroupId;
  layer_visible = IsLayerVisible2D(r->Layer);
  selected = r->Selected;
  layer = r->Layer;
  return true;
}

bool TGeometry2D::GetSolid2D(int index, const TVector3*& corners, int& color, int& group_id,
                             bool& layer_visible, uint8_t& selected, int& layer) const {
  const TSolid2D* r = At(Solids, index);
  if (!r) return false;
  corners = r->Corners;
  color = r->Color;
  group_id = r->GroupId;
  layer_visible = IsLayerVisible2D(r->Layer);
  selected = static_cast<uint8_t>(r->Selected);
  layer = r->Layer;
  return true;
}

bool TGeometry2D::GetAreaGeometry2D(int index, int& item_count, const TVector3*& items,
                                    uint8_t& has_loops, float& width, int& color,
                                    bool& layer_visible, uint8_t& selected, int& layer) const {
  const TArea2D* r = At(Areas, index);
  if (!r) return false;
  const std::vector<TVector3>& a = r->HasLoops ? AreaLoops[index] : AreaOutlines[index];
  item_count = r->HasLoops ? r->LoopItemCount : r->OutlinePointCount;
  items = a.empty() ? nullptr : a.data();
  has_loops = r->HasLoops;
  width = r->Width;
  color = r->Color;
  layer_visible = IsLayerVisible2D(r->Layer);
  selected = r->Selected;
  layer = r->Layer;
  return true;
}

bool TGeometry2D::GetPoint2D(int index, TVector3& position, int& color, bool& layer_visible,
                             uint8_t& selected, int& layer) const {
  const TPoint2DEntity* r = At(Points, index);
  if (!r) return false;
  position = r->Position;
  color = r->Color;
  layer_visible = IsLayerVisible2D(r->Layer);
  selected = r->Selected;
  layer = r->Layer;
  return true;
}

bool TGeometry2D::GetText2D(int index, std::string& text, TVector3& insertion_point, int& color,
                            int& group_id, float& height, float& width_factor, float& rotation,
                            uint8_t& halign, uint8_t& valign, bool& layer_visible,
                            uint8_t& selected, int& layer) const {
  const TText2D* r = At(Texts, index);
  if (!r) return false;
  text = TextStrings[index];
  insertion_point = r->InsertionPoint;
  color = r->Color;
  group_id = r->GroupId;
  height = r->Height;
  width_factor = r->WidthFactor;
  rotation = r->Rotation;
  halign = r->HAlign;
  valign = r->VAlign;
  layer_visible = IsLayerVisible2D(r->Layer);
  selected = r->Selected;
  layer = r->Layer;
  return true;
}

// ---- Small accessors -----------------------------------------------------------------------

namespace {

template <class R>
void SetColorOf(std::vector<R>& v, int i, int color) {
  if (R* r = At(v, i)) r->Color = color;
}
template <class R>
int ColorOf(const std::vector<R>& v, int i) {
  const R* r = At(v, i);
  return r ? r->Color : 0;
}
template <class R>
int LayerOf(const std::vector<R>& v, int i) {
  const R* r = At(v, i);
  return r ? r->Layer : 0;
}
template <class R>
bool SelectedOf(const std::vector<R>& v, int i) {
  const R* r = At(v, i);
  return r && (r->Selected & kSelected2D) != 0;
}
// Sets bit 0; the record's GroupId, or 0 for a bad index or a kind without groups.
template <class R>
int SelectIn(std::vector<R>& v, int i) {
  R* r = At(v, i);
  if (!r) return 0;
  r->Selected |= kSelected2D;
  if constexpr (requires { r->GroupId; }) {
    return r->GroupId;
  } else {
    return 0;
  }
}

}  // namespace

void TGeometry2D::SetPolylineColor2D(int i, int c) { SetColorOf(Polylines, i, c); }
int TGeometry2D::GetPolylineColor2D(int i) const { return ColorOf(Polylines, i); }
int TGeometry2D::GetPolylineLayer2D(int i) const { return LayerOf(Polylines, i); }
bool TGeometry2D::IsPolylineSelected2D(int i) const { return SelectedOf(Polylines, i); }
int TGeometry2D::SelectPolyline2D(int i) { return SelectIn(Polylines, i); }
bool TGeometry2D::DeletePolyline2D(int i) {
  GeometryChanged();
  if (!At(Polylines, i)) return false;
  EraseSlot(Polylines, i);
  EraseSlot(PolylinePoints, i);
  EraseSlot(PolylineDashes, i);
  return true;
}

void TGeometry2D::SetSplineColor2D(int i, int c) { SetColorOf(Splines, i, c); }
int TGeometry2D::GetSplineColor2D(int i) const { return ColorOf(Splines, i); }
int TGeometry2D::GetSplineLayer2D(int i) const { return LayerOf(Splines, i); }
bool TGeometry2D::IsSplineSelected2D(int i) const { return SelectedOf(Splines, i); }
void TGeometry2D::SelectSpline2D(int i) { SelectIn(Splines, i); }
bool TGeometry2D::DeleteSpline2D(int i) {
  GeometryChanged();
  if (!At(Splines, i)) return false;
  EraseSlot(Splines, i);
  EraseSlot(SplineControlPoints, i);
  EraseSlot(SplinePoints, i);
  EraseSlot(SplineKnots, i);
  EraseSlot(SplineDashes, i);
  return true;
}

void TGeometry2D::SetArcColor2D(int i, int c) { SetColorOf(Arcs, i, c); }
int TGeometry2D::GetArcColor2D(int i) const { return ColorOf(Arcs, i); }
int TGeometry2D::GetArcLayer2D(int i) const { return LayerOf(Arcs, i); }
bool TGeometry2D::IsArcSelected2D(int i) const { return SelectedOf(Arcs, i); }
int TGeometry2D::SelectArc2D(int i) { return SelectIn(Arcs, i); }
bool TGeometry2D::DeleteArc2D(int i) {
  GeometryChanged();
  if (!At(Arcs, i)) return false;
  EraseSlot(Arcs, i);
  EraseSlot(ArcDashes, i);
  return true;
}

void TGeometry2D::SetSolidColor2D(int i, int c) { SetColorOf(Solids, i, c); }
int TGeometry2D::GetSolidColor2D(int i) const { return ColorOf(Solids, i); }
int TGeometry2D::GetSolidLayer2D(int i) const { return LayerOf(Solids, i); }
bool TGeometry2D::IsSolidSelected2D(int i) const { return SelectedOf(Solids, i); }
int TGeometry2D::SelectSolid2D(int i) { return SelectIn(Solids, i); }
bool TGeometry2D::DeleteSolid2D(int i) {
  if (!At(Solids, i)) return false;
  EraseSlot(Solids, i);
  return true;
}

void TGeometry2D::SetAreaColor2D(int i, int c) { SetColorOf(Areas, i, c); }
int TGeometry2D::GetAreaColor2D(int i) const { return ColorOf(Areas, i); }
int TGeometry2D::GetAreaLayer2D(int i) const { return LayerOf(Areas, i); }
bool TGeometry2D::IsAreaSelected2D(int i) const { return SelectedOf(Areas, i); }
void TGeometry2D::SelectArea2D(int i) { SelectIn(Areas, i); }
bool TGeometry2D::DeleteArea2D(int i) {
  if (!At(Areas, i)) return false;
  EraseSlot(Areas, i);
  EraseSlot(AreaLoops, i);
  EraseSlot(AreaOutlines, i);
  EraseSlot(AreaTessellations, i);
  return true;
}

void TGeometry2D::SetPointColor2D(int i, int c) { SetColorOf(Points, i, c); }
int TGeometry2D::GetPointColor2D(int i) const { return ColorOf(Points, i); }
int TGeometry2D::GetPointLayer2D(int i) const { return LayerOf(Points, i); }
bool TGeometry2D::IsPointSelected2D(int i) const { return SelectedOf(Points, i); }
void TGeometry2D::SelectPoint2D(int i) { SelectIn(Points, i); }
bool TGeometry2D::DeletePoint2D(int i) {
  if (!At(Points, i)) return false;
  EraseSlot(Points, i);
  return true;
}

void TGeometry2D::SetTextColor2D(int i, int c) { SetColorOf(Texts, i, c); }
int TGeometry2D::GetTextColor2D(int i) const { return ColorOf(Texts, i); }
int TGeometry2D::GetTextLayer2D(int i) const { return LayerOf(Texts, i); }
bool TGeometry2D::IsTextSelected2D(int i) const { return SelectedOf(Texts, i); }
int TGeometry2D::SelectText2D(int i) { return SelectIn(Texts, i); }
bool TGeometry2D::DeleteText2D(int i) {
  if (!At(Texts, i)) return false;
  EraseSlot(Texts, i);
  EraseSlot(TextStrings, i);
  return true;
}

bool TGeometry2D::SetAreaLoopSizes2D(int index, const int32_t* values, int count) {
  if (!At(Areas, index)) return false;
  if (count < 0 || (count > 0 && values == nullptr)) return false;
  // Which items of the loop list are points (the stream may refer only to those).
  const std::vector<TVector3>& loops = AreaLoops[index];
  std::vector<bool> is_point(loops.size(), false);
  size_t i = 0;
  while (i < loops.size()) {
    const int32_t n = LoopHeaderCount(loops[i]);
    ++i;
    const size_t take = n > 0 ? std::min<size_t>(n, loops.size() - i) : 0;
    for (size_t k = 0; k < take; ++k) is_point[i + k] = true;
    i += take;
  }
  for (int p = 0; p < count;) {
    if (values[p] != 0 || p + 1 >= count) return false;  // a primitive: 0, type, vertices
    p += 2;
    while (p < count && values[p] != 0) {
      const int32_t v = values[p];
      if (v < 0 || v >= static_cast<int32_t>(loops.size()) || !is_point[v]) return false;
      ++p;
    }
  }
  AreaTessellations[index].assign(values, values + count);
  Areas[index].TessellationCount = count;
  return true;
}

const int32_t* TGeometry2D::GetAreaLoopSizes2D(int index, int& count) const {
  count = 0;
  if (!At(Areas, index) || AreaTessellations[index].empty()) return nullptr;
  count = static_cast<int>(AreaTessellations[index].size());
  return AreaTessellations[index].data();
}

void TGeometry2D::SetText2DString(int index, const std::string& text) {
  if (At(Texts, index)) TextStrings[index] = text;
}

// ---- Whole-drawing operations --------------------------------------------------------------

void TGeometry2D::EvaluateSplines2D(int resolution) {
  GeometryChanged();
  std::vector<TVector3> pts;
  for (size_t i = 0; i < Splines.size(); ++i) {
    TSpline2D& s = Splines[i];
    const std::vector<TVector3>& c = SplineControlPoints[i];
    const std::vector<float>& k = SplineKnots[i];
    pts.clear();
    EvalBSpline2D(static_cast<int>(c.size()), c.data(), static_cast<int>(k.size()),
                  k.empty() ? nullptr : k.data(), static_cast<float>(resolution), kSplineTolerance,
                  pts);
    s.BoxMin = {kBig, kBig, kBig};
    s.BoxMax = {-kBig, -kBig, -kBig};
    for (const TVector3& p : pts) Widen(p, s.BoxMin, s.BoxMax);
    SplinePoints[i] = pts;
    s.EvaluatedPointCount = static_cast<int32_t>(pts.size());
  }
}

void TGeometry2D::UnselectAll2D() {
  if (!g.Scene.Data2DLoaded) return;
  for (auto& r : Polylines) r.Selected &= ~kSelected2D;
  for (auto& r : Splines) r.Selected &= ~kSelected2D;
  for (auto& r : Arcs) r.Selected &= ~kSelected2D;
  for (auto& r : Solids) r.Selected &= ~static_cast<uint32_t>(kSelected2D);
  for (auto& r : Areas) r.Selected &= ~kSelected2D;
  for (auto& r : Points) r.Selected &= ~kSelected2D;
  for (auto& r : Texts) r.Selected &= ~kSelected2D;
}

void TGeometry2D::SelectGroup2D(int group_id) {
  for (auto& r : Polylines)
    if (r.GroupId == group_id) r.Selected |= kSelected2D;
  for (auto& r : Arcs)
    if (r.GroupId == group_id) r.Selected |= kSelected2D;
  for (auto& r : Solids)
    if (r.GroupId == group_id) r.Selected |= kSelected2D;
  for (auto& r : Texts)
    if (r.GroupId == group_id) r.Selected |= kSelected2D;
}

int TGeometry2D::CountSelected2D() const {
  int n = 0;
  auto count = [&n](const auto& list) {
    for (const auto& r : list) n += (r.Selected & kSelected2D) ? 1 : 0;
  };
  count(Polylines);
  count(Splines);
  count(Arcs);
  count(Solids);
  count(Areas);
  count(Points);
  count(Texts);
  return n;
}

void TGeometry2D::GetBounds2D(TVector3& min, TVector3& max) const {
  min = {kBig, kBig, kBig};
  max = {-kBig, -kBig, -kBig};
  for (const auto& pts : PolylinePoints) {
    for (const TVector3& p : pts) Widen(p, min, max);
  }
  for (const TSpline2D& s : Splines) WidenByBox(s.BoxMin, s.BoxMax, min, max);
  for (const TArea2D& a : Areas) WidenByBox(a.BoxMin, a.BoxMax, min, max);
  std::vector<TVector3> arc_points;
  for (const TArc2D& a : Arcs) {
    // Every sampled point and the arc's own extremes, so no drawing resolution reaches beyond.
    arc_points.clear();
    ArcToPoints(a.P1, a.P2, a.P3, a.P4, g.Settings.Setting2D_Resolution, arc_points);
    for (const TVector3& p : arc_points) Widen(p, min, max);
    WidenByArcExtent(a.P1, a.P2, a.P3, a.P4, min, max);
  }
  for (const TSolid2D& s : Solids) {
    for (const TVector3& p : s.Corners) Widen(p, min, max);
  }
  for (size_t i = 0; i < Texts.size(); ++i) {
    const TText2D& t = Texts[i];
    const double h = 1.6 * t.Height;
    const double a = t.Rotation * std::numbers::pi / 180.0;
    const double sa = std::sin(a), ca = std::cos(a);
    double advance = 0;
    for (unsigned char c : TextStrings[i]) advance += g.Display.GlyphMetrics[c].CellIncX;
    // The 2D view draws a text without a usable width factor at factor 1.
    const double factor = t.WidthFactor > 0 ? t.WidthFactor : 1.0;
    const double w = factor * h * advance;
    const double ax = t.InsertionPoint.X + h * sa, ay = t.InsertionPoint.Y - h * ca;
    const double bx = ax + w * ca, by = ay + w * sa;
    const double cx = bx - h * sa, cy = by + h * ca;
    const double dx = ax - h * sa, dy = ay + h * ca;
    Widen({static_cast<float>(ax), static_cast<float>(ay), 0.0f}, min, max);
    Widen({static_cast<float>(bx), static_cast<float>(by), 0.0f}, min, max);
    Widen({static_cast<float>(cx), static_cast<float>(cy), 0.0f}, min, max);
    Widen({static_cast<float>(dx), static_cast<float>(dy), 0.0f}, min, max);
  }
  const bool only_points = Polylines.empty() && Splines.empty() && Arcs.empty() && Solids.empty() &&
                           Areas.empty() && Texts.empty();
  if (only_points) {
    for (const TPoint2DEntity& p : Points) Widen(p.Position, min, max);
  }
  if (min.X == max.X && min.Y == max.Y) {
    min.X -= 0.05f;
    min.Y -= 0.05f;
    max.X += 0.05f;
    max.Y += 0.05f;
  }
}

void TGeometry2D::ScaleGeometry2D(bool only_selected, float factor) {
  GeometryChanged();
  for (size_t i = 0; i < Polylines.size(); ++i) {
    if (!Takes(only_selected, Polylines[i].Selected)) continue;
    for (TVector3& p : PolylinePoints[i]) ScalePoint(p, factor);
    for (float& d : PolylineDashes[i]) d *= factor;
  }
  for (size_t i = 0; i < Splines.size(); ++i) {
    TSpline2D& s = Splines[i];
    if (!Takes(only_selected, s.Selected)) continue;
    ScaleBox(s.BoxMin, s.BoxMax, factor);
    for (TVector3& p : SplineControlPoints[i]) ScalePoint(p, factor);
    for (TVector3& p : SplinePoints[i]) ScalePoint(p, factor);
    for (float& d : SplineDashes[i]) d *= factor;
  }
  for (size_t i = 0; i < Arcs.size(); ++i) {
    TArc2D& a = Arcs[i];
    if (!Takes(only_selected, a.Selected)) continue;
    ScalePoint(a.P1, factor);
    ScalePoint(a.P2, factor);
    ScalePoint(a.P3, factor);
    ScalePoint(a.P4, factor);
    for (float& d : ArcDashes[i]) d *= factor;
  }
  for (TSolid2D& s : Solids) {
    if (!Takes(only_selected, s.Selected)) continue;
    for (TVector3& p : s.Corners) ScalePoint(p, factor);
  }
  for (size_t i = 0; i < Areas.size(); ++i) {
    TArea2D& a = Areas[i];
    if (!Takes(only_selected, a.Selected)) continue;
    ScaleBox(a.BoxMin, a.BoxMax, factor);
    for (TVector3& p : AreaOutlines[i]) ScalePoint(p, factor);
    ForEachLoopPoint(AreaLoops[i], [factor](TVector3& p) { ScalePoint(p, factor); });
  }
  for (TPoint2DEntity& p : Points) {
    if (Takes(only_selected, p.Selected)) ScalePoint(p.Position, factor);
  }
  for (TText2D& t : Texts) {
    if (!Takes(only_selected, t.Selected)) continue;
    ScalePoint(t.InsertionPoint, factor);
    t.Height *= factor;
  }
  EvaluateSplines2D(g.Settings.Setting2D_Resolution);
}

void TGeometry2D::MoveGeometry2D(bool only_selected, float dx, float dy) {
  GeometryChanged();
  for (size_t i = 0; i < Polylines.size(); ++i) {
    if (!Takes(only_selected, Polylines[i].Selected)) continue;
    for (TVector3& p : PolylinePoints[i]) MovePoint(p, dx, dy);
  }
  for (size_t i = 0; i < Splines.size(); ++i) {
    TSpline2D& s = Splines[i];
    if (!Takes(only_selected, s.Selected)) continue;
    MovePoint(s.BoxMin, dx, dy);
    MovePoint(s.BoxMax, dx, dy);
    for (TVector3& p : SplineControlPoints[i]) MovePoint(p, dx, dy);
    for (TVector3& p : SplinePoints[i]) MovePoint(p, dx, dy);
  }
  for (TArc2D& a : Arcs) {
    if (!Takes(only_selected, a.Selected)) continue;
    MovePoint(a.P1, dx, dy);
    MovePoint(a.P2, dx, dy);
    MovePoint(a.P3, dx, dy);
    MovePoint(a.P4, dx, dy);
  }
  for (TSolid2D& s : Solids) {
    if (!Takes(only_selected, s.Selected)) continue;
    for (TVector3& p : s.Corners) MovePoint(p, dx, dy);
  }
  for (size_t i = 0; i < Areas.size(); ++i) {
    TArea2D& a = Areas[i];
    if (!Takes(only_selected, a.Selected)) continue;
    MovePoint(a.BoxMin, dx, dy);
    MovePoint(a.BoxMax, dx, dy);
    for (TVector3& p : AreaOutlines[i]) MovePoint(p, dx, dy);
    ForEachLoopPoint(AreaLoops[i], [dx, dy](TVector3& p) { MovePoint(p, dx, dy); });
  }
  for (TPoint2DEntity& p : Points) {
    if (Takes(only_selected, p.Selected)) MovePoint(p.Position, dx, dy);
  }
  for (TText2D& t : Texts) {
    if (Takes(only_selected, t.Selected)) MovePoint(t.InsertionPoint, dx, dy);
  }
}

// ---- Free helpers --------------------------------------------------------------------------

void TessellateArea2D(TGeometry2D& drawing, int index) {
  CallService(Services().TessellateArea2D, drawing, index);
}

void FreeDrawing2D() {
  g.Scene.Drawing2D.reset();
  g.Scene.Data2DLoaded = false;
}

void MoveImportColorsToColors2D() {
  g.Scene.Colors2D.assign(1, TSceneMaterial());
  for (const TSceneMaterial& c : g.Load.ImportColors) {
    TSceneMaterial m;
    m.Red = c.Red;
    m.Green = c.Green;
    m.Blue = c.Blue;
    m.Alpha = c.Alpha;
    g.Scene.Colors2D.push_back(m);
  }
  g.Load.ImportColors.clear();
}

}  // namespace vx
