// The one undo step of the shell transforms, copies and explode steps (g.Tools.TransformUndo),
// the eight undo buttons that reach it (g.UiState.Undo), and the copier of the elements
// selected in the element list.
//
// A writer starts the record (BeginUndoRecord: every undo button disabled, the record emptied),
// fills its fields, records the shells it is about to change (RecordUndoSelection: their
// numbers, the scene's structure stamp and a copy of the annotations) and enables its own
// button after the operation. Every change of the scene's structure or of the selection
// disables the buttons (DisableUndoButtons), so a record is never reached for another scene; a
// record whose structure stamp no longer matches is dropped by UndoTransform instead of being
// applied. Window thread only.
#pragma once

#include "model/state/tool_state.h"
#include "tools/transforms.h"

namespace vx {

// The eight undo buttons disabled (the record stays, unreachable).
void DisableUndoButtons();
// Disables the buttons and empties the record for an operation of `kind`.
void BeginUndoRecord(TUndoKind kind);
// The shells the operation is about to change, with the structure stamp and, for the geometric
// kinds, the annotations as they are now.
void RecordUndoSelection(const TShellList& shells);

// The target of every undo button: the inverse of the recorded operation (kinds 1 to 4), the
// copies deleted and their sources selected again (5), the explode transformations put back
// (6, 7); annotations that the operation dropped come back. Then the record is empty and the
// buttons disabled. An empty selection changes nothing.
void UndoTransform();

// "Create Copy" of the move, rotate and mirror panels: the topmost selected nodes of the element
// list are copied (a file as a new file, a shell within its file, an assembly beside itself as
// "cp_" + its name with its inner levels), the copies become the list's selection and are kept
// in the undo record (CopyShells, CopyFiles, CopyNames). Nothing happens when no row is selected.
void CopySelectedElements();

}  // namespace vx
