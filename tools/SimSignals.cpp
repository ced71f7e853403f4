/*
 * Records SIGINT and SIGTERM instead of dying at once. The handler stores the signal number for
 * interruption() to report and restores the default action, so a second such signal ends the
 * process. sleepUnlessInterrupted waits in slices of at most 0.02 s and checks the flag between
 * them.
 */
#include "SimSignals.h"

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace simsig {

namespace {

volatile sig_atomic_t g_nSignal = 0;
constexpr double kSliceSeconds = 0.02;

void onSignal(int p_nSignal) {
    g_nSignal = p_nSignal;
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

int interruption() {
    return g_nSignal;
}

void sleepUnlessInterrupted(double p_dSeconds) {
    auto tEnd = std::chrono::steady_clock::now() + std::chrono::duration<double>(p_dSeconds);
    while (!g_nSignal && std::chrono::steady_clock::now() < tEnd) {
        std::chrono::duration<double> dLeft = tEnd - std::chrono::steady_clock::now();
        std::this_thread::sleep_for(
            std::chrono::duration<double>(std::min(dLeft.count(), kSliceSeconds)));
    }
}

}  // namespace simsig
