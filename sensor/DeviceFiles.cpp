// SPDX-License-Identifier: Apache-2.0
// The library's own checks and disk operations on the device's files: see
// internal/DeviceFiles.h.
#include "internal/DeviceFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "LuxtuneSeam.h"

// A platform without the hook (a device framework) leaves this null.
#pragma weak luxtune_platform_seam

namespace luxtune {
namespace files {
namespace {

// Wraps the disk operations the library performs on device paths. Each operation maps the device
// path to a host path through the optional platform seam, then asks the seam's before hook; a
// non-zero answer is returned as the error and stops the operation. The system call runs next, and
// the after hook is called only on success. Reads take one of two roads: a file in a shared
// temporary folder goes through the library's own descriptor, and any other file goes through a
// ZqFile once openChecked has confirmed it is the regular file just checked. Errors are errno
// values or the library's k codes, which describe turns into text.
constexpr size_t kMaxPath = PATH_MAX;
constexpr size_t kReadBlock = 16 * 1024;
constexpr mode_t kNewFileMode = 0644;  // as the framework creates files
constexpr const char* kSharedFolders[] = {"/tmp/", "/var/tmp/", "/dev/shm/"};

const luxtune_seam* seam() {
    // With the weak symbol, a platform that does not define the hook links with a null function,
    // so every wrapper below falls back to plain system calls.
    return luxtune_platform_seam ? luxtune_platform_seam() : nullptr;
}

int before(luxtune_disk_op p_eOp, const std::string& p_strPath, const std::string& p_strPath2) {
    const luxtune_seam* pSeam = seam();
    // A seam without a before hook allows the operation.
    if (!pSeam || !pSeam->before) return 0;
    return pSeam->before(p_eOp, p_strPath.c_str(), p_strPath2.c_str());
}

void after(luxtune_disk_op p_eOp, const std::string& p_strPath, const std::string& p_strPath2) {
    const luxtune_seam* pSeam = seam();
    // The after hook has no say in the result; callers reach it only once the operation has
    // succeeded.
    if (pSeam && pSeam->after) pSeam->after(p_eOp, p_strPath.c_str(), p_strPath2.c_str());
}

// errno of the call that just failed; never 0, so that a failure always reads as one.
int failure() {
    // EIO stands in when the failed call left errno at 0, so a caller testing for non-zero never
    // takes a failure for success.
    return errno != 0 ? errno : EIO;
}

bool sameFile(const struct stat& p_a, const struct stat& p_b) {
    // Device and inode together name one file, whatever path or descriptor reached it.
    return p_a.st_dev == p_b.st_dev && p_a.st_ino == p_b.st_ino;
}

// A descriptor of the regular file at the name for reading, opened without blocking; -1 with
// p_nError otherwise.
int openRegularForReading(const char* p_szDevicePath, struct stat& p_st, int& p_nError) {
    std::string strHost = hostPath(p_szDevicePath);
    p_nError = before(LUXTUNE_OP_OPEN_READ, strHost, "");
    if (p_nError != 0) return -1;
    // O_NONBLOCK keeps the open from hanging on a FIFO or device node before fstat can reject it.
    int nFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    // The check uses the device path, not the mapped one; in a shared folder a symbolic link as
    // the last component makes open fail with ELOOP.
    if (inSharedFolder(p_szDevicePath)) nFlags |= O_NOFOLLOW;
    int fd = ::open(strHost.c_str(), nFlags);
    if (fd < 0) {
        // ELOOP is reported as kNotRegular, so a refused link reads the same as any other
        // non-regular file.
        p_nError = errno == ELOOP ? kNotRegular : failure();
        return -1;
    }
    // A failed fstat is also reported as kNotRegular, and the descriptor is closed before
    // returning.
    if (::fstat(fd, &p_st) != 0 || !S_ISREG(p_st.st_mode)) {
        p_nError = kNotRegular;
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

std::string describe(int p_nError) {
    switch (p_nError) {
        case 0:
            return "no error";
        case kNotRegular:
            return "not a regular file";
        case kNotTheFile:
            return "the file changed while it was opened";
        case kNoHandle:
            return "the framework gave no handle to check the file";
        default:
            return strerror(p_nError);
    }
}

std::string hostPath(const std::string& p_strDevicePath) {
    const luxtune_seam* pSeam = seam();
    if (!pSeam || !pSeam->map_path) return p_strDevicePath;
    char szHost[kMaxPath];
    int nLen = pSeam->map_path(p_strDevicePath.c_str(), szHost, sizeof szHost);
    // A negative length from map_path means the path could not be mapped and yields the empty
    // string.
    return nLen < 0 ? std::string() : std::string(szHost, static_cast<size_t>(nLen));
}

// Every report's switch-file check comes here: mapped in place, without the heap.
bool exists(const char* p_szDevicePath) {
    const luxtune_seam* pSeam = seam();
    struct stat st;
    // lstat does not follow links, so a dangling symbolic link still counts as existing.
    if (!pSeam || !pSeam->map_path) return ::lstat(p_szDevicePath, &st) == 0;
    char szHost[kMaxPath];
    // A path that cannot be mapped counts as absent.
    return pSeam->map_path(p_szDevicePath, szHost, sizeof szHost) >= 0 && ::lstat(szHost, &st) == 0;
}

bool inSharedFolder(const char* p_szDevicePath) {
    for (const char* szFolder : kSharedFolders) {
        // The trailing slash is part of each prefix: "/tmp/a" matches, while "/tmpa" and "/tmp" do
        // not.
        if (strncmp(p_szDevicePath, szFolder, strlen(szFolder)) == 0) return true;
    }
    return false;
}

namespace {

// Appends what p_fnRead gives, block by block, until p_nWant bytes or the end; false (with
// p_nError) on a read error.
template <typename F>
bool readBlocks(size_t p_nWant, size_t p_nSizeHint, std::string& p_strData, int& p_nError,
                F p_fnRead) {
    p_strData.clear();
    // The reservation follows the file size plus one, not the cap. For a 100-byte file read with
    // p_nWant 4097, 101 bytes are reserved rather than 4097.
    p_strData.reserve(std::min(p_nWant, p_nSizeHint + 1));
    char buf[kReadBlock];
    while (p_strData.size() < p_nWant) {
        // A read never asks for more than what is still missing, so the data never grows past
        // p_nWant.
        long n = p_fnRead(buf, std::min(sizeof buf, p_nWant - p_strData.size()));
        if (n < 0) {
            p_nError = failure();
            return false;
        }
        // Zero bytes means end of file, which ends the loop as a success with what was read so
        // far.
        if (n == 0) break;
        p_strData.append(buf, static_cast<size_t>(n));
    }
    return true;
}

size_t sizeHint(off_t p_nSize) {
    // A negative size is taken as 0.
    return static_cast<size_t>(std::max<off_t>(p_nSize, 0));
}

// A shared folder's file, through the library's own descriptor.
bool readOwn(const char* p_szDevicePath, size_t p_nWant, std::string& p_strData, int& p_nError) {
    struct stat st;
    int fd = openRegularForReading(p_szDevicePath, st, p_nError);
    if (fd < 0) return false;
    bool bOk = readBlocks(p_nWant, sizeHint(st.st_size), p_strData, p_nError,
                          [fd](char* p_pBuf, size_t p_nLen) -> long {
                              ssize_t n;
                              do {
                                  n = ::read(fd, p_pBuf, p_nLen);
                              } while (n < 0 && errno == EINTR);
                              return n;
                          });
    ::close(fd);
    return bOk;
}

// Any other file, through the framework once the library has checked it.
bool readThroughFramework(const char* p_szDevicePath, size_t p_nWant, std::string& p_strData,
                          int& p_nError) {
    ZqFile objFile;
    // openChecked refuses shared-folder paths, so this road only serves the other files.
    if (!openChecked(objFile, p_szDevicePath, p_nError)) return false;
    INT64 nLength = objFile.getLength();
    return readBlocks(p_nWant, sizeHint(static_cast<off_t>(nLength)), p_strData, p_nError,
                      [&objFile](char* p_pBuf, size_t p_nLen) -> long {
                          return objFile.read(p_pBuf, static_cast<u32>(p_nLen));
                      });
}

}  // namespace

bool readCapped(const char* p_szDevicePath, size_t p_nCap, std::string& p_strData, bool& p_bLonger,
                int& p_nError) {
    p_nError = 0;
    std::string strData;
    // One byte past the cap tells a longer file.
    bool bRead = inSharedFolder(p_szDevicePath)
                     ? readOwn(p_szDevicePath, p_nCap + 1, strData, p_nError)
                     : readThroughFramework(p_szDevicePath, p_nCap + 1, strData, p_nError);
    // On failure, p_strData and p_bLonger are left as the caller had them.
    if (!bRead) return false;
    p_bLonger = strData.size() > p_nCap;
    if (p_bLonger) strData.resize(p_nCap);
    // The swap hands over the buffer without copying.
    p_strData.swap(strData);
    return true;
}

bool lengthOf(const char* p_szDevicePath, INT64& p_nLength, int& p_nError) {
    p_nError = 0;
    if (!inSharedFolder(p_szDevicePath)) {
        ZqFile objFile;
        if (!openChecked(objFile, p_szDevicePath, p_nError)) return false;
        p_nLength = objFile.getLength();
        return true;
    }
    struct stat st;
    int fd = openRegularForReading(p_szDevicePath, st, p_nError);
    if (fd < 0) return false;
    ::close(fd);
    // The size comes from the fstat made when the file was opened.
    p_nLength = static_cast<INT64>(st.st_size);
    return true;
}

bool openChecked(ZqFile& p_objFile, const char* p_szDevicePath, int& p_nError) {
    p_objFile.close();
    if (inSharedFolder(p_szDevicePath)) {
        // Shared-folder files must be read through readOwn; here they are refused with
        // kNotRegular.
        p_nError = kNotRegular;
        return false;
    }
    struct stat stChecked;
    int fd = openRegularForReading(p_szDevicePath, stChecked, p_nError);
    if (fd < 0) return false;
    bool bOpen = p_objFile.open(p_szDevicePath, ZqFile::modeRead);
    // failure() is taken before any later call can change errno.
    if (!bOpen) p_nError = failure();
    FILE* pHandle = bOpen ? p_objFile.getFileHandle() : nullptr;
    struct stat stOpened;
    if (bOpen && !pHandle) p_nError = kNoHandle;
    // The framework's handle must reach the same device and inode as the descriptor just checked,
    // or the name changed between the two opens. Keeping fd open until now also keeps that inode
    // from being freed and reused meanwhile.
    if (pHandle && (::fstat(fileno(pHandle), &stOpened) != 0 || !S_ISREG(stOpened.st_mode) ||
                    !sameFile(stChecked, stOpened)))
        p_nError = kNotTheFile;
    ::close(fd);
    if (!pHandle || p_nError == kNotTheFile) {
        p_objFile.close();
        return false;
    }
    // Success clears any errno set along the way.
    p_nError = 0;
    return true;
}

bool readableByFramework(const char* p_szDevicePath) {
    struct stat st;
    int nError = 0;
    // Only the library's own open and regular-file check are made here; the framework is not
    // asked.
    int fd = openRegularForReading(p_szDevicePath, st, nError);
    if (fd >= 0) ::close(fd);
    return fd >= 0;
}

int createExclusive(const std::string& p_strDevicePath, int& p_nFd) {
    // p_nFd is -1 on every failure path.
    p_nFd = -1;
    std::string strHost = hostPath(p_strDevicePath);
    int nError = before(LUXTUNE_OP_CREATE, strHost, "");
    if (nError != 0) return nError;
    // O_EXCL with O_NOFOLLOW fails with EEXIST when the name already exists, even as a symbolic
    // link, so an existing file is never reused. The mode is still reduced by the umask.
    p_nFd = ::open(strHost.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                   kNewFileMode);
    if (p_nFd < 0) return failure();
    after(LUXTUNE_OP_CREATE, strHost, "");
    return 0;
}

int syncDescriptor(int p_nFd, const std::string& p_strDevicePath) {
    std::string strHost = hostPath(p_strDevicePath);
    int nError = before(LUXTUNE_OP_SYNC, strHost, "");
    if (nError != 0) return nError;
    if (::fsync(p_nFd) != 0) return failure();
    after(LUXTUNE_OP_SYNC, strHost, "");
    return 0;
}

int renameOver(const std::string& p_strFrom, const std::string& p_strTo) {
    std::string strFrom = hostPath(p_strFrom), strTo = hostPath(p_strTo);
    int nError = before(LUXTUNE_OP_RENAME, strFrom, strTo);
    if (nError != 0) return nError;
    // POSIX rename replaces an existing target in one step.
    if (::rename(strFrom.c_str(), strTo.c_str()) != 0) return failure();
    after(LUXTUNE_OP_RENAME, strFrom, strTo);
    return 0;
}

int removeName(const std::string& p_strDevicePath) {
    std::string strHost = hostPath(p_strDevicePath);
    struct stat st;
    // A missing name is reported with lstat's errno before the before hook is asked.
    if (::lstat(strHost.c_str(), &st) != 0) return failure();
    int nError = before(LUXTUNE_OP_REMOVE, strHost, "");
    if (nError != 0) return nError;
    // unlink removes a symbolic link itself, not its target.
    if (::unlink(strHost.c_str()) != 0) return failure();
    after(LUXTUNE_OP_REMOVE, strHost, "");
    return 0;
}

int syncFolderOf(const std::string& p_strDevicePath) {
    size_t nSlash = p_strDevicePath.rfind('/');
    // The folder keeps its trailing slash: "cfg/s0.cfg" gives "cfg/", "/s0.cfg" gives "/", and a
    // name without a slash gives ".".
    std::string strDir = nSlash == std::string::npos ? "." : p_strDevicePath.substr(0, nSlash + 1);
    std::string strHost = hostPath(strDir);
    int nError = before(LUXTUNE_OP_SYNC_DIR, strHost, "");
    if (nError != 0) return nError;
    int fd = ::open(strHost.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return failure();
    // Syncing the folder makes a created or renamed entry durable. The error is taken before close
    // can change errno.
    nError = ::fsync(fd) == 0 ? 0 : failure();
    ::close(fd);
    // The after hook runs only when fsync succeeded.
    if (nError == 0) after(LUXTUNE_OP_SYNC_DIR, strHost, "");
    return nError;
}

std::vector<std::string> siblingsWithSuffix(const std::string& p_strDevicePath,
                                            const char* p_szSuffix) {
    std::vector<std::string> vecNames;
    size_t nSlash = p_strDevicePath.rfind('/');
    if (nSlash == std::string::npos) return vecNames;
    std::string strDir = p_strDevicePath.substr(0, nSlash + 1);
    // The full base name plus the suffix is the prefix, so "/d/s0.cfg" with ".tmp" matches
    // "s0.cfg.tmp" and "s0.cfg.tmp1" but not "s1.cfg.tmp".
    std::string strPrefix = p_strDevicePath.substr(nSlash + 1) + p_szSuffix;
    DIR* pDir = ::opendir(hostPath(strDir).c_str());
    // A folder that cannot be opened gives an empty list, not an error.
    if (!pDir) return vecNames;
    while (const struct dirent* pEntry = ::readdir(pDir)) {
        if (strncmp(pEntry->d_name, strPrefix.c_str(), strPrefix.size()) == 0)
            vecNames.push_back(strDir + pEntry->d_name);
    }
    ::closedir(pDir);
    return vecNames;
}

}  // namespace files
}  // namespace luxtune
