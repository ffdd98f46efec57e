// Smoothing normals: the result must equal a plain rendering of the rule over the 49999-bucket
// point hash bit for bit; reset, kinds, cancel and progress as the user sees them.
#include "model/smoothing.h"

#include "model/facet_fields.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/mesh_build.h"
#include "model/services.h"
#include "support/scene_check.h"

#include "support/mesh_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace vx {
namespace {

struct SceneTri {
  TVector3 A, B, C;
};

TVector3 P(float x, float y, float z) { return {x, y, z}; }

int AddFile(const std::vector<SceneTri>& tris) {
  const int f = ++g.Scene.FileCount;
  g.Scene.Files.resize(f + 1);
  InitVertexHash();
  for (const SceneTri& t : tris) test::AddRawTriangle(f, {t.A, t.B, t.C}, 1);
  FreeVertexHash();
  BuildMesh(f);
  return f;
}

// A bumpy closed-ish surface: a height field over a grid, plus a second body that touches it at
// a corner point (its vertex there is another record at the same position).
std::vector<SceneTri> BumpyTris(uint32_t seed, int w, int h) {
  // The distribution's values may differ between standard libraries. That does no harm, because
  // the tests compare results for the same list and expect no fixed heights.
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> z(-0.4f, 0.4f);
  std::vector<std::vector<float>> height(w + 1, std::vector<float>(h + 1));
  // About a third of the grid points lie at exactly 0, so level neighbours with equal normals turn
  // up among the bumps.
  for (auto& col : height)
    for (float& v : col) v = (rng() % 3 == 0) ? 0.0f : z(rng);
  auto at = [&](int x, int y) {
    return P(static_cast<float>(x), static_cast<float>(y), height[x][y]);
  };
  std::vector<SceneTri> v;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (rng() & 1) {
        v.push_back({at(x, y), at(x + 1, y), at(x + 1, y + 1)});
        v.push_back({at(x, y), at(x + 1, y + 1), at(x, y + 1)});
      } else {
        v.push_back({at(x, y), at(x + 1, y), at(x, y + 1)});
        v.push_back({at(x + 1, y), at(x + 1, y + 1), at(x, y + 1)});
      }
    }
  }
  const TVector3 o = at(0, 0);
  v.push_back({o, P(o.X - 1, o.Y, o.Z + 0.5f), P(o.X, o.Y - 1, o.Z + 0.2f)});
  v.push_back({o, P(o.X, o.Y - 1, o.Z + 0.2f), P(o.X - 1, o.Y - 1, o.Z)});
  return v;
}

// Shells go in rising order and facets in list order. Two files built from the same triangles are
// thus walked alike, which lets the tests pair their facets by index.
void ForEachFacet(int f, const std::function<void(TFacet&)>& fn) {
  TFileSet& file = g.Scene.Files[f];
  for (int s = 1; s <= file.ShellCount; ++s)
    for (TFacet* x = file.Shells[s].Facets; x; x = x->Next) fn(*x);
}

// Angles from a cosine, as the kernel defines them for unit normals.
float ReferenceAngle(const TVector3& a, const TVector3& b) {
  double c = static_cast<double>(a.X) * b.X + static_cast<double>(a.Y) * b.Y +
             static_cast<double>(a.Z) * b.Z;
  // Equal normals are set to a cosine of exactly 1. Rounded unit vectors can give a product such
  // as 0.99999994, which would read as about 0.02 degrees instead of 0.
  if (a.X == b.X && a.Y == b.Y && a.Z == b.Z) c = 1;
  if (a.X == -b.X && a.Y == -b.Y && a.Z == -b.Z) c = -1;
  if (c > 1) c = 1;
  if (c >= 0) return static_cast<float>(std::acos(c) * 57.295779513);
  if (c < -1) c = -1;
  // Obtuse angles are taken from the half turn: a cosine of -0.5 gives 180 - 60 = 120 degrees. The
  // operations are kept in this order because the results are compared bit for bit.
  return static_cast<float>((std::numbers::pi - std::acos(std::fabs(c))) * 57.295779513);
}

// The rule as written: chained buckets of PointHash(vertex, 49999), each walked in full.
void ReferenceSmooth(int f, bool force) {
  const int kBuckets = 49999;
  std::vector<std::vector<std::pair<const TVertex*, const TFacet*>>> bucket(kBuckets);
  auto takes = [force](const TFacet& x) {
    return x.NormalKind == 1 || x.NormalKind == 6 || (force && x.NormalKind == 4);
  };
  // The first pass fills the buckets completely before any facet is averaged, as each corner needs
  // all its neighbours. Facets smoothed earlier go back to kind 1 here. The filling order is also
  // the order of the later sums, and float sums depend on it.
  ForEachFacet(f, [&](TFacet& x) {
    if (!takes(x)) return;
    x.NormalKind = 1;
    for (const TVertex* v : x.Vertex)
      bucket[PointHash(VertexPosition(*v), kBuckets)].push_back({v, &x});
  });
  ForEachFacet(f, [&](TFacet& x) {
    if (x.NormalKind != 1 && x.NormalKind != 6) return;
    TVector3 corner[3];
    for (int k = 0; k < 3; ++k) {
      TVector3 sum = P(0, 0, 0);
      for (auto [v, other] : bucket[PointHash(VertexPosition(*x.Vertex[k]), kBuckets)]) {
        // A bucket can hold different points with the same hash, and also other vertex records at
        // the same position. Comparing the pointers leaves both out, so bodies that only touch are
        // not smoothed into each other.
        if (v != x.Vertex[k]) continue;
        // An angle equal to the limit still counts. The facet meets itself in the bucket at angle
        // 0, so one without close neighbours also becomes kind 6, with its own normal at the
        // corners.
        if (!(ReferenceAngle(other->Normal, x.Normal) <= g.Settings.Smooth_Angle)) continue;
        sum = sum + other->Normal;
        x.NormalKind = 6;
      }
      VectorNormalize(sum, corner[k]);
    }
    SetCornerNormals(x, corner[0], corner[1], corner[2]);
  });
}

struct FacetState {
  uint8_t Kind;
  float Corner[9];
};

std::vector<FacetState> Snapshot(int f) {
  std::vector<FacetState> out;
  ForEachFacet(f, [&](TFacet& x) {
    FacetState s{x.NormalKind, {}};
    // The 12 bytes are the three floats of a normal. Copying them raw keeps differences that a
    // float comparison would hide, such as 0 against -0.
    for (int k = 0; k < 3; ++k) std::memcpy(s.Corner + 3 * k, &CornerNormalOf(x, k), 12);
    out.push_back(s);
  });
  return out;
}

// Mixed kinds: 2 and 4 keep their own corner normals unless taken.
void MixKinds(int f, uint32_t seed) {
  // The same seed gives the same kinds to two files built from one list, since both are walked in
  // the same order. Half of the table entries are flat.
  std::mt19937 rng(seed);
  ForEachFacet(f, [&](TFacet& x) {
    const uint8_t kinds[] = {1, 1, 1, 6, 2, 4};
    x.NormalKind = kinds[rng() % 6];
    if (x.NormalKind == 2 || x.NormalKind == 4) SetCornerNormal(x, 1, P(0.6f, 0.8f, 0));
  });
}

// Also keeps the state of the busy lamp and the progress bar.
// Times the smooth display was ticked: the run sets the check and tells the window.
int smooth_ticks = 0;

struct LampHooks : TScriptedHooks {
  bool Busy = false;
  // The start value -1 tells a bar that was never set from one put back to 0.
  int ProgressPosition = -1;
  // The flag is cleared after counting, so a later notice without a new tick is not counted again.
  void UiStateChanged() override {
    if (g.UiState.Display.Smooth) ++smooth_ticks;
    g.UiState.Display.Smooth = false;
  }
  void StatusBusy() override { Busy = true; }
  void StatusReady() override { Busy = false; }
  void ProgressSet(int pos) override { ProgressPosition = pos; }
};

class Smoothing : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    SetUiHooks(&hooks);
    g.UiState.Display.Smooth = false;
    smooth_ticks = 0;
  }
  void TearDown() override {
    SetUiHooks(nullptr);
    ResetProgramState();
  }
  LampHooks hooks;
};

TEST_F(Smoothing, SameResultAsTheBucketWalkBitForBit) {
  for (uint32_t seed = 1; seed <= 24; ++seed) {
    const float angles[] = {5, 20, 45, 90};
    // The four limits and the forcing run with different periods, 4 and 3, so the 24 seeds go
    // through each of the 12 pairs twice.
    const float angle = angles[seed % 4];
    const bool force = seed % 3 == 0;
    SCOPED_TRACE("seed " + std::to_string(seed) + " angle " + std::to_string(angle) +
                 (force ? " forced" : ""));
    ResetProgramState();
    g.Settings.Smooth_Angle = angle;
    const auto tris = BumpyTris(seed, 3 + seed % 11, 2 + seed % 7);
    // Both files come from one list and get the same kinds, so any difference between them is due
    // to the smoothing alone.
    const int mine = AddFile(tris);
    const int ref = AddFile(tris);
    MixKinds(mine, seed);
    MixKinds(ref, seed);
    ASSERT_TRUE(CalcFileSmoothNormals(mine, force));
    ReferenceSmooth(ref, force);
    const auto a = Snapshot(mine), b = Snapshot(ref);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].Kind, b[i].Kind) << "facet " << i;
      EXPECT_EQ(std::memcmp(a[i].Corner, b[i].Corner, sizeof a[i].Corner), 0) << "facet " << i;
    }
    EXPECT_SCENE_SOUND(mine);
    if (HasFailure()) break;
  }
}

TEST_F(Smoothing, KindsTakingPartAndTheResetToFlat) {
  // Two facets folded by 40 degrees over a shared edge, the first one of the given kind.
  struct Row {
    const char* name;
    float fold;
    float angle;
    uint8_t kind;
    bool force;
    uint8_t want_kind;
    bool keeps_own;  // keeps its own corner normals
    bool averaged;   // shared corners averaged with the neighbour
  };
  const Row rows[] = {
      {"angle 0: flat stays flat", 40, 0, 1, false, 1, false, false},
      {"angle 0: smoothed becomes flat", 40, 0, 6, false, 1, false, false},
      {"angle 0: forced kind kept", 40, 0, 4, false, 4, true, false},
      {"angle 0, forced: forced kind becomes flat", 40, 0, 4, true, 1, false, false},
      {"angle 0: corner normals of the file kept", 40, 0, 2, false, 2, true, false},
      {"angle 50: flat facets averaged", 40, 50, 1, false, 6, false, true},
      {"angle 30: below the fold, each keeps its normal", 40, 30, 1, false, 6, false, false},
      {"angle 50: forced kind kept", 40, 50, 4, false, 4, true, false},
      {"angle 50, forced: forced kind averaged", 40, 50, 4, true, 6, false, true},
      {"a fold of exactly the smoothing angle is smoothed", 90, 90, 1, false, 6, false, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ResetProgramState();
    g.Settings.Smooth_Angle = r.angle;
    // For 90 degrees sine and cosine are given exactly. The rounded cosine of pi / 2 is not quite
    // 0, which would move the fold off the limit that the last row tests.
    const float c = r.fold == 90 ? 0.0f : std::cos(r.fold * std::numbers::pi_v<float> / 180);
    const float s = r.fold == 90 ? 1.0f : std::sin(r.fold * std::numbers::pi_v<float> / 180);
    const int f = AddFile(
        {{P(0, 0, 0), P(1, 0, 0), P(0.5f, 1, 0)}, {P(1, 0, 0), P(0, 0, 0), P(0.5f, -c, s)}});
    TFacet* a = g.Scene.Files[f].Shells[1].Facets;
    TFacet* b = a->Next;
    // This direction is neither facet's normal nor their average, so it shows whether the facet's
    // corner normals were kept or replaced.
    const TVector3 own = P(0.6f, 0.8f, 0);
    a->NormalKind = r.kind;
    SetCornerNormals(*a, own, own, own);
    CalcSmoothNormals(f, r.force);
    EXPECT_EQ(a->NormalKind, r.want_kind);
    if (r.want_kind == kFacetFlat) {
      EXPECT_EQ(a->CornerNormals, 0u) << "the entry went back";
    }
    if (r.keeps_own) {
      EXPECT_TRUE(PointsEqual(CornerNormalOf(*a, 0), own));
      continue;
    }
    // The expected average is the normalized sum of both facet normals; for a fold of 40 degrees
    // it leans 20 degrees from each.
    TVector3 sum = a->Normal + b->Normal, mid;
    VectorNormalize(sum, mid);
    const TVector3 want0 = r.averaged ? mid : a->Normal;  // corner 0 lies on the shared edge
    EXPECT_NEAR(CornerNormalOf(*a, 0).X, want0.X, 1e-6);
    EXPECT_NEAR(CornerNormalOf(*a, 0).Y, want0.Y, 1e-6);
    EXPECT_NEAR(CornerNormalOf(*a, 0).Z, want0.Z, 1e-6);
    EXPECT_TRUE(PointsEqual(CornerNormalOf(*a, 2), a->Normal)) << "the far corner has no neighbour";
  }
}

TEST_F(Smoothing, EscAsksAndYesLeavesTheFileFlat) {
  g.Settings.Smooth_Angle = 60;
  const int f = AddFile(BumpyTris(3, 6, 6));
  MixKinds(f, 3);
  // The facets already of kind 6 get a corner normal of their own, so the check below can tell
  // that the reset really removed it.
  ForEachFacet(f, [](TFacet& x) {
    if (x.NormalKind == 6) SetCornerNormal(x, 0, P(1, 0, 0));
  });
  const auto before = Snapshot(f);
  hooks.EscPresses = 2;  // the first is an old press, cleared when the run starts
  hooks.Answers = {mrYes};
  CalcSmoothNormals(f, false);
  ASSERT_EQ(hooks.Messages.size(), 1u);
  EXPECT_EQ(hooks.Messages[0].Text, "Cancel smoothing?");
  EXPECT_EQ(hooks.Messages[0].Type, TMsgDlgType::Confirmation);
  EXPECT_EQ(hooks.Messages[0].Buttons, static_cast<uint32_t>(mbYes | mbNo));
  EXPECT_EQ(smooth_ticks, 0) << "the smooth display is left as it was";
  EXPECT_FALSE(hooks.Busy) << "a cancelled run leaves the lamp ready";
  EXPECT_EQ(hooks.ProgressPosition, 0);
  size_t i = 0;
  ForEachFacet(f, [&](TFacet& x) {
    // The index moves on here, so the same facet's record is before[i - 1] further down. Kinds 1
    // and 6 have to end flat; 2 and 4 keep kind and corner normals to the bit.
    const uint8_t old_kind = before[i++].Kind;
    if (old_kind == 1 || old_kind == 6) {
      EXPECT_EQ(x.NormalKind, 1);
      for (int k = 0; k < 3; ++k) EXPECT_TRUE(PointsEqual(CornerNormalOf(x, k), x.Normal));
    } else {
      EXPECT_EQ(x.NormalKind, old_kind);
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(std::memcmp(&CornerNormalOf(x, k), before[i - 1].Corner + 3 * k, 12), 0);
    }
  });
  EXPECT_NE(
      std::find(hooks.StatusTexts.begin(), hooks.StatusTexts.end(), "Reset smooth Information"),
      hooks.StatusTexts.end());
  EXPECT_EQ(hooks.StatusTexts.back(), "");
}

TEST_F(Smoothing, EscAnsweredNoGoesOnAsIfNothingHappened) {
  g.Settings.Smooth_Angle = 35;
  const auto tris = BumpyTris(5, 7, 5);
  const int asked = AddFile(tris);
  const int quiet = AddFile(tris);
  hooks.EscPresses = 1;
  CalcSmoothNormals(asked, false);
  EXPECT_TRUE(hooks.Messages.empty()) << "an Esc from before the run asks nothing";
  hooks.EscPresses = 0;
  // A fresh press during the run: answered No.
  struct Later : LampHooks {
    int queries = 0;
    // Only the tenth query reports a press. It comes after the query that clears old presses at
    // the start, so it falls into the run itself.
    bool EscPressedSinceLastQuery() override { return ++queries == 10; }
  } later;
  later.Answers = {mrNo};
  SetUiHooks(&later);
  CalcSmoothNormals(asked, false);
  ASSERT_EQ(later.Messages.size(), 1u);
  // `later` is a local object, so the fixture's hooks are put back before it goes out of scope.
  SetUiHooks(&hooks);
  CalcSmoothNormals(quiet, false);
  // Two runs on the first file and one on the second. The counter is a global, so it adds up
  // across both hook objects.
  EXPECT_EQ(smooth_ticks, 3);
  // The first file was smoothed twice and the second once. They still have to match, because each
  // run averages the facet normals and not the corner normals of the run before.
  const auto a = Snapshot(asked), b = Snapshot(quiet);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].Kind, b[i].Kind);
    EXPECT_EQ(std::memcmp(a[i].Corner, b[i].Corner, sizeof a[i].Corner), 0) << "facet " << i;
  }
}

TEST_F(Smoothing, ProgressStepsEveryFivePercent) {
  // 100 facets: steps after facets 6, 11, ..., 96 (strictly above 5, 10, ..., 95 percent).
  for (float angle : {0.0f, 30.0f}) {
    SCOPED_TRACE(angle);
    ResetProgramState();
    // The hooks live through both rounds, so the count is set back by hand. Angle 0 only resets
    // facets to flat, yet it has to report the same steps.
    hooks.ProgressSteps = 0;
    g.Settings.Smooth_Angle = angle;
    const int f = AddFile(BumpyTris(9, 7, 7));  // 98 + 2 facets
    ASSERT_EQ(g.Scene.Files[f].FacetTotal, 100);
    CalcSmoothNormals(f, false);
    EXPECT_EQ(hooks.ProgressSteps, 19);
  }
}

TEST_F(Smoothing, AllFilesAndBadIndices) {
  g.Settings.Smooth_Angle = 30;
  const int f1 = AddFile(BumpyTris(1, 3, 3));
  const int f2 = AddFile(BumpyTris(2, 3, 3));
  // File index 0 stands for all files. Facets without a neighbour within the limit become kind 6
  // as well, so the check can ask it of each facet.
  CalcSmoothNormals(0, false);
  ForEachFacet(f1, [](TFacet& x) { EXPECT_EQ(x.NormalKind, 6); });
  ForEachFacet(f2, [](TFacet& x) { EXPECT_EQ(x.NormalKind, 6); });
  // An index without a file gives true, the same answer as a run that was not cancelled.
  EXPECT_TRUE(CalcFileSmoothNormals(9, false));
  EXPECT_TRUE(CalcFileSmoothNormals(-2, false));
  CalcSmoothNormals(9, false);
  EXPECT_EQ(hooks.StatusTexts.back(), "");
}

}  // namespace
}  // namespace vx
