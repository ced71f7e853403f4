// SPDX-License-Identifier: Apache-2.0
#include "session/Interruption.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace simsig {

namespace {

// Read by other threads too (a server's watcher, request threads): a lock-free atomic, which a
// signal handler may store to.
std::atomic<int> g_nSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);
constexpr double kSliceSeconds = 0.02;

}  // namespace

int interruption() {
    return g_nSignal.load();
}

void noteInterruption(int p_nSignal) {
    g_nSignal.store(p_nSignal);
}

void forgetInterruption() {
    g_nSignal.store(0);
}

void sleepUnlessInterrupted(double p_dSeconds) {
    auto tEnd = std::chrono::steady_clock::now() + std::chrono::duration<double>(p_dSeconds);
    while (!g_nSignal.load() && std::chrono::steady_clock::now() < tEnd) {
        std::chrono::duration<double> dLeft = tEnd - std::chrono::steady_clock::now();
        std::this_thread::sleep_for(
            std::chrono::duration<double>(std::min(dLeft.count(), kSliceSeconds)));
    }
}

}  // namespace simsig
