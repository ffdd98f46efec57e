#include "model/dialog_answers.h"

#include "model/globals.h"

#include <map>

namespace vx {

namespace {
TDialogAnswerStore bound_store;
}  // namespace

bool LoadDialogAnswer(const std::string& setting_name) {
  if (bound_store.Load) return bound_store.Load(setting_name);
  auto it = g.Store.DialogAnswers.find(setting_name);
  return it != g.Store.DialogAnswers.end() && it->second;
}

void SaveDialogAnswer(const std::string& setting_name, bool value) {
  if (bound_store.Save) {
    bound_store.Save(setting_name, value);
    return;
  }
  g.Store.DialogAnswers[setting_name] = value;
}

void SetDialogAnswerStore(TDialogAnswerStore store) { bound_store = std::move(store); }

void ClearInMemoryDialogAnswers() { g.Store.DialogAnswers.clear(); }

}  // namespace vx
