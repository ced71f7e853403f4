// SPDX-License-Identifier: Apache-2.0
#include "http/Server.h"

#include <ifaddrs.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <shared_mutex>
#include <sstream>
#include <thread>

#include "ExitStatus.h"
#include "IaSim.h"
#include "OnvifService.h"
#include "http/AccessLog.h"
#include "http/Auth.h"
#include "http/Body.h"
#include "http/Delays.h"
#include "http/Routes.h"
#include "http/Transport.h"
#include "http/WebAssets.h"
#include "ops/Operations.h"
#include "session/Interruption.h"
#include "session/Output.h"
#include "session/Words.h"

namespace {

// Upper bound on a certificate or key file. readPem refuses a larger file with "is not a PEM
// file", whatever it holds.
constexpr size_t kMaxPemBytes = 64 * 1024;
// Upper bound for --request-deadline and --idle-timeout. secondsArg passes 1 and this value to
// simfmt::parseNumber as the accepted range.
constexpr unsigned kMaxSeconds = 3600;
// Upper bound for the port in --listen. The lower bound is 0, which the header describes as any
// free port.
constexpr long long kMaxPort = 65535;
// How often run checks simsig::interruption, so a signal is noticed within about this long.
constexpr auto kInterruptPoll = std::chrono::milliseconds(50);
// In serveOnvif this status is the one that makes the answer carry a Digest realm and opaque, so
// it goes out as a challenge.
constexpr int kUnauthorized = 401;

// The ONVIF services answer at these paths; each takes every operation.
bool isOnvifPath(const std::string& p_strPath) {
    return p_strPath == luxtune::onvif::kDevicePath || p_strPath == luxtune::onvif::kMediaPath ||
           p_strPath == luxtune::onvif::kImagingPath;
}

// Lowercases through unsigned char, so bytes above 127 never reach tolower as negative values.
// Every Host and Origin comparison here is made on this form.
std::string lower(std::string p_strText) {
    for (char& c : p_strText)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return p_strText;
}

bool isLoopback(const std::string& p_strAddress) {
    return p_strAddress == "127.0.0.1" || p_strAddress == "::1";
}

std::string urlHost(const std::string& p_strAddress) {
    return p_strAddress.find(':') == std::string::npos ? p_strAddress : "[" + p_strAddress + "]";
}

// "/" looks up index.html. Any other path loses its leading slash, so "/app.js" looks up "app.js",
// by a linear scan of the embedded table.
const WebAsset* assetAt(const std::string& p_strPath) {
    std::string strName = p_strPath == "/" ? "index.html" : p_strPath.substr(1);
    for (size_t i = 0; i < kWebAssetCount; ++i)
        if (strName == kWebAssets[i].name) return &kWebAssets[i];
    return nullptr;
}

// Anything without one of these suffixes goes out as octet-stream, which the nosniff header keeps
// the browser from running as script.
const char* contentType(const std::string& p_strName) {
    auto endsWith = [&](const char* szEnd) {
        size_t n = strlen(szEnd);
        return p_strName.size() >= n && p_strName.compare(p_strName.size() - n, n, szEnd) == 0;
    };
    if (endsWith(".html")) return "text/html; charset=utf-8";
    if (endsWith(".js")) return "text/javascript; charset=utf-8";
    if (endsWith(".css")) return "text/css; charset=utf-8";
    return "application/octet-stream";
}

// handle and the deferred run answer both pass their answers through here; no-store keeps settings
// and readings out of caches.
http::Answer withCommonHeaders(http::Answer p_stAnswer) {
    p_stAnswer.headers.emplace_back("Cache-Control", "no-store");
    p_stAnswer.headers.emplace_back("X-Content-Type-Options", "nosniff");
    return p_stAnswer;
}

// An indent of -1 gives compact JSON. The replace handler writes invalid UTF-8 as U+FFFD instead
// of throwing.
http::Answer jsonAnswer(int p_nStatus, const Json& p_objBody) {
    http::Answer stAnswer;
    stAnswer.status = p_nStatus;
    // Texts from the device (a style, a log) may hold bytes that are not UTF-8.
    stAnswer.body = p_objBody.dump(-1, ' ', false, Json::error_handler_t::replace);
    return stAnswer;
}

// A path the API or the page could mean: no "." or ".." segment.
void checkPath(const std::string& p_strPath) {
    if (p_strPath.empty() || p_strPath[0] != '/')
        throw HttpError(400, "the path must start with /");
    size_t nStart = 1;
    // The `<=` makes the segment after the last slash get checked too, even an empty one. "/x/.."
    // yields "x" then ".." and is refused. "/" yields one empty segment and passes.
    while (nStart <= p_strPath.size()) {
        size_t nEnd = p_strPath.find('/', nStart);
        if (nEnd == std::string::npos) nEnd = p_strPath.size();
        std::string strSegment = p_strPath.substr(nStart, nEnd - nStart);
        if (strSegment == "." || strSegment == "..")
            throw HttpError(400, "'.' and '..' are not allowed in a path");
        nStart = nEnd + 1;
    }
}

// Every address of this machine, as a URL writes it.
std::vector<std::string> machineAddresses() {
    std::vector<std::string> vecAddresses;
    ifaddrs* pList = nullptr;
    // If the interface list cannot be read, the result is empty, and allowHosts then trusts only
    // the loopback names, the listen address and --allow-host names.
    if (getifaddrs(&pList) != 0) return vecAddresses;
    for (ifaddrs* p = pList; p; p = p->ifa_next) {
        if (!p->ifa_addr) continue;
        int nFamily = p->ifa_addr->sa_family;
        if (nFamily != AF_INET && nFamily != AF_INET6) continue;
        char szHost[NI_MAXHOST];
        // getnameinfo wants the exact sockaddr length for the family, not the size of the larger
        // struct.
        socklen_t nLen = nFamily == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
        if (getnameinfo(p->ifa_addr, nLen, szHost, sizeof szHost, nullptr, 0, NI_NUMERICHOST) != 0)
            continue;
        std::string strHost = szHost;
        size_t nScope = strHost.find('%');  // a link-local address's zone is not in a URL
        if (nScope != std::string::npos) strHost.erase(nScope);
        vecAddresses.push_back(urlHost(strHost));
    }
    freeifaddrs(pList);
    return vecAddresses;
}

// Reads the whole file in binary mode. It fails with a reason in p_strWhy when the file cannot be
// opened, when it is over kMaxPemBytes, or when no "-----BEGIN" marker appears anywhere; the
// content is not checked further here.
bool readPem(const std::string& p_strPath, std::string& p_strPem, std::string& p_strWhy) {
    std::ifstream objIn(p_strPath, std::ios::binary);
    if (!objIn) {
        p_strWhy = "cannot read " + p_strPath;
        return false;
    }
    std::ostringstream objText;
    objText << objIn.rdbuf();
    p_strPem = objText.str();
    if (p_strPem.size() > kMaxPemBytes || p_strPem.find("-----BEGIN") == std::string::npos) {
        p_strWhy = p_strPath + " is not a PEM file";
        return false;
    }
    return true;
}

// The http::Application the transport drives. screen runs on each request head before its body is
// read, handle runs on each whole request on a handler thread, and ended runs for each logged
// answer. run owns the listening lifecycle.
class SettingsServer : public http::Application {
  public:
    SettingsServer(SimCamera& p_objCamera, const ServeSettings& p_stSettings,
                   ServeGuard& p_objGuard, AccessLog& p_objLog)
        : m_objCamera(p_objCamera),
          m_stSettings(p_stSettings),
          m_objGuard(p_objGuard),
          m_objLog(p_objLog) {}
    int run(const http::Tls* p_pTls);

    std::unique_ptr<http::Answer> screen(http::Request& p_stHead) override;
    void handle(http::Exchange& p_objExchange) override;
    void ended(const http::Request& p_stRequest, int p_nStatus, size_t p_nBytes,
               std::chrono::steady_clock::duration p_dTook) override;

  private:
    void allowHosts();
    void checkHost(const http::Request& p_stHead) const;
    bool serveAsset(const http::Request& p_stReq, http::Answer& p_stAnswer) const;
    std::optional<http::Answer> serveApi(http::Exchange& p_objExchange);
    Json runRoute(const webapi::Route& p_stRoute, webapi::Call& p_stCall);
    void serveRun(http::Exchange& p_objExchange, webapi::Call& p_stCall);
    void waitForInterruption() const;
    bool serveOnvif(const http::Request& p_stReq, http::Answer& p_stAnswer);
    // The ONVIF services' sources: the running channels. With the session held alone.
    void refreshOnvifSources();

    SimCamera& m_objCamera;
    // A copy, so the settings outlive the caller's struct for as long as the server runs.
    ServeSettings m_stSettings;
    ServeGuard& m_objGuard;
    AccessLog& m_objLog;
    // m_nPort and m_nChannels are set in run before the server starts; afterwards the handler
    // threads only read them, so no lock guards them.
    int m_nPort = 0;
    int m_nChannels = 0;
    std::set<std::string> m_setHosts;  // Host values this server answers to
    // Requests share the camera; those that change the session itself have it alone.
    std::shared_mutex m_mtxCamera;
    ServeDelays m_objDelays;  // runs waiting for their answer
    // Created by the first refreshOnvifSources in run. Requests call it under the shared lock;
    // source changes happen under the exclusive one.
    std::unique_ptr<luxtune::onvif::Service> m_pOnvif;
};

// The users lambda keeps the raw UsersFile pointer, so the object behind it must outlive m_pOnvif.
// An unknown user gets a default-constructed Account.
luxtune::onvif::Options onvifOptions(SimCamera& p_objCamera, const ServeGuard& p_objGuard) {
    luxtune::onvif::Options stOptions;
    // Without a users file the services answer anyone, as the rest of the API does on loopback.
    if (const UsersFile* pUsers = p_objGuard.users()) {
        stOptions.users = [pUsers](const std::string& p_strUser) {
            const UserEntry* pEntry = pUsers->find(p_strUser);
            return pEntry ? luxtune::onvif::Account{true, pEntry->strOnvifPassword}
                          : luxtune::onvif::Account{};
        };
    }
    stOptions.manufacturer = "luxtune";
    stOptions.model = "luxtune-sim " + p_objCamera.device().strName;
    stOptions.firmwareVersion = LUXTUNE_VERSION;
    stOptions.serialNumber = "SIM-0001";
    stOptions.hardwareId = p_objCamera.device().strName;
    stOptions.name = "luxtune-sim";
    return stOptions;
}

// One source per running channel: channel 2 becomes "VideoSource_2". Each source holds the address
// of running(nChannel), which is why sources are rebuilt after any kAlone route.
std::vector<luxtune::onvif::VideoSource> onvifSources(SimCamera& p_objCamera) {
    std::vector<luxtune::onvif::VideoSource> vecSources;
    for (int nChannel : p_objCamera.runningChannels())
        vecSources.push_back({"VideoSource_" + std::to_string(nChannel),
                              &p_objCamera.running(nChannel),
                              p_objCamera.thermalChannel(nChannel)});
    return vecSources;
}

// The first call builds the service with its options. Later calls only swap the sources, so the
// options are made once.
void SettingsServer::refreshOnvifSources() {
    if (!m_pOnvif) {
        m_pOnvif.reset(new luxtune::onvif::Service(onvifSources(m_objCamera),
                                                   onvifOptions(m_objCamera, m_objGuard)));
        return;
    }
    m_pOnvif->setSources(onvifSources(m_objCamera));
}

// A SOAP request: the same limits, Host checks and login limiter as the API; the services ask
// for credentials themselves (WS-Security, or HTTP Digest when the client offers it).
bool SettingsServer::serveOnvif(const http::Request& p_stReq, http::Answer& p_stAnswer) {
    // Returning false lets handle go on to the assets, then the API.
    if (!isOnvifPath(p_stReq.path)) return false;
    if (p_stReq.method != "POST") {
        p_stAnswer = jsonAnswer(405, {{"error", "ONVIF requests are POSTed"}});
        p_stAnswer.headers.emplace_back("Allow", "POST");
        return true;
    }
    // rfind at position 0 is a prefix test, so "application/soap+xml; charset=utf-8" passes.
    if (p_stReq.header("Content-Type").rfind("application/soap+xml", 0) != 0)
        throw HttpError(415, "send the body as application/soap+xml");
    luxtune::onvif::RequestFacts stFacts;
    stFacts.digestUser = p_stReq.user;
    // The Host used here has already passed checkHost in screen, so it is one of m_setHosts.
    stFacts.baseUrl =
        (m_stSettings.strTlsCert.empty() ? "http://" : "https://") + lower(p_stReq.header("Host"));
    luxtune::onvif::Response stResponse;
    if (p_stReq.body.empty() && p_stReq.user.empty() && m_objGuard.users()) {
        // A client that logs in with HTTP Digest may send its first request without the body
        // (curl --digest does): the challenge, not a fault of the missing XML.
        stResponse.status = kUnauthorized;
    } else {
        // ONVIF requests read alongside other shared holders and wait only for kAlone routes.
        std::shared_lock<std::shared_mutex> objShared(m_mtxCamera);
        stResponse = m_pOnvif->handle(p_stReq.body, stFacts);
    }
    // The failed login is reported to the guard, as the API's logins are.
    if (stResponse.failedLogin) m_objGuard.failedLogin(p_stReq);
    p_stAnswer = http::Answer::make(stResponse.status, std::move(stResponse.body),
                                    std::move(stResponse.contentType));
    if (stResponse.status == kUnauthorized) {
        p_stAnswer.digestRealm = kServeRealm;
        p_stAnswer.digestOpaque = ServeGuard::opaque();
    }
    return true;
}

// Each accepted Host is NAME:PORT. With port 8080 and address "::1" this adds "[::1]:8080".
// --allow-host names are added both bare and with the port; other names only with the port.
void SettingsServer::allowHosts() {
    std::string strPort = ":" + std::to_string(m_nPort);
    std::vector<std::string> vecNames = {"localhost", "127.0.0.1", "[::1]",
                                         lower(urlHost(m_stSettings.strAddress))};
    // Beyond loopback the Host must still name this machine: a rebound name never does.
    if (!isLoopback(m_stSettings.strAddress)) {
        for (const std::string& strAddress : machineAddresses())
            vecNames.push_back(lower(strAddress));
    }
    for (const std::string& strName : m_stSettings.vecAllowHosts) {
        m_setHosts.insert(lower(strName));
        vecNames.push_back(lower(strName));
    }
    for (const std::string& strName : vecNames)
        m_setHosts.insert(strName + strPort);
}

// A page from another site may send requests to the camera (its Host names that site: a
// rebound name) or post to it (its Origin names that site): both are refused.
void SettingsServer::checkHost(const http::Request& p_stHead) const {
    // A missing Host reads as "", which is never in the set, so the request gets 403.
    std::string strHost = lower(p_stHead.header("Host"));
    if (!m_setHosts.count(strHost)) throw HttpError(403, "unexpected Host '" + strHost + "'");
    std::string strOrigin = lower(p_stHead.header("Origin"));
    std::string strScheme = m_stSettings.strTlsCert.empty() ? "http://" : "https://";
    if (!strOrigin.empty() && strOrigin != strScheme + strHost)
        throw HttpError(403, "requests from '" + strOrigin + "' are not served");
}

// Returns a refusal, or null to let the body be read. Host comes first, then path, then the guard,
// which is told whether the path is an ONVIF service. An HttpError becomes a JSON error with its
// status.
std::unique_ptr<http::Answer> SettingsServer::screen(http::Request& p_stHead) {
    try {
        checkHost(p_stHead);
        checkPath(p_stHead.path);
        return m_objGuard.check(p_stHead, isOnvifPath(p_stHead.path));
    } catch (const HttpError& e) {
        return std::unique_ptr<http::Answer>(
            new http::Answer(jsonAnswer(e.status(), {{"error", e.what()}})));
    }
}

// /favicon.ico gets 204 for any method. Assets point staticBody into the embedded table, which the
// transport sends without copying.
bool SettingsServer::serveAsset(const http::Request& p_stReq, http::Answer& p_stAnswer) const {
    if (p_stReq.path == "/favicon.ico") {
        p_stAnswer =
            http::Answer::make(204, "", "");  // the page has no icon; browsers ask all the same
        return true;
    }
    const WebAsset* pAsset = assetAt(p_stReq.path);
    if (!pAsset) return false;
    // A method other than GET or HEAD on an asset path is refused with 405 rather than falling
    // through to the API routes.
    if (p_stReq.method != "GET" && p_stReq.method != "HEAD")
        throw HttpError(405, p_stReq.method + " is not allowed on " + p_stReq.path);
    p_stAnswer.staticBody = pAsset->data;
    p_stAnswer.staticSize = pAsset->size;
    p_stAnswer.contentType = contentType(pAsset->name);
    p_stAnswer.headers.emplace_back("Content-Security-Policy", "default-src 'self'");
    return true;
}

Json SettingsServer::runRoute(const webapi::Route& p_stRoute, webapi::Call& p_stCall) {
    // kAlone takes the exclusive lock. stRefresh is declared after the lock, so its destructor
    // rebuilds the ONVIF sources before the lock is released, also when the handler throws.
    if (p_stRoute.access == webapi::Access::kAlone) {
        std::unique_lock<std::shared_mutex> objAlone(m_mtxCamera);
        struct Refresh {  // the channels may have changed, whatever the handler answered
            SettingsServer& server;
            ~Refresh() { server.refreshOnvifSources(); }
        } stRefresh{*this};
        return p_stRoute.handler(p_stCall);
    }
    std::shared_lock<std::shared_mutex> objShared(m_mtxCamera);
    return p_stRoute.handler(p_stCall);
}

// A run lets the scheduler threads work for a while: the session is shared only to note where
// things stand and to report, and the connection waits for its answer holding nothing.
void SettingsServer::serveRun(http::Exchange& p_objExchange, webapi::Call& p_stCall) {
    // The plan is made outside any lock. defer marks the request as handed over, so the handler
    // thread does not answer it with 500. A wait of 1.5 becomes 1500 ms in steady_clock ticks.
    webapi::RunPlan stPlan = webapi::planRun(p_stCall);
    webapi::RunInProgress stRun;
    {
        std::shared_lock<std::shared_mutex> objShared(m_mtxCamera);
        stRun = webapi::startRun(m_objCamera, stPlan);
    }
    std::function<void(http::Answer)> fnAnswer = p_objExchange.defer();
    auto dWait = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(stPlan.wait));
    // The closure copies stRun and fnAnswer, takes the shared lock only to finish the run, and
    // answers through fnAnswer. If the server's stop has already answered, that answer is dropped.
    m_objDelays.after(dWait, [this, stRun, fnAnswer] {
        Json objAnswer;
        {
            std::shared_lock<std::shared_mutex> objShared(m_mtxCamera);
            objAnswer = webapi::finishRun(m_objCamera, stRun);
        }
        fnAnswer(withCommonHeaders(jsonAnswer(200, objAnswer)));
    });
}

// The route's answer, or none when the route answers later (a run).
std::optional<http::Answer> SettingsServer::serveApi(http::Exchange& p_objExchange) {
    // Routes are tried in order, and the first one matching both path and method wins. Paths that
    // match under other methods collect into Allow: GET and PUT routes asked with POST give 405
    // with "GET, PUT". No matching path gives 404.
    const http::Request& stReq = p_objExchange.request();
    std::string strAllowed;
    std::vector<std::string> vecArgs;
    for (const webapi::Route& stRoute : webapi::routes()) {
        if (!stRoute.matches(stReq.path, vecArgs)) continue;
        if (stReq.method != stRoute.method) {
            strAllowed += (strAllowed.empty() ? "" : ", ") + std::string(stRoute.method);
            continue;
        }
        // An empty body skips the check, so a GET without Content-Type passes.
        if (!stReq.body.empty() && stReq.header("Content-Type").rfind("application/json", 0) != 0)
            throw HttpError(415, "send the body as application/json");
        webapi::Call stCall{m_objCamera, m_nChannels, vecArgs, stReq.body, stReq.query};
        if (stRoute.access != webapi::Access::kRun)
            return jsonAnswer(200, runRoute(stRoute, stCall));
        serveRun(p_objExchange, stCall);
        return std::nullopt;
    }
    if (strAllowed.empty()) throw HttpError(404, "no such path: " + stReq.path);
    http::Answer stAnswer = jsonAnswer(405, {{"error", stReq.method + " is not allowed on " +
                                                           stReq.path + "; use " + strAllowed}});
    stAnswer.headers.emplace_back("Allow", strAllowed);
    return stAnswer;
}

void SettingsServer::handle(http::Exchange& p_objExchange) {
    const http::Request& stReq = p_objExchange.request();
    // Starts as an empty answer so serveOnvif and serveAsset can fill it in place. It becomes
    // nullopt only for a deferred run, and then nothing is answered here.
    std::optional<http::Answer> optAnswer = http::Answer();
    try {
        if (!serveOnvif(stReq, *optAnswer) && !serveAsset(stReq, *optAnswer))
            optAnswer = serveApi(p_objExchange);
    } catch (const HttpError& e) {
        // The exceptions map to statuses: HttpError keeps its own, RequestError gives 400, and
        // anything else gives 500 with its message.
        optAnswer = jsonAnswer(e.status(), {{"error", e.what()}});
    } catch (const RequestError& e) {
        optAnswer = jsonAnswer(400, {{"error", e.what()}});
    } catch (const std::exception& e) {
        optAnswer = jsonAnswer(500, {{"error", e.what()}});
    }
    if (optAnswer) p_objExchange.answer(withCommonHeaders(std::move(*optAnswer)));
}

void SettingsServer::ended(const http::Request& p_stRequest, int p_nStatus, size_t p_nBytes,
                           std::chrono::steady_clock::duration p_dTook) {
    // The user comes from the request as the transport filled it; it is empty when no login was
    // given.
    m_objLog.line(p_stRequest, p_stRequest.user, p_nStatus, p_nBytes, p_dTook);
}

void SettingsServer::waitForInterruption() const {
    while (!simsig::interruption())
        std::this_thread::sleep_for(kInterruptPoll);
}

// The server listens first, so a port of 0 is resolved to the real port before allowHosts builds
// Host names from it. If listen fails, start is skipped and the message shows the port from the
// settings.
int SettingsServer::run(const http::Tls* p_pTls) {
    http::Limits stLimits;
    stLimits.requestDeadline = m_stSettings.nRequestDeadline;
    stLimits.idleTimeout = m_stSettings.nIdleTimeout;
    http::Server objServer(*this, stLimits);
    std::string strWhy;
    bool bListening = objServer.listen(m_stSettings.strAddress, m_stSettings.nPort, strWhy);
    if (bListening) {
        // Known before the first request: the workers only ever read them.
        m_nPort = objServer.port();
        m_nChannels = static_cast<int>(m_objCamera.modules().size());
        allowHosts();
        refreshOnvifSources();
    }
    if (!bListening || !objServer.start(p_pTls, strWhy)) {
        fprintf(stderr, "error: cannot serve on %s:%d: %s\n", m_stSettings.strAddress.c_str(),
                m_stSettings.nPort, strWhy.c_str());
        return kExitError;
    }
    fprintf(simout::answers(), "serving %s://%s:%d/\n", p_pTls ? "https" : "http",
            urlHost(m_stSettings.strAddress).c_str(), m_nPort);
    simout::flushAnswers();
    waitForInterruption();
    m_objDelays.stop();  // a run still waiting is answered by the server's stop
    objServer.stop();
    // The exit status adds whatever simsig::interruption() returns to kExitSignal.
    return kExitSignal + simsig::interruption();
}

// Advances i past the value, so the caller's loop continues after it. A flag given last with no
// value throws, and the number must lie between 1 and kMaxSeconds.
unsigned secondsArg(const std::vector<std::string>& p_vecArgs, size_t& i, const char* p_szName) {
    if (i + 1 == p_vecArgs.size()) throw RequestError(std::string(p_szName) + " wants a number");
    return static_cast<unsigned>(simfmt::parseNumber(p_vecArgs[++i], 1, kMaxSeconds));
}

// The next word is taken as the value even when it starts with "--".
std::string valueArg(const std::vector<std::string>& p_vecArgs, size_t& i, const char* p_szName) {
    if (i + 1 == p_vecArgs.size()) throw RequestError(std::string(p_szName) + " wants a value");
    return p_vecArgs[++i];
}

void parseListen(const std::string& p_strListen, ServeSettings& p_stSettings) {
    // Splitting at the last colon handles IPv6: "[::1]:8080" gives "[::1]" and port 8080. ":8080"
    // has its colon at 0 and is refused.
    size_t nColon = p_strListen.rfind(':');
    if (nColon == std::string::npos || nColon == 0)
        throw RequestError("--listen wants ADDR:PORT, such as 127.0.0.1:8080");
    std::string strAddress = p_strListen.substr(0, nColon);
    // The size check leaves "[]" alone rather than turning it into an empty address.
    if (strAddress.size() > 2 && strAddress.front() == '[' && strAddress.back() == ']')
        strAddress = strAddress.substr(1, strAddress.size() - 2);
    p_stSettings.strAddress = strAddress == "localhost" ? "127.0.0.1" : strAddress;
    p_stSettings.nPort =
        static_cast<int>(simfmt::parseNumber(p_strListen.substr(nColon + 1), 0, kMaxPort));
}

// Beyond loopback every request must say who it is: no users file, no server.
bool safeToServe(const ServeSettings& p_stSettings) {
    // Loopback, or a users file named, is enough to serve; otherwise the function explains on
    // stderr and serve returns kExitOptions.
    if (isLoopback(p_stSettings.strAddress) || !p_stSettings.strUsers.empty()) return true;
    fprintf(stderr,
            "error: serving beyond this machine on %s needs a users file: make one with "
            "`luxtune-sim passwd FILE USER`, then serve --users FILE\n",
            p_stSettings.strAddress.c_str());
    return false;
}

}  // namespace

// A repeated option overwrites the earlier value, except --allow-host, which accumulates. Any
// unknown word throws the usage text.
ServeSettings parseServeArgs(const std::vector<std::string>& p_vecArgs) {
    ServeSettings stSettings;
    for (size_t i = 0; i < p_vecArgs.size(); ++i) {
        const std::string& strWord = p_vecArgs[i];
        if (strWord == "--listen") {
            parseListen(valueArg(p_vecArgs, i, "--listen"), stSettings);
        } else if (strWord == "--users") {
            stSettings.strUsers = valueArg(p_vecArgs, i, "--users");
        } else if (strWord == "--tls-cert") {
            stSettings.strTlsCert = valueArg(p_vecArgs, i, "--tls-cert");
        } else if (strWord == "--tls-key") {
            stSettings.strTlsKey = valueArg(p_vecArgs, i, "--tls-key");
        } else if (strWord == "--access-log") {
            stSettings.strAccessLog = valueArg(p_vecArgs, i, "--access-log");
        } else if (strWord == "--allow-host") {
            stSettings.vecAllowHosts.push_back(valueArg(p_vecArgs, i, "--allow-host"));
        } else if (strWord == "--request-deadline") {
            stSettings.nRequestDeadline = secondsArg(p_vecArgs, i, "--request-deadline");
        } else if (strWord == "--idle-timeout") {
            stSettings.nIdleTimeout = secondsArg(p_vecArgs, i, "--idle-timeout");
        } else {
            throw RequestError(
                "usage: serve [--listen ADDR:PORT] [--users FILE] [--tls-cert FILE "
                "--tls-key FILE] [--access-log FILE|-] [--allow-host NAME] "
                "[--request-deadline S] [--idle-timeout S]");
        }
    }
    // The cert and key must be given together: exactly one of them is an error.
    if (stSettings.strTlsCert.empty() != stSettings.strTlsKey.empty())
        throw RequestError("--tls-cert and --tls-key go together");
    return stSettings;
}

// The steps run in order: safety, guard, PEM files, access log. Each failure leaves its reason in
// strWhy. A missing cert makes readPem say "cannot read FILE", the key read is skipped, the guard
// is reset, the log is never opened, and that reason is printed with kExitOptions.
int serve(SimCamera& p_objCamera, const ServeSettings& p_stSettings) {
    if (!safeToServe(p_stSettings)) return kExitOptions;
    std::string strWhy;
    std::unique_ptr<ServeGuard> pGuard = ServeGuard::make(p_stSettings.strUsers, strWhy);
    http::Tls stTls;
    bool bTls = !p_stSettings.strTlsCert.empty();
    if (pGuard && bTls &&
        (!readPem(p_stSettings.strTlsCert, stTls.strCertPem, strWhy) ||
         !readPem(p_stSettings.strTlsKey, stTls.strKeyPem, strWhy)))
        pGuard.reset();
    std::unique_ptr<AccessLog> pLog =
        pGuard ? AccessLog::open(p_stSettings.strAccessLog, strWhy) : nullptr;
    if (!pLog) {
        fprintf(stderr, "error: %s\n", strWhy.c_str());
        return kExitOptions;
    }
    // The page changes values as the engineer picks them; one out of range is refused, not sent.
    p_objCamera.setStrict(true);
    // The channels are started before the server, so run's first refreshOnvifSources finds the
    // running channels.
    webapi::startChannels(p_objCamera);
    SettingsServer objServer(p_objCamera, p_stSettings, *pGuard, *pLog);
    // stTls lives in this frame, so the pointer stays valid for the whole of run.
    return objServer.run(bTls ? &stTls : nullptr);
}
