// How the association tool reads its command line.
#include "assocsetup/command_line.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(AssocCommandLine, SilentOnlyWithTheViewerBesideIt) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
    bool viewer, admin;
    bool silent, system;
  };
  const Row rows[] = {
      {"no argument: the window", {}, true, false, false, false},
      {"-s", {"-s"}, true, false, true, false},
      {"/S in capitals", {"/S"}, true, false, true, false},
      {"-s without the viewer: the window", {"-s"}, false, false, false, false},
      {"an unknown argument: the window", {"--silent"}, true, false, false, false},
      {"-s only counts first", {"file.stl", "-s"}, true, false, false, false},
      {"root writes the system folders", {"-s"}, true, true, true, true},
      {"--user keeps root to its own folders", {"-s", "--user"}, true, true, true, false},
      {"--user is not the first argument", {"--user", "/s"}, true, true, true, false},
      {"--user alone: root's window for its own folders", {"--user"}, true, true, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TStartChoice c = ChooseStart(row.args, row.viewer, row.admin);
    EXPECT_EQ(c.Silent, row.silent);
    EXPECT_EQ(c.System, row.system);
  }
}

}  // namespace
}  // namespace vx
