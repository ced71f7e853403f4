// SPDX-License-Identifier: Apache-2.0
// The simulated camera's command line as a firmware engineer uses it beside v4l2-ctl: one-shot
// commands that start the channel themselves and say nothing more than asked, help without a
// root, one JSON document a run, -q that silences every action, scripts that go on after a
// failure, the warning of a --root session left unflushed, the two modes by their names, the
// listing in columns, and the ISP trace from a mark or followed as it comes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "SimProgram.h"

namespace fs = std::filesystem;
using nlohmann::json;
using simprogram::said;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

namespace {

// A folder of the test's own under /tmp, removed at the end: a TMPDIR or a --root.
class TempFolder {
  public:
    // On mkdtemp failure the path stays empty; the EXPECT is non-fatal, so the test goes on and
    // its later checks fail in its place.
    TempFolder() {
        char szPath[] = "/tmp/luxtune-sim-cli-XXXXXX";
        if (mkdtemp(szPath)) m_strPath = szPath;
        EXPECT_FALSE(m_strPath.empty());
    }
    ~TempFolder() {
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::error_code ec;
        fs::remove_all(m_strPath, ec);
    }
    // Copying is deleted because two owners would both remove the same folder, and the first to go
    // would delete it under the other.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return m_strPath; }
    // The throwing overload of fs::is_empty: a folder that no longer exists raises
    // filesystem_error instead of answering false.
    bool empty() const { return fs::is_empty(m_strPath); }

  private:
    std::string m_strPath;
};

// Sets only the environment, which is Start's first member; standard input and the other settings
// keep their defaults.
simprogram::Run runIn(const TempFolder& p_objTmp, const std::string& p_strArgs) {
    return simprogram::run(p_strArgs, {"TMPDIR=" + p_objTmp.path()});
}

// getline drops each '\n', so a trailing newline adds no empty line and empty text yields no
// lines.
std::vector<std::string> linesOf(const std::string& p_strText) {
    std::vector<std::string> vecLines;
    std::istringstream objLines(p_strText);
    std::string strLine;
    while (std::getline(objLines, strLine))
        vecLines.push_back(strLine);
    return vecLines;
}

// The run's standard output as the one JSON document it must be.
json documentOf(const simprogram::Run& p_stRun) {
    // Parsing with exceptions off returns a discarded value instead of throwing on bad text, so a
    // run that printed anything besides one object fails the EXPECT, and callers get an empty
    // object to index.
    json objDocument = json::parse(p_stRun.strOut, nullptr, false);
    EXPECT_TRUE(objDocument.is_object()) << said(p_stRun);
    return objDocument.is_object() ? objDocument : json::object();
}

// A trace listing's lines as single calls, without their repeat counts.
std::vector<json> callsOneByOne(const json& p_arrLines) {
    std::vector<json> vecCalls;
    // objLine is taken by value, so erasing "repeat" leaves the caller's array unchanged.
    for (json objLine : p_arrLines) {
        size_t nRepeat = objLine["repeat"].get<size_t>();
        objLine.erase("repeat");
        // A line such as {"cmd": 34, "repeat": 3} becomes three copies of {"cmd": 34}, which lets
        // two listings grouped differently be compared call by call.
        vecCalls.insert(vecCalls.end(), nRepeat, objLine);
    }
    return vecCalls;
}

}  // namespace

// ---- one-shot commands

TEST(SimScriptOneShot, CommandsStartTheSelectedChannelThemselvesAndSayOnlyTheAnswer) {
    // One-shot runs: a command that needs a channel starts it silently, and only the answer
    // reaches standard output.
    const struct {
        const char* szArgs;
        int nExit;
        const char* szOut;  // standard output, whole
        const char* szErr;  // standard error holds it ("" : is empty)
    } cases[] = {
        {"get brightness", 0, "KEY_BRIGHTNESS = 50\n", ""},
        {"-c 'set brightness=70; get -q brightness'", 0, "KEY_BRIGHTNESS set to 70: status 0\n70\n",
         ""},
        {"--device dome -q -c 'device; get brightness'", 0, "dome\n50\n", ""},
        // An explicit init is the start; nothing starts twice.
        {"-q -c 'init; get brightness; status'", 0, nullptr, ""},
        // A channel the engineer stopped stays stopped.
        {"-q -c 'init; uinit; get brightness'", 1, "",
         "error: channel 1 is not running (stopped: init starts it again)"},
        // The selected channel is the one started.
        {"--device thermal-dual -c 'channel 2; get -q brightness; status'", 0, nullptr, ""},
        {"--device nosuch get brightness", 1, "", "error: unknown device 'nosuch'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szArgs);
        simprogram::Run stRun = simprogram::run(c.szArgs);
        EXPECT_EQ(c.nExit, stRun.nExit) << said(stRun);
        // A null szOut skips the whole-output check, for cases whose output is a report rather
        // than a fixed answer.
        if (c.szOut) {
            EXPECT_EQ(c.szOut, stRun.strOut) << said(stRun);
        }
        // An empty szErr means standard error must be empty, not merely free of some text.
        if (*c.szErr) {
            EXPECT_THAT(stRun.strErr, HasSubstr(c.szErr)) << said(stRun);
        } else {
            EXPECT_EQ("", stRun.strErr) << said(stRun);
        }
        // The start-up note about ISP calls during init is printed only with -v, so it must never
        // appear here.
        EXPECT_THAT(stRun.strOut, Not(HasSubstr("ISP calls during init"))) << said(stRun);
        // Without --keep or -v, nothing about the working root is said.
        EXPECT_THAT(stRun.strErr, Not(HasSubstr("working root"))) << said(stRun);
    }
    // On the two-channel device, selecting channel 2 starts only that channel; status shows
    // channel 1 stopped.
    simprogram::Run stDual =
        simprogram::run("--device thermal-dual -c 'channel 2; get brightness; status'");
    EXPECT_THAT(stDual.strOut, HasSubstr("channel 1 stopped\nchannel 2 running: scheme 0"))
        << said(stDual);
}

// -v adds notes on standard error only: the root's place under TMPDIR, the library output, the
// implicit start and its ISP call count.
TEST(SimScriptOneShot, VerboseNotesTheRootTheLibraryOutputAndTheStart) {
    TempFolder objTmp;
    simprogram::Run stRun = runIn(objTmp, "-v get brightness");
    EXPECT_EQ(0, stRun.nExit) << said(stRun);
    EXPECT_EQ("KEY_BRIGHTNESS = 50\n", stRun.strOut) << "notes stay off the answers";
    // Each note is a substring of standard error; the third checks that the implicit start is
    // reported as init would report it.
    for (const std::string& strNote :
         {"working root " + objTmp.path() + "/luxtune-sim-", std::string("\nlibrary output "),
          std::string("channel 1 was not running: started as init would\n"
                      "channel 1 running: camera 1, ISP channel 0\n"),
          std::string("scheme 0, switching on\nISP calls during init ")})
        EXPECT_THAT(stRun.strErr, HasSubstr(strNote)) << said(stRun);
    // The temporary root was made in TMPDIR and removed again by the end of the run.
    EXPECT_TRUE(objTmp.empty()) << "the temporary root is removed";
    // The same run with -q added must print nothing at all on standard error.
    EXPECT_EQ("", runIn(objTmp, "-v -q get brightness").strErr) << "-q wins over -v";
}

// Help and version answers must make no root, even when --root names a path that cannot exist.
TEST(SimScriptOneShot, HelpAndVersionMakeNoRoot) {
    const struct {
        const char* szArgs;
        const char* szOut;  // standard output holds it
    } cases[] = {
        {"help", "switching [on|off]"},
        {"help set", "set <key>=<value>[,...] [nocache]"},
        {"help mode", "switching [on|off]"},
        {"help modes", "selection  how the scheduler chooses"},
        {"-c 'help; help get; quit'", "get <key>[,<key>...]"},
        {"--json help", "\"commands\""},
        {"--version", "luxtune-sim "},
        {"--help", "usage: luxtune-sim"},
        {"--device dome --root /nonexistent/root help", "help [command|topic]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szArgs);
        // A fresh folder for each case, so empty() reflects only that case's run.
        TempFolder objTmp;
        simprogram::Run stRun = runIn(objTmp, c.szArgs);
        EXPECT_EQ(0, stRun.nExit) << said(stRun);
        EXPECT_THAT(stRun.strOut, HasSubstr(c.szOut)) << said(stRun);
        EXPECT_TRUE(objTmp.empty()) << "a root was made in TMPDIR";
        EXPECT_EQ("", stRun.strErr) << said(stRun);
    }
    // The --root path given to the help case must not have been created.
    EXPECT_FALSE(fs::exists("/nonexistent/root"));
    // A command that needs the camera makes its root there, and removes it.
    TempFolder objTmp;
    // A help followed by clock needs the camera, so a root is made; --keep makes the program
    // report it and leave it.
    simprogram::Run stKept = runIn(objTmp, "--keep -c 'help; clock'");
    EXPECT_EQ(0, stKept.nExit) << said(stKept);
    EXPECT_THAT(stKept.strErr, HasSubstr("working root kept: " + objTmp.path() + "/luxtune-sim-"));
    // The kept root is still there; the TempFolder destructor removes it.
    EXPECT_FALSE(objTmp.empty());
}

// After an implicit start, isp lists only calls made by the engineer's own commands, never those
// of the start.
TEST(SimScriptOneShot, TraceAfterAStartShowsOnlyTheEngineersOwnCalls) {
    const struct {
        const char* szCommands;
        std::vector<std::string> vecOut;  // standard output, line by line
    } cases[] = {
        {"set brightness=70; isp",
         {"KEY_BRIGHTNESS set to 70: status 0", "ch0 cmd 34 (KEY_BRIGHTNESS) set 70"}},
        {"set -q brightness=70; isp summary",
         {"1 ISP call on channel 0", "set: 1 call on 1 command (KEY_BRIGHTNESS)"}},
        {"set -q brightness=70; isp mark -q; set -q contrast=40; isp",
         {"ch0 cmd 2353 (KEY_CONTRAST) set 40"}},
        {"set -q brightness=70; isp clear; isp", {"no ISP calls"}},
        {"video; set -q wdr_mode=on; video",
         {"no video notifications", "channel 1 key 2370 (IA_CMD_UI_WDR_SWITCH_STATE) value 0",
          "channel 1 key 2368 (KEY_WDR_MODE) value 1",
          "channel 1 key 2370 (IA_CMD_UI_WDR_SWITCH_STATE) value 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szCommands);
        simprogram::Run stRun = simprogram::run(std::string("-c '") + c.szCommands + "'");
        EXPECT_EQ(0, stRun.nExit) << said(stRun);
        // The output is compared whole, line by line, so any start-up call in the listing fails
        // the case.
        EXPECT_EQ(c.vecOut, linesOf(stRun.strOut)) << said(stRun);
    }
    // An explicit init is the engineer's own: its calls are listed, and --since 0 lists all.
    for (const char* szCommands : {"init; isp", "set -q brightness=70; isp --since 0"}) {
        SCOPED_TRACE(szCommands);
        simprogram::Run stRun = simprogram::run(std::string("-q -c '") + szCommands + "'");
        EXPECT_GT(linesOf(stRun.strOut).size(), 50u) << said(stRun);
        EXPECT_THAT(stRun.strOut, HasSubstr("ch0 cmd 34 (KEY_BRIGHTNESS) set 50\n"));
    }
    // A mark is a call's number: the same start makes the same calls, so one run's mark
    // serves the next.
    simprogram::Run stMark = simprogram::run("-c 'set -q brightness=70; isp mark; isp mark'");
    // With -q absent, each "isp mark" prints one "mark at call N" line; two marks with no call
    // between give the same N.
    std::vector<std::string> vecMarks = linesOf(stMark.strOut);
    ASSERT_EQ(2u, vecMarks.size()) << said(stMark);
    EXPECT_EQ(vecMarks[0], vecMarks[1]) << "no call between";
    ASSERT_THAT(vecMarks[0], StartsWith("mark at call "));
    // N is the text after the prefix; the next run repeats the same start and first set, so only
    // the second set, to 71, lies after that mark.
    std::string strSince = vecMarks[0].substr(strlen("mark at call "));
    simprogram::Run stSince = simprogram::run(
        "-c 'set -q brightness=70; set -q brightness=71; isp --since " + strSince + "'");
    EXPECT_EQ("ch0 cmd 34 (KEY_BRIGHTNESS) set 71\n", stSince.strOut) << said(stSince);
    // Combining clear with --since is rejected with status 1.
    EXPECT_EQ(1, simprogram::run("-c 'isp clear --since 3'").nExit);
}

// ---- JSON

TEST(SimScriptJson, EachRunIsOneDocument) {
    // As the README shows it: every menu key of the listing.
    simprogram::Run stList = simprogram::run("--json -c 'list'");
    // One --json run prints one document with one record per command, plus run-wide fields.
    EXPECT_EQ(0, stList.nExit) << said(stList);
    json objList = documentOf(stList);
    ASSERT_EQ(1u, objList["commands"].size());
    std::set<std::string> setMenus;
    // Collects the names of keys whose type is "menu" from the single list record.
    for (const json& objKey : objList["commands"][0]["result"]["keys"]) {
        if (objKey["type"] == "menu") setMenus.insert(objKey["name"].get<std::string>());
    }
    EXPECT_TRUE(setMenus.count("KEY_WDR_MODE") && setMenus.count("KEY_SCHEME_MODE"));
    EXPECT_TRUE(objList["ok"].get<bool>());
    EXPECT_EQ(0, objList["exit"]);
    // "started" names channel 1, which the list command started on its own.
    ASSERT_EQ(1u, objList["started"].size()) << "the channel started on its own";
    EXPECT_EQ(1, objList["started"][0]["channel"]);
    // A run on a temporary root reports no unflushed schemes.
    EXPECT_EQ(json::array(), objList["unflushed"]);

    const std::string strScript = "get wdr_mode\nset wdr_mode=auto\nget wdr_mode,brightness\n";
    const struct {
        const char* szArgs;
        const std::string* pStdin;
        int nExit;
        size_t nCommands;
    } cases[] = {
        {"--json -c 'get wdr_mode; set wdr_mode=auto; get wdr_mode,brightness'", nullptr, 0, 3},
        {"--json -", &strScript, 0, 3},
        {"--json -c 'get nosuchkey; get brightness'", nullptr, 1, 1},
        {"--json --keep-going -c 'lighttype 9; frobnicate; get brightness'", nullptr, 3, 3},
        {"--json -c 'help'", nullptr, 0, 1},
        {"--json -c 'init; uinit; get brightness'", nullptr, 1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szArgs);
        // An empty environment string with the case's standard input, which stays null for -c
        // cases.
        simprogram::Run stRun = simprogram::run(c.szArgs, {"", c.pStdin});
        json objDocument = documentOf(stRun);
        EXPECT_EQ(c.nExit, stRun.nExit) << said(stRun);
        EXPECT_EQ(c.nExit, objDocument["exit"]);
        EXPECT_EQ(c.nExit == 0, objDocument["ok"].get<bool>());
        // The records must match the expected count, and each must carry both "command" and "ok".
        ASSERT_EQ(c.nCommands, objDocument["commands"].size()) << said(stRun);
        for (const json& objRecord : objDocument["commands"])
            EXPECT_TRUE(objRecord.contains("command") && objRecord.contains("ok")) << objRecord;
        // Only the two wdr_mode cases hold these records: get off, set auto, then get of both
        // keys.
        if (c.pStdin || std::string(c.szArgs).find("wdr_mode,") != std::string::npos) {
            const json& objCommands = objDocument["commands"];
            EXPECT_EQ("Off", objCommands[0]["result"]["keys"][0]["label"]);
            EXPECT_EQ("Auto", objCommands[2]["result"]["keys"][0]["label"]);
            // The second key of the last get is brightness, a range key, so its label must be
            // null.
            EXPECT_TRUE(objCommands[2]["result"]["keys"][1]["label"].is_null())
                << "a range has no label";
        }
        // Where a command failed, the run stopped there, so the last record must carry the error.
        if (c.nExit == 1) {
            EXPECT_TRUE(objDocument["commands"].back().contains("error")) << said(stRun);
        }
    }
    // In text, a menu value says its label; -q keeps the bare number.
    simprogram::Run stText =
        simprogram::run("-c 'set -q wdr_mode=on; get wdr_mode; get -q wdr_mode'");
    // Without -q, the menu value carries its label in brackets; with -q, only the number is
    // printed.
    EXPECT_EQ("KEY_WDR_MODE = 1 (On)\n1\n", stText.strOut) << said(stText);
}

// ---- -q

// Every command, as -q answers it: nothing for those that act, the bare value for a query, the
// report for a report. The table must name every command help lists.
TEST(SimScriptQuiet, ActingCommandsPrintNothingAndQueriesTheirValue) {
    // A path for the style command to write, kept unmade until the FILE case writes it.
    std::string strStyle = simprogram::tempPath("luxtune-sim-style");
    const struct {
        const char* szName;
        const char* szCommands;
        const char* szOut;  // standard output, whole; nullptr: a report, not empty
    } cases[] = {
        {"device", "device", "bullet\n"},
        {"device", "device dome", ""},
        {"init", "init", ""},
        {"uinit", "init; uinit", ""},
        {"channel", "channel", "1\n"},
        {"channel", "channel 1", ""},
        {"status", "status", nullptr},
        {"list", "list wdr", nullptr},
        {"get", "get brightness,wdr_mode", "50\n0\n"},
        {"set", "set brightness=60", ""},
        {"restore", "restore brightness", ""},
        {"setp", "setp (34,61)", ""},
        {"getp", "getp (34)", "(34,50)\n"},
        {"export", "export", nullptr},
        {"range", "range max_shutter", "3 6 12 25 30 50 60 100 120 250 500 1000\n"},
        {"scheme", "scheme", "0\n"},
        {"scheme", "scheme 1", ""},
        {"switching", "switching", "on\n"},
        {"switching", "switching off", ""},
        {"switching", "mode 1", ""},
        {"selection", "selection", "manual\n"},
        {"selection", "selection daynight", ""},
        {"flush", "flush", ""},
        {"reload", "reload", ""},
        {"reset", "reset", ""},
        {"table", "table", nullptr},
        {"schedule", "schedule", nullptr},
        {"clock", "clock 07:30; clock", "07:30\n"},
        {"daynight", "daynight night; daynight", "night\n"},
        {"run", "run 1", ""},
        {"tick", "tick", ""},
        {"zoom", "zoom in; zoom", "17408\n"},
        {"focus", "focus far; focus", "100\n"},
        {"iris", "iris 0x506; iris", "0x506\n"},
        {"shutter", "shutter up", ""},
        {"shutter", "shutter", "3\n"},
        {"light", "light ir 1", ""},
        {"light", "light", nullptr},
        {"lighttype", "lighttype 2", ""},
        {"lenslock", "lenslock on; lenslock", "on\n"},
        {"version", "version", "NT98530-ISP V2.3.1 build 20240611\n"},
        {"isp", "isp mark; isp clear", ""},
        {"isp", "set brightness=70; isp", nullptr},
        {"trace", "selection daynight; trace -f --for 1", nullptr},
        {"video", "video clear", ""},
        {"video", "set wdr_mode=on; video", nullptr},
        {"style", "style", nullptr},
        {"style", "style FILE", ""},
        {"fail", "fail brightness set -5; fail clear", ""},
        {"disk", "disk full; disk ro; disk ok", ""},
        {"disk", "disk", nullptr},
        {"powercut", "powercut 3 torn; powercut off", ""},
        {"unreadable", "unreadable sensor1_3; unreadable off", ""},
        {"faults", "faults clear", ""},
        {"faults", "faults", nullptr},
        {"help", "help", nullptr},
        {"quit", "quit; get brightness", ""},
    };
    // Names gathered from the cases; at the end every command in the JSON help must be among them,
    // so a new command without a case fails this test.
    std::set<std::string> setCovered;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szCommands);
        setCovered.insert(c.szName);
        std::string strCommands = c.szCommands;
        size_t nFile = strCommands.find("FILE");
        // Replaces only the first "FILE" in the command text with the temporary style path.
        if (nFile != std::string::npos) strCommands.replace(nFile, 4, strStyle);
        // Every case runs under -q and must exit 0 with an empty standard error.
        simprogram::Run stRun = simprogram::run("-q -c '" + strCommands + "'");
        EXPECT_EQ(0, stRun.nExit) << said(stRun);
        if (c.szOut) {
            EXPECT_EQ(c.szOut, stRun.strOut) << said(stRun);
        } else {
            EXPECT_NE("", stRun.strOut) << said(stRun);
        }
        EXPECT_EQ("", stRun.strErr) << said(stRun);
    }
    // The style file written by the "style FILE" case must hold the style markup.
    EXPECT_THAT(simprogram::readFile(strStyle), HasSubstr("<SensorStyle")) << "style wrote it";
    unlink(strStyle.c_str());
    // The command list as the JSON help gives it, checked name by name against setCovered.
    json objHelp = documentOf(simprogram::run("--json help"));
    for (const json& objCommand : objHelp["commands"][0]["result"]["commands"])
        EXPECT_TRUE(setCovered.count(objCommand["name"].get<std::string>()))
            << objCommand["name"] << " has no case: how does -q answer it?";
}

// ---- --keep-going

TEST(SimScriptKeepGoing, APowerCutSequenceRunsInOneGoAndTheFirstFailureIsTheStatus) {
    // The first flush saves 70; the second flush, made during the power cut, fails, leaving 80
    // unsaved; reload then reads back what the file holds.
    const std::string strSequence =
        "set brightness=70; flush; set brightness=80; powercut 3; flush; powercut off; reload; "
        "get brightness";
    const struct {
        const char* szOptions;
        int nExit;
        const char* szLastOut;  // the last line of standard output
        bool bUnflushed;        // the session ends with 80 unsaved
    } cases[] = {
        // The cut flush fails; the reload brings back what the first flush saved.
        {"--keep-going", 3, "70", false},
        {"", 3, "", true},  // stopped at the failed flush: nothing after it ran
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szOptions);
        // A fresh folder per case, with the root on a path inside it, so the destructor removes
        // whatever the run leaves.
        TempFolder objRoot;
        simprogram::Run stRun = simprogram::run(std::string(c.szOptions) + " -q --root " +
                                                objRoot.path() + "/cam -c '" + strSequence + "'");
        EXPECT_EQ(c.nExit, stRun.nExit) << said(stRun);
        // Both cases report the failed flush under the cut, whether the run stops there or goes
        // on.
        EXPECT_THAT(stRun.strErr, HasSubstr("failed: scheme 0 not saved: power cut"));
        std::vector<std::string> vecOut = linesOf(stRun.strOut);
        // With --keep-going, the final -q get prints the reloaded 70; without it, nothing after
        // the failed flush prints anything.
        EXPECT_EQ(c.szLastOut, vecOut.empty() ? "" : vecOut.back()) << said(stRun);
        // The unflushed warning is printed only when the run ended with 80 unsaved, that is, when
        // it stopped before the reload.
        EXPECT_EQ(c.bUnflushed, stRun.strErr.find("changes never flushed") != std::string::npos)
            << said(stRun);
    }
    // The exit status is that of the first failure: a unknown command first gives 1, lighttype 9
    // first gives 3.
    const std::string strPiped = "frobnicate\nlighttype 9\nget brightness\n";
    const struct {
        const char* szArgs;
        const std::string* pStdin;
        int nExit;
    } statuses[] = {
        {"--keep-going -q -c 'frobnicate; lighttype 9; get brightness'", nullptr, 1},
        {"--keep-going -q -c 'lighttype 9; frobnicate; get brightness'", nullptr, 3},
        {"--keep-going -q -", &strPiped, 1},
    };
    for (const auto& c : statuses) {
        SCOPED_TRACE(c.szArgs);
        simprogram::Run stRun = simprogram::run(c.szArgs, {"", c.pStdin});
        EXPECT_EQ(c.nExit, stRun.nExit) << said(stRun);
        // Every run goes on to the final get, whose -q answer "50" is the only standard output.
        EXPECT_EQ("50\n", stRun.strOut) << "the run went on to the end\n" << said(stRun);
    }
}

// ---- unflushed changes

TEST(SimScriptUnflushed, ARootSessionLeftUnflushedWarnsAndExitsFour) {
    // The scheme file path as the warnings name it, relative to the root.
    const std::string strFile0 = "/mnt/mtd/code/config_file/sensor1_0.cfg";
    const struct {
        const char* szArgs;  // after --root
        int nExit;
        std::vector<std::string> vecWarnings;  // on standard error, in order
    } cases[] = {
        {"-c 'set brightness=70'",
         4,
         {"warning: channel 1 scheme 0: changes never flushed, lost at the end of the session (" +
          strFile0 + " holds the last flush)"}},
        {"-q -c 'set brightness=70'", 4, {"warning: channel 1 scheme 0: changes never flushed"}},
        {"-c 'set brightness=70; flush'", 0, {}},
        // Back to what the file holds.
        {"-c 'set brightness=70; flush; set brightness=60; set brightness=70'", 0, {}},
        {"-c 'scheme 1; set brightness=70; scheme 0; set contrast=20'",
         4,
         {"warning: channel 1 scheme 0: changes never flushed",
          "warning: channel 1 scheme 1: changes never flushed"}},
        {"-c 'set brightness=70; uinit'",
         4,
         {"warning: scheme 0 had changes never flushed: they are lost",
          "warning: channel 1 scheme 0: changes never flushed, lost when the channel stopped"}},
        // The first failure stays the status; the warning is given all the same.
        {"-c 'set brightness=70; lighttype 9'",
         3,
         {"warning: channel 1 scheme 0: changes never flushed"}},
        {"-c 'set brightness=70; disk full; flush'",
         3,
         {"warning: channel 1 scheme 0: changes never flushed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szArgs);
        TempFolder objRoot;
        simprogram::Run stRun =
            simprogram::run("--root " + objRoot.path() + "/cam " + std::string(c.szArgs));
        EXPECT_EQ(c.nExit, stRun.nExit) << said(stRun);
        size_t nAt = 0;
        for (const std::string& strWarning : c.vecWarnings) {
            // Each search starts where the previous warning was found, so the warnings must appear
            // in the listed order.
            nAt = stRun.strErr.find(strWarning, nAt);
            ASSERT_NE(std::string::npos, nAt) << strWarning << "\n" << said(stRun);
        }
        // A case with no warnings expected must not mention unflushed changes at all.
        if (c.vecWarnings.empty()) {
            EXPECT_THAT(stRun.strErr, Not(HasSubstr("never flushed")));
        }
    }
    // A temporary root is meant to go: nothing to warn of.
    simprogram::Run stTemporary = simprogram::run("-c 'set brightness=70'");
    EXPECT_EQ(0, stTemporary.nExit) << said(stTemporary);
    EXPECT_EQ("", stTemporary.strErr);
    // The JSON document says it too.
    TempFolder objRoot;
    simprogram::Run stJson =
        simprogram::run("--json --root " + objRoot.path() + "/cam -c 'set brightness=70'");
    json objDocument = documentOf(stJson);
    EXPECT_EQ(4, stJson.nExit);
    EXPECT_EQ(4, objDocument["exit"]);
    EXPECT_FALSE(objDocument["ok"].get<bool>());
    // The document names one unflushed scheme, with its channel, scheme number, file, and whether
    // the channel was stopped.
    ASSERT_EQ(1u, objDocument["unflushed"].size()) << said(stJson);
    EXPECT_EQ((json{{"channel", 1}, {"scheme", 0}, {"file", strFile0}, {"stopped", false}}),
              objDocument["unflushed"][0]);
    // The status of 4 comes from the unflushed state at the end, not from the command, whose own
    // record is ok.
    EXPECT_TRUE(objDocument["commands"][0]["ok"].get<bool>()) << "the set itself succeeded";
}

// ---- switching and selection

TEST(SimScriptModes, SwitchingAndSelectionGoByTheirNames) {
    const struct {
        const char* szCommands;
        int nExit;
        std::vector<std::string> vecOut;  // lines of standard output, in order (others between)
    } cases[] = {
        {"init; status", 0, {"channel 1 running: scheme 0, switching on"}},
        {"switching off; switching; mode; mode 1; switching",
         0,
         {"switching off (the scheduler switches nothing; the host does)",
          "switching off (the scheduler switches nothing; the host does)",
          "switching off (the scheduler switches nothing; the host does)",
          "switching on (the scheduler switches schemes as the selection says)",
          "switching on (the scheduler switches schemes as the selection says)"}},
        {"schedule", 0, {"selection manual (KEY_SCHEME_MODE 0 in scheme 0)"}},
        {"selection daynight; selection; daynight night; run 30; scheme; schedule",
         0,
         {"selection day/night (KEY_SCHEME_MODE 2 in scheme 0)",
          "selection day/night (KEY_SCHEME_MODE 2 in scheme 0)", "scheme 1",
          "current scheme 1: schemes follow day/night: the ISP reports night, so scheme 1"}},
        {"set KEY_SCHEME_MODE=2; switching off; daynight night; run 30; scheme; schedule",
         0,
         {"scheme 0", "selection day/night (KEY_SCHEME_MODE 2 in scheme 0)",
          "current scheme 0: schemes follow day/night: the ISP reports night, so scheme 1; but "
          "switching is off: the scheduler switches nothing"}},
        {"selection time; selection", 0, {"selection time (KEY_SCHEME_MODE 1 in scheme 0)"}},
        {"scheme 1; selection daynight", 1, {"scheme 0 -> 1"}},
        {"selection weekly", 1, {}},
        {"switching maybe", 1, {}},
    };
    // The expected lines are prefixes of output lines, in order, with other lines allowed between
    // them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szCommands);
        simprogram::Run stRun = simprogram::run(std::string("-c '") + c.szCommands + "'");
        EXPECT_EQ(c.nExit, stRun.nExit) << said(stRun);
        std::vector<std::string> vecLines = linesOf(stRun.strOut);
        size_t nAt = 0;
        for (const std::string& strLine : c.vecOut) {
            // find(strLine) != 0 rejects any line that does not begin with the expected text.
            while (nAt < vecLines.size() && vecLines[nAt].find(strLine) != 0)
                ++nAt;
            ASSERT_LT(nAt, vecLines.size()) << strLine << "\n" << said(stRun);
            ++nAt;
        }
        EXPECT_THAT(stRun.strOut, Not(HasSubstr("mode 1"))) << "one name for each mode";
    }
    // The selection lives in scheme 0, so changing it while scheme 1 is current is refused with
    // this explanation.
    EXPECT_THAT(simprogram::run("-c 'scheme 1; selection daynight'").strErr,
                HasSubstr("the selection is KEY_SCHEME_MODE of scheme 0, and scheme 1 is "
                          "current: switch to scheme 0 first"));
    // help daynight must give the key value, the switching requirement, which scheme is day and
    // night, and a worked example.
    simprogram::Run stHelp = simprogram::run("help daynight");
    for (const char* szPart : {"KEY_SCHEME_MODE 2", "switching is on",
                               "scheme 0 is then the day scheme and scheme 1 the night scheme",
                               "scheme 0; set KEY_SCHEME_MODE=2; switching on; daynight night; "
                               "run 30; scheme"})
        EXPECT_THAT(stHelp.strOut, HasSubstr(szPart)) << said(stHelp);
    // The help's own example does what it says.
    simprogram::Run stExample = simprogram::run(
        "-q -c 'scheme 0; set KEY_SCHEME_MODE=2; switching on; daynight night; run 30; scheme'");
    // The help's example under -q prints only the final scheme answer: 1, the night scheme.
    EXPECT_EQ("1\n", stExample.strOut) << said(stExample);
    // Record 1 is status and record 2 is schedule, because switching off is record 0.
    json objStatus = documentOf(simprogram::run("--json -c 'switching off; status; schedule'"));
    EXPECT_FALSE(objStatus["commands"][1]["result"]["channels"][0]["switching"].get<bool>());
    EXPECT_FALSE(objStatus["commands"][2]["result"]["switching"].get<bool>());
    EXPECT_EQ("manual", objStatus["commands"][2]["result"]["selection"]);
}

// ---- list

TEST(SimScriptList, ColumnsLineUpWithStepAndFlags) {
    // The plain list lays out key lines in aligned columns and puts a menu's entries on lines of
    // their own.
    simprogram::Run stRun = simprogram::run("-c 'list'");
    ASSERT_EQ(0, stRun.nExit) << said(stRun);
    std::vector<std::string> vecLines = linesOf(stRun.strOut);
    // Every key's line has its " : " and each fact at the same column; a menu's entries follow.
    size_t nColon = std::string::npos;
    std::map<std::string, size_t> mapFactAt;
    std::map<std::string, std::string> mapRows;  // short name -> its line
    size_t nKeys = 0;
    for (const std::string& strLine : vecLines) {
        // A line without " : " is a menu entry and is skipped.
        size_t nAt = strLine.find(" : ");
        if (nAt == std::string::npos) continue;  // a menu entry
        ++nKeys;
        // The first key line fixes the colon's column; every later key line must match it.
        if (nColon == std::string::npos) nColon = nAt;
        EXPECT_EQ(nColon, nAt) << strLine;
        std::istringstream objWords(strLine);
        std::string strName;
        // A key line's first word is the key's short name, used to look up the row checks below.
        objWords >> strName;
        mapRows[strName] = strLine;
        // The first line carrying a fact fixes its column; emplace returns the existing entry for
        // later lines, whose columns must then be equal.
        for (const char* szFact : {" min=", " max=", " step=", " default=", " value=", " cmd="}) {
            size_t nFact = strLine.find(szFact);
            if (nFact == std::string::npos) continue;
            auto [it, bNew] = mapFactAt.emplace(szFact, nFact);
            EXPECT_EQ(it->second, nFact) << szFact << " out of its column: " << strLine;
        }
    }
    // The listing must hold more than 100 key lines.
    EXPECT_GT(nKeys, 100u);
    // For each named key, parts its line must show and parts it must not show.
    const struct {
        const char* szName;
        std::vector<std::string> vecHas;
        std::vector<std::string> vecHasNot;
    } rows[] = {
        {"brightness",
         {"34 (range)", "min=0", "max=100", "step=1", "default=50", "value=50", "cmd=34",
          "handler=doIaCmd"},
         {"flags="}},
        {"wdr_mode", {"(menu)", "min=0", "max=2", "default=0"}, {"step="}},
        {"zoom_in", {"(action)", "flags=action", "handler=doIaCmd_User"}, {"default="}},
        {"scheme_start_hour", {"step=1", "flags=cache-only"}, {"cmd="}},
        {"empty3", {"(hidden)", "flags=hidden,cache-only"}, {}},
        {"max_shutter", {"flags=range-query,style-value"}, {}},
        {"dn_mode", {"flags=day-night-shared"}, {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.szName);
        ASSERT_TRUE(mapRows.count(r.szName));
        for (const std::string& strPart : r.vecHas)
            EXPECT_THAT(mapRows[r.szName], HasSubstr(strPart));
        for (const std::string& strPart : r.vecHasNot)
            EXPECT_THAT(mapRows[r.szName], Not(HasSubstr(strPart)));
    }
    // A menu entry is indented nColon + 3 spaces, just past " : "; with the colon at column 20,
    // "2: Auto" follows 23 spaces.
    EXPECT_THAT(stRun.strOut, HasSubstr("\n" + std::string(nColon + 3, ' ') + "2: Auto\n"))
        << "a menu's entries stand under the facts";
    json objList = documentOf(simprogram::run("--json list wdr_mode"));
    const json& objWdr = objList["commands"][0]["result"]["keys"][0];
    // In JSON, a menu's step is 0 and a key without flags has an empty array.
    EXPECT_EQ(0, objWdr["step"]);
    EXPECT_EQ(json::array(), objWdr["flags"]);
    json objZoom = documentOf(simprogram::run("--json list zoom_in"));
    EXPECT_EQ(json::array({"action"}), objZoom["commands"][0]["result"]["keys"][0]["flags"]);
}

// ---- trace -f

TEST(SimScriptTrace, FollowShowsTheSchedulersCallsAndEnds) {
    // The scheduler switches to the night scheme within a few milliseconds of "daynight night",
    // so the switch may come before the follow starts or while it runs; either way the follow
    // must show exactly the calls made while it ran.
    const std::string strSetUp =
        "set -q brightness=70; selection daynight; isp clear; daynight night; ";
    // Timed so a follow that fails to end on its own is caught by the bound below.
    auto tStart = std::chrono::steady_clock::now();
    // Under -q, the follow prints its calls as they come and the scheme answer after it, so the
    // output must end in "1".
    simprogram::Run stRun = simprogram::run("-q -c '" + strSetUp + "trace -f --for 1; scheme'");
    // A bounded wait: the follow ends by itself.
    EXPECT_LT(std::chrono::steady_clock::now() - tStart, std::chrono::seconds(30));
    EXPECT_EQ(0, stRun.nExit) << said(stRun);
    EXPECT_THAT(stRun.strOut, HasSubstr("ch0 cmd 153 (IA_CMD_DN_STATE) get 1\n"));
    EXPECT_THAT(stRun.strOut, testing::EndsWith("\n1\n"));

    // The records in order are set, selection, isp clear, daynight night, the follow, isp, and isp
    // --since 0, hence indices 4, 5 and 6.
    json objDocument = documentOf(
        simprogram::run("--json -c '" + strSetUp + "trace -f --for 1; isp; isp --since 0'"));
    const json& objFollow = objDocument["commands"][4]["result"];
    EXPECT_FALSE(objFollow["interrupted"].get<bool>());
    // A follow of one second must report at least one second spent and no dropped calls.
    EXPECT_GE(objFollow["seconds"].get<double>(), 1.0);
    EXPECT_EQ(0, objFollow["dropped"]);
    // "next" is the cursor just past the last call the follow showed; the plain isp after it must
    // begin there.
    size_t nFollowEnd = objFollow["next"].get<size_t>();
    EXPECT_EQ(nFollowEnd, objDocument["commands"][5]["result"]["from"])
        << "isp goes on from where the follow ended";

    // Every call since the clear, placed by its cursor, against what the follow showed.
    const json& objAll = objDocument["commands"][6]["result"];
    std::vector<json> vecAll = callsOneByOne(objAll["calls"]);
    std::vector<json> vecFollowed = callsOneByOne(objFollow["calls"]);
    // The cursor of the first call since the clear is "next" minus the count: next 120 with 40
    // calls gives 80.
    size_t nFirst = objAll["next"].get<size_t>() - vecAll.size();
    size_t nFollowFrom = objFollow["from"].get<size_t>();
    // These bounds keep the slice below inside vecAll, so the iterator arithmetic stays in range.
    ASSERT_LE(nFirst, nFollowFrom);
    ASSERT_LE(nFollowFrom, nFollowEnd);
    ASSERT_LE(nFollowEnd - nFirst, vecAll.size());
    // The calls from the follow's start to its end: with first 80, from 95 and next 110, elements
    // 15 to 30.
    std::vector<json> vecThen(vecAll.begin() + static_cast<long>(nFollowFrom - nFirst),
                              vecAll.begin() + static_cast<long>(nFollowEnd - nFirst));
    EXPECT_EQ(vecThen, vecFollowed) << "the follow lost, added or moved calls";
    // Setting command 34 back to 50, after the earlier set made it 70 in scheme 0, is counted as
    // the switch to scheme 1.
    auto isSwitch = [](const json& p_objCall) {
        return p_objCall["cmd"] == 34 && p_objCall["option"] == "set" && p_objCall["value"] == 50;
    };
    EXPECT_TRUE(std::any_of(vecAll.begin(), vecAll.end(), isSwitch)) << "the switch to scheme 1";
    // The follow must show the scheduler reading the day/night state as 1 while it ran.
    EXPECT_TRUE(std::any_of(vecFollowed.begin(), vecFollowed.end(), [](const json& p_objCall) {
        return p_objCall["cmd"] == 153 && p_objCall["option"] == "get" && p_objCall["value"] == 1;
    })) << "the scheduler's reads while the follow ran";

    // Each malformed trace form ends the run with status 1.
    for (const char* szWrong : {"trace", "trace -f --for 0", "trace -f --for x", "trace -x"})
        EXPECT_EQ(1, simprogram::run(std::string("-c '") + szWrong + "'").nExit) << szWrong;
}

// A follow with no --for runs until a signal, and SIGINT must end the program with the status of
// death by that signal.
TEST(SimScriptTrace, FollowWithoutAnEndStopsAtASignal) {
    std::string strErr = simprogram::tempPath("luxtune-sim-err");
    std::string strOut = simprogram::tempPath("luxtune-sim-out");
    // The child's stderr and stdout go to the two files, and stdout is read while the program
    // runs.
    simprogram::Child objChild("-c \"selection daynight; trace -f\"", strErr, strOut);
    ASSERT_TRUE(objChild.started());
    // Following once the scheduler's reads show.
    for (int i = 0;
         i < 500 && simprogram::readFile(strOut).find("IA_CMD_DN_STATE") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The poll above waits at most 500 × 20 ms, ten seconds, for the scheduler's reads to appear
    // before the signal is sent.
    EXPECT_THAT(simprogram::readFile(strOut), HasSubstr("ch0 cmd 153 (IA_CMD_DN_STATE) get 0\n"));
    objChild.signal(SIGINT);
    // A bounded wait, so a follow that ignores the signal fails the test instead of hanging it.
    bool bEnded = objChild.waitEnd(10000);
    EXPECT_TRUE(bEnded) << "the follow did not end at the signal";
    // 128 plus the signal number is the shell's convention for a process ended by that signal.
    EXPECT_EQ(128 + SIGINT, objChild.exitStatus()) << simprogram::readFile(strErr);
    // The two output files were made outside any TempFolder, so they are removed by hand.
    unlink(strErr.c_str());
    unlink(strOut.c_str());
}
