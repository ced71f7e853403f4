// SPDX-License-Identifier: Apache-2.0
// A set through the settings server's HTTP API against two floors: the same set made in process,
// and the same request answered by the server's transport with an application that does nothing
// (the server's own share). Latency percentiles for one client and for eight at once.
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

SimServer& camera() {
    static SimServer s_objServer(std::string("'") + LUXTUNE_SIM_BINARY + "'", "");
    return s_objServer;
}

SimServer& nothing() {
    static SimServer s_objServer(std::string("'") + LUXTUNE_HTTP_FLOOR_BINARY + "'", "");
    return s_objServer;
}

// What one client saw: the latency of each of its sets, in microseconds; empty when one failed.
std::vector<double> runClient(int p_nPort, int p_nClient) {
    httplib::Client objClient("127.0.0.1", p_nPort);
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
void measureSets(benchmark::State& state, SimServer& p_objServer) {
    if (p_objServer.port() == 0) {
        state.SkipWithError("the server did not start");
        return;
    }
    int nClients = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::vector<std::vector<double>> vecSeen(static_cast<size_t>(nClients));
        std::vector<std::thread> vecThreads;
        auto tStart = std::chrono::steady_clock::now();
        for (int i = 0; i < nClients; ++i) {
            vecThreads.emplace_back(
                [&, i] { vecSeen[static_cast<size_t>(i)] = runClient(p_objServer.port(), i); });
        }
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

void BM_HttpSet(benchmark::State& state) {
    measureSets(state, camera());
}
BENCHMARK(BM_HttpSet)->ArgName("clients")->Arg(1)->Arg(8)->Iterations(1)->UseManualTime();

// The same requests, the same transport, nothing behind it.
void BM_Floor_HttpNothing(benchmark::State& state) {
    measureSets(state, nothing());
}
BENCHMARK(BM_Floor_HttpNothing)->ArgName("clients")->Arg(1)->Arg(8)->Iterations(1)->UseManualTime();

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
    for (const char* szClients : {"1", "8"}) {
        std::string strSuffix = std::string("/clients:") + szClients + "/iterations:1/manual_time";
        bench::registerFloor("BM_HttpSet" + strSuffix, "BM_Floor_HttpNothing" + strSuffix);
    }
    return true;
}();
