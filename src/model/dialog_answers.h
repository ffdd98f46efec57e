// Storage of the "Don't show me again." answers. The settings store binds it to the settings
// file; until then (and in tests) the answers live in memory.
#pragma once

#include <functional>
#include <string>

namespace vx {

bool LoadDialogAnswer(const std::string& setting_name);
void SaveDialogAnswer(const std::string& setting_name, bool value);

struct TDialogAnswerStore {
  std::function<bool(const std::string&)> Load;
  std::function<void(const std::string&, bool)> Save;
};
// Binds the persistent store; an empty store returns to the in-memory one.
void SetDialogAnswerStore(TDialogAnswerStore store);
void ClearInMemoryDialogAnswers();

}  // namespace vx
