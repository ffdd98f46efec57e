#include "model/facet_fields.h"

#include "model/corner_normal_table.h"

#include "mesh_fixture.h"
#include "model/globals.h"
#include "model/scene_free.h"
#include "model/shell_copy.h"
#include "model/smoothing.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <set>

namespace vx {
namespace {

using test::AddLoadedFile;
using test::Tetra;

bool Same(const TVector3& a, const TVector3& b) { return a.X == b.X && a.Y == b.Y && a.Z == b.Z; }

class FacetFields : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }
  void TearDown() override { ResetProgramState(); }
};

TEST_F(FacetFields, RecordHoldsNoCornerNormals) {
  if (sizeof(void*) != 8) GTEST_SKIP() << "the size is given for 64-bit builds";
  EXPECT_EQ(sizeof(TFacet), 96u);
}

TEST_F(FacetFields, CornersFollowTheKindAndTheEntry) {
  const TVector3 n{0, 0, 1}, a{1, 0, 0}, b{0, 1, 0}, c{0.6f, 0.8f, 0};
  struct Row {
    const char* name;
    uint8_t kind;
    bool set_all;  // SetCornerNormals(a, b, c)
    int set_one;   // SetCornerNormal(k, c), -1 none
    TVector3 want[3];
  } rows[] = {
      {"flat, nothing stored", kFacetFlat, false, -1, {n, n, n}},
      {"flat with stored normals sends Normal", kFacetFlat, true, -1, {n, n, n}},
      {"corner normals, none stored", kFacetCornerNormals, false, -1, {n, n, n}},
      {"corner normals stored", kFacetCornerNormals, true, -1, {a, b, c}},
      {"one corner set starts from Normal", kFacetForcedSmooth, false, 1, {n, c, n}},
      {"one corner over stored ones", kFacetSmoothed, true, 0, {c, b, c}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TFacet* f = gPools.Facets.Alloc();
    f->Normal = n;
    f->NormalKind = r.kind;
    if (r.set_all) SetCornerNormals(*f, a, b, c);
    if (r.set_one >= 0) SetCornerNormal(*f, r.set_one, c);
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(Same(CornerNormalOf(*f, k), r.want[k])) << k;
    EXPECT_EQ(f->CornerNormals != 0, r.set_all || r.set_one >= 0);
    gPools.Facets.Free(f);
  }
  EXPECT_EQ(gPools.CornerNormals.LiveCount(), 0u) << "a freed facet gives its entry back";
}

TEST_F(FacetFields, StoredNormalsComeBackWhenTheKindTurnsSmooth) {
  TFacet* f = gPools.Facets.Alloc();
  f->Normal = {0, 0, 1};
  f->NormalKind = kFacetFlat;
  SetCornerNormals(*f, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});
  EXPECT_TRUE(Same(CornerNormalOf(*f, 2), f->Normal));
  f->NormalKind = kFacetCornerNormals;
  EXPECT_TRUE(Same(CornerNormalOf(*f, 2), TVector3{0, 0, -1}));
  // A flat facet's corners are its Normal, however that changes.
  f->NormalKind = kFacetFlat;
  f->Normal = {1, 0, 0};
  EXPECT_TRUE(Same(CornerNormalOf(*f, 0), TVector3{1, 0, 0}));
  ClearCornerNormals(*f);
  f->NormalKind = kFacetCornerNormals;
  EXPECT_TRUE(Same(CornerNormalOf(*f, 1), f->Normal));
  EXPECT_EQ(gPools.CornerNormals.LiveCount(), 0u);
}

TEST_F(FacetFields, EntriesKeepTheirPlaceAndNumbersComeBack) {
  // Strip streams point at the normals: growing the table never moves a live entry.
  std::vector<TFacet*> facets;
  std::vector<const TVector3*> where;
  for (int i = 0; i < 10000; ++i) {
    TFacet* f = gPools.Facets.Alloc();
    f->NormalKind = kFacetCornerNormals;
    const float x = static_cast<float>(i);
    SetCornerNormals(*f, {x, 0, 0}, {0, x, 0}, {0, 0, x});
    facets.push_back(f);
    where.push_back(&CornerNormalOf(*f, 1));
  }
  std::set<uint32_t> numbers;
  for (size_t i = 0; i < facets.size(); ++i) {
    EXPECT_EQ(&CornerNormalOf(*facets[i], 1), where[i]);
    EXPECT_EQ(CornerNormalOf(*facets[i], 1).Y, static_cast<float>(i));
    numbers.insert(facets[i]->CornerNormals);
  }
  EXPECT_EQ(numbers.size(), facets.size()) << "every facet has an entry of its own";
  const uint32_t freed = facets[17]->CornerNormals;
  gPools.Facets.Free(facets[17]);
  TFacet* again = gPools.Facets.Alloc();
  EXPECT_EQ(again->CornerNormals, 0u) << "a new facet starts without an entry";
  again->NormalKind = kFacetCornerNormals;
  SetCornerNormal(*again, 0, {1, 1, 0});
  EXPECT_EQ(again->CornerNormals, freed);
  EXPECT_EQ(gPools.CornerNormals.LiveCount(), facets.size());
}

TEST_F(FacetFields, CopyFacetGivesTheCopyItsOwnEntry) {
  TFacet* f = gPools.Facets.Alloc();
  f->NormalKind = kFacetCornerNormals;
  f->Material = 3;
  f->Normal = {0, 0, 1};
  SetCornerNormals(*f, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  TFacet* c = gPools.Facets.Alloc();
  CopyFacet(*c, *f);
  EXPECT_EQ(c->Material, 3);
  EXPECT_NE(c->CornerNormals, f->CornerNormals);
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(Same(CornerNormalOf(*c, k), CornerNormalOf(*f, k)));
  SetCornerNormal(*c, 0, {0, -1, 0});
  EXPECT_TRUE(Same(CornerNormalOf(*f, 0), TVector3{1, 0, 0})) << "the original keeps its own";
  gPools.Facets.Free(f);
  EXPECT_TRUE(Same(CornerNormalOf(*c, 1), TVector3{0, 1, 0}));
  TFacet* flat = gPools.Facets.Alloc();
  flat->NormalKind = kFacetFlat;
  CopyFacet(*c, *flat);
  EXPECT_EQ(c->CornerNormals, 0u) << "copying a facet without an entry drops the copy's";
  EXPECT_EQ(gPools.CornerNormals.LiveCount(), 0u);
}

// The table as it was before it shared equal normals: three normals of its own per entry.
class TOwnNormals {
 public:
  uint32_t Add(const TVector3& a, const TVector3& b, const TVector3& c) {
    uint32_t entry;
    if (!free_.empty()) {
      entry = free_.back();
      free_.pop_back();
    } else {
      entries_.emplace_back();
      entry = static_cast<uint32_t>(entries_.size());
    }
    entries_[entry - 1] = {a, b, c};
    ++live_;
    return entry;
  }
  void Free(uint32_t entry) {
    free_.push_back(entry);
    --live_;
  }
  std::array<TVector3, 3>& At(uint32_t entry) { return entries_[entry - 1]; }
  size_t LiveCount() const { return live_; }

 private:
  std::vector<std::array<TVector3, 3>> entries_;
  std::vector<uint32_t> free_;
  size_t live_ = 0;
};

bool SameBits(const TVector3& a, const TVector3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Every entry of the shared table reads as the entry of a table that keeps three normals of its
// own, bit for bit, through a long run of adding, setting, swapping, sharing and freeing with
// normals that are often equal (zeros of either sign and NaN among them); the normals of an entry
// stay where they are while it is not changed; the table keeps each distinct normal once.
TEST_F(FacetFields, SharedNormalsReadAsNormalsOfTheirOwn) {
  std::mt19937 rng(20261227);
  const TVector3 values[] = {{0, 0, 1},   {0, 0, -1}, {0, 0.6f, 0.8f}, {-0.0f, 0, 1},
                             {NAN, 0, 0}, {1, 0, 0},  {0.6f, 0.8f, 0}, {0, 1, 0}};
  auto some = [&]() {
    if (rng() % 4 == 0) {
      const float x = static_cast<float>(rng() % 1000) / 999.0f;
      return TVector3{x, std::sqrt(1 - x * x), 0};
    }
    return values[rng() % std::size(values)];
  };
  TCornerNormalTable shared;
  TOwnNormals own;
  std::map<uint32_t, uint32_t> live;  // shared entry -> own entry
  std::map<uint32_t, std::array<const TVector3*, 3>> where;
  for (int step = 0; step < 20000; ++step) {
    const int op = live.empty() ? 0 : static_cast<int>(rng() % 6);
    auto it = live.begin();
    if (!live.empty()) std::advance(it, rng() % live.size());
    uint32_t changed = 0;
    switch (op) {
      case 0: {
        const TVector3 a = some(), b = some(), c = some();
        const uint32_t e = shared.Add(a, b, c);
        ASSERT_EQ(live.count(e), 0u);
        live[e] = own.Add(a, b, c);
        changed = e;
        break;
      }
      case 1:
      case 2: {
        const int k = static_cast<int>(rng() % 3);
        const TVector3 n = rng() % 3 == 0 ? shared.Get(it->first, (k + 1) % 3) : some();
        own.At(it->second)[k] = n;
        shared.Set(it->first, k, n);
        changed = it->first;
        break;
      }
      case 3: {
        const int j = static_cast<int>(rng() % 3), k = (j + 1) % 3;
        shared.Swap(it->first, j, k);
        std::swap(own.At(it->second)[j], own.At(it->second)[k]);
        changed = it->first;
        break;
      }
      case 4: {
        const uint32_t e = shared.Share(it->first);
        const std::array<TVector3, 3> n = own.At(it->second);
        live[e] = own.Add(n[0], n[1], n[2]);
        changed = e;
        break;
      }
      case 5:
        shared.Free(it->first);
        own.Free(it->second);
        where.erase(it->first);
        live.erase(it);
        break;
    }
    if (changed) {
      for (int k = 0; k < 3; ++k) where[changed][k] = &shared.Get(changed, k);
    }
    if (step % 97 != 0 && step < 19990) continue;
    ASSERT_EQ(shared.LiveCount(), own.LiveCount());
    std::set<std::array<uint32_t, 3>> distinct;
    for (const auto& [e, o] : live) {
      for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(SameBits(shared.Get(e, k), own.At(o)[k])) << "step " << step;
        ASSERT_EQ(&shared.Get(e, k), where[e][k]) << "a normal moved";
        std::array<uint32_t, 3> bits;
        std::memcpy(bits.data(), &own.At(o)[k], sizeof(TVector3));
        distinct.insert(bits);
      }
    }
    ASSERT_EQ(shared.NormalCount(), distinct.size()) << "step " << step;
  }
}

TEST_F(FacetFields, TheSceneGivesEveryEntryBack) {
  // Smoothing gives every facet of a flat file corner normals; copies, cancelled smoothing and
  // freeing the scene give them all back.
  const int f = AddLoadedFile("a", Tetra(0));
  g.Settings.Smooth_Angle = 60;
  CalcSmoothNormals(f, false);
  TFacet* first = g.Scene.Files[f].Shells[1].Facets;
  ASSERT_EQ(first->NormalKind, kFacetSmoothed);
  EXPECT_EQ(gPools.CornerNormals.LiveCount(), 4u);
  ASSERT_GT(CopyShellOrFile(f, 1, "", "", false), 0);
  EXPECT_EQ(gPools.CornerNormals.LiveCount(), 8u);
  g.Settings.Smooth_Angle = 0;  // smoothing off makes every taken facet flat again
  CalcSmoothNormals(f, false);
  EXPECT_EQ(gPools.CornerNormals.LiveCount(), 0u);
  g.Settings.Smooth_Angle = 60;
  CalcSmoothNormals(f, false);
  ClearScene();
  EXPECT_EQ(gPools.CornerNormals.LiveCount(), 0u);
  // A reset that keeps the pools' memory forgets the entries with their facets.
  CalcSmoothNormals(AddLoadedFile("b", Tetra(0)), false);
  ASSERT_EQ(gPools.CornerNormals.LiveCount(), 4u);
  ResetProgramState(true);
  EXPECT_EQ(gPools.CornerNormals.LiveCount(), 0u);
  g.Settings.Smooth_Angle = 60;
  CalcSmoothNormals(AddLoadedFile("c", Tetra(0)), false);
  EXPECT_EQ(gPools.CornerNormals.LiveCount(), 4u);
}

}  // namespace
}  // namespace vx
