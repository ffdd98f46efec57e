// The painter on small files: the colour lookup (an exact match or a new entry), the palette
// used in turn across files and shells and again from its start after 100 colours, surfaces
// grown within the surface tolerance (a cube's six sides, a cylinder's mantle and caps), the
// picked facets painted with the chosen colour, files marked modified only where a facet really
// changed colour, every material number in range after each painting, the part question, the
// track bars' limits, and the page's opening and closing.
#include "tools/painter_tool.h"

#include "display/pick_modes.h"
#include "display/pick_slots.h"
#include "elements/element_list.h"
#include "model/constants.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/materials.h"
#include "model/scene_files.h"
#include "model/services.h"
#include "model/strips.h"
#include "support/mesh_fixtures.h"
#include "support/service_doubles.h"
#include "tools/tool_services.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace vx {
namespace {

using test::BuildTestMesh;
using test::TTriangle;

class PainterTool : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    test::BindServiceDoubles();
    InitToolServices();
    SetUiHooks(&hooks_);
    AddMaterial(0.5f, 0.5f, 0.5f);  // material 1 of the built facets
    g.Scene.Data3DLoaded = true;
  }
  void TearDown() override {
    SetUiHooks(nullptr);
    ResetProgramState();
  }
  int Build(const std::vector<TTriangle>& triangles, const char* name = "test") {
    const int file = BuildTestMesh(triangles, name);
    g.Scene.CurrentFileIndex = file;
    FileAt(file).Modified = 0;
    return file;
  }
  // The distinct colours of the file's (or shell's) facets.
  static std::set<std::tuple<float, float, float>> Colours(int file, int shell = 0) {
    std::set<std::tuple<float, float, float>> out;
    const TFileSet& fs = FileAt(file);
    for (int s = 1; s <= fs.ShellCount; ++s) {
      if (shell != 0 && s != shell) continue;
      for (const TFacet* f = fs.Shells[s].Facets; f; f = f->Next) {
        const TSceneMaterial& m = g.Scene.Materials[static_cast<size_t>(f->Material)];
        out.insert({m.Red, m.Green, m.Blue});
      }
    }
    return out;
  }
  static std::tuple<float, float, float> Palette(int entry) {
    const TByteRGB& c = PaintColors[static_cast<size_t>(entry - 1)];
    return {c.R / 255.0f, c.G / 255.0f, c.B / 255.0f};
  }
  // Every facet's material lies in 1..MaterialCount and every material is used by a facet.
  static void ExpectMaterialsInRangeAndUsed() {
    std::vector<int> used(static_cast<size_t>(g.Scene.MaterialCount) + 1, 0);
    for (int f = 1; f <= g.Scene.FileCount; ++f)
      for (int s = 1; s <= FileAt(f).ShellCount; ++s)
        for (const TFacet* facet = FileAt(f).Shells[s].Facets; facet; facet = facet->Next) {
          ASSERT_GE(facet->Material, 1);
          ASSERT_LE(facet->Material, g.Scene.MaterialCount);
          ++used[static_cast<size_t>(facet->Material)];
        }
    for (int m = 1; m <= g.Scene.MaterialCount; ++m)
      EXPECT_GT(used[static_cast<size_t>(m)], 0) << "material " << m << " unused";
  }
  // Picks the first `n` facets of the file's first shell into slot 1.
  static void PickFacets(int file, int n) {
    TFacet* f = FileAt(file).Shells[1].Facets;
    for (int i = 0; i < n && f; ++i, f = f->Next) {
      f->PickMark = 1;
      g.Pick.PickRecord[1].Facets.push_back(f);
    }
  }
  static TPainterColorDialog Answer(bool ok, uint32_t colour, int* asked = nullptr) {
    return [=](uint32_t& c) {
      if (asked) ++*asked;
      EXPECT_EQ(c, 0xFFFFFFu) << "the dialog starts at white";
      c = colour;
      return ok;
    };
  }
  TScriptedHooks hooks_;
};

// A closed cylinder of `segments` sides about the Z axis, radius 1, height 2.
std::vector<TTriangle> Cylinder(int segments) {
  std::vector<TTriangle> t;
  const float pi = 3.14159265f;
  auto at = [&](int i, float z) {
    const float a = 2 * pi * static_cast<float>(i % segments) / static_cast<float>(segments);
    return TVector3{std::cos(a), std::sin(a), z};
  };
  for (int i = 0; i < segments; ++i) {
    const TVector3 a0 = at(i, 0), a1 = at(i + 1, 0), b0 = at(i, 2), b1 = at(i + 1, 2);
    t.push_back({a0, a1, b1});
    t.push_back({a0, b1, b0});
    t.push_back({TVector3{0, 0, 2}, b0, b1});
    t.push_back({TVector3{0, 0, 0}, a1, a0});
  }
  return t;
}

TEST_F(PainterTool, TheLookupFindsAnExactColourOrAppendsOne) {
  const int first = MaterialIndexOfRGB(0.2f, 0.4f, 0.6f);
  const int count = g.Scene.MaterialCount;
  const struct {
    const char* Name;
    std::function<int()> Lookup;
    bool Appends;
  } rows[] = {
      {"the same components", [] { return MaterialIndexOfRGB(0.2f, 0.4f, 0.6f); }, false},
      {"the grey of the facets", [] { return MaterialIndexOfRGB(0.5f, 0.5f, 0.5f); }, false},
      {"a colour value of that grey", [] { return MaterialIndexOfColor(0x000000); }, true},
      {"one step off in blue", [] { return MaterialIndexOfColor(0x010000); }, true},
      {"one step off in red", [] { return MaterialIndexOfColor(0x000001); }, true},
  };
  int expected_count = count;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Name);
    const int before = g.Scene.MaterialCount;
    const int m = r.Lookup();
    expected_count += r.Appends ? 1 : 0;
    EXPECT_EQ(g.Scene.MaterialCount, expected_count);
    if (r.Appends) {
      EXPECT_EQ(m, before + 1);
      EXPECT_EQ(g.Scene.Materials[static_cast<size_t>(m)].Alpha, 1.0f) << "opaque";
    }
  }
  EXPECT_EQ(MaterialIndexOfRGB(0.2f, 0.4f, 0.6f), first);
  EXPECT_EQ(MaterialIndexOfRGB(0.5f, 0.5f, 0.5f), 1);
  EXPECT_EQ(MaterialIndexOfColor(0x000001), MaterialIndexOfRGB(1 / 255.0f, 0, 0));
}

TEST_F(PainterTool, ThePaletteGoesOnAcrossFilesAndShellsAndStartsAgainAfterAHundred) {
  // 101 separate octahedra: 101 shells of one file.
  std::vector<TTriangle> many;
  for (int i = 0; i < 101; ++i) {
    const auto o = test::Octahedron({static_cast<float>(3 * i), 0, 0}, 1);
    many.insert(many.end(), o.begin(), o.end());
  }
  const int big = Build(many, "big");
  ASSERT_EQ(FileAt(big).ShellCount, 101);
  const int small = Build(test::Octahedron({0, 10, 0}), "small");
  AutoColorShells(0);
  EXPECT_EQ(Colours(big, 1), (std::set{Palette(1)}));
  EXPECT_EQ(Colours(big, 2), (std::set{Palette(2)}));
  EXPECT_EQ(Colours(big, 100), (std::set{Palette(100)}));
  EXPECT_EQ(Colours(big, 101), (std::set{Palette(1)}));
  EXPECT_EQ(Colours(small), (std::set{Palette(2)})) << "the count goes on in the next file";
  ExpectMaterialsInRangeAndUsed();
  // Per part: one colour per file, from the start of the palette.
  AutoColorParts();
  EXPECT_EQ(Colours(big), (std::set{Palette(1)}));
  EXPECT_EQ(Colours(small), (std::set{Palette(2)}));
  ExpectMaterialsInRangeAndUsed();
  // One file only: its shells from the start again, the other file left alone.
  AutoColorShells(small);
  EXPECT_EQ(Colours(small), (std::set{Palette(1)}));
  EXPECT_EQ(Colours(big), (std::set{Palette(1)}));
}

TEST_F(PainterTool, SurfacesGrowWithinTheSurfaceTolerance) {
  const struct {
    const char* Name;
    std::vector<TTriangle> Mesh;
    float Tolerance;
    size_t Surfaces;
  } rows[] = {
      {"cube, 25 degrees", test::Box({0, 0, 0}, {1, 1, 1}), 25, 6},
      {"cube, 95 degrees", test::Box({0, 0, 0}, {1, 1, 1}), 95, 1},
      {"cylinder of 64 sides", Cylinder(64), 25, 3},
      {"cylinder of 64 sides, 5 degrees", Cylinder(64), 5, 66},
      {"octahedron, 25 degrees", test::Octahedron(), 25, 8},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Name);
    ResetProgramState();
    AddMaterial(0.5f, 0.5f, 0.5f);
    g.Settings.SurfaceTolerance = r.Tolerance;
    const int file = Build(r.Mesh);
    AutoColorSurfaces(0);
    EXPECT_EQ(Colours(file).size(), r.Surfaces);
    ExpectMaterialsInRangeAndUsed();
    EXPECT_EQ(FileAt(file).Modified, 1);
    // The first surface has the palette's first colour.
    const TFacet* first = FileAt(file).Shells[1].Facets;
    const TSceneMaterial& m = g.Scene.Materials[static_cast<size_t>(first->Material)];
    EXPECT_EQ(std::make_tuple(m.Red, m.Green, m.Blue), Palette(1));
  }
}

TEST_F(PainterTool, FilesAreMarkedModifiedOnlyWhereAFacetReallyChangesColour) {
  const int a = Build(test::Box({0, 0, 0}, {1, 1, 1}), "a");
  const int b = Build(test::Box({3, 0, 0}, {4, 1, 1}), "b");
  OpenPainterTool();
  const struct {
    const char* Name;
    int Picked;  // facets of file a picked
    bool Ok;
    uint32_t Colour;
    bool AModified;
    const char* Message;
  } rows[] = {
      {"nothing picked", 0, true, 0x0000FF, false, kPainterNothingSelected},
      {"dialog cancelled", 2, false, 0x0000FF, false, nullptr},
      {"red", 2, true, 0x0000FF, true, nullptr},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Name);
    hooks_.Messages.clear();
    FileAt(a).Modified = FileAt(b).Modified = 0;
    PickFacets(a, r.Picked);
    int asked = 0;
    PaintMarkedFacets(Answer(r.Ok, r.Colour, &asked));
    EXPECT_EQ(asked, r.Picked > 0 ? 1 : 0);
    EXPECT_EQ(FileAt(a).Modified, r.AModified ? 1 : 0);
    EXPECT_EQ(FileAt(b).Modified, 0) << "the other file is untouched";
    EXPECT_EQ(g.Tools.MeshEdited, r.AModified);
    if (r.Message) {
      ASSERT_EQ(hooks_.Messages.size(), 1u);
      EXPECT_EQ(hooks_.Messages[0].Text, r.Message);
      EXPECT_EQ(hooks_.Messages[0].Type, TMsgDlgType::Information);
    } else {
      EXPECT_TRUE(hooks_.Messages.empty());
    }
    if (!r.Ok) {
      EXPECT_EQ(Colours(a).size(), 1u) << "nothing painted";
      g.Pick.PickRecord[1].Facets.clear();
      ClearFacetPickMarks(0);
    }
  }
  // The two red facets, and the pick used up with its marks.
  EXPECT_EQ(Colours(a),
            (std::set<std::tuple<float, float, float>>{{0.5f, 0.5f, 0.5f}, {1.0f, 0.0f, 0.0f}}));
  EXPECT_TRUE(g.Pick.PickRecord[1].Facets.empty());
  for (const TFacet* f = FileAt(a).Shells[1].Facets; f; f = f->Next) EXPECT_EQ(f->PickMark, 0);
  ExpectMaterialsInRangeAndUsed();
  // Red again on the same two facets: nothing changes, nothing is marked.
  FileAt(a).Modified = 0;
  g.Tools.MeshEdited = false;
  PickFacets(a, 2);
  PaintMarkedFacets(Answer(true, 0x0000FF));
  EXPECT_EQ(FileAt(a).Modified, 0);
  EXPECT_FALSE(g.Tools.MeshEdited);
  // The automatic colours a second time: the same colours, no file marked.
  AutoColorParts();
  FileAt(a).Modified = FileAt(b).Modified = 0;
  AutoColorParts();
  EXPECT_EQ(FileAt(a).Modified + FileAt(b).Modified, 0);
  AutoColorShells(0);
  EXPECT_EQ(FileAt(a).Modified + FileAt(b).Modified, 0) << "one shell each: the same colours";
  AutoColorShells(b);
  EXPECT_EQ(FileAt(b).Modified, 1) << "file b's shell alone takes the first colour";
  EXPECT_EQ(FileAt(a).Modified, 0);
  ExpectMaterialsInRangeAndUsed();
  ClosePainterTool();
}

TEST_F(PainterTool, EveryMaterialStaysInRangeThroughASequenceOfPaintings) {
  const int a = Build(Cylinder(16), "a");
  Build(test::Box({3, 0, 0}, {4, 1, 1}), "b");
  Build(test::Octahedron({0, 5, 0}), "c");
  OpenPainterTool();
  const std::function<void()> steps[] = {
      [] { AutoColorSurfaces(0); },
      [&] {
        PickFacets(a, 5);
        PaintMarkedFacets(Answer(true, 0x00FF00));
      },
      [] { AutoColorParts(); },
      [&] {
        PickFacets(a, 64);
        PaintMarkedFacets(Answer(true, 0x123456));
      },
      [] { AutoColorShells(2); },
      [] { AutoColorSurfaces(3); },
      [] { AutoColorShells(0); },
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    steps[i]();
    ExpectMaterialsInRangeAndUsed();
  }
  ClosePainterTool();
}

TEST_F(PainterTool, TheStripHeadersTakeTheShellsColour) {
  g.Settings.DrawStrips = true;
  const int file = Build(Cylinder(12));
  BuildTriangleStrips();
  EnsureShellStrips(file, 1);
  const TShell& shell = FileAt(file).Shells[1];
  ASSERT_FALSE(shell.Strips.empty());
  AutoColorParts();
  const int expected = shell.Facets->Material;
  const int strips = shell.Strips[0].Count;
  ASSERT_GT(strips, 0);
  size_t at = 1;
  for (int k = 0; k < strips; ++k) {
    ASSERT_LT(at, shell.Strips.size());
    EXPECT_EQ(shell.Strips[at].Material, expected);
    at += 1 + static_cast<size_t>(shell.Strips[at].Count);
  }
}

TEST_F(PainterTool, ThePartQuestionIsAskedOnlyForAPickedPartOfSeveral) {
  const struct {
    const char* Name;
    int Files;
    bool PickPart;
    int Answer;  // mrNone: no question expected
    bool Surfaces;
    bool Armed;
    bool Coloured;
  } rows[] = {
      {"one file, Pick Part: at once", 1, true, mrNone, false, false, true},
      {"two files, All Parts: at once", 2, false, mrNone, true, false, true},
      {"two files, Pick Part, OK: armed", 2, true, mrOk, false, true, false},
      {"two files, Pick Part, OK, surfaces: armed", 2, true, mrOk, true, true, false},
      {"two files, Pick Part, Cancel: nothing", 2, true, mrCancel, false, false, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Name);
    ResetProgramState();
    AddMaterial(0.5f, 0.5f, 0.5f);
    int first = 0;
    for (int i = 0; i < r.Files; ++i) {
      const int f = Build(test::Box({3.0f * static_cast<float>(i), 0, 0},
                                    {3.0f * static_cast<float>(i) + 1, 1, 1}));
      if (i == 0) first = f;
    }
    g.UiState.Painter.PickPart = r.PickPart;
    hooks_.Messages.clear();
    if (r.Answer != mrNone) hooks_.Answers = {r.Answer};
    if (r.Surfaces) {
      StartAutoColorSurfaces();
    } else {
      StartAutoColorShells();
    }
    if (r.Answer != mrNone) {
      ASSERT_EQ(hooks_.Messages.size(), 1u);
      EXPECT_EQ(hooks_.Messages[0].Text, kPainterPickPart);
      EXPECT_EQ(hooks_.Messages[0].Buttons, static_cast<uint32_t>(mbOK | mbCancel));
    } else {
      EXPECT_TRUE(hooks_.Messages.empty());
    }
    const bool armed =
        r.Surfaces ? g.Pick.Modes.PickModePaintSurface : g.Pick.Modes.PickModePaintPart;
    EXPECT_EQ(armed, r.Armed);
    EXPECT_EQ(FileAt(first).Modified, r.Coloured ? 1 : 0);
    hooks_.Answers.clear();
  }
}

TEST_F(PainterTool, TheTrackBarsKeepTheirRanges) {
  const struct {
    int Position, Shown;
  } transparency[] = {{0, 5}, {5, 5}, {40, 40}, {75, 75}, {100, 75}};
  for (const auto& r : transparency) {
    SCOPED_TRACE(r.Position);
    SetGlobalTransparency(r.Position);
    EXPECT_EQ(g.UiState.Painter.Transparency, r.Shown);
    EXPECT_FLOAT_EQ(g.Display.PaintTransparency, static_cast<float>(r.Shown) / 100.0f);
  }
  const struct {
    int Position;
    float Specular;
  } brightness[] = {{100, 1.0f}, {65, 0.65f}, {1, 0.01f}, {0, 0.01f}, {250, 1.0f}};
  for (const auto& r : brightness) {
    SCOPED_TRACE(r.Position);
    SetGlobalShininess(r.Position);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(g.Display.MaterialSpecular[i], r.Specular);
    EXPECT_EQ(g.Display.MaterialSpecular[3], 1.0f);
  }
}

TEST_F(PainterTool, ThePageOpensWithoutStripsAndClosingRebuildsThemWhenPainted) {
  const int file = Build(Cylinder(12));
  g.Display.PaintTransparency = 0.02f;
  OpenPainterTool();
  EXPECT_TRUE(g.UiState.Tools.Painter);
  EXPECT_EQ(g.UiState.RightPanelMode, kRightPanelPainter);
  EXPECT_FALSE(g.Settings.DrawStrips);
  EXPECT_EQ(g.UiState.Painter.Transparency, 5) << "the track bar's least position";
  EXPECT_EQ(FileAt(file).Modified, 0) << "opening changes nothing";
  PickFacets(file, 3);
  PaintMarkedFacets(Answer(true, 0x00FF00));
  ClosePainterTool();
  EXPECT_FALSE(g.UiState.Tools.Painter);
  EXPECT_EQ(g.UiState.RightPanelMode, kRightPanelElementList);
  EXPECT_TRUE(g.Settings.DrawStrips);
  EXPECT_TRUE(FileAt(file).Shells[1].StripsDue) << "rebuilt at the next drawing";
  EXPECT_EQ(test::ServiceCalls().Count("EnableSaveCommands"), 1);
  // Emptying the element list ends the tool.
  TogglePainterTool();
  ASSERT_TRUE(g.UiState.Tools.Painter);
  CallService(Services().EndToolsOfEmptyList);
  EXPECT_FALSE(g.UiState.Tools.Painter);
  EXPECT_EQ(g.UiState.RightPanelMode, kRightPanelElementList);
}

}  // namespace
}  // namespace vx
