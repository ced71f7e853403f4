// SPDX-License-Identifier: Apache-2.0
// The HTTP set's floor: the settings server's transport with an application that does nothing
// (every request gets 200 and "{}"), started as the simulated camera is, so that the benchmark
// measures the same loopback round trip, parsing, hand-off to a handler thread and answer
// without the camera behind them.
//
//   luxtune_http_floor [ignored...] serve --listen ADDR:PORT
//
// Prints "serving http://ADDR:PORT/" once it listens, and serves until SIGINT or SIGTERM.
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "http/Transport.h"

namespace {

class Nothing : public http::Application {
  public:
    std::unique_ptr<http::Answer> screen(http::Request&) override { return nullptr; }
    void handle(http::Exchange& p_objExchange) override {
        p_objExchange.answer(http::Answer::make(200, "{}"));
    }
    void ended(const http::Request&, int, size_t, std::chrono::steady_clock::duration) override {}
};

// "ADDR:PORT", the address possibly in brackets.
bool splitListen(const std::string& p_str, std::string& p_strAddress, int& p_nPort) {
    size_t nColon = p_str.rfind(':');
    if (nColon == std::string::npos) return false;
    p_strAddress = p_str.substr(0, nColon);
    if (p_strAddress.size() > 1 && p_strAddress.front() == '[') {
        p_strAddress = p_strAddress.substr(1, p_strAddress.size() - 2);
    }
    p_nPort = std::atoi(p_str.c_str() + nColon + 1);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string strListen = "127.0.0.1:0";
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--listen") == 0) strListen = argv[i + 1];
    }
    std::string strAddress;
    int nPort = 0;
    if (!splitListen(strListen, strAddress, nPort)) {
        std::fprintf(stderr, "usage: %s serve --listen ADDR:PORT\n", argv[0]);
        return 2;
    }
    // Waited for below, never delivered.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);

    Nothing objApp;
    http::Server objServer(objApp, http::Limits{});
    std::string strWhy;
    if (!objServer.listen(strAddress, nPort, strWhy) || !objServer.start(nullptr, strWhy)) {
        std::fprintf(stderr, "luxtune_http_floor: %s\n", strWhy.c_str());
        return 1;
    }
    std::printf("serving http://%s:%d/\n", strAddress.c_str(), objServer.port());
    std::fflush(stdout);
    int nSignal = 0;
    sigwait(&set, &nSignal);
    objServer.stop();
    return 0;
}
