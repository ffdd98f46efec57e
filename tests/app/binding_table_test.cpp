// The binding of the window's controls to their commands: each menu item and tool button, when
// triggered as the user triggers it, runs its own command with its own arguments.
#include "app/main_window.h"
#include "display/camera.h"
#include "import/loader.h"
#include "model/constants.h"
#include "model/globals.h"
#include "model/settings_storage.h"
#include "qt_test_app.h"
#include "support/mesh_fixtures.h"
#include "support/window_hooks.h"

#include <QAction>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace vx {
namespace {

bool SameRotation(const TMatrix4& a, const TMatrix4& b) {
  for (int i = 0; i < 16; ++i)
    if (std::fabs(a.M[i] - b.M[i]) > 1e-5f) return false;
  return true;
}

class BindingTable : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureQtApp();
    ResetProgramState();
    ResetLoadTypeReaders();
    SetSettingsBackend(&store_);
    SetUiHooks(&hooks_);
    window_ = std::make_unique<TglRender>();
    hooks_.SetWindow(window_.get());
    window_->resize(800, 600);
    test::BuildTestMesh(test::Box({-1, -1, -1}, {2, 1, 1}));
    g.Scene.Data3DLoaded = true;
    g.Display.Viewport = {0, 0, 600, 500};
    g.Display.AspectRatio = 600.0 / 500.0;
    g.Settings.AniTime = 0;  // every view change jumps
    EnableToolCommands(window_->CommandContext(), true);
    ZoomToFit();
    FitZoomToViewport(false);
  }
  void TearDown() override {
    hooks_.SetWindow(nullptr);
    window_.reset();
    SetUiHooks(nullptr);
    SetSettingsBackend(nullptr);
    ResetLoadTypeReaders();
    ResetProgramState();
  }
  // Triggers the control as the user does: a menu item's action, a button's click.
  void Trigger(const char* name) {
    const QString n = QString::fromLatin1(name);
    if (auto* button = window_->findChild<QToolButton*>(n)) {
      ASSERT_TRUE(button->isEnabled()) << name;
      button->click();
      return;
    }
    QAction* a = window_->Action(n);
    ASSERT_NE(a, nullptr) << name;
    ASSERT_TRUE(a->isEnabled()) << name;
    a->trigger();
  }
  TMemorySettingsBackend store_;
  test::TWindowTestHooks hooks_;
  std::unique_ptr<TglRender> window_;
};

TEST_F(BindingTable, EachControlRunsItsCommandWithItsArguments) {
  const TDisplayChecks& d = g.UiState.Display;
  const TCamera& cam = g.Display.ViewState;
  struct Row {
    const char* Control;
    std::function<bool()> Effect;
  };
  const Row rows[] = {
      {"MM_Displ_Shade", [&] { return d.RenderMode == kModeShaded; }},
      {"TBSide_ShadeWithEdges", [&] { return d.RenderMode == kModeShadedEdges; }},
      {"MM_Displ_ShadeWithTriangles", [&] { return d.RenderMode == kModeShadedTriangles; }},
      {"TBSide_HiddenLine", [&] { return d.RenderMode == kModeHiddenLine; }},
      {"MM_Displ_HiddenLineBW", [&] { return d.RenderMode == kModeHiddenLineBW; }},
      {"TBSide_WireFrame", [&] { return d.RenderMode == kModeWireFrame; }},
      {"MM_Displ_Triangles", [&] { return d.RenderMode == kModeTriangles; }},
      {"MM_Displ_Points", [&] { return d.RenderMode == kModePoints; }},
      {"MM_Disp_FastMoveOn",
       [&] { return d.FastMove == TFastMoveMode::On && g.Display.FastMoveActive; }},
      {"MM_Disp_FastMoveOff",
       [&] { return d.FastMove == TFastMoveMode::Off && !g.Display.FastMoveActive; }},
      {"MM_Disp_FastMoveAuto", [&] { return d.FastMove == TFastMoveMode::Auto; }},
      {"TBTop_BackfacesSame", [&] { return d.BackFaces == TBackFaceChoice::SameColor; }},
      {"MM_Disp_BackfacesBackColor", [&] { return d.BackFaces == TBackFaceChoice::BackColor; }},
      {"TBTop_BackfacesNone", [&] { return d.BackFaces == TBackFaceChoice::None; }},
      {"MM_Displ_BadEdges", [&] { return d.BadEdges; }},
      {"MM_Displ_CS0", [&] { return d.CS0; }},
      {"MM_Displ_Transparency", [&] { return !d.Transparency; }},
      {"MM_Displ_Smooth", [&] { return d.Smooth; }},
      {"MM_Displ_Annotations",
       [&] { return d.Annotations && g.UiState.ToggleButtons.AnnotationsDown; }},
      {"TBTop_ShowAnnotations", [&] { return !d.Annotations; }},
      {"TBTop_ShowExplode", [&] { return d.Explode && g.UiState.ToggleButtons.ExplodeDown; }},
      {"MM_Displ_Explode", [&] { return !d.Explode; }},
      {"MM_Displ_PerspectiveView",
       [&] {
         return g.UiState.ViewChecks.PerspectiveView && cam.EyeDistance > 0 &&
                !window_->Action("MM_Displ_RotateScreenCenter")->isEnabled();
       }},
      {"MM_Displ_PerspectiveView", [&] { return !g.UiState.ViewChecks.PerspectiveView; }},
      {"TBSide_FrontView", [&] { return SameRotation(cam.Rotation, ViewMatrixFront); }},
      {"MM_View_Back", [&] { return SameRotation(cam.Rotation, ViewMatrixBack); }},
      {"TBSide_LeftView", [&] { return SameRotation(cam.Rotation, ViewMatrixLeft); }},
      {"MM_View_Right", [&] { return SameRotation(cam.Rotation, ViewMatrixRight); }},
      {"TBSide_TopView", [&] { return SameRotation(cam.Rotation, ViewMatrixTop); }},
      {"MM_View_Bottom", [&] { return SameRotation(cam.Rotation, ViewMatrixBottom); }},
      {"TBSide_3DView", [&] { return SameRotation(cam.Rotation, ViewMatrix3D); }},
      {"MM_View_AlignView", [&] { return !SameRotation(cam.Rotation, ViewMatrix3D); }},
      {"TBSide_ViewRotNorm90",
       [&] {
         TMatrix4 m = ViewMatrix3D;
         return !SameRotation(cam.Rotation, m);
       }},
      {"MM_View_ZoomIn", [&] { return g.Input.ZoomInMode == TZoomInMode::Armed; }},
      {"TBSide_ZoomIn", [&] { return g.Input.ZoomInMode == TZoomInMode::Off; }},
      {"MM_Options_PreHighlight",
       [&] { return g.UiState.Options.PreHighlight != g.Settings.PreHighlighte; }},
      {"MM_Options_UseAnimation",
       [&] { return g.UiState.Options.UseAnimation == (g.Settings.AniTime > 0); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Control);
    Trigger(r.Control);
    EXPECT_TRUE(r.Effect());
    // The controls show what the command left in the record.
    EXPECT_EQ(window_->Action("MM_Displ_Shade")->isChecked(), d.RenderMode == kModeShaded);
  }
}

TEST_F(BindingTable, ZoomOutFitAndTheStoredViews) {
  const TCamera& cam = g.Display.ViewState;
  const float zoom = cam.ZoomFactor;
  Trigger("TBSide_ZoomOut");
  EXPECT_NEAR(cam.ZoomFactor, zoom * 4 / 3, 1e-4f * zoom);
  Trigger("MM_View_ZoomOut");
  EXPECT_NEAR(cam.ZoomFactor, zoom * 16 / 9, 1e-4f * zoom);
  Trigger("MM_View_PrevView");
  EXPECT_NEAR(cam.ZoomFactor, zoom * 4 / 3, 1e-4f * zoom) << "back one step";
  g.Display.ViewState.Pan = {1, 2, 0};
  Trigger("TBSide_FitScreen");
  EXPECT_FLOAT_EQ(cam.Pan.X, 0);
  EXPECT_FLOAT_EQ(cam.Pan.Y, 0);
  EXPECT_NEAR(cam.ZoomFactor, zoom, 1e-4f * zoom) << "fitted as at the start";

  EXPECT_FALSE(window_->Action("MM_View_LoadView")->isEnabled()) << "nothing saved yet";
  g.Display.ViewState.Pan = {0.5f, 0, 0};
  Trigger("TBSide_SaveView");
  g.Display.ViewState.Pan = {0, 0, 0};
  Trigger("TBSide_LoadView");
  EXPECT_FLOAT_EQ(cam.Pan.X, 0.5f);
  window_->Switch2D3D(false, false);
  window_->Switch2D3D(true, false);
  EXPECT_FALSE(window_->Action("MM_View_LoadView")->isEnabled()) << "the mode switch drops it";
}

}  // namespace
}  // namespace vx
