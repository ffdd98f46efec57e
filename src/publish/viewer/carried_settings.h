// The viewer start settings a published file (or a native file) carries, read before its scene:
// where its block lies, whether it is view-only, and its start settings section (display flags,
// start message, background, start view, angles). Every offset, size and length is checked
// against the file and the section; a block that is there but cannot be read is damaged, with
// the reason for the user.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vx {

struct TCarriedSettings {
  bool Read = false;    // the data were found and their settings (when they have any) read
  std::string Problem;  // data found but damaged: what is wrong (Read is false)
  int64_t DataStart = 0;
  bool ViewOnly = false;
  uint8_t MinorVersion = 0;
  bool HasSettings = false;  // a settings section was read
  uint8_t Flags = 0;         // kPublish... bits
  std::string StartMessage;
  // Only when the flags lack kPublishNoViewerSettings:
  float Background[4] = {0, 0, 0, 0};  // red, green, blue, the gradient's top
  bool BackgroundBlend = false;
  int32_t StartView = -255;
  float WireAngle = 0, SmoothAngle = 0;
};

// Finds the data of `file`: by its trailer when it has one, else by the search from `offset`
// over 1,500,000 bytes for the magic, version 7 or 8 and the start tag (version 7 may lack the
// tag: the old layout, read without settings). Then reads the settings section.
TCarriedSettings ReadCarriedSettings(const std::string& file, int64_t offset);

// The settings section's bytes (inflated) into `out`; false with the reason when a length runs
// past the section or a value is not a number.
bool ParseSettingsSection(std::span<const uint8_t> raw, TCarriedSettings& out,
                          std::string& problem);

}  // namespace vx
