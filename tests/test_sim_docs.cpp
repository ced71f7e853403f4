// SPDX-License-Identifier: Apache-2.0
// The manual page and the bash completion the program writes of itself: every command of its
// table and every option of its usage in the page, a page groff reads without a warning, and
// completions bash gives with the script sourced.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "SimProgram.h"

namespace fs = std::filesystem;
using nlohmann::json;
using testing::HasSubstr;

namespace {

// What a shell command prints on standard output (standard error kept apart).
std::string output(const std::string& p_strCommand, int* p_pExit = nullptr) {
    std::string strOut;
    // Standard error is discarded and standard input is /dev/null, so a command that reads input
    // sees end of file instead of waiting.
    FILE* pPipe = popen((p_strCommand + " 2>/dev/null </dev/null").c_str(), "r");
    // When popen fails the result is empty and *p_pExit is left as the caller set it.
    if (!pPipe) return strOut;
    char szBuf[4096];
    size_t nRead;
    while ((nRead = fread(szBuf, 1, sizeof szBuf, pPipe)) > 0)
        strOut.append(szBuf, nRead);
    int nStatus = pclose(pPipe);
    // The exit code is used only when the process exited normally; a process killed by a signal
    // gives -1.
    if (p_pExit) *p_pExit = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
    return strOut;
}

// What the program prints on standard output.
std::string sim(const std::string& p_strArgs, int* p_pExit = nullptr) {
    // Only the run's exit code and standard output are passed on.
    simprogram::Run stRun = simprogram::run(p_strArgs);
    if (p_pExit) *p_pExit = stRun.nExit;
    return stRun.strOut;
}

bool haveProgram(const char* p_szName) {
    // "command -v" succeeds only when the name resolves, and system then returns 0.
    return system((std::string("command -v ") + p_szName + " >/dev/null 2>&1").c_str()) == 0;
}

// "--lib-output" as the page spells it in roff.
std::string roffCode(std::string p_strText) {
    std::string strOut;
    for (char c : p_strText)
        strOut += c == '-' ? std::string("\\-") : std::string(1, c);
    return strOut;
}

// The option names of the usage text's "options:" part.
std::vector<std::string> usageOptions() {
    std::istringstream objLines(sim("--help"));
    std::vector<std::string> vecNames;
    std::string strLine;
    bool bOptions = false;
    while (std::getline(objLines, strLine)) {
        // The state switches on at a line that is exactly "options:" and stays on only while
        // following lines begin with a space, so the first unindented line ends the section.
        bOptions = bOptions ? strLine.rfind(" ", 0) == 0 : strLine == "options:";
        if (!bOptions || strLine.rfind("  -", 0) != 0) continue;
        std::istringstream objWords(strLine);
        std::string strWord;
        // Takes the leading words that start with "-" and strips a trailing comma, so "  -c,
        // --command TEXT" yields "-c" and "--command" and stops at "TEXT".
        while (objWords >> strWord && strWord[0] == '-')
            vecNames.push_back(strWord.back() == ',' ? strWord.substr(0, strWord.size() - 1)
                                                     : strWord);
    }
    return vecNames;
}

}  // namespace

TEST(SimDocs, TheManualPageHoldsEveryCommandAndOptionAndReadsCleanly) {
    int nExit = -1;
    std::string strPage = sim("--man", &nExit);
    // The page's content counts only if the program printed it with exit code 0.
    ASSERT_EQ(0, nExit);
    for (const char* szSection : {".TH LUXTUNE\\-SIM 1", ".SH NAME", ".SH SYNOPSIS", ".SH OPTIONS",
                                  ".SH COMMANDS", ".SH EXIT STATUS", ".SH FILES"})
        EXPECT_THAT(strPage, HasSubstr(szSection));
    // The command list is the program's own help in JSON, the result of the first command that "-c
    // help" runs.
    json objHelp = json::parse(sim("--json -c help"))["commands"][0]["result"];
    ASSERT_FALSE(objHelp["commands"].empty());
    for (const json& objCommand : objHelp["commands"]) {
        // Each usage must appear in bold followed directly by a newline and its summary, so a
        // usage separated from its summary fails.
        EXPECT_THAT(strPage, HasSubstr("\\fB" + roffCode(objCommand["usage"]) + "\\fR\n" +
                                       objCommand["summary"].get<std::string>()));
    }
    std::vector<std::string> vecOptions = usageOptions();
    ASSERT_FALSE(vecOptions.empty());
    for (const std::string& strOption : vecOptions)
        EXPECT_THAT(strPage, HasSubstr("\\fB" + roffCode(strOption) + "\\fR"));

    // The content checks above run even without groff; only the formatting checks are skipped.
    if (!haveProgram("groff")) GTEST_SKIP() << "groff is not installed";
    simprogram::TempFolder objFolder("luxtune-docs");
    std::ofstream(objFolder.path() + "/luxtune-sim.1") << strPage;
    std::string strWarnings =
        output("groff -man -Tutf8 -ww -z '" + objFolder.path() + "/luxtune-sim.1' 2>&1");
    EXPECT_EQ("", strWarnings);
    std::string strText =
        output("groff -man -Tascii -P-cbou '" + objFolder.path() + "/luxtune-sim.1'");
    EXPECT_THAT(strText, HasSubstr("save the current scheme to its file"));
}

TEST(SimDocs, BashCompletesOptionsCommandsKeysAndDevices) {
    if (!haveProgram("bash")) GTEST_SKIP() << "bash is not installed";
    simprogram::TempFolder objFolder(
        "luxtune-docs");  // also the folder file names are completed in: empty
    std::string strScript = objFolder.path() + "/luxtune-sim";
    int nExit = -1;
    // The script is written exactly as the program prints it, and only a zero exit lets the cases
    // run.
    std::ofstream(strScript) << sim("--bash-completion", &nExit);
    ASSERT_EQ(0, nExit);
    const struct {
        const char* szWords;  // the words of the line, the last one being completed
        const char* szExpected;
    } cases[] = {
        {"luxtune-sim ge", "get getp"},
        {"luxtune-sim se", "selection serve set setp"},
        {"luxtune-sim --dev", "--device"},
        {"luxtune-sim --device d", "dome"},
        {"luxtune-sim --device dome get bri", "brightness"},
        {"luxtune-sim --root /nonexistent init ';' get KEY_BRIGHT", "KEY_BRIGHTNESS"},
        {"luxtune-sim get brightness,contr", "brightness,contrast brightness,control_ffc_mode"},
        {"luxtune-sim help sched", "schedule"},
        {"luxtune-sim help k", "keys"},
        {"luxtune-sim switching o", "off on"},
        {"luxtune-sim disk f", "full"},
        {"luxtune-sim status --j", "--json"},
        {"luxtune-sim --lib-output s", "stderr stdout"},
        {"luxtune-sim schedule bri", ""},
        {"luxtune-sim -c ge", ""},
    };
    for (const auto& c : cases) {
        // Inside bash -c, $0 is the script and $1 the line: the script is sourced, COMP_WORDS is
        // split from $1, COMP_CWORD points at its last word, _luxtune_sim runs, and COMPREPLY
        // prints one word per line, sorted; working in the empty folder keeps file-name completion
        // from adding words.
        std::string strCall = "cd '" + objFolder.path() +
                              "' && bash -c '. \"$0\"; COMP_WORDS=($1); "
                              "COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _luxtune_sim; "
                              "printf \"%s\\n\" \"${COMPREPLY[@]}\" | sort' '" +
                              strScript + "' \"" + c.szWords + "\"";
        std::string strOut = output(strCall);
        // Newlines become spaces and trailing spaces are trimmed, so an empty COMPREPLY, which
        // printf still ends with one newline, compares as "".
        std::replace(strOut.begin(), strOut.end(), '\n', ' ');
        while (!strOut.empty() && strOut.back() == ' ')
            strOut.pop_back();
        EXPECT_EQ(c.szExpected, strOut) << c.szWords;
    }
}
