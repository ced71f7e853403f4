/*
 * Serves the simulated camera over HTTP: embedded web assets for a page, and a JSON API taken from
 * webapi::routes(). serve() makes values strict and starts the channels. SettingsServer::run then
 * binds, widens the listen backlog and blocks in listen_after_bind while a watcher thread stops
 * the server on a signal. Each request goes through handle: the Host and Origin check, the path
 * check, then an asset or an API route, with every error becoming a JSON {"error"} body and a
 * status. Routes share the camera under a shared_mutex, and routes marked kAlone or kAloneChange
 * lock it exclusively.
 */
#include "SimServe.h"

#include <httplib.h>
#include <sys/socket.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <thread>

#include "IaSim.h"
#include "ServeBody.h"
#include "ServeRoutes.h"
#include "SimFormat.h"
#include "SimOps.h"
#include "SimOutput.h"
#include "SimShell.h"
#include "SimSignals.h"
#include "WebAssets.h"

namespace {

// Given to set_payload_max_length; the library answers a larger body itself, and the error handler
// words that as a 413 through libraryError.
constexpr size_t kMaxBody = 64 * 1024;  // the largest request body: a long pair text fits
constexpr size_t kThreads = 16;         // a browser keeps six connections, a script a few more
constexpr int kBacklog = 128;           // connections waiting to be accepted

// Lowers bytes one at a time. The cast to unsigned char keeps bytes above 127 from reaching
// tolower as negative values.
std::string lower(std::string p_strText) {
    for (char& c : p_strText)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return p_strText;
}

bool isLoopback(const std::string& p_strAddress) {
    return p_strAddress == "127.0.0.1" || p_strAddress == "::1" || p_strAddress == "localhost";
}

// An address holding ':' is IPv6 and needs brackets in a URL or Host: "::1" becomes "[::1]", read
// as "[::1]:8080".
std::string urlHost(const std::string& p_strAddress) {
    return p_strAddress.find(':') == std::string::npos ? p_strAddress : "[" + p_strAddress + "]";
}

// "/" means index.html. Otherwise the leading '/' is dropped and the rest must equal an asset name
// exactly. A null result sends the request on to the API.
const WebAsset* assetAt(const std::string& p_strPath) {
    std::string strName = p_strPath == "/" ? "index.html" : p_strPath.substr(1);
    for (size_t i = 0; i < kWebAssetCount; ++i)
        if (strName == kWebAssets[i].name) return &kWebAssets[i];
    return nullptr;
}

// An unknown extension gets octet-stream; the default nosniff header keeps browsers from guessing
// another type.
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

// Called only for responses the library produced with an empty body; it turns the library's status
// into a readable reason.
std::string libraryError(int p_nStatus) {
    switch (p_nStatus) {
        case 413:
            return "the body is larger than " + std::to_string(kMaxBody) + " bytes";
        case 414:
            return "the path is too long";
        case 404:
            return "no such path";
        case 400:
            // What curl -X POST without -d sends: no length and no chunks.
            return "the request could not be read (HTTP 400): malformed, or a POST without a "
                   "length (send {} as its body)";
        default:
            return "the request could not be read (HTTP " + std::to_string(p_nStatus) + ")";
    }
}

// Compact output. replace swaps invalid UTF-8 for U+FFFD instead of letting dump throw.
void answerJson(httplib::Response& p_objRes, int p_nStatus, const Json& p_objBody) {
    p_objRes.status = p_nStatus;
    // Texts from the device (a style, a log) may hold bytes that are not UTF-8.
    p_objRes.set_content(p_objBody.dump(-1, ' ', false, Json::error_handler_t::replace),
                         "application/json");
}

// A path the API or the page could mean: no "." or ".." segment, no empty one.
void checkPath(const std::string& p_strPath) {
    if (p_strPath.empty() || p_strPath[0] != '/')
        throw HttpError(400, "the path must start with /");
    // Walks the segments between slashes. nStart <= size lets the segment after the last '/' be
    // visited. For "/x/..", the first segment is "x"; then nEnd is npos, so the segment runs to
    // the end, gives "..", and the call throws.
    size_t nStart = 1;
    while (nStart <= p_strPath.size()) {
        size_t nEnd = p_strPath.find('/', nStart);
        if (nEnd == std::string::npos) nEnd = p_strPath.size();
        std::string strSegment = p_strPath.substr(nStart, nEnd - nStart);
        if (strSegment == "." || strSegment == "..")
            throw HttpError(400, "'.' and '..' are not allowed in a path");
        nStart = nEnd + 1;
    }
}

// Holds one serve session: the httplib server, the lock around the camera, and the port, channel
// count and listening socket that run fills in before requests are accepted.
class SettingsServer {
  public:
    SettingsServer(SimCamera& p_objCamera, const ServeSettings& p_stSettings)
        : m_objCamera(p_objCamera), m_stSettings(p_stSettings) {}
    int run();

  private:
    void handle(const httplib::Request& p_objReq, httplib::Response& p_objRes);
    void checkOrigin(const httplib::Request& p_objReq) const;
    bool serveAsset(const httplib::Request& p_objReq, httplib::Response& p_objRes) const;
    void serveApi(const httplib::Request& p_objReq, httplib::Response& p_objRes);
    Json runRoute(const webapi::Route& p_stRoute, webapi::Call& p_stCall);
    void configure();

    SimCamera& m_objCamera;
    ServeSettings m_stSettings;
    int m_nPort = 0;
    int m_nChannels = 0;
    // Set by the socket-options callback during bind, so run can listen again with kBacklog; it
    // stays -1 if the callback never ran.
    int m_nListening = -1;  // the listening socket
    // Requests share the camera; those that change the session itself have it alone.
    std::shared_mutex m_mtxCamera;
    httplib::Server m_objServer;
};

// A page from another site may send requests to a camera on loopback (its Host names that
// site: a rebound name) or post to it (its Origin names that site): both are refused.
void SettingsServer::checkOrigin(const httplib::Request& p_objReq) const {
    std::string strHost = lower(p_objReq.get_header_value("Host"));
    std::string strPort = ":" + std::to_string(m_nPort);
    bool bOpen = m_stSettings.strAddress == "0.0.0.0" || m_stSettings.strAddress == "::";
    bool bKnown = strHost == "localhost" + strPort || strHost == "127.0.0.1" + strPort ||
                  strHost == "[::1]" + strPort ||
                  strHost == lower(urlHost(m_stSettings.strAddress)) + strPort;
    if (!bOpen && !bKnown) throw HttpError(403, "unexpected Host '" + strHost + "'");
    std::string strOrigin = lower(p_objReq.get_header_value("Origin"));
    if (!strOrigin.empty() && strOrigin != "http://" + strHost)
        throw HttpError(403, "requests from '" + strOrigin + "' are not served");
}

bool SettingsServer::serveAsset(const httplib::Request& p_objReq,
                                httplib::Response& p_objRes) const {
    // Handled before the asset lookup, so any method on it gets 204 with no body.
    if (p_objReq.path == "/favicon.ico") {
        p_objRes.status = 204;  // the page has no icon; browsers ask all the same
        return true;
    }
    const WebAsset* pAsset = assetAt(p_objReq.path);
    if (!pAsset) return false;
    // Methods other than GET and HEAD on an asset path get 405 and are not passed on to the API.
    if (p_objReq.method != "GET" && p_objReq.method != "HEAD")
        throw HttpError(405, p_objReq.method + " is not allowed on " + p_objReq.path);
    p_objRes.set_content(reinterpret_cast<const char*>(pAsset->data), pAsset->size,
                         contentType(pAsset->name));
    p_objRes.set_header("Content-Security-Policy", "default-src 'self'");
    return true;
}

Json SettingsServer::runRoute(const webapi::Route& p_stRoute, webapi::Call& p_stCall) {
    using webapi::Access;
    // Exactly one of the two deferred locks is taken. It is released on return, including when the
    // handler throws.
    bool bAlone = p_stRoute.access == Access::kAlone || p_stRoute.access == Access::kAloneChange;
    std::shared_lock<std::shared_mutex> objShared(m_mtxCamera, std::defer_lock);
    std::unique_lock<std::shared_mutex> objAlone(m_mtxCamera, std::defer_lock);
    bAlone ? objAlone.lock() : objShared.lock();
    // These routes answer with the handler's result as it is; every other access kind is wrapped
    // in an envelope.
    if (p_stRoute.access == Access::kRead || p_stRoute.access == Access::kAlone)
        return p_stRoute.handler(p_stCall);
    // Positions in the ISP call log and the video notifications before the handler runs; the
    // envelope carries what was added after them.
    size_t nIsp = iasim::callsLogged();
    size_t nVideo = m_objCamera.video().notifications().size();
    Json objEnvelope;
    objEnvelope["result"] = p_stRoute.handler(p_stCall);
    objEnvelope["isp"] = simops::ispTraceSince(nIsp).calls;
    objEnvelope["video"] = simops::videoTraceSince(m_objCamera, nVideo).notifications;
    return objEnvelope;
}

void SettingsServer::serveApi(const httplib::Request& p_objReq, httplib::Response& p_objRes) {
    std::string strAllowed;
    std::vector<std::string> vecArgs;
    // Routes are tried in order, and the first that matches both path and method runs. A route
    // that matches the path but not the method only adds its method to strAllowed. For example, a
    // PUT on a path with GET and POST routes gets 405 with "Allow: GET, POST".
    for (const webapi::Route& stRoute : webapi::routes()) {
        if (!stRoute.matches(p_objReq.path, vecArgs)) continue;
        if (p_objReq.method != stRoute.method) {
            strAllowed += (strAllowed.empty() ? "" : ", ") + std::string(stRoute.method);
            continue;
        }
        // An empty body needs no Content-Type. The rfind(..., 0) call is a prefix test, so
        // "application/json; charset=utf-8" passes.
        if (!p_objReq.body.empty() &&
            p_objReq.get_header_value("Content-Type").rfind("application/json", 0) != 0)
            throw HttpError(415, "send the body as application/json");
        webapi::Call stCall{m_objCamera, m_nChannels, vecArgs, p_objReq.body, p_objReq.params};
        answerJson(p_objRes, 200, runRoute(stRoute, stCall));
        return;
    }
    // No route matched the path at all. Otherwise the Allow header is set before the throw, and
    // answerJson leaves it in place.
    if (strAllowed.empty()) throw HttpError(404, "no such path: " + p_objReq.path);
    p_objRes.set_header("Allow", strAllowed);
    throw HttpError(
        405, p_objReq.method + " is not allowed on " + p_objReq.path + "; use " + strAllowed);
}

// The origin and path checks run before any asset or route is touched. HttpError keeps its own
// status, CommandError becomes 400, and anything else becomes 500.
void SettingsServer::handle(const httplib::Request& p_objReq, httplib::Response& p_objRes) {
    try {
        checkOrigin(p_objReq);
        checkPath(p_objReq.path);
        if (!serveAsset(p_objReq, p_objRes)) serveApi(p_objReq, p_objRes);
    } catch (const HttpError& e) {
        answerJson(p_objRes, e.status(), {{"error", e.what()}});
    } catch (const CommandError& e) {
        answerJson(p_objRes, 400, {{"error", e.what()}});
    } catch (const std::exception& e) {
        answerJson(p_objRes, 500, {{"error", e.what()}});
    }
}

void SettingsServer::configure() {
    // Runs requests on kThreads workers; the library takes the pool it returns.
    m_objServer.new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
    m_objServer.set_payload_max_length(kMaxBody);
    m_objServer.set_keep_alive_max_count(1000);
    m_objServer.set_tcp_nodelay(true);  // answers are small: no waiting for an acknowledgement
    // Runs on the listening socket when bind creates it; keeping that socket lets run call listen
    // again with kBacklog.
    m_objServer.set_socket_options([this](socket_t nSocket) {
        httplib::default_socket_options(nSocket);
        m_nListening = nSocket;
    });
    auto fnHandle = [this](const httplib::Request& q, httplib::Response& r) { handle(q, r); };
    // Every method and path goes to handle, so routing is done by webapi::routes() and not by
    // httplib's patterns.
    m_objServer.Get(".*", fnHandle);
    m_objServer.Post(".*", fnHandle);
    m_objServer.Put(".*", fnHandle);
    m_objServer.Patch(".*", fnHandle);
    m_objServer.Delete(".*", fnHandle);
    m_objServer.Options(".*", fnHandle);
    // What the library answers on its own (an oversized body, a request it cannot read).
    m_objServer.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& r) {
            // A non-empty body means handle already answered; only the library's own empty
            // responses are filled in here.
            if (!r.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
            answerJson(r, r.status, Json{{"error", libraryError(r.status)}});
            return httplib::Server::HandlerResponse::Handled;
        }));
    // Sent with every response: nothing is cached, and declared types are not sniffed.
    m_objServer.set_default_headers(
        {{"Cache-Control", "no-store"}, {"X-Content-Type-Options", "nosniff"}});
}

int SettingsServer::run() {
    configure();
    // Port 0 asks the system for a free port and yields the port chosen. A fixed port yields
    // itself when bind succeeds and -1 when it fails.
    m_nPort = m_stSettings.nPort == 0 ? m_objServer.bind_to_any_port(m_stSettings.strAddress)
              : m_objServer.bind_to_port(m_stSettings.strAddress, m_stSettings.nPort)
                  ? m_stSettings.nPort
                  : -1;
    if (m_nPort <= 0) {
        fprintf(stderr, "error: cannot listen on %s:%d\n", m_stSettings.strAddress.c_str(),
                m_stSettings.nPort);
        return kExitError;
    }
    // The library listens with a backlog of 5: a browser opening its six connections at once
    // would see one wait a second for its connection to be retried.
    if (m_nListening >= 0) ::listen(m_nListening, kBacklog);
    // Counted once before serving; each Call receives this count.
    m_nChannels = static_cast<int>(m_objCamera.modules().size());
    fprintf(simout::answers(), "serving http://%s:%d/\n", urlHost(m_stSettings.strAddress).c_str(),
            m_nPort);
    simout::flushAnswers();
    std::atomic<bool> bDone{false};
    // listen_after_bind blocks this thread, so the watcher polls every 50 ms and calls stop on a
    // signal. bDone ends the watcher when listening returned for another reason.
    std::thread objWatch([&] {
        while (!bDone && !simsig::interruption())
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        m_objServer.stop();
    });
    bool bServed = m_objServer.listen_after_bind();
    bDone = true;
    objWatch.join();
    // A signal wins over the serve result: the exit status is kExitSignal plus the signal's
    // number.
    if (simsig::interruption()) return kExitSignal + simsig::interruption();
    return bServed ? kExitOk : kExitError;
}

}  // namespace

// Only "--listen ADDR:PORT" pairs are accepted. Any other word, or a final --listen with no value,
// is a usage error, and with several pairs the last one wins. The split is at the last ':', so
// "[::1]:8080" gives "::1" and 8080, while ":8080" is refused. With no words, the defaults of
// ServeSettings stand.
ServeSettings parseServeArgs(const std::vector<std::string>& p_vecArgs) {
    ServeSettings stSettings;
    for (size_t i = 0; i < p_vecArgs.size(); ++i) {
        if (p_vecArgs[i] != "--listen" || i + 1 == p_vecArgs.size())
            throw CommandError("usage: serve [--listen ADDR:PORT]");
        const std::string& strListen = p_vecArgs[++i];
        size_t nColon = strListen.rfind(':');
        if (nColon == std::string::npos || nColon == 0)
            throw CommandError("--listen wants ADDR:PORT, such as 127.0.0.1:8080");
        std::string strAddress = strListen.substr(0, nColon);
        // Brackets are stripped only when something sits between them.
        if (strAddress.size() > 2 && strAddress.front() == '[' && strAddress.back() == ']')
            strAddress = strAddress.substr(1, strAddress.size() - 2);
        stSettings.strAddress = strAddress == "localhost" ? "127.0.0.1" : strAddress;
        stSettings.nPort =
            static_cast<int>(simfmt::parseNumber(strListen.substr(nColon + 1), 0, 65535));
    }
    return stSettings;
}

int serve(SimCamera& p_objCamera, const ServeSettings& p_stSettings) {
    // The page changes values as the engineer picks them; one out of range is refused, not sent.
    p_objCamera.setStrict(true);
    // Channels are started before the server exists, so no request finds them stopped.
    webapi::startChannels(p_objCamera);
    if (!isLoopback(p_stSettings.strAddress))
        fprintf(stderr,
                "note: serving beyond this machine on %s: anyone who reaches it can "
                "change the camera\n",
                p_stSettings.strAddress.c_str());
    SettingsServer objServer(p_objCamera, p_stSettings);
    return objServer.run();
}
