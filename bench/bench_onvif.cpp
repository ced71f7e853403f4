// SPDX-License-Identifier: Apache-2.0
// A SetImagingSettings round trip through the ONVIF services (parse, credentials, dispatch,
// the set, the answer written), against the same set in process: one setParameter, and the
// setParameter with the flush a set that changed something makes (ONVIF's settings persist);
// and the same request over HTTP to `luxtune-sim serve`.
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "OnvifRequests.h"
#include "OnvifService.h"
#include "SimServer.h"

namespace {

// The token the npm client sends, with a nonce of its own.
std::string security(long p_nNonce) {
    const std::time_t tNow = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    return onviftest::security(
        {"alice", "secret", "bench-" + std::to_string(p_nNonce), onviftest::isoTime(tNow)});
}

std::string setBrightness(int p_nValue, const std::string& p_strHeader) {
    return onviftest::envelope(
        onviftest::op("SetImagingSettings", onviftest::kTimg,
                      "<VideoSourceToken>VideoSource_1</VideoSourceToken><ImagingSettings>"
                      "<Brightness xmlns=\"http://www.onvif.org/ver10/schema\">" +
                          std::to_string(p_nValue) + "</Brightness></ImagingSettings>"),
        p_strHeader);
}

// Open: no credentials asked. Token: a WS-Security UsernameToken checked on every request.
void BM_OnvifSetImagingSettings(benchmark::State& state, bool p_bToken) {
    luxtune::onvif::Options stOptions;
    if (p_bToken)
        stOptions.users = [](const std::string& p_strUser) {
            return luxtune::onvif::Account{p_strUser == "alice", "secret"};
        };
    luxtune::onvif::Service objChecked({{"VideoSource_1", &bench::sharedController(), false}},
                                       stOptions);
    long nNonce = 0;
    int nValue = 50;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string strBody = setBrightness(nValue ^= 1, p_bToken ? security(++nNonce) : "");
        state.ResumeTiming();
        // A fault would measure the refusal instead of the set.
        if (objChecked.handle(strBody, {}).status != 200) {
            state.SkipWithError("the set was refused");
            break;
        }
    }
}
BENCHMARK_CAPTURE(BM_OnvifSetImagingSettings, open, false);
BENCHMARK_CAPTURE(BM_OnvifSetImagingSettings, token, true);

// The set in process as the service makes it: the key, then the scheme saved.
void BM_Floor_SetAndFlush(benchmark::State& state) {
    ISensorController& objCtl = bench::sharedController();
    int nValue = 50;
    for (auto _ : state) {
        objCtl.setParameter(KEY_BRIGHTNESS, nValue ^= 1, true);
        objCtl.flush();
    }
}
BENCHMARK(BM_Floor_SetAndFlush);

// Over HTTP, one client, to the simulated camera in open mode: the median of 300 sets.
void BM_OnvifHttpSet(benchmark::State& state) {
    static SimServer s_objServer(std::string("'") + LUXTUNE_SIM_BINARY + "'", "");
    if (s_objServer.port() == 0) {
        state.SkipWithError("the server did not start");
        return;
    }
    httplib::Client objClient("127.0.0.1", s_objServer.port());
    objClient.set_tcp_nodelay(true);
    for (auto _ : state) {
        std::vector<double> vecMicros;
        for (int i = 0; i < 300; ++i) {
            const std::string strBody = setBrightness(40 + i % 2, "");
            auto tStart = std::chrono::steady_clock::now();
            httplib::Result objRes = objClient.Post("/onvif/imaging_service", strBody,
                                                    "application/soap+xml; charset=utf-8");
            auto tEnd = std::chrono::steady_clock::now();
            if (!objRes || objRes->status != 200) {
                state.SkipWithError("a set failed");
                return;
            }
            vecMicros.push_back(std::chrono::duration<double, std::micro>(tEnd - tStart).count());
        }
        std::nth_element(vecMicros.begin(), vecMicros.begin() + 150, vecMicros.end());
        state.SetIterationTime(vecMicros[150] / 1e6);
        state.counters["p50_us"] = vecMicros[150];
    }
}
BENCHMARK(BM_OnvifHttpSet)->Iterations(1)->UseManualTime();

}  // namespace

static const bool g_bOnvifFloors = [] {
    bench::registerFloor("BM_OnvifSetImagingSettings/open", "BM_Floor_SetAndFlush");
    bench::registerFloor("BM_OnvifHttpSet/iterations:1/manual_time", "BM_Floor_SetAndFlush");
    bench::registerFloor("BM_OnvifSetImagingSettings/open", "BM_SetParameter");
    bench::registerFloor("BM_OnvifSetImagingSettings/token", "BM_SetParameter");
    return true;
}();
