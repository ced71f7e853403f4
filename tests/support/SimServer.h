// SPDX-License-Identifier: Apache-2.0
// `luxtune-sim serve` as a child process on a free loopback port, with its own persistent root
// in a fresh folder under /tmp: for the tests and benchmarks that talk to it over HTTP.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

class SimServer {
  public:
    // p_strProgram: the shell words that start the program (a launcher, then its path);
    // p_strOptions go before "serve", p_strAfter after it. It listens on 127.0.0.1, any port,
    // unless p_strAfter gives its own --listen.
    SimServer(const std::string& p_strProgram, const std::string& p_strOptions,
              const std::string& p_strAfter = "");
    // Stops the server if stop() was not called; the folder goes.
    ~SimServer();
    SimServer(const SimServer&) = delete;
    SimServer& operator=(const SimServer&) = delete;

    // The port it serves on, 0 when it did not start.
    int port() const { return m_nPort; }
    // True when its serving line says https.
    bool tls() const { return m_bTls; }
    // The process (-1 once stopped): a signal's target, /proc/<pid>.
    pid_t pid() const { return m_nPid; }
    // What it printed on its standard output up to the serving line.
    const std::string& said() const { return m_strOut; }
    // SIGTERM, then its wait status; SIGKILL when it has not ended after p_nGraceMs (the status
    // then says so).
    int stop(int p_nGraceMs = 10000);
    // Its wait status once it has ended by itself or on a signal already sent, within
    // p_nWithinMs; -1 while it still runs.
    int waitExit(int p_nWithinMs);
    // Its standard error so far.
    std::string errors() const;
    // Its resident set (VmRSS) in KiB, -1 when unknown.
    long residentKiB() const;

  private:
    std::string m_strDir;
    pid_t m_nPid = -1;
    FILE* m_pOut = nullptr;
    std::string m_strOut;
    int m_nPort = 0;
    bool m_bTls = false;
};
