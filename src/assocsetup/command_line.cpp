#include "assocsetup/command_line.h"

#include <algorithm>
#include <cctype>

namespace vx {

TStartChoice ChooseStart(const std::vector<std::string>& args, bool viewer_found, bool admin) {
  std::vector<std::string> rest;
  bool user = false;
  for (const std::string& a : args) {
    if (a == "--user")
      user = true;
    else
      rest.push_back(a);
  }
  TStartChoice c;
  c.System = admin && !user;
  if (!rest.empty() && viewer_found) {
    std::string first = rest.front();
    std::transform(first.begin(), first.end(), first.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    c.Silent = first == "-s" || first == "/s";
  }
  return c;
}

}  // namespace vx
