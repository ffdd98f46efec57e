// The main window's panels: the view and the right panel beside it (logo, pages, status panel),
// the floating tool panels and the section panel over the view, the status bar and the timers.

#include "app/caption_panel.h"
#include "app/commands/animation_commands.h"
#include "app/dialogs/preferences_box.h"
#include "app/gl_panel.h"
#include "app/main_window.h"
#include "app/panels/custom_views_box.h"
#include "app/panels/element_list_view.h"
#include "app/small_controls.h"
#include "app/window/element_list_controller.h"
#include "app/window/panel_2d.h"
#include "app/window/tool_panels.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vx {

const char* const kToolPageNames[8] = {"MeasurePanel", "RepairPanel", "LayoutPanel",
                                       "PainterPanel", "AnglePanel",  "WallThicknessPanel",
                                       "PlacePanel",   "InfoPanel"};
const char* const kFloatingPanelNames[6] = {"MovePanel",   "RotPanel",        "ScalePanel",
                                            "MirrorPanel", "DragNTransPanel", "ExplodePanel"};

namespace {

template <class W>
W* Named(W* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

// A one-line label whose font shrinks (down to 6 pixels) until its whole text fits its width;
// the text is also its tool tip.
class TFittingLabel : public QLabel {
 public:
  using QLabel::QLabel;
  void setText(const QString& text) {
    QLabel::setText(text);
    setToolTip(text);
    Fit();
  }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QLabel::resizeEvent(e);
    Fit();
  }

 private:
  void Fit() {
    QFont f = font();
    const int room = contentsRect().width();
    int size = QFontInfo(QApplication::font()).pixelSize();
    for (; size > 6; --size) {
      f.setPixelSize(size);
      if (QFontMetrics(f).horizontalAdvance(text()) <= room) break;
    }
    f.setPixelSize(size);
    if (f != font()) setFont(f);
  }
};

}  // namespace

void TglRender::BuildPanels() {
  TRightPanel& p = panels_;
  p.Splitter = Named(new QSplitter(Qt::Horizontal, this), "RightPanelSplitter");
  p.Splitter->setHandleWidth(4);
  setCentralWidget(p.Splitter);

  if (OpenGLContextAvailable()) {
    gl_panel_ = new TOpenGLPanel(this, p.Splitter);
  } else {
    gl_panel_ = new TPlainPanel(this, p.Splitter);
  }
  p.Splitter->addWidget(gl_panel_);

  p.Right = Named(new QWidget(p.Splitter), "RightPanel");
  p.Right->setMinimumWidth(25);
  auto* right_layout = new QVBoxLayout(p.Right);
  right_layout->setContentsMargins(0, 0, 0, 0);
  right_layout->setSpacing(2);
  p.Splitter->addWidget(p.Right);
  p.Splitter->setStretchFactor(0, 1);
  p.Splitter->setStretchFactor(1, 0);
  p.Splitter->setSizes({600, 154});

  p.Logo = Named(new QWidget(p.Right), "LogoPanel");
  p.Logo->setFixedHeight(60);
  // The image with the width button beside it, the web address on a line of its own below.
  auto* logo_layout = new QVBoxLayout(p.Logo);
  logo_layout->setContentsMargins(2, 2, 2, 2);
  logo_layout->setSpacing(1);
  auto* logo_row = new QHBoxLayout();
  p.LogoImage = Named(new QLabel(p.Logo), "LogoImage");
  logo_row->addWidget(p.LogoImage, 1);
  p.ChangeSize = Named(new QToolButton(p.Logo), "RightPanelChangeSize_SB");
  p.ChangeSize->setText(QStringLiteral("<>"));
  p.ChangeSize->setAutoRaise(true);
  p.ChangeSize->setEnabled(false);
  logo_row->addWidget(p.ChangeSize, 0, Qt::AlignTop);
  logo_layout->addLayout(logo_row, 1);
  p.LogoLabel = Named(new TFittingLabel(p.Logo), "LogoLabel1");
  p.LogoLabel->setTextFormat(Qt::PlainText);
  p.LogoLabel->setMinimumWidth(1);
  logo_layout->addWidget(p.LogoLabel);
  right_layout->addWidget(p.Logo);

  p.Pages = Named(new QStackedWidget(p.Right), "RightPanelPages");
  right_layout->addWidget(p.Pages, 1);

  p.ShellPanel = Named(new QWidget(p.Pages), "ShellPanel");
  auto* shell_layout = new QVBoxLayout(p.ShellPanel);
  shell_layout->setContentsMargins(0, 0, 0, 0);
  shell_layout->setSpacing(2);
  // The list's buttons in rows of kListButtonsPerRow, so that they fit the narrow panel.
  p.ListFunctions = Named(new QWidget(p.ShellPanel), "EList_FunctionPanel");
  auto* fn_layout = new QGridLayout(p.ListFunctions);
  fn_layout->setContentsMargins(0, 0, 0, 0);
  fn_layout->setSpacing(0);
  fn_layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  shell_layout->addWidget(p.ListFunctions);
  p.ShellList = Named(new TElementListWidget(p.ShellPanel), "ShellListView");
  shell_layout->addWidget(p.ShellList, 1);
  p.CustomViews = new TCustomViewsBox(p.ShellPanel);
  shell_layout->addWidget(p.CustomViews);
  p.Pages->addWidget(p.ShellPanel);

  p.Panel2D = Named(new QWidget(p.Pages), "Panel2D");
  auto* layout_2d = new QVBoxLayout(p.Panel2D);
  p.Buttons2D = Named(new QWidget(p.Panel2D), "D2DButtonPanel");
  p.Buttons2D->hide();
  layout_2d->addWidget(p.Buttons2D);
  p.LayerList = Named(new TOwnListView(p.Panel2D), "LayerListView");
  layout_2d->addWidget(p.LayerList, 1);
  p.Pages->addWidget(p.Panel2D);
  panel_2d_ = new TPanel2D(this, p.Buttons2D, p.LayerList);

  for (size_t i = 0; i < p.ToolPages.size(); ++i) {
    p.ToolPages[i] = Named(new QWidget(p.Pages), kToolPageNames[i]);
    p.Pages->addWidget(p.ToolPages[i]);
  }
  tool_panels_->BuildPages();

  p.StatusPanel = Named(new QWidget(p.Right), "StatusPanel");
  p.StatusPanel->setFixedHeight(176);
  auto* status_layout = new QVBoxLayout(p.StatusPanel);
  // The light direction: the sun is dragged on the round pad, or a preset chosen; the corner
  // buttons stand at the pad's corners, "Normal" and "Center" under it.
  p.Light = Named(new QGroupBox(QStringLiteral("Light"), p.StatusPanel), "Light_GB");
  auto* light_layout = new QGridLayout(p.Light);
  light_layout->setContentsMargins(4, 2, 4, 2);
  light_layout->setVerticalSpacing(0);
  const struct {
    const char* Name;
    const char* Caption;
    const char* Hint;
  } presets[7] = {{"Light_RB1", "", "Top Left Light Position"},
                  {"Light_RB2", "", "Bottom Left Light Position"},
                  {"Light_RB3", "", "Top Right Light Position"},
                  {"Light_RB4", "", "Bottom Right Light Position"},
                  {"Light_RB5", "Normal", "Default Light Position"},
                  {"Light_RB6", "Center", "Center Light Position"},
                  {"Light_RB7", "", ""}};
  auto* preset_group = new QButtonGroup(p.Light);
  for (int i = 0; i < 7; ++i) {
    QRadioButton* rb =
        Named(new QRadioButton(QString::fromLatin1(presets[i].Caption), p.Light), presets[i].Name);
    rb->setToolTip(QString::fromLatin1(presets[i].Hint));
    preset_group->addButton(rb, i + 1);
    p.LightPresets[static_cast<size_t>(i)] = rb;
    if (i < 6) {
      connect(rb, &QRadioButton::clicked, this, [this, preset = i + 1] {
        LightPresetPosition(preset, g.Settings.LightPosition, g.Display.LightPositionCurrent);
        ShowLight(LightPresetOf(g.Display.LightPositionCurrent, g.Settings.LightPosition));
      });
    }
  }
  p.LightPresets[6]->hide();
  p.LightNormal = p.LightPresets[4];
  p.LightPad = Named(new TLightPadWidget(p.Light), "Light_SunMask");
  p.LightPad->setToolTip(QStringLiteral("Light Position"));
  p.LightPad->OnChanged = [this](bool dragged) {
    for (int i = 0; i < 4; ++i)
      g.Display.LightPositionCurrent[i] = panels_.LightPad->Pad().Light[i];
    // A press shows no preset; a drag shows the one it landed on.
    ShowLight(dragged ? LightPresetOf(g.Display.LightPositionCurrent, g.Settings.LightPosition)
                      : kLightNoPreset);
  };
  light_layout->addWidget(p.LightPresets[0], 0, 0, Qt::AlignTop);
  light_layout->addWidget(p.LightPresets[1], 1, 0, Qt::AlignBottom);
  light_layout->addWidget(p.LightPad, 0, 1, 2, 1, Qt::AlignCenter);
  light_layout->addWidget(p.LightPresets[2], 0, 2, Qt::AlignTop);
  light_layout->addWidget(p.LightPresets[3], 1, 2, Qt::AlignBottom);
  auto* named_presets = new QHBoxLayout;
  named_presets->addWidget(p.LightPresets[4]);
  named_presets->addWidget(p.LightPresets[5]);
  light_layout->addLayout(named_presets, 2, 0, 1, 3);
  light_layout->setColumnStretch(3, 1);
  status_layout->addWidget(p.Light);
  p.Background2D =
      Named(new QGroupBox(QStringLiteral("Background"), p.StatusPanel), "D2D_Background");
  p.Background2D->hide();
  auto* back_layout = new QVBoxLayout(p.Background2D);
  const char* const back_names[] = {"Backgr_2D_1", "Backgr_2D_2", "Backgr_2D_3"};
  const char* const back_captions[] = {"Black Color", "White Color", "Custom Color"};
  for (int i = 0; i < 3; ++i) {
    auto* rb = Named(new QRadioButton(QString::fromLatin1(back_captions[i]), p.Background2D),
                     back_names[i]);
    // The 2D background choice is a control state the frame reads.
    connect(rb, &QRadioButton::toggled, this, [this, i](bool on) {
      if (!on) return;
      g.UiState.Panel2D.BackgroundChoice = i + 1;
      panels_.Background2DColour->setVisible(i == 2);
      g.Display.CurrentRenderState.RefreshOnPaint = 1;
      RedrawView();
    });
    p.Background2DChoice[i] = rb;
    back_layout->addWidget(rb);
  }
  p.Background2DColour = Named(new QToolButton(p.Background2D), "SB_2DBackColor");
  back_layout->addWidget(p.Background2DColour);
  p.SmallLines =
      Named(new QCheckBox(QStringLiteral("Small Lines"), p.Background2D), "D2D_SmallLines");
  connect(p.SmallLines, &QCheckBox::toggled, this, [this](bool on) {
    g.UiState.Panel2D.SmallLines = on;
    g.Display.CurrentRenderState.RefreshOnPaint = 1;
    RedrawView();
  });
  back_layout->addWidget(p.SmallLines);
  status_layout->addWidget(p.Background2D);
  status_layout->addStretch(1);
  auto* lamp_row = new QHBoxLayout();
  p.Lamp = Named(new QLabel(p.StatusPanel), "Status");
  p.Lamp->setFixedSize(14, 14);
  lamp_row->addWidget(p.Lamp);
  p.Progress = Named(new QProgressBar(p.StatusPanel), "ProgressBar1");
  p.Progress->setRange(0, 100);
  p.Progress->setValue(0);
  p.Progress->setTextVisible(false);
  p.Progress->setFixedHeight(12);
  lamp_row->addWidget(p.Progress, 1);
  status_layout->addLayout(lamp_row);
  right_layout->addWidget(p.StatusPanel);

  // Floating tool panels over the view, and the section panel on it.
  for (size_t i = 0; i < p.Floating.size(); ++i) {
    p.Floating[i] = Named(new TCaptionPanel(gl_panel_), kFloatingPanelNames[i]);
    p.Floating[i]->hide();
  }
  p.Section = Named(new TCaptionPanel(gl_panel_), "SectionPanel");
  p.Section->SetCaption(QStringLiteral("Section"));
  p.SectionTrack = Named(new TOwnTrackBar(p.Section), "SecTrackBar");
  p.SectionTrack->setRange(0, 1000);
  p.SectionTrack->setValue(500);
  p.SectionTrack->setPageStep(20);
  p.SectionTrack->setTickInterval(100);
  p.SectionTrack->setTickPosition(QSlider::TicksBelow);
  p.Section->hide();
  tool_panels_->BuildFloating();
}

QWidget* TglRender::RightPanelPageWidget(int32_t page) const {
  const TRightPanel& p = panels_;
  switch (page) {
    case kRightPanelElementList:
      return p.ShellPanel;
    case kRightPanel2D:
      return p.Panel2D;
    case kRightPanelMeasure:
      return p.ToolPages[0];
    case kRightPanelRepair:
      return p.ToolPages[1];
    case kRightPanelLayout:
      return p.ToolPages[2];
    case kRightPanelPainter:
      return p.ToolPages[3];
    case kRightPanelDraftAngle:
      return p.ToolPages[4];
    case kRightPanelWallThickness:
      return p.ToolPages[5];
    case kRightPanelPlacement:
      return p.ToolPages[6];
    case kRightPanelInformation:
      return p.ToolPages[7];
    default:
      return nullptr;
  }
}

void TglRender::ShowPanelsOfRecord() {
  const TUiState& u = g.UiState;
  TRightPanel& p = panels_;
  if (QWidget* page = RightPanelPageWidget(u.RightPanelMode);
      page && p.Pages->currentWidget() != page)
    p.Pages->setCurrentWidget(page);
  if (p.Splitter->count() == 2) {
    const QList<int> sizes = p.Splitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    // Before the form has its size the splitter has no room to share yet: FormResize applies it.
    if (sizes.value(1) != u.RightPanelWidth && total > u.RightPanelWidth)
      p.Splitter->setSizes({total - u.RightPanelWidth, u.RightPanelWidth});
    if (QSplitterHandle* handle = p.Splitter->handle(1)) handle->setEnabled(u.RightPanelResizable);
  }
  const bool floating[6] = {u.Transform.MoveVisible,  u.Transform.RotateVisible,
                            u.Transform.ScaleVisible, u.Transform.MirrorVisible,
                            u.DragTranslate.Visible,  u.Explode.Visible};
  for (size_t i = 0; i < p.Floating.size(); ++i) p.Floating[i]->setVisible(floating[i]);
  tool_panels_->Show(gl_panel_);
  // The check boxes and presets of the status panel that other code may change.
  if (p.SmallLines->isChecked() != u.Panel2D.SmallLines)
    p.SmallLines->setChecked(u.Panel2D.SmallLines);
  // A light changed elsewhere (a custom view, the preferences, the start) shows the preset it
  // equals.
  const float* light = g.Display.LightPositionCurrent;
  if (!std::equal(light, light + 4, p.LightShown.begin()))
    g.UiState.LightPreset = LightPresetOf(light, g.Settings.LightPosition);
  ShowLightControls();
  if (QMenu* list_menu = Menu(QStringLiteral("MM_ElementList")))
    list_menu->menuAction()->setEnabled(u.ElementListMenuEnabled);
  if (element_list_) element_list_->Sync();
  if (panel_2d_) panel_2d_->SyncInfoText();
}

void TglRender::ShowLight(int preset) {
  g.UiState.LightPreset = preset;
  ShowLightControls();
  RedrawView();
}

void TglRender::ShowLightControls() {
  TRightPanel& p = panels_;
  TUiState& u = g.UiState;
  const float* light = g.Display.LightPositionCurrent;
  std::copy(light, light + 4, p.LightShown.begin());
  u.LightNormal = u.LightPreset == 5;
  const int preset = std::clamp(u.LightPreset, 1, kLightNoPreset);
  QRadioButton* checked = p.LightPresets[static_cast<size_t>(preset - 1)];
  if (!checked->isChecked()) checked->setChecked(true);
  const TLightPad pad = LightPadFor(light);
  if (pad.SunLeft != p.LightPad->Pad().SunLeft || pad.SunTop != p.LightPad->Pad().SunTop ||
      !std::equal(light, light + 4, p.LightPad->Pad().Light))
    p.LightPad->SetPad(pad);
}

void TglRender::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("StatusBar"));
  bar->setSizeGripEnabled(false);
  bar->setMouseTracking(true);  // the hint over the active file's panel
  const int widths[7] = {100, 100, 80, 5, 200, 5, 200};
  const char* const texts[7] = {"Triangles:", "", "Files:", "", "", "", ""};
  for (int i = 0; i < 7; ++i) {
    auto* label = new QLabel(QString::fromLatin1(texts[i]), bar);
    label->setObjectName(QStringLiteral("StatusBarPanel%1").arg(i));
    label->setTextFormat(Qt::PlainText);
    label->setMouseTracking(true);
    if (i == 6) {
      label->setMinimumWidth(widths[i]);
      bar->addWidget(label, 1);
    } else {
      label->setFixedWidth(widths[i]);
      bar->addWidget(label);
    }
    panels_.StatusBarPanels[i] = label;
  }
  panels_.Lamp->setStyleSheet(QStringLiteral("background: #008000; border-radius: 7px;"));
}

void TglRender::BuildTimers() {
  auto make = [this](const char* name, int interval) {
    auto* timer = new QTimer(this);
    timer->setObjectName(QString::fromLatin1(name));
    timer->setInterval(interval);
    return timer;
  };
  timer_free_viewer_loader_ = make("TimerFreeViewerLoader", 100);
  timer_rotate_ = make("Timer_Rotate", 75);
  timer_wheel_ = make("TimerWheel", 1000);
  timer_highlite_ = make("TimerHighlite", 600);
  menu_fade_out_timer_ = make("MenuFadeOutTimer", 300);
  // The viewer's delayed load, and later the slide show's ticks (the handler the show sets).
  connect(timer_free_viewer_loader_, &QTimer::timeout, this, [this] {
    switch (timer_free_viewer_loader_->property("vxHandler").toInt()) {
      case static_cast<int>(TSlideShowTick::Next):
        ShowNextSlide(CommandContext());
        break;
      case static_cast<int>(TSlideShowTick::Restart):
        StartSlideShow(CommandContext());
        break;
      default:
        TimerFreeViewerLoaderTimer();
    }
  });
  connect(timer_rotate_, &QTimer::timeout, this, [this] { Timer_RotateTimer(); });
  timer_highlite_->setSingleShot(true);
  connect(timer_highlite_, &QTimer::timeout, this, [this] {
    timer_highlite_->setInterval(600);
    fProcessMessages();
    RedrawView();
  });
  // A closed menu may have covered the view: it is redrawn once the menu has faded.
  menu_fade_out_timer_->setSingleShot(true);
  connect(menu_fade_out_timer_, &QTimer::timeout, this, [this] {
    if (state_.RedrawAfterMenu) RedrawView();
    state_.RedrawAfterMenu = false;
  });
}

}  // namespace vx
