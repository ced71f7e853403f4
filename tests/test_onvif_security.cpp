// SPDX-License-Identifier: Apache-2.0
// Who may ask: WS-Security UsernameToken with PasswordDigest, the user an HTTP Digest check of
// the host verified, the operations that answer anyone, and open mode.
#include <gmock/gmock.h>

#include <atomic>
#include <thread>

#include "OnvifFixture.h"

using onviftest::envelope;
using onviftest::faultValue;
using onviftest::kTds;
using onviftest::kTrt;
using onviftest::op;
using onviftest::security;
using testing::HasSubstr;

using OnvifSecurity = OnvifFixture;

// Each case sends GetProfiles with one UsernameToken. Created up to 299 seconds either side of the
// device clock passes and 301 fails, so the window's edge lies between. failedLogin is set only
// for a wrong user or password. A stale time, PasswordText or an unreadable Created is refused
// with 400 but is not counted as a failed login.
TEST_F(OnvifSecurity, UsernameTokens) {
    const std::string request = op("GetProfiles", kTrt);
    onviftest::Token text = alice();
    text.type = "PasswordText";
    text.password = "secret";
    onviftest::Token badCreated = alice();
    badCreated.created = "13 Dec 2026 12:00";
    onviftest::Token wrong = alice(), stranger = alice(), digestOnly = alice();
    wrong.password = "Secret";
    stranger.user = "mallory";
    // dora has no WS-Security password, so her token fails. The HTTP Digest test below shows she
    // still gets in that way.
    digestOnly.user = "dora";
    digestOnly.password = "";
    const struct {
        const char* what;
        onviftest::Token token;
        int status;
        bool failedLogin;
    } kCases[] = {
        {"the right password", alice(), 200, false},
        {"Created a little before the device clock", alice(kNow - 299), 200, false},
        {"Created a little after it", alice(kNow + 299), 200, false},
        {"a wrong password", wrong, 400, true},
        {"an unknown user", stranger, 400, true},
        {"a user without a WS-Security password", digestOnly, 400, true},
        {"Created too long ago", alice(kNow - 301), 400, false},
        {"Created too far ahead", alice(kNow + 301), 400, false},
        {"a plain text password", text, 400, false},
        {"a Created that is no time", badCreated, 400, false},
    };
    for (const auto& c : kCases) {
        const luxtune::onvif::Response r = send(envelope(request, security(c.token)));
        EXPECT_EQ(c.status, r.status) << c.what;
        EXPECT_EQ(c.failedLogin, r.failedLogin) << c.what;
        // Every refusal, whatever its cause, carries the NotAuthorized subcode.
        if (c.status != 200) {
            EXPECT_THAT(r.body, HasSubstr(faultValue("ter:NotAuthorized"))) << c.what;
        }
    }
}

// Sending the same envelope twice reuses its nonce. The second send is refused as a replay, which
// is not a failed login.
TEST_F(OnvifSecurity, ANonceIsTakenOnce) {
    const std::string request = envelope(op("GetProfiles", kTrt), security(alice()));
    EXPECT_EQ(200, send(request).status);
    const luxtune::onvif::Response again = send(request);
    EXPECT_EQ(400, again.status);
    EXPECT_THAT(again.body, HasSubstr("nonce was used already"));
    EXPECT_FALSE(again.failedLogin);
    // Still refused later in the window.
    m_now += 200;
    // Two hundred seconds later the token is still inside its time window, so only the nonce check
    // can refuse it.
    EXPECT_EQ(400, send(request).status);
}

// The cache holds a few nonces; one it had to forget can still never be replayed.
TEST_F(OnvifSecurity, ReplayCacheStaysBoundedAndSafe) {
    // The cache holds 3 nonces while 6 tokens are sent, each Created one second apart and all
    // inside the window. Every replay must still be refused, including the three the cache had to
    // drop.
    luxtune::onvif::Options o = options();
    o.replayCacheSize = 3;
    luxtune::onvif::Service service(sources(), o);
    auto ask = [&](const onviftest::Token& t) {
        return service.handle(envelope(op("GetProfiles", kTrt), security(t)), {}).status;
    };
    std::vector<onviftest::Token> tokens;
    for (int i = 0; i < 6; ++i)
        tokens.push_back(alice(kNow - 100 + i));
    for (const onviftest::Token& t : tokens)
        EXPECT_EQ(200, ask(t));
    for (const onviftest::Token& t : tokens)
        EXPECT_EQ(400, ask(t)) << t.created;
    EXPECT_EQ(200, ask(alice(kNow)));  // a fresh token still passes
}

// Only the three discovery operations answer without credentials. Every other one gets 401 with
// NotAuthorized.
TEST_F(OnvifSecurity, OnlyPreAuthenticationOperationsAnswerWithoutCredentials) {
    const struct {
        const char* operation;
        const char* ns;
        int status;
    } kCases[] = {
        {"GetSystemDateAndTime", kTds, 200},
        {"GetServices", kTds, 200},
        {"GetCapabilities", kTds, 200},
        {"GetDeviceInformation", kTds, 401},
        {"GetScopes", kTds, 401},
        {"GetProfiles", kTrt, 401},
        {"GetVideoSources", kTrt, 401},
        {"GetImagingSettings", onviftest::kTimg, 401},
    };
    for (const auto& c : kCases) {
        const luxtune::onvif::Response r = send(envelope(op(c.operation, c.ns)));
        EXPECT_EQ(c.status, r.status) << c.operation;
        if (c.status == 401) {
            EXPECT_THAT(r.body, HasSubstr(faultValue("ter:NotAuthorized")));
            // A request that carries no credentials is refused but is not counted as a failed
            // login.
            EXPECT_FALSE(r.failedLogin) << "no credentials is no failed login";
        }
    }
}

// The second argument to send stands for the user the host's HTTP Digest check verified. dora and
// alice are in the users file and mallory is not, so mallory gets 401.
TEST_F(OnvifSecurity, HttpDigestUserFromTheHost) {
    const std::string request = envelope(op("GetProfiles", kTrt));
    EXPECT_EQ(200, send(request, "dora").status);
    EXPECT_EQ(200, send(request, "alice").status);
    EXPECT_EQ(401, send(request, "mallory").status) << "a user the users file does not hold";
    // A token sent along is checked all the same.
    onviftest::Token wrong = alice();
    wrong.password = "nope";
    // Even with a verified Digest user, a wrong token in the header is refused with 400.
    EXPECT_EQ(400, send(envelope(op("GetProfiles", kTrt), security(wrong)), "dora").status);
}

TEST_F(OnvifSecurity, OpenModeAnswersEveryone) {
    luxtune::onvif::Options o = options();
    // With no users file the service checks nobody, so operations that would otherwise need
    // credentials answer 200.
    o.users = nullptr;
    luxtune::onvif::Service open(sources(), o);
    EXPECT_EQ(200, open.handle(envelope(op("GetProfiles", kTrt)), {}).status);
    EXPECT_EQ(200, open.handle(envelope(op("GetDeviceInformation", kTds)), {}).status);
}

// Several clients at once: every one with its own nonce passes, the cache stays consistent.
TEST_F(OnvifSecurity, ConcurrentClients) {
    // Four threads send 50 requests each, every one with a distinct nonce built from thread and
    // index and all Created at kNow. All 200 must pass, so no thread's nonce may be taken as
    // another's replay.
    constexpr int kThreads = 4, kEach = 50;
    std::atomic<int> ok{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                onviftest::Token token{"alice", "secret",
                                       "n" + std::to_string(t) + "-" + std::to_string(i),
                                       onviftest::isoTime(kNow)};
                // All threads share the one service and its replay cache.
                if (m_pService->handle(envelope(op("GetProfiles", kTrt), security(token)), {})
                        .status == 200)
                    ++ok;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(kThreads * kEach, ok.load());
}
