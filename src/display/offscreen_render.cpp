#include "display/offscreen_render.h"

#include "display/camera.h"
#include "display/frame_paint.h"
#include "display/gl_library.h"
#include "display/gl_state.h"
#include "display/offscreen_context.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/services.h"

#include <algorithm>

namespace vx {

namespace {

TOffscreenContextBinding& Binding() {
  static TOffscreenContextBinding binding;
  return binding;
}

bool AcquireContext() {
  if (Binding().Acquire) return EnsureOpenGLLoaded() && Binding().Acquire();
  std::string failure;
  return EnsureOpenGLLoaded() && MakeOffscreenContextCurrent(failure);
}

void ReleaseContext() {
  if (Binding().Release) {
    Binding().Release();
  } else {
    ReleaseOffscreenContext();
  }
}

void FillWhite(int width, int height, TOffscreenImage& image) {
  image.Width = std::max(width, 0);
  image.Height = std::max(height, 0);
  image.Rgb.assign(static_cast<size_t>(image.Width) * image.Height * 3, 255);
  image.Rendered = false;
}

constexpr char kNoPixelFormat[] =
    "Required Pixelformat not supported.\r\nMaybe your Resolution is to high.\r\nFunction cannot "
    "be executed!";

// While OffscreenDrawing is set the frame draws only the files up to FileCountBeforeLoad: the
// painter walks files 1..FileCount, so the count is lowered for the frame.
class TFileLimit {
 public:
  TFileLimit() : saved_(g.Scene.FileCount) {
    if (g.Display.OffscreenDrawing)
      g.Scene.FileCount = std::clamp(g.Load.FileCountBeforeLoad, 0, saved_);
  }
  ~TFileLimit() { g.Scene.FileCount = saved_; }
  TFileLimit(const TFileLimit&) = delete;
  TFileLimit& operator=(const TFileLimit&) = delete;

 private:
  int32_t saved_;
};

}  // namespace

void SetOffscreenContextBinding(TOffscreenContextBinding binding) {
  Binding() = std::move(binding);
}

const TOffscreenContextBinding& OffscreenContextBinding() { return Binding(); }

bool RenderSceneToDIB(int width, int height, float scale, TOffscreenImage& image) {
  TRenderState& r = g.Display.CurrentRenderState;
  const bool white_fix = !r.BlendBackground && r.BackgroundRed == 1.0f &&
                         r.BackgroundGreen == 1.0f && r.BackgroundBlue == 1.0f &&
                         g.Display.DrawFlags.AntiAliasFrame;
  g.Display.OffscreenScale = scale;
  FillWhite(width, height, image);
  const TViewport saved_viewport = g.Display.Viewport;
  const double saved_aspect = g.Display.AspectRatio;
  bool ok = false;
  if (width > 0 && height > 0 && AcquireContext()) {
    g.Display.MaxOffscreenSize = MaxOffscreenSize();
    TOffscreenFrame frame;
    if (CreateOffscreenFrame(width, height, frame)) {
      SetupFixedGLState();
      gl.glMatrixMode(GL_PROJECTION);
      gl.glLoadIdentity();
      g.Display.AspectRatio = static_cast<double>(width) / (height * static_cast<double>(scale));
      g.Display.Viewport = TViewport{0, 0, width, height};
      SetGLViewport(g.Display.Viewport);
      GetGLViewport(g.Display.Viewport);
      if (width < 50 && height < 50) g.Display.SkipPictureNotesOnce = true;
      {
        TFileLimit limit;
        float fps = 0;
        PaintScene(TRenderTarget::Offscreen, fps);
      }
      gl.glFinish();
      ReadOffscreenFrame(frame, image.Rgb);
      DeleteOffscreenFrame(frame);
      image.Rendered = true;
      ok = true;
      if (white_fix) {
        // Averaged passes leave a pure white background one step short of white.
        for (size_t i = 0; i + 2 < image.Rgb.size(); i += 3) {
          uint8_t* p = &image.Rgb[i];
          if (p[0] == 254 && p[1] == 254 && p[2] == 254) p[0] = p[1] = p[2] = 255;
        }
      }
    }
    ReleaseContext();
  }
  g.Display.AspectRatio = saved_aspect;
  g.Display.Viewport = saved_viewport;
  if (!ok) {
    g.Display.DrawFlags.AntiAliasFrame = false;
    g.Display.DrawFlags.Offscreen = false;
    CenteredMessageDlg(kNoPixelFormat, TMsgDlgType::Error, mbOK);
  }
  return ok;
}

TOffscreenImage RenderToBitmap(int width, int height, int reference_size, bool anti_alias,
                               bool hide_cs0, bool hide_orientation, bool show_busy) {
  if (reference_size <= 0) reference_size = 800;
  if (show_busy) Ui().StatusBusy();
  TRenderState& r = g.Display.CurrentRenderState;
  if (hide_cs0) r.ShowCS0 = 0;
  if (hide_orientation) r.ShowOrientation = 0;
  g.Display.DrawFlags.Offscreen = true;
  g.Display.DrawFlags.AntiAliasFrame = anti_alias;
  g.Display.ExportScale = 0;
  g.Display.LabelSizeFactor = 1.0f / static_cast<float>(reference_size);
  TOffscreenImage image;
  RenderSceneToDIB(width, height, 1.0f, image);
  g.Display.DrawFlags.AntiAliasFrame = false;
  g.Display.ExportScale = 0;
  g.Display.DrawFlags.Offscreen = false;
  if (show_busy) Ui().StatusReady();
  return image;
}

void LoadViewIntoRenderState(const TcView& view) {
  TRenderState& r = g.Display.CurrentRenderState;
  const bool is_3d = view.Kind != kViewKind2D;
  r.RotateAboutCentre = view.RotateAboutCentre;
  r.HighlightBlink = 0;
  r.RenderMode = view.RenderMode;
  // A stored mode outside the choices (a crafted scene file) leaves the current one.
  if (view.BackfaceMode <= 3) r.BackfaceMode = static_cast<TBackFaceChoice>(view.BackfaceMode);
  r.ShowBadEdges = view.ShowBadEdges;
  r.ShowCS0 = view.ShowCS0;
  r.ShowOrientation = view.ShowOrientation;
  r.ShowAnnotations = view.ShowAnnotations;
  r.Transparency = view.Transparency;
  r.Smooth = view.Smooth;
  r.ExplodeShown = view.ShowExplode;
  r.BackgroundRed = view.Background[0];
  r.BackgroundGreen = view.Background[1];
  r.BackgroundBlue = view.Background[2];
  r.BlendBackground = 0;
  r.Perspective = view.EyeDistance > 0 ? 1 : 0;
  r.Is3D = is_3d ? 1 : 0;
  if (is_3d) {
    if (view.BackgroundTop >= -200.0f) {
      r.BlendBackground = 1;
      r.BackgroundTop = view.BackgroundTop;
    }
    for (int i = 0; i < 4; ++i) r.LightPosition[i] = view.LightPosition[i];
    for (int f = 1; f <= g.Scene.FileCount && f < static_cast<int>(g.Scene.Files.size()); ++f) {
      if (f >= static_cast<int>(view.FileStates.size())) break;
      TFileSet& file = g.Scene.Files[f];
      const auto& states = view.FileStates[f];
      for (int s = 1; s <= file.ShellCount && s < static_cast<int>(file.Shells.size()); ++s) {
        if (s >= static_cast<int>(states.size())) break;
        TShell& shell = file.Shells[s];
        const TShellViewState& st = states[s];
        shell.Visible = st.Visible;
        shell.RenderMode = st.RenderMode;
        shell.Transparent = st.Transparent;
        shell.SectionFlags = st.Flags;
        shell.HasTransform = st.HasTransform;
        shell.Transform = st.Transform;
      }
    }
    // The extent of what the view shows goes into the camera the frame is drawn with.
    ZoomToFit();
    r.SectionOn = view.SectionOn;
    if (view.SectionOn) {
      r.SectionSide = view.SectionSide;
      if (view.SideMode >= 1 && view.SideMode <= 4)
        r.SideMode = static_cast<TSectionSideMode>(view.SideMode);
      r.SectionPlaneIndex = view.SectionPlaneIndex;
      r.SectionLine = view.SectionLine;
      r.SectionClose = view.SectionClose;
      const float normals[3][3] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
      const int plane = std::min<int>(view.SectionPlaneIndex, 2);
      for (int i = 0; i < 3; ++i) r.SectionPlane[i] = normals[plane][i];
      r.SectionPlane[3] = -view.SectionPosition;
      g.Mesh.MotionPercent = 0;
      if (view.SectionLine) CallService(Services().UpdateSection, 0, 0);
    }
  }
  r.Camera = g.Display.ViewState;
  TCamera& c = r.Camera;
  c.Rotation = view.Rotation;
  c.ModelOffset = view.ModelOffset;
  c.Pan.X = view.PanX;
  c.Pan.Y = view.PanY;
  c.EyeDistance = view.EyeDistance;
  c.RotateAboutCentre = view.RotateAboutCentre;
  c.RotationCentre = view.RotationCentre;
  if (c.HalfSize != 0) c.ZoomFactor = view.Zoom / c.HalfSize;
}

TDisplayKeep::TDisplayKeep()
    : state_(g.Display.CurrentRenderState),
      camera_(g.Display.ViewState),
      motion_(g.Mesh.MotionPercent),
      poses_(g.Scene.Files.size()) {
  for (int f = 1; f <= g.Scene.FileCount && f < static_cast<int>(g.Scene.Files.size()); ++f) {
    const TFileSet& file = g.Scene.Files[f];
    for (int s = 1; s <= file.ShellCount && s < static_cast<int>(file.Shells.size()); ++s) {
      const TShell& sh = file.Shells[s];
      poses_[f].push_back({sh.Visible, sh.Transparent, sh.HasTransform, sh.RenderMode,
                           sh.SectionFlags, sh.Transform});
    }
  }
}

TDisplayKeep::~TDisplayKeep() {
  for (size_t f = 1; f < poses_.size() && f < g.Scene.Files.size(); ++f) {
    TFileSet& file = g.Scene.Files[f];
    for (size_t i = 0; i < poses_[f].size() && i + 1 < file.Shells.size(); ++i) {
      TShell& sh = file.Shells[i + 1];
      const TShellPose& p = poses_[f][i];
      sh.Visible = p.Visible;
      sh.Transparent = p.Transparent;
      sh.HasTransform = p.HasTransform;
      sh.RenderMode = p.RenderMode;
      sh.SectionFlags = p.SectionFlags;
      sh.Transform = p.Transform;
    }
  }
  g.Display.ViewState = camera_;
  g.Display.CurrentRenderState = state_;
  g.Mesh.MotionPercent = motion_;
}

TOffscreenImage RenderCViewThumbnail(const TcView& view, int width, int height, int reference_size,
                                     bool anti_alias, bool hide_cs0, bool hide_orientation) {
  TOffscreenImage image;
  Ui().StatusBusy();
  {
    TDisplayKeep keep;
    LoadViewIntoRenderState(view);
    image = RenderToBitmap(width, height, reference_size, anti_alias, hide_cs0, hide_orientation,
                           false);
  }
  Ui().StatusReady();
  return image;
}

}  // namespace vx
