// SPDX-License-Identifier: Apache-2.0
// Source unit "SensorFile": parameter files and the show-beaway flag.
#include "SensorFile.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "ZqFramework.h"
#include "internal/AtomicFile.h"
#include "internal/DeviceFiles.h"
#include "internal/DevicePaths.h"
#include "internal/Report.h"

// Parameter files are the records exactly as they lie in memory, and the functions below copy them
// byte for byte, so only a little-endian build keeps the stated format.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "parameter files are stored as little-endian words, as they lie in memory");

// True at load; only whole atomic loads and stores touch it.
std::atomic<bool> g_bShoWBeawayFalg{true};

namespace {

constexpr const char* kSrcUnit = "SensorFile";
constexpr const char* kVersionFile = luxtune::paths::kVersionFile;

using luxtune::report::check;
using luxtune::report::Site;

// Each thread keeps the status of its own last save; every writeAndCommit sets it, 0 after
// success, and lastSaveError reads it back on the same thread.
thread_local int t_nLastSaveError = 0;

// Writes p_nLen bytes through a fresh temporary file that replaces the old file only once it
// is whole on the disk. p_fnWhole tells (and reports) whether the write came out whole. A save
// that did not reach the file also says why, in the system's words.
template <typename F>
luxtune::SaveOutcome writeAndCommit(const Site& p_site, const char* file_name, const void* p_pData,
                                    u32 p_nLen, F p_fnWhole) {
    luxtune::AtomicFileWriter file(file_name);
    // check only reports (or ends the process when the assert switch asks for it); its answer is
    // not used here, so the steps below run either way.
    check(file.open(), SNS_AT(p_site),
          "file.open(file_name, ZqFile::modeWrite | ZqFile::modeTruncate)", "file_name(%s)\n",
          file_name);
    luxtune::SaveOutcome stOutcome;
    stOutcome.nWritten = file.write(p_pData, p_nLen);
    // The commit runs only after p_fnWhole accepts the count, so a short write is never committed.
    if (p_fnWhole(stOutcome.nWritten)) check(file.commit(), SNS_AT(p_site), "file.sync()");
    // The error goes both into the outcome and into the thread's last-save status.
    stOutcome.nError = file.error();
    t_nLastSaveError = stOutcome.nError;
    if (stOutcome.nError != 0) {
        luxtune::report::assertNote(SNS_AT(p_site), "file_name(%s) not saved: %s\n", file_name,
                                    luxtune::files::describe(stOutcome.nError).c_str());
    }
    return stOutcome;
}

// Up to p_nLen bytes of a checked file into p_pData: the count, or -1 when it cannot be opened.
int readInto(const char* p_szName, void* p_pData, size_t p_nLen) {
    std::string strData;
    bool bLonger = false;
    int nError = 0;
    // At most p_nLen bytes are read; bLonger and nError are not used, so a longer file is simply
    // cut at p_nLen and -1 means only that the read failed.
    if (!luxtune::files::readCapped(p_szName, p_nLen, strData, bLonger, nError)) return -1;
    // Only the bytes read are copied; the rest of p_pData keeps its contents.
    if (!strData.empty()) memcpy(p_pData, strData.data(), strData.size());
    return static_cast<int>(strData.size());
}

}  // namespace

void setshowBeawayFalg(bool p_bShow) {
    g_bShoWBeawayFalg.store(p_bShow);
}

bool getshowBeawayFalg() {
    return g_bShoWBeawayFalg.load();
}

INT64 getFileLen(const char* file_name) {
    INT64 nLength = -1;
    int nError = 0;
    check(luxtune::files::lengthOf(file_name, nLength, nError), SNS_HERE, "file.open(file_name)",
          "file_name(%s)", file_name);
    return nLength;
}

int loadFromFile(const char* file_name, char* data, INT64 file_len) {
    luxtune::report::debugFile(SNS_HERE, "open file:%s\n", file_name);
    // These bounds let file_len be cast to size_t and answered as an int.
    if (!data || file_len < 0 || file_len > INT_MAX) return -1;
    int nSize = readInto(file_name, data, static_cast<size_t>(file_len));
    // A short file gives -1: asking for 8 bytes of a 5-byte file reads 5, which is not 8. A longer
    // file is read up to 8 and gives 8.
    return nSize == file_len ? nSize : -1;
}

int saveToFile(char* file_name, char* data, INT64 file_len) {
    const Site site = SNS_SITE;
    // A negative length becomes 0 bytes to write.
    u32 nLen = file_len < 0 ? 0 : static_cast<u32>(file_len);
    return writeAndCommit(site, file_name, data, nLen,
                          [&](int nSize) {
                              return check(nSize == file_len, SNS_AT(site),
                                           "file_len == (nSize=file.write(data, file_len))",
                                           "file_len(%d)\n", static_cast<int>(file_len));
                          })
        .nWritten;
}

int keyValFromFile(char* file_name, KeyVal* p_pKeyVal, u32 p_nKeyValNum) {
    // Only whole records are taken: a torn last record keeps its previous contents entirely.
    std::vector<KeyVal> vecRead(p_nKeyValNum);
    u32 nBytes = static_cast<u32>(sizeof(KeyVal) * p_nKeyValNum);
    int nSize = readInto(file_name, vecRead.data(), nBytes);
    check(nSize >= 0, SNS_HERE, "file.open(file_name)", "file_name(%s)\n", file_name);
    // Only whole records are copied: 21 bytes read for 3 records (24 bytes) give 21 / 8 = 2
    // records, or 16 bytes; the third keeps its old contents and the check below reports 21
    // against 24.
    if (nSize > 0)
        memcpy(p_pKeyVal, vecRead.data(),
               (static_cast<u32>(nSize) / sizeof(KeyVal)) * sizeof(KeyVal));
    // A failed read (-1) is shown as 0 bytes.
    int nShown = nSize < 0 ? 0 : nSize;  // as a read from an unopened file reports
    check(static_cast<u32>(nShown) == nBytes, SNS_HERE, "nSize == sizeof(KeyVal)*p_nKeyValNum",
          "file_name(%s) nSize(%d) sizeof(KeyVal) = %d, p_nKeyValNum(%d)\n", file_name, nShown,
          static_cast<int>(sizeof(KeyVal)), static_cast<int>(p_nKeyValNum));
    // The answer is success whatever was read; only the reports show a damaged file.
    return SNS_SUCCESS;
}

int keyValToFile(char* file_name, KeyVal* p_pKeyVal, u32 p_nKeyValSum) {
    const Site site = SNS_SITE;
    u32 nBytes = static_cast<u32>(sizeof(KeyVal) * p_nKeyValSum);
    // The outcome is dropped; the save's error can still be read through lastSaveError on this
    // thread.
    writeAndCommit(site, file_name, p_pKeyVal, nBytes, [&](int nSize) {
        return check(nSize >= 0 && static_cast<u32>(nSize) == nBytes, SNS_AT(site),
                     "nSize == sizeof(KeyVal)*p_nKeyValSum",
                     "nSize(%d) sizeof(KeyVal) = %d, p_nKeyValNum(%d)\n", nSize,
                     static_cast<int>(sizeof(KeyVal)), static_cast<int>(p_nKeyValSum));
    });
    return SNS_SUCCESS;
}

int luxtune::lastSaveError() {
    return t_nLastSaveError;
}

int getVersion(u32* p_pnVersion) {
    u32 nVersion = 0;
    // loadFromFile answers 4 or -1, so a missing file or one under 4 bytes gives -1 and leaves
    // *p_pnVersion untouched; a longer file has only its first 4 bytes read.
    if (loadFromFile(kVersionFile, reinterpret_cast<char*>(&nVersion), sizeof nVersion) < 1)
        return -1;
    *p_pnVersion = nVersion;
    return 0;
}

int setVersion(u32 p_nVersion) {
    // saveToFile takes a writable name, so the path is copied into a string whose buffer can be
    // passed.
    std::string strName = kVersionFile;
    // The count written becomes 0 when it is at least 1, and -1 otherwise.
    return saveToFile(&strName[0], reinterpret_cast<char*>(&p_nVersion), sizeof p_nVersion) < 1 ? -1
                                                                                                : 0;
}
