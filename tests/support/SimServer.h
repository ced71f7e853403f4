// `luxtune-sim serve` as a child process on a free loopback port, with its own persistent root
// in a fresh folder under /tmp: for the tests and benchmarks that talk to it over HTTP.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

class SimServer {
  public:
    // p_strProgram: the shell words that start the program (a launcher, then its path);
    // p_strOptions go before "serve", p_strAfter after it.
    SimServer(const std::string& p_strProgram, const std::string& p_strOptions,
              const std::string& p_strAfter = "");
    // Stops the server if stop() was not called; the folder goes.
    ~SimServer();
    SimServer(const SimServer&) = delete;
    SimServer& operator=(const SimServer&) = delete;

    // The port it serves on, 0 when it did not start.
    int port() const { return m_nPort; }
    // Its process id, -1 once stopped.
    pid_t pid() const { return m_nPid; }
    // What it printed on its standard output up to the serving line.
    const std::string& said() const { return m_strOut; }
    // SIGTERM, then its wait status.
    int stop();
    // Its standard error so far.
    std::string errors() const;

  private:
    std::string m_strDir;
    pid_t m_nPid = -1;
    FILE* m_pOut = nullptr;
    std::string m_strOut;
    int m_nPort = 0;
};
