#include "app/qt_settings_storage.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include <charconv>

namespace vx {

namespace {

constexpr char kHexPrefix[] = "hex:";
constexpr char kStrPrefix[] = "str:";

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool ParseInteger(const std::string& text, int32_t& v) {
  if (text.empty()) return false;
  const char* first = text.data();
  const char* last = first + text.size();
  auto [ptr, ec] = std::from_chars(first, last, v);
  return ec == std::errc() && ptr == last;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ParseHexBytes(const std::string& text, size_t from, std::vector<uint8_t>& bytes) {
  if ((text.size() - from) % 2 != 0) return false;
  bytes.clear();
  for (size_t i = from; i < text.size(); i += 2) {
    int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
  }
  return true;
}

}  // namespace

std::string EncodeStoredText(const TStoredValue& value) {
  switch (value.Kind) {
    case TStoredKind::Integer:
      return std::to_string(value.Integer);
    case TStoredKind::Binary: {
      static const char digits[] = "0123456789abcdef";
      std::string text = kHexPrefix;
      for (uint8_t b : value.Bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
      }
      return text;
    }
    case TStoredKind::String: {
      TStoredValue plain = DecodeStoredText(value.Text);
      bool ambiguous = plain.Kind != TStoredKind::String || plain.Text != value.Text;
      return ambiguous ? kStrPrefix + value.Text : value.Text;
    }
    case TStoredKind::Other:
      break;
  }
  return std::string();
}

TStoredValue DecodeStoredText(const std::string& text) {
  if (StartsWith(text, kStrPrefix)) return TStoredValue::FromString(text.substr(4));
  int32_t v = 0;
  if (ParseInteger(text, v)) return TStoredValue::FromInteger(v);
  std::vector<uint8_t> bytes;
  if (StartsWith(text, kHexPrefix) && ParseHexBytes(text, 4, bytes)) {
    return TStoredValue::FromBinary(std::move(bytes));
  }
  return TStoredValue::FromString(text);
}

std::string DefaultUserSettingsPath() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (folder.isEmpty()) folder = QDir::homePath() + "/.config";
  return (folder + "/Vexlora/Vexlora.conf").toStdString();
}

std::string DefaultMachineSettingsPath() { return "/etc/xdg/Vexlora/Vexlora.conf"; }

namespace {

class TQtSettingsKey : public TSettingsKey {
 public:
  TQtSettingsKey(std::shared_ptr<QSettings> settings, QString group, bool read_only)
      : settings_(std::move(settings)), group_(std::move(group)), read_only_(read_only) {}

  bool Read(const std::string& name, TStoredValue& value) const override {
    QString path = Path(name);
    if (!settings_->contains(path)) return false;
    QVariant v = settings_->value(path);
    switch (v.typeId()) {
      case QMetaType::QString:
        value = DecodeStoredText(v.toString().toStdString());
        break;
      case QMetaType::QByteArray: {
        QByteArray b = v.toByteArray();
        value = TStoredValue::FromBinary(std::vector<uint8_t>(b.begin(), b.end()));
        break;
      }
      default:
        value = TStoredValue();  // e.g. a list from an unquoted comma
        break;
    }
    return true;
  }

  void Write(const std::string& name, const TStoredValue& value) override {
    if (read_only_ || value.Kind == TStoredKind::Other) return;
    settings_->setValue(Path(name), QString::fromStdString(EncodeStoredText(value)));
  }

  void DeleteValue(const std::string& name) override {
    if (read_only_) return;
    QString path = Path(name);
    // remove() would also take a group of the same name; leave such a group alone.
    if (settings_->contains(path)) settings_->remove(path);
  }

  std::vector<std::string> ValueNames() const override {
    settings_->beginGroup(group_);
    QStringList keys = settings_->childKeys();
    settings_->endGroup();
    std::vector<std::string> names;
    for (const QString& k : keys) names.push_back(k.toStdString());
    return names;
  }

  std::vector<std::string> SubKeyNames() const override {
    settings_->beginGroup(group_);
    const QStringList groups = settings_->childGroups();
    settings_->endGroup();
    std::vector<std::string> names;
    for (const QString& k : groups) names.push_back(k.toStdString());
    return names;
  }

  std::unique_ptr<TSettingsKey> OpenSubKey(const std::string& name, bool create) override {
    QString sub = QString::fromStdString(name);
    settings_->beginGroup(group_);
    bool exists = settings_->childGroups().contains(sub);
    settings_->endGroup();
    // An INI group exists once it holds a value, so creating one needs no write.
    if (!exists && (!create || read_only_)) return nullptr;
    return std::make_unique<TQtSettingsKey>(settings_, Path(name), read_only_);
  }

  void DeleteSubKey(const std::string& name) override {
    if (!read_only_) settings_->remove(Path(name));
  }

 private:
  QString Path(const std::string& name) const {
    QString n = QString::fromStdString(name);
    return group_.isEmpty() ? n : group_ + "/" + n;
  }

  std::shared_ptr<QSettings> settings_;
  QString group_;
  bool read_only_;
};

std::shared_ptr<QSettings> OpenFile(const std::string& path) {
  return std::make_shared<QSettings>(QString::fromStdString(path), QSettings::IniFormat);
}

}  // namespace

TQtSettingsBackend::TQtSettingsBackend(std::string user_path, std::string machine_path)
    : user_path_(std::move(user_path)), machine_path_(std::move(machine_path)) {}

std::unique_ptr<TSettingsKey> TQtSettingsBackend::OpenUserKey(bool create) {
  if (!create && !QFileInfo::exists(QString::fromStdString(user_path_))) return nullptr;
  return std::make_unique<TQtSettingsKey>(OpenFile(user_path_), QString(), false);
}

std::unique_ptr<TSettingsKey> TQtSettingsBackend::OpenMachineKey() {
  QFileInfo info(QString::fromStdString(machine_path_));
  if (!info.isFile() || !info.isReadable()) return nullptr;
  return std::make_unique<TQtSettingsKey>(OpenFile(machine_path_), QString(), true);
}

}  // namespace vx
