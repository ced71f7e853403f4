// SPDX-License-Identifier: Apache-2.0
// The library's colour sequences in what the simulated camera captures: left out whenever its
// output goes to a file or a pipe (or NO_COLOR is set), the text itself kept byte for byte; and
// the filter that leaves them out, fed a stream cut anywhere.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "SimProgram.h"
#include "session/Output.h"

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;

namespace {

// Colour sequences as the library frames its traces with them, around plain text.
const std::string kColoured =
    "\033[0m\033[31m[sensor assert] file:x.cpp\n\033[0m\033[0m\033[32mtraced (34,50)\n\033[0m"
    "plain\033[1;37;41mbold\033[0m end\n";
const std::string kPlain = "[sensor assert] file:x.cpp\ntraced (34,50)\nplainbold end\n";

std::string filtered(const std::string& p_strText, size_t p_nPiece) {
    simout::ColourFilter objFilter;
    std::string strOut;
    for (size_t i = 0; i < p_strText.size(); i += p_nPiece)
        objFilter.feed(p_strText.data() + i, std::min(p_nPiece, p_strText.size() - i), strOut);
    return strOut;
}

using simprogram::readFile;

// What the library's output is captured in when it goes to the program's standard error.
const std::string kStderr = "(standard error)";

// The program as the caller's shell would start it, colour left to the program.
simprogram::Run runSim(const std::string& p_strEnv, const std::string& p_strArgs) {
    simprogram::Start stStart;
    stStart.strEnv = p_strEnv;
    stStart.strColour = "-u NO_COLOR";
    return simprogram::run(p_strArgs, stStart);
}

}  // namespace

TEST(SimOutput, TheFilterLeavesOutColourSequencesWhereverTheStreamIsCut) {
    for (size_t nPiece = 1; nPiece <= kColoured.size(); ++nPiece)
        ASSERT_EQ(kPlain, filtered(kColoured, nPiece)) << "pieces of " << nPiece;
}

TEST(SimOutput, TheFilterKeepsTextAndDropsEveryEscapeByte) {
    const struct {
        std::string strIn;
        std::string strOut;
    } cases[] = {
        {"no colour at all\n", "no colour at all\n"},
        {std::string("bytes \x01\x7f\xc3\xa9 kept\n"),
         std::string("bytes \x01\x7f\xc3\xa9 kept\n")},
        {"a lone \033 escape", "a lone  escape"},
        {"\033]0;title\007 osc", "]0;title\007 osc"},  // not a colour sequence: only ESC goes
        {"cut \033[12\nshort", "cut \nshort"},         // a control byte ends a malformed sequence
        {"\033[\033[31mred", "red"},
        {"trailing \033[", "trailing "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.strOut, filtered(c.strIn, c.strIn.size())) << c.strIn;
}

TEST(SimOutput, CapturedLibraryOutputHoldsItsTextWithoutColours) {
    simprogram::TempFolder objFolder("luxtune-output");
    const std::string strCommands = " -c 'init; getp (34)'";
    const struct {
        const char* szWhat;
        std::string strArgs;
        std::string strEnv;
        std::string strCaptured;  // a file the library's output goes to, or "" for stdout
    } cases[] = {
        {"a file", "--lib-output=" + objFolder.path("lib.log"), "", objFolder.path("lib.log")},
        {"the log in the root", "--root " + objFolder.path("root"), "",
         objFolder.path("root/luxtune-lib.log")},
        {"stdout, a pipe", "--lib-output stdout", "", ""},
        {"stderr, a file", "--lib-output stderr", "", kStderr},
        {"a file, NO_COLOR", "--lib-output=" + objFolder.path("lib2.log"), "NO_COLOR=1",
         objFolder.path("lib2.log")},
    };
    for (const auto& c : cases) {
        simprogram::Run stRun = runSim(c.strEnv, c.strArgs + strCommands);
        const std::string& strOut = stRun.strOut;
        std::string strCaptured = c.strCaptured.empty()      ? strOut
                                  : c.strCaptured == kStderr ? stRun.strErr
                                                             : readFile(c.strCaptured);
        EXPECT_EQ(0, stRun.nExit) << c.szWhat << "\n" << simprogram::said(stRun);
        EXPECT_THAT(strCaptured, HasSubstr("dnaCmdList.cmd_list[")) << c.szWhat;
        EXPECT_THAT(strCaptured, HasSubstr("@@ out_Parameters = (34,50) @@\n")) << c.szWhat;
        EXPECT_THAT(strCaptured, Not(HasSubstr("\033"))) << c.szWhat;
        EXPECT_THAT(strOut, HasSubstr("(34,50)\n")) << c.szWhat << ": the answers";
    }
}
