// SPDX-License-Identifier: Apache-2.0
// A set through the settings server's HTTP API against the same set made in process (its
// floor): latency percentiles for one client and for eight at once.
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "SimServer.h"

namespace {

constexpr int kRequestsPerClient = 300;

SimServer& server() {
    static SimServer s_objServer(std::string("'") + LUXTUNE_SIM_BINARY + "'", "");
    return s_objServer;
}

// What one client saw: the latency of each of its sets, in microseconds.
std::vector<double> runClient(int p_nClient) {
    httplib::Client objClient("127.0.0.1", server().port());
    objClient.set_tcp_nodelay(true);
    std::vector<double> vecMicros;
    for (int i = 0; i < kRequestsPerClient; ++i) {
        std::string strBody =
            "{\"text\":\"(34," + std::to_string((p_nClient * 13 + i) % 101) + ")\"}";
        auto tStart = std::chrono::steady_clock::now();
        httplib::Result objRes =
            objClient.Post("/api/channels/1/text", strBody, "application/json");
        auto tEnd = std::chrono::steady_clock::now();
        if (!objRes || objRes->status != 200) return {};
        vecMicros.push_back(std::chrono::duration<double, std::micro>(tEnd - tStart).count());
    }
    return vecMicros;
}

double percentile(std::vector<double>& p_vecMicros, double p_dShare) {
    size_t nAt = static_cast<size_t>(p_dShare * static_cast<double>(p_vecMicros.size() - 1));
    std::nth_element(p_vecMicros.begin(), p_vecMicros.begin() + static_cast<long>(nAt),
                     p_vecMicros.end());
    return p_vecMicros[nAt];
}

// The clients send at once; the time shown is the median set, the counters the percentiles.
void BM_HttpSet(benchmark::State& state) {
    if (server().port() == 0) {
        state.SkipWithError("the server did not start");
        return;
    }
    int nClients = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::vector<std::vector<double>> vecSeen(static_cast<size_t>(nClients));
        std::vector<std::thread> vecThreads;
        auto tStart = std::chrono::steady_clock::now();
        for (int i = 0; i < nClients; ++i)
            vecThreads.emplace_back([&, i] { vecSeen[static_cast<size_t>(i)] = runClient(i); });
        for (std::thread& t : vecThreads)
            t.join();
        double dSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
        std::vector<double> vecAll;
        for (const std::vector<double>& vecOne : vecSeen)
            vecAll.insert(vecAll.end(), vecOne.begin(), vecOne.end());
        if (vecAll.size() != static_cast<size_t>(nClients * kRequestsPerClient)) {
            state.SkipWithError("a set failed");
            return;
        }
        double dMedian = percentile(vecAll, 0.5);
        state.SetIterationTime(dMedian / 1e6);
        state.counters["p50_us"] = dMedian;
        state.counters["p99_us"] = percentile(vecAll, 0.99);
        state.counters["max_us"] = *std::max_element(vecAll.begin(), vecAll.end());
        state.counters["sets_per_s"] = static_cast<double>(vecAll.size()) / dSeconds;
    }
}
BENCHMARK(BM_HttpSet)->ArgName("clients")->Arg(1)->Arg(8)->Iterations(1)->UseManualTime();

void BM_Floor_SetTextInProcess(benchmark::State& state) {
    ISensorController& objCtl = bench::sharedController();
    int nValue = 0;
    for (auto _ : state)
        objCtl.setParameters("(34," + std::to_string(nValue ^= 1) + ")", true);
}
BENCHMARK(BM_Floor_SetTextInProcess);

}  // namespace

static const bool g_bHttpFloors = [] {
    bench::registerFloor("BM_HttpSet/clients:1/iterations:1/manual_time",
                         "BM_Floor_SetTextInProcess");
    bench::registerFloor("BM_HttpSet/clients:8/iterations:1/manual_time",
                         "BM_Floor_SetTextInProcess");
    return true;
}();
