// SPDX-License-Identifier: Apache-2.0
// The simulated camera's prompt on a real terminal (a pseudo-terminal driven from the test):
// Up recalls a command and Enter runs it again, the history outlives the session, Tab completes
// command names, key names and menu labels, Ctrl-C ends the session in order, and colour is
// written to the terminal unless NO_COLOR says otherwise.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "SimProgram.h"

namespace fs = std::filesystem;

namespace {

// Generous: the program may run under an emulator or a sanitizer.
constexpr double kWaitSeconds = 30;
constexpr const char* kUp = "\033[A";
constexpr const char* kPrompt = "luxtune> ";

// luxtune-sim on a pseudo-terminal of 120 columns: what it shows, and keys typed into it.
class Terminal {
  public:
    Terminal(const std::vector<std::string>& p_vecArgs, const std::string& p_strHome,
             const std::map<std::string, std::string>& p_mapEnv = {{"NO_COLOR", "1"}}) {
        std::vector<std::string> vecArgv = launcherWords();
        vecArgv.push_back(LUXTUNE_SIM_BINARY);
        vecArgv.insert(vecArgv.end(), p_vecArgs.begin(), p_vecArgs.end());
        std::vector<std::string> vecEnv = environmentWith(p_strHome, p_mapEnv);
        std::vector<char*> vecArgvPtrs = pointers(vecArgv), vecEnvPtrs = pointers(vecEnv);
        struct winsize stSize = {};
        stSize.ws_row = 40;
        stSize.ws_col = 120;
        m_pid = forkpty(&m_fd, nullptr, nullptr, &stSize);
        if (m_pid == 0) {
            execve(vecArgvPtrs[0], vecArgvPtrs.data(), vecEnvPtrs.data());
            _exit(127);
        }
    }
    ~Terminal() {
        if (m_pid > 0 && m_nStatus < 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_fd >= 0) close(m_fd);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool started() const { return m_pid > 0; }
    void type(const std::string& p_strKeys) {
        ASSERT_EQ(static_cast<ssize_t>(p_strKeys.size()),
                  write(m_fd, p_strKeys.data(), p_strKeys.size()));
    }
    // Waits (bounded) until the screen shows the text after what earlier waits consumed; the
    // screen from there on is consumed up to the end of the text.
    bool waitFor(const std::string& p_strText) {
        auto tEnd = deadline();
        for (;;) {
            size_t nAt = m_strScreen.find(p_strText, m_nRead);
            if (nAt != std::string::npos) {
                m_nRead = nAt + p_strText.size();
                return true;
            }
            if (std::chrono::steady_clock::now() > tEnd || !readSome()) return false;
        }
    }
    // Waits (bounded) until the line editor has the terminal: out of canonical mode, so a
    // control key reaches the editor and not the terminal's own line discipline. The master
    // side reports the terminal's settings.
    bool waitUntilEditing() {
        auto tEnd = deadline();
        for (;;) {
            struct termios stMode = {};
            if (tcgetattr(m_fd, &stMode) == 0 && (stMode.c_lflag & ICANON) == 0) return true;
            if (std::chrono::steady_clock::now() > tEnd) return false;
            readSome();
        }
    }
    // The exit status once the program ends (bounded), -1 if it did not.
    int exitStatus() {
        auto tEnd = deadline();
        while (m_nStatus < 0 && std::chrono::steady_clock::now() < tEnd) {
            int nStatus = 0;
            if (waitpid(m_pid, &nStatus, WNOHANG) == m_pid) {
                m_nStatus = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : 128 + WTERMSIG(nStatus);
            } else if (!readSome()) {
                usleep(10000);
            }
        }
        while (m_nStatus >= 0 && readSome()) {
        }
        return m_nStatus;
    }
    const std::string& screen() const { return m_strScreen; }

  private:
    static std::chrono::steady_clock::time_point deadline() {
        return std::chrono::steady_clock::now() +
               std::chrono::milliseconds(static_cast<long>(kWaitSeconds * 1000));
    }
    static std::vector<std::string> launcherWords() {
        std::istringstream objWords(LUXTUNE_SIM_LAUNCHER);
        std::vector<std::string> vecWords;
        std::string strWord;
        while (objWords >> strWord) {
            if (vecWords.empty() && strWord.find('/') == std::string::npos) {
                // execve takes no search path: the emulator by its full name
                std::string strFound;
                std::istringstream objPath(getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
                std::string strDir;
                while (strFound.empty() && std::getline(objPath, strDir, ':')) {
                    if (access((strDir + "/" + strWord).c_str(), X_OK) == 0)
                        strFound = strDir + "/" + strWord;
                }
                strWord = strFound.empty() ? strWord : strFound;
            }
            vecWords.push_back(strWord);
        }
        return vecWords;
    }
    static std::vector<std::string> environmentWith(
        const std::string& p_strHome, const std::map<std::string, std::string>& p_mapEnv) {
        const char* const kOwn[] = {
            "LUXTUNE_ROOT=", "HOME=", "XDG_STATE_HOME=", "NO_COLOR=", "TERM=", "EDITRC="};
        std::vector<std::string> vecEnv;
        for (char** pVar = environ; *pVar; ++pVar) {
            bool bOwn = false;
            for (const char* szOwn : kOwn)
                bOwn = bOwn || strncmp(*pVar, szOwn, strlen(szOwn)) == 0;
            if (!bOwn) vecEnv.push_back(*pVar);
        }
        vecEnv.push_back("HOME=" + p_strHome);
        vecEnv.push_back("TERM=xterm");
        for (const auto& [strName, strValue] : p_mapEnv)
            vecEnv.push_back(strName + "=" + strValue);
        return vecEnv;
    }
    static std::vector<char*> pointers(std::vector<std::string>& p_vecWords) {
        std::vector<char*> vecPtrs;
        for (std::string& strWord : p_vecWords)
            vecPtrs.push_back(&strWord[0]);
        vecPtrs.push_back(nullptr);
        return vecPtrs;
    }
    // What the terminal shows next (up to 100 ms); false when it is closed or, once the program
    // ended, has nothing more.
    bool readSome() {
        struct pollfd stPoll = {m_fd, POLLIN, 0};
        if (poll(&stPoll, 1, 100) <= 0) return m_nStatus < 0;
        char szBuf[4096];
        ssize_t nRead = read(m_fd, szBuf, sizeof szBuf);
        if (nRead <= 0) return false;  // EIO: the program closed the terminal
        m_strScreen.append(szBuf, static_cast<size_t>(nRead));
        return true;
    }

    pid_t m_pid = -1;
    int m_fd = -1;
    int m_nStatus = -1;
    std::string m_strScreen;
    size_t m_nRead = 0;
};

std::string readFile(const std::string& p_strPath) {
    std::ifstream objIn(p_strPath, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(objIn)), std::istreambuf_iterator<char>());
}

// A session on the bullet with channel 1 running, at its prompt.
void startChannel(Terminal& p_objTerminal) {
    ASSERT_TRUE(p_objTerminal.started());
    ASSERT_TRUE(p_objTerminal.waitFor(kPrompt)) << p_objTerminal.screen();
    p_objTerminal.type("init\r");
    ASSERT_TRUE(p_objTerminal.waitFor("ISP calls during init")) << p_objTerminal.screen();
    ASSERT_TRUE(p_objTerminal.waitFor(kPrompt)) << p_objTerminal.screen();
}

// Whether this machine gives out pseudo-terminals at all (a chroot without /dev/pts does not):
// without one there is no terminal to test on, which says nothing of the program.
bool terminalsAvailable() {
    int fd = posix_openpt(O_RDWR | O_NOCTTY);
    if (fd < 0) return false;
    const char* szSlave = grantpt(fd) == 0 && unlockpt(fd) == 0 ? ptsname(fd) : nullptr;
    int fdSlave = szSlave ? open(szSlave, O_RDWR | O_NOCTTY) : -1;
    if (fdSlave >= 0) close(fdSlave);
    close(fd);
    return fdSlave >= 0;
}

class SimTerminal : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!terminalsAvailable()) GTEST_SKIP() << "this machine gives out no pseudo-terminal";
    }
};

}  // namespace

TEST_F(SimTerminal, UpRecallsACommandEnterRunsItAgainAndTheHistoryOutlivesTheSession) {
    simprogram::TempFolder objHome("luxtune-home");
    {
        Terminal objTerminal({"--lib-output", "null", "-"}, objHome.path());
        startChannel(objTerminal);
        objTerminal.type("set brightness=61\r");
        objTerminal.type("get brightness\r");
        ASSERT_TRUE(objTerminal.waitFor("KEY_BRIGHTNESS = 61")) << objTerminal.screen();
        objTerminal.type("set brightness=62\r");
        ASSERT_TRUE(objTerminal.waitFor("KEY_BRIGHTNESS set to 62")) << objTerminal.screen();
        objTerminal.type(std::string(kUp) + kUp + "\r");
        EXPECT_TRUE(objTerminal.waitFor("KEY_BRIGHTNESS = 62")) << "Up twice: get brightness\n"
                                                                << objTerminal.screen();
        objTerminal.type("help flush\r");
        ASSERT_TRUE(objTerminal.waitFor("save the current scheme to its file"));
        ASSERT_TRUE(objTerminal.waitFor(kPrompt));
        objTerminal.type("quit\r");
        EXPECT_EQ(0, objTerminal.exitStatus()) << objTerminal.screen();
    }
    std::string strHistory = readFile(objHome.path() + "/.luxtune-sim_history");
    EXPECT_NE(std::string::npos, strHistory.find("flush")) << strHistory;

    // A new session recalls the last one's lines; Ctrl-R finds one by what it holds.
    Terminal objNext({"--lib-output", "null", "-"}, objHome.path());
    ASSERT_TRUE(objNext.waitFor(kPrompt)) << objNext.screen();
    objNext.type(std::string(kUp) + kUp + "\r");
    EXPECT_TRUE(objNext.waitFor("save the current scheme to its file")) << "help flush again\n"
                                                                        << objNext.screen();
    ASSERT_TRUE(objNext.waitFor(kPrompt));
    ASSERT_TRUE(objNext.waitUntilEditing()) << objNext.screen();  // Ctrl-R is the terminal's too
    objNext.type(
        "\x12"
        "=61\r");
    EXPECT_TRUE(objNext.waitFor("KEY_BRIGHTNESS set to 61"))
        << "set brightness=61 again, starting the channel\n"
        << objNext.screen();
    // Only once the editor reads: before, the terminal itself would take it.
    ASSERT_TRUE(objNext.waitFor(kPrompt)) << objNext.screen();
    ASSERT_TRUE(objNext.waitUntilEditing()) << objNext.screen();
    objNext.type("\x04");  // Ctrl-D on an empty line: the end of the input
    EXPECT_EQ(0, objNext.exitStatus()) << objNext.screen();
}

TEST_F(SimTerminal, TabCompletesCommandNamesKeyNamesAndMenuLabels) {
    simprogram::TempFolder objHome("luxtune-home");
    Terminal objTerminal({"--lib-output", "null", "-"}, objHome.path());
    startChannel(objTerminal);
    const struct {
        const char* szTyped;  // then Enter
        const char* szAnswer;
    } cases[] = {
        {"sched\t", "current scheme 0"},                       // a command
        {"get bri\t", "KEY_BRIGHTNESS = 50"},                  // a short name
        {"get KEY_CONTRA\t", "KEY_CONTRAST = 50"},             // a table name
        {"get saturation,sharp\t", "KEY_SHARPNESS = "},        // the next key of a list
        {"set wdr_m\tOf\t", "KEY_WDR_MODE set to 0"},          // "wdr_mode=", then a label
        {"help fl\t", "save the current scheme to its file"},  // a command after help
        {"switching of\t", "switching off"},                   // one of a command's words
        {"sched\t; get bri\t", "KEY_BRIGHTNESS = 50"},         // after a ";"
    };
    for (const auto& c : cases) {
        objTerminal.type(std::string(c.szTyped) + "\r");
        EXPECT_TRUE(objTerminal.waitFor(c.szAnswer)) << c.szTyped << "\n" << objTerminal.screen();
        ASSERT_TRUE(objTerminal.waitFor(kPrompt)) << objTerminal.screen();
    }
    // Several candidates and nothing more in common: Tab lists them under the line.
    objTerminal.type("set wdr_mode=\t");
    EXPECT_TRUE(objTerminal.waitFor("Auto")) << objTerminal.screen();
    objTerminal.type("\x15quit\r");  // Ctrl-U empties the line
    EXPECT_EQ(0, objTerminal.exitStatus()) << objTerminal.screen();
}

TEST_F(SimTerminal, CtrlCAtThePromptEndsTheSessionInOrder) {
    simprogram::TempFolder objHome("luxtune-home");
    Terminal objTerminal({"-"}, objHome.path());
    startChannel(objTerminal);  // the working root is made for the first command
    size_t nAt = objTerminal.screen().find("working root ") + strlen("working root ");
    std::string strRoot =
        objTerminal.screen().substr(nAt, objTerminal.screen().find_first_of("\r\n", nAt) - nAt);
    ASSERT_TRUE(fs::exists(strRoot)) << strRoot;
    objTerminal.type("get bri");
    objTerminal.type("\x03");
    EXPECT_EQ(128 + SIGINT, objTerminal.exitStatus()) << objTerminal.screen();
    EXPECT_FALSE(fs::exists(strRoot)) << strRoot << " removed";
}

TEST_F(SimTerminal, ColourOnATerminalUnlessNoColorIsSet) {
    const struct {
        const char* szNoColor;  // null: unset
        bool bColour;
    } cases[] = {{nullptr, true}, {"1", false}, {"", true}};
    for (const auto& c : cases) {
        simprogram::TempFolder objHome("luxtune-home");
        std::map<std::string, std::string> mapEnv;
        if (c.szNoColor) mapEnv["NO_COLOR"] = c.szNoColor;
        std::string strCase = c.szNoColor ? std::string("NO_COLOR=") + c.szNoColor : "no NO_COLOR";
        // The library prints on the same terminal as the answers; nothing else draws there.
        Terminal objScript({"--lib-output", "stdout", "-c", "init; getp (34); nosuch"},
                           objHome.path(), mapEnv);
        EXPECT_EQ(1, objScript.exitStatus()) << objScript.screen();
        const std::string& strScreen = objScript.screen();
        EXPECT_NE(std::string::npos, strScreen.find("@@ out_Parameters = (34,50) @@")) << strCase;
        EXPECT_EQ(c.bColour, strScreen.find("\033[31merror:\033[0m") != std::string::npos)
            << strCase << "\n"
            << strScreen;
        EXPECT_EQ(c.bColour, strScreen.find('\033') != std::string::npos)
            << strCase << ": the library's colours too\n"
            << strScreen;

        Terminal objPrompt({"--lib-output", "null", "-"}, objHome.path(), mapEnv);
        // Coloured, the prompt's space follows the end of its colour.
        ASSERT_TRUE(objPrompt.waitFor("luxtune>")) << objPrompt.screen();
        EXPECT_EQ(c.bColour, objPrompt.screen().find("\033[1mluxtune>") != std::string::npos)
            << strCase << "\n"
            << objPrompt.screen();
        objPrompt.type("quit\r");
        EXPECT_EQ(0, objPrompt.exitStatus()) << objPrompt.screen();
    }
}
