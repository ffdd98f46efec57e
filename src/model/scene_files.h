// The loaded files of the scene, g.Scene.Files[1 .. FileCount] (record 0 is unused), and the
// shells of a file, Shells[1 .. ShellCount]. The arrays always hold at least FileCount + 1 and
// ShellCount + 1 records (a file's Shells may hold spare slots beyond); the accessors assert it.
#pragma once

#include "model/globals.h"

#include <cassert>

namespace vx {

// The invariant between the file array and its count.
inline bool FileTableSound() {
  return g.Scene.FileCount >= 0 && static_cast<size_t>(g.Scene.FileCount) < g.Scene.Files.size();
}

// FileCount, after checking the invariant: loops over 1 .. LoadedFileCount() may index Files.
inline int LoadedFileCount() {
  assert(FileTableSound());
  return g.Scene.FileCount;
}

// 1 .. FileCount: the index names a loaded file.
inline bool ValidFileIndex(int file) {
  assert(FileTableSound());
  return file >= 1 && file <= g.Scene.FileCount;
}

// The loaded file `file`; the caller passes a valid index.
inline TFileSet& FileAt(int file) {
  assert(ValidFileIndex(file));
  return g.Scene.Files[static_cast<size_t>(file)];
}

// 1 .. ShellCount of a loaded file.
inline bool ValidShellIndex(int file, int shell) {
  if (!ValidFileIndex(file)) return false;
  const TFileSet& f = g.Scene.Files[static_cast<size_t>(file)];
  assert(f.ShellCount >= 0 && static_cast<size_t>(f.ShellCount) < f.Shells.size());
  return shell >= 1 && shell <= f.ShellCount;
}

// Shell `shell` of loaded file `file`; the caller passes valid indices.
inline TShell& ShellAt(int file, int shell) {
  assert(ValidShellIndex(file, shell));
  return g.Scene.Files[static_cast<size_t>(file)].Shells[static_cast<size_t>(shell)];
}

// fn(index, file) for every loaded file in index order.
template <class Fn>
void ForEachFile(Fn&& fn) {
  assert(FileTableSound());
  for (int f = 1; f <= g.Scene.FileCount; ++f) fn(f, g.Scene.Files[static_cast<size_t>(f)]);
}

// fn(file index, shell index, shell) for every shell of every loaded file.
template <class Fn>
void ForEachFileShell(Fn&& fn) {
  ForEachFile([&fn](int f, TFileSet& file) {
    assert(file.ShellCount >= 0 && static_cast<size_t>(file.ShellCount) < file.Shells.size());
    for (int s = 1; s <= file.ShellCount; ++s) fn(f, s, file.Shells[static_cast<size_t>(s)]);
  });
}

}  // namespace vx
