// SPDX-License-Identifier: Apache-2.0
#include "SimServer.h"

#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// The port of a serving line, "serving http://ADDR:PORT/" or "serving https://ADDR:PORT/"; 0
// when the line is another one.
int servingPort(const std::string& p_strLine, bool& p_bTls) {
    for (const char* szScheme : {"serving http://", "serving https://"}) {
        if (p_strLine.rfind(szScheme, 0) != 0) continue;
        size_t nEnd = p_strLine.find('/', strlen(szScheme));
        size_t nColon = p_strLine.rfind(':', nEnd);
        // With no '/' after the address, or no ':' after the prefix, the line has no port. In the
        // second case the only colon found is the one inside the prefix itself.
        if (nEnd == std::string::npos || nColon < strlen(szScheme)) return 0;
        // p_bTls is only written for a line that matched a prefix, so other lines leave the
        // caller's flag alone.
        p_bTls = strstr(szScheme, "https") != nullptr;
        // atoi gives 0 for text that is not a number, so such a line counts as no serving line and
        // the caller reads on.
        return atoi(p_strLine.substr(nColon + 1, nEnd - nColon - 1).c_str());
    }
    return 0;
}

}  // namespace

SimServer::SimServer(const std::string& p_strProgram, const std::string& p_strOptions,
                     const std::string& p_strAfter) {
    // mkdtemp rewrites the X's in place, so the name must be a writable array. If it fails, the
    // object has no child, port 0 and pid -1.
    char szDir[] = "/tmp/luxtune-serve-XXXXXX";
    if (!mkdtemp(szDir)) return;
    m_strDir = szDir;
    // Port 0 lets the system choose a free port; the real one is only known from the serving line
    // read below.
    std::string strListen =
        p_strAfter.find("--listen") == std::string::npos ? "--listen 127.0.0.1:0 " : "";
    // exec makes the program replace the shell, so m_nPid is the program itself and stop()'s
    // signals reach it. Removing LUXTUNE_ROOT leaves --root as the only root. Standard error goes
    // to the folder for errors(). The option strings are pasted in unquoted, so they are split as
    // shell words.
    std::string strCommand = "exec env -u LUXTUNE_ROOT NO_COLOR=1 " + p_strProgram + " --root '" +
                             m_strDir + "/root' --lib-output null " + p_strOptions + " serve " +
                             strListen + p_strAfter + " 2>'" + m_strDir + "/stderr' </dev/null";
    int aPipe[2];
    if (pipe(aPipe) != 0) return;
    m_nPid = fork();
    // In the child, standard output becomes the pipe. Both original ends are closed so the pipe's
    // only writer is the child's stdout. _exit(127) ends a child whose execl failed without
    // running the parent's copied destructors.
    if (m_nPid == 0) {
        dup2(aPipe[1], STDOUT_FILENO);
        close(aPipe[0]);
        close(aPipe[1]);
        execl("/bin/sh", "sh", "-c", strCommand.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // Without this close the parent would hold a writer itself, and fgets would never see end of
    // file if the server died before its serving line.
    close(aPipe[1]);
    m_pOut = fdopen(aPipe[0], "r");
    char szLine[512];
    // Blocks until the serving line or end of file, keeping every line read, the serving line
    // included, in m_strOut. A line longer than 511 bytes arrives in pieces. If fork failed, the
    // loop sees end of file at once and the port stays 0.
    while (m_pOut && fgets(szLine, sizeof szLine, m_pOut)) {
        m_strOut += szLine;
        m_nPort = servingPort(szLine, m_bTls);
        if (m_nPort > 0) break;
    }
}

// Polls every 10 ms until the deadline and returns the raw wait status (decode it with WIFEXITED
// and the like). With 0 ms it checks once.
int SimServer::waitExit(int p_nWithinMs) {
    if (m_nPid <= 0) return -1;
    auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(p_nWithinMs);
    int nStatus = 0;
    pid_t nEnded;
    while ((nEnded = waitpid(m_nPid, &nStatus, WNOHANG)) == 0) {
        if (std::chrono::steady_clock::now() >= tEnd) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (nEnded < 0) return -1;
    // Once the child is reaped, stop() and the destructor no longer signal that pid.
    m_nPid = -1;
    return nStatus;
}

int SimServer::stop(int p_nGraceMs) {
    if (m_nPid <= 0) return -1;
    // The pid is copied because waitExit sets m_nPid to -1 when it reaps the child.
    pid_t nPid = m_nPid;
    kill(nPid, SIGTERM);
    int nStatus = waitExit(p_nGraceMs);
    if (nStatus != -1) return nStatus;
    // A server that does not end on SIGTERM must not hang the suite.
    kill(nPid, SIGKILL);
    // A blocking wait after SIGKILL; the status reports the kill signal.
    waitpid(nPid, &nStatus, 0);
    m_nPid = -1;
    return nStatus;
}

long SimServer::residentKiB() const {
    if (m_nPid <= 0) return -1;
    // Reads the Linux status file. For "VmRSS:    1234 kB", atol skips the blanks and stops at "
    // kB", giving 1234. It returns -1 when the process or the line is gone.
    std::ifstream objIn("/proc/" + std::to_string(m_nPid) + "/status");
    std::string strLine;
    while (std::getline(objIn, strLine))
        if (strLine.rfind("VmRSS:", 0) == 0) return atol(strLine.c_str() + 6);
    return -1;
}

std::string SimServer::errors() const {
    std::ifstream objIn(m_strDir + "/stderr");
    std::ostringstream objText;
    objText << objIn.rdbuf();
    return objText.str();
}

// The child is ended first, so it is no longer writing stderr into the folder when the folder is
// removed. The error_code overload keeps remove_all from throwing in a destructor.
SimServer::~SimServer() {
    stop();
    if (m_pOut) fclose(m_pOut);
    std::error_code ec;
    if (!m_strDir.empty()) std::filesystem::remove_all(m_strDir, ec);
}
