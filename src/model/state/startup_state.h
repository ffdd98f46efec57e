// How the program was started and what it found at start: viewer mode, the batch options of
// the command line, the help file, the display and the live copies of the addresses.
#pragma once

#include "model/constants.h"

#include <cstdint>
#include <string>

namespace vx {

struct TStartupState {
  bool ViewerMode = false;
  bool ExeCarriesData = false;
  bool ViewerStartCancelled = false;  // the user aborted the viewer's start dialog
  // Batch publishing options of the command line.
  bool SilentMode = false;
  std::string OutputExeName, ZipPassword, StartMessage;
  bool CreateZip = false;
  uint8_t ViewerLanguage = 0;  // 0 English, 1 German

  std::string OwnExePath, HelpFileName, LogoResourceName;
  // The file whose scene the viewer shows: its own program file, or the one chosen when its own
  // data could not be read.
  std::string ViewerDocument;
  // The program file a publish copies; empty: the stripped copy beside this program.
  std::string ViewerProgramFile;
  std::string UpdateAnswer;
  bool TrueColorDisplay = true;
  uint8_t LocaleUnits = 1;
  // The program's decimal separator, which the program's own number texts (the labels of
  // dimensions) are formatted with: '.' from the start, whatever the user's locale, so that a
  // label reads alike on every machine and in every file it is saved to.
  char DecimalSeparator = '.';
  bool WheelMousePresent = true;
  bool OpenGLFailed = false;
  bool ShowTips = false;

  // Live copies of the addresses (replaced from the machine-wide settings at start; the update
  // links later by those the online version answer sends).
  std::string SupportMail{DefaultSupportMail};
  std::string WebAddress{DefaultWebAddress};
  std::string LanguageCode{DefaultLanguageCode};
  std::string UpdateInfoUrl{DefaultWebAddress};
  std::string DownloadPageUrl;  // empty: DownloadPagePath on the configured update host
};

}  // namespace vx
