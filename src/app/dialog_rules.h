// The rules of the small dialogs that need no widgets: the background dialog's gradient slider,
// the tip of the day's position, the about box's texts, the checks of the entry dialogs (angles,
// tolerances, 2D scale, note text height), the sort dialog's choice, and the colour palette's
// geometry, colours and placement. The dialogs show and read; these decide. Tests call them
// directly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vx {

// ---- Background ----
// The gradient slider runs 0..80: top shift = position / 10 - 6.5, position = round((top + 6.5)
// x 10).
float GradientTopOf(int position);
int GradientPositionOf(float top);

// ---- Tip of the day ----
inline constexpr int kLastTipIndex = 42;
inline constexpr char kTipListEmpty[] = "Sorry, the list of Tips is empty...";
// Opening: the tip shown is last_tip (0 in viewer mode, which also sets last_tip to 0), and
// last_tip moves on by one (after 42 back to 0). Returns the tip to show.
int OpenTipOfTheDay(int32_t& last_tip, bool viewer_mode);
// "Next": last_tip moves on by one; `current` steps to the next of `count` tips (from the last
// back to 0); nothing steps when the list is empty.
void NextTipOfTheDay(int32_t& last_tip, int& current, int count);
// The "TipVersion" written when the check box "Show Tips at startup" changed from show_tips:
// 79 when tips are switched on, 80 when off; -1 when it did not change.
int TipVersionToWrite(bool show_tips, bool checked);

// ---- About box ----
std::string AboutVersionText(float version);         // "Version " + "%5.2f"
std::string AboutMailText(const std::string& mail);  // "mailto: " + the address
std::string AboutHardwareText(bool hardware_used);

// ---- Entry dialogs ----
// Typed numbers are read as ParseEditFloat (qt_helpers.h) reads them.
enum class TEntryCheck { Ok, NotANumber, OutOfRange };
// Tolerance angles, 0..360.
TEntryCheck CheckToleranceText(const std::string& text, float& value);
// The 2D scale's custom factor: a number above 0.
TEntryCheck CheckScaleText(const std::string& text, float& value);
// The note's text height: a whole number 4..60.
bool NoteTextHeightValid(const std::string& text);

// The sort dialog's choice as the sort takes it: key 1 facets, 2 volume, 3 volume of the
// boundary box, 4 bad edges, 5 name (3 when none is chosen); direction 1 up, 2 down; file index
// the active file for "Active Part only", else 0.
struct TSortChoice {
  int FileIndex = 0;
  int Key = 3;
  int Direction = 2;
  bool Rename = false;
};
TSortChoice SortChoiceOf(int key_checked, bool up, bool active_part_only, int current_file,
                         bool rename);

// ---- Colour palette ----
// Windows colour values (red in the low byte) of the 40 fixed colours, rows of 8.
extern const uint32_t kPaletteColours[40];
// Button boxes of the palette panel (170 pixels wide), with or without the automatic button
// (hiding it moves everything else up by 22 pixels).
struct TPaletteBox {
  int Left = 0, Top = 0, Width = 0, Height = 0;
};
enum class TPaletteButton { Automatic, Fixed, Separator, Custom, Swatch, More };
TPaletteBox PaletteButtonBox(TPaletteButton kind, int index, bool show_auto);
int PalettePanelHeight(bool show_auto);  // 210, or 188 without the automatic button
inline constexpr int kPalettePanelWidth = 170;
// Which button shows `selected` pressed: a fixed colour first, else the custom colours, else the
// swatch (which then shows `selected`; otherwise it shows `other`).
struct TPaletteSelection {
  std::vector<int> Fixed;   // indices of pressed fixed colours
  std::vector<int> Custom;  // indices of pressed custom colours
  bool Swatch = false;
  uint32_t SwatchColour = 0;
};
TPaletteSelection PaletteSelectionFor(uint32_t selected, uint32_t other, const uint32_t custom[16]);
// The popup's top-left corner: at the control's bottom-left corner; past the screen's bottom
// it moves up to end at the bottom, and when that covers the control it opens above it; past
// the right edge it moves left, never beyond 0.
struct TPoint {
  int X = 0, Y = 0;
};
TPoint PalettePopupPosition(int control_left, int control_top, int control_height, int popup_width,
                            int popup_height, int screen_width, int screen_height);

}  // namespace vx
