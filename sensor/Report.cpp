// SPDX-License-Identifier: Apache-2.0
// Reports: see internal/Report.h. The diagnostics switches the reports read live here too.
#include "internal/Report.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ZqFramework.h"
#include "internal/DeviceFiles.h"
#include "internal/DevicePaths.h"

std::atomic<s32> g_nDebugLevel{1};
std::atomic<bool> g_bEnAssert{false};

namespace {

constexpr const char* kDebugSwitchFile = luxtune::paths::kDebugSwitch;
constexpr size_t kDebugSwitchMax = 64;

// The line from p_nPos to the next line feed, without it or a carriage return before it; p_nPos
// moves past the line. Empty at the end of the text.
std::string nextLine(const std::string& p_strText, size_t& p_nPos) {
    if (p_nPos >= p_strText.size()) return std::string();
    size_t nEnd = p_strText.find('\n', p_nPos);
    if (nEnd == std::string::npos) nEnd = p_strText.size();
    std::string strLine = p_strText.substr(p_nPos, nEnd - p_nPos);
    p_nPos = nEnd + 1;
    if (!strLine.empty() && strLine.back() == '\r') strLine.pop_back();
    return strLine;
}

}  // namespace

void updateDebugLevel() {
    if (!luxtune::files::exists(kDebugSwitchFile)) {
        g_nDebugLevel.store(1);
        g_bEnAssert.store(false);
        return;
    }
    // The file holds two short lines; whatever it has grown to, no more is read. It lies in a
    // folder anyone may write to, so it is read without ever waiting on what stands there.
    std::string strText;
    bool bLonger = false;
    int nError = 0;
    if (!luxtune::files::readCapped(kDebugSwitchFile, kDebugSwitchMax, strText, bLonger, nError))
        return;
    size_t nPos = 0;
    std::string strLevel = nextLine(strText, nPos);
    g_nDebugLevel.store(strLevel.empty() ? 1 : atoi(strLevel.c_str()));
    std::string strAssert = nextLine(strText, nPos);
    g_bEnAssert.store(!strAssert.empty() && atoi(strAssert.c_str()) != 0);
}

// The C library's assertion failure (declared by <assert.h> only in builds without NDEBUG):
// prints "Assertion `<expr>' failed." with file, line and function, then aborts.
extern "C" void __assert_fail(const char* p_szExpr, const char* p_szFile, unsigned int p_nLine,
                              const char* p_szFunction) noexcept __attribute__((noreturn));

namespace luxtune {
namespace report {
namespace {

constexpr const char* kErrorLog = paths::kErrorLog;
constexpr int kLogMaxSize = 10240;
constexpr int kLogMaxFiles = 3;
constexpr size_t kLogTextMax = 500;

// The report kinds: shown when the level is above nAbove, in the colour pair (0, nColour),
// with the tag on the location line; logged or not.
struct Kind {
    int nAbove;
    int nColour;
    const char* szTag;
    bool bLogged;
};
constexpr Kind kAssertion{-1, 31, "[sensor assert]", true};
constexpr Kind kWarning{3, 0, "[sensor warn]", true};
constexpr Kind kAssertNote{-1, 0, "[sensor assert]", true};  // shown as a warning, never ends
constexpr Kind kDebug{5, 0, "[sensor dbg]", false};
constexpr Kind kDebugFile{5, 37, "[sensor dbg]", false};
constexpr Kind kError{5, 0, "[sensor err]", false};
constexpr Kind kInfo{6, 35, "[sensor info]", false};

void colourOn(int p_nSecond) {
    printf("\033[%dm\033[%dm", 0, p_nSecond);
}
void colourOff() {
    printf("\033[0m");
}

std::string cut(const char* p_szFmt, va_list p_args) {
    char szBuf[kLogTextMax];
    vsnprintf(szBuf, sizeof szBuf, p_szFmt, p_args);
    return szBuf;
}

std::string cutf(const char* p_szFmt, ...) SNS_PRINTF(1, 2);
std::string cutf(const char* p_szFmt, ...) {
    va_list args;
    va_start(args, p_szFmt);
    std::string str = cut(p_szFmt, args);
    va_end(args);
    return str;
}

void logEntries(const char* p_szTag, const std::string& p_strFirst, const std::string* p_pSecond) {
    ZqLogger objLogger;
    objLogger.init(kErrorLog, kLogMaxSize, kLogMaxFiles);
    objLogger.writeLog(p_szTag, p_strFirst);
    if (p_pSecond) objLogger.writeLog(p_szTag, *p_pSecond);
}

// The located step every kind with a location line shares: colour pair, location, message,
// colour off; for logged kinds the location entry and the message entry in the error log.
void located(const Kind& p_kind, const Where& p_where, const char* p_szFmt, va_list p_args) {
    va_list argsLog;
    va_copy(argsLog, p_args);
    colourOn(p_kind.nColour);
    printf("%s file:%s fun:%s line:%d\n", p_kind.szTag, p_where.file, p_where.func, p_where.line);
    vprintf(p_szFmt, p_args);
    colourOff();
    if (p_kind.bLogged) {
        std::string strMsg = cut(p_szFmt, argsLog);
        logEntries(p_kind.szTag,
                   cutf("file:%s fun:%s line:%d\n", p_where.file, p_where.func, p_where.line),
                   &strMsg);
    }
    va_end(argsLog);
}

void locatedf(const Kind& p_kind, const Where& p_where, const char* p_szFmt, ...) SNS_PRINTF(3, 4);
void locatedf(const Kind& p_kind, const Where& p_where, const char* p_szFmt, ...) {
    va_list args;
    va_start(args, p_szFmt);
    located(p_kind, p_where, p_szFmt, args);
    va_end(args);
}

// The assertion: the located step with the expression, then the message on its own line and
// entry, then the end of the process when the switch file asks for it.
void assertion(const Where& p_where, const char* p_szExpr, const char* p_szFmt, va_list p_args) {
    if (above(kAssertion.nAbove))
        locatedf(kAssertion, p_where, "%s   ~~~Assertion failed.\n", p_szExpr);
    if (above(kAssertion.nAbove)) {
        va_list argsLog;
        if (p_szFmt) va_copy(argsLog, p_args);
        colourOn(kAssertion.nColour);
        if (p_szFmt) vprintf(p_szFmt, p_args);
        colourOff();
        logEntries(kAssertion.szTag, p_szFmt ? cut(p_szFmt, argsLog) : std::string(), nullptr);
        if (p_szFmt) va_end(argsLog);
    }
    if (g_bEnAssert.load()) {
        fflush(stdout);
        __assert_fail("bRet", p_where.file, static_cast<unsigned>(p_where.line), p_where.pretty);
    }
}

void reportKind(const Kind& p_kind, const Where& p_where, const char* p_szFmt, va_list p_args) {
    if (above(p_kind.nAbove)) located(p_kind, p_where, p_szFmt, p_args);
}

}  // namespace

bool above(int p_nLevel) {
    updateDebugLevel();
    return g_nDebugLevel.load() > p_nLevel;
}

void assertFailed(const Where& p_where, const char* p_szExpr) {
    va_list none{};
    assertion(p_where, p_szExpr, nullptr, none);
}

void assertFailed(const Where& p_where, const char* p_szExpr, const char* p_szFmt, ...) {
    va_list args;
    va_start(args, p_szFmt);
    assertion(p_where, p_szExpr, p_szFmt, args);
    va_end(args);
}

bool check(bool p_bHolds, const Where& p_where, const char* p_szExpr) {
    if (!p_bHolds) assertFailed(p_where, p_szExpr);
    return p_bHolds;
}

bool check(bool p_bHolds, const Where& p_where, const char* p_szExpr, const char* p_szFmt, ...) {
    if (p_bHolds) return true;
    va_list args;
    va_start(args, p_szFmt);
    assertion(p_where, p_szExpr, p_szFmt, args);
    va_end(args);
    return false;
}

#define SNS_REPORT(kind)                          \
    do {                                          \
        va_list args;                             \
        va_start(args, p_szFmt);                  \
        reportKind(kind, p_where, p_szFmt, args); \
        va_end(args);                             \
    } while (0)

void warn(const Where& p_where, const char* p_szFmt, ...) {
    SNS_REPORT(kWarning);
}
void assertNote(const Where& p_where, const char* p_szFmt, ...) {
    SNS_REPORT(kAssertNote);
}
void debug(const Where& p_where, const char* p_szFmt, ...) {
    SNS_REPORT(kDebug);
}
void debugFile(const Where& p_where, const char* p_szFmt, ...) {
    SNS_REPORT(kDebugFile);
}
void error(const Where& p_where, const char* p_szFmt, ...) {
    SNS_REPORT(kError);
}
void info(const Where& p_where, const char* p_szFmt, ...) {
    SNS_REPORT(kInfo);
}

void trace(int p_nColour, const char* p_szFmt, ...) {
    if (!above(5)) return;
    va_list args;
    va_start(args, p_szFmt);
    colourOn(p_nColour);
    vprintf(p_szFmt, args);
    colourOff();
    va_end(args);
}

}  // namespace report
}  // namespace luxtune
