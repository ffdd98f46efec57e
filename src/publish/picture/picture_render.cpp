#include "publish/picture/picture_render.h"

#include "display/camera.h"
#include "display/view_orientation.h"
#include "model/constants.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/services.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace vx {

namespace {

// The default views' orientations, in the order of their tiles.
const TMatrix4* DefaultViewMatrix(int index) {
  static const TMatrix4 matrices[4] = {ViewMatrixFront, ViewMatrixRight, ViewMatrixTop,
                                       ViewMatrix3D};
  return &matrices[std::clamp(index, 0, 3)];
}

// The default views share one scale: the camera fitted in the orientation that needs the most
// room (of front, right and top; the later one on a tie) for every view.
void SetDefaultView(int index) {
  TRenderState& r = g.Display.CurrentRenderState;
  TCamera& cam = g.Display.ViewState;
  const TCamera saved = cam;
  if (g.Display.ExportScale == 0) {
    int widest = 0;
    float widest_zoom = -1;
    for (int k = 0; k < 3; ++k) {
      cam.Rotation = *DefaultViewMatrix(k);
      FitZoomToViewport(false);
      if (cam.ZoomFactor >= widest_zoom) {
        widest_zoom = cam.ZoomFactor;
        widest = k;
      }
    }
    cam.Rotation = *DefaultViewMatrix(widest);
    FitZoomToViewport(false);
  }
  r.Camera = cam;
  r.Camera.Rotation = *DefaultViewMatrix(index);
  cam = saved;
}

// The current orientation turned about the screen's right (0) or up (1) axis.
void Turn(int axis, float angle_deg) {
  TRenderState& r = g.Display.CurrentRenderState;
  r.Camera.Rotation = TurnedAboutScreenAxis(g.Display.ViewState.Rotation, axis, angle_deg);
}

// The end of every picture: no export state is left for the next frame of the window.
void FinishExport() {
  TGLDrawState& f = g.Display.DrawFlags;
  f.Offscreen = false;
  f.AntiAliasFrame = false;
  f.ExportLabels = false;
  g.Display.ExportScale = 0;
  g.Mesh.MotionPercent = 0;
  g.Display.CurrentRenderState.SectionClose = g.UiState.Section.Fill ? 1 : 0;
  if (g.UiState.SectionShown) CallService(Services().UpdateSection, 0, 0);
}

void CopyRows(const TOffscreenImage& from, int size, std::vector<uint8_t>& to) {
  const int w = std::min(from.Width, size), h = std::min(from.Height, size);
  if (from.Rgb.size() < static_cast<size_t>(from.Width) * from.Height * 3) return;
  for (int y = 0; y < h; ++y)
    std::copy_n(&from.Rgb[static_cast<size_t>(y) * from.Width * 3], static_cast<size_t>(w) * 3,
                &to[static_cast<size_t>(y) * size * 3]);
}

}  // namespace

bool SetNextPictureTransform(const TPictureViews& views, int index, bool transparent,
                             double aspect) {
  Ui().RefreshRenderState();
  TRenderState& r = g.Display.CurrentRenderState;
  const TCamera& cam = g.Display.ViewState;
  r.Camera = cam;
  if (!(aspect > 0)) aspect = 1;

  // The picture shift: a share of the visible half width (of the page area at a fixed scale).
  const double half = views.ByScale && views.Scale > 0
                          ? g.Display.ExportWidth / 2.0 / views.Scale /
                                (views.UnitFactor > 0 ? views.UnitFactor : 1)
                          : static_cast<double>(cam.ZoomFactor) * cam.HalfSize;
  r.Camera.Pan.X = static_cast<float>(half * (views.ShiftH - 50) * 0.01 + cam.Pan.X);
  r.Camera.Pan.Y = static_cast<float>(half * (50 - views.ShiftV) * 0.01 / aspect + cam.Pan.Y);

  // The picture keeps what the screen shows across its width.
  const double ratio = g.Display.AspectRatio > 0 ? g.Display.AspectRatio : 1;
  double zoom = views.PictureZoom * aspect / ratio;
  if (views.PanelHeight > 0 && views.PanelWidth > 1.33 * views.PanelHeight)
    zoom /= ratio / (static_cast<double>(views.PanelWidth) / views.PanelHeight);
  r.Camera.ZoomFactor = static_cast<float>(zoom);

  const TPictureTemplate* t = Template3D(views.Template);
  switch (t ? t->Views : TTemplateViews::Current) {
    case TTemplateViews::Current:
      break;
    case TTemplateViews::TurnedUp:
      if (index == 1) Turn(1, 180);
      break;
    case TTemplateViews::TurnedRight:
      if (index == 1) Turn(0, 180);
      break;
    case TTemplateViews::Rotated:
      if (index == 1) Turn(0, 90);
      if (index == 2) Turn(0, 180);
      if (index == 3) Turn(0, -90);
      break;
    case TTemplateViews::Default:
      SetDefaultView(index);
      break;
    case TTemplateViews::Custom: {
      const int v = index >= 0 && index < 4 ? views.Views[index] : -1;
      if (v < 0 || v >= static_cast<int>(g.Scene.CustomViews.size())) return false;
      LoadViewIntoRenderState(g.Scene.CustomViews[static_cast<size_t>(v)]);
      break;
    }
  }
  if (transparent && t) {
    r.BackgroundRed = r.BackgroundGreen = r.BackgroundBlue = 1;
    r.BackgroundTop = 1;
    r.BlendBackground = 0;
  }
  r.ShowOrientation = 0;
  r.HighlightBlink = 0;
  return true;
}

bool RenderPictureLayout(const TLayoutJob& job,
                         const std::function<void(const TTileRect&, TOffscreenImage&)>& place) {
  const TPictureTemplate* t = Template3D(job.Views.Template);
  const bool custom = t && t->Views == TTemplateViews::Custom;
  std::optional<TDisplayKeep> keep;
  if (custom) keep.emplace();
  TDisplayState& d = g.Display;
  const float saved_font_scale = d.LabelFontScale;
  d.LabelFontScale =
      static_cast<float>(job.TextScale > 0 ? job.TextScale : 1.0 / std::max(job.Height, 1));
  d.DrawFlags.ExportLabels = job.FileInfo;
  d.ExportUnitFactor = static_cast<float>(job.Views.UnitFactor > 0 ? job.Views.UnitFactor : 1);
  d.ExportWidth = job.AreaWidth / ((job.Layout & kLayoutColumns) ? 2 : 1);
  d.ExportHeight = job.AreaHeight / ((job.Layout & kLayoutRows) ? 2 : 1);
  const double aspect = static_cast<double>(job.Width) / std::max(job.Height, 1);
  const std::vector<TTileRect> tiles = PictureTiles(job.Width, job.Height, job.Layout);
  const std::vector<TTileRect> renders =
      PictureTiles(job.RenderWidth, job.RenderHeight, job.Layout);
  bool ok = true;
  for (size_t k = 0; k < tiles.size() && ok; ++k) {
    const TTileRect& rt = renders[k];
    d.ExportScale = job.Views.ByScale ? static_cast<float>(job.Views.Scale) : 0;
    d.DrawFlags.Offscreen = true;
    d.DrawFlags.AntiAliasFrame = job.AntiAlias;
    const TViewport saved_viewport = d.Viewport;
    const double saved_aspect = d.AspectRatio;
    d.AspectRatio = d.ExportScale != 0 && d.ExportHeight > 0
                        ? static_cast<double>(d.ExportWidth) / d.ExportHeight
                        : static_cast<double>(rt.Width) / std::max(rt.Height, 1);
    d.Viewport = TViewport{0, 0, rt.Width, rt.Height};
    const bool shown =
        SetNextPictureTransform(job.Views, static_cast<int>(k), job.Transparent, aspect);
    if (shown && custom && rt.Width > rt.Height)
      d.CurrentRenderState.Camera.ZoomFactor *= static_cast<float>(d.AspectRatio);
    d.Viewport = saved_viewport;
    d.AspectRatio = saved_aspect;
    if (!shown) continue;
    d.CurrentRenderState.BlackWhiteLines = job.BlackLines ? 1 : 0;
    TOffscreenImage image;
    const bool rendered = RenderSceneToDIB(rt.Width, rt.Height, job.RenderScale, image);
    d.DrawFlags.AntiAliasFrame = false;
    d.ExportScale = 0;
    if (rendered) {
      place(tiles[k], image);
    } else if (!job.Preview) {
      ok = false;
    }
  }
  keep.reset();
  d.LabelFontScale = saved_font_scale;
  FinishExport();
  return ok;
}

TIconResult BuildIconImage(int size, bool transparent, int flags) {
  TIconResult result;
  size = std::max(size, 1);
  TDisplayState& d = g.Display;
  TRenderState& r = d.CurrentRenderState;
  d.DrawFlags.Offscreen = true;
  d.ExportWidth = d.ExportHeight = 10;
  d.ExportScale = 0;
  if (transparent) {
    r.BlendBackground = 0;
    r.BackgroundRed = r.BackgroundGreen = r.BackgroundBlue = 0;
  }
  r.ShowBadEdges = r.ShowCS0 = r.ShowOrientation = r.ShowAnnotations = r.HighlightBlink = 0;
  const bool bar = (flags & kIconLabelBar) != 0 && size > kIconBarRows;
  const int w = size, h = bar ? size - kIconBarRows : size;
  d.DrawFlags.AntiAliasFrame = (flags & kIconAntiAlias) != 0 && !transparent;
  TOffscreenImage on_black;
  result.Rendered = RenderSceneToDIB(w, h, 1.0f, on_black);
  d.DrawFlags.AntiAliasFrame = false;

  TIconPicture picture;
  picture.Size = size;
  picture.Rgb.assign(static_cast<size_t>(size) * size * 3, 0);
  CopyRows(on_black, size, picture.Rgb);
  if (transparent) {
    r.BackgroundRed = r.BackgroundGreen = r.BackgroundBlue = 1;
    r.BlendBackground = 0;
    d.DrawFlags.Offscreen = true;
    TOffscreenImage on_white;
    std::vector<uint8_t> white;
    if (RenderSceneToDIB(w, h, 1.0f, on_white)) {
      white.assign(static_cast<size_t>(size) * size * 3, 0);
      CopyRows(on_white, size, white);
    }
    picture.Transparent = IconTransparency(size, white, picture.Rgb);
  }
  if (bar) PaintIconLabelBar(picture);
  result.Bytes = IconImageBytes(picture, &result.Shown);
  d.DrawFlags.Offscreen = false;
  return result;
}

TIconResult MakeIcon(const TPictureViews& views, int size, bool transparent, int flags) {
  TPictureViews current = views;
  current.Template = -1;
  SetNextPictureTransform(current, 0, false, 1.0);
  TIconResult result = BuildIconImage(size, transparent, flags);
  result.Bytes = IconFileBytes(size, result.Bytes);
  FinishExport();
  return result;
}

std::vector<uint8_t> PublishedViewerIcon(bool transparent) {
  Ui().RefreshRenderState();
  const int flags = kIconLabelBar | (transparent ? 0 : kIconAntiAlias);
  TIconResult result = BuildIconImage(32, transparent, flags);
  FinishExport();
  Ui().RefreshRenderState();
  if (!result.Rendered) return {};
  return std::move(result.Bytes);
}

}  // namespace vx
