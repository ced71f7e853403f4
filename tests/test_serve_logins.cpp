// SPDX-License-Identifier: Apache-2.0
// The settings server's limit on failed logins: when an address is refused, for how long, and
// what it keeps in memory.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "http/Logins.h"

namespace {

using Clock = LoginLimiter::Clock;
using std::chrono::milliseconds;

// Turns a scenario's seconds into a point on the limiter's clock counted from its epoch, so steps
// can use small numbers; 33.999 becomes 33999 ms, and the cast truncates any finer fraction.
Clock::time_point at(double p_dSeconds) {
    return Clock::time_point() + milliseconds(static_cast<long long>(p_dSeconds * 1000));
}

enum class Event { kFail, kSucceed, kCheck };

// One thing that happens to the limiter at a given time; a step built without nRetryAfter checks
// that the address is not blocked.
struct Step {
    Event eEvent;
    double dAt;  // seconds
    const char* szAddr;
    int nRetryAfter = 0;  // for kCheck: 0 when taken, else the seconds it must say
};

struct Scenario {
    const char* szName;
    std::vector<Step> vecSteps;
};

// Keeps the times in the order given, which lets a scenario report failures out of order.
std::vector<Step> failures(const char* p_szAddr, std::vector<double> p_vecAt) {
    std::vector<Step> vecSteps;
    for (double d : p_vecAt)
        vecSteps.push_back({Event::kFail, d, p_szAddr});
    return vecSteps;
}

// Joins step lists so a scenario reads as one sequence; the left list is taken by value and
// extended.
std::vector<Step> operator+(std::vector<Step> p_vecA, const std::vector<Step>& p_vecB) {
    p_vecA.insert(p_vecA.end(), p_vecB.begin(), p_vecB.end());
    return p_vecA;
}

// Each scenario gets a fresh limiter, so no failures carry over between them; steps run in list
// order, and the clock only moves by the times the steps pass.
void play(const Scenario& p_stScenario) {
    LoginLimiter objLimiter;
    for (const Step& s : p_stScenario.vecSteps) {
        if (s.eEvent == Event::kFail) objLimiter.failed(s.szAddr, at(s.dAt));
        if (s.eEvent == Event::kSucceed) objLimiter.succeeded(s.szAddr);
        if (s.eEvent != Event::kCheck) continue;
        // Starts at -1 so a blocked answer that never set the seconds cannot match an expected
        // value.
        int nRetry = -1;
        bool bBlocked = objLimiter.blocked(s.szAddr, at(s.dAt), nRetry);
        EXPECT_EQ(s.nRetryAfter != 0, bBlocked)
            << p_stScenario.szName << ": " << s.szAddr << " at " << s.dAt << " s";
        // Retry-After is compared only when both sides say blocked; a disagreement on blocking is
        // already reported above.
        if (bBlocked && s.nRetryAfter != 0) {
            EXPECT_EQ(s.nRetryAfter, nRetry)
                << p_stScenario.szName << ": " << s.szAddr << " at " << s.dAt << " s";
        }
    }
}

}  // namespace

TEST(ServeLogins, WhenAnAddressIsRefused) {
    const Scenario kScenarios[] = {
        {"four failures are allowed",
         failures("a", {0, 1, 2, 3}) + std::vector<Step>{{Event::kCheck, 3, "a"}}},
        {"the fifth blocks for 30 s after it",
         failures("a", {0, 1, 2, 3, 4}) + std::vector<Step>{{Event::kCheck, 4, "a", 30},
                                                            {Event::kCheck, 4.2, "a", 30},
                                                            {Event::kCheck, 20, "a", 14},
                                                            {Event::kCheck, 33.5, "a", 1},
                                                            {Event::kCheck, 33.999, "a", 1},
                                                            {Event::kCheck, 34, "a"},
                                                            {Event::kCheck, 100, "a"}}},
        {"only that address",
         failures("a", {0, 1, 2, 3, 4}) + failures("b", {0, 1, 2, 3}) +
             std::vector<Step>{{Event::kCheck, 5, "b"}, {Event::kCheck, 5, "a", 29}}},
        {"five within 60 s, counted from the first to the last",
         failures("a", {0, 15, 30, 45, 60}) + std::vector<Step>{{Event::kCheck, 60, "a", 30}}},
        {"five spread over more than 60 s do not block",
         failures("a", {0, 20, 40, 60, 60.5}) + std::vector<Step>{{Event::kCheck, 61, "a"}}},
        {"the sixth, with the four before it within 60 s, does",
         failures("a", {0, 20, 40, 60, 60.5, 62}) +
             std::vector<Step>{{Event::kCheck, 62, "a", 30}}},
        {"after the block one more failure blocks again",
         failures("a", {0, 1, 2, 3, 4}) + std::vector<Step>{{Event::kCheck, 34, "a"},
                                                            {Event::kFail, 35, "a"},
                                                            {Event::kCheck, 35, "a", 30},
                                                            {Event::kCheck, 65, "a"}}},
        {"a success forgets the failures",
         failures("a", {0, 1, 2, 3}) + std::vector<Step>{{Event::kSucceed, 4, "a"}} +
             failures("a", {5, 6, 7, 8}) + std::vector<Step>{{Event::kCheck, 8, "a"}}},
        {"a success ends a block",
         failures("a", {0, 1, 2, 3, 4}) +
             std::vector<Step>{{Event::kSucceed, 5, "a"}, {Event::kCheck, 5, "a"}}},
        {"failures reported out of order block from the latest",
         failures("a", {0, 1, 3, 4, 2}) +
             std::vector<Step>{{Event::kCheck, 33.5, "a", 1}, {Event::kCheck, 34, "a"}}},
    };
    for (const Scenario& s : kScenarios)
        play(s);
}

// "first" fails at 0 to 4 s and the other addresses fill the table at 10 s, so "first" has been
// quiet longest; one more address evicts it, and its block, which would last to 34 s, is gone at
// 11 s.
TEST(ServeLogins, KeepsAtMostItsLimitDroppingTheLongestQuiet) {
    LoginLimiter objLimiter;
    int nRetry = 0;
    for (int i = 0; i < 5; ++i)
        objLimiter.failed("first", at(i));
    for (size_t i = 1; i < LoginLimiter::kMaxAddresses; ++i)
        objLimiter.failed("10.0.0." + std::to_string(i), at(10));
    EXPECT_EQ(LoginLimiter::kMaxAddresses, objLimiter.tracked());
    EXPECT_TRUE(objLimiter.blocked("first", at(10), nRetry));

    objLimiter.failed("one more", at(11));
    EXPECT_EQ(LoginLimiter::kMaxAddresses, objLimiter.tracked());
    EXPECT_FALSE(objLimiter.blocked("first", at(11), nRetry));

    // A new failure makes an address the latest again.
    for (int i = 0; i < 5; ++i)
        objLimiter.failed("10.0.0.1", at(12));
    for (int i = 0; i < 100; ++i)
        objLimiter.failed("more " + std::to_string(i), at(13));
    EXPECT_TRUE(objLimiter.blocked("10.0.0.1", at(13), nRetry));
    // A success removes the address's entry, so the count drops by one rather than staying at the
    // limit.
    objLimiter.succeeded("10.0.0.1");
    EXPECT_EQ(LoginLimiter::kMaxAddresses - 1, objLimiter.tracked());
}

// Server threads report at once; the limiter stays consistent (and clean under TSan).
TEST(ServeLogins, ManyThreadsAtOnce) {
    LoginLimiter objLimiter;
    std::atomic<int> nBlocked{0};
    std::vector<std::thread> vecThreads;
    for (int t = 0; t < 4; ++t) {
        // Four threads interleave checks, failures and, on every eleventh step, a success; (i * 7
        // + t) % 5000 spreads them over addresses that overlap between threads.
        vecThreads.emplace_back([&, t] {
            for (int i = 0; i < 3000; ++i) {
                std::string strAddr = "a" + std::to_string((i * 7 + t) % 5000);
                int nRetry = 0;
                if (objLimiter.blocked(strAddr, at(i * 0.01), nRetry)) nBlocked += 1;
                if (i % 11 == 0)
                    objLimiter.succeeded(strAddr);
                else
                    objLimiter.failed(strAddr, at(i * 0.01));
            }
        });
    }
    for (std::thread& objThread : vecThreads)
        objThread.join();
    // The interleaving makes exact counts vary, so only the bound on tracked addresses is checked.
    EXPECT_LE(objLimiter.tracked(), LoginLimiter::kMaxAddresses);
    // After the threads, five failures at one instant must still block for the full 30 s.
    for (int i = 0; i < 5; ++i)
        objLimiter.failed("last", at(100));
    int nRetry = 0;
    EXPECT_TRUE(objLimiter.blocked("last", at(100), nRetry));
    EXPECT_EQ(30, nRetry);
}
