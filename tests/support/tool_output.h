// Runs an outside tool through the shell and returns what it wrote to its standard output
// (trailing line ends cut), for the tests that compare with tools reading the same files.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace vx::test {

// True when `tool` can be run.
inline bool ToolInstalled(const std::string& tool) {
  return std::system(("command -v " + tool + " > /dev/null 2>&1").c_str()) == 0;
}

// The standard output of `command`; `status` gets its exit status (-1 when it could not run).
inline std::string ToolOutput(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) {
    if (status) *status = -1;
    return out;
  }
  char buf[4096];
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int rc = ::pclose(p);
  if (status) *status = rc;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// A path in single quotes for the shell.
inline std::string ShellQuoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace vx::test
