// SPDX-License-Identifier: Apache-2.0
// Files and the log writer of the simulated device framework.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "ZqDisk.h"
#include "ZqFramework.h"
#include "ZqSim.h"

namespace {

#ifdef ZQSIM_PLAIN_OPEN
constexpr mode_t kFileMode = 0644;  // what a plain open creates files with
#else
constexpr int kModeWriteTruncate = ZqFile::modeWrite | ZqFile::modeTruncate;
#endif

}  // namespace

ZqFile::~ZqFile() {
    close();
}

#ifdef ZQSIM_PLAIN_OPEN

// A vendor framework's open: a plain open(2) that follows a link at the name and waits on a
// FIFO until a writer comes. Built as its own library so that the library's safety is tested
// against what a real framework does.
bool ZqFile::open(const std::string& p_strPath, int p_nMode) {
    close();
    bool bWrite = (p_nMode & modeWrite) != 0;  // other bits mean nothing to it
    m_strDevicePath = p_strPath;
    m_strPath = zqsim::mapPath(p_strPath);
    int nTruncate = (p_nMode & modeTruncate) != 0 ? O_TRUNC : 0;
    zqdisk::OpenHow eHow = !bWrite     ? zqdisk::kOpenRead
                           : nTruncate ? zqdisk::kOpenTruncate
                                       : zqdisk::kOpenAppend;
    zqdisk::DiskOp op = zqdisk::DiskOp::open(m_strDevicePath, m_strPath, eHow);
    if (!op.allowed()) return false;
    int fd = bWrite
                 ? ::open(m_strPath.c_str(), O_WRONLY | O_CREAT | nTruncate | O_CLOEXEC, kFileMode)
                 : ::open(m_strPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    op.commit();
    m_pFile = fdopen(fd, bWrite ? "wb" : "rb");
    if (!m_pFile) ::close(fd);
    return m_pFile != nullptr;
}

#else

// The checking open: regular files only, never blocking, and a file to be written must be the
// only name of a file that no link at the name leads to. A real framework need not do any of
// this; the library does not count on it (the plain build shows that).
bool ZqFile::open(const std::string& p_strPath, int p_nMode) {
    close();
    if (p_nMode != modeRead && p_nMode != kModeWriteTruncate) return false;
    bool bWrite = p_nMode == kModeWriteTruncate;
    m_strDevicePath = p_strPath;
    m_strPath = zqsim::mapPath(p_strPath);
    zqdisk::OpenHow eHow = bWrite ? zqdisk::kOpenTruncate : zqdisk::kOpenRead;
    zqdisk::DiskOp op = zqdisk::DiskOp::open(m_strDevicePath, m_strPath, eHow);
    if (!op.allowed()) return false;
    int fd = zqdisk::openRegular(m_strPath, eHow);
    if (fd < 0) return false;
    op.commit();
    m_pFile = fdopen(fd, bWrite ? "wb" : "rb");
    if (!m_pFile) ::close(fd);
    return m_pFile != nullptr;
}

#endif

void ZqFile::close() {
    if (m_pFile) fclose(m_pFile);
    m_pFile = nullptr;
}

int ZqFile::read(void* p_pBuf, u32 p_nLen) {
    if (!m_pFile || !p_pBuf) return 0;
    return static_cast<int>(fread(p_pBuf, 1, p_nLen, m_pFile));
}

int ZqFile::write(const void* p_pBuf, u32 p_nLen) {
    if (!m_pFile || !p_pBuf) return 0;
    zqdisk::DiskWrite op(m_strDevicePath, m_strPath, p_nLen);
    u32 nLen = op.allowed();
    size_t nDone = nLen ? fwrite(p_pBuf, 1, nLen, m_pFile) : 0;
    fflush(m_pFile);
    op.commit(nDone);
    if (nLen < p_nLen) errno = zqdisk::shortWriteErrno();  // as write(2) tells the cause
    return static_cast<int>(nDone);
}

INT64 ZqFile::getLength() {
    if (!m_pFile) return -1;
    struct stat st;
    if (::fstat(fileno(m_pFile), &st) != 0) return -1;
    return static_cast<INT64>(st.st_size);
}

bool ZqFile::ReadLines(std::vector<std::string>& p_vecLines) {
    if (!m_pFile) return false;
    char* szLine = nullptr;
    size_t nCap = 0;
    ssize_t nLen;
    while ((nLen = getline(&szLine, &nCap, m_pFile)) >= 0) {
        std::string strLine(szLine, static_cast<size_t>(nLen));
        while (!strLine.empty() && (strLine.back() == '\n' || strLine.back() == '\r'))
            strLine.pop_back();
        p_vecLines.push_back(strLine);
    }
    free(szLine);
    return true;
}

std::string ZqFile::ReadOneLine(FILE* p_pFile) {
    std::string strLine;
    if (!p_pFile) return strLine;
    int c;
    while ((c = fgetc(p_pFile)) != EOF && c != '\n')
        strLine.push_back(static_cast<char>(c));
    if (!strLine.empty() && strLine.back() == '\r') strLine.pop_back();
    return strLine;
}

bool ZqLogger::init(const std::string& p_strPath, int p_nMaxSize, int p_nMaxFiles) {
    m_strPath = zqsim::mapPath(p_strPath);
    m_nMaxSize = p_nMaxSize;
    m_nMaxFiles = p_nMaxFiles;
    zqdisk::makeParentFolders(m_strPath);
    return true;
}

void ZqLogger::rotate(const std::string& p_strPath) {
    struct stat st;
    if (m_nMaxSize <= 0 || ::stat(p_strPath.c_str(), &st) != 0 || st.st_size < m_nMaxSize) return;
    if (m_nMaxFiles <= 0) {
        ::unlink(p_strPath.c_str());
        return;
    }
    for (int i = m_nMaxFiles - 1; i >= 1; --i) {
        std::string strFrom = p_strPath + "." + std::to_string(i);
        std::string strTo = p_strPath + "." + std::to_string(i + 1);
        ::rename(strFrom.c_str(), strTo.c_str());
    }
    ::rename(p_strPath.c_str(), (p_strPath + ".1").c_str());
}

void ZqLogger::writeLog(const std::string& p_strTag, const std::string& p_strText) {
    if (m_strPath.empty()) return;
    rotate(m_strPath);
    ZqTimeFields t = ZqDeviceTime::getCurrentTime();
    char szStamp[64];
    snprintf(szStamp, sizeof szStamp, "%04u-%02u-%02u %02u:%02u:%02u", t.year, t.month, t.day,
             t.hour, t.minute, t.second);
    std::string strEntry = std::string(szStamp) + " " + p_strTag + " " + p_strText;
    if (strEntry.empty() || strEntry.back() != '\n') strEntry += '\n';
    // One write per entry with O_APPEND keeps concurrent reporters' entries whole.
    int fd = zqdisk::openRegular(m_strPath, zqdisk::kOpenAppend);
    if (fd < 0) return;
    ssize_t nDone = ::write(fd, strEntry.data(), strEntry.size());
    (void)nDone;
    ::close(fd);
}
