// The widgets of the main window's panels that the window code addresses: the splitter and the
// right panel with its logo, pages, element-list and 2D pages, status panel (light, 2D
// background, lamp, progress bar), the tool pages, the floating tool panels over the view and
// the section panel, and the status bar's seven panels. All are children of the window, named
// (objectName) as listed; the window creates them once in BuildPanels.
#pragma once

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QRadioButton;
class QSplitter;
class QStackedWidget;
class QToolButton;
class QWidget;

namespace vx {

class TCaptionPanel;
class TCustomViewsBox;
class TElementListWidget;
class TLightPadWidget;
class TOwnListView;
class TOwnTrackBar;
class TSectionPanel;
class TToolPanel;

struct TRightPanel {
  QSplitter* Splitter = nullptr;                      // RightPanelSplitter
  QWidget* Right = nullptr;                           // RightPanel
  QWidget* Logo = nullptr;                            // LogoPanel
  QLabel* LogoImage = nullptr;                        // LogoImage
  QLabel* LogoLabel = nullptr;                        // LogoLabel1
  QToolButton* ChangeSize = nullptr;                  // RightPanelChangeSize_SB
  QStackedWidget* Pages = nullptr;                    // RightPanelPages
  QWidget* ShellPanel = nullptr;                      // ShellPanel
  QWidget* ListFunctions = nullptr;                   // EList_FunctionPanel
  TElementListWidget* ShellList = nullptr;            // ShellListView
  TCustomViewsBox* CustomViews = nullptr;             // cViews_Gb
  QWidget* Panel2D = nullptr;                         // Panel2D
  QWidget* Buttons2D = nullptr;                       // D2DButtonPanel
  TOwnListView* LayerList = nullptr;                  // LayerListView
  std::array<QWidget*, 8> ToolPages{};                // MeasurePanel .. InfoPanel (kToolPageNames)
  QWidget* StatusPanel = nullptr;                     // StatusPanel
  QGroupBox* Light = nullptr;                         // Light_GB
  QRadioButton* LightNormal = nullptr;                // Light_RB5
  std::array<QRadioButton*, 7> LightPresets{};        // Light_RB1 .. Light_RB7 (hidden)
  TLightPadWidget* LightPad = nullptr;                // Light_SunMask with the sun Image4
  std::array<float, 4> LightShown{};                  // the light the pad and presets show
  QGroupBox* Background2D = nullptr;                  // D2D_Background
  std::array<QRadioButton*, 3> Background2DChoice{};  // Backgr_2D_1 .. Backgr_2D_3
  QToolButton* Background2DColour = nullptr;          // SB_2DBackColor
  QCheckBox* SmallLines = nullptr;                    // D2D_SmallLines
  QLabel* Lamp = nullptr;                             // Status
  QProgressBar* Progress = nullptr;                   // ProgressBar1
  // MovePanel, RotPanel, ScalePanel, MirrorPanel, DragNTransPanel, ExplodePanel.
  std::array<TCaptionPanel*, 6> Floating{};
  TCaptionPanel* Section = nullptr;               // SectionPanel
  TOwnTrackBar* SectionTrack = nullptr;           // SecTrackBar
  std::array<TToolPanel*, 6> FloatingControls{};  // the controls of Floating, in its order
  TSectionPanel* SectionControls = nullptr;       // the controls of Section
  TToolPanel* PlaceControls = nullptr;            // the controls of PlacePanel
  std::array<QLabel*, 7> StatusBarPanels{};       // StatusBarPanel0 .. 6
};

// The element list's buttons: square, in rows that fit the narrow panel.
constexpr int kListButtonSize = 20;
constexpr int kListButtonsPerRow = 7;

// Names of the tool pages and of the floating panels, in the order of their arrays.
extern const char* const kToolPageNames[8];
extern const char* const kFloatingPanelNames[6];
enum : int { kMovePanel, kRotPanel, kScalePanel, kMirrorPanel, kDragNTransPanel, kExplodePanel };

}  // namespace vx
