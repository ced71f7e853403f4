// SPDX-License-Identifier: Apache-2.0
// The ISP control call the benchmarks link in place of the stand-in: it does nothing, so what
// is measured is the library's own cost.
#include <atomic>

#include "BenchSupport.h"
#include "ia_ioctrl.h"

namespace {
std::atomic<long> g_nCalls{0};
}

extern "C" __attribute__((noinline)) int ia_ioctrl_v2(int, ia_cmd_e, int, void* data) {
    g_nCalls.fetch_add(1, std::memory_order_relaxed);
    __asm__ volatile("" : : "r"(data) : "memory");  // the call and its data stay real
    return 0;
}

namespace bench {
long ispCalls() {
    return g_nCalls.load();
}
}  // namespace bench
