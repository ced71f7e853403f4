// SPDX-License-Identifier: Apache-2.0
#include "http/Passwd.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "http/Users.h"

namespace {

constexpr size_t kMaxPassword = 1024;
constexpr mode_t kOwnerOnly = 0600;  // a users file is its owner's alone

[[noreturn]] void refuse(const std::string& p_strMessage) {
    throw std::runtime_error(p_strMessage);
}

// A password, wiped from memory when done with.
struct Secret {
    std::string str;
    Secret() = default;
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;
    ~Secret() { OPENSSL_cleanse(&str[0], str.size()); }
};

// One line without its end (LF or CRLF); false at the end of input with nothing read.
bool readLine(Secret& p_objLine) {
    int c;
    bool bAny = false;
    while ((c = getchar()) != EOF) {
        bAny = true;
        if (c == '\n') break;
        if (p_objLine.str.size() == kMaxPassword)
            refuse("the password is longer than " + std::to_string(kMaxPassword) + " bytes");
        p_objLine.str += static_cast<char>(c);
    }
    if (!p_objLine.str.empty() && p_objLine.str.back() == '\r') p_objLine.str.pop_back();
    return bAny;
}

// The terminal's settings while echo is off, put back if a signal ends the program.
struct termios g_stTerminal;

void restoreTerminal(int p_nSignal) {
    tcsetattr(STDIN_FILENO, TCSANOW, &g_stTerminal);
    signal(p_nSignal, SIG_DFL);
    raise(p_nSignal);
}

void promptHidden(const char* p_szPrompt, Secret& p_objLine) {
    fprintf(stderr, "%s", p_szPrompt);
    fflush(stderr);
    if (tcgetattr(STDIN_FILENO, &g_stTerminal) != 0) refuse("cannot turn the terminal's echo off");
    struct sigaction stAction {
    }, stOldInt{}, stOldTerm{}, stOldHup{};
    stAction.sa_handler = restoreTerminal;
    sigaction(SIGINT, &stAction, &stOldInt);
    sigaction(SIGTERM, &stAction, &stOldTerm);
    sigaction(SIGHUP, &stAction, &stOldHup);
    struct termios stQuiet = g_stTerminal;
    stQuiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &stQuiet);
    bool bRead = readLine(p_objLine);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_stTerminal);
    sigaction(SIGINT, &stOldInt, nullptr);
    sigaction(SIGTERM, &stOldTerm, nullptr);
    sigaction(SIGHUP, &stOldHup, nullptr);
    fprintf(stderr, "\n");
    if (!bRead) refuse("no password given");
}

void readPassword(Secret& p_objPassword) {
    if (isatty(STDIN_FILENO)) {
        Secret objAgain;
        promptHidden("password: ", p_objPassword);
        promptHidden("again: ", objAgain);
        if (p_objPassword.str != objAgain.str) refuse("the passwords differ");
    } else if (!readLine(p_objPassword)) {
        refuse("no password on standard input");
    }
    if (p_objPassword.str.empty()) refuse("the password is empty");
}

// The file's text after every check a server makes of it; "" when there is no file yet.
std::string currentText(const std::string& p_strPath) {
    struct stat stStat {};
    if (lstat(p_strPath.c_str(), &stStat) != 0 && errno == ENOENT) return "";
    std::string strText = readUsersFile(p_strPath);
    UsersFile::parse(strText, p_strPath);
    return strText;
}

// The text with the user's line replaced, or appended when the user is new.
std::string withUser(const std::string& p_strText, const std::string& p_strUser,
                     const std::string& p_strLine, bool& p_bChanged) {
    std::string strOut;
    const std::string strStart = p_strUser + ":";
    p_bChanged = false;
    for (size_t nAt = 0; nAt < p_strText.size();) {
        size_t nEnd = std::min(p_strText.find('\n', nAt), p_strText.size());
        std::string strLine = p_strText.substr(nAt, nEnd - nAt);
        nAt = nEnd + 1;
        bool bUsers = strLine.compare(0, strStart.size(), strStart) == 0;
        strOut += (bUsers ? p_strLine : strLine) + "\n";
        p_bChanged = p_bChanged || bUsers;
    }
    return p_bChanged ? strOut : strOut + p_strLine + "\n";
}

void writeAll(int p_nFd, const std::string& p_strText, const std::string& p_strPath) {
    for (size_t nDone = 0; nDone < p_strText.size();) {
        ssize_t nWritten = write(p_nFd, p_strText.data() + nDone, p_strText.size() - nDone);
        if (nWritten < 0 && errno == EINTR) continue;
        if (nWritten < 0) refuse("cannot write " + p_strPath + ": " + strerror(errno));
        nDone += static_cast<size_t>(nWritten);
    }
    if (fsync(p_nFd) != 0) refuse("cannot write " + p_strPath + ": " + strerror(errno));
}

// The rename reaches the disk with the folder's entry.
void syncFolder(const std::string& p_strPath) {
    std::string strFolder = std::filesystem::path(p_strPath).parent_path().string();
    int fd = open(strFolder.empty() ? "." : strFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// The new file, made exclusively: it also keeps a second passwd from changing the file at once.
int createNew(const std::string& p_strPath, const std::string& p_strNew) {
    int fd =
        open(p_strNew.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kOwnerOnly);
    if (fd >= 0) return fd;
    if (errno == EEXIST)
        refuse(p_strNew + " exists: another luxtune-sim passwd is changing " + p_strPath +
               ", or one was interrupted (then remove " + p_strNew + ")");
    refuse("cannot create " + p_strNew + ": " + strerror(errno));
}

// Replaces the user's line, or adds it; true when it was replaced.
bool storeUser(const std::string& p_strPath, const std::string& p_strUser,
               const std::string& p_strLine) {
    const std::string strNew = p_strPath + ".new";
    int fd = createNew(p_strPath, strNew);
    try {
        bool bChanged = false;
        // Read again: another passwd may have replaced the file since the first look.
        writeAll(fd, withUser(currentText(p_strPath), p_strUser, p_strLine, bChanged), strNew);
        int nClosed = close(fd);
        fd = -1;
        if (nClosed != 0) refuse("cannot write " + strNew + ": " + strerror(errno));
        if (rename(strNew.c_str(), p_strPath.c_str()) != 0)
            refuse("cannot replace " + p_strPath + ": " + strerror(errno));
        syncFolder(p_strPath);
        return bChanged;
    } catch (...) {
        if (fd >= 0) close(fd);
        unlink(strNew.c_str());
        throw;
    }
}

}  // namespace

bool runPasswd(const std::vector<std::string>& p_vecArgs, bool p_bQuiet) {
    try {
        const bool bOnvif = !p_vecArgs.empty() && p_vecArgs[0] == "--onvif";
        const size_t nFirst = bOnvif ? 1 : 0;
        if (p_vecArgs.size() != nFirst + 2) refuse("usage: luxtune-sim passwd [--onvif] FILE USER");
        const std::string& strPath = p_vecArgs[nFirst];
        const std::string& strUser = p_vecArgs[nFirst + 1];
        if (!validUserName(strUser))
            refuse(
                "a user name is 1 to 64 bytes without ':' or control characters, and does "
                "not start with '#'");
        currentText(strPath);  // a file the server would refuse is refused before the prompt
        Secret objPassword;
        readPassword(objPassword);
        bool bChanged = storeUser(strPath, strUser, userLine(strUser, objPassword.str, bOnvif));
        if (!p_bQuiet) printf("%s %s\n", strUser.c_str(), bChanged ? "changed" : "added");
        return true;
    } catch (const std::exception& e) {
        fprintf(stderr, "error: %s\n", e.what());
        return false;
    }
}
