#include "model/unique_file_name.h"

#include "model/globals.h"
#include "model/hooks.h"
#include "model/scene_files.h"

#include <algorithm>

namespace vx {

namespace {

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool Taken(const std::string& name, int compare_count) {
  const int last = std::min(compare_count, g.Scene.FileCount);
  for (int f = 1; f <= last; ++f)
    if (SameNameIgnoringCase(std::string(FileAt(f).Name), name)) return true;
  return false;
}

}  // namespace

std::string MakeUniqueFileName(const std::string& name, int compare_count, bool ask) {
  std::string unique = name;
  if (Taken(name, compare_count)) {
    for (int n = 1;; ++n) {
      unique = name + "__" + std::to_string(n);
      if (!Taken(unique, compare_count)) break;
    }
    if (ask)
      CenteredMessageDlg(
          "A File with this name is already loaded.\r\nRename as new File: " + unique,
          TMsgDlgType::Confirmation, mbOK);
  }
  Ui().EscPressedSinceLastQuery();
  return unique;
}

}  // namespace vx
