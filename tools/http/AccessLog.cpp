// SPDX-License-Identifier: Apache-2.0
#include "http/AccessLog.h"

#include <cerrno>
#include <cstring>
#include <ctime>

namespace {

constexpr unsigned char kDelete = 0x7F;
constexpr size_t kTimeChars = 40;  // "[10/Oct/2000:13:55:36 +0000]" and more

// A field as the log may show it: no blank, quote or control character lets a client forge a
// line or a field.
std::string field(const std::string& p_strText) {
    // An empty value is logged as "-", as the Common Log Format writes absent fields, so every
    // field stays one word.
    if (p_strText.empty()) return "-";
    std::string strOut;
    for (char cRaw : p_strText) {
        auto c = static_cast<unsigned char>(cRaw);
        // Control characters, DEL, the quote, the backslash and the blank become \xHH. For
        // example, a blank becomes "\x20" and a newline "\x0A". Escaping the backslash as well
        // keeps a literal "\x20" sent by the client from looking like an escaped blank.
        if (c < 0x20 || c == kDelete || c == '"' || c == '\\' || c == ' ') {
            // Five bytes: "\x", two hex digits and the terminator.
            char szHex[5];
            snprintf(szHex, sizeof szHex, "\\x%02X", c);
            strOut += szHex;
        } else {
            strOut += cRaw;
        }
    }
    return strOut;
}

}  // namespace

std::string accessLogLine(const http::Request& p_stRequest, const std::string& p_strUser,
                          int p_nStatus, size_t p_nBytes,
                          std::chrono::steady_clock::duration p_dTook, time_t p_tNow) {
    struct tm tmNow;
    // The time is converted to UTC, which is why the zone is the fixed "+0000".
    gmtime_r(&p_tNow, &tmNow);
    char szTime[kTimeChars];
    strftime(szTime, sizeof szTime, "%d/%b/%Y:%H:%M:%S +0000", &tmNow);
    // The duration is converted to fractional seconds and printed to milliseconds: 1234 ms gives
    // "1.234".
    double dSeconds = std::chrono::duration<double>(p_dTook).count();
    char szTail[64];
    snprintf(szTail, sizeof szTail, " %d %zu %.3f", p_nStatus, p_nBytes, dSeconds);
    return field(p_stRequest.client) + " - " + field(p_strUser) + " [" + szTime + "] \"" +
           field(p_stRequest.method) + " " + field(p_stRequest.target) + " " +
           field(p_stRequest.version) + "\"" + szTail;
}

std::unique_ptr<AccessLog> AccessLog::open(const std::string& p_strWhere, std::string& p_strWhy) {
    // An empty p_strWhere gives a log with no file, whose line() returns at once. "-" writes to
    // stderr with m_bOwned false, so the destructor does not close stderr.
    if (p_strWhere.empty()) return std::unique_ptr<AccessLog>(new AccessLog(nullptr, false));
    if (p_strWhere == "-") return std::unique_ptr<AccessLog>(new AccessLog(stderr, false));
    // "a" appends to the file. "e" is glibc's close-on-exec flag, so the descriptor is not
    // inherited by child processes.
    FILE* pFile = fopen(p_strWhere.c_str(), "ae");
    if (!pFile) {
        p_strWhy = "cannot open the access log " + p_strWhere + ": " + strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<AccessLog>(new AccessLog(pFile, true));
}

AccessLog::~AccessLog() {
    if (m_bOwned) fclose(m_pFile);
}

void AccessLog::line(const http::Request& p_stRequest, const std::string& p_strUser, int p_nStatus,
                     size_t p_nBytes, std::chrono::steady_clock::duration p_dTook) {
    if (!m_pFile) return;
    // The line is built before the lock is taken, so only the write and the flush are serialised
    // between threads.
    std::string strLine =
        accessLogLine(p_stRequest, p_strUser, p_nStatus, p_nBytes, p_dTook, time(nullptr)) + "\n";
    std::lock_guard<std::mutex> objLock(m_mtx);
    fputs(strLine.c_str(), m_pFile);
    // Flushing after each line makes it visible in the file at once.
    fflush(m_pFile);
}
