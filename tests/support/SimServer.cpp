#include "SimServer.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

SimServer::SimServer(const std::string& p_strProgram, const std::string& p_strOptions,
                     const std::string& p_strAfter) {
    char szDir[] = "/tmp/luxtune-serve-XXXXXX";
    if (!mkdtemp(szDir)) return;
    m_strDir = szDir;
    std::string strCommand = "exec env -u LUXTUNE_ROOT NO_COLOR=1 " + p_strProgram + " --root '" +
                             m_strDir + "/root' --lib-output null " + p_strOptions +
                             " serve --listen 127.0.0.1:0 " + p_strAfter + " 2>'" + m_strDir +
                             "/stderr' </dev/null";
    int aPipe[2];
    if (pipe(aPipe) != 0) return;
    m_nPid = fork();
    if (m_nPid == 0) {
        dup2(aPipe[1], STDOUT_FILENO);
        close(aPipe[0]);
        close(aPipe[1]);
        execl("/bin/sh", "sh", "-c", strCommand.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(aPipe[1]);
    m_pOut = fdopen(aPipe[0], "r");
    char szLine[512];
    while (m_pOut && fgets(szLine, sizeof szLine, m_pOut)) {
        m_strOut += szLine;
        if (sscanf(szLine, "serving http://127.0.0.1:%d/", &m_nPort) == 1) break;
    }
}

int SimServer::stop() {
    if (m_nPid <= 0) return -1;
    kill(m_nPid, SIGTERM);
    int nStatus = 0;
    waitpid(m_nPid, &nStatus, 0);
    m_nPid = -1;
    return nStatus;
}

std::string SimServer::errors() const {
    std::ifstream objIn(m_strDir + "/stderr");
    std::ostringstream objText;
    objText << objIn.rdbuf();
    return objText.str();
}

SimServer::~SimServer() {
    stop();
    if (m_pOut) fclose(m_pOut);
    std::error_code ec;
    if (!m_strDir.empty()) std::filesystem::remove_all(m_strDir, ec);
}
