// Source unit "SensorFile": parameter files and the show-beaway flag.
#include "SensorFile.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "ZqFramework.h"
#include "internal/AtomicFile.h"
#include "internal/DevicePaths.h"
#include "internal/Report.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "parameter files are stored as little-endian words, as they lie in memory");

std::atomic<bool> g_bShoWBeawayFalg{true};

namespace {

constexpr const char* kSrcUnit = "SensorFile";
constexpr const char* kVersionFile = luxtune::paths::kVersionFile;

using luxtune::report::check;
using luxtune::report::Site;

// Writes p_nLen bytes through a fresh temporary file that replaces the old file only once it
// is whole on the disk. p_fnWhole tells (and reports) whether the write came out whole; the count
// written.
template <typename F>
int writeAndCommit(const Site& p_site, const char* file_name, const void* p_pData, u32 p_nLen,
                   F p_fnWhole) {
    luxtune::AtomicFileWriter file(file_name);
    check(file.open(), SNS_AT(p_site),
          "file.open(file_name, ZqFile::modeWrite | ZqFile::modeTruncate)", "file_name(%s)\n",
          file_name);
    int nSize = file.write(p_pData, p_nLen);
    if (p_fnWhole(nSize)) check(file.commit(), SNS_AT(p_site), "file.sync()");
    return nSize;
}

}  // namespace

void setshowBeawayFalg(bool p_bShow) {
    g_bShoWBeawayFalg.store(p_bShow);
}

bool getshowBeawayFalg() {
    return g_bShoWBeawayFalg.load();
}

INT64 getFileLen(const char* file_name) {
    ZqFile file;
    check(file.open(file_name, ZqFile::modeRead), SNS_HERE, "file.open(file_name)", "file_name(%s)",
          file_name);
    return file.getLength();
}

int loadFromFile(const char* file_name, char* data, INT64 file_len) {
    luxtune::report::debugFile(SNS_HERE, "open file:%s\n", file_name);
    ZqFile file;
    if (!file.open(file_name, ZqFile::modeRead)) return -1;
    if (!data || file_len < 0 || file_len > INT_MAX) return -1;
    int nSize = file.read(data, static_cast<u32>(file_len));
    if (nSize != file_len) return -1;
    file.close();
    return nSize;
}

int saveToFile(char* file_name, char* data, INT64 file_len) {
    const Site site = SNS_SITE;
    u32 nLen = file_len < 0 ? 0 : static_cast<u32>(file_len);
    return writeAndCommit(site, file_name, data, nLen, [&](int nSize) {
        return check(nSize == file_len, SNS_AT(site),
                     "file_len == (nSize=file.write(data, file_len))", "file_len(%d)\n",
                     static_cast<int>(file_len));
    });
}

int keyValFromFile(char* file_name, KeyVal* p_pKeyVal, u32 p_nKeyValNum) {
    ZqFile file;
    check(file.open(file_name, ZqFile::modeRead), SNS_HERE, "file.open(file_name)",
          "file_name(%s)\n", file_name);
    // Only whole records are taken: a torn last record keeps its previous contents entirely.
    std::vector<KeyVal> vecRead(p_nKeyValNum);
    u32 nBytes = static_cast<u32>(sizeof(KeyVal) * p_nKeyValNum);
    int nSize = file.read(vecRead.data(), nBytes);
    if (nSize > 0)
        memcpy(p_pKeyVal, vecRead.data(),
               (static_cast<u32>(nSize) / sizeof(KeyVal)) * sizeof(KeyVal));
    check(nSize >= 0 && static_cast<u32>(nSize) == nBytes, SNS_HERE,
          "nSize == sizeof(KeyVal)*p_nKeyValNum",
          "file_name(%s) nSize(%d) sizeof(KeyVal) = %d, p_nKeyValNum(%d)\n", file_name, nSize,
          static_cast<int>(sizeof(KeyVal)), static_cast<int>(p_nKeyValNum));
    file.close();
    return SNS_SUCCESS;
}

int keyValToFile(char* file_name, KeyVal* p_pKeyVal, u32 p_nKeyValSum) {
    const Site site = SNS_SITE;
    u32 nBytes = static_cast<u32>(sizeof(KeyVal) * p_nKeyValSum);
    writeAndCommit(site, file_name, p_pKeyVal, nBytes, [&](int nSize) {
        return check(nSize >= 0 && static_cast<u32>(nSize) == nBytes, SNS_AT(site),
                     "nSize == sizeof(KeyVal)*p_nKeyValSum",
                     "nSize(%d) sizeof(KeyVal) = %d, p_nKeyValNum(%d)\n", nSize,
                     static_cast<int>(sizeof(KeyVal)), static_cast<int>(p_nKeyValSum));
    });
    return SNS_SUCCESS;
}

int getVersion(u32* p_pnVersion) {
    u32 nVersion = 0;
    if (loadFromFile(kVersionFile, reinterpret_cast<char*>(&nVersion), sizeof nVersion) < 1)
        return -1;
    *p_pnVersion = nVersion;
    return 0;
}

int setVersion(u32 p_nVersion) {
    std::string strName = kVersionFile;
    return saveToFile(&strName[0], reinterpret_cast<char*>(&p_nVersion), sizeof p_nVersion) < 1 ? -1
                                                                                                : 0;
}
