// Where the settings are kept: a small typed key-value store shaped like a registry key.
// A key holds named values of four kinds (32-bit integer, string, binary blob; "other" for
// anything a hand-edited file may hold that is none of these) and named subkeys. The settings
// rules (settings.h) work only through this interface; the application binds a file-backed
// implementation, tests bind TMemorySettingsBackend.
//
// Value names are compared exactly (case matters). Nothing here reports errors: a store that
// cannot be written loses the writes silently, as a settings problem never shows a message.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vx {

enum class TStoredKind : uint8_t { Integer, String, Binary, Other };

struct TStoredValue {
  TStoredKind Kind = TStoredKind::Other;
  int32_t Integer = 0;
  std::string Text;            // String
  std::vector<uint8_t> Bytes;  // Binary

  static TStoredValue FromInteger(int32_t v);
  static TStoredValue FromString(std::string s);
  static TStoredValue FromBinary(std::vector<uint8_t> bytes);
  bool operator==(const TStoredValue&) const = default;
};

// An open key. Keys are cheap handles: closing (destroying) one makes its writes durable.
class TSettingsKey {
 public:
  virtual ~TSettingsKey() = default;
  // False when there is no value of that name.
  virtual bool Read(const std::string& name, TStoredValue& value) const = 0;
  // Ignored by a read-only key.
  virtual void Write(const std::string& name, const TStoredValue& value) = 0;
  virtual void DeleteValue(const std::string& name) = 0;
  // Names of the values of this key (not of its subkeys), in the store's own order.
  virtual std::vector<std::string> ValueNames() const = 0;
  // Names of its subkeys.
  virtual std::vector<std::string> SubKeyNames() const = 0;
  // The subkey `name`; created when missing and `create` is set (never for a read-only key);
  // null when it does not exist and is not created.
  virtual std::unique_ptr<TSettingsKey> OpenSubKey(const std::string& name, bool create) = 0;
  // Removes a subkey with all its values and subkeys.
  virtual void DeleteSubKey(const std::string& name) = 0;
};

// The two roots: the user's program key (read-write) and the machine-wide key (read-only,
// written by an installer).
class TSettingsBackend {
 public:
  virtual ~TSettingsBackend() = default;
  // The user's program key; null only when it does not exist and `create` is not set.
  virtual std::unique_ptr<TSettingsKey> OpenUserKey(bool create) = 0;
  // The machine-wide key, read-only; null when there is none.
  virtual std::unique_ptr<TSettingsKey> OpenMachineKey() = 0;
};

// A store in memory: a tree of keys. Handles refer into the tree, so the backend must outlive
// every key opened from it. Value names enumerate in text order.
class TMemorySettingsBackend : public TSettingsBackend {
 public:
  struct Node {
    std::map<std::string, TStoredValue> Values;
    std::map<std::string, Node> SubKeys;
  };
  Node User;
  Node Machine;
  bool UserExists = false;
  bool MachineExists = false;

  std::unique_ptr<TSettingsKey> OpenUserKey(bool create) override;
  std::unique_ptr<TSettingsKey> OpenMachineKey() override;
};

// A copy of what `from` holds now (user and machine keys with all their values and subkeys):
// a run that must not change the stored settings reads them from the copy and writes into it.
void CopySettings(TSettingsBackend& from, TMemorySettingsBackend& to);

// The binding in force; never null. Unbound, a process-wide memory store is used.
TSettingsBackend& SettingsBackend();
// Binds a backend (nullptr restores the built-in memory store). The caller keeps ownership.
void SetSettingsBackend(TSettingsBackend* backend);

// A double as 8 little-endian bytes (IEEE 754), the stored form of every floating-point value.
std::vector<uint8_t> EncodeDouble(double v);
// False unless `bytes` holds exactly 8 bytes.
bool DecodeDouble(const std::vector<uint8_t>& bytes, double& v);

}  // namespace vx
