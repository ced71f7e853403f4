// SPDX-License-Identifier: Apache-2.0
// Parameter files: the record layout, short and long files, the version file, and saves that
// never leave a half-written file behind.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "Captured.h"
#include "SensorFile.h"
#include "TestRoot.h"
#include "ZqSim.h"

namespace {

using testing::HasSubstr;

// Tests pass this path as the file name, and it also appears verbatim inside the expected report
// texts, so changing it means changing those strings too.
constexpr const char* kScheme = "/mnt/mtd/code/config_file/sensor1_0.cfg";

class ParamFileTest : public LuxtuneTest {
  protected:
    // Builds p_nCount records with keys 1000+i and values p_nBase+i; records(100, 0x01020300)
    // starts with key 1000 (0x3E8) and value 0x01020300.
    static std::vector<KeyVal> records(u32 p_nCount, u32 p_nBase) {
        std::vector<KeyVal> vec;
        for (u32 i = 0; i < p_nCount; ++i)
            vec.push_back({1000 + i, p_nBase + i});
        return vec;
    }
    // The file functions take a non-const char*, so string literals are passed through this cast.
    static char* name(const char* p_sz) { return const_cast<char*>(p_sz); }
};

// Each record is stored as 8 bytes, the key and then the value, both little-endian, with no
// header.
TEST_F(ParamFileTest, RecordsRoundTripAsLittleEndianPairs) {
    std::vector<KeyVal> vecOut = records(100, 0x01020300);
    EXPECT_EQ(0, keyValToFile(name(kScheme), vecOut.data(), 100));
    std::string strFile = root().read(kScheme);
    // 100 records of 8 bytes each, and nothing more.
    ASSERT_EQ(800u, strFile.size());
    const unsigned char* p = reinterpret_cast<const unsigned char*>(strFile.data());
    // Key 1000 is 0x3E8, giving E8 03 00 00; value 0x01020300 gives 00 03 02 01.
    EXPECT_EQ((std::vector<unsigned>{0xE8, 0x03, 0, 0, 0x00, 0x03, 0x02, 0x01}),
              std::vector<unsigned>(p, p + 8));
    std::vector<KeyVal> vecIn(100);
    EXPECT_EQ(0, keyValFromFile(name(kScheme), vecIn.data(), 100));
    EXPECT_EQ(0, memcmp(vecOut.data(), vecIn.data(), 800));
    // The save leaves no temporary file beside the target.
    EXPECT_TRUE(root().tempFilesOf(std::string(kScheme)).empty());
}

// 640 bytes are 80 whole records, so records 0 to 79 take the file's values and records 80 to 99
// keep 5000+i.
TEST_F(ParamFileTest, ShortFileReplacesOnlyTheLeadingRecords) {
    std::vector<KeyVal> vecFile = records(100, 0);
    root().write(kScheme, std::string(reinterpret_cast<char*>(vecFile.data()), 640));
    std::vector<KeyVal> vecIn = records(100, 5000);
    std::string strOut =
        captured([&] { EXPECT_EQ(0, keyValFromFile(name(kScheme), vecIn.data(), 100)); });
    EXPECT_EQ(79u, vecIn[79].value);
    EXPECT_EQ(5080u, vecIn[80].value);
    EXPECT_EQ(5099u, vecIn[99].value);
    // The report quotes the failed check and then the file name, sizes and count.
    EXPECT_THAT(strOut, HasSubstr("nSize == sizeof(KeyVal)*p_nKeyValNum   ~~~Assertion failed."));
    EXPECT_THAT(
        strOut,
        HasSubstr(
            "file_name(/mnt/mtd/code/config_file/sensor1_0.cfg) nSize(640) sizeof(KeyVal) = 8, "
            "p_nKeyValNum(100)\n"));

    // A torn last record keeps its old key and value together.
    root().write(kScheme, std::string(reinterpret_cast<char*>(vecFile.data()), 644));
    // 644 bytes are 80 records plus the 4-byte key of record 80; that key equals the old one
    // (1080), so the value staying at 5080 shows the partial record was not applied.
    vecIn = records(100, 5000);
    captured([&] { keyValFromFile(name(kScheme), vecIn.data(), 100); });
    EXPECT_EQ(1080u, vecIn[80].key);
    EXPECT_EQ(5080u, vecIn[80].value);
}

// 1000 bytes are 125 records; only the first 100 are read (the last value is 7+99=106) and nothing
// is printed.
TEST_F(ParamFileTest, LongFileIsReadUpToTheRecordCountSilently) {
    std::vector<KeyVal> vecFile = records(125, 7);
    root().write(kScheme, std::string(reinterpret_cast<char*>(vecFile.data()), 1000));
    std::vector<KeyVal> vecIn(100);
    std::string strOut =
        captured([&] { EXPECT_EQ(0, keyValFromFile(name(kScheme), vecIn.data(), 100)); });
    EXPECT_EQ(106u, vecIn[99].value);
    EXPECT_EQ("", strOut);
}

// The call still returns 0 for a missing file; the array keeps its old values (base 9) and the
// report shows nSize(0).
TEST_F(ParamFileTest, MissingFileIsReportedAndLeavesTheArray) {
    std::vector<KeyVal> vecIn = records(4, 9);
    std::string strOut =
        captured([&] { EXPECT_EQ(0, keyValFromFile(name(kScheme), vecIn.data(), 4)); });
    EXPECT_EQ(9u, vecIn[0].value);
    EXPECT_THAT(strOut, HasSubstr("file.open(file_name)   ~~~Assertion failed."));
    EXPECT_THAT(strOut, HasSubstr("nSize(0) sizeof(KeyVal) = 8, p_nKeyValNum(4)"));
    strOut = captured([&] { EXPECT_LE(getFileLen(kScheme), 0); });
    // "\033[0m" is the ANSI reset sequence that ends the colored report line.
    EXPECT_THAT(strOut, HasSubstr("file_name(/mnt/mtd/code/config_file/sensor1_0.cfg)\033[0m"));
    char buf[4] = {'k', 'e', 'e', 'p'};
    // loadFromFile returns -1 and leaves the buffer untouched.
    EXPECT_EQ(-1, loadFromFile(kScheme, buf, 4));
    EXPECT_EQ(0, memcmp(buf, "keep", 4));
    root().write(kScheme, "");
    // A zero-length load from an empty file returns 0, the same value a failure gives.
    EXPECT_EQ(0, loadFromFile(kScheme, buf, 0)) << "callers treat 0 as a failure";
}

TEST_F(ParamFileTest, VersionFileHoldsOneLittleEndianWord) {
    const char* kVersion = "/mnt/mtd/code/config_file/snsversion.cfg";
    u32 nVersion = 77;
    // An absent version file gives -1.
    EXPECT_EQ(-1, getVersion(&nVersion));
    root().write(kVersion, std::string("\x08\x00\x00", 3));
    // A 3-byte file is too short for a word: -1, and the value stays at 77.
    EXPECT_EQ(-1, getVersion(&nVersion));
    EXPECT_EQ(77u, nVersion);
    root().write(kVersion, std::string("\x08\x00\x00\x00", 4));
    EXPECT_EQ(0, getVersion(&nVersion));
    EXPECT_EQ(8u, nVersion);
    // 0x0A0B0C0D is written low byte first, as 0D 0C 0B 0A.
    EXPECT_EQ(0, setVersion(0x0A0B0C0D));
    EXPECT_EQ(std::string("\x0D\x0C\x0B\x0A", 4), root().read(kVersion));
}

// A write stopped after 123 of 400 bytes is reported while keyValToFile still returns 0, and the
// old file stays byte for byte, with no temporary file left.
TEST_F(ParamFileTest, FailedSaveKeepsTheOldFileWhole) {
    std::vector<KeyVal> vecOld = records(50, 1);
    keyValToFile(name(kScheme), vecOld.data(), 50);
    std::string strOld = root().read(kScheme);

    std::vector<KeyVal> vecNew = records(50, 900);
    zqsim::failNextWrite("sensor1_0.cfg", 123);
    std::string strOut =
        captured([&] { EXPECT_EQ(0, keyValToFile(name(kScheme), vecNew.data(), 50)); });
    // The check text says p_nKeyValSum while the details say p_nKeyValNum; both are matched
    // exactly as printed.
    EXPECT_THAT(strOut, HasSubstr("nSize == sizeof(KeyVal)*p_nKeyValSum   ~~~Assertion failed."));
    EXPECT_THAT(strOut, HasSubstr("nSize(123) sizeof(KeyVal) = 8, p_nKeyValNum(50)\n"));
    EXPECT_EQ(strOld, root().read(kScheme));
    EXPECT_TRUE(root().tempFilesOf(std::string(kScheme)).empty());

    zqsim::failNextWrite("sensor1_0.cfg", 5);
    strOut = captured([&] {
        // saveToFile returns the byte count it wrote, here 5, not an error code.
        EXPECT_EQ(5, saveToFile(name(kScheme), reinterpret_cast<char*>(vecNew.data()), 400));
    });
    EXPECT_THAT(strOut, HasSubstr("file_len == (nSize=file.write(data, file_len))"));
    EXPECT_THAT(strOut, HasSubstr("file_len(400)\n"));
    EXPECT_EQ(strOld, root().read(kScheme));

    // With no fault armed, the whole 400 bytes are saved.
    EXPECT_EQ(400, saveToFile(name(kScheme), reinterpret_cast<char*>(vecNew.data()), 400));
    EXPECT_EQ(400u, root().read(kScheme).size());
}

// A missing folder makes the open fail, and the size check that follows is reported as well, with
// nSize(0).
TEST_F(ParamFileTest, SaveIntoAMissingFolderReportsBothChecks) {
    std::vector<KeyVal> vec = records(2, 0);
    std::string strOut = captured(
        [&] { EXPECT_EQ(0, keyValToFile(name("/mnt/none/sensor1_0.cfg"), vec.data(), 2)); });
    EXPECT_THAT(strOut, HasSubstr("file.open(file_name, ZqFile::modeWrite | "
                                  "ZqFile::modeTruncate)   ~~~Assertion failed."));
    EXPECT_THAT(strOut, HasSubstr("file_name(/mnt/none/sensor1_0.cfg)\n"));
    EXPECT_THAT(strOut, HasSubstr("nSize(0) sizeof(KeyVal) = 8, p_nKeyValNum(2)"));
}

}  // namespace
