// SPDX-License-Identifier: Apache-2.0
#include "session/Output.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace simout {

namespace {

constexpr char kEscape = '\033';
// A control sequence: parameter and intermediate bytes, then one final byte.
constexpr char kParameterFirst = 0x20;
constexpr char kParameterLast = 0x3F;
constexpr char kFinalFirst = 0x40;
constexpr char kFinalLast = 0x7E;
constexpr mode_t kLogMode = 0644;

FILE* g_pAnswers = nullptr;
std::string g_strLibraryOutput = "stdout";

// The library's standard output once its colours are left out: written through at once to the
// descriptor, so nothing waits in a second buffer and the order with other writers holds. It
// lives as long as the process, since stdio flushes it at exit.
struct StrippedOutput {
    int fd = STDOUT_FILENO;
    ColourFilter objFilter;
};
StrippedOutput g_stStripped;

void writeAll(int p_fd, const char* p_pData, size_t p_nSize) {
    while (p_nSize > 0) {
        ssize_t nWritten = write(p_fd, p_pData, p_nSize);
        if (nWritten < 0 && errno == EINTR) continue;
        if (nWritten <= 0)
            return;  // the target is gone: the text is dropped, as a full console drops it
        p_pData += nWritten;
        p_nSize -= static_cast<size_t>(nWritten);
    }
}

ssize_t writeStripped(void* p_pCookie, const char* p_pData, size_t p_nSize) {
    auto* pOutput = static_cast<StrippedOutput*>(p_pCookie);
    std::string strText;
    pOutput->objFilter.feed(p_pData, p_nSize, strText);
    writeAll(pOutput->fd, strText.data(), strText.size());
    return static_cast<ssize_t>(p_nSize);
}

// From now on what is printed to stdout reaches descriptor 1 without its colour sequences.
void stripStandardOutput() {
    fflush(stdout);
    cookie_io_functions_t stFunctions = {nullptr, writeStripped, nullptr, nullptr};
    FILE* pStripped = fopencookie(&g_stStripped, "w", stFunctions);
    if (!pStripped)
        throw std::runtime_error(std::string("cannot filter the library's output: ") +
                                 strerror(errno));
    // Line by line, so that a log read while the camera runs is up to date.
    setvbuf(pStripped, nullptr, _IOLBF, 0);
    stdout = pStripped;
}

int openTarget(const std::string& p_strTarget) {
    if (p_strTarget == "stderr") return dup(STDERR_FILENO);
    const std::string strPath = p_strTarget == "null" ? "/dev/null" : p_strTarget;
    int fd = open(strPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, kLogMode);
    if (fd < 0)
        throw std::runtime_error("cannot write the library's output to " + strPath + ": " +
                                 strerror(errno));
    return fd;
}

}  // namespace

void ColourFilter::feed(const char* p_pText, size_t p_nSize, std::string& p_strOut) {
    p_strOut.reserve(p_strOut.size() + p_nSize);
    for (size_t i = 0; i < p_nSize; ++i) {
        const auto c = static_cast<unsigned char>(p_pText[i]);
        if (c == kEscape) {
            m_eState = State::kEscape;
        } else if (m_eState == State::kEscape && c == '[') {
            m_eState = State::kSequence;
        } else if (m_eState == State::kSequence && c >= kParameterFirst && c <= kParameterLast) {
            // parameters and intermediates: the sequence goes on
        } else if (m_eState == State::kSequence && c >= kFinalFirst && c <= kFinalLast) {
            m_eState = State::kText;  // its final byte
        } else {
            // Text, or what cuts a malformed sequence short: a lone ESC is dropped, the rest kept.
            m_eState = State::kText;
            p_strOut += static_cast<char>(c);
        }
    }
}

void routeLibraryOutput(const std::string& p_strTarget) {
    if (p_strTarget == "stdout") {
        if (!colourFor(STDOUT_FILENO)) stripStandardOutput();
        return;
    }
    int fdTarget = openTarget(p_strTarget);
    bool bStrip = p_strTarget != "null" && !colourFor(fdTarget);
    fflush(stdout);
    int fdAnswers = dup(STDOUT_FILENO);
    FILE* pAnswers = fdAnswers < 0 ? nullptr : fdopen(fdAnswers, "w");
    if (!pAnswers || dup2(fdTarget, STDOUT_FILENO) < 0) {
        close(fdTarget);
        throw std::runtime_error(std::string("cannot separate the library's output: ") +
                                 strerror(errno));
    }
    close(fdTarget);
    if (bStrip) {
        stripStandardOutput();
    } else {
        setvbuf(stdout, nullptr, _IOLBF, 0);
    }
    g_pAnswers = pAnswers;
    g_strLibraryOutput = p_strTarget == "null" ? "/dev/null" : p_strTarget;
}

const std::string& libraryOutput() {
    return g_strLibraryOutput;
}

FILE* answers() {
    return g_pAnswers ? g_pAnswers : stdout;
}

void flushAnswers() {
    fflush(answers());
}

bool colourAllowed() {
    static const bool s_bAllowed = [] {
        const char* szNoColour = getenv("NO_COLOR");
        return szNoColour == nullptr || *szNoColour == '\0';
    }();
    return s_bAllowed;
}

bool colourFor(int p_fd) {
    return colourAllowed() && p_fd >= 0 && isatty(p_fd);
}

std::string paint(FILE* p_pStream, Colour p_eColour, const std::string& p_strText) {
    if (p_eColour == Colour::kNone || !colourFor(fileno(p_pStream))) return p_strText;
    const char* szCode = p_eColour == Colour::kRed      ? "\033[31m"
                         : p_eColour == Colour::kYellow ? "\033[33m"
                                                        : "\033[1m";
    return szCode + p_strText + "\033[0m";
}

}  // namespace simout
