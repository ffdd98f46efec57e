// The Animation menu's commands.

#include "app/commands/animation_commands.h"

#include "app/commands/command_rows.h"
#include "display/camera.h"
#include "elements/animations.h"
#include "elements/custom_views.h"
#include "model/hooks.h"
#include "model/services.h"
#include "tools/tool_pages.h"

namespace vx {

namespace {

constexpr int kSlideSeconds = 2000;  // ms a slide stays
constexpr float kRotationDegrees = 2.0f;

}  // namespace

TAnimationMenu BuildAnimationMenu(const TProgramState& p) {
  TAnimationMenu m;
  for (const TAnimation& a : p.Scene.Animations) m.Names.push_back(a.Name);
  m.SubmenusEnabled = !m.Names.empty();
  return m;
}

bool SlideShowAllowed(const TProgramState& p) {
  return p.UiState.RightPanelMode == kRightPanelElementList ||
         p.UiState.RightPanelMode == kRightPanel2D;
}

void StartRotation(TCommandContext& c, TAutoRotation direction) {
  c.UiState.AutoRotation = direction;
  const bool negative = direction == TAutoRotation::Left || direction == TAutoRotation::Up;
  const bool horizontal = direction == TAutoRotation::Left || direction == TAutoRotation::Right;
  c.Window.StartRotationTimer(horizontal ? 1 : 2, negative ? -kRotationDegrees : kRotationDegrees);
  c.Sync();
}

// ---- Slide show -------------------------------------------------------------------------------

void StartSlideShow(TCommandContext& c) {
  c.Window.StopSlideShowTimer();
  g.Display.DrawFlags.AnimationRunning = false;
  if (c.Scene.CustomViews.empty()) {
    CenteredMessageDlg("Sorry, cannot start a Slide Show.\r\nNo Custom View available.",
                       TMsgDlgType::Information, mbOK);
    return;
  }
  CloseOtherToolPanels(0);
  FillViewCombo(-1);
  c.UiState.CustomViewsBox.ItemIndex = 0;
  c.UiState.Tools.SlideShow = true;
  if (c.Scene.Data3DLoaded) {
    ApplyCustomView(TcView(), true, kMasterView3D);
    c.UiState.CustomViewsBox.Tag = 0;
  } else if (c.Scene.Data2DLoaded) {
    ApplyCustomView(TcView(), true, kMasterView2D);
    c.UiState.CustomViewsBox.Tag = 1;
  }
  c.UiState.Tools.SlideShow = true;
  c.Window.StartSlideShowTimer(TSlideShowTick::Next, kSlideSeconds);
  c.Sync();
}

void ShowNextSlide(TCommandContext& c) {
  c.UiState.Tools.SlideShow = true;
  TCustomViewsBoxState& box = c.UiState.CustomViewsBox;
  const int n = static_cast<int>(c.Scene.CustomViews.size());
  if (box.ItemIndex == 0 && c.Scene.Data2DLoaded && box.Tag == 0) {
    ApplyCustomView(TcView(), true, kMasterView2D);
    box.Tag = 1;
  } else if (box.ItemIndex < n) {
    const int item = std::max(box.ItemIndex, 0) + 1;
    box.ItemIndex = item;
    c.Sync();
    // A copy: the list may change while the view moves.
    const TcView view = c.Scene.CustomViews[static_cast<size_t>(item - 1)];
    ApplyCustomView(view, true, item - 1);
  }
  // A click into the view during the move ends the show (StopAutoRotation unticks it).
  if (c.UiState.Tools.SlideShow) {
    const bool more = box.ItemIndex < n;
    c.Window.StartSlideShowTimer(more ? TSlideShowTick::Next : TSlideShowTick::Restart,
                                 kSlideSeconds);
  }
  c.Sync();
}

// ---- Playing an animation ---------------------------------------------------------------------

void PlayAnimation(TCommandContext& c, int index, bool process_messages) {
  if (index < 0 || index >= static_cast<int>(c.Scene.Animations.size()) ||
      c.Scene.CustomViews.empty())
    return;
  if (!c.Is3DMode()) c.Window.Switch2D3D(true, false);
  if (c.UiState.SectionShown) {
    CallService(Services().SectionOff);
    c.UiState.SectionShown = false;
  }
  g.Display.DrawFlags.AnimationRunning = true;
  CloseOtherToolPanels(0);
  c.Sync();
  const TAnimation a = c.Scene.Animations[static_cast<size_t>(index)];
  const std::vector<int> rows = PlayableKeyFrames(a);
  int reached = -1;
  PlayKeyFrames(a, nullptr, &reached, [&] {
    if (process_messages) Ui().ProcessMessages();
  });
  g.Display.DrawFlags.AnimationRunning = false;
  // The display ends exactly in the key frame it reached (the last one, or the one Esc stopped).
  if (reached >= 1 && reached < static_cast<int>(rows.size())) {
    const int v = a.ViewIndices[static_cast<size_t>(rows[static_cast<size_t>(reached)])];
    if (v >= 0 && v < static_cast<int>(c.Scene.CustomViews.size())) {
      const TcView view = c.Scene.CustomViews[static_cast<size_t>(v)];
      ApplyCustomView(view, false, v);
      c.Sync();
      return;
    }
  }
  c.Redraw();
  c.Sync();
}

void PlayAnimationClick(TCommandContext& c, int index, bool full_screen) {
  if (full_screen) c.Window.FullScreen();
  PlayAnimation(c, index, full_screen);
}

// ---- The menu ---------------------------------------------------------------------------------

std::vector<TCommandDef> AnimationCommandRows() {
  using namespace rows;
  auto rotation = [](TCommandId id, const char* caption, const char* name,
                     bool (*checked)(const TProgramState&), void (*run)(TCommandContext&)) {
    return TCommandDef{id, caption, {{name, P::MenuItem, -1, Is3D}}, K::Check, checked, run};
  };
  return {
      rotation(Id::RotateLeft, "Rotate Left", "MM_Ani_RotLeft",
               VX_CHECK(p.UiState.AutoRotation == TAutoRotation::Left),
               [](TCommandContext& c) { StartRotation(c, TAutoRotation::Left); }),
      rotation(Id::RotateRight, "Rotate Right", "MM_Ani_RotRight",
               VX_CHECK(p.UiState.AutoRotation == TAutoRotation::Right),
               [](TCommandContext& c) { StartRotation(c, TAutoRotation::Right); }),
      rotation(Id::RotateUp, "Rotate Up", "MM_Ani_RotUp",
               VX_CHECK(p.UiState.AutoRotation == TAutoRotation::Up),
               [](TCommandContext& c) { StartRotation(c, TAutoRotation::Up); }),
      rotation(Id::RotateDown, "Rotate Down", "MM_Ani_RotDown",
               VX_CHECK(p.UiState.AutoRotation == TAutoRotation::Down),
               [](TCommandContext& c) { StartRotation(c, TAutoRotation::Down); }),
      {Id::SlideShow,
       "Slide Show",
       {{"MM_Ani_SlideShow", P::MenuItem}},
       K::Check,
       VX_CHECK(p.UiState.Tools.SlideShow),
       StartSlideShow,
       "",
       0,
       SlideShowAllowed},
  };
}

TMenuDef AnimationMenu() {
  using namespace rows;
  return {"MM_Animation",
          "&Animation",
          {Item(Id::RotateLeft), Item(Id::RotateRight), Item(Id::RotateUp), Item(Id::RotateDown),
           Separator("MM_Ani_N1", Is3D), Item(Id::SlideShow),
           Submenu("MM_Ani_Animation", "Play Animation", {}, Is3D),
           Submenu("MM_Ani_FullscreenAnimation", "Play Fullscreen Animation", {}, Is3D)}};
}

}  // namespace vx
