// The save commands and the save dispatcher: the quick Save, Save As with the writable formats,
// the dialog of a complete save (and of publishing), and SaveFileByType, which checks that the
// target can be written and runs the writer chosen by a writer index.
//
// Writer indexes (the filter entries of the Save As dialog): 1 viewer executable, 2 native
// scene file (.vxl), 3 coloured binary STL, 4 binary STL without colours, 5 VRML 2.0, 6 3DS,
// 7 POV-Ray/Moray. A dialog lists only the writers this build has (SaveWriterAvailable); the
// filter index the dialog reports is mapped back to the writer index.
//
// The user is asked only through the hooks (Ui().SaveFileDialog and the message boxes). A
// file's Modified flag is cleared only once its data were written.
#pragma once

#include <string>

namespace vx {

bool SaveWriterAvailable(int writer_index);

// The name typed in a dialog with the extension of the writer forced on: kept when its
// lower-cased extension is the writer's, else the writer's extension appended (writer 7: a name
// ending in ".inc" or ".udo" loses those four characters first).
std::string ForceSaveExtension(const std::string& typed, int writer_index);
// The display name a save under `path` gives: its file name part cut before the first
// occurrence of its extension.
std::string SaveBaseName(const std::string& path);

// File > Save: every loaded file in turn (3D mode) or the 2D drawing (2D mode).
void SaveCurrentFile();
// File > Save ... as: file_index 1..FileCount, or a negative index for the 2D drawing.
void SaveFileAs(int file_index);
// Publish (publish true, filter 1 executable or 2 native file) and the complete save of the
// close question (publish false, filter 0). True only when the file was written.
bool PublishFileDialog(bool publish, int filter_index);
// The dispatcher. file_index 0: the whole scene; > 0 one file; < 0 the 2D drawing. Saves to
// g.Publish.ExportFileName. True when the writer wrote the file.
bool SaveFileByType(int file_index, int writer_index, bool publish, bool force_coloured);

}  // namespace vx
