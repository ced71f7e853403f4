// SPDX-License-Identifier: Apache-2.0
// Whether a signal asked the session to end (Signals.cpp notes it): long operations look at it
// and waits are cut short by it.
#pragma once

namespace simsig {

// The signal that asked the session to end, or 0.
int interruption();
// Waits p_dSeconds of real time, or less when a signal asks the session to end.
void sleepUnlessInterrupted(double p_dSeconds);

// Notes the signal; safe in a signal handler.
void noteInterruption(int p_nSignal);
void forgetInterruption();

}  // namespace simsig
