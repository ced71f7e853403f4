// SPDX-License-Identifier: Apache-2.0
// Clients that try to hold or swamp an HTTP server: slow ones that send a request a byte at a
// time, and floods that write a header block or a body without end. Each runs in a thread of
// its own and is bounded in bytes, connections and time; stop() ends it early.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "RawClient.h"

// Connections that each send p_strText one byte every p_nPeriodMs (the first byte at once),
// until stop(), the text's end or p_nMaxMs. They come from 127.0.0.1.
class SlowClients {
  public:
    SlowClients(int p_nPort, int p_nCount, std::string p_strText, int p_nPeriodMs, int p_nMaxMs);
    ~SlowClients() { stop(); }
    SlowClients(const SlowClients&) = delete;
    SlowClients& operator=(const SlowClients&) = delete;

    // How many connected when they started.
    int connected() const { return m_nConnected; }
    void stop();

  private:
    void run();

    std::vector<std::unique_ptr<RawClient>> m_vecClients;
    std::string m_strText;
    int m_nPeriodMs;
    int m_nMaxMs;
    int m_nConnected = 0;
    std::atomic<bool> m_bStop{false};
    std::thread m_objThread;
};

// What the server did with one flooding connection.
struct FloodOutcome {
    size_t nWritten = 0;    // the bytes it took
    bool bStopped = false;  // the writing stopped because the server answered or closed
    std::string strAnswer;  // what it answered, "" when nothing
    bool bClosed = false;   // it closed the connection
};

// One flood: connections one after the other, each writing strHead then strPiece over and over
// until the server answers or closes (then the next connection starts), until nBudget bytes in
// all, nConnections or nMs.
struct FloodPlan {
    std::string strHead;
    std::string strPiece;
    size_t nBudget = 0;
    int nConnections = 0;
    int nMs = 0;
    // How long a connection waits for the server's answer and its close once it stops writing.
    int nSettleMs = 2000;
};

class Flooder {
  public:
    Flooder(int p_nPort, FloodPlan p_stPlan);
    ~Flooder() { stop(); }
    Flooder(const Flooder&) = delete;
    Flooder& operator=(const Flooder&) = delete;

    // Ends it early and waits for its thread.
    void stop();
    // Waits for it to end by itself (its plan is bounded).
    void join();
    // What each connection saw; read after stop() or join().
    const std::vector<FloodOutcome>& outcomes() const { return m_vecOutcomes; }

  private:
    void run();
    FloodOutcome floodOnce(size_t p_nBudget) const;

    int m_nPort;
    FloodPlan m_stPlan;
    std::chrono::steady_clock::time_point m_tEnd;
    std::atomic<bool> m_bStop{false};
    std::vector<FloodOutcome> m_vecOutcomes;
    std::thread m_objThread;
};

// The head of a request that never ends its header block, and a piece of header lines to
// follow it; the head of a chunked POST and a 16 KiB chunk to follow it.
std::string headerFloodHead(int p_nPort);
std::string headerFloodPiece();
std::string chunkFloodHead(int p_nPort);
std::string chunkFloodPiece();
