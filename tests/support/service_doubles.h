// Test doubles of the needed services for the programs that run the scene model, the readers
// or the display without the window (and the model and the readers without the display): every
// needed slot is bound to a recorder that counts its calls by name and gives the slot's usual
// answer (Is3DDisplay: true, PaintFrame: 0). The programs built with service_doubles_env.cpp
// bind them before the first test; a test that binds a slot of its own puts the doubles back
// with BindServiceDoubles().
#pragma once

#include <map>
#include <string>

namespace vx::test {

struct TServiceCalls {
  std::map<std::string, int> Counts;
  int Count(const std::string& name) const {
    const auto it = Counts.find(name);
    return it == Counts.end() ? 0 : it->second;
  }
};

// The calls recorded since the last BindServiceDoubles().
TServiceCalls& ServiceCalls();
// Unbinds every slot of Services(), then binds every needed slot to a recorder into
// ServiceCalls(), which starts empty.
void BindServiceDoubles();

}  // namespace vx::test
