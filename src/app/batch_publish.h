// Batch publishing from the command line (`vexlora FILE -s [-o:OUT] [-zip] ...`): the file is
// loaded and published as a viewer without a window, without OpenGL and without a display; no
// dialog, tip or update check is shown. Messages go to standard error. The exit status is 0 when
// the viewer was written, 1 when the file could not be loaded or the viewer not written, 2 when
// no file named on the command line exists.
#pragma once

#include <string>
#include <vector>

namespace vx {

// True when the items after the program's name ask for batch publishing (a whole "/s" or "-s").
bool IsBatchRun(const std::vector<std::string>& args);

// Runs the batch publishing of `args` and returns the exit status.
int RunBatchPublish(const std::vector<std::string>& args);

}  // namespace vx
