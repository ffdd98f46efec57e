// The Help menu's commands.

#include "app/commands/help_commands.h"

#include "app/commands/command_rows.h"
#include "app/dialogs/about_box.h"
#include "app/dialogs/dialog_support.h"
#include "app/dialogs/license_terms_box.h"
#include "app/dialogs/tip_dialog_box.h"
#include "app/dialogs/update_box.h"
#include "app/help_file.h"
#include "app/update_check.h"
#include "app/update_transport.h"
#include "model/hooks.h"
#include "model/settings.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

namespace vx {

namespace {

double NowSeconds() { return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

// The update check: its transport and the check, owned by the window (by the process without
// one).
class TUpdateService : public QObject {
 public:
  explicit TUpdateService(QWidget* owner)
      : QObject(owner),
        transport_(new TQtUpdateTransport(this)),
        checker_(*transport_,
                 TUpdateCheckView{
                     [owner = QPointer<QWidget>(owner)](const std::string& answer, bool automatic) {
                       TUpdateBox box(answer, automatic, owner);
                       ExecDialog(box);
                     },
                     [](const std::string& message) {
                       Ui().MessageDlg(message, TMsgDlgType::Custom, mbOK, 0);
                     }}) {
    setObjectName(QStringLiteral("UpdateService"));
  }
  TUpdateChecker& Checker() { return checker_; }

 private:
  TQtUpdateTransport* transport_;
  TUpdateChecker checker_;
};

TUpdateService& UpdateService(TCommandContext& c) {
  QWidget* owner = c.Window.DialogParent();
  if (!owner) {
    // Kept for the whole run: a QObject must not be destroyed after the application.
    static TUpdateService* const alone = new TUpdateService(nullptr);
    return *alone;
  }
  auto* service = owner->findChild<TUpdateService*>(QStringLiteral("UpdateService"),
                                                    Qt::FindDirectChildrenOnly);
  return service ? *service : *new TUpdateService(owner);
}

void CheckForUpdate(TCommandContext& c, bool automatic) {
  if (!UpdateHostValid(g.Settings.UpdateHost)) return;  // no host, no network at all
  if (UpdateService(c).Checker().CheckForUpdate(automatic)) c.State.UpdateCheckStart = NowSeconds();
}

bool UpdateCheckShown(const TProgramState& p) {
  return !(p.Startup.ViewerMode && p.Startup.ExeCarriesData);
}

}  // namespace

void HelpCommand(TCommandContext& c) { ShowHelp(g.Startup.HelpFileName, c.Window.HelpContext()); }

void CheckForUpdateCommand(TCommandContext& c) { CheckForUpdate(c, false); }

void StartAutomaticUpdateCheck(TCommandContext& c) {
  c.State.UpdateCheckStart = 0;
  if (AutomaticUpdateCheckDue(g.Startup.SilentMode, g.Settings.AutoUpdate, TodayDayNumber(),
                              LoadNextUpdate(), LoadAllowOnlineUpdate()))
    CheckForUpdate(c, true);
}

void TipOfTheDayCommand(TCommandContext&) {
  TTipDialogBox box(nullptr);
  ExecDialog(box);
}

void LicenseTermsCommand(TCommandContext& c) {
  TLicenseTermsBox box(c.Window.DialogParent());
  box.exec();
}

void AboutCommand(TCommandContext&) {
  TAboutBox box(nullptr);
  ExecDialog(box);
}

std::vector<TCommandDef> HelpCommandRows() {
  using namespace rows;
  return {
      {Id::Help,
       "Help",
       {{"MM_Help_Help", P::MenuItem}, {"TBTop_Help", P::TopButton, 19}},
       K::Plain,
       nullptr,
       HelpCommand,
       "F1"},
      {Id::CheckForUpdate,
       "Check for Update",
       {{"MM_Help_CheckForUpdate", P::MenuItem, -1, UpdateCheckShown}},
       K::Plain,
       nullptr,
       CheckForUpdateCommand,
       "",
       0,
       VX_CHECK(UpdateHostValid(p.Settings.UpdateHost))},
      {Id::TipOfTheDay,
       "Tip of the Day",
       {{"MM_Help_TipOfTheDay", P::MenuItem}},
       K::Plain,
       nullptr,
       TipOfTheDayCommand},
      {Id::LicenseTerms,
       "License Terms",
       {{"MM_Help_LicenseTerms", P::MenuItem}},
       K::Plain,
       nullptr,
       LicenseTermsCommand},
      {Id::About, "About", {{"MM_Help_About", P::MenuItem}}, K::Plain, nullptr, AboutCommand},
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
