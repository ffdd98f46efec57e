// The Help menu's commands.

#include "app/commands/command_rows.h"

#include "app/commands/command_handlers.h"
#include "app/commands/dialog_commands.h"
#include "app/update_check.h"

namespace vx {

namespace {

bool UpdateCheckShown(const TProgramState& p) {
  return !(p.Startup.ViewerMode && p.Startup.ExeCarriesData);
}

}  // namespace

std::vector<TCommandDef> HelpCommandRows() {
  using namespace rows;
  return {
      {Id::Help,
       "Help",
       {{"MM_Help_Help", P::MenuItem}, {"TBTop_Help", P::TopButton, 19}},
       K::Plain,
       nullptr,
       RunHelp,
       "F1"},
      {Id::CheckForUpdate,
       "Check for Update",
       {{"MM_Help_CheckForUpdate", P::MenuItem, -1, UpdateCheckShown}},
       K::Plain,
       nullptr,
       RunCheckForUpdate,
       "",
       0,
       VX_CHECK(UpdateHostValid(p.Settings.UpdateHost))},
      {Id::TipOfTheDay,
       "Tip of the Day",
       {{"MM_Help_TipOfTheDay", P::MenuItem}},
       K::Plain,
       nullptr,
       RunTipOfTheDay},
      {Id::LicenseTerms,
       "License Terms",
       {{"MM_Help_LicenseTerms", P::MenuItem}},
       K::Plain,
       nullptr,
       RunLicenseTerms},
      {Id::About, "About", {{"MM_Help_About", P::MenuItem}}, K::Plain, nullptr, RunAbout},
  };
}

TMenuDef HelpMenu() {
  using namespace rows;
  return {"MM_Help",
          "&Help",
          {Item(Id::Help), Item(Id::CheckForUpdate), Item(Id::TipOfTheDay), Item(Id::LicenseTerms),
           Item(Id::About)}};
}

}  // namespace vx
