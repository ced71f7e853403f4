// SPDX-License-Identifier: Apache-2.0
// The stand-in's side of the library's optional hook (LuxtuneSeam.h): the device root mapping,
// and the disk model told of every disk operation the library makes itself. The operations
// themselves stay the library's: the model only counts them, fails them as an injected fault or
// power cut would, and follows what they changed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "LuxtuneSeam.h"
#include "ZqDisk.h"
#include "ZqFramework.h"
#include "ZqSim.h"

namespace {

std::string rootFolder() {
    const char* szRoot = getenv("LUXTUNE_ROOT");
    std::string strRoot = szRoot ? szRoot : "";
    while (!strRoot.empty() && strRoot.back() == '/')
        strRoot.pop_back();
    return strRoot;
}

// The device path of a path on this machine (the faults name device paths).
std::string devicePathOf(const std::string& p_strHostPath) {
    std::string strRoot = rootFolder();
    if (!strRoot.empty() && p_strHostPath.compare(0, strRoot.size(), strRoot) == 0)
        return p_strHostPath.substr(strRoot.size());
    return p_strHostPath;
}

// zqsim::mapPath into the caller's buffer, without the heap: the library maps a path for every
// report's switch-file check, and a real platform's mapping costs no allocation either.
std::atomic<long> g_nPathsMapped{0};

int seamMapPath(const char* p_szDevicePath, char* p_szOut, size_t p_nSize) {
    g_nPathsMapped.fetch_add(1, std::memory_order_relaxed);
    const char* szPath = p_szDevicePath ? p_szDevicePath : "";
    const char* szRoot = getenv("LUXTUNE_ROOT");
    size_t nRoot = szRoot ? strlen(szRoot) : 0;
    while (nRoot > 0 && szRoot[nRoot - 1] == '/')
        --nRoot;
    if (szPath[0] != '/') nRoot = 0;  // a relative path, or none, stays as it is
    size_t nPath = strlen(szPath);
    if (!p_szOut || nRoot + nPath >= p_nSize) return -1;
    if (nRoot > 0) memcpy(p_szOut, szRoot, nRoot);
    memcpy(p_szOut + nRoot, szPath, nPath + 1);
    return static_cast<int>(nRoot + nPath);
}

// The library's hook reports each operation in two calls: the check (seamBefore), then, when
// the operation was carried out, its outcome (seamAfter). The DiskOp of the check is dropped
// uncommitted; the outcome is followed on its own.
bool allowed(luxtune_disk_op p_eOp, const std::string& p_strPath, const std::string& p_strPath2) {
    using zqdisk::DiskOp;
    switch (p_eOp) {
        case LUXTUNE_OP_OPEN_READ:
            return DiskOp::open(devicePathOf(p_strPath), p_strPath, zqdisk::kOpenRead).allowed();
        case LUXTUNE_OP_CREATE:
            return DiskOp::open(devicePathOf(p_strPath), p_strPath, zqdisk::kOpenTruncate)
                .allowed();
        case LUXTUNE_OP_SYNC:
            return DiskOp::sync(p_strPath).allowed();
        case LUXTUNE_OP_RENAME:
            return DiskOp::rename(p_strPath, p_strPath2).allowed();
        case LUXTUNE_OP_REMOVE:
            return DiskOp::remove(p_strPath).allowed();
        case LUXTUNE_OP_SYNC_DIR:
            return DiskOp::syncDir(p_strPath).allowed();
    }
    return false;
}

int seamBefore(luxtune_disk_op p_eOp, const char* p_szPath, const char* p_szPath2) {
    if (allowed(p_eOp, p_szPath ? p_szPath : "", p_szPath2 ? p_szPath2 : "")) return 0;
    return zqdisk::refusalErrno(p_eOp != LUXTUNE_OP_OPEN_READ);
}

void seamAfter(luxtune_disk_op p_eOp, const char* p_szPath, const char* p_szPath2) {
    using zqdisk::DiskOp;
    std::string strPath = p_szPath ? p_szPath : "";
    std::string strPath2 = p_szPath2 ? p_szPath2 : "";
    switch (p_eOp) {
        case LUXTUNE_OP_CREATE:
            DiskOp::follow(DiskOp::kOpen, strPath, strPath2, zqdisk::kOpenTruncate);
            break;
        case LUXTUNE_OP_SYNC:
            DiskOp::follow(DiskOp::kSync, strPath, strPath2, zqdisk::kOpenRead);
            break;
        case LUXTUNE_OP_RENAME:
            DiskOp::follow(DiskOp::kRename, strPath, strPath2, zqdisk::kOpenRead);
            break;
        case LUXTUNE_OP_REMOVE:
            DiskOp::follow(DiskOp::kRemove, strPath, strPath2, zqdisk::kOpenRead);
            break;
        case LUXTUNE_OP_SYNC_DIR:
            DiskOp::follow(DiskOp::kSyncDir, strPath, strPath2, zqdisk::kOpenRead);
            break;
        case LUXTUNE_OP_OPEN_READ:
            break;
    }
}

constexpr luxtune_seam kSeam = {seamMapPath, seamBefore, seamAfter};

}  // namespace

extern "C" const struct luxtune_seam* luxtune_platform_seam(void) {
    return &kSeam;
}

namespace zqsim {

long pathsMapped() {
    return g_nPathsMapped.load();
}

std::string mapPath(const std::string& p_strDevicePath) {
    std::string strRoot = rootFolder();
    if (strRoot.empty() || p_strDevicePath.empty() || p_strDevicePath[0] != '/')
        return p_strDevicePath;
    return strRoot + p_strDevicePath;
}

bool exists(const std::string& p_strDevicePath) {
    struct stat st;
    return ::lstat(mapPath(p_strDevicePath).c_str(), &st) == 0;
}

bool syncFile(ZqFile& p_objFile) {
    FILE* pFile = p_objFile.getFileHandle();
    if (!pFile || fflush(pFile) != 0) return false;
    char szPath[64];
    snprintf(szPath, sizeof szPath, "/proc/self/fd/%d", fileno(pFile));
    char szTarget[4096];
    ssize_t nLen = ::readlink(szPath, szTarget, sizeof szTarget - 1);
    std::string strHost = nLen > 0 ? std::string(szTarget, static_cast<size_t>(nLen)) : "";
    zqdisk::DiskOp op = zqdisk::DiskOp::sync(strHost);
    if (!op.allowed() || ::fsync(fileno(pFile)) != 0) return false;
    op.commit();
    return true;
}

bool renameFile(const std::string& p_strFrom, const std::string& p_strTo) {
    std::string strFrom = mapPath(p_strFrom), strTo = mapPath(p_strTo);
    if (!exists(p_strFrom)) return false;
    zqdisk::DiskOp op = zqdisk::DiskOp::rename(strFrom, strTo);
    if (!op.allowed() || ::rename(strFrom.c_str(), strTo.c_str()) != 0) return false;
    op.commit();
    return true;
}

bool removeFile(const std::string& p_strPath) {
    std::string strPath = mapPath(p_strPath);
    struct stat st;
    if (::lstat(strPath.c_str(), &st) != 0) return false;
    zqdisk::DiskOp op = zqdisk::DiskOp::remove(strPath);
    if (!op.allowed() || ::unlink(strPath.c_str()) != 0) return false;
    op.commit();
    return true;
}

bool syncFolder(const std::string& p_strDir) {
    std::string strDir = mapPath(p_strDir);
    zqdisk::DiskOp op = zqdisk::DiskOp::syncDir(strDir);
    if (!op.allowed()) return false;
    int fd = ::open(strDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool bOk = ::fsync(fd) == 0;
    ::close(fd);
    if (bOk) op.commit();
    return bOk;
}

bool plainOpen() {
#ifdef ZQSIM_PLAIN_OPEN
    return true;
#else
    return false;
#endif
}

}  // namespace zqsim
