// What the settings store keeps beside the setting values: recent files, pen widths, custom
// colours and build platforms, and whether a value was rewritten at the last read.
#pragma once

#include "model/rp_platform.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vx {

struct TStoreState {
  bool SettingsChanged = false;
  std::vector<std::string> RecentFiles;  // at most 8, most recent first
  float PenWidths[8] = {0.15f, 0.15f, 0.15f, 0.15f, 0.15f, 0.15f, 0.15f, 0.15f};
  uint32_t CustomColorValues[16] = {};
  std::vector<TRPPlatform> PlatformList{1};  // entry 0 the active copy, 1..N the stored ones
  std::vector<TRPPlatform> PlatformListEdit;
  // "Don't show me again." answers while no settings store is bound.
  std::map<std::string, bool> DialogAnswers;
};

}  // namespace vx
