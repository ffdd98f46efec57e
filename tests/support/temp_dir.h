// A temporary file or folder name of this test process: the process id, put in front of the
// name's extension, keeps two test runs on one machine (two build folders, a sanitized and a
// plain build) from sharing or deleting each other's files.
#pragma once

#include <filesystem>
#include <string>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace vx::test {

inline std::filesystem::path ProcessTempPath(const std::string& name) {
#ifdef _WIN32
  const long pid = _getpid();
#else
  const long pid = static_cast<long>(getpid());
#endif
  const std::filesystem::path p(name);
  return std::filesystem::temp_directory_path() /
         (p.stem().string() + "_" + std::to_string(pid) + p.extension().string());
}

}  // namespace vx::test
