// SPDX-License-Identifier: Apache-2.0
// The simulated camera run as a script runs it: exit statuses, answers on standard output apart
// from warnings and errors, JSON that parses, names and values as typed, strict checks, faults,
// sessions that span runs, and the end of a session by signal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "SensorKeys.h"
#include "SimProgram.h"

namespace fs = std::filesystem;
using nlohmann::json;
using testing::HasSubstr;
using testing::Not;

namespace {

using SimRun = simprogram::Run;
using simprogram::readFile;
using simprogram::said;
using simprogram::tempPath;

// Starts the program with the given arguments and default start settings; the returned Run carries
// the exit status and the captured standard output and standard error that the tests check.
SimRun runSim(const std::string& p_strArgs) {
    return simprogram::run(p_strArgs);
}

// The run's one JSON document (it throws, and fails the test, on any other text) and its
// commands' records.
std::vector<json> jsonCommands(const std::string& p_strOut) {
    json objDocument = json::parse(p_strOut);
    // Reports the whole text as a test failure before the next line's conversion, which throws if
    // "commands" is missing or is not an array.
    EXPECT_TRUE(objDocument.is_object() && objDocument["commands"].is_array()) << p_strOut;
    return objDocument["commands"].get<std::vector<json>>();
}

// The lines after the start of a channel: what the commands after init answered.
std::string afterInit(const std::string& p_strOut) {
    // Cuts off everything up to and including the line that reports init's ISP calls. If that line
    // is missing, the text comes back whole. If it has no newline after it, npos + 1 wraps to 0
    // and the text also comes back whole. For "x\nISP calls during init 3\nKEY_BRIGHTNESS = 50\n"
    // the result is "KEY_BRIGHTNESS = 50\n".
    size_t nAt = p_strOut.find("ISP calls during init");
    return nAt == std::string::npos ? p_strOut : p_strOut.substr(p_strOut.find('\n', nAt) + 1);
}

// Searches the listing's "keys" array in order for the row whose "name" matches, and returns the
// first one found.
const json& rowOf(const json& p_objListing, const std::string& p_strName) {
    for (const json& objRow : p_objListing["keys"]) {
        if (objRow["name"] == p_strName) return objRow;
    }
    // The static null value keeps the returned reference valid after the function returns; the
    // failure is recorded but not fatal, so the test goes on.
    static const json s_objNone;
    ADD_FAILURE() << p_strName << " is not listed";
    return s_objNone;
}

}  // namespace

TEST(SimScript, ExitStatusSaysWhetherTheLibraryRefusedAndTheRunStopsThere) {
    const struct {
        const char* szCommands;
        int nExit;
        const char* szStderr;
    } cases[] = {
        {"init; set brightness=70", 0, ""},
        {"init; set brightness=999999", 3,
         "failed: KEY_BRIGHTNESS set to 999999: status -34 (KEY_BRIGHTNESS failed)"},
        {"init; lighttype 9", 3, "failed: light type 9 refused"},
        {"init; shutter 99", 3, "failed: shutter to 99 failed"},
        {"init; restore 99999", 3, "failed: 99999 could not be restored: status -1"},
        {"init; fail brightness set -5; set brightness=60", 3,
         "warning: the ISP answered -5 to cmd 34 (KEY_BRIGHTNESS) set 60"},
        {"init; set brightness=60; disk full; flush", 3,
         "failed: scheme 0 not saved: disk full (flush answered "},
        {"init; set brightness=60; powercut 1; flush", 3, "failed: scheme 0 not saved: power cut"},
        {"init; set KEY_SCHEME_START_HOUR=25; flush", 3,
         "failed: scheme 0 not saved: its window starts after 24:00 (flush answered 505)"},
        {"init; lenslock on; zoom in", 0, "warning: the lens lock is on"},
        {"init; frobnicate", 1, "error: unknown command 'frobnicate'"},
        {"init; get brightnes", 1, "error: unknown key 'brightnes' (did you mean KEY_BRIGHTNESS?)"},
        {"init; set brightness=bright", 1, "error: 'bright' is not a number"},
        {"init; set wdr_mode=dim", 1, "nor an entry of KEY_WDR_MODE's menu (Off, On, Auto)"},
    };
    // Every command list ends in "version", so "camera version" on stdout shows that the run got
    // all the way through. Status 0 is success, 3 is a refusal or failure from the library or the
    // disk, and 1 is a command the program could not read. An injected ISP status also ends in 3,
    // even though it is only reported as a warning. An empty expected stderr (the first case)
    // matches any text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szCommands);
        SimRun stRun = runSim(std::string("-c '") + c.szCommands + "; version'");
        EXPECT_EQ(c.nExit, stRun.nExit) << said(stRun);
        EXPECT_THAT(stRun.strErr, HasSubstr(c.szStderr)) << said(stRun);
        // Only runs that exit with 0 may print the version, so any non-zero status must stop the
        // run before its last command.
        EXPECT_EQ(c.nExit == 0, stRun.strOut.find("camera version") != std::string::npos)
            << "a failure ends the run\n"
            << said(stRun);
    }
    // An option the program does not know is refused with its own status, 2, before any command
    // runs.
    EXPECT_EQ(2, runSim("--frobnicate").nExit);
}

TEST(SimScript, QuestionableInputWarnsAndStrictChecksRefuseIt) {
    const struct {
        const char* szCommands;
        const char* szProblem;
    } cases[] = {
        {"set KEY_BRIGHTNESS 999999", "KEY_BRIGHTNESS: 999999 is outside 0 to 100 (style)"},
        {"set KEY_WDR_MODE 7", "KEY_WDR_MODE: 7 is not one of 0 (Off), 1 (On), 2 (Auto) (style)"},
        {"get 99999", "99999 is not a key of the table"},
        {"set 99999=1", "99999 is not a key of the table"},
        {"getp (34,99999)", "99999 is not a key of the table"},
        {"setp (34,abc)", "'(34,abc)' is not a (key,value) group of two numbers"},
        {"setp (34,50)junk(2337,50)", "'junk' lies outside any group and is skipped"},
        {"setp (2368,5)", "KEY_WDR_MODE: 5 is not one of"},
    };
    // Each input runs twice. Without --strict it only warns, and any status but 1 is accepted,
    // since the library itself may still refuse the value with 3. With --strict the same text
    // becomes an error, the status is 1, and no "failed:" line shows, because nothing was sent.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szCommands);
        SimRun stWarned = runSim(std::string("-c 'init; ") + c.szCommands + "'");
        EXPECT_THAT(stWarned.strErr, HasSubstr("warning: " + std::string(c.szProblem)))
            << said(stWarned);
        EXPECT_NE(1, stWarned.nExit) << said(stWarned);
        SimRun stStrict = runSim(std::string("--strict -c 'init; ") + c.szCommands + "'");
        EXPECT_EQ(1, stStrict.nExit) << said(stStrict);
        EXPECT_THAT(stStrict.strErr, HasSubstr("error: " + std::string(c.szProblem)));
        EXPECT_THAT(stStrict.strErr, Not(HasSubstr("failed:"))) << "nothing reached the library";
    }
}

TEST(SimScript, StrictChecksRefuseTheWholeRequestBeforeAnyPartIsSent) {
    std::string strRoot = tempPath("luxtune-sim-root");
    unlink(strRoot.c_str());
    fs::create_directories(strRoot + "/tmp");
    std::ofstream(strRoot + "/tmp/Debug.sign") << "6\n";  // the batch traces every key it sets
    std::string strLog = strRoot + "/lib.log";
    // Brightness 70 is valid but contrast 999 is not. Under --strict the whole set is refused, so
    // the log may hold init's brightness of 50 but never 70.
    SimRun stRun = runSim("--strict --root " + strRoot + " --lib-output=" + strLog +
                          " -c 'init; set brightness=70,contrast=999'");
    EXPECT_EQ(1, stRun.nExit) << said(stRun);
    std::string strLogged = readFile(strLog);
    EXPECT_THAT(strLogged, HasSubstr("set KEY_BRIGHTNESS (34,50)")) << "init's traces are there";
    EXPECT_THAT(strLogged, Not(HasSubstr("set KEY_BRIGHTNESS (34,70)")));
    fs::remove_all(strRoot);
}

TEST(SimScript, AnswersStandApartFromTheLibrarysTraces) {
    std::string strLog = tempPath("luxtune-sim-log");
    SimRun stRun = runSim("--lib-output=" + strLog + " -c 'init; get brightness; getp (34)'");
    ASSERT_EQ(0, stRun.nExit) << said(stRun);
    // With the traces sent to a file, stdout after init holds only the answers: "NAME = value" for
    // get and the bare group for getp.
    EXPECT_EQ("KEY_BRIGHTNESS = 50\n(34,50)\n", afterInit(stRun.strOut)) << said(stRun);
    std::string strLogged = readFile(strLog);
    EXPECT_THAT(strLogged, HasSubstr("dnaCmdList.cmd_list[")) << "init's capability dump";
    EXPECT_THAT(strLogged, HasSubstr("@@ out_Parameters = (34,50) @@\n")) << "byte for byte";
    unlink(strLog.c_str());

    // With --lib-output=stdout the library's traces are mixed into the answers on standard output.
    SimRun stMixed = runSim("--lib-output=stdout -c 'init; getp (34)'");
    EXPECT_THAT(stMixed.strOut, HasSubstr("@@ out_Parameters = (34,50) @@"));
    // Under -q only values print: get gives 50, the bare scheme gives 1 and mode gives "on". The
    // set, the scheme switch, the flush and uinit print nothing.
    SimRun stQuiet = runSim(
        "-q --lib-output=null -c 'init; get brightness; set brightness=60; scheme 1; scheme; "
        "mode; flush; uinit'");
    EXPECT_EQ("50\n1\non\n", stQuiet.strOut) << "only values, nothing from the actions";
    EXPECT_EQ("", stQuiet.strErr) << "no notes under -q";
    // Without a run-wide -q, a command's own -q still prints one bare value per key: 50 and 50 for
    // the two keys, then 70 for key 34 after the set. The set itself prints nothing.
    SimRun stBare =
        runSim("-c 'init; get -q brightness,contrast; set -q brightness=70; get -q 34'");
    EXPECT_EQ("50\n50\n70\n", afterInit(stBare.strOut)) << said(stBare);
}

// The first case shows that the short name, a different letter case, the full KEY_ name, decimal
// 34 and hex 0x22 (also 34) all name the same key. Pairs may be split by commas or spaces, and a
// menu value may be given by its label, so "auto" gives 2 and "shutterpriority" gives 1.
TEST(SimScript, NamesAndValuesAsTypedReachTheSameKeys) {
    const struct {
        const char* szCommands;
        const char* szAnswer;
    } cases[] = {
        {"get -q brightness; get -q Brightness; get -q KEY_BRIGHTNESS; get -q 34; get -q 0x22",
         "50\n50\n50\n50\n50\n"},
        {"set brightness=70,contrast=40; get -q brightness,contrast", "70\n40\n"},
        {"set brightness=71 saturation=41; get -q brightness saturation", "71\n41\n"},
        {"set wdr_mode=auto; get -q wdr_mode", "2\n"},
        {"set KEY_EXPOSE_MODE shutterpriority; get -q expose_mode", "1\n"},
        {"set dde_manual_strg=60; get -q KEY__DDE_MANUAL_STRG", "60\n"},
        {"set brightness=72 nocache; get -q brightness", "50\n"},
    };
    // Each case starts from a fresh init, so every get begins from the factory value of 50 unless
    // that case set it. After "set … nocache", get still answers 50, not 72.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szCommands);
        SimRun stRun = runSim(std::string("-q -c 'init; ") + c.szCommands + "'");
        EXPECT_EQ(0, stRun.nExit) << said(stRun);
        EXPECT_EQ(c.szAnswer, afterInit(stRun.strOut)) << said(stRun);
    }
    // The help for set gives its syntax and points to v4l2-ctl -c.
    SimRun stHelp = runSim("help set");
    EXPECT_THAT(stHelp.strOut, HasSubstr("set <key>=<value>[,...] [nocache]"));
    EXPECT_THAT(stHelp.strOut, HasSubstr("v4l2-ctl -c"));
    SimRun stVersion = runSim("--version");
    EXPECT_EQ(0, stVersion.nExit);
    // The version line has to match exactly, including the fixed parameter layout number.
    EXPECT_THAT(stVersion.strOut,
                testing::MatchesRegex("luxtune-sim [0-9.]+, parameter layout 8\n"));
}

TEST(SimScript, JsonAnswersParseAndCarryEveryKeysFacts) {
    SimRun stRun = runSim(
        "--json -c 'init; list; get brightness; set brightness=70; range max_shutter; "
        "mode 0; schedule; fail brightness set -5; faults; lighttype 9'");
    // The run ends with status 3 because its last command, lighttype 9, is refused.
    EXPECT_EQ(3, stRun.nExit) << said(stRun);
    std::vector<json> vecLines = jsonCommands(stRun.strOut);
    // There is one record per command, in order: 0 init, 1 list, 2 get, 3 set, 4 range, 5 mode, 6
    // schedule, 7 fail, 8 faults, 9 lighttype. The indices below depend on this order.
    ASSERT_EQ(10u, vecLines.size()) << said(stRun);
    const json& objListing = vecLines[1]["result"];
    // The listing holds every key of the sensor table, not only the ones the ISP lists.
    EXPECT_EQ(getSensorKeyCount(), objListing["keys"].size());
    const json& objBrightness = rowOf(objListing, "KEY_BRIGHTNESS");
    EXPECT_EQ("brightness", objBrightness["shortName"]);
    EXPECT_EQ("range", objBrightness["limits"]["kind"]);
    EXPECT_EQ(100, objBrightness["limits"]["max"]);
    EXPECT_TRUE(objBrightness["isp"]["listed"]);
    EXPECT_EQ(50, objBrightness["factory"]);
    EXPECT_EQ(4u, objBrightness["schemes"].size()) << "one value per user scheme";
    const json& objWdr = rowOf(objListing, "KEY_WDR_MODE");
    EXPECT_EQ("menu", objWdr["type"]);
    EXPECT_EQ("Auto", objWdr["limits"]["entries"][2]["label"]);
    const json& objWhite = rowOf(objListing, "KEY_WHITE_SWITCH");
    EXPECT_EQ(168, objWhite["command"]);
    EXPECT_EQ(50, vecLines[2]["result"]["keys"][0]["value"]);
    EXPECT_EQ(0, vecLines[3]["result"]["keys"][0]["status"]);
    // Record 4 is the range of max_shutter.
    EXPECT_TRUE(vecLines[4]["result"]["hostAnswered"]);
    const json& objSchedule = vecLines[6]["result"];
    EXPECT_EQ("manual", objSchedule["selection"]);
    EXPECT_EQ(0, objSchedule["mode"]);
    EXPECT_EQ(4u, objSchedule["windows"].size());
    EXPECT_EQ(2400, objSchedule["windows"][0]["end"]);
    // The faults record shows the injected -5 as the status of the ISP entry.
    EXPECT_EQ(-5, vecLines[8]["result"]["isp"][0]["status"]);
    EXPECT_FALSE(vecLines[9]["ok"]);
    EXPECT_EQ("light type 9 refused (0 to 3)", vecLines[9]["failure"]);
    // Every record, failed ones included, carries its command and its warnings.
    for (const json& objLine : vecLines)
        EXPECT_TRUE(objLine.contains("command") && objLine.contains("warnings")) << objLine;

    // An unknown key still produces a parseable document: init's record plus one error record,
    // with status 1.
    SimRun stError = runSim("--json -c 'init; get nosuchkey'");
    EXPECT_EQ(1, stError.nExit);
    std::vector<json> vecError = jsonCommands(stError.strOut);
    ASSERT_EQ(2u, vecError.size());
    EXPECT_THAT(vecError[1]["error"].get<std::string>(), HasSubstr("unknown key 'nosuchkey'"));
}

// Builds one set command for each key whose command number is non-zero and differs from its key
// number. It expects the trace to name the command together with that key.
TEST(SimScript, TraceNamesEachCommandByTheKeySentWithIt) {
    std::string strCommands = "init; isp clear";
    std::vector<std::string> vecExpected;
    for (u32 i = 0; i < getSensorKeyCount(); ++i) {
        const SensorKeyInfo* pInfo = getSensorKeyInfo(i);
        // Keys with no command, or whose command equals the key, cannot show that the trace names
        // a command by the key sent with it.
        if (pInfo->nCmd == 0 || pInfo->nCmd == pInfo->nKey) continue;
        strCommands += std::string("; set ") + pInfo->szName + " 1 nocache";
        vecExpected.push_back("ch0 cmd " + std::to_string(pInfo->nCmd) + " (" + pInfo->szName +
                              ", key " + std::to_string(pInfo->nKey) + ") set 1");
    }
    // If the table had no such key, the loop below would check nothing and the test would pass
    // with no evidence.
    ASSERT_FALSE(vecExpected.empty());
    // "isp clear" right after init drops init's calls, and the final "isp" prints the calls made
    // since.
    SimRun stRun = runSim("-c '" + strCommands + "; isp'");
    ASSERT_EQ(0, stRun.nExit) << said(stRun);
    for (const std::string& strLine : vecExpected)
        EXPECT_THAT(stRun.strOut, HasSubstr(strLine + "\n")) << said(stRun);
    // Command 168 must not be labelled as the key KEY_IR_MODE_INTELL.
    EXPECT_THAT(stRun.strOut, Not(HasSubstr("(KEY_IR_MODE_INTELL)"))) << "168 is a command";
}

TEST(SimScript, FaultsAndTheLensAnswerAtThePrompt) {
    const struct {
        const char* szCommands;
        const char* szAnswer;
    } cases[] = {
        {"zoom in; zoom in; zoom out",
         "zoom in: done, position 17408, ratio 1.125x\nzoom in: done, position 18432, ratio "
         "1.250x\nzoom out: done, position 17408, ratio 1.125x\n"},
        {"focus far; focus far; focus near; focus",
         "focus far: done, position 100\nfocus far: done, position 200\nfocus near: done, "
         "position 100\nfocus position 100\n"},
        {"fail 2368 get -4; disk ro; powercut 5 torn; unreadable sensor1_0; faults",
         "ISP command 2368 (KEY_WDR_MODE), option get: answers -4\ndisk ro\npower cut armed at "
         "disk operation 5 (0 so far)\nfiles whose path holds 'sensor1_0' cannot be read\n"},
        {"fail any -1; disk full; faults clear",
         "ISP: no injected status\ndisk ok\npower cut: none armed\nevery file can be read\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szCommands);
        // "isp clear" goes first, so the answers checked come only from the case's own commands.
        SimRun stRun = runSim(std::string("-c 'init; isp clear; ") + c.szCommands + "'");
        EXPECT_EQ(0, stRun.nExit) << said(stRun);
        std::string strOut = afterInit(stRun.strOut);
        // Only the end of stdout is checked, because earlier lines may come before the case's
        // answers.
        EXPECT_THAT(strOut, testing::EndsWith(c.szAnswer)) << said(stRun);
    }
}

// A save that leaves the scheme's file without the scheme says why, from the fault injected
// into the disk, whether the library answers 0 for it or a status of its own: in the text, on
// standard error, and as the cause in the JSON answer. Nothing injected: the disk's own refusal.
TEST(SimScript, FlushThatSavesNothingNamesItsCause) {
    // The scheme file path is relative to the root, so each case looks for it under its own
    // temporary root.
    const std::string strFile = "/mnt/mtd/code/config_file/sensor1_0.cfg";
    const struct {
        const char* szFault;  // commands before the flush ("" for a folder where the file goes)
        const char* szCause;
    } cases[] = {
        {"disk full", "disk full"},
        {"disk ro", "read-only disk"},
        {"powercut 1", "power cut"},
        {"powercut 4 torn", "power cut"},
        {"", "the disk refused the write (see the library log)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szFault);
        std::string strRoot = tempPath("luxtune-sim-root");
        unlink(strRoot.c_str());  // the program makes it
        // A first, fault-free flush creates the root and the scheme file, so every case has a file
        // that the failing flush is expected to leave without the new scheme.
        ASSERT_EQ(0, runSim("--root " + strRoot + " -q -c 'init; flush'").nExit);
        // With no fault given, the file is replaced by a folder of the same name, so the write is
        // refused by the disk itself.
        if (!*c.szFault) {
            fs::remove(strRoot + strFile);
            fs::create_directory(strRoot + strFile);
        }
        std::string strCommands = std::string("init; set brightness=61; ") + c.szFault + "; flush";
        SimRun stText = runSim("--root " + strRoot + " -c '" + strCommands + "'");
        // Status 3 shows the failed save ends the run, the same as a refusal by the library.
        EXPECT_EQ(3, stText.nExit) << said(stText);
        EXPECT_THAT(stText.strOut, HasSubstr(std::string("scheme 0 not saved, ") + c.szCause +
                                             ": its file " + strFile + " does not hold it"))
            << said(stText);
        EXPECT_THAT(stText.strErr,
                    HasSubstr(std::string("failed: scheme 0 not saved: ") + c.szCause))
            << said(stText);

        // The same commands are run again with JSON output on the same root, and the disk fault is
        // injected again within that run.
        SimRun stJson = runSim("--root " + strRoot + " --json -c '" + strCommands + "'");
        std::vector<json> vecLines = jsonCommands(stJson.strOut);
        ASSERT_FALSE(vecLines.empty()) << said(stJson);
        // The run stops at the failed flush, so its record is the last one.
        const json& objFlush = vecLines.back();
        EXPECT_EQ("flush", objFlush["command"]);
        EXPECT_FALSE(objFlush["ok"].get<bool>());
        EXPECT_EQ(c.szCause, objFlush["result"]["cause"]);
        EXPECT_FALSE(objFlush["result"]["written"].get<bool>());
        EXPECT_EQ(strFile, objFlush["result"]["file"]);
        EXPECT_THAT(objFlush["failure"].get<std::string>(), HasSubstr(c.szCause));
        fs::remove_all(strRoot);
    }
    // Without faults or a root of its own, a flush writes and names an empty cause.
    SimRun stSaved = runSim("--json -c 'init; flush'");
    ASSERT_EQ(0, stSaved.nExit) << said(stSaved);
    const json objSaved = jsonCommands(stSaved.strOut).back()["result"];
    EXPECT_TRUE(objSaved["written"].get<bool>());
    EXPECT_EQ("", objSaved["cause"]) << "a save names no cause";
}

TEST(SimScript, PersistentRootContinuesFromTheLastFlush) {
    std::string strRoot = tempPath("luxtune-sim-root");
    unlink(strRoot.c_str());  // the program makes it
    SimRun stFirst = runSim("--root " + strRoot +
                            " --device dome -c 'set brightness=70; flush; set contrast=20; "
                            "clock 09:15; daynight night'");
    // Contrast was set after the flush: the session says it is lost, and ends with status 4.
    EXPECT_EQ(4, stFirst.nExit) << said(stFirst);
    EXPECT_THAT(stFirst.strErr, HasSubstr("warning: channel 1 scheme 0: changes never flushed"))
        << said(stFirst);
    // Brightness was flushed and comes back as 70. The clock, the day/night state and the device
    // also carry over to the second run.
    SimRun stSecond =
        runSim("--root " + strRoot + " -q -c 'get brightness,contrast; clock; daynight; device'");
    EXPECT_EQ(0, stSecond.nExit) << said(stSecond);
    // So the next run starts without it.
    EXPECT_EQ("70\n50\n09:15\nnight\ndome\n", stSecond.strOut) << said(stSecond);
    // The root is tied to the device that first used it, so switching to another device there is
    // refused with 1.
    SimRun stOther = runSim("--root " + strRoot + " -c 'device lpr'");
    EXPECT_EQ(1, stOther.nExit);
    EXPECT_THAT(stOther.strErr, HasSubstr("holds the schemes of the device dome"));
    EXPECT_TRUE(fs::exists(strRoot + "/mnt/mtd/code/config_file/sensor1_0.cfg"));
    fs::remove_all(strRoot);
}

TEST(SimScript, SignalEndsTheSessionAndRemovesTheTemporaryRoot) {
    for (int nSignal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(nSignal);
        std::string strErr = tempPath("luxtune-sim-err");
        // Without --root the program makes a temporary root. Under -v it prints that root's path
        // on standard error, which goes to the strErr file, and "run 3600" keeps the session busy
        // until the signal comes.
        simprogram::Child objChild("-v -c \"init; run 3600\"", strErr);
        ASSERT_TRUE(objChild.started());
        std::string strRoot;
        // Polls every 20 ms for up to 500 tries, about 10 s, until a complete "working root" line
        // is in the file.
        for (int i = 0; i < 500 && strRoot.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::string strText = readFile(strErr);
            size_t nAt = strText.find("working root ");
            // If the marker is missing, nAt is npos, the find from npos also gives npos, and the
            // check below skips the line.
            size_t nEnd = strText.find('\n', nAt);
            if (nAt != std::string::npos && nEnd != std::string::npos)
                strRoot = strText.substr(nAt + 13, nEnd - nAt - 13);
        }
        ASSERT_FALSE(strRoot.empty()) << readFile(strErr);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        objChild.signal(nSignal);
        ASSERT_TRUE(objChild.waitEnd(10000)) << readFile(strErr);
        // The program ends with status 128 plus the signal number, as a shell reports a process
        // killed by that signal, and it removes its temporary root first.
        EXPECT_EQ(128 + nSignal, objChild.exitStatus()) << readFile(strErr);
        EXPECT_FALSE(fs::exists(strRoot)) << strRoot;
        unlink(strErr.c_str());
    }
}
