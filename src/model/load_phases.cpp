#include "model/load_phases.h"

#include "model/globals.h"

#include <chrono>
#include <type_traits>

namespace vx {

static_assert(kLoadPhaseCount <=
              static_cast<int>(std::extent_v<decltype(TLoadState::PhaseSeconds)>));

namespace {

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Charges the time since the last switch to the running phase and makes `next` the running one.
void SwitchPhase(TLoadPhase next) {
  TLoadState& load = g.Load;
  const double now = Now();
  if (load.PhaseMark > 0) load.PhaseSeconds[load.CurrentPhase] += now - load.PhaseMark;
  load.PhaseMark = now;
  load.CurrentPhase = next;
}

}  // namespace

const char* LoadPhaseName(int phase) {
  static const char* const kNames[kLoadPhaseCount] = {"other",      "read",   "intake", "weld",
                                                      "neighbours", "shells", "bounds", "edges",
                                                      "strips",     "free"};
  return phase >= 0 && phase < kLoadPhaseCount ? kNames[phase] : "";
}

void ResetLoadPhases() {
  for (double& s : g.Load.PhaseSeconds) s = 0;
  g.Load.CurrentPhase = kPhaseOther;
  g.Load.PhaseMark = Now();
}

double LoadPhaseSeconds(int phase) {
  if (phase < 0 || phase >= kLoadPhaseCount) return 0;
  double s = g.Load.PhaseSeconds[phase];
  if (phase == g.Load.CurrentPhase && g.Load.PhaseMark > 0) s += Now() - g.Load.PhaseMark;
  return s;
}

TPhaseScope::TPhaseScope(TLoadPhase phase) : outer_(static_cast<TLoadPhase>(g.Load.CurrentPhase)) {
  SwitchPhase(phase);
}

TPhaseScope::~TPhaseScope() { SwitchPhase(outer_); }

}  // namespace vx
