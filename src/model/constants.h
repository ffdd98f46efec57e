// Fixed tables of the program: web addresses, the names of the standard views, colour palettes,
// the tip texts, markers of the native scene file, and the standard vectors and view matrices.
//
// The support mail, web address, language code and update links are replaced at run time (from
// the machine-wide settings and from the online version answer); the live values are the
// fields SupportMail, WebAddress, LanguageCode, UpdateInfoUrl and DownloadPageUrl of the program
// state, which start from the defaults below.
#pragma once

#include "model/vector_types.h"

#include <array>
#include <cstdint>

namespace vx {

// ---- Addresses -------------------------------------------------------------------------------

inline constexpr const char* DefaultSupportMail = "support@vexlora.example";
inline constexpr const char* DefaultWebAddress = "https://www.vexlora.example";
inline constexpr const char* DefaultLanguageCode = "eng";

// The online update check asks for VersionCheckPath on the configured update host (a setting,
// empty unless configured) and offers DownloadPagePath there.
inline constexpr const char* VersionCheckPath = "/version.php";
inline constexpr const char* DownloadPagePath = "/pages/en/download_e.htm";
inline constexpr const char* EulaUrlGerman = "https://www.vexlora.example/eula/eula_d.htm";
inline constexpr const char* EulaUrlEnglish = "https://www.vexlora.example/eula/eula_e.htm";
inline constexpr const char* TutorialsUrlGerman =
    "https://www.vexlora.example/index_d.htm?tutorials_d85.htm";
inline constexpr const char* TutorialsUrlEnglish =
    "https://www.vexlora.example/index_e.htm?tutorials_e85.htm";

// This program's version; its whole part is the major version.
inline constexpr float ProgramVersion = 8.53f;

// ---- Standard views --------------------------------------------------------------------------

// Names of the entries of the view list: the standard views, then the cross-section states.
inline constexpr std::array<const char*, 15> ViewNamesEnglish = {
    "Default View",
    "Front View",
    "Back View",
    "Left View",
    "Right View",
    "Top View",
    "Buttom View",
    "3D-View",
    "CrossSection Off",
    "CrossSection X-Y - Side 1",
    "CrossSection X-Y - Side 2",
    "CrossSection X-Z - Side 1",
    "CrossSection X-Z - Side 2",
    "CrossSection Y-Z - Side 1",
    "CrossSection Y-Z - Side 2",
};

inline constexpr std::array<const char*, 15> ViewNamesGerman = {
    "Standard Ansicht",
    "Vorne",
    "Hinten",
    "Links",
    "Rechts",
    "Oben",
    "Unten",
    "3D-Ansicht",
    "CrossSection Off",
    "Querschnitt X-Y - Seite 1",
    "Querschnitt X-Y - Seite 2",
    "Querschnitt X-Z - Seite 1",
    "Querschnitt X-Z - Seite 2",
    "Querschnitt Y-Z - Seite 1",
    "Querschnitt Y-Z - Seite 2",
};

// Rotations of the standard views (row vectors; row 3 is (0, 0, 0, 1)).
inline constexpr TMatrix4 UnitMatrix{};
inline constexpr TMatrix4 ViewMatrixFront{{1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1}};
inline constexpr TMatrix4 ViewMatrixBack{{-1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1}};
inline constexpr TMatrix4 ViewMatrixLeft{{0, 0, -1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}};
inline constexpr TMatrix4 ViewMatrixRight{{0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}};
inline constexpr TMatrix4 ViewMatrixTop{};
inline constexpr TMatrix4 ViewMatrixBottom{{1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}};
// 45 degrees about z, then a tilt of 35 degrees: the isometric "3D" view and the camera's start.
inline constexpr TMatrix4 ViewMatrix3D{{0.7071067f, 0.4055797f, -0.5792279f, 0,   //
                                        -0.7071067f, 0.4055797f, -0.5792279f, 0,  //
                                        0, 0.8191521f, 0.5735764f, 0,             //
                                        0, 0, 0, 1}};
// The identity of the 3DS-side matrix helpers.
inline constexpr TMatrix4 IdentityMatrix3DS{};

// ---- Vectors ---------------------------------------------------------------------------------

inline constexpr TVector4 DefaultLightPosition{4, 4, 26, 0};
inline constexpr TVector3 ZeroVector{0, 0, 0};
inline constexpr TVector3 AxisX{1, 0, 0};
inline constexpr TVector3 AxisY{0, 1, 0};
inline constexpr TVector3 AxisZ{0, 0, 1};
// Start values of a bounding box's maximum and minimum.
inline constexpr TVector3 MinusHugeVector{-1e20f, -1e20f, -1e20f};
inline constexpr TVector3 PlusHugeVector{1e20f, 1e20f, 1e20f};

// ---- Colours ---------------------------------------------------------------------------------

struct TByteRGB {
  uint8_t R = 0, G = 0, B = 0;
};

// The AutoCAD Color Index palette of DXF colour numbers 0..255.
extern const std::array<TByteRGB, 256> AciColors;

// Colours of the analysis classes 1..12 (entry class - 1): classes 1..10 are the legend bands of
// the draft-angle and wall-thickness analyses from the lowest to the highest band; 11 (white)
// and 12 (brown) are the neutral and the undecided regions of the parting analysis.
inline constexpr int kAnalysisClassCount = 12;
inline constexpr std::array<TByteRGB, kAnalysisClassCount> AnalysisColors = {{
    {0, 0, 255},
    {0, 128, 255},
    {0, 255, 255},
    {128, 225, 128},
    {0, 255, 0},
    {255, 255, 0},
    {255, 128, 0},
    {255, 0, 0},
    {255, 0, 128},
    {255, 0, 255},
    {255, 255, 255},
    {141, 64, 0},
}};

// Colours given in turn to uncoloured files and offered by the painter; RandomColorIndex n
// (1..100) picks entry n - 1.
extern const std::array<TByteRGB, 100> PaintColors;

// ---- Tip of the day and native file markers ---------------------------------------------------

inline constexpr int32_t TipVersionCurrent = 80;
// One paragraph each, shown in turn by the tip-of-the-day dialog.
extern const std::array<const char*, 43> TipTexts;

inline constexpr const char* NativeStartTag = "Start2";
inline constexpr uint8_t NativeVersion = 8;
inline constexpr uint8_t NativeMinorVersion = 5;

}  // namespace vx
