// SPDX-License-Identifier: Apache-2.0
// The settings server against hostile clients on loopback: slow and idle connections that would
// hold every worker, header and body floods, one address opening too many connections, SIGTERM
// with clients connected, HTTP Digest and its lockout, the Host check beyond loopback, TLS and
// the access log. The server runs as a child process; every hostile loop is bounded in bytes,
// connections and time.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <ctime>
#include <fstream>
#include <future>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "HostileClients.h"
#include "HttpAuth.h"
#include "RawClient.h"
#include "SimServer.h"
#include "TestCert.h"
#include "ZqSim.h"

using testing::HasSubstr;
using testing::Not;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The waits below detect a hang; they measure no speed. Sanitizers and an emulator stretch them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kBuildStretch = 3;
#else
constexpr int kBuildStretch = 1;
#endif

int ms(int p_nMs) {
    static const int s_nStretch =
        std::max(kBuildStretch, std::string(LUXTUNE_SIM_LAUNCHER).empty() ? 1 : 4);
    return p_nMs * s_nStretch;
}

long msSince(Clock::time_point p_tStart) {
    return static_cast<long>(
        std::chrono::duration_cast<milliseconds>(Clock::now() - p_tStart).count());
}

const char* const kRealm = "luxtune-sim";
const char* const kUser = "alice";
const char* const kPassword = "tulip-7-lantern";
constexpr int kPerAddress = 32;  // connections one client address may hold
// What a flood may add to the server's resident set: a few connections' buffers, nothing in
// proportion to what was sent.
constexpr long kFloodGrowthKiB = 32 * 1024;

std::string program() {
    return std::string(LUXTUNE_SIM_LAUNCHER) + " '" + LUXTUNE_SIM_BINARY + "'";
}

// The server for one test. Once it has served, it must end on SIGTERM as a signalled session
// does, without a sanitizer report.
class Server : public SimServer {
  public:
    explicit Server(const std::string& p_strAfter)
        : SimServer(program(), "", p_strAfter), m_bServed(port() > 0) {}
    ~Server() {
        if (pid() > 0) finish();
    }
    // Stops it and checks how it ended.
    void finish() { checkEnd(stop()); }
    void checkEnd(int p_nStatus) const {
        if (!m_bServed) return;
        EXPECT_TRUE(WIFEXITED(p_nStatus) && WEXITSTATUS(p_nStatus) == 128 + SIGTERM)
            << "status " << p_nStatus;
        EXPECT_THAT(errors(), Not(HasSubstr("Sanitizer")));
        EXPECT_THAT(errors(), Not(HasSubstr("runtime error:")));
    }
    // A server that must not start: its exit status once it has ended.
    int refusal() { return stop(); }

  private:
    bool m_bServed;
};

std::string statusRequest(int p_nPort) {
    return "GET /api/status HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(p_nPort) + "\r\n\r\n";
}

// An HTTP client to 127.0.0.1 from the loopback address p_szSource, giving up after p_nMs
// without an answer.
httplib::Client clientOf(int p_nPort, const char* p_szSource, int p_nMs) {
    httplib::Client objClient("127.0.0.1", p_nPort);
    objClient.set_connection_timeout(milliseconds(p_nMs));
    objClient.set_read_timeout(milliseconds(p_nMs));
    objClient.set_write_timeout(milliseconds(p_nMs));
    std::string strSource = p_szSource ? p_szSource : "";
    if (!strSource.empty()) {
        objClient.set_socket_options([strSource](socket_t nSocket) {
            int nOn = 1;
            setsockopt(nSocket, SOL_SOCKET, SO_REUSEADDR, &nOn, sizeof nOn);
            sockaddr_in stFrom{};
            stFrom.sin_family = AF_INET;
            inet_pton(AF_INET, strSource.c_str(), &stFrom.sin_addr);
            bind(nSocket, reinterpret_cast<sockaddr*>(&stFrom), sizeof stFrom);
        });
    }
    return objClient;
}

int resultStatus(const httplib::Result& p_objRes) {
    return p_objRes ? p_objRes->status : -1;
}

// The Digest challenge of a 401 (the MD5 one when it offers several), "" when it has none.
std::string digestChallenge(const httplib::Result& p_objRes) {
    if (!p_objRes) return "";
    std::string strOther;
    auto range = p_objRes->headers.equal_range("WWW-Authenticate");
    for (auto it = range.first; it != range.second; ++it) {
        if (strncasecmp(it->second.c_str(), "Digest ", 7) != 0) continue;
        std::string strAlgorithm = httpauth::challengeParameter(it->second, "algorithm");
        if (strAlgorithm.empty() || strcasecmp(strAlgorithm.c_str(), "MD5") == 0) return it->second;
        strOther = it->second;
    }
    return strOther;
}

// One GET with the Authorization answering p_strChallenge: one request, never retried.
httplib::Result digestGet(httplib::Client& c, const std::string& p_strChallenge,
                          const std::string& p_strUser, const std::string& p_strPassword) {
    return c.Get(
        "/api/status",
        {{"Authorization", httpauth::digestAuthorization(p_strChallenge, p_strUser, p_strPassword,
                                                         "GET", "/api/status")}});
}

class HostileServe : public ::testing::Test {
  protected:
    // A file in the test's own folder.
    std::string file(const std::string& p_strName) const {
        return m_objFiles.path() + "/" + p_strName;
    }
    // The users file: two users, with the mode asked for.
    std::string usersFile(mode_t p_nMode = 0600) const {
        std::string strPath = file("users");
        std::ofstream(strPath) << httpauth::usersLine(kUser, kRealm, kPassword) << "\n"
                               << httpauth::usersLine("bob", kRealm, "bobs-own") << "\n";
        chmod(strPath.c_str(), p_nMode);
        return strPath;
    }
    std::string withUsers(mode_t p_nMode = 0600) const {
        return "--users '" + usersFile(p_nMode) + "' ";
    }

  private:
    zqsim::DeviceRoot m_objFiles{"luxtune-hostile"};
};

// Twelve idle keep-alive connections (one request answered, then silent), twelve slow ones (a
// header byte every 2 s), two header floods and two chunked-body floods, all from 127.0.0.1:
// 28 connections, under the per-address limit.
class Crowd {
  public:
    explicit Crowd(int p_nPort) {
        for (int i = 0; i < 12; ++i) {
            m_vecIdle.push_back(std::make_unique<RawClient>(p_nPort));
            if (m_vecIdle.back()->send(statusRequest(p_nPort)) &&
                statusOf(m_vecIdle.back()->answer(ms(2000))) == 200)
                ++m_nIdleAnswered;
        }
        m_pSlow = std::make_unique<SlowClients>(p_nPort, 12, slowText(p_nPort), 2000, 30000);
        for (int i = 0; i < 2; ++i) {
            m_vecFloods.push_back(std::make_unique<Flooder>(
                p_nPort, plan(headerFloodHead(p_nPort), headerFloodPiece())));
            m_vecFloods.push_back(std::make_unique<Flooder>(
                p_nPort, plan(chunkFloodHead(p_nPort), chunkFloodPiece())));
        }
    }
    ~Crowd() {
        for (auto& pFlood : m_vecFloods)
            pFlood->stop();
        m_pSlow->stop();
    }
    int idleAnswered() const { return m_nIdleAnswered; }
    int slowConnected() const { return m_pSlow->connected(); }

  private:
    static std::string slowText(int p_nPort) {
        return "GET /api/status HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(p_nPort) +
               "\r\nX-Slow: " + std::string(64, 's');
    }
    // Flood until stopped: as fast as they can, connection after connection.
    static FloodPlan plan(const std::string& p_strHead, const std::string& p_strPiece) {
        return {p_strHead, p_strPiece, size_t{256} << 20, 2000, ms(30000), ms(1000)};
    }

    std::vector<std::unique_ptr<RawClient>> m_vecIdle;
    int m_nIdleAnswered = 0;
    std::unique_ptr<SlowClients> m_pSlow;
    std::vector<std::unique_ptr<Flooder>> m_vecFloods;
};

TEST_F(HostileServe, StatusIsAnsweredWhileHostileClientsHoldConnections) {
    Server s("");
    ASSERT_GT(s.port(), 0) << s.errors();
    Crowd objCrowd(s.port());
    EXPECT_EQ(12, objCrowd.idleAnswered());
    EXPECT_EQ(12, objCrowd.slowConnected());
    std::this_thread::sleep_for(milliseconds(200));  // the floods get going
    for (const char* szSource : {"127.0.0.2", "127.0.0.1"}) {
        SCOPED_TRACE(szSource);
        auto tStart = Clock::now();
        httplib::Client c = clientOf(s.port(), szSource, ms(1000));
        EXPECT_EQ(200, resultStatus(c.Get("/api/status")))
            << "gave up after " << msSince(tStart) << " ms";
    }
}

TEST_F(HostileServe, TheConnectionOverOneAddressLimitIsClosedWhileAnotherAddressIsServed) {
    Server s("");
    ASSERT_GT(s.port(), 0) << s.errors();
    std::vector<std::unique_ptr<RawClient>> vecHeld;
    for (int i = 0; i < kPerAddress; ++i)
        vecHeld.push_back(std::make_unique<RawClient>(s.port()));
    RawClient objOver(s.port());
    EXPECT_TRUE(objOver.closesWithin(ms(1000)))
        << "connection " << kPerAddress + 1 << " from 127.0.0.1 is still open";
    httplib::Client c = clientOf(s.port(), "127.0.0.2", ms(1000));
    EXPECT_EQ(200, resultStatus(c.Get("/api/status"))) << "127.0.0.2 is not served";
    // Those under the limit are served.
    ASSERT_TRUE(vecHeld.front()->send(statusRequest(s.port())));
    EXPECT_EQ(200, statusOf(vecHeld.front()->answer(ms(1000))));
}

// How long a connection lived until the server closed it, -1 when it was still open after
// p_nMs. p_fnStep is called again and again (each call waits a while) until then.
template <typename Step>
long closedAfter(RawClient& p_objClient, int p_nMs, Step p_fnStep) {
    auto tStart = Clock::now();
    while (msSince(tStart) < p_nMs) {
        p_fnStep();
        if (p_objClient.closesWithin(250)) return msSince(tStart);
    }
    return -1;
}

TEST_F(HostileServe, SlowAndIdleConnectionsEndAtTheirDeadlines) {
    Server s("--request-deadline 2 --idle-timeout 1");
    ASSERT_GT(s.port(), 0) << s.errors();
    int nPort = s.port();
    // A header byte every 250 ms: never idle for a second, never whole within 2 s.
    auto objSlow = std::async(std::launch::async, [nPort] {
        RawClient objClient(nPort);
        std::string strText = "GET /api/status HTTP/1.1\r\nX-Slow: " + std::string(200, 's');
        size_t nAt = 0;
        return closedAfter(objClient, ms(4000),
                           [&] { nAt += objClient.write(strText.substr(0, nAt + 1), nAt, 0); });
    });
    // Silent after its answer.
    auto objIdle = std::async(std::launch::async, [nPort] {
        RawClient objClient(nPort);
        if (!objClient.send(statusRequest(nPort)) || statusOf(objClient.answer(ms(1000))) != 200)
            return -2L;
        return closedAfter(objClient, ms(3000), [] {});
    });
    // Requests 0.8 s apart on one connection: each is whole within the deadline counted from
    // the answer before it, though together they take longer than the deadline.
    auto objPaced = std::async(std::launch::async, [nPort] {
        RawClient objClient(nPort);
        int nAnswered = 0;
        for (int i = 0; i < 3; ++i) {
            if (i > 0) std::this_thread::sleep_for(milliseconds(800));
            if (!objClient.send(statusRequest(nPort)) ||
                statusOf(objClient.answer(ms(1000))) != 200)
                break;
            ++nAnswered;
        }
        return nAnswered;
    });
    long nSlow = objSlow.get();
    EXPECT_NE(-1, nSlow) << "the slow connection is open after " << ms(4000) << " ms";
    long nIdle = objIdle.get();
    EXPECT_NE(-2, nIdle) << "the idle connection's first request was not answered";
    EXPECT_NE(-1, nIdle) << "the idle connection is open after " << ms(3000) << " ms";
    EXPECT_EQ(3, objPaced.get());
    RecordProperty("slow_closed_after_ms", std::to_string(nSlow));
    RecordProperty("idle_closed_after_ms", std::to_string(nIdle));
}

// The server's largest resident set while it runs, sampled every 20 ms.
class PeakResident {
  public:
    explicit PeakResident(const SimServer& p_objServer) : m_objServer(p_objServer) {
        m_objThread = std::thread([this] {
            auto tStart = Clock::now();
            while (!m_bStop && msSince(tStart) < 120000) {
                m_nPeak = std::max(m_nPeak.load(), m_objServer.residentKiB());
                std::this_thread::sleep_for(milliseconds(20));
            }
        });
    }
    ~PeakResident() { stop(); }
    long stop() {
        m_bStop = true;
        if (m_objThread.joinable()) m_objThread.join();
        return std::max(m_nPeak.load(), m_objServer.residentKiB());
    }

  private:
    const SimServer& m_objServer;
    std::atomic<bool> m_bStop{false};
    std::atomic<long> m_nPeak{0};
    std::thread m_objThread;
};

// What the floods of one kind saw, over all their connections.
struct FloodTally {
    size_t nWritten = 0;
    int nConnections = 0;
    int nRefused = 0;      // answered with the status expected, then closed
    int nDropped = 0;      // closed without an answer
    std::string strWrong;  // the first connection that was neither
};

// p_nRefuseBy: the bytes after which the server must have refused; a connection that the
// flood's own budget or time cut short before that is not judged.
FloodTally tally(const std::vector<std::unique_ptr<Flooder>>& p_vecFloods, int p_nStatus,
                 size_t p_nRefuseBy) {
    FloodTally stTally;
    for (const auto& pFlood : p_vecFloods) {
        for (const FloodOutcome& o : pFlood->outcomes()) {
            ++stTally.nConnections;
            stTally.nWritten += o.nWritten;
            if (!o.bStopped && o.nWritten < p_nRefuseBy) continue;
            bool bAnswered = !o.strAnswer.empty();
            if (o.bClosed && bAnswered && statusOf(o.strAnswer) == p_nStatus) {
                ++stTally.nRefused;
            } else if (o.bClosed && !bAnswered) {
                ++stTally.nDropped;
            } else if (stTally.strWrong.empty()) {
                stTally.strWrong = std::to_string(o.nWritten) + " bytes taken, " +
                                   (o.bClosed ? "closed" : "still open") + ", answer '" +
                                   o.strAnswer.substr(0, 80) + "'";
            }
        }
    }
    return stTally;
}

TEST_F(HostileServe, HeaderAndBodyFloodsAreRefusedInBoundedMemory) {
    Server s("");
    ASSERT_GT(s.port(), 0) << s.errors();
    int nPort = s.port();
    // The refusals' own paths run once before the resident set is measured.
    std::string strOversized = headerFloodHead(nPort);
    for (int i = 0; i < 5; ++i)
        strOversized += headerFloodPiece();  // 20 KiB, 200 fields
    RawClient objWarm(nPort);
    objWarm.send(strOversized + "\r\n");
    objWarm.answer(ms(2000));
    const struct {
        const char* szName;  // also the name its figures are recorded under
        std::string strHead;
        std::string strPiece;
        int nStatus;
        bool bAnswerNeeded;  // a refusal may not be a bare close
        size_t nRefuseBy;    // the limit, with room for the head and the framing
    } kCases[] = {
        {"header_flood", headerFloodHead(nPort), headerFloodPiece(), 431, false, 32 << 10},
        // A body of unknown length is refused on its head: 411, Content-Length required.
        {"chunked_body_flood", chunkFloodHead(nPort), chunkFloodPiece(), 411, true, 128 << 10},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.szName);
        long nBefore = s.residentKiB();
        PeakResident objPeak(s);
        // 4 at a time, up to 48 MiB in all over at most 256 connections.
        std::vector<std::unique_ptr<Flooder>> vecFloods;
        for (int i = 0; i < 4; ++i)
            vecFloods.push_back(std::make_unique<Flooder>(
                nPort,
                FloodPlan{k.strHead, k.strPiece, size_t{12} << 20, 64, ms(15000), ms(2000)}));
        for (auto& pFlood : vecFloods)
            pFlood->join();
        long nGrowth = objPeak.stop() - nBefore;
        FloodTally t = tally(vecFloods, k.nStatus, k.nRefuseBy);
        std::string strSummary = std::to_string(t.nWritten >> 10) + " KiB over " +
                                 std::to_string(t.nConnections) + " connections (" +
                                 std::to_string(t.nRefused) + " answered " +
                                 std::to_string(k.nStatus) + ", " + std::to_string(t.nDropped) +
                                 " closed without an answer), resident " + std::to_string(nBefore) +
                                 " KiB + " + std::to_string(nGrowth) + " KiB";
        RecordProperty(k.szName, strSummary);
        EXPECT_EQ("", t.strWrong) << strSummary;
        if (k.bAnswerNeeded) {
            EXPECT_GT(t.nRefused, 0) << "no " << k.nStatus << ": " << strSummary;
        }
        EXPECT_LT(nGrowth, kFloodGrowthKiB) << strSummary;
    }
}

TEST_F(HostileServe, SigtermEndsTheServerWithClientsConnected) {
    Server s("");
    ASSERT_GT(s.port(), 0) << s.errors();
    std::string strHost = "Host: 127.0.0.1:" + std::to_string(s.port()) + "\r\n";
    // Still sending while the server is asked to end: a byte every 500 ms.
    SlowClients objSlow(s.port(), 1,
                        "GET /api/status HTTP/1.1\r\n" + strHost + std::string(64, 'X'), 500,
                        ms(8000));
    EXPECT_EQ(1, objSlow.connected());
    RawClient objIdle(s.port());
    EXPECT_TRUE(objIdle.send(statusRequest(s.port())));
    EXPECT_EQ(200, statusOf(objIdle.answer(ms(1000))));
    RawClient objBody(s.port());
    EXPECT_TRUE(objBody.send("POST /api/channels/1/text HTTP/1.1\r\n" + strHost +
                             "Content-Type: application/json\r\nContent-Length: 100\r\n\r\n{\"te"));
    std::this_thread::sleep_for(milliseconds(200));  // the server has read what they sent
    ASSERT_EQ(0, kill(s.pid(), SIGTERM));
    int nStatus = s.waitExit(ms(2000));
    ASSERT_NE(-1, nStatus) << "still running " << ms(2000) << " ms after SIGTERM";
    s.checkEnd(nStatus);
}

TEST_F(HostileServe, DigestLoginRefusesMissingAndWrongCredentials) {
    Server s(withUsers());
    ASSERT_GT(s.port(), 0) << s.errors();
    httplib::Client c = clientOf(s.port(), nullptr, ms(2000));
    httplib::Result r = c.Get("/api/status");
    ASSERT_EQ(401, resultStatus(r));
    std::string strChallenge = digestChallenge(r);
    EXPECT_THAT(strChallenge, HasSubstr("realm=\"luxtune-sim\"")) << strChallenge;
    const struct {
        const char* szUser;
        const char* szPassword;
        int nStatus;
    } kCases[] = {
        {kUser, "tulip-7-lanterN", 401},
        {"mallory", kPassword, 401},
        {kUser, kPassword, 200},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(std::string(k.szUser) + ":" + k.szPassword);
        r = digestGet(c, strChallenge, k.szUser, k.szPassword);
        EXPECT_EQ(k.nStatus, resultStatus(r));
        if (resultStatus(r) == 401) strChallenge = digestChallenge(r);
    }
    // As a client library logs in, and a change it makes.
    httplib::Client objLogged = clientOf(s.port(), nullptr, ms(2000));
    objLogged.set_digest_auth("bob", "bobs-own");
    r = objLogged.Post("/api/channels/1/text", R"j({"text":"(34,61)"})j", "application/json");
    EXPECT_EQ(200, resultStatus(r));
    if (r) {
        EXPECT_THAT(r->body, HasSubstr(R"j("status":0)j"));
    }
}

TEST_F(HostileServe, FailedLoginsLockOutOnlyTheirAddress) {
    Server s(withUsers());
    ASSERT_GT(s.port(), 0) << s.errors();
    // The challenge comes from a third address, so that 127.0.0.1 only ever fails to log in.
    httplib::Client objThird = clientOf(s.port(), "127.0.0.3", ms(2000));
    std::string strChallenge = digestChallenge(objThird.Get("/api/status"));
    ASSERT_FALSE(strChallenge.empty());
    httplib::Client c = clientOf(s.port(), "127.0.0.1", ms(2000));
    for (int i = 1; i <= 5; ++i) {
        httplib::Result r = digestGet(c, strChallenge, kUser, "guess " + std::to_string(i));
        EXPECT_EQ(401, resultStatus(r)) << "failed login " << i;
        if (!digestChallenge(r).empty()) strChallenge = digestChallenge(r);
    }
    httplib::Result r = digestGet(c, strChallenge, kUser, "guess 6");
    ASSERT_EQ(429, resultStatus(r));
    int nRetry = atoi(r->get_header_value("Retry-After").c_str());
    EXPECT_TRUE(nRetry >= 1 && nRetry <= 30)
        << "Retry-After: " << r->get_header_value("Retry-After");
    EXPECT_EQ(429, resultStatus(digestGet(c, strChallenge, kUser, kPassword)))
        << "the right password from the locked-out address";
    httplib::Client objOther = clientOf(s.port(), "127.0.0.2", ms(2000));
    objOther.set_digest_auth(kUser, kPassword);
    EXPECT_EQ(200, resultStatus(objOther.Get("/api/status"))) << "127.0.0.2 is locked out too";
}

TEST_F(HostileServe, OpenModeNeedsUsersAndAKnownHost) {
    {
        Server s("--listen 0.0.0.0:0");
        EXPECT_EQ(0, s.port()) << "served beyond loopback without users: " << s.said();
        int nStatus = s.refusal();
        EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 2) << "status " << nStatus;
        EXPECT_NE("", s.errors());
    }
    Server s("--listen 0.0.0.0:0 " + withUsers() + "--allow-host camera.test");
    ASSERT_GT(s.port(), 0) << s.errors();
    std::string strPort = ":" + std::to_string(s.port());
    httplib::Client objAnyone = clientOf(s.port(), nullptr, ms(2000));
    EXPECT_EQ(401, resultStatus(objAnyone.Post("/api/channels/1/text", R"j({"text":"(34,1)"})j",
                                               "application/json")));
    httplib::Client c = clientOf(s.port(), nullptr, ms(2000));
    c.set_digest_auth(kUser, kPassword);
    const struct {
        std::string strHost;
        int nStatus;
    } kCases[] = {
        {"127.0.0.1" + strPort, 200},
        {"rebound.example" + strPort, 403},
        {"camera.test" + strPort, 200},
    };
    for (const auto& k : kCases)
        EXPECT_EQ(k.nStatus, resultStatus(c.Get("/api/status", {{"Host", k.strHost}})))
            << k.strHost;
}

TEST_F(HostileServe, AUsersFileOthersCanReachIsRefused) {
    struct Case {
        mode_t nMode;
        uid_t nOwner;  // -1: the test's own user
    };
    std::vector<Case> vecCases = {
        {0644, uid_t(-1)}, {0640, uid_t(-1)}, {0604, uid_t(-1)}, {0660, uid_t(-1)}};
    if (geteuid() == 0) vecCases.push_back({0600, 65534});  // another user's file
    for (const Case& k : vecCases) {
        SCOPED_TRACE("mode 0" + std::to_string((k.nMode >> 6) & 7) +
                     std::to_string((k.nMode >> 3) & 7) + std::to_string(k.nMode & 7) + " owner " +
                     std::to_string(static_cast<long>(k.nOwner)));
        std::string strUsers = usersFile(k.nMode);
        if (k.nOwner != uid_t(-1)) {
            ASSERT_EQ(0, chown(strUsers.c_str(), k.nOwner, gid_t(-1)));
        }
        Server s("--users '" + strUsers + "'");
        EXPECT_EQ(0, s.port()) << "it served: " << s.said();
        int nStatus = s.refusal();
        EXPECT_TRUE(WIFEXITED(nStatus) && (WEXITSTATUS(nStatus) == 1 || WEXITSTATUS(nStatus) == 2))
            << "status " << nStatus;
        EXPECT_THAT(s.errors(), HasSubstr(strUsers));
        EXPECT_THAT(s.errors(), Not(HasSubstr("Sanitizer")));
    }
}

TEST_F(HostileServe, TlsServesHttpsAndNotPlainHttp) {
    ASSERT_TRUE(writeSelfSignedCert(file("cert.pem"), file("key.pem")));
    Server s("--tls-cert '" + file("cert.pem") + "' --tls-key '" + file("key.pem") + "'");
    ASSERT_GT(s.port(), 0) << s.errors();
    EXPECT_TRUE(s.tls()) << s.said();
    auto fnHttps = [&] {
        httplib::SSLClient c("127.0.0.1", s.port());
        c.enable_server_certificate_verification(false);
        c.set_connection_timeout(milliseconds(ms(2000)));
        c.set_read_timeout(milliseconds(ms(2000)));
        return resultStatus(c.Get("/api/status"));
    };
    EXPECT_EQ(200, fnHttps());
    httplib::Client objPlain = clientOf(s.port(), nullptr, ms(2000));
    httplib::Result r = objPlain.Get("/api/status");
    EXPECT_TRUE(!r || r->status >= 400) << "plain http answered " << r->status;
    EXPECT_EQ(200, fnHttps()) << "after a plain http request";
}

// One access log line, taken apart.
struct LogLine {
    std::string strAddress, strUser, strTime, strMethod, strTarget;
    int nStatus = 0;
    long nBytes = 0;
};

bool parseLogLine(const std::string& p_strLine, LogLine& p_stLine) {
    static const std::regex s_objFormat(
        R"re(^(\S+) - (\S+) \[(\d\d/[A-Z][a-z]{2}/\d{4}:\d\d:\d\d:\d\d) \+0000\] )re"
        R"re("(\S+) (\S+) HTTP/1\.1" (\d{3}) (\d+) \d+\.\d{3}$)re");
    std::smatch m;
    if (!std::regex_match(p_strLine, m, s_objFormat)) return false;
    p_stLine = {m[1], m[2], m[3], m[4], m[5], std::stoi(m[6]), std::stol(m[7])};
    return true;
}

// Seconds between a log time ("05/Mar/2025:14:03:59", UTC) and now; LONG_MAX when it is no time.
long secondsAway(const std::string& p_strTime) {
    std::tm stTime{};
    if (!strptime(p_strTime.c_str(), "%d/%b/%Y:%H:%M:%S", &stTime)) return LONG_MAX;
    return std::labs(static_cast<long>(time(nullptr) - timegm(&stTime)));
}

TEST_F(HostileServe, TheAccessLogHasOneLinePerRequest) {
    for (const char* szLog : {"file", "-"}) {
        SCOPED_TRACE(szLog);
        std::string strLog = std::string(szLog) == "-" ? "-" : file("access.log");
        Server s(withUsers() + "--access-log '" + strLog + "'");
        ASSERT_GT(s.port(), 0) << s.errors();
        httplib::Client objAnyone = clientOf(s.port(), nullptr, ms(2000));
        EXPECT_EQ(401, resultStatus(objAnyone.Get("/api/status")));
        httplib::Client c = clientOf(s.port(), nullptr, ms(2000));
        c.set_digest_auth(kUser, kPassword);
        // Each logged-in request is two: the challenge (401, no user), then the answer.
        httplib::Result aRes[] = {
            c.Get("/api/channels/1/values?keys=34"),
            c.Get("/api/nothing"),
            c.Post("/api/channels/1/text", R"j({"text":"(34,62)"})j", "application/json"),
        };
        s.finish();
        const struct {
            const char* szUser;
            const char* szMethod;
            const char* szTarget;
            int nStatus;
            const httplib::Result* pBody;  // the answer whose body length the line gives
        } kExpected[] = {
            {"-", "GET", "/api/status", 401, nullptr},
            {"-", "GET", "/api/channels/1/values?keys=34", 401, nullptr},
            {kUser, "GET", "/api/channels/1/values?keys=34", 200, &aRes[0]},
            {"-", "GET", "/api/nothing", 401, nullptr},
            {kUser, "GET", "/api/nothing", 404, &aRes[1]},
            {"-", "POST", "/api/channels/1/text", 401, nullptr},
            {kUser, "POST", "/api/channels/1/text", 200, &aRes[2]},
        };
        std::istringstream objText(strLog == "-" ? s.errors() : [&] {
            std::ifstream objIn(strLog);
            std::ostringstream objAll;
            objAll << objIn.rdbuf();
            return objAll.str();
        }());
        std::vector<LogLine> vecLines;
        std::string strLine;
        while (std::getline(objText, strLine)) {
            LogLine stLine;
            if (parseLogLine(strLine, stLine))
                vecLines.push_back(stLine);
            else
                EXPECT_EQ("-", strLog) << "not an access log line: " << strLine;
        }
        ASSERT_EQ(std::size(kExpected), vecLines.size());
        for (size_t i = 0; i < vecLines.size(); ++i) {
            const auto& k = kExpected[i];
            const LogLine& l = vecLines[i];
            SCOPED_TRACE("line " + std::to_string(i + 1));
            EXPECT_EQ("127.0.0.1", l.strAddress);
            EXPECT_EQ(k.szUser, l.strUser);
            EXPECT_EQ(k.szMethod, l.strMethod);
            EXPECT_EQ(k.szTarget, l.strTarget);
            EXPECT_EQ(k.nStatus, l.nStatus);
            if (k.pBody && *k.pBody) {
                EXPECT_EQ(static_cast<long>((*k.pBody)->body.size()), l.nBytes);
            }
            EXPECT_LT(secondsAway(l.strTime), 600) << l.strTime << " is not the time in UTC";
        }
    }
}

}  // namespace
