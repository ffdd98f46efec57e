#include "display/pick.h"

#include "display/pick_index.h"
#include "display/pick_modes.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/intersect.h"
#include "model/mesh_build.h"
#include "model/parallel.h"
#include "model/services.h"
#include "pick_scene.h"
#include "support/mesh_fixtures.h"
#include "support/scene_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace vx::test {
namespace {

// One shell of a scene: a box, in a file of its own.
struct TShellDesc {
  TVector3 lo, hi;
  bool open_top = false;  // the two triangles of the top face left out
  TVector3 shift{};       // own transformation (a translation)
  bool selected = false;
};

void BuildScene(const std::vector<TShellDesc>& descs) {
  for (const TShellDesc& desc : descs) {
    std::vector<TTriangle> t = Box(desc.lo, desc.hi);
    if (desc.open_top) {
      t.erase(std::remove_if(t.begin(), t.end(),
                             [&](const TTriangle& tri) {
                               return tri[0].Z == desc.hi.Z && tri[1].Z == desc.hi.Z &&
                                      tri[2].Z == desc.hi.Z;
                             }),
              t.end());
    }
    const int f = BuildTestMesh(t);
    EXPECT_SCENE_SOUND(f);
    TShell& shell = g.Scene.Files[f].Shells[1];
    if (desc.shift.X != 0 || desc.shift.Y != 0 || desc.shift.Z != 0) {
      shell.HasTransform = 1;
      CreateTranslationMatrix(desc.shift, shell.Transform);
    }
    shell.Selected = desc.selected;
  }
}

class Pick : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    SetUiHooks(&hooks_);
    SetUpTopView();
    g.Display.CurrentRenderState.BackfaceMode = TBackFaceChoice::None;
  }
  void TearDown() override {
    SetUiHooks(nullptr);
    SetPickIndexThreshold(256);
  }
  TScriptedHooks hooks_;
};

struct TRayRow {
  const char* name;
  std::vector<TShellDesc> scene;
  std::function<void()> setup;
  float x, y;  // world point under the mouse
  bool all_files;
  int file;            // expected file, 0 = nothing found
  float hit_z;         // expected hit height
  float normal_z;      // expected normal (always towards the viewer, +z)
  bool facet_is_null;  // a section-cap hit
};

void SectionRemovingAbove(float z) {
  // Kept side: N . P x side >= -D x side with side -1, so z <= -D is kept.
  TRenderState& r = g.Display.CurrentRenderState;
  r.SectionOn = 1;
  r.SideMode = TSectionSideMode::Side1;
  r.SectionSide = -1;
  r.SectionPlane[0] = 0;
  r.SectionPlane[1] = 0;
  r.SectionPlane[2] = 1;
  r.SectionPlane[3] = -z;
}

TEST_F(Pick, RaysOverSmallScenesFindWhatTheUserSees) {
  const std::vector<TShellDesc> two_boxes = {{{-1, -1, 0}, {1, 1, 1}}, {{-1, -1, 2}, {1, 1, 3}}};
  const std::vector<TTriangle> no_cap;
  const TRayRow rows[] = {
      {"plain viewing finds nothing", two_boxes, [] {}, 0.3f, 0.2f, false, 0, 0, 0, false},
      {"all files: the nearer of two overlapping shells", two_boxes, [] {}, 0.3f, 0.2f, true, 2, 3,
       1, false},
      {"element pick mode takes every file", two_boxes, [] { g.Pick.Modes.PickModeSelect = true; },
       0.3f, 0.2f, false, 2, 3, 1, false},
      {"beside both shells nothing", two_boxes, [] {}, 3.0f, 0.2f, true, 0, 0, 0, false},
      {"repair tool: only the current file", two_boxes,
       [] {
         g.UiState.RepairToolActive = true;
         g.Scene.CurrentFileIndex = 1;
       },
       0.3f, 0.2f, false, 1, 1, 1, false},
      {"open unselected shell: the click passes to the shell behind",
       {{{-1, -1, 0}, {1, 1, 1}}, {{-1, -1, 2}, {1, 1, 3}, true}},
       [] {},
       0.3f,
       0.2f,
       true,
       1,
       1,
       1,
       false},
      {"open selected shell: its inside is hit, normal flipped",
       {{{-1, -1, 0}, {1, 1, 1}}, {{-1, -1, 2}, {1, 1, 3}, true, {}, true}},
       [] {},
       0.3f,
       0.2f,
       true,
       2,
       2,
       1,
       false},
      {"back faces shown: the inside is hit",
       {{{-1, -1, 0}, {1, 1, 1}}, {{-1, -1, 2}, {1, 1, 3}, true}},
       [] { g.Display.CurrentRenderState.BackfaceMode = TBackFaceChoice::SameColor; },
       0.3f,
       0.2f,
       true,
       2,
       2,
       1,
       false},
      {"section removes the near half: the far wall behind the cut",
       {{{-1, -1, 0}, {1, 1, 2}}},
       [] { SectionRemovingAbove(1); },
       0.3f,
       0.2f,
       true,
       1,
       0,
       1,
       false},
      {"section keeps the near half: the top",
       {{{-1, -1, 0}, {1, 1, 2}}},
       [] {
         SectionRemovingAbove(1);
         g.Display.CurrentRenderState.SectionSide = 1;
         g.Display.CurrentRenderState.SectionPlane[3] = -1;
       },
       0.3f,
       0.2f,
       true,
       1,
       2,
       1,
       false},
      {"shell excluded from the section keeps its top",
       {{{-1, -1, 0}, {1, 1, 2}}},
       [] {
         SectionRemovingAbove(1);
         g.Scene.Files[1].Shells[1].SectionFlags = 1;
       },
       0.3f,
       0.2f,
       true,
       1,
       2,
       1,
       false},
      {"section only shown: nothing",
       {{{-1, -1, 0}, {1, 1, 2}}},
       [] {
         SectionRemovingAbove(1);
         g.Display.CurrentRenderState.SideMode = TSectionSideMode::SectionOnly;
       },
       0.3f,
       0.2f,
       true,
       0,
       0,
       0,
       false},
      {"filled cap in the cut is hit before the far wall",
       {{{-1, -1, 0}, {1, 1, 2}}},
       [] {
         SectionRemovingAbove(1);
         g.Display.CurrentRenderState.SectionClose = 1;
         TShell& s = g.Scene.Files[1].Shells[1];
         s.SectionCap = {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
         s.SectionCapCount = 6;
       },
       0.3f,
       0.2f,
       true,
       1,
       1,
       1,
       true},
      {"cap count shorter than the corners: only what it names",
       {{{-1, -1, 0}, {1, 1, 2}}},
       [] {
         SectionRemovingAbove(1);
         g.Display.CurrentRenderState.SectionClose = 1;
         TShell& s = g.Scene.Files[1].Shells[1];
         s.SectionCap = {{-1, -1, 1}, {1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}};
         s.SectionCapCount = 3;  // (0.3, 0.2) lies in the second triangle
       },
       0.3f,
       0.2f,
       true,
       1,
       0,
       1,
       false},
      {"transformed shell under explode is picked where it is drawn",
       {{{-1, -1, 0}, {1, 1, 1}, false, {5, 0, 0}}},
       [] { g.Display.CurrentRenderState.ExplodeShown = 1; },
       5.3f,
       0.2f,
       true,
       1,
       1,
       1,
       false},
      {"transformed shell without explode stays in place",
       {{{-1, -1, 0}, {1, 1, 1}, false, {5, 0, 0}}},
       [] {},
       5.3f,
       0.2f,
       true,
       0,
       0,
       0,
       false},
      {"equal distances: the first file wins",
       {{{-1, -1, 0}, {1, 1, 1}}, {{-1, -1, 0}, {1, 1, 1}}},
       [] {},
       0.3f,
       0.2f,
       true,
       1,
       1,
       1,
       false},
  };
  for (int index_on = 0; index_on < 2; ++index_on) {
    for (const TRayRow& r : rows) {
      SCOPED_TRACE(std::string(r.name) + (index_on ? " (index)" : " (walk)"));
      ResetProgramState();
      SetUpTopView();
      g.Display.CurrentRenderState.BackfaceMode = TBackFaceChoice::None;
      SetPickIndexThreshold(index_on ? 0 : INT_MAX);
      BuildScene(r.scene);
      r.setup();
      const TMouse m = MouseAt(r.x, r.y);
      TVector3 hit{9, 9, 9}, normal{9, 9, 9};
      TFacet* facet = nullptr;
      int file = -1, shell = -1;
      const bool found =
          PickFacet(m.X, m.Y, hit, normal, facet, file, shell, r.all_files, true, false);
      ASSERT_EQ(found, r.file != 0);
      if (!found) {
        EXPECT_EQ(file, -1);
        EXPECT_EQ(hit.X, 9);
        continue;
      }
      EXPECT_EQ(file, r.file);
      EXPECT_EQ(shell, 1);
      EXPECT_NEAR(hit.X, r.x, 1e-4);
      EXPECT_NEAR(hit.Y, r.y, 1e-4);
      EXPECT_NEAR(hit.Z, r.hit_z, 1e-4);
      EXPECT_NEAR(normal.Z, r.normal_z, 1e-6);
      EXPECT_EQ(facet == nullptr, r.facet_is_null);
    }
  }
}

TEST_F(Pick, RayThroughAVertexOrAlongAnEdgeFindsAFacetThere) {
  const int f = BuildTestMesh(Octahedron({0, 0, 0}, 1));
  EXPECT_SCENE_SOUND(f);
  const TShell& s = g.Scene.Files[f].Shells[1];
  struct TRow {
    const char* name;
    float x, y, z;  // the point on the surface under the mouse
  };
  const TRow rows[] = {{"through the apex", 0, 0, 1}, {"along the edge to +x", 0.5f, 0, 0.5f}};
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.name);
    for (int index_on = 0; index_on < 2; ++index_on) {
      SetPickIndexThreshold(index_on ? 0 : INT_MAX);
      const TMouse m = MouseAt(r.x, r.y);
      TVector3 hit, normal;
      TFacet* facet = nullptr;
      int file = 0, shell = 0;
      ASSERT_TRUE(PickFacet(m.X, m.Y, hit, normal, facet, file, shell, true, false, false));
      EXPECT_NEAR(hit.Z, r.z, 1e-5);
      EXPECT_GT(normal.Z, 0);
      // The first upper facet of the list that holds the point wins the tie.
      TFacet* first = nullptr;
      for (TFacet* t = s.Facets; t && !first; t = t->Next) {
        if (t->Normal.Z <= 0) continue;
        TVector3 p, ignored_hit;
        float dist = 0;
        bool in_front = false;
        if (RayTriangleIntersection(false, VertexPosition(*t->Vertex[0]),
                                    VertexPosition(*t->Vertex[1]), VertexPosition(*t->Vertex[2]),
                                    {r.x, r.y, 10}, {0, 0, -1}, p, dist, in_front)) {
          first = t;
        }
        (void)ignored_hit;
      }
      EXPECT_EQ(facet, first);
    }
  }
  // The vertex pick at the apex finds the apex.
  g.Pick.Modes.PickModeSelect = true;
  const TMouse m = MouseAt(0.02f, 0.03f);
  int file = 0, shell = 0;
  TVertex* v = PickVertex(m.X, m.Y, 10, file, shell);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Z, 1);
  EXPECT_EQ(file, f);
}

// A level grid of n x n squares of size 0.5 from (-n/4, -n/4), two triangles each.
std::vector<TTriangle> LevelGrid(int n) {
  std::vector<TTriangle> t;
  auto p = [&](int i, int j) { return TVector3{i * 0.5f - n / 4.0f, j * 0.5f - n / 4.0f, 0}; };
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      t.push_back({p(i, j), p(i + 1, j), p(i + 1, j + 1)});
      t.push_back({p(i, j), p(i + 1, j + 1), p(i, j + 1)});
    }
  }
  return t;
}

TEST_F(Pick, TiesAtGridVerticesGoToTheFirstFacetOfTheList) {
  const int f = BuildTestMesh(LevelGrid(16));
  const TShell& s = g.Scene.Files[f].Shells[1];
  const float points[][2] = {{0, 0}, {0.5f, -1}, {1.25f, 0}, {-2, 1.5f}, {0.25f, 0.25f}};
  for (const auto& pt : points) {
    SCOPED_TRACE(testing::Message() << pt[0] << ", " << pt[1]);
    TFacet* first = nullptr;
    for (TFacet* t = s.Facets; t && !first; t = t->Next) {
      TVector3 p;
      float dist = 0;
      bool in_front = false;
      if (RayTriangleIntersection(false, VertexPosition(*t->Vertex[0]),
                                  VertexPosition(*t->Vertex[1]), VertexPosition(*t->Vertex[2]),
                                  {pt[0], pt[1], 10}, {0, 0, -1}, p, dist, in_front)) {
        first = t;
      }
    }
    ASSERT_NE(first, nullptr);
    for (int index_on = 0; index_on < 2; ++index_on) {
      SetPickIndexThreshold(index_on ? 0 : INT_MAX);
      const TMouse m = MouseAt(pt[0], pt[1]);
      TVector3 hit, normal;
      TFacet* facet = nullptr;
      int file = 0, shell = 0;
      ASSERT_TRUE(PickFacet(m.X, m.Y, hit, normal, facet, file, shell, true, false, false));
      EXPECT_EQ(facet, first) << (index_on ? "index" : "walk");
    }
  }
}

TEST_F(Pick, GivenFacetNeedsNoSearch) {
  BuildScene({{{-1, -1, 0}, {1, 1, 1}}});
  TFacet* top = nullptr;
  for (TFacet* t = g.Scene.Files[1].Shells[1].Facets; t; t = t->Next) {
    if (t->Normal.Z > 0.5f) top = t;
  }
  ASSERT_NE(top, nullptr);
  // Beside the box: the hit is where the ray's line meets the facet's plane.
  const TMouse m = MouseAt(4, 3);
  TVector3 hit, normal;
  TFacet* facet = top;
  int file = 7, shell = 7;
  g.Pick.Modes.PickModeWallPoint = true;
  ASSERT_TRUE(PickFacet(m.X, m.Y, hit, normal, facet, file, shell, false, false, false));
  EXPECT_EQ(facet, top);
  EXPECT_NEAR(hit.X, 4, 1e-4);
  EXPECT_NEAR(hit.Z, 1, 1e-5);
  EXPECT_EQ(file, 7);
  EXPECT_FALSE(g.Pick.Modes.PickModeWallPoint);
}

TEST_F(Pick, RefusedCapShowsTheMessageAndFails) {
  BuildScene({{{-1, -1, 0}, {1, 1, 2}}});
  SectionRemovingAbove(1);
  g.Display.CurrentRenderState.SectionClose = 1;
  TShell& s = g.Scene.Files[1].Shells[1];
  s.SectionCap = {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}};
  s.SectionCapCount = 3;
  const TMouse m = MouseAt(0.5f, -0.5f);
  TVector3 hit, normal;
  TFacet* facet = nullptr;
  int file = 0, shell = 0;
  EXPECT_FALSE(PickFacet(m.X, m.Y, hit, normal, facet, file, shell, true, true, true));
  ASSERT_EQ(hooks_.Messages.size(), 1u);
  EXPECT_EQ(hooks_.Messages[0].Text, "Filled Section cannot be selected.\r\nPlease try again.");
  EXPECT_EQ(hooks_.Messages[0].Type, TMsgDlgType::Information);
  // Without caps the far wall is found and nothing is said.
  EXPECT_TRUE(PickFacet(m.X, m.Y, hit, normal, facet, file, shell, true, false, true));
  EXPECT_EQ(hooks_.Messages.size(), 1u);
}

TEST_F(Pick, VertexPickTolerance) {
  BuildScene({{{-1, -1, 0}, {1, 1, 1}}});
  g.Pick.Modes.PickModeSelect = true;  // the vertex pick takes part only with a mode or tool
  struct TRow {
    const char* name;
    float x, y;
    bool found;
    int file;
  };
  // 10 pixels are 1 unit; the nearest corner is (1, 1).
  // Beyond the tolerance but within the box grown by it, file and shell still name the
  // nearest vertex's shell; outside the grown box no shell is searched.
  const TRow rows[] = {{"on the corner", 1, 1, true, 1},
                       {"9 pixels away", 1.9f, 1, true, 1},
                       {"11 pixels away on the diagonal", 1.8f, 1.8f, false, 1},
                       {"outside the grown box", 2.1f, 1, false, 0}};
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.name);
    const TMouse m = MouseAt(r.x, r.y);
    int file = 0, shell = 0;
    TVertex* v = PickVertex(m.X, m.Y, 10, file, shell);
    EXPECT_EQ(v != nullptr, r.found);
    EXPECT_EQ(file, r.file);
    EXPECT_EQ(shell, r.file);
  }
  // Near the left edge the second ray goes to the right; the tolerance is the same.
  ResetProgramState();
  SetUpTopView();
  BuildScene({{{-10, -1, 0}, {-9, 1, 1}}});
  g.Pick.Modes.PickModeSelect = true;
  const TMouse m = MouseAt(-9.95f, 1);
  ASSERT_LE(m.X, 11);
  int file = 0, shell = 0;
  EXPECT_NE(PickVertex(m.X, m.Y, 10, file, shell), nullptr);
}

TEST_F(Pick, StripStreamTable) {
  struct TRow {
    const char* name;
    std::vector<int32_t> words;
    std::vector<std::array<int32_t, 3>> triangles;  // (a, b, c) in reading order
  };
  const TRow rows[] = {
      {"separate triangles", {0, 4, 1, 2, 3, 4, 5, 6}, {{3, 2, 1}, {6, 5, 4}}},
      {"count not a multiple of three ends at the remainder", {0, 4, 1, 2, 3, 4, 5}, {{3, 2, 1}}},
      {"strip", {0, 5, 1, 2, 3, 4, 5}, {{3, 2, 1}, {4, 3, 2}, {5, 4, 3}}},
      {"fan keeps its centre", {0, 6, 1, 2, 3, 4}, {{3, 2, 1}, {4, 3, 1}}},
      {"two primitives", {0, 4, 1, 2, 3, 0, 6, 7, 8, 9}, {{3, 2, 1}, {9, 8, 7}}},
      {"strip start with two vertices", {0, 5, 1, 2}, {}},
      {"unknown kind", {0, 7, 1, 2, 3}, {}},
      {"a lone zero", {0}, {}},
      {"empty", {}, {}},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.name);
    TStripCursor c;
    c.Pos = r.words.data();
    c.Remaining = static_cast<int32_t>(r.words.size());
    std::vector<std::array<int32_t, 3>> got;
    int32_t a = 0, b = 0, cc = 0;
    while (c.Remaining > 0 && NextStripTriangle(c, a, b, cc)) {
      got.push_back({a, b, cc});
      ASSERT_LE(got.size(), 10u);
    }
    EXPECT_EQ(got, r.triangles);
    EXPECT_GE(c.Remaining, 0);
  }
}

// ---- The index answers exactly as the walk over the lists ----

// A scene of random triangle soups and grids, with duplicated triangles (ties), random
// transformations, selections and section states.
// flat: level grids seen from straight above, so rays run exactly along their edges and
// through their vertices and the facets there tie.
void RandomScene(std::mt19937& rng, bool flat) {
  std::uniform_real_distribution<float> u(-5, 5);
  std::uniform_int_distribution<int> files(1, 3);
  const int file_count = files(rng);
  for (int f = 0; f < file_count; ++f) {
    std::vector<TTriangle> tris;
    // A height field: one connected shell.
    const int n = 12;
    std::vector<float> h((n + 1) * (n + 1));
    for (float& v : h) v = flat ? 0.0f : u(rng) * 0.2f;
    const float ox = flat ? 0.0f : u(rng), oy = flat ? 0.0f : u(rng);
    auto p = [&](int i, int j) {
      return TVector3{ox + i * 0.5f - 3, oy + j * 0.5f - 3, h[j * (n + 1) + i]};
    };
    for (int j = 0; j < n; ++j) {
      for (int i = 0; i < n; ++i) {
        tris.push_back({p(i, j), p(i + 1, j), p(i + 1, j + 1)});
        tris.push_back({p(i, j), p(i + 1, j + 1), p(i, j + 1)});
      }
    }
    // Loose triangles, some repeated exactly and some flipped (equal distances).
    for (int k = 0; k < 60; ++k) {
      TTriangle t{TVector3{u(rng), u(rng), u(rng)}, TVector3{u(rng), u(rng), u(rng)},
                  TVector3{u(rng), u(rng), u(rng)}};
      tris.push_back(t);
      if (k % 5 == 0) tris.push_back({t[0], t[2], t[1]});
    }
    const int file = BuildTestMesh(tris);
    for (int s = 1; s <= g.Scene.Files[file].ShellCount; ++s) {
      TShell& shell = g.Scene.Files[file].Shells[s];
      shell.Selected = rng() % 4 == 0;
      shell.SectionFlags = rng() % 5 == 0 ? 1 : 0;
      if (rng() % 4 == 0) {
        shell.HasTransform = 1;
        shell.Transform = CreateRotationMatrixDeg({u(rng), u(rng), u(rng)}, u(rng) * 30);
        shell.Transform[12] = u(rng) * 0.3f;
        shell.Transform[13] = u(rng) * 0.3f;
      }
    }
  }
  TRenderState& r = g.Display.CurrentRenderState;
  r.ExplodeShown = rng() % 2;
  r.BackfaceMode = rng() % 2 ? TBackFaceChoice::None : TBackFaceChoice::SameColor;
  r.SectionOn = rng() % 2;
  r.SideMode = static_cast<TSectionSideMode>(1 + rng() % 3);
  r.SectionSide = rng() % 2 ? 1 : -1;
  r.SectionPlane[0] = u(rng);
  r.SectionPlane[1] = u(rng);
  r.SectionPlane[2] = u(rng);
  r.SectionPlane[3] = u(rng) * 0.2f;
  TCamera& c = g.Display.ViewState;
  c.Rotation = flat ? TMatrix4() : CreateRotationMatrixDeg({u(rng), u(rng), u(rng)}, u(rng) * 36);
  r.Perspective = flat ? 0 : rng() % 2;
  c.EyeDistance = 20;
  r.Camera = c;
}

TEST_F(Pick, IndexAnswersAsTheWalkOnRandomScenes) {
  std::mt19937 rng(20240611);
  int hits = 0, rays = 0;
  for (int scene = 0; scene < 16; ++scene) {
    ResetProgramState();
    const bool flat = scene % 4 == 0;
    SetUpTopView(120, flat ? 120 : 90, 0.1f);
    RandomScene(rng, flat);
    for (int ray = 0; ray < 150; ++ray) {
      const int x = static_cast<int>(rng() % 122), y = static_cast<int>(rng() % 92);
      TVector3 hit[2], normal[2];
      TFacet* facet[2] = {nullptr, nullptr};
      int file[2] = {0, 0}, shell[2] = {0, 0};
      bool found[2];
      for (int i = 0; i < 2; ++i) {
        SetPickIndexThreshold(i == 0 ? INT_MAX : 0);
        found[i] =
            PickFacet(x, y, hit[i], normal[i], facet[i], file[i], shell[i], true, false, false);
      }
      ++rays;
      ASSERT_EQ(found[0], found[1]) << "scene " << scene << " ray " << ray;
      if (!found[0]) continue;
      ++hits;
      ASSERT_EQ(facet[0], facet[1]) << "scene " << scene << " ray " << ray;
      EXPECT_EQ(file[0], file[1]);
      EXPECT_EQ(shell[0], shell[1]);
      EXPECT_EQ(hit[0].X, hit[1].X);
      EXPECT_EQ(hit[0].Y, hit[1].Y);
      EXPECT_EQ(hit[0].Z, hit[1].Z);
      EXPECT_EQ(normal[0].Z, normal[1].Z);
    }
  }
  // The scenes are hit often enough for the comparison to mean something.
  EXPECT_GT(hits, rays / 4);
}

TEST_F(Pick, IndexFollowsAChangedMesh) {
  SetPickIndexThreshold(0);
  BuildScene({{{-1, -1, 0}, {1, 1, 1}}});
  const TMouse m = MouseAt(0.3f, 0.2f);
  TVector3 hit, normal;
  TFacet* facet = nullptr;
  int file = 0, shell = 0;
  ASSERT_TRUE(PickFacet(m.X, m.Y, hit, normal, facet, file, shell, true, false, false));
  EXPECT_NEAR(hit.Z, 1, 1e-5);
  // Lift the whole box in place; the bounds are recomputed as after every edit.
  for (TVertex* v = g.Scene.Files[1].Shells[1].Vertices; v; v = v->Next) v->Z += 0.5f;
  RecalcShellBounds(1, 1);
  facet = nullptr;
  ASSERT_TRUE(PickFacet(m.X, m.Y, hit, normal, facet, file, shell, true, false, false));
  EXPECT_NEAR(hit.Z, 1.5f, 1e-5);
}

// The index built on all cores is the very index the walk along the list builds, node for node
// and item for item, on meshes with many equal centres, random triangles, triangles all at one
// place, and facets that a pick never hits or that have a corner that is no finite number.
TEST_F(Pick, TheIndexOnAllCoresIsTheIndexOfTheWalk) {
  std::mt19937 rng(20261227);
  std::uniform_real_distribution<float> u(-5, 5);
  std::vector<TTriangle> grid;
  for (int j = 0; j < 60; ++j)
    for (int i = 0; i < 60; ++i) {
      const TVector3 a{i * 1.0f, j * 1.0f, 0}, b{i + 1.0f, j * 1.0f, 0}, c{i + 1.0f, j + 1.0f, 0},
          d{i * 1.0f, j + 1.0f, 0};
      grid.push_back({a, b, c});
      grid.push_back({a, c, d});
    }
  std::vector<TTriangle> random;
  for (int k = 0; k < 5000; ++k)
    random.push_back({TVector3{u(rng), u(rng), u(rng)}, TVector3{u(rng), u(rng), u(rng)},
                      TVector3{u(rng), u(rng), u(rng)}});
  std::vector<TTriangle> heaped;
  for (int k = 0; k < 400; ++k)
    heaped.push_back(k % 50 == 0
                         ? TTriangle{TVector3{u(rng), 0, 0}, TVector3{0, 1, 0}, TVector3{0, 0, 1}}
                         : TTriangle{TVector3{0, 0, 0}, TVector3{1, 0, 0}, TVector3{0, 1, 0}});
  struct Row {
    const char* name;
    std::vector<TTriangle> triangles;
    bool damage;  // some corners made infinite or NaN, some facets without a corner
  };
  const Row rows[] = {
      {"grid", grid, false},
      {"random", random, false},
      {"heaped", heaped, false},
      {"grid with damage", grid, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetProgramState();
    const int f = BuildTestMesh(row.triangles);
    TShell& shell = g.Scene.Files[f].Shells[1];
    if (row.damage) {
      int k = 0;
      for (TFacet* facet = shell.Facets; facet; facet = facet->Next, ++k) {
        if (k % 97 == 0) facet->Vertex[k % 3]->X = k % 2 ? INFINITY : NAN;
        if (k % 131 == 0) facet->Vertex[1] = nullptr;
      }
    }
    const TPickIndexLayout walk = PickIndexLayout(shell, false);
    ASSERT_FALSE(walk.Items.empty());
    EXPECT_EQ(walk.Loose.empty(), !row.damage);
    for (const int workers : {1, 4, 0}) {
      SetParallelWorkers(workers);
      for (const size_t grain : {size_t{1}, size_t{5}, size_t{64}, size_t{1} << 30}) {
        SCOPED_TRACE(std::to_string(workers) + " workers, grain " + std::to_string(grain));
        const TPickIndexLayout all_cores = PickIndexLayout(shell, true, grain);
        EXPECT_TRUE(all_cores == walk);
        EXPECT_EQ(all_cores.Boxes.size(), walk.Boxes.size());
        EXPECT_EQ(all_cores.Items.size(), walk.Items.size());
      }
    }
    SetParallelWorkers(0);
  }
}

// After a load the window builds the indexes of the large shells once its first frame is
// painted; the pick then finds them current.
TEST_F(Pick, IndexesAreDueAfterALoadAndCurrentOnceBuilt) {
  SetPickIndexThreshold(100);
  BuildScene({{{-1, -1, 0}, {1, 1, 1}}});  // 12 facets: below the threshold
  EXPECT_FALSE(PickIndexesDue());
  std::vector<TTriangle> grid;
  for (int i = 0; i < 60; ++i) {  // a strip of 120 facets, one shell
    const TVector3 a{i * 1.0f, 0, 0}, b{i + 1.0f, 0, 0}, c{i + 1.0f, 1, 0}, d{i * 1.0f, 1, 0};
    grid.push_back({a, b, c});
    grid.push_back({a, c, d});
  }
  ASSERT_EQ(g.Scene.Files[BuildTestMesh(grid)].ShellCount, 1);
  EXPECT_TRUE(PickIndexesDue());
  EXPECT_EQ(PreparePickIndexes(), 1);
  EXPECT_FALSE(PickIndexesDue());
  g.Scene.Files[2].Shells[1].Visible = 0;  // hidden shells wait for their first pick
  RecalcShellBounds(2, 1);
  EXPECT_FALSE(PickIndexesDue());
  g.Scene.Files[2].Shells[1].Visible = 1;
  EXPECT_TRUE(PickIndexesDue());
}

TEST_F(Pick, ElementPickSelectsTheWholeFileInSomeTools) {
  BuildScene({{{-1, -1, 0}, {1, 1, 1}}, {{-1, -1, 2}, {1, 1, 3}}});
  for (int f = 1; f <= g.Scene.FileCount; ++f) {
    TVTNode* file_node = g.Scene.ElementTree.AddChild(f, 0, g.Scene.Files[f].Name, true, nullptr);
    for (int s = 1; s <= g.Scene.Files[f].ShellCount; ++s)
      g.Scene.ElementTree.AddChild(f, s, g.Scene.Files[f].Shells[s].Name, true, file_node);
  }
  std::vector<std::array<int, 2>> shown;
  Services().ShowShellInList = [&](int f, int s, bool) { shown.push_back({f, s}); };
  g.Display.CurrentRenderState.ToolMode = kToolAnnotation;
  g.Pick.Modes.PickModeSelect = true;
  const TMouse m = MouseAt(0.3f, 0.2f);
  int file = 0, shell = 0;
  ASSERT_TRUE(PickAndSelectElement(m.X, m.Y, true, true, file, shell));
  EXPECT_EQ(file, 2);
  EXPECT_EQ(shell, 0);
  EXPECT_EQ(g.Scene.CurrentFileIndex, 2);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], (std::array<int, 2>{2, 0}));
  ASSERT_EQ(g.Scene.HintShells.size(), 1u);  // the element's node of the element tree
  EXPECT_EQ(g.Scene.HintShells[0]->FileIndex, 2);
  EXPECT_EQ(g.Scene.HintShells[0]->ShellIndex, 1);
  EXPECT_FALSE(AnyInteractionModeActive());
  // No mode and no tool: a plain click finds nothing.
  g.Display.CurrentRenderState.ToolMode = kToolNone;
  EXPECT_FALSE(PickedFileIsCurrent(m.X, m.Y));
  Services().ShowShellInList = nullptr;
}

}  // namespace
}  // namespace vx::test
