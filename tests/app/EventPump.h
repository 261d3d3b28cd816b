#pragma once

#include <functional>

namespace vantorel::testing {

// Runs the toolkit's queued events, X events, timers and idle work until done() holds.
// False when it does not hold within the limit (a hang guard, not a timing assertion).
bool PumpUntil(const std::function<bool()>& done, int limitMs = 30000);

// Runs what is queued now, a few rounds.
void PumpPending();

}  // namespace vantorel::testing
