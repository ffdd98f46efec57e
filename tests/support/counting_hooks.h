// The scripted core hooks, also counting the notices that the control record changed.
#pragma once

#include "model/hooks.h"

namespace vx::test {

class TCountingHooks : public TScriptedHooks {
 public:
  int UiStateChanges = 0;
  void UiStateChanged() override { ++UiStateChanges; }
};

}  // namespace vx::test
