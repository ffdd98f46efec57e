#include "model/helpers.h"

#include "model/globals.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <vector>

#include <unistd.h>

namespace vx {

int32_t FloorToInt(double x) {
  if (std::isnan(x)) return 0;
  const double f = std::floor(x);
  if (f <= static_cast<double>(std::numeric_limits<int32_t>::min()))
    return std::numeric_limits<int32_t>::min();
  if (f >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(f);
}

std::string AddTrailingSeparator(const std::string& path) {
  if (path.empty() || path.back() == '/') return path;
  return path + '/';
}

bool BuildTempFilePath(const std::string& file_name, const std::string& folder,
                       std::string& result) {
  result.clear();
  if (file_name.find('/') != std::string::npos || file_name == "." || file_name == "..")
    return false;
  std::string dir = folder;
  if (dir.empty()) {
    std::error_code ec;
    const std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
    if (ec) return false;
    dir = tmp.string();
  }
  dir = AddTrailingSeparator(dir);
  if (!file_name.empty()) {
    result = dir + file_name;
    return true;
  }
  std::string pattern = dir + "tmpXXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const int fd = ::mkstemp(buffer.data());
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(buffer.data());
  result.assign(buffer.data());
  return true;
}

bool Is3DMode() { return !g.UiState.ViewChecks.Mode2D; }

}  // namespace vx
