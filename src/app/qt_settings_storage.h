// The settings store on disk: an INI file under the user's config folder, read and written
// through QSettings, and a read-only machine-wide INI file that an installer may provide.
//
// INI files have no value kinds, so every value carries its kind in its text:
//   integer  plain decimal, "-12"
//   binary   "hex:" and two hexadecimal digits per byte, "hex:9a9999999999e93f"
//   string   the text itself, or "str:" and the text when the text alone would read as one of
//            the two forms above (or begins with "str:")
// Anything else QSettings may hand back from a hand-edited file counts as another kind and is
// replaced by the settings rules like any mistyped value. Subkeys are INI groups.
#pragma once

#include "model/settings_storage.h"

#include <string>

namespace vx {

std::string EncodeStoredText(const TStoredValue& value);
TStoredValue DecodeStoredText(const std::string& text);

// The user's file: <config folder>/Vexlora/Vexlora.conf.
std::string DefaultUserSettingsPath();
// The machine-wide file: /etc/xdg/Vexlora/Vexlora.conf.
std::string DefaultMachineSettingsPath();

class TQtSettingsBackend : public TSettingsBackend {
 public:
  explicit TQtSettingsBackend(std::string user_path = DefaultUserSettingsPath(),
                              std::string machine_path = DefaultMachineSettingsPath());
  std::unique_ptr<TSettingsKey> OpenUserKey(bool create) override;
  std::unique_ptr<TSettingsKey> OpenMachineKey() override;

 private:
  std::string user_path_;
  std::string machine_path_;
};

}  // namespace vx
