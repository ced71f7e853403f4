// SPDX-License-Identifier: Apache-2.0
// Diagnostics: the switch file, the report kinds with their levels, colours and tags, the error
// log entries, and the end of the process when assertions are switched on.
//
// The printed texts are compared byte for byte, colour sequences included, on purpose: they are
// the library's contract with field logs and the tools that read them, not incidental output.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fcntl.h>

#include <string>
#include <vector>

#include "Captured.h"
#include "TestRoot.h"
#include "internal/Report.h"
#include "sensor.h"

namespace {

using testing::HasSubstr;
using testing::Not;

constexpr const char* kSrcUnit = "ISensorController";
// Device path of the error log; root() resolves device paths like this one to files it manages,
// and host() below gives the resolved path.
constexpr const char* kLog = "/mnt/mtd/log/SensorError.log";

namespace report = luxtune::report;

// The text is in the output when p_bShown, and absent otherwise.
testing::Matcher<const std::string&> shownIf(bool p_bShown, const std::string& p_strText) {
    if (p_bShown) return HasSubstr(p_strText);
    return Not(HasSubstr(p_strText));
}

class DiagnosticsTest : public LuxtuneTest {
  protected:
    // Log entries without their time stamp ("yyyy-mm-dd hh:mm:ss ").
    std::vector<std::string> logEntries() {
        std::vector<std::string> vec;
        for (const std::string& strLine : root().lines(kLog))
            vec.push_back(strLine.substr(20));
        return vec;
    }
};

// The switch file's first line sets the level and its second line the assertion switch. Traced: no
// file or an empty one keeps level 1, "abc" parses as 0, "\n9\n" has an empty first line (level 1)
// and a nonzero second line that turns assertions on, while "2\n\n" and "6\n0\n" leave them off.
TEST_F(DiagnosticsTest, SwitchFileSetsLevelAndAssertionSwitch) {
    const struct {
        const char* szContent;  // null: no file
        int nLevel;
        bool bAssert;
    } cases[] = {{nullptr, 1, false},  {"7\n1\n", 7, true}, {"-1\n", -1, false},
                 {"4\n", 4, false},    {"", 1, false},      {"abc\n", 0, false},
                 {"6\n0\n", 6, false}, {"2\n\n", 2, false}, {"\n9\n", 1, true}};
    for (const auto& c : cases) {
        // Both globals start opposite to the expected outcome, so each case proves that
        // updateDebugLevel wrote them.
        g_nDebugLevel = 42;
        g_bEnAssert = !c.bAssert;
        if (c.szContent) {
            root().writeDebugSwitch(c.szContent);
        } else {
            root().remove("/tmp/Debug.sign");
        }
        updateDebugLevel();
        EXPECT_EQ(c.nLevel, g_nDebugLevel.load()) << (c.szContent ? c.szContent : "absent");
        EXPECT_EQ(c.bAssert, g_bEnAssert.load()) << (c.szContent ? c.szContent : "absent");
    }
}

TEST_F(DiagnosticsTest, AssertionIsPrintedAndLoggedAtTheDefaultLevel) {
    // nLine is the line of SNS_HERE just below, which the report prints as its location.
    int nLine = __LINE__ + 1;
    const report::Where stHere = SNS_HERE;  // the test's own function, not the lambda's
    std::string strOut = captured([&] {
        report::assertFailed(stHere, "SNS_SUCCESS == setVersion(m_nVersion)", "m_nVersion(%d)\n",
                             8);
    });
    std::string strLoc = "file:ISensorController fun:TestBody line:" + std::to_string(nLine) + "\n";
    // On standard output the report is printed in red in two parts: the location with the
    // expression and the failure marker, then the formatted message.
    EXPECT_EQ("\033[0m\033[31m[sensor assert] " + strLoc +
                  "SNS_SUCCESS == setVersion(m_nVersion)   ~~~Assertion failed.\n\033[0m"
                  "\033[0m\033[31mm_nVersion(8)\n\033[0m",
              strOut);
    // The log splits the same report into three tagged entries, and the location's trailing
    // newline is dropped.
    std::vector<std::string> expected = {
        "[sensor assert] " + strLoc.substr(0, strLoc.size() - 1),
        "[sensor assert] SNS_SUCCESS == setVersion(m_nVersion)   ~~~Assertion failed.",
        "[sensor assert] m_nVersion(8)"};
    EXPECT_EQ(expected, logEntries());
}

TEST_F(DiagnosticsTest, AssertionWithoutMessageLogsAnEmptyEntry) {
    std::string strOut =
        captured([&] { report::assertFailed(SNS_HERE, "m_pSensorThread->start()"); });
    // Without a message the second printed part is an empty red block, and the third log entry is
    // the bare tag.
    EXPECT_THAT(strOut, HasSubstr("~~~Assertion failed.\n\033[0m\033[0m\033[31m\033[0m"));
    std::vector<std::string> vec = logEntries();
    ASSERT_EQ(3u, vec.size());
    EXPECT_EQ("[sensor assert] ", vec[2]);
}

// Level 1 (no file, or one that does not parse) shows assertions only; -1 silences everything, the
// log included; 4 adds warnings; 6 adds debug, error and trace; 7 adds info. Only assertions and
// warnings are logged, three entries and two entries.
TEST_F(DiagnosticsTest, LevelsGateEachKind) {
    const struct {
        const char* szSwitch;  // null: no file
        bool bAssert, bWarn, bDebug, bInfo;
        size_t nLogEntries;
    } cases[] = {
        {nullptr, true, false, false, false, 3}, {"abc\n", true, false, false, false, 3},
        {"-1\n", false, false, false, false, 0}, {"4\n", true, true, false, false, 5},
        {"6\n", true, true, true, false, 5},     {"7\n", true, true, true, true, 5},
    };
    for (const auto& c : cases) {
        // The log is removed first so that each case counts only its own entries.
        root().remove(kLog);
        if (c.szSwitch) {
            root().writeDebugSwitch(c.szSwitch);
        } else {
            root().remove("/tmp/Debug.sign");
        }
        std::string strOut = captured([&] {
            report::assertFailed(SNS_HERE, "expr");
            report::warn(SNS_HERE, "warned %d\n", 1);
            report::debug(SNS_HERE, "debugged\n");
            report::error(SNS_HERE, "failed\n");
            report::trace(32, "traced\n");
            report::info(SNS_HERE, "informed\n");
        });
        const char* szWhat = c.szSwitch ? c.szSwitch : "absent";
        EXPECT_THAT(strOut, shownIf(c.bAssert, "[sensor assert]")) << szWhat;
        EXPECT_THAT(strOut, shownIf(c.bWarn, "\033[0m\033[0m[sensor warn] file:ISensorController"))
            << szWhat;
        EXPECT_THAT(strOut, shownIf(c.bDebug, "[sensor dbg] file:")) << szWhat;
        EXPECT_THAT(strOut, shownIf(c.bDebug, "\033[0m\033[0m[sensor err] file:"));
        EXPECT_THAT(strOut, shownIf(c.bDebug, "\033[0m\033[32mtraced\n\033[0m"));
        EXPECT_THAT(strOut, shownIf(c.bInfo, "\033[0m\033[35m[sensor info] file:"));
        EXPECT_EQ(c.nLogEntries, logEntries().size()) << szWhat;
    }
}

TEST_F(DiagnosticsTest, WarningLogsLocationThenMessage) {
    root().writeDebugSwitch("4\n");
    int nLine = __LINE__ + 1;
    const report::Where stHere = SNS_HERE;  // the test's own function, not the lambda's
    captured([&] {
        report::warn(stHere, "check the sensor version,   local(%u) --> libluxtune.so(%u)\n", 0u,
                     8u);
    });
    // The warning logs two entries, the location and then the message, with the message's newline
    // dropped.
    std::vector<std::string> expected = {
        "[sensor warn] file:ISensorController fun:TestBody line:" + std::to_string(nLine),
        "[sensor warn] check the sensor version,   local(0) --> libluxtune.so(8)"};
    EXPECT_EQ(expected, logEntries());
}

TEST_F(DiagnosticsTest, LoggedTextIsCutTo500Characters) {
    // 700 characters, well past what a log entry keeps.
    std::string strLong(700, 'x');
    std::string strOut =
        captured([&] { report::assertFailed(SNS_HERE, strLong.c_str(), "%s", strLong.c_str()); });
    EXPECT_THAT(strOut, HasSubstr(strLong + "   ~~~Assertion failed.\n"))
        << "standard output is not cut";
    EXPECT_THAT(strOut, HasSubstr("\033[31m" + strLong + "\033[0m"));
    std::vector<std::string> vec = logEntries();
    ASSERT_EQ(3u, vec.size());
    // After the 16-character tag, each logged entry keeps 499 of the 700 characters, for the
    // message (vec[2]) and the expression (vec[1]) alike, while standard output keeps all 700.
    EXPECT_EQ("[sensor assert] " + std::string(499, 'x'), vec[2]);
    EXPECT_EQ("[sensor assert] " + std::string(499, 'x'), vec[1]);
}

// The process ends through the C library's assertion failure, after the report was printed and
// logged. The abort handler copies the log to standard error so that the parent can see it.
std::string g_strLogPath;

// Runs as the SIGABRT handler in the death-test child. It copies the error log to standard error
// using only open, read and write, then leaves with _exit(3) so that the exit code tells this path
// apart from a plain abort. A failed open leaves fd negative, and the loop is skipped.
void dumpLogAndExit(int) {
    int fd = open(g_strLogPath.c_str(), O_RDONLY);
    char buf[4096];
    ssize_t n;
    while (fd >= 0 && (n = read(fd, buf, sizeof buf)) > 0) {
        if (write(2, buf, static_cast<size_t>(n)) < 0) break;
    }
    _exit(3);
}

TEST_F(DiagnosticsTest, AssertionEndsTheProcessWhenSwitchedOn) {
    root().writeDebugSwitch("7\n1\n");
    // With assertions switched on, assertFailed ends in the C library's assert on its own bRet,
    // and the death test matches that message on standard error.
    EXPECT_DEATH(report::assertFailed(SNS_HERE, "p_nMode >= 0", "p_nMode(%d)\n", -3),
                 "Assertion `bRet' failed");
    // Set before EXPECT_EXIT so the child already holds the path and the handler only has to read
    // it.
    g_strLogPath = root().host(kLog);
    // The child sends standard output to standard error because the exit test matches only
    // standard error. The expected text then runs in order: the printed report, the C library's
    // assertion message, and the log that the handler copied.
    EXPECT_EXIT(
        {
            dup2(2, 1);  // the printed report goes where the parent reads
            signal(SIGABRT, dumpLogAndExit);
            report::assertFailed(SNS_HERE, "p_nMode >= 0", "p_nMode(%d)\n", -3);
        },
        testing::ExitedWithCode(3),
        "\\[sensor assert\\] file:ISensorController.*p_nMode >= 0   ~~~Assertion failed.*"
        "p_nMode\\(-3\\).*Assertion `bRet' failed.*"
        "\\[sensor assert\\] file:ISensorController fun:.*\\[sensor assert\\] p_nMode\\(-3\\)");
}

TEST_F(DiagnosticsTest, AssertionGoesOnWhenSwitchedOff) {
    // At level 7 with a second line of 0, the failure is still reported and logged as three
    // entries, and the process goes on.
    root().writeDebugSwitch("7\n0\n");
    captured([&] { report::assertFailed(SNS_HERE, "expr"); });
    EXPECT_EQ(3u, logEntries().size());
}

}  // namespace
