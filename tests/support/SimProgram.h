// SPDX-License-Identifier: Apache-2.0
// The simulated camera's program run as a script runs it: through the shell, with a
// shell-quoted argument text, standard output read apart from standard error, and the exit
// status. For the test program, which knows where the program is (LUXTUNE_SIM_BINARY) and what
// runs it on another architecture (LUXTUNE_SIM_LAUNCHER).
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

namespace simprogram {

struct Run {
    int nExit = -1;
    std::string strOut;  // standard output: the answers
    std::string strErr;  // standard error: notes, warnings, failures, errors
};

// How the program is started beside its arguments.
struct Start {
    std::string strEnv;  // assignments before the program ("TMPDIR=/x"), shell-quoted
    const std::string* pStdin = nullptr;  // standard input (none: /dev/null)
};

inline std::string readFile(const std::string& p_strPath) {
    std::ifstream objIn(p_strPath, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(objIn)), std::istreambuf_iterator<char>());
}

// A new empty file under /tmp, for the caller to remove.
inline std::string tempPath(const char* p_szName) {
    std::string strPath = std::string("/tmp/") + p_szName + "-XXXXXX";
    int fd = mkstemp(&strPath[0]);
    if (fd >= 0) close(fd);
    return strPath;
}

// The shell command that starts the program without a root of the caller's and without
// colours, standard error to p_strErr, standard input from p_strIn.
inline std::string command(const std::string& p_strArgs, const std::string& p_strErr,
                           const std::string& p_strEnv = "",
                           const std::string& p_strIn = "/dev/null") {
    return std::string("env -u LUXTUNE_ROOT NO_COLOR=1 ") + p_strEnv + " " + LUXTUNE_SIM_LAUNCHER +
           " '" + LUXTUNE_SIM_BINARY + "' " + p_strArgs + " 2>" + p_strErr + " <" + p_strIn;
}

inline Run run(const std::string& p_strArgs, const Start& p_stStart = {}) {
    std::string strErr = tempPath("luxtune-sim-err");
    std::string strIn = "/dev/null";
    if (p_stStart.pStdin) {
        strIn = tempPath("luxtune-sim-input");
        std::ofstream(strIn, std::ios::binary) << *p_stStart.pStdin;
    }
    Run stRun;
    FILE* pPipe = popen(command(p_strArgs, strErr, p_stStart.strEnv, strIn).c_str(), "r");
    if (pPipe) {
        char szBuf[4096];
        size_t nRead;
        while ((nRead = fread(szBuf, 1, sizeof szBuf, pPipe)) > 0)
            stRun.strOut.append(szBuf, nRead);
        int nStatus = pclose(pPipe);
        stRun.nExit = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
    } else {
        ADD_FAILURE() << "cannot run " << p_strArgs;
    }
    stRun.strErr = readFile(strErr);
    unlink(strErr.c_str());
    if (p_stStart.pStdin) unlink(strIn.c_str());
    // Under the sanitizer builds the program is checked as well.
    EXPECT_THAT(stRun.strErr, testing::Not(testing::HasSubstr("Sanitizer")));
    EXPECT_THAT(stRun.strErr, testing::Not(testing::HasSubstr("runtime error:")));
    return stRun;
}

// What a run said, for a failure's message.
inline std::string said(const Run& p_stRun) {
    return "exit " + std::to_string(p_stRun.nExit) + "\n--- stdout\n" + p_stRun.strOut +
           "--- stderr\n" + p_stRun.strErr;
}

}  // namespace simprogram
