#include "app/dialog_rules.h"

#include "app/qt_helpers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace vx {

float GradientTopOf(int position) { return static_cast<float>(position) / 10.0f - 6.5f; }

int GradientPositionOf(float top) {
  return static_cast<int>(std::lround((static_cast<double>(top) + 6.5) * 10.0));
}

// ---- Tip of the day ----

namespace {

int32_t NextTipIndex(int32_t tip) { return tip + 1 > kLastTipIndex ? 0 : tip + 1; }

}  // namespace

int OpenTipOfTheDay(int32_t& last_tip, bool viewer_mode) {
  if (viewer_mode) {
    last_tip = 0;
    return 0;
  }
  const int current = std::clamp(last_tip, 0, kLastTipIndex);
  last_tip = NextTipIndex(last_tip);
  return current;
}

void NextTipOfTheDay(int32_t& last_tip, int& current, int count) {
  last_tip = NextTipIndex(last_tip);
  if (count <= 0) return;
  current = current + 1 >= count ? 0 : current + 1;
}

int TipVersionToWrite(bool show_tips, bool checked) {
  if (show_tips == checked) return -1;
  return checked ? 79 : 80;
}

// ---- About box ----

std::string AboutVersionText(float version) {
  char text[64];
  std::snprintf(text, sizeof text, "Version %5.2f", static_cast<double>(version));
  return text;
}

std::string AboutMailText(const std::string& mail) { return "mailto: " + mail; }

std::string AboutHardwareText(bool hardware_used) {
  return hardware_used ? "Hardware Acceleration used" : "No Hardware Acceleration used";
}

// ---- Entry dialogs ----

TEntryCheck CheckToleranceText(const std::string& text, float& value) {
  if (!ParseEditFloat(text, value)) return TEntryCheck::NotANumber;
  return value < 0 || value > 360 ? TEntryCheck::OutOfRange : TEntryCheck::Ok;
}

TEntryCheck CheckScaleText(const std::string& text, float& value) {
  if (!ParseEditFloat(text, value) || !(value > 0)) return TEntryCheck::NotANumber;
  return TEntryCheck::Ok;
}

bool NoteTextHeightValid(const std::string& text) {
  int v = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  return ec == std::errc() && ptr == text.data() + text.size() && !text.empty() && v >= 4 &&
         v <= 60;
}

TSortChoice SortChoiceOf(int key_checked, bool up, bool active_part_only, int current_file,
                         bool rename) {
  TSortChoice c;
  c.FileIndex = active_part_only ? current_file : 0;
  c.Direction = up ? 1 : 2;
  c.Key = key_checked >= 1 && key_checked <= 5 ? key_checked : 3;
  c.Rename = rename;
  return c;
}

// ---- Colour palette ----

const uint32_t kPaletteColours[40] = {
    0x000000, 0x002040, 0x000040, 0x004040, 0x004000, 0x404000, 0x400000, 0x400040,  //
    0x606060, 0x004080, 0x000080, 0x008080, 0x008000, 0x808000, 0x800000, 0x800080,  //
    0x808080, 0x0080FF, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF,  //
    0xD0D0D0, 0x60B0FF, 0x8080FF, 0x80FFFF, 0x80FF80, 0xFFFF80, 0xFF8080, 0xFF80FF,  //
    0xFFFFFF, 0xBBDDFF, 0xC0C0FF, 0xC0FFFF, 0xC0FFC0, 0xFFFFC0, 0xFFC0C0, 0xFFC0FF,
};

TPaletteBox PaletteButtonBox(TPaletteButton kind, int index, bool show_auto) {
  const int up = show_auto ? 0 : 22;
  const int w = kPalettePanelWidth;
  switch (kind) {
    case TPaletteButton::Automatic:
      return {5, 4, w - 10, 20};
    case TPaletteButton::Fixed:
      return {(index % 8) * 20 + 5, (index / 8) * 20 + 30 - up, 20, 20};
    case TPaletteButton::Separator:
      return {5, 135 - up, w - 10, 2};
    case TPaletteButton::Custom:
      return {(index % 8) * 20 + 5, (index / 8) * 20 + 140 - up, 20, 20};
    case TPaletteButton::Swatch:
      return {5, 185 - up, 20, 20};
    case TPaletteButton::More:
      return {25, 185 - up, w - 30, 20};
  }
  return {};
}

int PalettePanelHeight(bool show_auto) { return show_auto ? 210 : 188; }

TPaletteSelection PaletteSelectionFor(uint32_t selected, uint32_t other,
                                      const uint32_t custom[16]) {
  TPaletteSelection s;
  for (int i = 0; i < 40; ++i)
    if (kPaletteColours[i] == selected) s.Fixed.push_back(i);
  if (s.Fixed.empty()) {
    for (int i = 0; i < 16; ++i)
      if (custom[i] == selected) s.Custom.push_back(i);
  }
  if (s.Fixed.empty() && s.Custom.empty()) {
    s.Swatch = true;
    s.SwatchColour = selected;
  } else {
    s.SwatchColour = other;
  }
  return s;
}

TPoint PalettePopupPosition(int control_left, int control_top, int control_height, int popup_width,
                            int popup_height, int screen_width, int screen_height) {
  TPoint p{control_left, control_top + control_height};
  if (p.Y + popup_height > screen_height) {
    p.Y = screen_height - popup_height;
    if (p.Y < control_top + control_height) p.Y = control_top - popup_height;
  }
  if (p.X + popup_width > screen_width) p.X = std::max(0, screen_width - popup_width);
  return p;
}

}  // namespace vx
