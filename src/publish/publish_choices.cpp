#include "publish/publish_choices.h"

#include "model/hooks.h"
#include "model/state/publish_state.h"
#include "model/text_utils.h"

#include <string_view>

namespace vx {

namespace {
TPublishDialogRunner dialog_runner;
}  // namespace

TStartList PublishStartList(const std::vector<TPublishViewEntry>& views, bool has_2d, bool has_3d) {
  TStartList l;
  if (!views.empty()) l.Items.push_back("Slideshow");
  if (has_2d) l.Items.push_back("2D-Master View");
  if (has_3d) l.Items.push_back("3D-Master View");
  l.Special = static_cast<int>(l.Items.size());
  for (const TPublishViewEntry& v : views) l.Items.push_back(v.Name);
  return l;
}

TStartEntry StartEntryOf(const TStartList& list, int index, int& custom_view) {
  custom_view = -1;
  if (index >= list.Special) {
    custom_view = index - list.Special;
    return TStartEntry::CustomView;
  }
  const std::string& item = index >= 0 && index < static_cast<int>(list.Items.size())
                                ? list.Items[static_cast<size_t>(index)]
                                : std::string();
  if (item == "Slideshow") return TStartEntry::SlideShow;
  if (item == "2D-Master View") return TStartEntry::Master2D;
  return TStartEntry::Master3D;
}

std::string CheckPublishChoices(const TPublishDialogView& v, bool program_exists) {
  if (!v.Save3D && !v.Save2D)
    return "Please select which Data should be attached \r\nto the viewer: 3D and/or 2D Data";
  if (v.StartWith) {
    const TStartList list = PublishStartList(v.CustomViews, v.Has2D, v.Has3D);
    int view = -1;
    switch (StartEntryOf(list, v.StartIndex, view)) {
      case TStartEntry::Master2D:
        if (!v.Save2D) return "Please publish 2D-Data, if you like to start with 2D-Master View";
        break;
      case TStartEntry::Master3D:
        if (!v.Save3D) return "Please publish 3D-Data, if you like to start with 3D-Master View";
        break;
      case TStartEntry::CustomView:
        if (view >= 0 && view < static_cast<int>(v.CustomViews.size())) {
          const bool is_2d = v.CustomViews[static_cast<size_t>(view)].Kind >= 4;
          if (is_2d && !v.Save2D)
            return "Please publish 2D-Data, if you like to start with a 2D Custom View";
          if (!is_2d && !v.Save3D)
            return "Please publish 3D-Data, if you like to start with a 3D Custom View";
        }
        break;
      case TStartEntry::SlideShow:
        break;
    }
  }
  if (!program_exists)
    return "Language File not found!\r\nPlease use another Language or reinstall Vexlora.";
  return std::string();
}

uint8_t PublishDisplayFlagsOf(const TPublishDialogView& v, bool smooth) {
  uint8_t flags = smooth ? kPublishSmooth : 0;
  if (v.BackFaces == TBackFaceChoice::SameColor || v.BackFaces == TBackFaceChoice::BackColor)
    flags |= kPublishBackfaceColor;
  if (v.BackFaces != TBackFaceChoice::BackColor) flags |= kPublishBackfaceNone;
  if (v.ShadeWithEdges) flags |= kPublishShadeWithEdges;
  return flags;
}

int32_t PublishStartViewOf(const TPublishDialogView& v) {
  if (!v.StartWith) return -255;
  const TStartList list = PublishStartList(v.CustomViews, v.Has2D, v.Has3D);
  int view = -1;
  switch (StartEntryOf(list, v.StartIndex, view)) {
    case TStartEntry::SlideShow:
      return -1;
    case TStartEntry::Master2D:
      return -2;
    case TStartEntry::Master3D:
      return 0;
    case TStartEntry::CustomView:
      break;
  }
  // Without the 3D data the file holds the 2D views alone: the 3D views before the chosen one
  // do not count (those after it do not move it).
  int32_t n = view + 1;
  if (!v.Save3D)
    for (int i = 0; i < view && i < static_cast<int>(v.CustomViews.size()); ++i)
      if (v.CustomViews[static_cast<size_t>(i)].Kind < 4) --n;
  return n;
}

std::string MessageFromFileBytes(std::span<const uint8_t> bytes, bool& too_long) {
  too_long = bytes.size() > kMessageMaxBytes;
  return CutUtf8(std::string(bytes.begin(), bytes.end()), kMessageMaxBytes);
}

void SetPublishDialogRunner(TPublishDialogRunner runner) { dialog_runner = std::move(runner); }

int RunPublishDialog(TPublishDialogView& view) {
  return dialog_runner ? dialog_runner(view) : mrCancel;
}

}  // namespace vx
