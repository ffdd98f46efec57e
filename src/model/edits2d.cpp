#include "model/edits2d.h"

#include "model/drawing2d.h"
#include "model/globals.h"

#include <vector>

namespace vx {

namespace {

// Calls f(colour number) for every entity of the seven kinds, by reference.
template <class F>
void ForEachColour(TGeometry2D& d, F&& f) {
  for (auto& e : d.Polylines) f(e.Color);
  for (auto& e : d.Splines) f(e.Color);
  for (auto& e : d.Arcs) f(e.Color);
  for (auto& e : d.Areas) f(e.Color);
  for (auto& e : d.Solids) f(e.Color);
  for (auto& e : d.Points) f(e.Color);
  for (auto& e : d.Texts) f(e.Color);
}

template <class F>
void ForEachEntity(TGeometry2D& d, F&& f) {
  for (auto& e : d.Polylines) f(e.Color, e.Layer, e.Selected);
  for (auto& e : d.Splines) f(e.Color, e.Layer, e.Selected);
  for (auto& e : d.Arcs) f(e.Color, e.Layer, e.Selected);
  for (auto& e : d.Areas) f(e.Color, e.Layer, e.Selected);
  for (auto& e : d.Solids) {
    uint8_t sel = static_cast<uint8_t>(e.Selected);
    f(e.Color, e.Layer, sel);
  }
  for (auto& e : d.Points) f(e.Color, e.Layer, e.Selected);
  for (auto& e : d.Texts) f(e.Color, e.Layer, e.Selected);
}

// Deletes the selected entities of one kind, walking from index 0.
template <class Count, class Selected, class Delete>
void DeleteKind(Count count, Selected selected, Delete del) {
  int i = 0;
  while (i < count()) {
    if (selected(i))
      del(i);
    else
      ++i;
  }
}

}  // namespace

int EntityCount2D(const TGeometry2D& d) {
  return d.GetPolylineCount2D() + d.GetSplineCount2D() + d.GetArcCount2D() + d.GetAreaCount2D() +
         d.GetSolidCount2D() + d.GetPointCount2D() + d.GetTextCount2D();
}

bool DeleteSelected2DEntities() {
  if (!g.Scene.Data2DLoaded || !g.Scene.Drawing2D) return false;
  TGeometry2D& d = *g.Scene.Drawing2D;
  DeleteKind([&] { return d.GetPolylineCount2D(); },
             [&](int i) { return d.IsPolylineSelected2D(i); },
             [&](int i) { d.DeletePolyline2D(i); });
  DeleteKind([&] { return d.GetSplineCount2D(); }, [&](int i) { return d.IsSplineSelected2D(i); },
             [&](int i) { d.DeleteSpline2D(i); });
  DeleteKind([&] { return d.GetArcCount2D(); }, [&](int i) { return d.IsArcSelected2D(i); },
             [&](int i) { d.DeleteArc2D(i); });
  DeleteKind([&] { return d.GetAreaCount2D(); }, [&](int i) { return d.IsAreaSelected2D(i); },
             [&](int i) { d.DeleteArea2D(i); });
  DeleteKind([&] { return d.GetSolidCount2D(); }, [&](int i) { return d.IsSolidSelected2D(i); },
             [&](int i) { d.DeleteSolid2D(i); });
  DeleteKind([&] { return d.GetPointCount2D(); }, [&](int i) { return d.IsPointSelected2D(i); },
             [&](int i) { d.DeletePoint2D(i); });
  DeleteKind([&] { return d.GetTextCount2D(); }, [&](int i) { return d.IsTextSelected2D(i); },
             [&](int i) { d.DeleteText2D(i); });
  CompactPalette2D();
  if (EntityCount2D(d) > 0) return false;
  FreeDrawing2D();
  g.Display.StandardViewStore[1].Valid = 0;
  return true;
}

int Colour2DNumber(float r, float gr, float b) {
  std::vector<TSceneMaterial>& t = g.Scene.Colors2D;
  if (t.empty()) t.resize(1);
  for (size_t i = 1; i < t.size(); ++i) {
    if (t[i].Red == r && t[i].Green == gr && t[i].Blue == b) return static_cast<int>(i);
  }
  TSceneMaterial m;
  m.Red = r;
  m.Green = gr;
  m.Blue = b;
  m.Alpha = 1.0f;
  t.push_back(m);
  return static_cast<int>(t.size() - 1);
}

void RecolorSelected2D(int colour) {
  if (!g.Scene.Drawing2D) return;
  TGeometry2D& d = *g.Scene.Drawing2D;
  ForEachEntity(d, [colour](int32_t& c, int32_t, uint8_t sel) {
    if (sel & kSelected2D) c = colour;
  });
  CompactPalette2D();
  d.UnselectAll2D();
}

void RecolorLayer2D(int layer, int colour) {
  if (!g.Scene.Drawing2D) return;
  ForEachEntity(*g.Scene.Drawing2D, [layer, colour](int32_t& c, int32_t l, uint8_t) {
    if (l == layer) c = colour;
  });
  CompactPalette2D();
}

void CompactPalette2D() {
  std::vector<TSceneMaterial>& t = g.Scene.Colors2D;
  if (t.empty()) t.resize(1);
  const int n = static_cast<int>(t.size()) - 1;
  for (int j = 1; j <= n; ++j) t[static_cast<size_t>(j)].UseCount = 0;
  const auto named = [n](int32_t c) { return c >= 1 && c <= n; };
  if (g.Scene.Drawing2D) {
    ForEachColour(*g.Scene.Drawing2D, [&](int32_t& c) {
      if (named(c)) ++t[static_cast<size_t>(c)].UseCount;
    });
  }
  std::vector<int> shift(static_cast<size_t>(n) + 1, 0);
  int removed = 0;
  for (int j = 1; j <= n; ++j) {
    if (t[static_cast<size_t>(j)].UseCount != 0) continue;
    for (int k = j + 1; k <= n; ++k) ++shift[static_cast<size_t>(k)];
    ++removed;
  }
  if (removed == 0) return;
  if (g.Scene.Drawing2D) {
    ForEachColour(*g.Scene.Drawing2D, [&](int32_t& c) {
      if (named(c)) c -= shift[static_cast<size_t>(c)];
    });
  }
  for (int j = 2; j <= n; ++j) {
    if (t[static_cast<size_t>(j)].UseCount != 0)
      t[static_cast<size_t>(j - shift[static_cast<size_t>(j)])] = t[static_cast<size_t>(j)];
  }
  t.resize(static_cast<size_t>(n - removed + 1));
}

void MoveSelected2DEntities(double dx, double dy) {
  if (!g.Scene.Drawing2D) return;
  g.Scene.Drawing2D->MoveGeometry2D(true, static_cast<float>(dx), static_cast<float>(dy));
}

}  // namespace vx
