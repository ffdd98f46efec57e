// The Help menu's commands: the help page at the topic of what is open, the update check, tip of
// the day, licence terms and the about box; and the automatic update check of the start.
#pragma once

namespace vx {

struct TCommandContext;

void HelpCommand(TCommandContext& c);
void CheckForUpdateCommand(TCommandContext& c);
void TipOfTheDayCommand(TCommandContext& c);
void LicenseTermsCommand(TCommandContext& c);
void AboutCommand(TCommandContext& c);
// The automatic update check of the start: runs when it is due (and a host is configured).
void StartAutomaticUpdateCheck(TCommandContext& c);

}  // namespace vx
