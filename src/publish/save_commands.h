// The save commands and the save dispatcher: the quick Save, Save As with the writable formats,
// the dialog of a complete save (and of publishing), and SaveFileByType, which runs one writer
// of the writer table (publish/writers.h) for a filled request.
//
// Every save asks first and works after: the dialog, the name checks, the writability of the
// target, what goes in and the options box, all in that order and before any byte is written.
// Then the writer runs with the answers in its request, and the status is shown once, in one
// box (nothing for success or a cancel). A dialog lists only the writers this build has; the
// filter index the dialog reports is mapped back to the writer.
//
// The user is asked only through the hooks (Ui().SaveFileDialog, the message boxes and the
// options box). A file's Modified flag is cleared only once its data were written.
#pragma once

#include "model/status.h"
#include "publish/writers.h"

#include <string>

namespace vx {

// The name typed in a dialog with the extension of the writer forced on: kept when its
// lower-cased extension is the writer's, else the writer's extension appended (a writer of two
// files: a name ending in either of its extensions loses it first).
std::string ForceSaveExtension(const std::string& typed, int writer_index);
// The display name a save under `path` gives: its file name part cut before the first
// occurrence of its extension.
std::string SaveBaseName(const std::string& path);

// File > Save: every loaded file in turn (3D mode) or the 2D drawing (2D mode). Stops at the
// first file whose Save As dialog was cancelled or whose writer failed.
TStatus SaveCurrentFile();
// File > Save ... as: file_index 1..FileCount, or a negative index for the 2D drawing.
// Cancelled when the dialog was.
TStatus SaveFileAs(int file_index);
// Publish (publish true, filter 1 executable or 2 native file) and the complete save of the
// close question (publish false, filter 0). True only when the file was written.
bool PublishFileDialog(bool publish, int filter_index);

// The request of a save: file_index > 0 one loaded file, 0 the whole scene, < 0 the 2D
// drawing; force_coloured: the coloured STL entry was chosen (a quick save of an STL file
// follows the SaveColored setting instead).
TWriteRequest MakeSaveRequest(int file_index, TWriterId writer, const std::string& target,
                              bool force_coloured = false);

// The questions before a writer runs, in their order: whether the target can be written, whether
// this build has the writer, what goes in (the 2D and 3D questions of a whole-scene save), the
// options box, overwriting a second file, whether the second file can be written. Fills
// request.Options. Refused (with the message to show, or none after a No) when the save is not to
// run. Marks g.Publish's display flags as a plain save's, as the scene file then records them.
TStatus AskBeforeWriting(TWriteRequest& request, bool publish);
// The options box of a writer whose row asks for it; false when it was not confirmed.
bool AskWriterOptions(const TWriterRow& row, TWriteRequest& request);
// The dispatcher: the questions, then the writer (status bar, progress, the file records), then
// the status shown once. The status is returned as well.
TStatus SaveFileByType(TWriteRequest request, bool publish);

}  // namespace vx
