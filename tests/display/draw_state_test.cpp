/*
 * Checks the cached GL switches, the shell highlighting, the tool panel predicates and the drag
 * rotation preview against the global state `g`. Every test writes the inputs into `g`, calls the
 * function under test with few or no arguments, then reads back its return value, `g` or GL
 * itself. Three tests are tables of rows run in one loop, so each row has to set up its own
 * starting state instead of relying on the row before. The switch test needs a GL context from its
 * fixture, while the others are plain tests that work on program state alone.
 */
#include "display/draw_state.h"

#include "gl_fixture.h"
#include "model/globals.h"

#include <cmath>
#include <vector>

namespace vx::test {
namespace {

using DrawState = GLContextTest;

// Counts the switch calls that reach GL, passing them on to the real entry points.
struct TSwitchCalls {
  // Static because GL entry points are plain function pointers, which carry no object for the
  // replacements to count into.
  static inline int Count = 0;
  static inline decltype(gl.glEnable) Enable = nullptr;
  static inline decltype(gl.glDisable) Disable = nullptr;
  static inline decltype(gl.glLightModeli) LightModel = nullptr;
  static void CountedEnable(GLenum cap) {
    ++Count;
    Enable(cap);
  }
  static void CountedDisable(GLenum cap) {
    ++Count;
    Disable(cap);
  }
  static void CountedLightModel(GLenum p, GLint v) {
    ++Count;
    LightModel(p, v);
  }
  // Saves the current entry points before replacing them. Only one instance may live at a time: a
  // second would save the counting functions as the real ones, and they would then call themselves
  // without end.
  TSwitchCalls() {
    Count = 0;
    Enable = gl.glEnable;
    Disable = gl.glDisable;
    LightModel = gl.glLightModeli;
    gl.glEnable = CountedEnable;
    gl.glDisable = CountedDisable;
    gl.glLightModeli = CountedLightModel;
  }
  // Puts the real entry points back, so a row's hooks end with its loop pass and the next row's
  // forced reset runs uncounted.
  ~TSwitchCalls() {
    gl.glEnable = Enable;
    gl.glDisable = Disable;
    gl.glLightModeli = LightModel;
  }
};

// Serves both as a row's expected result and as the state read back from GL, so the two compare
// field by field.
struct TSwitches {
  bool two_sided, clip, cull;
};

// Asks GL directly, bypassing the cache. Two-sided lighting is a light model parameter and not a
// capability, so it is read with glGetIntegerv where the other two use glIsEnabled. None of these
// queries is hooked, so reading the state leaves the call count alone.
TSwitches RealSwitches() {
  GLint two_sided = 0;
  gl.glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &two_sided);
  return {two_sided != 0, gl.glIsEnabled(GL_CLIP_PLANE0) != 0, gl.glIsEnabled(GL_CULL_FACE) != 0};
}

// From the state a frame starts with (two-sided off, clip off, culling on), a sequence of
// operations; afterwards GL and the cache agree and hold the expected state, and calls that
// asked for the state already in force never reached GL.
TEST_F(DrawState, CacheFollowsTheRulesAndSkipsRedundantCalls) {
  enum TOp { kTwoOn, kTwoOff, kClipOn, kClipOff, kCullOn, kCullOff, kClipSet, kClipUnset };
  struct Row {
    const char* name;
    // Decides what happens to culling when the plane goes off: the rows with 1 leave it off, the
    // rows with 3 turn it back on.
    int backface_mode;
    // Matters to the SetSectionClipping(true) rows: with 2 the plane goes on, with 3 the request
    // leaves everything as it was.
    int side_mode;
    std::vector<TOp> ops;
    TSwitches expected;
    // Counts each switch that really changes. For kClipOn, kCullOn, kClipOn: the first turns the
    // plane on and culling off (2), the second turns culling on (3), and the third finds the plane
    // on but still has to turn culling off (4).
    int gl_calls;  // after the ForceKnownGLSwitches of the frame start
  } rows[] = {
      {"enabling the plane turns culling off", 1, 1, {kClipOn}, {false, true, false}, 2},
      {"the plane already on still turns culling off",
       1,
       1,
       {kClipOn, kCullOn, kClipOn},
       {false, true, false},
       4},
      {"off with back faces shown keeps culling off",
       1,
       1,
       {kClipOn, kClipOff},
       {false, false, false},
       3},
      {"off in mode 3 turns culling on, even when the plane was off",
       3,
       1,
       {kCullOff, kClipOff},
       {false, false, true},
       2},
      {"requests for the state in force reach no GL",
       1,
       1,
       {kTwoOff, kClipOff, kCullOn},
       {false, false, true},
       0},
      {"two-sided twice is one call", 1, 1, {kTwoOn, kTwoOn}, {true, false, true}, 1},
      {"clipping with one side kept", 1, 2, {kClipSet}, {false, true, false}, 2},
      {"clipping with both sides kept is no clipping", 3, 3, {kClipSet}, {false, false, true}, 0},
      {"no clip wanted", 3, 1, {kClipOn, kClipUnset}, {false, false, true}, 4},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    g.Display.CurrentRenderState.BackfaceMode = static_cast<TBackFaceChoice>(r.backface_mode);
    g.Display.CurrentRenderState.SideMode = static_cast<TSectionSideMode>(r.side_mode);
    // The GL context outlives a row, so the switches are forced back to the starting state each
    // time. The counter is created afterwards to keep these forced calls out of the total.
    ForceKnownGLSwitches();
    TSwitchCalls calls;
    for (TOp op : r.ops) {
      switch (op) {
        case kTwoOn:
          EnableTwoSidedLighting();
          break;
        case kTwoOff:
          DisableTwoSidedLighting();
          break;
        case kClipOn:
          EnableSectionClipPlane();
          break;
        case kClipOff:
          DisableSectionClipPlane();
          break;
        case kCullOn:
          EnableBackFaceCulling();
          break;
        case kCullOff:
          DisableBackFaceCulling();
          break;
        case kClipSet:
          SetSectionClipping(true);
          break;
        case kClipUnset:
          SetSectionClipping(false);
          break;
      }
    }
    EXPECT_EQ(TSwitchCalls::Count, r.gl_calls);
    const TSwitches real = RealSwitches();
    EXPECT_EQ(real.two_sided, r.expected.two_sided);
    EXPECT_EQ(real.clip, r.expected.clip);
    EXPECT_EQ(real.cull, r.expected.cull);
    // The cache is compared with what GL reports, so a cache that drifts from GL fails even where
    // GL holds the expected state.
    EXPECT_EQ(g.Display.DrawFlags.TwoSidedLight, real.two_sided);
    EXPECT_EQ(g.Display.DrawFlags.ClipPlane0, real.clip);
    EXPECT_EQ(g.Display.DrawFlags.CullFace, real.cull);
  }
}

// Three files: file 1 with three shells, file 2 with two, file 3 with one.
void MakeFiles() {
  g.Scene.FileCount = 3;
  // Files and shells are numbered from 1, so each vector gets one extra element and slot 0 stays
  // unused.
  g.Scene.Files.resize(4);
  const int shells[4] = {0, 3, 2, 1};
  for (int f = 1; f <= 3; ++f) {
    g.Scene.Files[f].ShellCount = shells[f];
    g.Scene.Files[f].Shells.resize(shells[f] + 1);
  }
}

// Lists the marked shells as (file, shell) pairs in ascending order, so the expected lists must be
// written in that order too.
std::vector<std::pair<int, int>> Highlighted() {
  std::vector<std::pair<int, int>> out;
  for (int f = 1; f <= g.Scene.FileCount; ++f) {
    for (int s = 1; s <= g.Scene.Files[f].ShellCount; ++s) {
      if (g.Scene.Files[f].Shells[s].Highlighted) out.push_back({f, s});
    }
  }
  return out;
}

TEST(HighlightedShells, NodesNameShellsFilesOrTheScene) {
  // `root` keeps its default indices, and `file2` sets only its file. How much a node marks
  // depends on which indices are filled in: shell, whole file or whole scene.
  TVTNode file2, shell12, root, file9;
  file2.FileIndex = 2;
  shell12.FileIndex = 1;
  shell12.ShellIndex = 2;
  file9.FileIndex = 9;  // no such file
  using TList = std::vector<std::pair<int, int>>;
  struct Row {
    const char* name;
    bool blink, main_view, overlay;
    std::vector<TVTNode*> hint, explode;
    // A hovered shell of 0 stands for the whole file: file 2 with shell 0 expects both (2,1) and
    // (2,2).
    int hover_kind, hover_file, hover_shell;
    TList expected;
  } rows[] = {
      {"a file node in the highlight list marks its file",
       true,
       true,
       false,
       {&file2},
       {},
       0,
       0,
       0,
       {{2, 1}, {2, 2}}},
      {"the highlight list needs the blink", false, true, false, {&file2}, {}, 0, 0, 0, {}},
      {"a root node in the explode list marks the scene",
       false,
       true,
       true,
       {},
       {&root},
       0,
       0,
       0,
       {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {3, 1}}},
      {"the explode list only in the main view", false, false, true, {}, {&root}, 0, 0, 0, {}},
      {"the explode list only with a selection tool open",
       false,
       true,
       false,
       {},
       {&shell12},
       0,
       0,
       0,
       {}},
      {"a shell node marks the shell", false, true, true, {}, {&shell12}, 0, 0, 0, {{1, 2}}},
      {"a node of a missing file marks nothing", true, true, true, {&file9}, {&file9}, 0, 0, 0, {}},
      {"the hovered whole element", false, true, false, {}, {}, 32, 2, 0, {{2, 1}, {2, 2}}},
      {"the hovered element's shell", false, true, false, {}, {}, 32, 1, 3, {{1, 3}}},
      {"another hover kind marks nothing", false, true, false, {}, {}, 4, 1, 3, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ResetProgramState();
    MakeFiles();
    // Set after the files are rebuilt, so it is present when marking starts. Rows that leave (3,1)
    // out of their expected list fail unless old marks are cleared first.
    g.Scene.Files[3].Shells[1].Highlighted = 1;  // left from the last frame
    g.Display.CurrentRenderState.HighlightBlink = r.blink;
    // An open move panel is enough to make the selection overlay count as active, which the
    // explode list depends on.
    g.UiState.Transform.MoveVisible = r.overlay;
    g.Scene.HintShells = r.hint;
    g.Scene.ExplodeShells = r.explode;
    g.Pick.HoverElementKind = r.hover_kind;
    g.Pick.HoverElementFile = r.hover_file;
    g.Pick.HoverElementShell = r.hover_shell;
    MarkHighlightedShells(r.main_view);
    EXPECT_EQ(Highlighted(), r.expected);
  }
}

TEST(ToolPanels, WhichPanelsCountAsSelectionAndTransformTools) {
  struct Row {
    const char* name;
    TUiState panels;
    bool selection, transform;
  };
  // Builds a row's panel state from a default TUiState, so a row names only the fields it changes
  // and everything else stays closed.
  auto panels = [](auto&& set) {
    TUiState u;
    set(u);
    return u;
  };
  // The explode panel counts as a transform tool only in a moving mode with the element list: Move
  // with the selection mode left at its default gives selection alone, as does Copy Position even
  // with the list. A mode set on a hidden panel counts for nothing.
  const Row rows[] = {
      {"nothing open", {}, false, false},
      {"explode panel, Don't Move", panels([](auto& u) {
         u.Explode.Visible = true;
         u.Explode.Mode = TExplodeMode::DontMove;
       }),
       false, false},
      {"explode panel, Reset Position", panels([](auto& u) {
         u.Explode.Visible = true;
         u.Explode.Mode = TExplodeMode::ResetPosition;
       }),
       false, false},
      {"explode panel, Copy Position", panels([](auto& u) {
         u.Explode.Visible = true;
         u.Explode.Mode = TExplodeMode::CopyPosition;
         u.Explode.SelectionMode = TExplodeSelection::ElementList;
       }),
       true, false},
      {"explode panel, Move, picked part", panels([](auto& u) {
         u.Explode.Visible = true;
         u.Explode.Mode = TExplodeMode::Move;
       }),
       true, false},
      {"explode panel, Rotate, element list", panels([](auto& u) {
         u.Explode.Visible = true;
         u.Explode.Mode = TExplodeMode::Rotate;
         u.Explode.SelectionMode = TExplodeSelection::ElementList;
       }),
       true, true},
      {"hidden explode panel", panels([](auto& u) { u.Explode.Mode = TExplodeMode::Move; }), false,
       false},
      {"move panel", panels([](auto& u) { u.Transform.MoveVisible = true; }), true, true},
      {"drag panel, Don't Move", panels([](auto& u) {
         u.DragTranslate.Visible = true;
         u.DragTranslate.Mode = TDragTranslateMode::DontMove;
       }),
       false, false},
      {"drag panel, Rotate", panels([](auto& u) {
         u.DragTranslate.Visible = true;
         u.DragTranslate.Mode = TDragTranslateMode::Rotate;
       }),
       true, true},
      {"placement tool", panels([](auto& u) { u.Tools.Placement = true; }), true, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    g.UiState = r.panels;
    EXPECT_EQ(SelectionOverlayActive(), r.selection);
    EXPECT_EQ(TransformToolActive(), r.transform);
  }
  // The last row leaves the placement tool open, so the panels are cleared for whatever test runs
  // next.
  g.UiState = {};
}

// The drag preview turns a point exactly as the dragged shell's matrix (translate by minus the
// centre, rotate, translate back; row vectors, as glMultMatrixf applies it) moves it.
TEST(RotationPreview, FollowsTheDraggedShells) {
  ResetProgramState();
  const float a = 0.5f, c = std::cos(a), s = std::sin(a);
  const TVector3 centre{1, 2, -1};
  // Rotation about z for row vectors, with the centre folded in: p' = (p - C) R + C.
  TMatrix4 m;
  // Row vectors put the image of the x axis in m[0] and m[1], that of the y axis in m[4] and m[5],
  // and the translation in m[12] to m[14].
  m[0] = c;
  m[1] = s;
  m[4] = -s;
  m[5] = c;
  // The translation is C - C R. With a = 0.5, c is about 0.878 and s about 0.479, so m[12] is 1 -
  // (0.878 - 0.959), about 1.081, and the origin lands at x = 1.081.
  m[12] = centre.X - (centre.X * c - centre.Y * s);
  m[13] = centre.Y - (centre.X * s + centre.Y * c);
  // A turn about z leaves heights alone, so the centre's z of -1 cancels out.
  m[14] = 0;
  g.Display.DragRotation = m;
  g.Display.DragRotationCentre = centre;
  // The third point is the centre itself, whose x and y must come back unchanged.
  const TVector3 points[] = {{0, 0, 0}, {3, -1, 2}, {1, 2, -1}, {-4, 5, 7}};
  for (const TVector3& p : points) {
    const TVector3 q = RotatedVertex(p);
    EXPECT_NEAR(q.X, p.X * m[0] + p.Y * m[4] + p.Z * m[8] + m[12], 1e-5);
    EXPECT_NEAR(q.Y, p.X * m[1] + p.Y * m[5] + p.Z * m[9] + m[13], 1e-5);
    EXPECT_NEAR(q.Z, p.X * m[2] + p.Y * m[6] + p.Z * m[10] + m[14], 1e-5);
  }
  // A normal is a direction, so only the rotation may apply: (1, 0, 0) becomes (c, s, 0). Adding
  // the translation would give an x of about 1.96 instead of 0.878.
  const TVector3 n = RotatedNormal({1, 0, 0});
  EXPECT_NEAR(n.X, c, 1e-6);
  EXPECT_NEAR(n.Y, s, 1e-6);
  EXPECT_NEAR(n.Z, 0, 1e-6);
}

}  // namespace
}  // namespace vx::test
