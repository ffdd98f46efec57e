// Pieces shared by the readers of every version of the native scene file: shell records of the
// old and new layouts, the splitting of combined element names, old note records, the matching
// of stored views against the loaded ones, and new files held apart from the scene until a read
// has succeeded.
#pragma once

#include "model/annotations.h"
#include "model/scene.h"
#include "model/view_records.h"
#include "publish/vxl/vxl_format.h"
#include "publish/vxl/vxl_records.h"

#include <memory>
#include <string>
#include <vector>

namespace vx::vxl {

// Files read but not yet part of the scene. Their nodes come from the scene pools and go back
// to them unless Release() handed the files over.
class TStagedFiles {
 public:
  TStagedFiles() = default;
  ~TStagedFiles();
  TStagedFiles(const TStagedFiles&) = delete;
  TStagedFiles& operator=(const TStagedFiles&) = delete;
  std::vector<TFileSet> Files;
  // The files, now the caller's.
  std::vector<TFileSet> Release();
};

// Gives every node of the shell back to the pools and empties its lists.
void FreeShellNodes(TShell& shell);

// Every "+:+" becomes "-:-", then "-:--:-" becomes "-:-" until none is left.
std::string NormaliseTreeMarks(std::string s);

// The shell records of the old layouts and SceneShellEntry, from a record of exactly that size:
// name (path emptied), box, volume, facet count, vertex count, selected, transparent and visible
// where the record has them; the rest as a fresh shell.
void ReadShellRecord72(std::span<const uint8_t> rec, TShell& shell);
void ReadShellRecord128(std::span<const uint8_t> rec, TShell& shell);
void ReadShellRecord136(std::span<const uint8_t> rec, TShell& shell);
void ReadShellRecord364(std::span<const uint8_t> rec, TShell& shell);

// Splits the shell's path and name joined into assembly path (up to and including the last
// mark) and name (at most 2000 characters).
void SplitShellName(TShell& shell);

// OldNoteEntry: the fields the readers use.
struct TOldNote {
  std::string Text;
  TVector3 Anchor, Direction;
  uint8_t Unit = 0;  // not 0: millimetres
  float Length = 0;
  int32_t File = 0, Shell = 0;
};
// A note record of `record_size` bytes (148 or 156).
TOldNote ReadOldNote(TByteReader& r, size_t record_size);
// The note annotation made from an old note record (leader reversed for a negative length,
// "@" doubled into "@@", text size 14).
std::unique_ptr<TAnnotation> NoteFromOldRecord(const TOldNote& note);

// True when `existing` equals the stored view in the fields both layouts store (the new layout
// adds exploded, perspective and, with the section on, section filled).
bool ViewMatches(const TcView& existing, const TcView& stored, bool new_layout);
// The custom view a stored view is taken as: among the views of its name, checked in order, the
// last one when all of them match, -1 when there is none or one differs.
int FindMatchingView(const TcView& stored, bool new_layout);

// One stored view record with the shell states it carries for the files of its block.
struct TParsedView {
  TStoredView Stored;
  bool NewLayout = false;
  std::vector<TShellViewState> States;  // new layout, a 3D view: one per shell of the block
  std::vector<uint8_t> Visible;         // old layout: per shell (3D views) or per file
};

// Adds the stored views of a block whose files are now first .. first + file_count - 1: each is
// taken as a matching loaded view or made new (marked as made by the load), and gets the states
// of the block's shells. view_map (when given) receives, per new-layout record, the index of
// the view it became.
void AddStoredViews(std::vector<TParsedView>& views, int first, int file_count,
                    std::vector<int>* view_map);

}  // namespace vx::vxl
