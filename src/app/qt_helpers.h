// Window-side helpers: opening a web page, a mail or a file just written, reading a number typed
// into an edit, choosing a file name to save to, and the colour dialog's custom colours.
#pragma once

#include "model/text_utils.h"

#include <QUrl>

#include <functional>
#include <string>

class QFileDialog;
class QLineEdit;

namespace vx {

// Opens an http, https or mailto address with the desktop's handler (never through a shell).
// Any other scheme (file:, a bare path, a program) is refused; returns whether it was opened.
bool OpenURL(const std::string& url);
bool SendMailTo(const std::string& address);
// Opens a file the program has just written (an absolute path naming a regular file) with the
// desktop's handler for its kind, as a file: address (never through a shell and never as a
// program: an executable file is refused). Returns whether it was handed over.
bool OpenLocalFile(const std::string& path);
// Replaces the desktop handler of both (tests); an empty function restores it.
void SetUrlOpener(std::function<bool(const QUrl&)> opener);

// The edit's text as a number (ParseEditFloat, model/text_utils.h). Returns true on an error,
// after showing error_msg (error box, OK) and giving the edit the focus back.
bool ReadFloatFromEdit(QLineEdit* edit, const std::string& error_msg, float& value);

// Asks for a file to save to: the dialog gets a name (false when cancelled); a name whose
// extension (in lower case) is not default_ext gets default_ext appended; an existing file is
// taken only after "File %s exists! Do you want to overwrite it?" is answered Yes, No shows the
// dialog again. file_name is empty when cancelled.
using TSaveDialogRunner = std::function<bool(std::string& chosen)>;
void ChooseSaveFileName(std::string default_ext, std::string& file_name,
                        const TSaveDialogRunner& run_dialog = TSaveDialogRunner());

// Lays out the program's open and save dialogs so that the file list shows its Size, Type and
// Date columns whole: the dialog starts wide enough (within the screen it opens on) and those
// columns take the width their contents need, the Name column the rest. The desktop's own dialog
// is left as it is.
void FitFileDialogColumns(QFileDialog& dialog);

// The colour dialog's 16 custom colours from and into g.Store.CustomColorValues and the store
// (colours are stored with red in the low byte). Callers use them in 3D mode only.
void LoadColorDialogCustomColors();
void StoreColorDialogCustomColors();

}  // namespace vx
