// SPDX-License-Identifier: Apache-2.0
// A TCP client on loopback that writes exactly the bytes it is given, when it is told: for the
// requests an HTTP library never sends (a header one byte at a time, a header without end, a
// body without end). Every call is bounded in time; nothing raises SIGPIPE.
#pragma once

#include <string>

class RawClient {
  public:
    // Connects to 127.0.0.1:p_nPort, from the loopback address p_szSource when given; gives up
    // after 5 s.
    explicit RawClient(int p_nPort, const char* p_szSource = nullptr);
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return m_nSocket >= 0 && m_bConnected; }
    // True once a write failed (the server closed or reset the connection) or a read saw its end.
    bool closed() const { return m_bWriteEnd || m_bReadEnd; }

    // Writes as much of p_strData from p_nOffset as the server takes within p_nMs; the number of
    // bytes written, 0 when none could be (the time ran out or the connection is closed).
    size_t write(const std::string& p_strData, size_t p_nOffset, int p_nMs);
    // Writes all of p_strData within p_nMs; false when it could not.
    bool send(const std::string& p_strData, int p_nMs = 2000);
    // True when the server has sent something or closed, without waiting.
    bool heardBack();
    // One whole answer (head and the Content-Length body), or what came before the server closed
    // or p_nMs passed.
    std::string answer(int p_nMs);
    // Waits up to p_nMs for the server to close, keeping what it sends; true when a read saw the
    // end (an orderly close or a reset).
    bool closesWithin(int p_nMs);
    // What the server sent so far, kept by answer() and closesWithin().
    const std::string& received() const { return m_strReceived; }

  private:
    // Reads what is there after waiting up to p_nMs; false when nothing came.
    bool readSome(int p_nMs);

    int m_nSocket = -1;
    bool m_bConnected = false;
    bool m_bWriteEnd = false;  // a write failed: nothing more goes out
    bool m_bReadEnd = false;   // a read saw the end: nothing more comes in
    std::string m_strReceived;
};

// The status of an answer's first line ("HTTP/1.1 431 ..."), 0 when there is none.
int statusOf(const std::string& p_strAnswer);
// A header field of an answer's head, "" when it has none.
std::string headerOf(const std::string& p_strAnswer, const std::string& p_strName);
