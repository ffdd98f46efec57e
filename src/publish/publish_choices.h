// The publish dialog's rules, free of widgets: the entries of its start list, the checks of
// "Create File", the message file it loads, and how the save dispatcher turns its choices into
// the viewer start settings. The dialog (app/dialogs/publish_box.h) shows a TPublishDialogView
// and gives it back with the user's choices; the dispatcher runs it through the runner bound
// here.
#pragma once

#include "model/display_records.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace vx {

struct TPublishViewEntry {
  std::string Name;
  uint8_t Kind = 1;  // TcView::Kind: 4 a 2D view, below 4 a 3D view
};

// The start list: first the special entries (Special of them), then every custom view.
enum class TStartEntry : uint8_t { SlideShow, Master2D, Master3D, CustomView };
struct TStartList {
  std::vector<std::string> Items;
  int Special = 0;  // the combo box's Tag
};
TStartList PublishStartList(const std::vector<TPublishViewEntry>& views, bool has_2d, bool has_3d);
// What entry `index` of the list is; custom_view gets the view's 0-based number.
TStartEntry StartEntryOf(const TStartList& list, int index, int& custom_view);

struct TPublishDialogView {
  // Given to the dialog.
  bool DataOnly = false;  // "Publish as *.vxl": language, icon and view only are greyed
  std::string FileName;   // the target (the archive name shown is made from it)
  bool Has3D = false, Has2D = false;
  std::vector<TPublishViewEntry> CustomViews;
  bool MenuShadeWithEdges = false;
  TBackFaceChoice MenuBackFaces = TBackFaceChoice::Unchecked;
  std::string PresetMessage;  // the configured start-message file's text
  bool HasPresetMessage = false;
  // The icon of the current view (the dialog's "Create Icon"); unset: the choice is disabled.
  std::function<std::vector<uint8_t>(bool transparent)> BuildIcon;

  // The user's choices.
  int Language = 0;  // 0 english, 1 german
  bool Save3D = true, Save2D = true;
  bool Zip = false;
  std::string ZipPassword;
  bool IncludeMessage = false;
  std::string Message;
  bool CreateIcon = false, IconTransparent = false;
  std::vector<uint8_t> Icon;  // 2216 bytes when CreateIcon
  bool StartWith = false;
  int StartIndex = 0;  // entry of the start list
  bool ViewOnly = false;
  bool ShadeWithEdges = false;
  TBackFaceChoice BackFaces = TBackFaceChoice::Unchecked;
};

// The refusal of "Create File", or empty when the dialog may close (program_exists: the viewer
// program of the chosen language is there).
std::string CheckPublishChoices(const TPublishDialogView& v, bool program_exists);

// The display flags of the published start (smooth: the view is smooth shaded now).
uint8_t PublishDisplayFlagsOf(const TPublishDialogView& v, bool smooth);
// The start view: -255 none chosen, -1 slide show, -2 the 2D master view, 0 the 3D master view,
// n the n-th custom view counted over the views that go into the file (the 3D views before it
// left out when the 3D data are not published).
int32_t PublishStartViewOf(const TPublishDialogView& v);

// A message file of the Load button: at most 2000 bytes of it, never cut inside a character;
// too_long when it holds more.
std::string MessageFromFileBytes(std::span<const uint8_t> bytes, bool& too_long);
inline constexpr size_t kMessageFileReadBytes = 2005;
inline constexpr size_t kMessageMaxBytes = 2000;

// The dialog, bound by the window; unbound (or cancelled) nothing is published. Returns mrOk
// when "Create File" closed it.
using TPublishDialogRunner = std::function<int(TPublishDialogView&)>;
void SetPublishDialogRunner(TPublishDialogRunner runner);
int RunPublishDialog(TPublishDialogView& view);

}  // namespace vx
