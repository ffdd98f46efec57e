// The program's help: one HTML page shipped beside the program, opened in the desktop's browser
// at the anchor of a help context ("Vexlora.html#context-11000").
//
// Only an existing regular local file is opened: nothing is extracted to a shared temporary
// folder, and a missing page gives a message naming the path that was looked for.
#pragma once

#include <QUrl>

#include <functional>
#include <string>

namespace vx {

inline constexpr char kHelpFileName[] = "Vexlora.html";
inline constexpr int kMainHelpContext = 1000;

// The help page beside the program: program_folder + "/Vexlora.html".
std::string HelpFilePath(const std::string& program_folder);
// The address of the page at a context's anchor; context 0 or below gives the page's top.
QUrl HelpUrl(const std::string& path, int context);

// Failed: the desktop found no program to show the page.
enum class THelpOpen { Opened, Missing, Failed };
// Opens the page at the context's anchor. Missing: path empty, absent or not a regular file.
THelpOpen OpenHelpFile(const std::string& path, int context);
// Opens the help and tells the user (error box, OK) when the page is missing or when the desktop
// has no web browser to show it (the message then names the page's full path, to be opened by
// hand). Returns whether it was opened.
bool ShowHelp(const std::string& path, int context);
// The messages of ShowHelp.
std::string HelpMissingMessage(const std::string& path);
std::string HelpFailedMessage(const std::string& path);

// Replaces the desktop's opener (tests); an empty function restores it.
void SetHelpOpener(std::function<bool(const QUrl&)> opener);

}  // namespace vx
