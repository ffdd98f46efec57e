#include "app/command_line.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace vx {
namespace {

struct Row {
  const char* Name;
  std::vector<std::string> Args;
  const char* Env;  // VEXLORA_ZIP_PASSWORD, or null
  bool Viewer;
  TCommandLineOptions Expected;
};

TCommandLineOptions Opt(bool silent, const std::string& file, const std::string& out = "",
                        bool zip = false, const std::string& pw = "", uint8_t lang = 0,
                        const std::string& msg = "") {
  TCommandLineOptions o;
  o.SilentMode = silent;
  o.FileToLoad = file;
  o.OutputExeName = out;
  o.CreateZip = zip;
  o.ZipPassword = pw;
  o.ViewerLanguage = lang;
  o.StartMessage = msg;
  return o;
}

TEST(CommandLine, Table) {
  const std::set<std::string> files = {"/data/Model.STL", "/data/other.stl", "/s", "-de"};
  auto exists = [&](const std::string& p) { return files.count(p) > 0; };
  const std::string long_pw(300, 'p');
  const std::vector<Row> rows = {
      {"model, /s, /o: last: mixed case kept, nothing appended",
       {"/data/Model.STL", "/s", "/o:Out/Viewer"},
       nullptr,
       false,
       Opt(true, "/data/Model.STL", "Out/Viewer")},
      {"/o: first is cleared by the items after it",
       {"/o:Viewer", "/data/Model.STL", "/s"},
       nullptr,
       false,
       Opt(true, "/data/Model.STL")},
      {".exe kept in any case",
       {"/data/Model.STL", "-o:A.EXE"},
       nullptr,
       false,
       Opt(false, "/data/Model.STL", "A.EXE")},
      {"zip password keeps its case",
       {"/data/Model.STL", "/zippw:SeCret"},
       nullptr,
       false,
       Opt(false, "/data/Model.STL", "", true, "SeCret")},
      {"option keys in any case, '-' for '/'",
       {"-S", "/ZIP", "/data/Model.STL"},
       nullptr,
       false,
       Opt(true, "/data/Model.STL", "", true)},
      {"German wins over English whatever the order",
       {"/de", "/en", "/data/Model.STL"},
       nullptr,
       false,
       Opt(false, "/data/Model.STL", "", false, "", 1)},
      {"eng and deu forms", {"-eng", "-deu"}, nullptr, false, Opt(false, "", "", false, "", 1)},
      {"two files: only the first",
       {"/data/other.stl", "/data/Model.STL"},
       nullptr,
       false,
       Opt(false, "/data/other.stl")},
      {"/s without an existing file: no batch mode",
       {"/s", "/data/missing.stl"},
       nullptr,
       false,
       Opt(false, "")},
      {"a path that is also an option is an option",
       {"/s", "-de", "/data/other.stl"},
       nullptr,
       false,
       Opt(true, "/data/other.stl", "", false, "", 1)},
      {"password from the environment with /zip",
       {"/zip", "/data/Model.STL"},
       "EnvPw",
       false,
       Opt(false, "/data/Model.STL", "", true, "EnvPw")},
      {"empty /zippw: takes the environment",
       {"/zippw:", "/data/Model.STL"},
       "EnvPw",
       false,
       Opt(false, "/data/Model.STL", "", true, "EnvPw")},
      {"command-line password wins",
       {"/zippw:Cli"},
       "EnvPw",
       false,
       Opt(false, "", "", true, "Cli")},
      {"environment alone does not zip",
       {"/data/Model.STL"},
       "EnvPw",
       false,
       Opt(false, "/data/Model.STL")},
      {"last password wins, cut to 255",
       {"/zippw:first", "/zippw:" + long_pw},
       nullptr,
       false,
       Opt(false, "", "", true, long_pw.substr(0, 255))},
      {"start message keeps case",
       {"/m:Hello World", "/data/Model.STL"},
       nullptr,
       false,
       Opt(false, "/data/Model.STL", "", false, "", 0, "Hello World")},
      {"viewer mode reads no options",
       {"/s", "/de", "/data/Model.STL"},
       nullptr,
       true,
       Opt(false, "/data/Model.STL")},
      {"nothing", {}, nullptr, false, Opt(false, "")},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    const TCommandLineOptions o = ParseCommandLine(r.Args, r.Viewer, exists, r.Env);
    EXPECT_EQ(o.SilentMode, r.Expected.SilentMode);
    EXPECT_EQ(o.FileToLoad, r.Expected.FileToLoad);
    EXPECT_EQ(o.OutputExeName, r.Expected.OutputExeName);
    EXPECT_EQ(o.CreateZip, r.Expected.CreateZip);
    EXPECT_EQ(o.ZipPassword, r.Expected.ZipPassword);
    EXPECT_EQ(o.ViewerLanguage, r.Expected.ViewerLanguage);
    EXPECT_EQ(o.StartMessage, r.Expected.StartMessage);
  }
}

TEST(CommandLine, ItemsBeforeTheFileThatNameNoFileAreListed) {
  auto exists = [](const std::string& p) { return p == "/data/Model.STL"; };
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> not_files;
  } rows[] = {
      {{"/data/a", "/s", "/data/b", "/data/Model.STL", "/data/c"}, {"/data/a", "/data/b"}},
      {{"/data/Model.STL", "/data/c"}, {}},
      {{"/zip", "/data/a"}, {"/data/a"}},
  };
  for (const auto& r : rows)
    EXPECT_EQ(ParseCommandLine(r.args, false, exists, nullptr).NotFiles, r.not_files);
}

TEST(CommandLine, LongValuesAreCutAtCharacterBoundaries) {
  // 254 ASCII bytes and a two-byte character: the character does not fit into 255 bytes.
  const std::string value = std::string(254, 'a') + "\xc3\xa9";
  const auto o = ParseCommandLine({"/o:" + value + ".exe"}, false, nullptr, nullptr);
  EXPECT_EQ(o.OutputExeName, std::string(254, 'a'));
  const auto m = ParseCommandLine({"/m:" + std::string(2500, 'x')}, false, nullptr, nullptr);
  EXPECT_EQ(m.StartMessage.size(), 2000u);
}

TEST(DropFilter, WholeExtensionsOnly) {
  struct Case {
    const char* Path;
    bool Accepted;
  };
  const Case cases[] = {
      {"/d/part.STL", true},  {"/d/part.stl", true}, {"/d/notes.txt", false},
      {"/d/header.h", false}, {"/d/plot.hpg", true}, {"/d/plot.hpgl", true},
      {"/d/x.slp.gz", true},  {"/d/noext", false},   {"/d.stl/noext", false},
      {"/d/part.", false},    {"/d/a.X_T", true},    {"/d/a.s", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(DropExtensionAccepted(c.Path), c.Accepted);
  }
}

}  // namespace
}  // namespace vx
