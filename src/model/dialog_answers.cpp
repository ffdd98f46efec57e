#include "model/dialog_answers.h"

#include <map>

namespace vx {

namespace {
TDialogAnswerStore bound_store;
std::map<std::string, bool> memory_answers;
}  // namespace

bool LoadDialogAnswer(const std::string& setting_name) {
  if (bound_store.Load) return bound_store.Load(setting_name);
  auto it = memory_answers.find(setting_name);
  return it != memory_answers.end() && it->second;
}

void SaveDialogAnswer(const std::string& setting_name, bool value) {
  if (bound_store.Save) {
    bound_store.Save(setting_name, value);
    return;
  }
  memory_answers[setting_name] = value;
}

void SetDialogAnswerStore(TDialogAnswerStore store) { bound_store = std::move(store); }

void ClearInMemoryDialogAnswers() { memory_answers.clear(); }

}  // namespace vx
