// SPDX-License-Identifier: Apache-2.0
// Saves that replace a file only by a complete new one: see internal/AtomicFile.h.
#include "internal/AtomicFile.h"

#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "internal/DeviceFiles.h"

namespace luxtune {
namespace {

// "<file>.tmp-" and 16 letters or digits from the kernel's random source.
constexpr const char* kTempSuffix = ".tmp";
// The length of the random part of a temporary name; isTempName counts on this same length when it
// recognises leftovers.
constexpr size_t kRandomChars = 16;
// The number of fresh names createTemp tries when each one it makes already exists, before it
// gives up with EEXIST.
constexpr int kCreateTries = 8;
// The 62 letters and digits a random byte is mapped onto; sizeof counts the terminating zero,
// hence the minus one when it is used.
constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// Fills p_strName with kRandomChars characters from getrandom, or returns false with the name
// untouched; each byte picks a letter by remainder, so byte 200 gives 200 % 62 = 14, the letter
// 'o'.
bool randomName(std::string& p_strName) {
    unsigned char bytes[kRandomChars];
    size_t nDone = 0;
    while (nDone < sizeof bytes) {
        ssize_t n = getrandom(bytes + nDone, sizeof bytes - nDone, 0);
        // An interrupted call is simply retried; a short read is topped up by the next pass of the
        // loop.
        if (n < 0 && errno == EINTR) continue;
        // Zero bytes or any other error ends the attempt rather than looping forever.
        if (n <= 0) return false;
        nDone += static_cast<size_t>(n);
    }
    p_strName.clear();
    for (unsigned char c : bytes)
        p_strName.push_back(kAlphabet[c % (sizeof kAlphabet - 1)]);
    return true;
}

bool isTempName(const std::string& p_strName, const std::string& p_strTarget) {
    std::string strStem = p_strTarget + kTempSuffix;
    // Matches either the bare "<target>.tmp" or any name exactly one separator plus kRandomChars
    // longer than it; the characters themselves are not checked.
    return p_strName == strStem || p_strName.size() == strStem.size() + 1 + kRandomChars;
}

}  // namespace

void removeLeftoverTemp(const char* p_szPath) {
    for (const std::string& strName : files::siblingsWithSuffix(p_szPath, kTempSuffix)) {
        if (isTempName(strName, p_szPath)) files::removeName(strName);
    }
}

AtomicFileWriter::AtomicFileWriter(const char* p_szPath) : m_strPath(p_szPath) {}

AtomicFileWriter::~AtomicFileWriter() {
    // The stream is closed before the name is removed.
    m_objFile.close();
    // After a commit the temporary name has been renamed over the target, so there is nothing left
    // to remove.
    if (!m_bCommitted && !m_strTemp.empty()) files::removeName(m_strTemp);
}

// Keeps only the first error, so a later cleanup failure never hides the cause; it returns false
// so callers can write return fail(...).
bool AtomicFileWriter::fail(int p_nError) {
    if (m_nError == 0) m_nError = p_nError;
    return false;
}

// A new file of the library's own, under a fresh random name.
bool AtomicFileWriter::createTemp() {
    for (int nTry = 0; nTry < kCreateTries; ++nTry) {
        std::string strRandom;
        if (!randomName(strRandom)) return fail(errno != 0 ? errno : EIO);
        std::string strTemp = m_strPath + kTempSuffix + "-" + strRandom;
        int fd = -1;
        int nError = files::createExclusive(strTemp, fd);
        // A name that already exists costs one try; any other error stops at once.
        if (nError == EEXIST) continue;
        if (nError != 0) return fail(nError);
        // The device and inode recorded here are what open later checks the reopened stream
        // against.
        bool bStat = ::fstat(fd, &m_stTemp) == 0;
        ::close(fd);
        // The name is kept even when fstat fails, so the destructor still removes the file.
        m_strTemp = strTemp;
        return bStat || fail(errno);
    }
    return fail(EEXIST);
}

bool AtomicFileWriter::open() {
    if (!createTemp()) return false;
    if (!m_objFile.open(m_strTemp, ZqFile::modeWrite | ZqFile::modeTruncate))
        return fail(errno != 0 ? errno : EIO);
    FILE* pHandle = m_objFile.getFileHandle();
    if (!pHandle) return fail(files::kNoHandle);
    struct stat stOpened;
    // The stream opened by name must be a regular file with one link and the same device and inode
    // that createTemp recorded.
    if (::fstat(fileno(pHandle), &stOpened) != 0 || !S_ISREG(stOpened.st_mode) ||
        stOpened.st_nlink != 1 || stOpened.st_dev != m_stTemp.st_dev ||
        stOpened.st_ino != m_stTemp.st_ino) {
        m_objFile.close();
        return fail(files::kNotTheFile);
    }
    return true;
}

int AtomicFileWriter::write(const void* p_pData, u32 p_nLen) {
    // Cleared first so that a short write which sets no errno is recorded as ENOSPC; the count is
    // returned either way.
    errno = 0;
    int nWritten = m_objFile.write(p_pData, p_nLen);
    if (nWritten < 0 || static_cast<u32>(nWritten) != p_nLen) fail(errno != 0 ? errno : ENOSPC);
    return nWritten;
}

bool AtomicFileWriter::commit() {
    FILE* pHandle = m_objFile.getFileHandle();
    if (!pHandle) return fail(m_nError != 0 ? m_nError : EBADF);
    // Data is flushed and synced before the descriptor is closed, and only then does the rename
    // make the new content visible under the target name.
    if (fflush(pHandle) != 0) return fail(errno);
    int nError = files::syncDescriptor(fileno(pHandle), m_strTemp);
    m_objFile.close();
    if (nError != 0) return fail(nError);
    nError = files::renameOver(m_strTemp, m_strPath);
    if (nError != 0) return fail(nError);
    m_bCommitted = true;
    // The result of the folder sync is ignored; commit already counts as done once the rename has
    // succeeded.
    files::syncFolderOf(m_strPath);
    return true;
}

}  // namespace luxtune
