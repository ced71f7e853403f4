// SPDX-License-Identifier: Apache-2.0
// The settings server's HTTP transport, on libmicrohttpd: event-driven, so a client that is slow
// or silent holds a connection slot but never a worker, with limits on connections, per-address
// connections, header size, body size and the time a request may take to arrive. What a request
// means is the application's (http/Server.cpp).
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct MHD_Connection;

namespace http {

struct Limits {
    unsigned connections = 256;     // in all
    unsigned perAddress = 32;       // from one client address
    size_t headerBytes = 16384;     // the header block
    size_t headerFields = 100;      // header lines
    size_t bodyBytes = 64 * 1024;   // whatever the transfer encoding
    unsigned requestDeadline = 10;  // seconds for a request to arrive whole
    unsigned idleTimeout = 5;       // seconds a keep-alive connection may stay silent
};

// One request, whole.
struct Request {
    std::string method;
    std::string path;    // decoded, without the query
    std::string target;  // as the client sent it, query included (for the access log)
    std::string version;
    std::multimap<std::string, std::string> query;
    std::string body;
    std::string client;  // the client's address
    std::string user;    // who the request proved to be, once the application has checked
    MHD_Connection* connection = nullptr;

    // A header's value, "" when absent.
    std::string header(const char* p_szName) const;
};

struct Answer {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    const unsigned char* staticBody = nullptr;  // instead of body: data that outlives the answer
    size_t staticSize = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    // Set by an application that answered through MHD itself (a Digest challenge).
    bool queued = false;
    // A refusal that asks for HTTP Digest credentials (MD5) in this realm: the HTTP library adds
    // the challenge with a nonce of its own. Empty: none.
    std::string digestRealm;
    std::string digestOpaque;

    static Answer make(int p_nStatus, std::string p_strBody,
                       std::string p_strType = "application/json") {
        Answer stAnswer;
        stAnswer.status = p_nStatus;
        stAnswer.body = std::move(p_strBody);
        stAnswer.contentType = std::move(p_strType);
        return stAnswer;
    }
};

// What the application does with a request: answer it now, or later from another thread (the
// connection waits without holding a worker; p_fnLater is called once with the answer).
class Exchange {
  public:
    virtual ~Exchange() = default;
    virtual const Request& request() const = 0;
    virtual void answer(Answer p_stAnswer) = 0;
    // Answer later: the caller keeps p_fnFinish and calls it (from any thread) when done.
    virtual std::function<void(Answer)> defer() = 0;
};

// What the application sees of each request: first its headers (to refuse it before its body
// arrives: a refusal answers it), then the whole request.
class Application {
  public:
    virtual ~Application() = default;
    // Before the body: an answer to refuse the request, or nullptr to read on (the application
    // may note who the request is from).
    virtual std::unique_ptr<Answer> screen(Request& p_stHead) = 0;
    virtual void handle(Exchange& p_objExchange) = 0;
    // One line per request that ended, for the access log.
    virtual void ended(const Request& p_stRequest, int p_nStatus, size_t p_nBytes,
                       std::chrono::steady_clock::duration p_dTook) = 0;
};

struct Tls {
    std::string strCertPem;
    std::string strKeyPem;
};

class Server {
  public:
    Server(Application& p_objApp, const Limits& p_stLimits);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Listens on the numeric address and port (0: any free one); false and the reason when it
    // cannot. Nothing is served yet: port() is known.
    bool listen(const std::string& p_strAddress, int p_nPort, std::string& p_strWhy);
    // Serves on it from now on; p_pTls: serve https.
    bool start(const Tls* p_pTls, std::string& p_strWhy);
    int port() const;
    // Closes every connection and returns once no thread serves anything more.
    void stop();

    class Impl;

  private:
    std::unique_ptr<Impl> m_pImpl;
};

}  // namespace http
