// The publish dialog's rules without the dialog: its start list, the checks of "Create File",
// the start view and display flags the dispatcher makes of the choices, and the message file.
#include "publish/publish_choices.h"
#include "model/hooks.h"
#include "model/state/publish_state.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

const std::vector<TPublishViewEntry> kViews = {{"Front", 1}, {"Plan", 4}, {"Side", 1}};

TEST(PublishStartList, EntriesFollowWhatIsLoaded) {
  struct Case {
    std::vector<TPublishViewEntry> Views;
    bool Has2D, Has3D;
    std::vector<std::string> Items;
    int Special;
  };
  const Case cases[] = {
      {{}, false, true, {"3D-Master View"}, 1},
      {{}, true, false, {"2D-Master View"}, 1},
      {kViews,
       true,
       true,
       {"Slideshow", "2D-Master View", "3D-Master View", "Front", "Plan", "Side"},
       3},
      {{{"Only", 1}}, false, true, {"Slideshow", "3D-Master View", "Only"}, 2},
  };
  for (const Case& c : cases) {
    const TStartList l = PublishStartList(c.Views, c.Has2D, c.Has3D);
    EXPECT_EQ(l.Items, c.Items);
    EXPECT_EQ(l.Special, c.Special);
  }
}

// "Create File": each refusal in its order, and the start view the dispatcher then records
// (custom views counted without the 3D ones when the 3D data stay out).
TEST(PublishChecks, RefusalsAndStartViews) {
  struct Case {
    const char* Name;
    bool Save3D, Save2D, StartWith;
    int StartIndex;
    bool Program;
    std::string Refusal;  // the start of the message, empty: accepted
    int32_t StartView;
  };
  const Case cases[] = {
      {"nothing chosen", false, false, false, 0, true, "Please select which Data", 0},
      {"no start view", true, true, false, 0, true, "", -255},
      {"slide show", false, true, true, 0, true, "", -1},
      {"2D master without 2D", true, false, true, 1, true,
       "Please publish 2D-Data, if you like to start with 2D-Master View", 0},
      {"3D master without 3D", false, true, true, 2, true,
       "Please publish 3D-Data, if you like to start with 3D-Master View", 0},
      {"3D master", true, true, true, 2, true, "", 0},
      {"2D master", true, true, true, 1, true, "", -2},
      {"3D view without 3D", false, true, true, 3, true,
       "Please publish 3D-Data, if you like to start with a 3D Custom View", 0},
      {"2D view without 2D", true, false, true, 4, true,
       "Please publish 2D-Data, if you like to start with a 2D Custom View", 0},
      {"third view", true, true, true, 5, true, "", 3},
      {"2D view, 3D left out", false, true, true, 4, true, "", 1},
      {"program missing", true, true, false, 0, false, "Language File not found!", -255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TPublishDialogView v;
    v.Has2D = v.Has3D = true;
    v.CustomViews = kViews;
    v.Save3D = c.Save3D;
    v.Save2D = c.Save2D;
    v.StartWith = c.StartWith;
    v.StartIndex = c.StartIndex;
    const std::string refusal = CheckPublishChoices(v, c.Program);
    if (c.Refusal.empty()) {
      EXPECT_EQ(refusal, "");
      EXPECT_EQ(PublishStartViewOf(v), c.StartView);
    } else {
      EXPECT_EQ(refusal.rfind(c.Refusal, 0), 0u) << refusal;
    }
  }
  TPublishDialogView none;
  none.Save3D = none.Save2D = false;
  EXPECT_EQ(CheckPublishChoices(none, true),
            "Please select which Data should be attached \r\nto the viewer: 3D and/or 2D Data");
}

TEST(PublishDisplayFlags, ShadingAndBackFaces) {
  struct Case {
    bool Smooth, Edges;
    TBackFaceChoice Back;
    uint8_t Flags;
  };
  const Case cases[] = {
      {true, false, TBackFaceChoice::SameColor, 0x80 | 0x60},
      {false, false, TBackFaceChoice::BackColor, 0x40},
      {false, true, TBackFaceChoice::None, 0x20 | 0x10},
      {true, true, TBackFaceChoice::Unchecked, 0x80 | 0x20 | 0x10},
  };
  for (const Case& c : cases) {
    TPublishDialogView v;
    v.ShadeWithEdges = c.Edges;
    v.BackFaces = c.Back;
    EXPECT_EQ(PublishDisplayFlagsOf(v, c.Smooth), c.Flags);
  }
}

TEST(PublishMessageFile, AtMost2000BytesNeverCutInsideACharacter) {
  struct Case {
    std::string Bytes;
    bool TooLong;
    std::string Message;
  };
  const Case cases[] = {
      {std::string(2000, 'x'), false, std::string(2000, 'x')},
      {std::string(2001, 'x'), true, std::string(2000, 'x')},
      {std::string(1999, 'x') + "\xE2\x82\xAC", true, std::string(1999, 'x')},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    bool too_long = false;
    const std::vector<uint8_t> bytes(c.Bytes.begin(), c.Bytes.end());
    EXPECT_EQ(MessageFromFileBytes(bytes, too_long), c.Message);
    EXPECT_EQ(too_long, c.TooLong);
  }
}

// Unbound (batch runs, tests without a window) the dialog answers Cancel.
TEST(PublishDialogRunner, UnboundIsCancelled) {
  SetPublishDialogRunner(nullptr);
  TPublishDialogView v;
  EXPECT_EQ(RunPublishDialog(v), mrCancel);
}

}  // namespace
}  // namespace vx
