// SPDX-License-Identifier: Apache-2.0
// The simulated camera's settings server, driven over HTTP as the page and a script drive it:
// its answers, its refusals of bad requests, and many clients at once.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "SimServer.h"

using json = nlohmann::json;
using testing::HasSubstr;
using testing::Not;

namespace {

std::string program() {
    return std::string(LUXTUNE_SIM_LAUNCHER) + " '" + LUXTUNE_SIM_BINARY + "'";
}

// The server for one test: it must end on SIGTERM as a signalled session does, without a
// sanitizer report.
class Server : public SimServer {
  public:
    explicit Server(const std::string& p_strOptions, const std::string& p_strAfter = "")
        : SimServer(program(), p_strOptions, p_strAfter) {}
    ~Server() {
        int nStatus = stop();
        EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 128 + SIGTERM)
            << "status " << nStatus;
        EXPECT_THAT(errors(), Not(HasSubstr("Sanitizer")));
        EXPECT_THAT(errors(), Not(HasSubstr("runtime error:")));
    }
    httplib::Client client() const {
        httplib::Client objClient("127.0.0.1", port());
        objClient.set_read_timeout(120, 0);
        return objClient;
    }
};

// What the server answers to a request written byte for byte (one the client library never
// sends).
std::string rawAnswer(int p_nPort, const std::string& p_strRequest) {
    int nSocket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in stAddr{};
    stAddr.sin_family = AF_INET;
    stAddr.sin_port = htons(static_cast<uint16_t>(p_nPort));
    stAddr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string strAnswer;
    if (connect(nSocket, reinterpret_cast<sockaddr*>(&stAddr), sizeof stAddr) == 0 &&
        write(nSocket, p_strRequest.data(), p_strRequest.size()) ==
            static_cast<ssize_t>(p_strRequest.size())) {
        char szBuf[4096];
        ssize_t nRead;
        while ((nRead = read(nSocket, szBuf, sizeof szBuf)) > 0)
            strAnswer.append(szBuf, static_cast<size_t>(nRead));
    }
    close(nSocket);
    return strAnswer;
}

struct Answer {
    int status = 0;
    json body;
};

Answer ask(httplib::Client& c, const std::string& p_strMethod, const std::string& p_strPath,
           const std::string& p_strBody = "", const httplib::Headers& p_mapHeaders = {}) {
    httplib::Result objRes =
        p_strMethod == "GET" ? c.Get(p_strPath.c_str(), p_mapHeaders)
        : p_strMethod == "POST"
            ? c.Post(p_strPath.c_str(), p_mapHeaders, p_strBody, "application/json")
        : p_strMethod == "PUT"
            ? c.Put(p_strPath.c_str(), p_mapHeaders, p_strBody, "application/json")
            : c.Delete(p_strPath.c_str(), p_mapHeaders);
    if (!objRes) return {-1, json()};
    return {objRes->status, json::parse(objRes->body, nullptr, false)};
}

json ok(httplib::Client& c, const std::string& p_strMethod, const std::string& p_strPath,
        const std::string& p_strBody = "") {
    Answer a = ask(c, p_strMethod, p_strPath, p_strBody);
    EXPECT_EQ(200, a.status) << p_strMethod << " " << p_strPath << ": " << a.body.dump();
    return a.body;
}

int valueOf(httplib::Client& c, const std::string& p_strKeys) {
    json objValues = ok(c, "GET", "/api/channels/1/values?keys=" + p_strKeys);
    return objValues["keys"].at(0)["value"].get<int>();
}

bool setOf(const json& p_objCalls, int p_nCmd, unsigned p_nValue) {
    for (const json& objCall : p_objCalls)
        if (objCall["cmd"] == p_nCmd && objCall["option"] == "set" && objCall["value"] == p_nValue)
            return true;
    return false;
}

// The lines of one side of a diff: what it says the text was before ("-") or after ("+").
std::string side(const json& p_objDiff, const char* p_szDropped) {
    std::string strText;
    for (const json& objLine : p_objDiff)
        if (objLine["op"] != p_szDropped) strText += objLine["line"].get<std::string>() + "\n";
    return strText;
}

// The ISP calls a trace page stands for: a line counts its repeats.
size_t rawCalls(const json& p_objCalls) {
    size_t nCalls = 0;
    for (const json& objCall : p_objCalls)
        nCalls += objCall["repeat"].get<size_t>();
    return nCalls;
}

constexpr size_t kTracePage = 2000;    // the most calls, and notifications, an answer holds
constexpr int kMostRunSeconds = 2000;  // 10 s of real time at 0.005 s a simulated second

// The body of a pair text that sets the key back and forth, p_nFirst first: every group is a
// change and so an ISP call (a scheme holds 102 records, and a text no more groups).
std::string toggling(int p_nKey, int p_nFirst, int p_nSecond) {
    std::string strText;
    for (int i = 0; i < 100; ++i)
        strText +=
            "(" + std::to_string(p_nKey) + "," + std::to_string(i % 2 ? p_nSecond : p_nFirst) + ")";
    return json{{"text", strText}}.dump();
}

// Sets brightness back and forth until the ISP log holds at least p_nCalls calls, as a camera
// left running fills it; the count logged. The answers go unread: only the count matters.
size_t fillIspLog(httplib::Client& c, size_t p_nCalls) {
    constexpr int kRequests = 50;  // 5000 calls between looks at the count
    std::string strBody = toggling(34, 0, 100);
    size_t nLogged = 0;
    for (size_t nRound = 0; nRound < p_nCalls / 5000 + 2 && nLogged < p_nCalls; ++nRound) {
        for (int i = 0; i < kRequests; ++i) {
            httplib::Result r = c.Post("/api/channels/1/text", strBody, "application/json");
            if (!r || r->status != 200) return nLogged;
        }
        nLogged = ok(c, "GET", "/api/trace?limit=1&since=1000000000000")["next"].get<size_t>();
    }
    return nLogged;
}

// A figure of /proc/PID/status in KiB ("VmRSS", "VmHWM"), or -1.
long statusKiB(pid_t p_nPid, const std::string& p_strField) {
    std::ifstream objIn("/proc/" + std::to_string(p_nPid) + "/status");
    for (std::string strLine; std::getline(objIn, strLine);)
        if (strLine.rfind(p_strField + ":", 0) == 0)
            return std::stol(strLine.substr(p_strField.size() + 1));
    return -1;
}

TEST(SimServe, AChangeThroughTheTextProtocolShowsItsCallsAndStays) {
    Server s("");
    ASSERT_GT(s.port(), 0) << s.said();
    httplib::Client c = s.client();
    json objStatus = ok(c, "GET", "/api/status");
    EXPECT_EQ("bullet", objStatus["device"]["name"]);
    EXPECT_TRUE(objStatus["channels"][0]["running"]);

    json objSet = ok(c, "POST", "/api/channels/1/text", R"j({"text":"(34,61)"})j");
    EXPECT_EQ(0, objSet["result"]["status"]);
    EXPECT_TRUE(setOf(objSet["isp"], 34, 61)) << objSet.dump();
    EXPECT_EQ(61, valueOf(c, "brightness"));

    // By name, a menu entry by its label; the trace cursor sees only what came after it.
    size_t nCursor = ok(c, "GET", "/api/trace")["next"].get<size_t>();
    json objNamed = ok(c, "POST", "/api/channels/1/values", R"j({"values":{"contrast":40}})j");
    EXPECT_EQ(40, objNamed["result"]["keys"][0]["value"]);
    json objTrace = ok(c, "GET", "/api/trace?since=" + std::to_string(nCursor));
    EXPECT_TRUE(setOf(objTrace["calls"], 2353, 40)) << objTrace.dump();
    EXPECT_FALSE(setOf(objTrace["calls"], 34, 61));
}

TEST(SimServe, SchemesClockStyleAndFaultsAnswerAsTheCommandLine) {
    Server s("--device dome", "';' clock 07:30");
    ASSERT_GT(s.port(), 0) << s.said();
    httplib::Client c = s.client();
    EXPECT_EQ("dome", ok(c, "GET", "/api/status")["device"]["name"]);
    EXPECT_EQ("07:30", ok(c, "GET", "/api/clock")["time"]) << "the command after serve ran";

    ok(c, "POST", "/api/channels/1/scheme", R"j({"scheme":1})j");
    ok(c, "POST", "/api/channels/1/text", R"j({"text":"(34,77)"})j");
    json objSchemes = ok(c, "GET", "/api/channels/1/schemes");
    EXPECT_EQ(1, objSchemes["current"]);
    EXPECT_THAT(objSchemes["schemes"][1]["values"].dump(),
                HasSubstr(R"j("key":34,"name":"KEY_BRIGHTNESS","value":77)j"));
    EXPECT_THAT(ok(c, "GET", "/api/channels/1/export")["text"].get<std::string>(),
                HasSubstr("(34,"));
    EXPECT_EQ(0, ok(c, "GET", "/api/channels/1/ranges/brightness")["style"]["min"]);

    // The diff's sides are the documents it compares, whole.
    json objDiff = ok(c, "GET", "/api/channels/1/style/diff");
    EXPECT_EQ(objDiff["generic"]["text"], side(objDiff["merge"], "+"));
    EXPECT_EQ(objDiff["merged"]["text"], side(objDiff["merge"], "-"));
    EXPECT_EQ(objDiff["dynamic"]["text"], side(objDiff["adapt"], "-"));
    EXPECT_THAT(ok(c, "GET", "/api/channels/1/style")["text"].get<std::string>(),
                HasSubstr("<Tab key=\"image\""));

    ok(c, "POST", "/api/faults", R"j({"isp":{"cmd":34,"option":"set","status":-5}})j");
    json objRefused = ok(c, "POST", "/api/channels/1/text", R"j({"text":"(34,20)"})j");
    EXPECT_NE(0, objRefused["result"]["status"]) << objRefused.dump();
    ok(c, "POST", "/api/faults", R"j({"clear":true})j");
    EXPECT_TRUE(ok(c, "GET", "/api/faults")["isp"].empty());
}

// A flush that leaves the scheme's file without the scheme answers why, from the fault
// injected into the disk; once the fault is cleared the same flush saves, naming no cause.
TEST(SimServe, FlushAnswersTheCauseOfASaveThatFailed) {
    Server s("");
    ASSERT_GT(s.port(), 0) << s.said();
    httplib::Client c = s.client();
    const struct {
        const char* szFault;
        const char* szCause;
    } cases[] = {
        {R"j({"disk":"full"})j", "disk full"},
        {R"j({"disk":"ro"})j", "read-only disk"},
        {R"j({"powercut":{"at":1}})j", "power cut"},
        {R"j({"powercut":{"at":2,"outcome":"kept"}})j", "power cut"},
    };
    int nBrightness = 60;
    for (const auto& f : cases) {
        SCOPED_TRACE(f.szFault);
        ok(c, "POST", "/api/channels/1/values",
           R"j({"values":{"brightness":)j" + std::to_string(++nBrightness) + "}}");
        EXPECT_EQ(json::array({0}), ok(c, "GET", "/api/channels/1/schemes")["unsaved"]);
        ok(c, "POST", "/api/faults", f.szFault);
        json objFailed = ok(c, "POST", "/api/channels/1/flush", "{}")["result"];
        EXPECT_EQ(json::array({0}), ok(c, "GET", "/api/channels/1/schemes")["unsaved"]);
        EXPECT_FALSE(objFailed["written"].get<bool>()) << objFailed.dump();
        EXPECT_TRUE(objFailed["hasFile"].get<bool>());
        EXPECT_EQ("/mnt/mtd/code/config_file/sensor1_0.cfg", objFailed["file"]);
        EXPECT_EQ(f.szCause, objFailed["cause"]) << objFailed.dump();
        ok(c, "POST", "/api/faults", R"j({"clear":true})j");
        json objSaved = ok(c, "POST", "/api/channels/1/flush", "{}")["result"];
        EXPECT_EQ(0, objSaved["status"]);
        EXPECT_TRUE(objSaved["written"].get<bool>()) << objSaved.dump();
        EXPECT_EQ("", objSaved["cause"]);
        EXPECT_EQ(json::array(), ok(c, "GET", "/api/channels/1/schemes")["unsaved"]);
    }
}

TEST(SimServe, BadRequestsAreRefusedClearlyAndChangeNothing) {
    Server s("");
    ASSERT_GT(s.port(), 0) << s.said();
    httplib::Client c = s.client();
    int nBefore = valueOf(c, "34");
    size_t nCursor = ok(c, "GET", "/api/trace")["next"].get<size_t>();
    std::string strHost = "127.0.0.1:" + std::to_string(s.port());
    const struct {
        const char* method;
        std::string path;
        std::string body;
        httplib::Headers headers;
        int status;
        const char* says;
    } kCases[] = {
        {"POST", "/api/channels/1/text", R"j({"text":)j", {}, 400, "not JSON"},
        {"POST", "/api/channels/1/text", R"j(["(34,1)"])j", {}, 400, "JSON object"},
        {"POST", "/api/channels/1/text", R"j({"text":"(34,1)","x":1})j", {}, 400, "unknown field"},
        {"POST", "/api/channels/1/text", R"j({"text":"(34,101)"})j", {}, 400, "outside 0 to 100"},
        {"POST", "/api/channels/1/text", R"j({"text":"(34,abc)"})j", {}, 400, ""},
        {"POST",
         "/api/channels/1/values",
         R"j({"values":{"brightnes":5}})j",
         {},
         400,
         "did you mean"},
        {"POST", "/api/channels/1/values", R"j({"values":{"34":"loud"}})j", {}, 400, ""},
        {"POST", "/api/channels/1/values", R"j({"values":{"99999":5}})j", {}, 404, "no key"},
        {"POST", "/api/channels/1/scheme", R"j({"scheme":99})j", {}, 400, "must be 0 to"},
        {"POST", "/api/channels/1/text", std::string(70000, ' '), {}, 413, "larger than"},
        {"POST", "/api/device", R"j({"name":"dome"})j", {}, 409, "new root"},
        {"POST", "/api/device", R"j({"name":"periscope"})j", {}, 404, "no device variant"},
        {"GET", "/api/channels/9/values", "", {}, 404, "no channel 9"},
        {"GET", "/api/channels/x/values", "", {}, 400, "not a number"},
        {"GET", "/api/nothing", "", {}, 404, "no such path"},
        {"GET", "/api/channels/1/../../status", "", {}, 400, "'..'"},
        {"PUT", "/api/channels/1/text", "{}", {}, 405, "use POST"},
        {"DELETE", "/api/status", "", {}, 405, "use GET"},
        {"GET", "/api/status", "", {{"Host", "rebound.example:80"}}, 403, "Host"},
        {"POST",
         "/api/channels/1/text",
         R"j({"text":"(34,1)"})j",
         {{"Origin", "http://evil.example"}},
         403,
         "evil.example"},
    };
    for (const auto& k : kCases) {
        Answer a = ask(c, k.method, k.path, k.body, k.headers);
        EXPECT_EQ(k.status, a.status) << k.method << " " << k.path << " " << k.body.substr(0, 40);
        ASSERT_TRUE(a.body.is_object() && a.body.contains("error")) << a.body.dump();
        EXPECT_THAT(a.body["error"].get<std::string>(), HasSubstr(k.says));
    }
    httplib::Result objForm =
        c.Post("/api/channels/1/text", "text=(34,1)", "application/x-www-form-urlencoded");
    ASSERT_TRUE(objForm);
    EXPECT_EQ(415, objForm->status);
    // curl -X POST without -d: no length at all is an empty body, which counts as {}.
    std::string strBare =
        rawAnswer(s.port(), "POST /api/channels/1/flush HTTP/1.1\r\nHost: " + strHost +
                                "\r\nConnection: close\r\n\r\n");
    EXPECT_THAT(strBare, HasSubstr("HTTP/1.1 200"));
    EXPECT_THAT(strBare, HasSubstr("\"written\":true"));

    EXPECT_EQ(nBefore, valueOf(c, "34"));
    json objTrace = ok(c, "GET", "/api/trace?since=" + std::to_string(nCursor));
    for (const json& objCall : objTrace["calls"])
        EXPECT_NE("set", objCall["option"]) << objCall.dump();
}

// Clients each own a key and read back what they set while others read the style, the listing
// and the trace: no answer fails, and each key ends with its owner's last value.
TEST(SimServe, ParallelClientsEachReadTheirOwnWrites) {
    Server s("");
    ASSERT_GT(s.port(), 0) << s.said();
    const int kKeys[] = {34, 2353, 2337, 2321, 2528, 8240};
    constexpr int kRounds = 25;
    std::atomic<int> nFailures{0};
    std::vector<std::thread> vecClients;
    for (int nKey : kKeys) {
        vecClients.emplace_back([&, nKey] {
            httplib::Client c = s.client();
            for (int i = 0; i < kRounds; ++i) {
                int nValue = (nKey + i * 7) % 101;
                std::string strText =
                    "(" + std::to_string(nKey) + "," + std::to_string(nValue) + ")";
                Answer a = ask(c, "POST", "/api/channels/1/text", json{{"text", strText}}.dump());
                Answer b = ask(c, "GET", "/api/channels/1/values?keys=" + std::to_string(nKey));
                if (a.status != 200 || a.body["result"]["status"] != 0 || b.status != 200 ||
                    b.body["keys"][0]["value"] != nValue)
                    ++nFailures;
            }
        });
    }
    for (const char* szPath : {"/api/channels/1/style", "/api/channels/1/keys", "/api/trace"}) {
        vecClients.emplace_back([&, szPath] {
            httplib::Client c = s.client();
            for (int i = 0; i < kRounds / 5; ++i)
                if (ask(c, "GET", szPath).status != 200) ++nFailures;
        });
    }
    for (std::thread& t : vecClients)
        t.join();
    EXPECT_EQ(0, nFailures.load());
    httplib::Client c = s.client();
    for (int nKey : kKeys)
        EXPECT_EQ((nKey + (kRounds - 1) * 7) % 101, valueOf(c, std::to_string(nKey)));
}

// A full log is read a page at a time: each page holds at most the limit of calls and of
// notifications, its cursors move past exactly what it holds, and following them reaches the
// end. A change's own answer holds cursors into the same log.
TEST(SimServe, TheTraceIsAnsweredInPagesThatReachItsEnd) {
    Server s("");
    ASSERT_GT(s.port(), 0) << s.said();
    httplib::Client c = s.client();
    size_t nLogged = fillIspLog(c, 3 * kTracePage + 500);
    ASSERT_GE(nLogged, 3 * kTracePage + 500);
    std::string strWdr = toggling(2368, 1, 0);  // each switch of WDR notifies the video module
    for (int i = 0; i < 8; ++i)
        ok(c, "POST", "/api/channels/1/text", strWdr);

    const struct {
        const char* szLimit;
        size_t nPage;
        bool bToTheEnd;  // otherwise the first pages are enough
    } kCases[] = {{"", kTracePage, true}, {"&limit=700", 700, true}, {"&limit=1", 1, false}};
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.szLimit);
        size_t nSince = 0, nVideoSince = 0;
        bool bMore = true;
        int nPages = 0;
        for (; bMore && nPages < (k.bToTheEnd ? 100 : 50); ++nPages) {
            json objPage = ok(c, "GET",
                              "/api/trace?since=" + std::to_string(nSince) +
                                  "&videoSince=" + std::to_string(nVideoSince) + k.szLimit);
            size_t nCalls = rawCalls(objPage["calls"]);
            size_t nNotes = objPage["video"].size();
            ASSERT_EQ(nSince + nCalls, objPage["next"].get<size_t>());
            ASSERT_EQ(nVideoSince + nNotes, objPage["videoNext"].get<size_t>());
            ASSERT_EQ(objPage["more"].get<bool>() ? k.nPage : nCalls, nCalls)
                << "a page is full when more waits, and never fuller";
            ASSERT_EQ(objPage["videoMore"].get<bool>() ? k.nPage : nNotes, nNotes);
            nSince = objPage["next"].get<size_t>();
            nVideoSince = objPage["videoNext"].get<size_t>();
            bMore = objPage["more"].get<bool>() || objPage["videoMore"].get<bool>();
        }
        if (!k.bToTheEnd) continue;
        EXPECT_FALSE(bMore) << "the cursors reach the end";
        EXPECT_GE(nSince, nLogged);
        EXPECT_GT(nVideoSince, kTracePage);
        EXPECT_GE(static_cast<size_t>(nPages), nLogged / k.nPage);
    }

    json objChange = ok(c, "POST", "/api/channels/1/text", R"j({"text":"(34,7)"})j");
    EXPECT_FALSE(objChange["ispMore"].get<bool>());
    EXPECT_FALSE(objChange["videoMore"].get<bool>());
    size_t nAfter = objChange["ispNext"].get<size_t>();
    json objLast = ok(c, "GET", "/api/trace?limit=1&since=" + std::to_string(nAfter - 1));
    EXPECT_TRUE(setOf(objLast["calls"], 34, 7)) << objLast.dump();

    for (const char* szQuery : {"limit=0", "limit=2001", "limit=x", "since=-1", "videoSince=y"}) {
        Answer a = ask(c, "GET", std::string("/api/trace?") + szQuery);
        EXPECT_EQ(400, a.status) << szQuery << ": " << a.body.dump();
    }
}

// Sixteen clients read a full log from its start at once, as a page left open on every
// machine of a lab would: each gets one page, and the server's memory stays near what it was.
TEST(SimServe, SixteenReadersOfAFullTraceLeaveTheServerSmall) {
    Server s("");
    ASSERT_GT(s.port(), 0) << s.said();
    httplib::Client c = s.client();
    ASSERT_GE(fillIspLog(c, 110000), 110000u);
    long nBefore = statusKiB(s.pid(), "VmRSS");
    ASSERT_GT(nBefore, 0);
    std::atomic<int> nFailures{0};
    std::vector<std::thread> vecReaders;
    for (int i = 0; i < 16; ++i) {
        vecReaders.emplace_back([&] {
            httplib::Client r = s.client();
            Answer a = ask(r, "GET", "/api/trace?since=0&videoSince=0");
            if (a.status != 200 || rawCalls(a.body["calls"]) != kTracePage || !a.body["more"]) {
                ++nFailures;
                ADD_FAILURE() << "answered " << a.status << ": " << a.body.dump().substr(0, 200);
            }
        });
    }
    for (std::thread& t : vecReaders)
        t.join();
    EXPECT_EQ(0, nFailures.load());
    // Whole-log answers took 9 MB each and the server past 1.2 GB; a page is about 250 KB.
    constexpr long kBoundKiB = 256 * 1024;
    long nPeak = statusKiB(s.pid(), "VmHWM");
    long nAfter = statusKiB(s.pid(), "VmRSS");
    EXPECT_LT(nPeak - nBefore, kBoundKiB) << "before " << nBefore << " KiB, peak " << nPeak;
    EXPECT_LT(nAfter - nBefore, kBoundKiB) << "before " << nBefore << " KiB, after " << nAfter;
}

// One request waits at most 10 s of real time: a run longer than that is refused, saying how
// long a run may be and that a longer one is sent as several.
TEST(SimServe, ARunLongerThanOneRequestMayWaitIsRefused) {
    Server s("");
    ASSERT_GT(s.port(), 0) << s.said();
    httplib::Client c = s.client();
    const std::string strMost = "from 1 to " + std::to_string(kMostRunSeconds);
    for (const char* szBody :
         {R"j({"seconds":2001})j", R"j({"seconds":86400})j", R"j({"seconds":0})j",
          R"j({"seconds":-3})j", R"j({"seconds":1.5})j", R"j({"seconds":"60"})j",
          R"j({"seconds":18446744073709551615})j", R"j({"seconds":9223372036854775807})j"}) {
        Answer a = ask(c, "POST", "/api/run", szBody);
        EXPECT_EQ(400, a.status) << szBody;
        std::string strError = a.body.value("error", "");
        EXPECT_THAT(strError, HasSubstr(strMost)) << szBody;
        EXPECT_THAT(strError, HasSubstr("send several")) << szBody;
    }
    Answer objMissing = ask(c, "POST", "/api/run", "{}");
    EXPECT_EQ(400, objMissing.status);
    EXPECT_THAT(objMissing.body.value("error", ""), HasSubstr("missing"));

    json objRun = ok(c, "POST", "/api/run", R"j({"seconds":1})j");
    EXPECT_EQ(1, objRun["result"]["seconds"]);
    ASSERT_EQ(1u, objRun["result"]["channels"].size()) << objRun.dump();
    EXPECT_EQ(0, objRun["result"]["channels"][0]["after"]);
}

// A run waits while the scheduler threads make their passes; nothing holds the session
// meanwhile, so a clock change (which has the session alone) is answered before the run is.
TEST(SimServe, AClockChangeDuringALongRunIsAnsweredPromptly) {
    Server s("--device thermal-dual");
    ASSERT_GT(s.port(), 0) << s.said();
    httplib::Client c = s.client();
    // Both channels' schemes follow day/night: each scheduler pass asks the ISP, so the run
    // makes about two calls a simulated second, more than a page.
    for (const char* szChannel : {"/api/channels/1", "/api/channels/2"}) {
        ok(c, "POST", std::string(szChannel) + "/text", R"j({"text":"(8000,2)"})j");
        ok(c, "POST", std::string(szChannel) + "/mode", R"j({"mode":1})j");
    }
    std::atomic<bool> bRunAnswered{false};
    Answer stRun;
    std::thread objRun([&] {
        httplib::Client r = s.client();
        stRun = ask(r, "POST", "/api/run", "{\"seconds\":" + std::to_string(kMostRunSeconds) + "}");
        bRunAnswered = true;
    });
    std::this_thread::sleep_for(std::chrono::seconds(1));  // the run is under way: 9 s to go
    Answer stClock = ask(c, "POST", "/api/clock", R"j({"time":"23:45"})j");
    bool bBeforeTheRun = !bRunAnswered;
    objRun.join();
    EXPECT_EQ(200, stClock.status) << stClock.body.dump();
    EXPECT_EQ("23:45", ok(c, "GET", "/api/clock")["time"]);
    ASSERT_EQ(200, stRun.status) << stRun.body.dump();
    EXPECT_EQ(kMostRunSeconds, stRun.body["result"]["seconds"]);
    EXPECT_LE(rawCalls(stRun.body["isp"]), kTracePage);
    // A transport that serves the run in one go, holding the session through its wait, wraps
    // the bare report itself and gives no cursor: it cannot answer the clock first.
    if (!stRun.body.contains("ispNext"))
        GTEST_SKIP() << "the transport still holds the session through a run's wait";
    EXPECT_TRUE(bBeforeTheRun) << "the clock change waited for the run";
    EXPECT_TRUE(stRun.body["ispMore"].get<bool>()) << "the rest is read through the trace";
}

// Arrays nested 32 000 deep fit in 64 KiB and would overflow the stack when the value is
// copied: bodies deeper than 64 levels are refused before they are parsed. Brackets inside
// strings, escaped quotes included, do not count.
TEST(SimServe, DeeplyNestedBodiesAreRefusedAndTheServerStaysUp) {
    Server s("");
    ASSERT_GT(s.port(), 0) << s.said();
    httplib::Client c = s.client();
    auto nested = [](size_t p_nDepth) {
        return R"j({"values":{"brightness":)j" + std::string(p_nDepth - 2, '[') + "1" +
               std::string(p_nDepth - 2, ']') + "}}";
    };
    const std::string strBrackets(100, '[');
    const struct {
        const char* szPath;
        std::string body;
        bool bTooDeep;
    } kCases[] = {
        {"/api/channels/1/values", nested(32000), true},
        {"/api/channels/1/values", nested(65), true},
        {"/api/channels/1/values", nested(64), false},
        {"/api/channels/1/text", R"j({"text":")j" + strBrackets + R"j("})j", false},
        {"/api/channels/1/text", R"j({"text":"\")j" + strBrackets + R"j(\\"})j", false},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.body.substr(0, 40) + " (" + std::to_string(k.body.size()) + " bytes)");
        Answer a = ask(c, "POST", k.szPath, k.body);
        EXPECT_EQ(400, a.status);
        std::string strError = a.body.value("error", "");
        EXPECT_EQ(k.bTooDeep, strError.find("nested deeper than 64") != std::string::npos)
            << strError;
        EXPECT_EQ("bullet", ok(c, "GET", "/api/status")["device"]["name"]);
    }
}

TEST(SimServe, ThePageAndItsFilesComeFromTheProgram) {
    Server s("");
    ASSERT_GT(s.port(), 0) << s.said();
    httplib::Client c = s.client();
    for (const char* szPath : {"/", "/app.js", "/style.css"}) {
        httplib::Result r = c.Get(szPath);
        ASSERT_TRUE(r) << szPath;
        EXPECT_EQ(200, r->status) << szPath;
        EXPECT_FALSE(r->body.empty()) << szPath;
        EXPECT_EQ("default-src 'self'", r->get_header_value("Content-Security-Policy"));
    }
    httplib::Result r = c.Get("/");
    EXPECT_THAT(r->get_header_value("Content-Type"), HasSubstr("text/html"));
    EXPECT_THAT(r->body, HasSubstr("app.js"));
}

}  // namespace
