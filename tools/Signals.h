// SPDX-License-Identifier: Apache-2.0
// SIGINT and SIGTERM end the session in order: the command under way finishes (a long wait is
// cut short), the channels stop and a temporary root is removed. A second signal ends the
// program at once. What was caught, session/Interruption.h tells.
#pragma once

namespace simsig {

void catchInterrupts();
// Forgets the signal and catches the next again: at the prompt, Ctrl-C during a followed trace
// ends the following, not the session.
void resume();

}  // namespace simsig
