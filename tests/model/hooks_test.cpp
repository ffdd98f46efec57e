#include "model/hooks.h"
#include "model/dialog_answers.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(MessageBoxes, DontShowAgainIsRemembered) {
  ClearInMemoryDialogAnswers();
  TScriptedHooks hooks;
  SetUiHooks(&hooks);
  hooks.Answers = {mrNo, mrYes};
  hooks.DontShowAgainAnswers = {false, true};
  const char* name = "Dlg_AskClose";
  EXPECT_EQ(MessageDlgDontShowAgain("Save?", TMsgDlgType::Confirmation, mbYes | mbNo, 0, name),
            mrNo);
  EXPECT_EQ(MessageDlgDontShowAgain("Save?", TMsgDlgType::Confirmation, mbYes | mbNo, 0, name),
            mrYes);
  // Answered with the box ticked: from now on nothing is shown and 0 comes back.
  EXPECT_EQ(MessageDlgDontShowAgain("Save?", TMsgDlgType::Confirmation, mbYes | mbNo, 0, name), 0);
  EXPECT_EQ(hooks.Messages.size(), 2u);
  EXPECT_EQ(MessageDlgDontShowAgain("Other", TMsgDlgType::Warning, mbOK, 0, "Dlg_DisplayExplode"),
            mrOk);
  SetUiHooks(nullptr);
  ClearInMemoryDialogAnswers();
}

TEST(MessageBoxes, UnboundHooksGiveTheDefaultAnswer) {
  SetUiHooks(nullptr);
  struct Row {
    uint32_t buttons;
    int answer;
  } rows[] = {
      {mbYes | mbNo, mrYes}, {mbOK, mrOk}, {mbOK | mbCancel, mrOk}, {mbAbort | mbRetry, mrAbort}};
  for (const Row& r : rows)
    EXPECT_EQ(CenteredMessageDlg("x", TMsgDlgType::Information, r.buttons), r.answer);
}

}  // namespace
}  // namespace vx
