// The association tool's command line.
#pragma once

#include <string>
#include <vector>

namespace vx {

struct TStartChoice {
  bool Silent = false;  // register every type without a window
  bool System = false;  // write the system folders rather than the user's
};

// "-s" or "/s" (in any case) as the first argument registers silently, when the viewer was
// found beside the tool; otherwise the window opens. Run by root the files go to the system
// folders, unless "--user" (anywhere; it is not counted as an argument) keeps them to root's own.
TStartChoice ChooseStart(const std::vector<std::string>& args, bool viewer_found, bool admin);

}  // namespace vx
