// SPDX-License-Identifier: Apache-2.0
// The simulated camera's program run as a child of a test, as a script runs it: through the
// shell, with a shell-quoted argument text, standard output read apart from standard error
// (or with it, as a terminal shows both), and the exit status; or in the background (Child),
// to be signalled. The one way the tests start the program, apart from the terminal test, which
// needs a pty. For the test program, which knows where the program is (LUXTUNE_SIM_BINARY) and
// what runs it on another architecture (LUXTUNE_SIM_LAUNCHER).
#pragma once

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
#include <iterator>
#include <string>
#include <thread>

namespace simprogram {

// A folder of the test's own under the system's temporary folder, removed with everything in it
// at the end of its scope: a home, a root or files the program is pointed at.
class TempFolder {
  public:
    explicit TempFolder(const char* p_szPrefix = "luxtune-test") {
        std::string strPath =
            (std::filesystem::temp_directory_path() / (std::string(p_szPrefix) + "-XXXXXX"))
                .string();
        m_strPath = mkdtemp(&strPath[0]) ? strPath : std::string();
    }
    ~TempFolder() {
        std::error_code ec;
        if (!m_strPath.empty()) std::filesystem::remove_all(m_strPath, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return m_strPath; }
    std::string path(const char* p_szName) const { return m_strPath + "/" + p_szName; }

  private:
    std::string m_strPath;
};

struct Run {
    int nExit = -1;
    std::string strOut;  // standard output: the answers
    std::string strErr;  // standard error: notes, warnings, failures, errors
};

// How the program is started beside its arguments.
struct Start {
    std::string strEnv;  // assignments before the program ("TMPDIR=/x"), shell-quoted
    const std::string* pStdin = nullptr;  // standard input (none: /dev/null)
    bool bStderrToStdout = false;         // standard error in strOut, where it was written
    // What the program is told about colour: none, unless a test looks at colour itself.
    std::string strColour = "NO_COLOR=1";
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

// The shell command that starts the program without a root of the caller's and (unless
// p_strColour says otherwise) without colours, standard error to p_strErr ("&1": with standard
// output), standard input from p_strIn.
inline std::string command(const std::string& p_strArgs, const std::string& p_strErr,
                           const std::string& p_strEnv = "",
                           const std::string& p_strIn = "/dev/null",
                           const std::string& p_strColour = "NO_COLOR=1") {
    return "env -u LUXTUNE_ROOT " + p_strColour + " " + p_strEnv + " " + LUXTUNE_SIM_LAUNCHER +
           " '" + LUXTUNE_SIM_BINARY + "' " + p_strArgs + " 2>" + p_strErr + " <" + p_strIn;
}

inline Run run(const std::string& p_strArgs, const Start& p_stStart = {}) {
    std::string strErr = p_stStart.bStderrToStdout ? "&1" : tempPath("luxtune-sim-err");
    std::string strIn = "/dev/null";
    if (p_stStart.pStdin) {
        strIn = tempPath("luxtune-sim-input");
        std::ofstream(strIn, std::ios::binary) << *p_stStart.pStdin;
    }
    Run stRun;
    std::string strCommand =
        command(p_strArgs, strErr, p_stStart.strEnv, strIn, p_stStart.strColour);
    FILE* pPipe = popen(strCommand.c_str(), "r");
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
    if (!p_stStart.bStderrToStdout) {
        stRun.strErr = readFile(strErr);
        unlink(strErr.c_str());
    }
    if (p_stStart.pStdin) unlink(strIn.c_str());
    // Under the sanitizer builds the program is checked as well.
    const std::string& strErrText = p_stStart.bStderrToStdout ? stRun.strOut : stRun.strErr;
    EXPECT_THAT(strErrText, testing::Not(testing::HasSubstr("Sanitizer")));
    EXPECT_THAT(strErrText, testing::Not(testing::HasSubstr("runtime error:")));
    return stRun;
}

// The program in the background, as a script's job: standard error to p_strErr, standard
// output to p_strOut. A child still running when this ends is killed and reaped, so a failed
// test leaves no program behind.
class Child {
  public:
    Child(const std::string& p_strArgs, const std::string& p_strErr,
          const std::string& p_strOut = "/dev/null") {
        std::string strCommand = "exec " + command(p_strArgs, p_strErr) + " >" + p_strOut;
        m_nPid = fork();
        if (m_nPid == 0) {
            execl("/bin/sh", "sh", "-c", strCommand.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Child() {
        if (m_nPid <= 0 || m_bEnded) return;
        kill(m_nPid, SIGKILL);
        waitpid(m_nPid, &m_nStatus, 0);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return m_nPid > 0; }
    void signal(int p_nSignal) {
        if (m_nPid > 0 && !m_bEnded) kill(m_nPid, p_nSignal);
    }
    // Waits at most p_nMillis for the program to end; true when it has.
    bool waitEnd(int p_nMillis) {
        auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(p_nMillis);
        while (m_nPid > 0 && !m_bEnded) {
            m_bEnded = waitpid(m_nPid, &m_nStatus, WNOHANG) == m_nPid;
            if (m_bEnded || std::chrono::steady_clock::now() >= tEnd) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return m_bEnded;
    }
    // The exit status when it ended by exiting, else -1.
    int exitStatus() const {
        return m_bEnded && WIFEXITED(m_nStatus) ? WEXITSTATUS(m_nStatus) : -1;
    }

  private:
    pid_t m_nPid = -1;
    int m_nStatus = 0;
    bool m_bEnded = false;
};

// What a run said, for a failure's message.
inline std::string said(const Run& p_stRun) {
    return "exit " + std::to_string(p_stRun.nExit) + "\n--- stdout\n" + p_stRun.strOut +
           "--- stderr\n" + p_stRun.strErr;
}

}  // namespace simprogram
