// The loaded files by index: Files[1..FileCount] are the file records (element 0 unused), and
// Files always holds at least FileCount + 1 entries.
#pragma once

#include "model/globals.h"

#include <cassert>

namespace vx {

inline bool ValidFileIndex(int index) {
  assert(static_cast<int>(g.Scene.Files.size()) > g.Scene.FileCount);
  return index >= 1 && index <= g.Scene.FileCount;
}

// The file record at a valid index (the caller checks with ValidFileIndex first).
inline TFileSet& FileAt(int index) {
  assert(ValidFileIndex(index));
  return g.Scene.Files[static_cast<size_t>(index)];
}

// Calls fn(index, file) for every loaded file in order.
template <class Fn>
void ForEachFile(Fn&& fn) {
  for (int f = 1; f <= g.Scene.FileCount && f < static_cast<int>(g.Scene.Files.size()); ++f)
    fn(f, g.Scene.Files[static_cast<size_t>(f)]);
}

}  // namespace vx
