// SPDX-License-Identifier: Apache-2.0
// SIGINT and SIGTERM end the session in order: the command under way finishes (a long wait is
// cut short), the channels stop and a temporary root is removed. A second signal ends the
// program at once.
#pragma once

namespace simsig {

void catchInterrupts();
// The signal that asked the session to end, or 0.
int interruption();
// Forgets the signal and catches the next again: at the prompt, Ctrl-C during a followed trace
// ends the following, not the session.
void resume();
// Waits p_dSeconds of real time, or less when a signal asks the session to end.
void sleepUnlessInterrupted(double p_dSeconds);

}  // namespace simsig
