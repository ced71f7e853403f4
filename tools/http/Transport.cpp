// SPDX-License-Identifier: Apache-2.0
// The settings server's HTTP transport: see http/Transport.h.
#include "http/Transport.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

namespace http {
namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned kWorkers = 2;   // event loops: they only read and write
constexpr unsigned kHandlers = 4;  // threads that answer whole requests
constexpr int kBacklog = 128;      // a browser opens six connections at once             // event
                                   // loops; a handler never waits long
constexpr size_t kConnectionMemory = 32768;  // per connection: the header block and the buffers
constexpr unsigned kNonceSlots = 1024;       // Digest nonces remembered
constexpr unsigned kDigestRandomBytes = 32;
constexpr auto kWatchEvery = std::chrono::milliseconds(200);

// What the server knows of one connection: when it began waiting for a request, and whether a
// request is now being served (exempt from the deadline).
struct Link {
    int fd = -1;
    Clock::time_point since;
    bool serving = false;
};

}  // namespace

// One request as it arrives: its head, its body so far, and what became of it.
struct Pending {
    Request request;
    Clock::time_point started = Clock::now();
    bool tooLarge = false;
    bool answered = false;
};

class Server::Impl : public Exchange {
  public:
    Impl(Application& p_objApp, const Limits& p_stLimits)
        : m_objApp(p_objApp), m_stLimits(p_stLimits) {}
    ~Impl() override { stop(); }

    bool listen(const std::string& p_strAddress, int p_nPort, std::string& p_strWhy);
    bool start(const Tls* p_pTls, std::string& p_strWhy);
    void stop();
    int port() const { return m_nPort; }

    // Exchange, for the request the calling handler thread is handling.
    const Request& request() const override { return t_pCurrent->pending->request; }
    void answer(Answer p_stAnswer) override;
    std::function<void(Answer)> defer() override;

    // A whole request waits for its answer with its connection suspended: the event loops only
    // ever read and write, so a request that takes long to answer delays no other client, and
    // time limits count only what the clients do.
    struct Deferred {
        MHD_Connection* conn;
        Pending* pending;
        bool done = false;
        bool handedOver = false;  // the application answers later itself
    };

    // MHD's callbacks.
    MHD_Result onAccess(MHD_Connection* p_pConn, const char* p_szUrl, const char* p_szMethod,
                        const char* p_szVersion, const char* p_pData, size_t* p_pSize,
                        void** p_ppState);
    void onCompleted(MHD_Connection* p_pConn, void** p_ppState);
    void onConnection(MHD_Connection* p_pConn, void** p_ppSocket, MHD_ConnectionNotificationCode e);
    void onUri(const char* p_szUri, MHD_Connection* p_pConn, void** p_ppState);

  private:
    MHD_Result onHead(MHD_Connection* p_pConn, Pending& p_stPending);
    MHD_Result onBody(Pending& p_stPending, const char* p_pData, size_t* p_pSize);
    MHD_Result onWhole(MHD_Connection* p_pConn, Pending& p_stPending);
    bool queue(MHD_Connection* p_pConn, Pending& p_stPending, const Answer& p_stAnswer);
    void fillHead(MHD_Connection* p_pConn, const char* p_szMethod, const char* p_szVersion,
                  Pending& p_stPending);
    bool headTooLarge(MHD_Connection* p_pConn) const;
    void markServing(MHD_Connection* p_pConn, bool p_bServing);
    void logged(Pending& p_stPending, int p_nStatus, size_t p_nBytes);
    std::unique_ptr<Answer> bodyRefusal(const Request& p_stHead) const;
    static Answer stopping() { return Answer::make(503, "{\"error\":\"the server is stopping\"}"); }
    Answer bodyTooLarge() const {
        return Answer::make(413, "{\"error\":\"the body is larger than " +
                                     std::to_string(m_stLimits.bodyBytes) + " bytes\"}");
    }
    void watch();
    void finishDeferred();

    Application& m_objApp;
    Limits m_stLimits;
    MHD_Daemon* m_pDaemon = nullptr;
    int m_nListen = -1;  // the listening socket until the daemon takes it
    int m_nFamily = AF_INET;
    int m_nPort = 0;
    unsigned char m_aRandom[kDigestRandomBytes] = {};
    std::string m_strCert, m_strKey;  // MHD keeps pointers to them

    std::mutex m_mtxLinks;
    std::map<MHD_Connection*, Link> m_mapLinks;

    // Requests waiting for their answer, and the handlers that answer them.
    std::mutex m_mtxDeferred;
    std::set<std::shared_ptr<Deferred>> m_setDeferred;
    bool m_bStopping = false;
    std::deque<std::shared_ptr<Deferred>> m_deqWork;
    std::condition_variable m_cvWork;
    std::vector<std::thread> m_vecHandlers;
    void handlerLoop();
    void finish(const std::shared_ptr<Deferred>& p_pDeferred, const Answer& p_stAnswer);

    std::atomic<bool> m_bWatching{false};
    std::mutex m_mtxWatch;
    std::condition_variable m_cvWatch;
    std::thread m_objWatch;

    static thread_local Deferred* t_pCurrent;
    static thread_local std::shared_ptr<Deferred>* t_ppCurrent;
};

thread_local Server::Impl::Deferred* Server::Impl::t_pCurrent = nullptr;
thread_local std::shared_ptr<Server::Impl::Deferred>* Server::Impl::t_ppCurrent = nullptr;

namespace {

Server::Impl& implOf(void* p_pCls) {
    return *static_cast<Server::Impl*>(p_pCls);
}

MHD_Result accessCallback(void* p_pCls, MHD_Connection* p_pConn, const char* p_szUrl,
                          const char* p_szMethod, const char* p_szVersion, const char* p_pData,
                          size_t* p_pSize, void** p_ppState) {
    return implOf(p_pCls).onAccess(p_pConn, p_szUrl, p_szMethod, p_szVersion, p_pData, p_pSize,
                                   p_ppState);
}

void completedCallback(void* p_pCls, MHD_Connection* p_pConn, void** p_ppState,
                       MHD_RequestTerminationCode) {
    implOf(p_pCls).onCompleted(p_pConn, p_ppState);
}

void connectionCallback(void* p_pCls, MHD_Connection* p_pConn, void** p_ppSocket,
                        MHD_ConnectionNotificationCode e) {
    implOf(p_pCls).onConnection(p_pConn, p_ppSocket, e);
}

void* uriCallback(void* p_pCls, const char* p_szUri, MHD_Connection* p_pConn) {
    void* pState = nullptr;
    implOf(p_pCls).onUri(p_szUri, p_pConn, &pState);
    return pState;
}

// MHD's own complaints (a client that misbehaves) are the client's business, not the log's.
void quietLogger(void*, const char*, va_list) {}

MHD_Result addQueryValue(void* p_pCls, MHD_ValueKind, const char* p_szKey, const char* p_szValue) {
    static_cast<std::multimap<std::string, std::string>*>(p_pCls)->emplace(
        p_szKey ? p_szKey : "", p_szValue ? p_szValue : "");
    return MHD_YES;
}

struct HeaderTally {
    size_t fields = 0;
    size_t bytes = 0;
};

MHD_Result countHeader(void* p_pCls, MHD_ValueKind, const char* p_szKey, const char* p_szValue) {
    HeaderTally& t = *static_cast<HeaderTally*>(p_pCls);
    ++t.fields;
    t.bytes += strlen(p_szKey ? p_szKey : "") + strlen(p_szValue ? p_szValue : "") + 4;
    return MHD_YES;
}

std::string clientOf(MHD_Connection* p_pConn) {
    const MHD_ConnectionInfo* pInfo =
        MHD_get_connection_info(p_pConn, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (!pInfo || !pInfo->client_addr) return "";
    char szAddr[INET6_ADDRSTRLEN] = {0};
    const sockaddr* pAddr = pInfo->client_addr;
    if (pAddr->sa_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(pAddr)->sin_addr, szAddr,
                  sizeof szAddr);
    } else if (pAddr->sa_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(pAddr)->sin6_addr, szAddr,
                  sizeof szAddr);
    }
    return szAddr;
}

int fdOf(MHD_Connection* p_pConn) {
    const MHD_ConnectionInfo* pInfo =
        MHD_get_connection_info(p_pConn, MHD_CONNECTION_INFO_CONNECTION_FD);
    return pInfo ? pInfo->connect_fd : -1;
}

MHD_Response* responseOf(const Answer& p_stAnswer) {
    MHD_Response* pResponse =
        p_stAnswer.staticBody
            ? MHD_create_response_from_buffer(p_stAnswer.staticSize,
                                              const_cast<unsigned char*>(p_stAnswer.staticBody),
                                              MHD_RESPMEM_PERSISTENT)
            : MHD_create_response_from_buffer(p_stAnswer.body.size(),
                                              const_cast<char*>(p_stAnswer.body.data()),
                                              MHD_RESPMEM_MUST_COPY);
    if (!pResponse) return nullptr;
    if (!p_stAnswer.contentType.empty())
        MHD_add_response_header(pResponse, MHD_HTTP_HEADER_CONTENT_TYPE,
                                p_stAnswer.contentType.c_str());
    for (const auto& h : p_stAnswer.headers)
        MHD_add_response_header(pResponse, h.first.c_str(), h.second.c_str());
    return pResponse;
}

bool socketAddress(const std::string& p_strAddress, int p_nPort, sockaddr_storage& p_stAddr) {
    memset(&p_stAddr, 0, sizeof p_stAddr);
    auto* p4 = reinterpret_cast<sockaddr_in*>(&p_stAddr);
    auto* p6 = reinterpret_cast<sockaddr_in6*>(&p_stAddr);
    if (inet_pton(AF_INET, p_strAddress.c_str(), &p4->sin_addr) == 1) {
        p4->sin_family = AF_INET;
        p4->sin_port = htons(static_cast<uint16_t>(p_nPort));
        return true;
    }
    if (inet_pton(AF_INET6, p_strAddress.c_str(), &p6->sin6_addr) == 1) {
        p6->sin6_family = AF_INET6;
        p6->sin6_port = htons(static_cast<uint16_t>(p_nPort));
        return true;
    }
    return false;
}

}  // namespace

std::string Request::header(const char* p_szName) const {
    const char* szValue =
        connection ? MHD_lookup_connection_value(connection, MHD_HEADER_KIND, p_szName) : nullptr;
    return szValue ? szValue : "";
}

// ---- starting and stopping

// The listening socket comes first, so that the port is known (port 0 picks one) before any
// request can arrive.
bool Server::Impl::listen(const std::string& p_strAddress, int p_nPort, std::string& p_strWhy) {
    sockaddr_storage stAddr;
    if (!socketAddress(p_strAddress, p_nPort, stAddr)) {
        p_strWhy = "not a numeric address: " + p_strAddress;
        return false;
    }
    m_nFamily = stAddr.ss_family;
    m_nListen = socket(m_nFamily, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int nOn = 1;
    socklen_t nLen = m_nFamily == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
    if (m_nListen < 0 || setsockopt(m_nListen, SOL_SOCKET, SO_REUSEADDR, &nOn, sizeof nOn) != 0 ||
        bind(m_nListen, reinterpret_cast<sockaddr*>(&stAddr), nLen) != 0 ||
        ::listen(m_nListen, kBacklog) != 0 ||
        getsockname(m_nListen, reinterpret_cast<sockaddr*>(&stAddr), &nLen) != 0) {
        p_strWhy = strerror(errno);
        if (m_nListen >= 0) close(m_nListen);
        m_nListen = -1;
        return false;
    }
    m_nPort = ntohs(m_nFamily == AF_INET ? reinterpret_cast<sockaddr_in*>(&stAddr)->sin_port
                                         : reinterpret_cast<sockaddr_in6*>(&stAddr)->sin6_port);
    return true;
}

bool Server::Impl::start(const Tls* p_pTls, std::string& p_strWhy) {
    if (m_nListen < 0) {
        p_strWhy = "not listening";
        return false;
    }
    if (getrandom(m_aRandom, sizeof m_aRandom, 0) != static_cast<ssize_t>(sizeof m_aRandom)) {
        p_strWhy = "no random bytes for the Digest nonces";
        return false;
    }
    unsigned nFlags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME |
                      MHD_USE_ERROR_LOG;
    if (m_nFamily == AF_INET6) nFlags |= MHD_USE_IPv6;
    if (p_pTls) {
        nFlags |= MHD_USE_TLS;
        m_strCert = p_pTls->strCertPem;
        m_strKey = p_pTls->strKeyPem;
    }
    MHD_OptionItem aOptions[] = {
        {MHD_OPTION_LISTEN_SOCKET, m_nListen, nullptr},
        {MHD_OPTION_THREAD_POOL_SIZE, kWorkers, nullptr},
        {MHD_OPTION_CONNECTION_LIMIT, m_stLimits.connections, nullptr},
        {MHD_OPTION_PER_IP_CONNECTION_LIMIT, m_stLimits.perAddress, nullptr},
        {MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory, nullptr},
        {MHD_OPTION_CONNECTION_TIMEOUT, m_stLimits.idleTimeout, nullptr},
        {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(completedCallback), this},
        {MHD_OPTION_NOTIFY_CONNECTION, reinterpret_cast<intptr_t>(connectionCallback), this},
        {MHD_OPTION_URI_LOG_CALLBACK, reinterpret_cast<intptr_t>(uriCallback), this},
        {MHD_OPTION_EXTERNAL_LOGGER, reinterpret_cast<intptr_t>(quietLogger), nullptr},
        {MHD_OPTION_DIGEST_AUTH_RANDOM, sizeof m_aRandom, m_aRandom},
        {MHD_OPTION_NONCE_NC_SIZE, kNonceSlots, nullptr},
        {p_pTls ? MHD_OPTION_HTTPS_MEM_CERT : MHD_OPTION_END, 0,
         const_cast<char*>(m_strCert.c_str())},
        {MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char*>(m_strKey.c_str())},
        {MHD_OPTION_END, 0, nullptr}};
    m_pDaemon = MHD_start_daemon(nFlags, static_cast<uint16_t>(m_nPort), nullptr, nullptr,
                                 accessCallback, this, MHD_OPTION_ARRAY, aOptions, MHD_OPTION_END);
    if (!m_pDaemon) {
        p_strWhy = p_pTls ? "cannot serve with that certificate and key" : "cannot start serving";
        return false;
    }
    m_nListen = -1;  // the daemon's now: it closes it when it stops
    for (unsigned i = 0; i < kHandlers; ++i)
        m_vecHandlers.emplace_back([this] { handlerLoop(); });
    m_bWatching = true;
    m_objWatch = std::thread([this] { watch(); });
    return true;
}

void Server::Impl::stop() {
    if (m_nListen >= 0) close(m_nListen);
    m_nListen = -1;
    if (!m_pDaemon) return;
    {
        std::lock_guard<std::mutex> objLock(m_mtxWatch);
        m_bWatching = false;
    }
    m_cvWatch.notify_all();
    if (m_objWatch.joinable()) m_objWatch.join();
    finishDeferred();  // MHD stops only once no connection is suspended
    MHD_stop_daemon(m_pDaemon);
    m_pDaemon = nullptr;
}

// Every request still waiting for its answer gets one now; later answers go nowhere.
void Server::Impl::finishDeferred() {
    {
        std::lock_guard<std::mutex> objLock(m_mtxDeferred);
        m_bStopping = true;
    }
    m_cvWork.notify_all();
    for (std::thread& t : m_vecHandlers)
        t.join();  // each ends after the request it is handling
    m_vecHandlers.clear();
    std::lock_guard<std::mutex> objLock(m_mtxDeferred);
    m_deqWork.clear();
    for (const std::shared_ptr<Deferred>& pDeferred : m_setDeferred) {
        pDeferred->done = true;
        queue(pDeferred->conn, *pDeferred->pending, stopping());
        MHD_resume_connection(pDeferred->conn);
    }
    m_setDeferred.clear();
}

// ---- the deadline of a request: connections that take too long are shut down

void Server::Impl::watch() {
    std::unique_lock<std::mutex> objWait(m_mtxWatch);
    while (m_bWatching) {
        m_cvWatch.wait_for(objWait, kWatchEvery);
        Clock::time_point tLatest = Clock::now() - std::chrono::seconds(m_stLimits.requestDeadline);
        std::lock_guard<std::mutex> objLock(m_mtxLinks);
        for (auto& entry : m_mapLinks) {
            Link& stLink = entry.second;
            // A shutdown wakes MHD's loop for the socket, which then closes the connection;
            // the descriptor stays MHD's until it says the connection is closed.
            if (!stLink.serving && stLink.since < tLatest && stLink.fd >= 0) {
                shutdown(stLink.fd, SHUT_RDWR);
                stLink.fd = -1;
            }
        }
    }
}

void Server::Impl::onConnection(MHD_Connection* p_pConn, void**, MHD_ConnectionNotificationCode e) {
    std::lock_guard<std::mutex> objLock(m_mtxLinks);
    if (e == MHD_CONNECTION_NOTIFY_STARTED) {
        m_mapLinks[p_pConn] = Link{fdOf(p_pConn), Clock::now(), false};
    } else {
        m_mapLinks.erase(p_pConn);
    }
}

void Server::Impl::markServing(MHD_Connection* p_pConn, bool p_bServing) {
    std::lock_guard<std::mutex> objLock(m_mtxLinks);
    auto it = m_mapLinks.find(p_pConn);
    if (it == m_mapLinks.end()) return;
    it->second.serving = p_bServing;
    it->second.since = Clock::now();
}

// ---- one request

void Server::Impl::onUri(const char* p_szUri, MHD_Connection* p_pConn, void** p_ppState) {
    auto* pPending = new Pending;
    pPending->request.target = p_szUri ? p_szUri : "";
    pPending->request.connection = p_pConn;
    *p_ppState = pPending;
}

MHD_Result Server::Impl::onAccess(MHD_Connection* p_pConn, const char* p_szUrl,
                                  const char* p_szMethod, const char* p_szVersion,
                                  const char* p_pData, size_t* p_pSize, void** p_ppState) {
    auto* pPending = static_cast<Pending*>(*p_ppState);
    if (!pPending) return MHD_NO;  // the URI callback always gives one
    if (pPending->answered) {      // refused on its head: the rest of the body goes unread
        *p_pSize = 0;
        return MHD_YES;
    }
    if (pPending->request.method.empty()) {
        pPending->request.path = p_szUrl ? p_szUrl : "";
        fillHead(p_pConn, p_szMethod, p_szVersion, *pPending);
        return onHead(p_pConn, *pPending);
    }
    if (*p_pSize != 0) return onBody(*pPending, p_pData, p_pSize);
    return onWhole(p_pConn, *pPending);
}

void Server::Impl::fillHead(MHD_Connection* p_pConn, const char* p_szMethod,
                            const char* p_szVersion, Pending& p_stPending) {
    Request& r = p_stPending.request;
    r.method = p_szMethod ? p_szMethod : "";
    r.version = p_szVersion ? p_szVersion : "";
    r.client = clientOf(p_pConn);
    MHD_get_connection_values(p_pConn, MHD_GET_ARGUMENT_KIND, addQueryValue, &r.query);
}

bool Server::Impl::headTooLarge(MHD_Connection* p_pConn) const {
    HeaderTally t;
    MHD_get_connection_values(p_pConn, MHD_HEADER_KIND, countHeader, &t);
    return t.fields > m_stLimits.headerFields || t.bytes > m_stLimits.headerBytes;
}

// A body is taken only with its length given, and only up to the cap: the HTTP library lets an
// answer go out only before the body or after all of it, so a body of unknown length (chunked)
// could only be refused once it ended, if ever.
std::unique_ptr<Answer> Server::Impl::bodyRefusal(const Request& p_stHead) const {
    if (!p_stHead.header(MHD_HTTP_HEADER_TRANSFER_ENCODING).empty())
        return std::unique_ptr<Answer>(new Answer(
            Answer::make(411, "{\"error\":\"send the body with a Content-Length (at most " +
                                  std::to_string(m_stLimits.bodyBytes) +
                                  " bytes); chunked bodies are not taken\"}")));
    std::string strLength = p_stHead.header(MHD_HTTP_HEADER_CONTENT_LENGTH);
    if (!strLength.empty() && strtoull(strLength.c_str(), nullptr, 10) > m_stLimits.bodyBytes)
        return std::unique_ptr<Answer>(new Answer(bodyTooLarge()));
    return nullptr;
}

MHD_Result Server::Impl::onHead(MHD_Connection* p_pConn, Pending& p_stPending) {
    std::unique_ptr<Answer> pRefusal;
    if (headTooLarge(p_pConn)) {
        pRefusal.reset(
            new Answer(Answer::make(431, "{\"error\":\"the request's headers are too large\"}")));
    } else {
        pRefusal = bodyRefusal(p_stPending.request);
        if (!pRefusal) pRefusal = m_objApp.screen(p_stPending.request);
    }
    if (!pRefusal) return MHD_YES;
    p_stPending.answered = true;
    if (!pRefusal->queued) return queue(p_pConn, p_stPending, *pRefusal) ? MHD_YES : MHD_NO;
    logged(p_stPending, pRefusal->status, pRefusal->body.size());
    return MHD_YES;
}

MHD_Result Server::Impl::onBody(Pending& p_stPending, const char* p_pData, size_t* p_pSize) {
    std::string& strBody = p_stPending.request.body;
    // Past the cap nothing more is kept, whatever the encoding: the answer, at the body's end,
    // is 413 (the HTTP library takes an answer only then), and a body that never ends is cut
    // off by the request's deadline.
    if (p_stPending.tooLarge || strBody.size() + *p_pSize > m_stLimits.bodyBytes) {
        p_stPending.tooLarge = true;
        strBody.clear();
        strBody.shrink_to_fit();
    } else {
        strBody.append(p_pData, *p_pSize);
    }
    *p_pSize = 0;
    return MHD_YES;
}

MHD_Result Server::Impl::onWhole(MHD_Connection* p_pConn, Pending& p_stPending) {
    if (p_stPending.tooLarge) {
        Answer stAnswer = bodyTooLarge();
        stAnswer.headers.emplace_back(MHD_HTTP_HEADER_CONNECTION, "close");
        p_stPending.answered = true;
        return queue(p_pConn, p_stPending, stAnswer) ? MHD_YES : MHD_NO;
    }
    markServing(p_pConn, true);
    p_stPending.answered = true;  // from here on by a handler thread
    auto pDeferred = std::make_shared<Deferred>(Deferred{p_pConn, &p_stPending});
    std::lock_guard<std::mutex> objLock(m_mtxDeferred);
    if (m_bStopping) return queue(p_pConn, p_stPending, stopping()) ? MHD_YES : MHD_NO;
    m_setDeferred.insert(pDeferred);
    MHD_suspend_connection(p_pConn);
    m_deqWork.push_back(pDeferred);
    m_cvWork.notify_one();
    return MHD_YES;
}

void Server::Impl::handlerLoop() {
    std::unique_lock<std::mutex> objLock(m_mtxDeferred);
    while (!m_bStopping) {
        if (m_deqWork.empty()) {
            m_cvWork.wait(objLock);
            continue;
        }
        std::shared_ptr<Deferred> pDeferred = m_deqWork.front();
        m_deqWork.pop_front();
        objLock.unlock();
        t_pCurrent = pDeferred.get();
        t_ppCurrent = &pDeferred;
        m_objApp.handle(*this);
        t_pCurrent = nullptr;
        t_ppCurrent = nullptr;
        if (!pDeferred->handedOver)  // an application that did not answer: nothing to wait for
            finish(pDeferred, Answer::make(500, "{\"error\":\"no answer\"}"));
        objLock.lock();
    }
}

// The answer goes out and the connection wakes; a request answered already, or answered by the
// server's stop, takes no second one.
void Server::Impl::finish(const std::shared_ptr<Deferred>& p_pDeferred, const Answer& p_stAnswer) {
    std::lock_guard<std::mutex> objLock(m_mtxDeferred);
    if (p_pDeferred->done || m_setDeferred.erase(p_pDeferred) == 0) return;
    p_pDeferred->done = true;
    queue(p_pDeferred->conn, *p_pDeferred->pending, p_stAnswer);
    MHD_resume_connection(p_pDeferred->conn);
}

void Server::Impl::answer(Answer p_stAnswer) {
    if (t_pCurrent->handedOver) return;
    t_pCurrent->handedOver = true;
    if (p_stAnswer.queued) return;
    finish(*t_ppCurrent, p_stAnswer);
}

std::function<void(Answer)> Server::Impl::defer() {
    t_pCurrent->handedOver = true;
    std::shared_ptr<Deferred> pDeferred = *t_ppCurrent;
    return [this, pDeferred](Answer p_stAnswer) { finish(pDeferred, p_stAnswer); };
}

bool Server::Impl::queue(MHD_Connection* p_pConn, Pending& p_stPending, const Answer& p_stAnswer) {
    MHD_Response* pResponse = responseOf(p_stAnswer);
    if (!pResponse) return false;
    logged(p_stPending, p_stAnswer.status,
           p_stAnswer.staticBody ? p_stAnswer.staticSize : p_stAnswer.body.size());
    bool bQueued = p_stAnswer.digestRealm.empty()
                       ? MHD_queue_response(p_pConn, static_cast<unsigned>(p_stAnswer.status),
                                            pResponse) == MHD_YES
                       : MHD_queue_auth_fail_response2(p_pConn, p_stAnswer.digestRealm.c_str(),
                                                       p_stAnswer.digestOpaque.c_str(), pResponse,
                                                       MHD_NO, MHD_DIGEST_ALG_MD5) == MHD_YES;
    MHD_destroy_response(pResponse);
    return bQueued;
}

void Server::Impl::onCompleted(MHD_Connection* p_pConn, void** p_ppState) {
    delete static_cast<Pending*>(*p_ppState);
    *p_ppState = nullptr;
    markServing(p_pConn, false);
}

// The access log's line, written as the answer is handed over: in the order the clients see
// their answers, whichever worker served them.
void Server::Impl::logged(Pending& p_stPending, int p_nStatus, size_t p_nBytes) {
    if (p_stPending.request.method.empty()) return;
    m_objApp.ended(p_stPending.request, p_nStatus, p_nBytes, Clock::now() - p_stPending.started);
}

// ---- the public face

Server::Server(Application& p_objApp, const Limits& p_stLimits)
    : m_pImpl(new Impl(p_objApp, p_stLimits)) {}

Server::~Server() = default;

bool Server::listen(const std::string& p_strAddress, int p_nPort, std::string& p_strWhy) {
    return m_pImpl->listen(p_strAddress, p_nPort, p_strWhy);
}

bool Server::start(const Tls* p_pTls, std::string& p_strWhy) {
    return m_pImpl->start(p_pTls, p_strWhy);
}

int Server::port() const {
    return m_pImpl->port();
}

void Server::stop() {
    m_pImpl->stop();
}

}  // namespace http
