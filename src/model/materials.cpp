#include "model/materials.h"

#include "model/exact_hash.h"
#include "model/globals.h"
#include "model/mesh_build.h"
#include "model/parallel.h"
#include "model/strips.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace vx {

int ColorHash(float red, float green, float blue) {
  double s = static_cast<double>(red) * 100001 + static_cast<double>(green) * 100103 +
             static_cast<double>(blue) * 100201;
  if (!std::isfinite(s)) return 1;
  while (s > 1e8) s /= 100;
  const long long n = std::llrint(s) % 9972;
  return static_cast<int>(n < 0 ? -n : n) + 1;
}

namespace {

// Colour numbers by exact components; finds what a walk of the original buckets finds.
TExactHashTable<TPointKey, int>& ColorTable() {
  static TExactHashTable<TPointKey, int> table(64);
  return table;
}

}  // namespace

void InitColorHash() { ColorTable().Reset(64); }

void FreeColorHash() { ColorTable().Reset(16); }

int AddImportMaterial(float red, float green, float blue) {
  TSceneMaterial m;
  m.Red = red;
  m.Green = green;
  m.Blue = blue;
  m.Alpha = 1.0f;
  g.Load.ImportColors.push_back(m);
  const int number = static_cast<int>(g.Load.ImportColors.size());
  ColorTable().FindOrInsert({red, green, blue}, number);
  return number;
}

int GetImportColorIndex(float red, float green, float blue) {
  if (red < 0 || green < 0 || blue < 0) {
    red = 0.7f;
    green = 0.825f;
    blue = 0.825f;
  }
  if (const int* found = ColorTable().Find({red, green, blue})) {
    // The table may outlive a cleared ImportColors; trust it only when the entry agrees.
    if (ImportColorEquals(*found, red, green, blue)) return *found;
  }
  return AddImportMaterial(red, green, blue);
}

void MergeImportColors() {
  const int n = static_cast<int>(g.Load.ImportColors.size());
  g.Scene.Materials.resize(g.Scene.MaterialCount + n + 2);
  for (int k = 1; k <= n; ++k) {
    TSceneMaterial& m = g.Scene.Materials[g.Scene.MaterialCount + k];
    m = TSceneMaterial();
    m.Red = g.Load.ImportColors[k - 1].Red;
    m.Green = g.Load.ImportColors[k - 1].Green;
    m.Blue = g.Load.ImportColors[k - 1].Blue;
    m.Alpha = 1.0f;
  }
  g.Scene.MaterialCount += n;
  g.Load.ImportColors.clear();
}

bool ImportColorEquals(int index, float red, float green, float blue) {
  if (index < 1 || index > static_cast<int>(g.Load.ImportColors.size())) return false;
  const TSceneMaterial& m = g.Load.ImportColors[index - 1];
  return m.Red == red && m.Green == green && m.Blue == blue;
}

bool SameMaterialColor(int a, int b) {
  if (a == b) return true;
  if (a < 1 || b < 1 || a > g.Scene.MaterialCount || b > g.Scene.MaterialCount) return false;
  const TSceneMaterial& ma = g.Scene.Materials[a];
  const TSceneMaterial& mb = g.Scene.Materials[b];
  return ma.Red == mb.Red && ma.Green == mb.Green && ma.Blue == mb.Blue;
}

int AddMaterial(float red, float green, float blue, float alpha) {
  ++g.Scene.MaterialCount;
  if (static_cast<int>(g.Scene.Materials.size()) < g.Scene.MaterialCount + 1)
    g.Scene.Materials.resize(g.Scene.MaterialCount + 1);
  TSceneMaterial& m = g.Scene.Materials[g.Scene.MaterialCount];
  m = TSceneMaterial();
  m.Red = red;
  m.Green = green;
  m.Blue = blue;
  m.Alpha = alpha;
  return g.Scene.MaterialCount;
}

void CompactMaterials() {
  const int count = g.Scene.MaterialCount;
  if (count <= 0) {
    g.Scene.MaterialCount = 0;
    g.Scene.Materials.resize(1);
    return;
  }
  if (static_cast<int>(g.Scene.Materials.size()) < count + 1) g.Scene.Materials.resize(count + 1);
  for (int m = 1; m <= count; ++m) g.Scene.Materials[m].UseCount = 0;
  auto each_shell = [](auto&& fn) {
    for (int f = 1; f <= g.Scene.FileCount; ++f)
      for (int s = 1; s <= g.Scene.Files[f].ShellCount; ++s) fn(g.Scene.Files[f].Shells[s]);
  };
  // The facets of a large shell are counted on all cores, each part into a table of its own (a
  // shared one would have every thread meet at the one colour most facets use).
  const size_t table = static_cast<size_t>(count) + 1;
  std::vector<int32_t> partial;
  each_shell([&](TShell& shell) {
    const size_t parts = shell.FacetCount < static_cast<int32_t>(kParallelThreshold) ||
                                 table > (size_t{1} << 16) || ParallelWorkers() < 2
                             ? 1
                             : static_cast<size_t>(ParallelWorkers());
    if (parts == 1) {
      for (TFacet* f = shell.Facets; f; f = f->Next)
        if (f->Material >= 1 && f->Material <= count) ++g.Scene.Materials[f->Material].UseCount;
      return;
    }
    const TFacetArray facets = ShellFacetArray(shell);
    partial.assign(parts * table, 0);
    ParallelFor(
        parts,
        [&](size_t p) {
          int32_t* use = &partial[p * table];
          for (size_t i = facets.size() * p / parts; i < facets.size() * (p + 1) / parts; ++i) {
            const int32_t m = facets[i]->Material;
            if (m >= 1 && m <= count) ++use[m];
          }
        },
        2);
    for (size_t p = 0; p < parts; ++p)
      for (int m = 1; m <= count; ++m) g.Scene.Materials[m].UseCount += partial[p * table + m];
  });

  // shift[m]: number of unused materials below m.
  std::vector<int> shift(count + 1, 0);
  int removed = 0;
  for (int m = 1; m <= count; ++m) {
    shift[m] = removed;
    if (g.Scene.Materials[m].UseCount == 0) ++removed;
  }
  auto renumber = [&](int32_t& material) {
    if (material >= 1 && material <= count) material -= shift[material];
  };
  each_shell([&](TShell& shell) {
    MarkShellDisplayChanged(shell);
    if (removed == 0) return;  // every number stays
    const TFacetArray facets = ShellFacetArray(shell);
    ParallelFor(facets.size(), [&](size_t i) { renumber(facets[i]->Material); });
    for (TMeshEdge* e = shell.FeatureEdges; e; e = e->Next) renumber(e->Material);
    for (TMeshEdge* e = shell.CreaseEdges; e; e = e->Next) renumber(e->Material);
    if (!shell.Strips.empty()) {
      const int strips = shell.Strips[0].Count;
      size_t unit = 1;
      for (int i = 0; i < strips && unit < shell.Strips.size(); ++i) {
        TStripUnit& header = shell.Strips[unit];
        renumber(header.Material);
        unit += 1 + static_cast<size_t>(header.Count);
      }
    }
  });
  for (int m = 2; m <= count; ++m) {
    if (shift[m] > 0) g.Scene.Materials[m - shift[m]] = g.Scene.Materials[m];
  }
  g.Scene.MaterialCount = count - removed;
  g.Scene.Materials.resize(g.Scene.MaterialCount + 1);
}

}  // namespace vx
