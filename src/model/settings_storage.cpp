#include "model/settings_storage.h"

#include <cstring>

namespace vx {

TStoredValue TStoredValue::FromInteger(int32_t v) {
  TStoredValue r;
  r.Kind = TStoredKind::Integer;
  r.Integer = v;
  return r;
}

TStoredValue TStoredValue::FromString(std::string s) {
  TStoredValue r;
  r.Kind = TStoredKind::String;
  r.Text = std::move(s);
  return r;
}

TStoredValue TStoredValue::FromBinary(std::vector<uint8_t> bytes) {
  TStoredValue r;
  r.Kind = TStoredKind::Binary;
  r.Bytes = std::move(bytes);
  return r;
}

namespace {

class TMemoryKey : public TSettingsKey {
 public:
  TMemoryKey(TMemorySettingsBackend::Node* node, bool read_only)
      : node_(node), read_only_(read_only) {}

  bool Read(const std::string& name, TStoredValue& value) const override {
    auto it = node_->Values.find(name);
    if (it == node_->Values.end()) return false;
    value = it->second;
    return true;
  }
  void Write(const std::string& name, const TStoredValue& value) override {
    if (!read_only_) node_->Values[name] = value;
  }
  void DeleteValue(const std::string& name) override {
    if (!read_only_) node_->Values.erase(name);
  }
  std::vector<std::string> ValueNames() const override {
    std::vector<std::string> names;
    for (const auto& [name, value] : node_->Values) names.push_back(name);
    return names;
  }
  std::vector<std::string> SubKeyNames() const override {
    std::vector<std::string> names;
    for (const auto& [name, key] : node_->SubKeys) names.push_back(name);
    return names;
  }
  std::unique_ptr<TSettingsKey> OpenSubKey(const std::string& name, bool create) override {
    auto it = node_->SubKeys.find(name);
    if (it == node_->SubKeys.end()) {
      if (!create || read_only_) return nullptr;
      it = node_->SubKeys.emplace(name, TMemorySettingsBackend::Node()).first;
    }
    return std::make_unique<TMemoryKey>(&it->second, read_only_);
  }
  void DeleteSubKey(const std::string& name) override {
    if (!read_only_) node_->SubKeys.erase(name);
  }

 private:
  TMemorySettingsBackend::Node* node_;
  bool read_only_;
};

TMemorySettingsBackend builtin_backend;
TSettingsBackend* bound_backend = &builtin_backend;

}  // namespace

std::unique_ptr<TSettingsKey> TMemorySettingsBackend::OpenUserKey(bool create) {
  if (!UserExists && !create) return nullptr;
  UserExists = true;
  return std::make_unique<TMemoryKey>(&User, false);
}

std::unique_ptr<TSettingsKey> TMemorySettingsBackend::OpenMachineKey() {
  if (!MachineExists) return nullptr;
  return std::make_unique<TMemoryKey>(&Machine, true);
}

namespace {
void CopyKey(TSettingsKey& from, TMemorySettingsBackend::Node& to, int depth) {
  for (const std::string& name : from.ValueNames()) {
    TStoredValue v;
    if (from.Read(name, v)) to.Values[name] = v;
  }
  // The program's keys are two levels deep at most; the bound keeps a looped store finite.
  if (depth >= 8) return;
  for (const std::string& sub : from.SubKeyNames())
    if (std::unique_ptr<TSettingsKey> k = from.OpenSubKey(sub, false))
      CopyKey(*k, to.SubKeys[sub], depth + 1);
}
}  // namespace

void CopySettings(TSettingsBackend& from, TMemorySettingsBackend& to) {
  if (std::unique_ptr<TSettingsKey> user = from.OpenUserKey(false)) {
    to.UserExists = true;
    CopyKey(*user, to.User, 0);
  }
  if (std::unique_ptr<TSettingsKey> machine = from.OpenMachineKey()) {
    to.MachineExists = true;
    CopyKey(*machine, to.Machine, 0);
  }
}

TSettingsBackend& SettingsBackend() { return *bound_backend; }

void SetSettingsBackend(TSettingsBackend* backend) {
  bound_backend = backend ? backend : &builtin_backend;
}

std::vector<uint8_t> EncodeDouble(double v) {
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  std::vector<uint8_t> bytes(8);
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
  return bytes;
}

bool DecodeDouble(const std::vector<uint8_t>& bytes, double& v) {
  if (bytes.size() != 8) return false;
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(bytes[i]) << (8 * i);
  std::memcpy(&v, &bits, sizeof v);
  return true;
}

}  // namespace vx
