#include "app/commands/dialog_commands.h"

#include "app/dialogs/about_box.h"
#include "app/dialogs/background_box.h"
#include "app/dialogs/change_angle_box.h"
#include "app/dialogs/preferences_box.h"
#include "app/dialogs/tip_dialog_box.h"
#include "app/dialogs/update_box.h"
#include "app/main_window.h"
#include "app/preferences_model.h"
#include "app/update_transport.h"
#include "display/camera.h"
#include "display/offscreen_context.h"
#include "display/offscreen_render.h"
#include "model/globals.h"
#include "model/settings.h"

#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QMouseEvent>
#include <QOpenGLWidget>
#include <QPointer>
#include <QRadioButton>
#include <QSplitter>

#include <algorithm>
#include <memory>

namespace vx {

namespace {

// Every command that opens a dialog first stops what runs on the view.
void Prepare() {
  StopAutoRotation();
  CancelZoomInMode();
}

double NowSeconds() { return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

// The update check of the window: its transport and the check, owned by the window.
class TUpdateService : public QObject {
 public:
  explicit TUpdateService(TglRender& w)
      : QObject(&w),
        transport_(new TQtUpdateTransport(this)),
        checker_(*transport_, TUpdateCheckView{[&w](const std::string& answer, bool automatic) {
                                                 TUpdateBox box(answer, automatic, &w);
                                                 ExecDialog(box);
                                               },
                                               [](const std::string& message) {
                                                 Ui().MessageDlg(message, TMsgDlgType::Custom, mbOK,
                                                                 0);
                                               }}) {
    setObjectName(QStringLiteral("UpdateService"));
  }
  TUpdateChecker& Checker() { return checker_; }
  TQtUpdateTransport& Transport() { return *transport_; }

 private:
  TQtUpdateTransport* transport_;
  TUpdateChecker checker_;
};

TUpdateService& UpdateService(TglRender& w) {
  auto* service =
      w.findChild<TUpdateService*>(QStringLiteral("UpdateService"), Qt::FindDirectChildrenOnly);
  return service ? *service : *new TUpdateService(w);
}

void CheckForUpdate(TglRender& w, bool automatic) {
  if (!UpdateHostValid(g.Settings.UpdateHost)) return;  // no host, no network at all
  if (UpdateService(w).Checker().CheckForUpdate(automatic))
    w.State().UpdateCheckStart = NowSeconds();
}

// The logo's double click.
class TLogoDoubleClick : public QObject {
 public:
  TLogoDoubleClick(TglRender& w, QObject* logo) : QObject(logo), w_(&w) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton && w_) {
      w_->RunCommand(TCommandId::About);
      return true;
    }
    return QObject::eventFilter(watched, e);
  }

 private:
  QPointer<TglRender> w_;
};

// The view's context for off-screen frames while it has one.
struct TViewContext {
  QPointer<QOpenGLWidget> Panel;
  bool UsedPanel = false;
};

}  // namespace

void RunChangeWireFrameAngle(TCommandContext& c) {
  TglRender& w = *c.Form;
  Prepare();
  ChangeWireFrameAngle(&w);
}

void RunRecalcSmoothing(TCommandContext& c) {
  TglRender& w = *c.Form;
  Prepare();
  ChangeSmoothAngle(&w);
}

void RunBackground(TCommandContext& c) {
  TglRender& w = *c.Form;
  Prepare();
  QPointer<TglRender> window(&w);
  TBackgroundHost host;
  host.SetCurrentRenderState = [window] {
    if (window) window->SetCurrentRenderState();
  };
  host.PaintMainView = [window] {
    if (window) window->OpenGLPanel()->repaint();
  };
  {
    TBackGroundBox box(host, &w);
    ExecDialog(box);
  }
  w.RedrawView();
}

void RunPreferences(TCommandContext& c) {
  TglRender& w = *c.Form;
  Prepare();
  const TPreferencesBefore before = PreferencesBefore(g);
  {
    TPreferencesBox box(&w);
    ExecDialog(box);
  }
  const TPreferencesFollowUp f =
      PlanPreferencesFollowUp(before, g, w.Is3DMode(), w.Panels().LightNormal->isChecked());
  const TSettingValues& s = g.Settings;
  if (f.HardwareWarning)
    CenteredMessageDlg(kHardwareAccelerationWarning, TMsgDlgType::Warning, mbOK);
  if (f.HardwareCheck) {
    g.UiState.Options.HardwareAcceleration = s.HardwareAcceleration;
    w.RecreateGLPanel();
  }
  if (f.PreHighlightCheck) g.UiState.Options.PreHighlight = s.PreHighlighte;
  switch (f.BackFaces) {
    case TBackFaceChoice::SameColor:
      w.RunCommand(TCommandId::BackfacesSameColor);
      break;
    case TBackFaceChoice::BackColor:
      w.RunCommand(TCommandId::BackfacesBackColor);
      break;
    case TBackFaceChoice::None:
      w.RunCommand(TCommandId::BackfacesNone);
      break;
    case TBackFaceChoice::Unchecked:
      break;
  }
  if (f.ResetLight)
    for (int i = 0; i < 4; ++i) g.Display.LightPositionCurrent[i] = s.LightPosition[i];
  if (f.RightPanelWidth) {
    g.UiState.RightPanelWidth = s.InfoWindowSize;
    w.SyncControls();  // the right panel takes the width
    w.Panels().Right->repaint();
    w.FormResize();
  }
  if (f.TogglePerspective) w.RunCommand(TCommandId::Perspective);
  if (f.SmallLines) {
    w.Panels().SmallLines->setChecked(s.UseSmallLines);
    g.UiState.Panel2D.SmallLines = s.UseSmallLines;
  }
  if (f.CalcStatusBar) w.CalcStatusBar();
  if (f.Redraw) w.RedrawView();
  w.SyncControls();
}

void RunTipOfTheDay(TCommandContext&) {
  TTipDialogBox box(nullptr);
  ExecDialog(box);
}

void RunAbout(TCommandContext&) {
  TAboutBox box(nullptr);
  ExecDialog(box);
}

void RunCheckForUpdate(TCommandContext& c) {
  TglRender& w = *c.Form;
  CheckForUpdate(w, false);
}

void StartAutomaticUpdateCheck(TglRender& w) {
  w.State().UpdateCheckStart = 0;
  if (AutomaticUpdateCheckDue(g.Startup.SilentMode, g.Settings.AutoUpdate, TodayDayNumber(),
                              LoadNextUpdate(), LoadAllowOnlineUpdate()))
    CheckForUpdate(w, true);
}

void InstallDialogCommands(TglRender& w) {
  if (QLabel* logo = w.Panels().LogoImage) logo->installEventFilter(new TLogoDoubleClick(w, logo));
  auto context = std::make_shared<TViewContext>();
  context->Panel = qobject_cast<QOpenGLWidget*>(w.OpenGLPanel());
  TOffscreenContextBinding binding;
  binding.Acquire = [context] {
    context->UsedPanel = context->Panel && context->Panel->isValid();
    if (context->UsedPanel) {
      context->Panel->makeCurrent();
      return true;
    }
    std::string failure;
    return MakeOffscreenContextCurrent(failure);
  };
  binding.Release = [context] {
    if (context->UsedPanel && context->Panel) {
      context->Panel->doneCurrent();
    } else {
      ReleaseOffscreenContext();
    }
  };
  SetOffscreenContextBinding(std::move(binding));
}

}  // namespace vx
