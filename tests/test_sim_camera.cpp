// SPDX-License-Identifier: Apache-2.0
// The simulated camera program, run as an engineer would run it: guided, with scripted commands
// and with commands on standard input.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "SensorDef.h"
#include "SimProgram.h"

namespace fs = std::filesystem;

namespace {

using testing::HasSubstr;

// The outcome of one program run, in the shape the assertions below read it; runSim fills every
// field.
struct SimRun {
    // Stays -1 until runSim copies in the program's exit status.
    int nExit = -1;
    std::vector<std::string> vecLines;  // blanks collapsed, so table columns compare plainly
    std::string strRoot;                // the working root the program announced as kept
    std::string strTmp;                 // the TMPDIR it ran with, its own
};

// Splits on whitespace by stream extraction and rejoins the words with single spaces, so leading,
// trailing and repeated blanks vanish: "  a   b " becomes "a b", and an all-blank line becomes "".
std::string collapseBlanks(const std::string& p_strLine) {
    std::istringstream objWords(p_strLine);
    std::string strWord, strOut;
    while (objWords >> strWord)
        strOut += (strOut.empty() ? "" : " ") + strWord;
    return strOut;
}

// Runs the program with a shell-quoted argument text, and standard input when given; stdout
// and stderr together. The program makes its own root, in a TMPDIR of the run's own, so none is
// passed down.
SimRun runSim(const std::string& p_strArgs, const std::string* p_pStdin = nullptr) {
    // The tag that names a kept root is matched on raw output lines, while only the collapsed
    // lines are stored.
    SimRun stRun;
    // mkdtemp rewrites the trailing XXXXXX in place, so the buffer must be writable and end in
    // those six characters; on success it holds the created folder's path.
    char szTmp[] = "/tmp/luxtune-sim-tmp-XXXXXX";
    // If mkdtemp fails, strTmp stays empty, and expectRootRemoved asserts against exactly that.
    stRun.strTmp = mkdtemp(szTmp) ? szTmp : "";
    simprogram::Start stStart;
    // The program is handed only this TMPDIR, so any root it makes lands in a folder of this run's
    // own, where expectRootRemoved and the scripted test can look for it.
    stStart.strEnv = "TMPDIR=" + stRun.strTmp;
    stStart.pStdin = p_pStdin;
    stStart.bStderrToStdout = true;
    stStart.strColour = "";  // as the engineer's shell has it
    // strOut holds stdout and stderr together, because bStderrToStdout was set above.
    simprogram::Run stProgram = simprogram::run(p_strArgs, stStart);
    stRun.nExit = stProgram.nExit;
    const std::string& strOut = stProgram.strOut;
    std::error_code ec;
    // fs::remove fails on a non-empty folder, and the error_code overload keeps it from throwing,
    // so a kept root leaves strTmp in place for the test to inspect and remove.
    fs::remove(stRun.strTmp, ec);  // only when empty: a root left there stays to be seen
    std::istringstream objLines(strOut);
    std::string strLine;
    // Every line is stored collapsed, so table columns compare without regard to padding.
    while (std::getline(objLines, strLine)) {
        stRun.vecLines.push_back(collapseBlanks(strLine));
        const std::string strTag = "working root kept: ";
        // rfind(tag, 0) == 0 is a prefix test, and only the first matching line is taken; the path
        // is cut from the raw line, not the collapsed one.
        if (strLine.rfind(strTag, 0) == 0 && stRun.strRoot.empty())
            stRun.strRoot = strLine.substr(strTag.size());
    }
    return stRun;
}

// Rebuilds the output from the collapsed lines for failure messages, so it shows single spaces
// rather than the program's own padding.
std::string transcript(const SimRun& p_stRun) {
    std::string strText;
    for (const std::string& strLine : p_stRun.vecLines)
        strText += strLine + "\n";
    return strText;
}

// Every expected line appears as a whole line, in the order given.
void expectLinesInOrder(const SimRun& p_stRun, const std::vector<std::string>& p_vecExpected) {
    // nAt carries over from one expected line to the next, so each search resumes after the
    // previous match: for lines [a, x, b], expecting [a, b] passes, but [b, a] fails because after
    // b the cursor is at 3.
    size_t nAt = 0;
    for (const std::string& strExpected : p_vecExpected) {
        while (nAt < p_stRun.vecLines.size() && p_stRun.vecLines[nAt] != strExpected)
            ++nAt;
        // A fatal assertion inside a void helper returns only from the helper; the calling test
        // goes on with its later checks.
        ASSERT_LT(nAt, p_stRun.vecLines.size())
            << "missing, or out of order: '" << strExpected << "'\n"
            << transcript(p_stRun);
        // Stepping past the match means a repeated expected line needs a second occurrence of its
        // own.
        ++nAt;
    }
}

// Counts collapsed lines that begin with the prefix; an empty prefix counts every line.
size_t countLinesStartingWith(const SimRun& p_stRun, const std::string& p_strStart) {
    size_t nCount = 0;
    for (const std::string& strLine : p_stRun.vecLines)
        nCount += strLine.rfind(p_strStart, 0) == 0 ? 1u : 0u;
    return nCount;
}

// The temporary root went where TMPDIR says, and nothing of it is left there.
void expectRootRemoved(const SimRun& p_stRun) {
    // Without this guard, an empty path would pass the exists check trivially.
    ASSERT_FALSE(p_stRun.strTmp.empty());
    // The folder can be gone only if the program removed its root and runSim's fs::remove then
    // found the folder empty.
    EXPECT_FALSE(fs::exists(p_stRun.strTmp)) << transcript(p_stRun);
    // Clears whatever is left after a failed expectation, so a failing case does not leave folders
    // in /tmp.
    fs::remove_all(p_stRun.strTmp);
}

// Reads the file as KeyVal records laid end to end in their in-memory layout. A trailing partial
// record ends the loop and is dropped, emplace keeps the first value of a duplicate key, and a
// missing file yields an empty map.
std::map<u32, u32> storedScheme(const std::string& p_strPath) {
    std::ifstream objIn(p_strPath, std::ios::binary);
    std::map<u32, u32> mapValues;
    KeyVal stRec;
    while (objIn.read(reinterpret_cast<char*>(&stRec), sizeof stRec))
        mapValues.emplace(stRec.key, stRec.value);
    return mapValues;
}

}  // namespace

// Each case is one guided run; the empty argument text is the default tour, and the second case is
// the guided run on the two-channel thermal device.
TEST(SimCamera, GuidedRunTellsTheStoryAndCleansUp) {
    const struct {
        const char* szArgs;
        std::vector<std::string> vecExpected;
    } cases[] = {
        {"",
         {"device type 1, hardware model NT98530, code LT-B1",
          "channel 1 running: camera 1, ISP channel 0",
          "luxtune> set wdr_mode=on",
          "ch0 cmd 2368 (KEY_WDR_MODE) set 1",
          "channel 1 key 2368 (KEY_WDR_MODE) value 1",
          "(34,61)(2337,99)",
          "KEY_MAX_SHUTTER: default 25, permitted [3 6 12 25 30 50 60 100 120 250 500 1000]",
          "luxtune> set brightness=150",
          "warning: KEY_BRIGHTNESS: 150 is outside 0 to 100 (style)",
          "failed: KEY_BRIGHTNESS set to 150: status -34 (KEY_BRIGHTNESS failed)",
          "luxtune> flush",
          "scheme 0 -> 1",
          "ch0 cmd 2368 (KEY_WDR_MODE) set 0",
          "luxtune> daynight night",
          "scheme 1",
          "ch0 cmd 2368 (KEY_WDR_MODE) set 0",
          "luxtune> daynight day",
          "scheme 0",
          "scheme 0 window 00:00 to 00:00: its start is not before its end, so it never matches",
          "current scheme 2: by time window: scheme 2's window 00:00 to 24:00 holds 07:59 (the "
          "first window that holds the time wins)",
          "channel 1: 1 scheduler passes, scheme 2 -> 1",
          "scheme 1 window 08:00 to 18:00 holds 08:00",
          "scheme 1 saved",
          "channel 1 stopped"}},
        {"--guided --device thermal-dual",
         {"device type 14, hardware model NT98530T, code LT-T2",
          "channel 1 running: camera 1, ISP channel 0",
          "channel 2 running: camera 2, ISP channel 1, thermal sensor", "luxtune> daynight night",
          "channel 2 scheme 0", "scheme 1", "luxtune> daynight day", "scheme 0", "scheme 1 saved",
          "channel 1 stopped", "channel 2 stopped"}},
    };
    for (const auto& c : cases) {
        // Labels each failure with the case's arguments, so the empty-argument tour shows as an
        // empty trace.
        SCOPED_TRACE(c.szArgs);
        SimRun stRun = runSim(c.szArgs);
        EXPECT_EQ(0, stRun.nExit) << transcript(stRun);
        expectLinesInOrder(stRun, c.vecExpected);
        // Failures the tour stages on purpose print as "failed:" or "warning:", so any "error:"
        // line means the program itself went wrong.
        EXPECT_EQ(0u, countLinesStartingWith(stRun, "error:"));
        // True only for the empty argument text, the default tour.
        if (!*c.szArgs) {
            // The tour's read-only disk: the failed save names it (the status is the library's).
            EXPECT_EQ(1u, countLinesStartingWith(
                              stRun, "failed: scheme 0 not saved: read-only disk (flush answered "))
                << transcript(stRun);
        }
        expectRootRemoved(stRun);
    }
}

// Runs one scripted session with --keep, then checks the program's announced root, the scheme file
// flushed into it, and the style file written outside it.
TEST(SimCamera, ScriptedSessionDrivesTheControllerAndKeepsTheRootOnRequest) {
    char szStyle[] = "/tmp/luxtune-sim-style-XXXXXX";
    // mkstemp creates the file; the descriptor is closed at once because only the name is passed
    // on, for the style command to write into.
    close(mkstemp(szStyle));
    SimRun stRun = runSim(
        "--keep -c 'device dome; init; get KEY_BRIGHTNESS; get 5000; isp clear; "
        "set KEY_BRIGHTNESS 70; set KEY_MIRROR 1; isp; video; scheme 1; get KEY_BRIGHTNESS; "
        "scheme 0; flush; table; set KEY_SCHEME_MODE 2; daynight night; tick 3; scheme; "
        "style " +
        std::string(szStyle) + "; uinit'");
    // ASSERT rather than EXPECT, because strRoot is used for paths below and a failed run may
    // never have announced one.
    ASSERT_EQ(0, stRun.nExit) << transcript(stRun);
    // The last expected line is built from the root runSim parsed out of this same output, so it
    // checks that the announcement came last among these lines.
    expectLinesInOrder(stRun, {"device type 4, hardware model NT98530D, code LT-D1",
                               "channel 1 running: camera 1, ISP channel 0",
                               "user schemes 0 to 5, factory scheme 6",
                               "KEY_BRIGHTNESS = 50",
                               "5000 = 0",
                               "KEY_BRIGHTNESS set to 70: status 0",
                               "KEY_MIRROR set to 1: status 0",
                               "ch0 cmd 34 (KEY_BRIGHTNESS) set 70",
                               "ch0 cmd 2384 (KEY_MIRROR) set 1",
                               "channel 1 key 2384 (KEY_MIRROR) value 1",
                               "scheme 0 -> 1",
                               "KEY_BRIGHTNESS = 50",
                               "scheme 1 -> 0",
                               "scheme 0 saved",
                               "KEY_BRIGHTNESS 70",
                               "KEY_MIRROR 1",
                               "KEY_SCHEME_MODE set to 2: status 0",
                               "channel 1: the ISP reports night",
                               "scheme 1",
                               "channel 1 stopped",
                               "working root kept: " + stRun.strRoot});
    // The scheme file flushed under the kept root, decoded by storedScheme into key-to-value
    // pairs.
    std::map<u32, u32> mapSaved =
        storedScheme(stRun.strRoot + "/mnt/mtd/code/config_file/sensor1_0.cfg");
    // map::operator[] inserts 0 for a key that is absent, so a missing record reads as 0 and fails
    // the comparison.
    EXPECT_EQ(70u, mapSaved[34]) << "the flushed brightness";
    EXPECT_EQ(1u, mapSaved[2384]) << "the flushed mirror";
    std::ifstream objStyle(szStyle);
    // The extra parentheses around the first iterator keep the declaration from parsing as a
    // function.
    std::string strStyle((std::istreambuf_iterator<char>(objStyle)),
                         std::istreambuf_iterator<char>());
    EXPECT_THAT(strStyle, HasSubstr("<SensorStyle")) << "the UI style written out";
    // A kept root must sit directly inside the run's own TMPDIR.
    EXPECT_EQ(stRun.strTmp, fs::path(stRun.strRoot).parent_path()) << "the root went to TMPDIR";
    // remove_all is needed because the kept root still fills the folder.
    fs::remove_all(stRun.strTmp);
    fs::remove(szStyle);
}

// The same three commands given three ways: inside -c, as bare arguments with shell-escaped
// semicolons and a lower-case key name, and as a script on standard input.
TEST(SimCamera, CommandsRunAlikeFromArgumentsOptionAndStandardInput) {
    // The script mixes whole-line comments, a blank line and a trailing comment, all of which the
    // program must skip.
    const std::string strScript =
        "# channel 1 only\n"
        "init\n"
        "\n"
        "get KEY_CONTRAST   # from the current scheme\n"
        "uinit\n";
    const struct {
        const char* szArgs;
        const std::string* pStdin;
    } cases[] = {
        {"-c 'init; get KEY_CONTRAST; uinit'", nullptr},
        {"init \\; get key_contrast \\; uinit", nullptr},
        {"-", &strScript},
    };
    // Every form must start channel 1, read KEY_CONTRAST as 50 and stop the channel, in that
    // order.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szArgs);
        SimRun stRun = runSim(c.szArgs, c.pStdin);
        EXPECT_EQ(0, stRun.nExit) << transcript(stRun);
        expectLinesInOrder(stRun, {"channel 1 running: camera 1, ISP channel 0",
                                   "KEY_CONTRAST = 50", "channel 1 stopped"});
        expectRootRemoved(stRun);
    }
}

// Each case fails at exactly one command, and the get of KEY_BRIGHTNESS placed after it must never
// run.
TEST(SimCamera, FirstErrorEndsANonInteractiveRunWithOneLine) {
    // "12x" checks that a number with trailing characters is rejected as a whole.
    const std::string strPiped = "init\nset KEY_BRIGHTNESS 12x\nget KEY_BRIGHTNESS\n";
    const struct {
        const char* szArgs;
        const std::string* pStdin;
        const char* szError;
    } cases[] = {
        {"-c 'init; frobnicate; get KEY_BRIGHTNESS'", nullptr,
         "error: unknown command 'frobnicate' (help lists them)"},
        {"-c 'init; get KEY_BRIGTNESS; get KEY_BRIGHTNESS'", nullptr,
         "error: unknown key 'KEY_BRIGTNESS' (did you mean KEY_BRIGHTNESS?)"},
        {"-c 'init; set KEY_BRIGHTNESS abc; get KEY_BRIGHTNESS'", nullptr,
         "error: 'abc' is not a number"},
        {"-", &strPiped, "error: '12x' is not a number"},
        {"-c 'init; uinit; get KEY_BRIGHTNESS'", nullptr,
         "error: channel 1 is not running (stopped: init starts it again)"},
        {"-c 'init 2; get KEY_BRIGHTNESS'", nullptr,
         "error: the device has no module for channel 2"},
        {"-c 'init; set KEY_BRIGHTNESS; get KEY_BRIGHTNESS'", nullptr,
         "error: usage: set <key> <value> [nocache], or set <key>=<value>[,...] [nocache]"},
        {"-c 'init; uinit; device lpr; get KEY_BRIGHTNESS'", nullptr,
         "error: the device can only be chosen before a channel starts (--device chooses it for "
         "a whole run)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szArgs);
        SimRun stRun = runSim(c.szArgs, c.pStdin);
        // A failed command ends the run with status 1 in every case here.
        EXPECT_EQ(1, stRun.nExit) << transcript(stRun);
        // Exactly one error line is printed, because the run stops at the first one.
        EXPECT_EQ(1u, countLinesStartingWith(stRun, "error:")) << transcript(stRun);
        expectLinesInOrder(stRun, {c.szError});
        // No "KEY_BRIGHTNESS =" line may appear; its absence shows the get after the failing
        // command never ran.
        EXPECT_EQ(0u, countLinesStartingWith(stRun, "KEY_BRIGHTNESS =")) << "ran past the error";
        expectRootRemoved(stRun);
    }
}

// Drives the host-side commands (pair text, range, zoom, iris, lights, lens lock, version, export)
// on the dome device and checks each one's answer in order.
TEST(SimCamera, HostInterfaceCommandsReachTheController) {
    SimRun stRun = runSim(
        "-c 'device dome; init; setp (34,61)(2337,99); getp (34,2337); range KEY_MAX_SHUTTER; "
        "range KEY_BRIGHTNESS; zoom 28000; zoom; iris 0x506; iris; light ir 1; light white 1; "
        "lighttype 2; lenslock on; zoom 100; zoom; lenslock off; version; flush; export; uinit'");
    ASSERT_EQ(0, stRun.nExit) << transcript(stRun);
    expectLinesInOrder(
        stRun,
        {"pair text applied: status 0", "(34,61)(2337,99)",
         "KEY_MAX_SHUTTER: default 25, permitted [3 6 12 25 30 50 60 100 120 250 500 1000]",
         "KEY_BRIGHTNESS: default 50, range 0 to 100 (the ISP lists command 34; the host's range "
         "query answers only for the shutter limits, the iris position and the near focus limit)",
         "zoom to 28000: done, position 28000, ratio 3.523x", "zoom position 28000, ratio 3.523x",
         "iris to 0x506: done, code 0x506 (F5.6)", "iris code 0x506 (F5.6)",
         "ir light switch 1: done", "white light switch 1: done",
         "ir switch 0, white switch 1, light type 0", "light type 2: set", "lens lock on",
         "zoom to 100: done, but nothing reached the ISP, position 0, ratio 1.000x",
         "warning: the lens lock is on: the library answers done and sends nothing",
         "zoom position 0, ratio 1.000x",  // a locked lens answers nothing
         "lens lock off", "camera version NT98530-ISP V2.3.1 build 20240611", "channel 1 stopped"});
    bool bExported = false;
    // The export's line is recognised by its fixed opening pairs and must carry the pair set
    // earlier by setp.
    for (const std::string& strLine : stRun.vecLines) {
        bExported |= strLine.rfind("(8000,0)(8001,0)", 0) == 0 &&
                     strLine.find("(34,61)") != std::string::npos;
    }
    EXPECT_TRUE(bExported) << transcript(stRun);
}
