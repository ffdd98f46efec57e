#include "model/startup_questions.h"

#include "model/globals.h"
#include "model/hooks.h"

#include <string>

namespace vx {

void StartupQuestions(bool& take_system_units, bool& no_smoothing) {
  take_system_units = false;
  no_smoothing = false;
  const TSettingValues& s = g.Settings;
  if (s.HardwareAcceleration) {
    CenteredMessageDlg(
        "Vexlora tries to use Hardware Acceleration.\r\n"
        "If you have Graphic Problems, like no Color, no Picture or ugly Effects\r\n"
        "please uncheck \"Enable Hardware Acceleration\" under Preferences -> Hardware",
        TMsgDlgType::Information, mbOK);
  }
  if (s.Units != g.Startup.LocaleUnits) {
    std::string msg =
        "Your system Units do not match your selected Units for Vexlora.\r\n"
        "Set Vexlora Units to: ";
    msg += g.Startup.LocaleUnits == 1 ? "mm" : "inch";
    take_system_units = CenteredMessageDlg(msg, TMsgDlgType::Confirmation, mbYes | mbNo) == mrYes;
  }
  if (s.Smooth_Angle != 0.0f) {
    no_smoothing =
        CenteredMessageDlg(
            "Vexlora creates Smooth Information for Files, which are non-smoothed to improve the "
            "Display.\r\nThis will increase the time for loading Files and often you dont need "
            "it.\r\nDisable creation of Smooth Information while loading?",
            TMsgDlgType::Confirmation, mbYes | mbNo) == mrYes;
  }
}

}  // namespace vx
