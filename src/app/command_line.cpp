#include "app/command_line.h"

#include "model/helpers.h"
#include "model/text_utils.h"

#include <array>
#include <string_view>

namespace vx {

namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

// "/key" or "-key" as the whole item.
bool IsWholeOption(const std::string& item, std::string_view key) {
  if (item.size() != key.size() + 1 || (item[0] != '/' && item[0] != '-')) return false;
  return EqualNoCase(std::string_view(item).substr(1), key);
}

// "/key" or "-key" at the start of the item ("key" ends in ':'); value gets the rest.
bool IsPrefixOption(const std::string& item, std::string_view key, std::string& value) {
  if (item.size() < key.size() + 1 || (item[0] != '/' && item[0] != '-')) return false;
  if (!EqualNoCase(std::string_view(item).substr(1, key.size()), key)) return false;
  value = item.substr(key.size() + 1);
  return true;
}

constexpr std::array<std::string_view, 6> kWholeOptions = {"s", "en", "eng", "de", "deu", "zip"};
constexpr std::array<std::string_view, 3> kPrefixOptions = {"zippw:", "m:", "o:"};

bool IsOption(const std::string& item) {
  for (std::string_view key : kWholeOptions)
    if (IsWholeOption(item, key)) return true;
  std::string value;
  for (std::string_view key : kPrefixOptions)
    if (IsPrefixOption(item, key, value)) return true;
  return false;
}

}  // namespace

TCommandLineOptions ParseCommandLine(const std::vector<std::string>& args, bool viewer_mode,
                                     const std::function<bool(const std::string&)>& file_exists,
                                     const char* env_zip_password) {
  TCommandLineOptions o;
  if (!viewer_mode) {
    std::string value;
    for (const std::string& item : args)
      if (IsWholeOption(item, "s")) o.SilentMode = true;
    for (const std::string& item : args)
      if (IsWholeOption(item, "en") || IsWholeOption(item, "eng")) o.ViewerLanguage = 0;
    for (const std::string& item : args)
      if (IsWholeOption(item, "de") || IsWholeOption(item, "deu")) o.ViewerLanguage = 1;
    for (const std::string& item : args)
      if (IsWholeOption(item, "zip")) o.CreateZip = true;
    for (const std::string& item : args) {
      if (IsPrefixOption(item, "zippw:", value)) {
        o.CreateZip = true;
        o.ZipPassword = CutUtf8(value, 255);
      }
    }
    if (o.CreateZip && o.ZipPassword.empty() && env_zip_password)
      o.ZipPassword = CutUtf8(env_zip_password, 255);
    for (const std::string& item : args)
      if (IsPrefixOption(item, "m:", value)) o.StartMessage = CutUtf8(value, 2000);
    for (const std::string& item : args) {
      if (IsPrefixOption(item, "o:", value)) {
        // A published viewer is a program of this system: no ".exe" is added (desktops take
        // "*.exe" for a program of another system).
        o.OutputExeName = CutUtf8(value, 255);
      } else {
        o.OutputExeName.clear();
      }
    }
  }
  for (const std::string& item : args) {
    if (IsOption(item)) continue;
    if (file_exists && file_exists(item)) {
      o.FileToLoad = item;
      break;
    }
    o.NotFiles.push_back(item);
  }
  if (o.FileToLoad.empty()) o.SilentMode = false;
  return o;
}

const char* const kDropExtensions =
    ".vxl;.stl;.slp;.wrl;.igs;.iges;.stp;.step;.sat;.vda;.x_t;.x_b;.iv;.obj;.asc;.xgl;.zgl;.3ds;"
    ".prj;.pli;.gz;.exe;.dxf;.dwg;.plt;.plo;.hpg;.hp2;.hgl;.hg;*.hpgl";

bool DropExtensionAccepted(const std::string& path) {
  const std::string ext = LowerAscii(ExtensionOf(path));
  if (ext.size() < 2) return false;
  std::string_view list(kDropExtensions);
  while (!list.empty()) {
    const size_t semi = list.find(';');
    std::string_view entry = list.substr(0, semi);
    if (!entry.empty() && entry[0] == '*') entry.remove_prefix(1);  // "*.hpgl"
    if (entry == ext) return true;
    if (semi == std::string_view::npos) break;
    list.remove_prefix(semi + 1);
  }
  return false;
}

}  // namespace vx
