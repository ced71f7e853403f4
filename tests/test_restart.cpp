// SPDX-License-Identifier: Apache-2.0
// A host watchdog restarts a channel (uinit then init, now and then resetParameters) while other
// host threads keep calling the key, scheme and cache operations of the same controller. Each call
// must give its answer for a controller without arrays or a right one; the sanitizer builds catch
// any race, leak or access to freed memory on the way.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Captured.h"
#include "DeviceFixture.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRestarts = 60;            // watchdog cycles at most
constexpr int kResetEvery = 5;           // every fifth cycle restarts through resetParameters
constexpr int kHosts = 5;                // host threads beside the watchdog
constexpr int kCacheHosts = 2;           // of which call the cache members only
constexpr int kRoundsPerHost = 1000000;  // rounds of calls per host thread at most
constexpr auto kBudget = std::chrono::seconds(15);     // no round or cycle starts after this
constexpr auto kHangLimit = std::chrono::seconds(90);  // a run this long has deadlocked
constexpr u32 kFirstHostValue = 40;  // the hosts write brightness values from here
constexpr u32 kHostValues = 8;
constexpr size_t kFaultsKept = 8;
constexpr u32 kUnreadMark = 0xDEADBEEF;  // a value no cache read has written

// What the threads share: the controller, the answers that may come back, and what came back.
struct RestartRun {
    ISensorController* pCtl = nullptr;
    ModuleConfigure objModule;
    u32 nSchemes = 0;         // user schemes; the factory slice is the next one
    int nIndex = -1;          // KEY_BRIGHTNESS's record in every scheme
    std::set<u32> setValues;  // every brightness value a scheme or the ISP may hold
    Clock::time_point tEnd;   // no round or cycle starts after this
    std::atomic<bool> bRestartsDone{false};
    std::atomic<int> nFinished{0};  // threads that have left their loop
    std::atomic<long> nLiveAnswers{0};
    std::atomic<long> nRefusals{0};  // answers of a controller without arrays
    std::mutex objFaultLock;
    std::vector<std::string> vecFaults;
    long nFaults = 0;

    void fault(const std::string& p_strWhat) {
        std::lock_guard<std::mutex> objGuard(objFaultLock);
        if (vecFaults.size() < kFaultsKept) vecFaults.push_back(p_strWhat);
        ++nFaults;
    }
    bool allowed(u32 p_nValue) const { return setValues.count(p_nValue) != 0; }
};

const std::string kBrightness = std::to_string(KEY_BRIGHTNESS);

// The brightness value of an export, or "" when the text has none.
std::string exportedBrightness(const std::string& p_strText) {
    std::string strGroup = "(" + kBrightness + ",";
    size_t nPos = p_strText.find(strGroup);
    if (nPos == std::string::npos) return "";
    size_t nStart = nPos + strGroup.size();
    return p_strText.substr(nStart, p_strText.find(')', nStart) - nStart);
}

// What a handler or the video module's thread does: the cache members, which take no lock and
// so also run while init holds the scheme lock to fill the arrays.
void cacheRound(RestartRun& r, u32 p_nScheme, u32 p_nValue, bool p_bForce) {
    ISensorController& c = *r.pCtl;
    u32 nCached = kUnreadMark;
    int nAt = c.getKeyValFromCache(p_nScheme, KEY_BRIGHTNESS, nCached);
    if (nAt != -1 && (nAt != r.nIndex || !r.allowed(nCached)))
        r.fault("getKeyValFromCache gave " + std::to_string(nAt) + " " + std::to_string(nCached));
    if (nAt == -1 && nCached != kUnreadMark) r.fault("getKeyValFromCache wrote on a miss");
    if (p_nScheme == 0) ++(nAt == -1 ? r.nRefusals : r.nLiveAnswers);  // scheme 0 holds the key
    int nRet = c.setKeyValToCache(p_nScheme, KEY_BRIGHTNESS, p_nValue, p_bForce);
    if (nRet != -1 && nRet != -2 && nRet != r.nIndex)
        r.fault("setKeyValToCache gave " + std::to_string(nRet));
    c.isKeyValSame(KeyVal{KEY_BRIGHTNESS, p_nValue});  // either answer is right while others write
}

// The host's single-key read and its two ways of writing.
void keyRound(RestartRun& r, u32 p_nValue) {
    ISensorController& c = *r.pCtl;
    int nValue = 0;
    if (c.getParameter(KEY_BRIGHTNESS, nValue)) {
        ++r.nLiveAnswers;
        if (!r.allowed(static_cast<u32>(nValue)))
            r.fault("getParameter gave " + std::to_string(nValue));
    } else {
        ++r.nRefusals;
    }
    KeyVal stRec = {KEY_BRIGHTNESS, p_nValue};
    int nRet = c.setParameters(&stRec, 1, true);
    if (nRet != 0 && nRet != -1) r.fault("batch gave " + std::to_string(nRet));
    nRet = c.setParameters("(" + kBrightness + "," + std::to_string(p_nValue) + ")", true);
    if (nRet != 0 && nRet != -1) r.fault("text gave " + std::to_string(nRet));
}

// The host's scheme choice and export.
void schemeRound(RestartRun& r, u32 p_nScheme) {
    ISensorController& c = *r.pCtl;
    if (p_nScheme < r.nSchemes) c.setParamScheme(static_cast<int>(p_nScheme));
    if (c.setParamScheme(static_cast<int>(r.nSchemes) + 1))
        r.fault("setParamScheme took a scheme past the factory one");
    std::string strText;
    if (!c.getAllParameters(strText)) r.fault("getAllParameters gave false");
    std::string strValue = exportedBrightness(strText);
    u32 nValue = static_cast<u32>(strtoul(strValue.c_str(), nullptr, 10));
    if (!strValue.empty() && !r.allowed(nValue))
        r.fault("getAllParameters gave brightness " + strValue);
}

// Host p_nHost's role: the first ones call the cache members, the next the key operations, the
// last the scheme operations.
void host(RestartRun& r, int p_nHost) {
    for (int i = 0; i < kRoundsPerHost && !r.bRestartsDone.load() && Clock::now() < r.tEnd; ++i) {
        u32 nScheme = static_cast<u32>(i + p_nHost) % (r.nSchemes + 2);  // also the factory slice
        u32 nValue = kFirstHostValue + static_cast<u32>(i * kHosts + p_nHost) % kHostValues;
        if (p_nHost < kCacheHosts) {
            cacheRound(r, nScheme, nValue, i % 2 == 0);
            std::this_thread::yield();  // the watchdog gets its share of the cores
        } else if (p_nHost < kHosts - 1) {
            keyRound(r, nValue);
        } else {
            schemeRound(r, nScheme);
        }
    }
    ++r.nFinished;
}

void watchdog(RestartRun& r) {
    for (int i = 1; i <= kRestarts && Clock::now() < r.tEnd; ++i) {
        if (i % kResetEvery == 0) {
            r.pCtl->resetParameters();
        } else {
            r.pCtl->uinit();
            r.pCtl->init(r.objModule);
        }
    }
    r.bRestartsDone.store(true);
    ++r.nFinished;
}

class RestartTest : public DeviceFixture {
  protected:
    // Starts camera 1 and notes what its calls may answer.
    void prepare(RestartRun& r) {
        r.pCtl = &start(1);
        r.objModule = moduleFor(1);
        r.nSchemes = Access::sysConf(*r.pCtl).nSchemeSum;
        u32 nValue = 0;
        r.nIndex = r.pCtl->getKeyValFromCache(0, KEY_BRIGHTNESS, nValue);
        for (u32 s = 0; s <= r.nSchemes; ++s) {
            r.pCtl->getKeyValFromCache(s, KEY_BRIGHTNESS, nValue);
            r.setValues.insert(nValue);
        }
        for (u32 v = 0; v < kHostValues; ++v)
            r.setValues.insert(kFirstHostValue + v);
        iasim::setValue(0, KEY_BRIGHTNESS, kFirstHostValue);
    }

    // The watchdog and the hosts, ended by their own bounds; a run past kHangLimit is a deadlock,
    // and the process stops rather than wait for ever.
    static void runAll(RestartRun& r) {
        r.tEnd = Clock::now() + kBudget;
        std::vector<std::thread> vecThreads;
        vecThreads.emplace_back(watchdog, std::ref(r));
        for (int h = 0; h < kHosts; ++h)
            vecThreads.emplace_back(host, std::ref(r), h);
        Clock::time_point tLimit = Clock::now() + kHangLimit;
        while (r.nFinished.load() < static_cast<int>(vecThreads.size())) {
            if (Clock::now() > tLimit) {
                fprintf(stderr, "restart run: %d of %zu threads still running after %lld s\n",
                        static_cast<int>(vecThreads.size()) - r.nFinished.load(), vecThreads.size(),
                        static_cast<long long>(
                            std::chrono::duration_cast<std::chrono::seconds>(kHangLimit).count()));
                std::abort();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        for (std::thread& t : vecThreads)
            t.join();
    }

    // Every scheme holds the factory slice's keys in its order.
    static void expectSchemesIntact(RestartRun& r) {
        ISensorController& c = *r.pCtl;
        ASSERT_TRUE(Access::hasSchemes(c));
        u32 nSum = Access::keyValSum(c);
        const KeyVal* pFactory = Access::scheme(c, r.nSchemes);
        for (u32 s = 0; s < r.nSchemes; ++s) {
            const KeyVal* pScheme = Access::scheme(c, s);
            for (u32 i = 0; i < nSum; ++i)
                ASSERT_EQ(pFactory[i].key, pScheme[i].key) << "scheme " << s << " record " << i;
        }
    }

    // After uinit every call answers as before the first init.
    static void expectAnswersOfAStoppedController(ISensorController& c) {
        int nValue = 0;
        u32 nCached = kUnreadMark;
        KeyVal stRec = {KEY_BRIGHTNESS, kFirstHostValue};
        std::string strText = "keep";
        EXPECT_FALSE(c.getParameter(KEY_BRIGHTNESS, nValue));
        EXPECT_FALSE(c.setParamScheme(0));
        EXPECT_EQ(-1, c.setParameters(&stRec, 1, true));
        EXPECT_EQ(-1, c.setParameters("(" + kBrightness + ",41)", true));
        EXPECT_TRUE(c.getAllParameters(strText));
        EXPECT_EQ("keep", strText);
        EXPECT_EQ(-1, c.getKeyValFromCache(0, KEY_BRIGHTNESS, nCached));
        EXPECT_EQ(kUnreadMark, nCached);
        EXPECT_LT(c.setKeyValToCache(0, KEY_BRIGHTNESS, 1, true), 0);
        EXPECT_FALSE(c.isKeyValSame(stRec));
        int nScheme = 0;
        c.getParamScheme(nScheme);
        EXPECT_EQ(-1, nScheme);
    }
};

TEST_F(RestartTest, HostCallsBesideAWatchdogRestartAnswerAsStoppedOrRight) {
    RestartRun r;
    prepare(r);
    ASSERT_LE(0, r.nIndex) << "the layout holds the brightness";
    captured([&] { runAll(r); });
    for (const std::string& strFault : r.vecFaults)
        ADD_FAILURE() << strFault;
    EXPECT_EQ(0, r.nFaults);
    // Both kinds of answer came back: the hosts really ran beside the restarts.
    EXPECT_LT(0, r.nLiveAnswers.load());
    EXPECT_LT(0, r.nRefusals.load());
    RecordProperty("live_answers", std::to_string(r.nLiveAnswers.load()));
    RecordProperty("refusals", std::to_string(r.nRefusals.load()));

    expectSchemesIntact(r);
    int nValue = 0;
    captured([&] { EXPECT_TRUE(r.pCtl->getParameter(KEY_BRIGHTNESS, nValue)); });
    EXPECT_TRUE(r.allowed(static_cast<u32>(nValue))) << nValue;
    r.pCtl->uinit();
    captured([&] { expectAnswersOfAStoppedController(*r.pCtl); });
}

}  // namespace
