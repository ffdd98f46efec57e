#include "model/text_utils.h"

namespace vx {

size_t PosOfTreeSeparator(const std::string& s, size_t offset) {
  const size_t a = s.find("-:-", offset);
  const size_t b = s.find("+:+", offset);
  return a < b ? a : b;
}

std::string Trim(const std::string& s) {
  size_t first = 0, last = s.size();
  while (first < last && static_cast<unsigned char>(s[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(s[last - 1]) <= ' ') --last;
  return s.substr(first, last - first);
}

}  // namespace vx
