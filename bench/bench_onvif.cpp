// SPDX-License-Identifier: Apache-2.0
// A SetImagingSettings round trip through the ONVIF services (parse, credentials, dispatch,
// the set, the answer written), against the same set in process: one setParameter, and the
// setParameter with the flush a set that changed something makes (ONVIF's settings persist);
// and the same request over HTTP to `luxtune-sim serve`.
#include <openssl/evp.h>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "OnvifService.h"
#include "SimServer.h"

namespace {

constexpr const char* kEnvelope =
    "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\">";

std::string base64(const std::string& p_strBytes) {
    std::string strOut(4 * ((p_strBytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&strOut[0]),
                                  reinterpret_cast<const unsigned char*>(p_strBytes.data()),
                                  static_cast<int>(p_strBytes.size()));
    strOut.resize(static_cast<size_t>(n));
    return strOut;
}

std::string sha1(const std::string& p_strText) {
    unsigned char arrDigest[EVP_MAX_MD_SIZE];
    unsigned int nSize = 0;
    EVP_Digest(p_strText.data(), p_strText.size(), arrDigest, &nSize, EVP_sha1(), nullptr);
    return std::string(reinterpret_cast<const char*>(arrDigest), nSize);
}

std::string nowText() {
    const std::time_t tNow = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    char szText[32];
    std::tm stTm{};
    gmtime_r(&tNow, &stTm);
    std::strftime(szText, sizeof szText, "%Y-%m-%dT%H:%M:%SZ", &stTm);
    return szText;
}

// The token the npm client sends, with a nonce of its own.
std::string security(long p_nNonce) {
    const std::string strNonce = "bench-" + std::to_string(p_nNonce);
    const std::string strCreated = nowText();
    return "<s:Header><Security s:mustUnderstand=\"1\" xmlns=\"http://docs.oasis-open.org/wss/"
           "2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd\"><UsernameToken><Username>alice"
           "</Username><Password Type=\"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-"
           "username-token-profile-1.0#PasswordDigest\">" +
           base64(sha1(strNonce + strCreated + "secret")) + "</Password><Nonce>" +
           base64(strNonce) +
           "</Nonce><Created xmlns=\"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-"
           "wssecurity-utility-1.0.xsd\">" +
           strCreated + "</Created></UsernameToken></Security></s:Header>";
}

std::string setBrightness(int p_nValue, const std::string& p_strHeader) {
    return kEnvelope + p_strHeader +
           "<s:Body><SetImagingSettings xmlns=\"http://www.onvif.org/ver20/imaging/wsdl\">"
           "<VideoSourceToken>VideoSource_1</VideoSourceToken><ImagingSettings><Brightness "
           "xmlns=\"http://www.onvif.org/ver10/schema\">" +
           std::to_string(p_nValue) +
           "</Brightness></ImagingSettings></SetImagingSettings></s:Body></s:Envelope>";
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
        benchmark::DoNotOptimize(objChecked.handle(strBody, {}).status);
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
