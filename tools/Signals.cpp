// SPDX-License-Identifier: Apache-2.0
#include "Signals.h"

#include <signal.h>

#include "session/Interruption.h"

namespace simsig {

namespace {

void onSignal(int p_nSignal) {
    noteInterruption(p_nSignal);
    signal(p_nSignal, SIG_DFL);
}

}  // namespace

void catchInterrupts() {
    // No SA_RESTART: a pending read of standard input returns.
    struct sigaction stAction = {};
    stAction.sa_handler = onSignal;
    sigaction(SIGINT, &stAction, nullptr);
    sigaction(SIGTERM, &stAction, nullptr);
}

void resume() {
    forgetInterruption();
    catchInterrupts();
}

}  // namespace simsig
