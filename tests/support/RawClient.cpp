// SPDX-License-Identifier: Apache-2.0
#include "RawClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kConnectMs = 5000;  // the longest a connection may take to be accepted

// Clamps at 0 because poll takes a negative timeout as waiting without end, so a passed deadline
// must become a poll that returns at once.
int msLeft(Clock::time_point p_tEnd) {
    auto nLeft = std::chrono::duration_cast<std::chrono::milliseconds>(p_tEnd - Clock::now());
    return nLeft.count() > 0 ? static_cast<int>(nLeft.count()) : 0;
}

// Port 0, as used for the source address, lets the kernel pick the local port.
sockaddr_in loopback(const char* p_szAddress, int p_nPort) {
    sockaddr_in stAddr{};
    stAddr.sin_family = AF_INET;
    stAddr.sin_port = htons(static_cast<uint16_t>(p_nPort));
    inet_pton(AF_INET, p_szAddress, &stAddr.sin_addr);
    return stAddr;
}

// The length of a whole answer in p_strText (head and Content-Length body), 0 while it is not
// all there.
size_t wholeAnswer(const std::string& p_strText) {
    // For a head ending at index 40 with Content-Length 5, the whole answer is 40 + 4 + 5 = 49
    // bytes, and 0 comes back while fewer are held. No Content-Length means the head alone.
    size_t nHead = p_strText.find("\r\n\r\n");
    if (nHead == std::string::npos) return 0;
    std::string strLength = headerOf(p_strText, "Content-Length");
    size_t nBody = strLength.empty() ? 0 : strtoul(strLength.c_str(), nullptr, 10);
    size_t nWhole = nHead + 4 + nBody;
    return p_strText.size() >= nWhole ? nWhole : 0;
}

}  // namespace

RawClient::RawClient(int p_nPort, const char* p_szSource) {
    // SOCK_CLOEXEC keeps the socket out of programs the test starts by exec.
    m_nSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_nSocket < 0) return;
    if (p_szSource) {
        sockaddr_in stFrom = loopback(p_szSource, 0);
        // On a failed bind m_bConnected stays false, and the destructor closes the open socket.
        if (bind(m_nSocket, reinterpret_cast<sockaddr*>(&stFrom), sizeof stFrom) != 0) return;
    }
    // Non-blocking is set before connect, so connect returns EINPROGRESS instead of waiting, and
    // every later send and recv relies on poll for its waiting.
    fcntl(m_nSocket, F_SETFL, fcntl(m_nSocket, F_GETFL) | O_NONBLOCK);
    sockaddr_in stTo = loopback("127.0.0.1", p_nPort);
    if (connect(m_nSocket, reinterpret_cast<sockaddr*>(&stTo), sizeof stTo) == 0) {
        m_bConnected = true;
        return;
    }
    // A full accept queue drops the handshake and the kernel retries for minutes: wait a while.
    pollfd stPoll{m_nSocket, POLLOUT, 0};
    int nError = 0;
    socklen_t nLength = sizeof nError;
    // errno is tested first, before poll can change it. The client counts as connected only when
    // the socket turns writable within kConnectMs and SO_ERROR reports no error.
    m_bConnected = errno == EINPROGRESS && poll(&stPoll, 1, kConnectMs) > 0 &&
                   getsockopt(m_nSocket, SOL_SOCKET, SO_ERROR, &nError, &nLength) == 0 &&
                   nError == 0;
}

RawClient::~RawClient() {
    if (m_nSocket >= 0) close(m_nSocket);
}

size_t RawClient::write(const std::string& p_strData, size_t p_nOffset, int p_nMs) {
    // Nothing is tried on an unconnected or closed client, or with an offset at or past the end.
    if (!connected() || closed() || p_nOffset >= p_strData.size()) return 0;
    auto tEnd = Clock::now() + std::chrono::milliseconds(p_nMs);
    size_t nDone = p_nOffset;
    while (nDone < p_strData.size()) {
        // MSG_NOSIGNAL turns a write to a reset connection into EPIPE instead of SIGPIPE.
        ssize_t nSent =
            ::send(m_nSocket, p_strData.data() + nDone, p_strData.size() - nDone, MSG_NOSIGNAL);
        if (nSent > 0) {
            nDone += static_cast<size_t>(nSent);
            continue;
        }
        // A zero return, EAGAIN, EWOULDBLOCK or EINTR leave the connection open and wait below for
        // room.
        if (nSent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            m_bWriteEnd = true;  // reset or shut: the server is gone
            break;
        }
        pollfd stPoll{m_nSocket, POLLOUT, 0};
        // A timeout or failed poll ends the write with the partial count, which floodOnce adds to
        // its offset.
        if (poll(&stPoll, 1, msLeft(tEnd)) <= 0) break;
    }
    return nDone - p_nOffset;
}

bool RawClient::send(const std::string& p_strData, int p_nMs) {
    return write(p_strData, 0, p_nMs) == p_strData.size();
}

bool RawClient::readSome(int p_nMs) {
    if (!connected() || m_bReadEnd) return false;
    pollfd stPoll{m_nSocket, POLLIN, 0};
    // False only when nothing was ready in time. An end of stream returns true too, so callers
    // check m_bReadEnd.
    if (poll(&stPoll, 1, p_nMs) <= 0) return false;
    char szBuf[16384];
    ssize_t nRead = recv(m_nSocket, szBuf, sizeof szBuf, 0);
    if (nRead > 0) {
        m_strReceived.append(szBuf, static_cast<size_t>(nRead));
        return true;
    }
    // 0 is an orderly close, and other errors except the retryable ones end the connection. Either
    // way reading ends for good.
    if (nRead == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
        m_bReadEnd = true;
    return true;
}

bool RawClient::heardBack() {
    if (!connected()) return false;
    // A known close counts as hearing back. Otherwise a zero-time poll reports readable data, and
    // poll also reports a hang-up or error without being asked.
    if (closed()) return true;
    pollfd stPoll{m_nSocket, POLLIN, 0};
    return poll(&stPoll, 1, 0) > 0;
}

std::string RawClient::answer(int p_nMs) {
    auto tEnd = Clock::now() + std::chrono::milliseconds(p_nMs);
    size_t nWhole = 0;
    // Reads until a whole answer is held, the server has closed or the time is up.
    while ((nWhole = wholeAnswer(m_strReceived)) == 0 && !m_bReadEnd && msLeft(tEnd) > 0)
        readSome(msLeft(tEnd));
    std::string strAnswer = nWhole ? m_strReceived.substr(0, nWhole) : m_strReceived;
    // Only the returned bytes leave the buffer, so the bytes of a next answer stay for the next
    // call.
    m_strReceived.erase(0, strAnswer.size());
    return strAnswer;
}

bool RawClient::closesWithin(int p_nMs) {
    auto tEnd = Clock::now() + std::chrono::milliseconds(p_nMs);
    while (connected() && !m_bReadEnd && msLeft(tEnd) > 0)
        readSome(msLeft(tEnd));
    return m_bReadEnd;
}

int statusOf(const std::string& p_strAnswer) {
    // The status sits after "HTTP/1.x " at index 9, so "HTTP/1.1 431 ..." gives 431. The length
    // test rules out a line too short to hold it.
    if (p_strAnswer.rfind("HTTP/1.", 0) != 0 || p_strAnswer.size() < 12) return 0;
    return atoi(p_strAnswer.c_str() + 9);
}

std::string headerOf(const std::string& p_strAnswer, const std::string& p_strName) {
    size_t nHead = p_strAnswer.find("\r\n\r\n");
    // Starts at the end of the status line, so the first line is never taken for a header, and
    // stops at the blank line. Without a blank line, every line is searched.
    size_t nLine = p_strAnswer.find("\r\n");
    while (nLine != std::string::npos && nLine < nHead) {
        size_t nStart = nLine + 2;
        size_t nColon = p_strAnswer.find(':', nStart);
        nLine = p_strAnswer.find("\r\n", nStart);
        // The colon must sit right after a name of the same length, compared without case, so
        // Content-Length does not match a longer name that starts with it.
        if (nColon < nLine && nColon - nStart == p_strName.size() &&
            strncasecmp(p_strAnswer.c_str() + nStart, p_strName.c_str(), p_strName.size()) == 0) {
            // Leading spaces of the value are skipped, and the value ends at this line's CRLF,
            // found before the test.
            size_t nValue = p_strAnswer.find_first_not_of(' ', nColon + 1);
            return p_strAnswer.substr(nValue, nLine - nValue);
        }
    }
    return "";
}
