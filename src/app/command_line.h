// The program's command line and the file kinds accepted from a drop.
//
// Each argument is one item. Options start with "/" or "-" and their keys are compared without
// regard to case; paths and option values keep their case as given (file names are
// case-sensitive here). The options, read in separate passes over all items:
//   /s                      batch mode: load the file, publish it, end the program
//   /en /eng                published viewer in English    /de /deu   in German (German wins)
//   /zip                    zip the published file
//   /zippw:PASSWORD         zip with this password (at most 255 bytes; the last one wins)
//   /m:MESSAGE              start message of the published file (at most 2000 bytes)
//   /o:NAME                 output name of the published viewer (at most 255 bytes, as given);
//                           only an "/o:" item that is the last item takes effect
// A password on the command line can be read by other users of the machine: when "/zippw:" is
// missing or has an empty value, the password is taken from the environment variable
// VEXLORA_ZIP_PASSWORD (which never switches zipping on by itself).
// Of the remaining items, the first that names an existing file is the one file loaded; items
// that are options are never taken as files. The items before it that name no file (or all of
// them when none does) are listed in NotFiles, so that the program can say what is wrong with
// each; the items after it are not looked at.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vx {

inline constexpr const char* kZipPasswordEnvironment = "VEXLORA_ZIP_PASSWORD";

struct TCommandLineOptions {
  bool SilentMode = false;
  bool CreateZip = false;
  std::string ZipPassword;
  std::string StartMessage;
  std::string OutputExeName;
  uint8_t ViewerLanguage = 0;  // 0 English, 1 German
  std::string FileToLoad;      // empty: nothing to load (then SilentMode is false)
  std::vector<std::string> NotFiles;
};

// args: the items after the program's name. file_exists answers whether a path names an
// existing file (not a folder). env_zip_password: the environment's password, or null. In
// viewer mode the options are not read; only the file is chosen.
TCommandLineOptions ParseCommandLine(const std::vector<std::string>& args, bool viewer_mode,
                                     const std::function<bool(const std::string&)>& file_exists,
                                     const char* env_zip_password);

// The extensions of the formats a drop loads, as one list (".vxl;.stl;...").
extern const char* const kDropExtensions;
// True when the file's extension (with the dot, compared in lower case) is one entry of
// kDropExtensions: a whole entry, never a part of one.
bool DropExtensionAccepted(const std::string& path);

}  // namespace vx
