// SPDX-License-Identifier: Apache-2.0
// What libluxtune expects of the device framework, as a test any framework can be built against:
// it includes only ZqFramework.h and links only the framework library. Run it against a vendor's
// framework through the external-platform build (LUXTUNE_PLATFORM=external): every case that
// fails names an expectation the library's code relies on.
//
// It works in a folder of its own under $TMPDIR (or /tmp) and hands the framework those paths as
// they stand. Nothing here expects a framework to refuse links, FIFOs or devices: the library
// checks files itself.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ZqFramework.h"

namespace {

// Each test gets a fresh temporary folder, created in SetUp and removed in TearDown.
class FrameworkConformance : public ::testing::Test {
  protected:
    void SetUp() override {
        // A development framework maps device paths under LUXTUNE_ROOT; these are real paths.
        unsetenv("LUXTUNE_ROOT");
        const char* szTmp = getenv("TMPDIR");
        std::string strTemplate =
            std::string(szTmp && *szTmp ? szTmp : "/tmp") + "/luxtune-conformance-XXXXXX";
        // mkdtemp fills in the XXXXXX in place in the string's own buffer; if it fails, the test
        // stops here.
        ASSERT_NE(nullptr, mkdtemp(&strTemplate[0]));
        m_strDir = strTemplate;
    }
    void TearDown() override {
        // The single quotes keep a TMPDIR that contains spaces as one argument to the shell.
        std::string strCommand = "rm -rf '" + m_strDir + "'";
        ASSERT_EQ(0, system(strCommand.c_str()));
    }

    std::string path(const char* p_szName) const { return m_strDir + "/" + p_szName; }
    // A file that cannot be opened reads as an empty string.
    static std::string contents(const std::string& p_strPath) {
        std::ifstream in(p_strPath, std::ios::binary);
        std::stringstream buf;
        buf << in.rdbuf();
        return buf.str();
    }
    static void put(const std::string& p_strPath, const std::string& p_strData) {
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the framework opens it.
        std::ofstream(p_strPath, std::ios::binary) << p_strData;
    }

    std::string m_strDir;
};

constexpr int kRead = ZqFile::modeRead;
constexpr int kWriteTruncate = ZqFile::modeWrite | ZqFile::modeTruncate;

// The mode constants must have these exact values, not merely be distinct flags.
TEST_F(FrameworkConformance, FileModesAreOneAndSixtySix) {
    EXPECT_EQ(1, kRead);
    EXPECT_EQ(66, kWriteTruncate);
}

TEST_F(FrameworkConformance, WriteModeCreatesOrEmptiesAndCountsWhatItMoves) {
    const std::string strFile = path("a.cfg");
    // The file is pre-filled with 100 bytes so that any leftover data would show if truncation did
    // not happen.
    put(strFile, std::string(100, 'o'));
    ZqFile objFile;
    ASSERT_TRUE(objFile.open(strFile, kWriteTruncate));
    EXPECT_EQ(5, objFile.write("fresh", 5));
    objFile.close();
    EXPECT_EQ("fresh", contents(strFile)) << "mode 66 empties the file first";

    const std::string strNew = path("new.cfg");
    ASSERT_TRUE(objFile.open(strNew, kWriteTruncate));
    EXPECT_EQ(3, objFile.write("abc", 3));
    objFile.close();
    EXPECT_EQ("abc", contents(strNew)) << "mode 66 creates a missing file";
}

TEST_F(FrameworkConformance, ReadModeGivesTheBytesTheLengthAndTheLines) {
    const std::string strFile = path("lines.ini");
    put(strFile, "one\ntwo\nthree");
    ZqFile objFile;
    ASSERT_TRUE(objFile.open(strFile, kRead));
    // 13 bytes: "one" 3, newline 1, "two" 3, newline 1, "three" 5. There is no final newline, yet
    // the last line must still be read as "three".
    EXPECT_EQ(13, objFile.getLength());
    char szBuf[32] = {0};
    EXPECT_EQ(13, objFile.read(szBuf, sizeof szBuf)) << "a read counts what it moved";
    EXPECT_STREQ("one\ntwo\nthree", szBuf);

    // Reopening the same object must start at the beginning again; otherwise, after the full read
    // above, ReadLines would find nothing.
    ASSERT_TRUE(objFile.open(strFile, kRead)) << "open again on the same object";
    std::vector<std::string> vecLines;
    EXPECT_TRUE(objFile.ReadLines(vecLines));
    EXPECT_EQ((std::vector<std::string>{"one", "two", "three"}), vecLines);

    ASSERT_TRUE(objFile.open(strFile, kRead));
    EXPECT_EQ("one", ZqFile::ReadOneLine(objFile.getFileHandle()));
    EXPECT_EQ("two", ZqFile::ReadOneLine(objFile.getFileHandle()));
    EXPECT_EQ("three", ZqFile::ReadOneLine(objFile.getFileHandle()));
    EXPECT_EQ("", ZqFile::ReadOneLine(objFile.getFileHandle())) << "empty at the end";
    // A null handle must give an empty line rather than fail.
    EXPECT_EQ("", ZqFile::ReadOneLine(nullptr));
}

TEST_F(FrameworkConformance, NothingMovesAfterAFailedOpen) {
    ZqFile objFile;
    EXPECT_FALSE(objFile.open(path("missing.cfg"), kRead));
    EXPECT_FALSE(objFile.open(path("no-folder/x.cfg"), kWriteTruncate));
    // The buffer holds eight known bytes so that any write into it by a failed read shows; the
    // calls may return 0 or a negative value.
    char szBuf[8] = {'u', 'n', 't', 'o', 'u', 'c', 'h', 'd'};
    EXPECT_LE(objFile.read(szBuf, sizeof szBuf), 0);
    EXPECT_EQ(0, memcmp(szBuf, "untouchd", sizeof szBuf)) << "the buffer stays untouched";
    EXPECT_LE(objFile.write("x", 1), 0);
    EXPECT_LE(objFile.getLength(), 0);
    EXPECT_EQ(nullptr, objFile.getFileHandle());
    std::vector<std::string> vecLines;
    objFile.ReadLines(vecLines);
    EXPECT_TRUE(vecLines.empty());
}

// The library checks every file it opens through the handle (the same file as the name, a
// regular file with one name) and makes its writes durable through it.
TEST_F(FrameworkConformance, HandleIsTheOpenedFileAndCarriesItsData) {
    const std::string strFile = path("handle.cfg");
    ZqFile objFile;
    ASSERT_TRUE(objFile.open(strFile, kWriteTruncate));
    FILE* pHandle = objFile.getFileHandle();
    ASSERT_NE(nullptr, pHandle);
    struct stat stHandle, stName;
    ASSERT_EQ(0, fstat(fileno(pHandle), &stHandle));
    ASSERT_EQ(0, stat(strFile.c_str(), &stName));
    // Matching inode and device show that the handle refers to the file with that name, not some
    // other file.
    EXPECT_EQ(stName.st_ino, stHandle.st_ino);
    EXPECT_EQ(stName.st_dev, stHandle.st_dev);
    EXPECT_EQ(8, objFile.write("durable!", 8));
    EXPECT_EQ(0, fflush(pHandle));
    EXPECT_EQ(0, fsync(fileno(pHandle)));
    // The check reads through a separate stream while the object still has the file open, after
    // the flush and fsync.
    EXPECT_EQ("durable!", contents(strFile)) << "written data is in the file after a flush";
    objFile.close();
    EXPECT_EQ(nullptr, objFile.getFileHandle());

    ASSERT_TRUE(objFile.open(strFile, kRead));
    ASSERT_NE(nullptr, objFile.getFileHandle());
    ASSERT_EQ(0, fstat(fileno(objFile.getFileHandle()), &stHandle));
    EXPECT_EQ(stName.st_ino, stHandle.st_ino);
}

TEST_F(FrameworkConformance, MutexExcludesAndTheGuardReleasesAtTheEndOfItsScope) {
    ZqMutex objMutex;
    long nCounter = 0;
    std::atomic<int> nInside{0};
    std::atomic<bool> bOverlap{false};
    auto fnWork = [&] {
        for (int i = 0; i < 20000; ++i) {
            ZqMutexManager objGuard(objMutex, __FILE__, __LINE__);
            // If both threads were inside the guard at once, one would see a non-zero count.
            // nCounter is a plain long, so lost updates would also make the total fall short of
            // 40000.
            if (nInside.fetch_add(1) != 0) bOverlap.store(true);
            ++nCounter;
            nInside.fetch_sub(1);
        }
    };
    std::thread a(fnWork), b(fnWork);
    a.join();
    b.join();
    EXPECT_FALSE(bOverlap.load());
    EXPECT_EQ(40000, nCounter);
    // Locking again after both joins would block if any guard had left the mutex locked.
    objMutex.Lock(__FILE__, __LINE__);  // released by the guards
    objMutex.Unlock(__FILE__, __LINE__);
}

TEST_F(FrameworkConformance, LoggerPutsTheTextInTheLogFile) {
    const std::string strLog = path("SensorError.log");
    ZqLogger objLogger;
    EXPECT_TRUE(objLogger.init(strLog, 10240, 3));
    objLogger.writeLog("[sensor assert]", "file:x fun:y line:1\n");
    objLogger.writeLog("[sensor assert]", "second entry\n");
    // Only substrings are searched for, so the logger may add its own text around each entry.
    std::string strText = contents(strLog);
    EXPECT_NE(std::string::npos, strText.find("file:x fun:y line:1"));
    EXPECT_NE(std::string::npos, strText.find("second entry"));
}

TEST_F(FrameworkConformance, ThreadRunsItsBodyAgainUntilStopReturnsAfterItEnded) {
    std::atomic<int> nRuns{0};
    std::atomic<bool> bInBody{false};
    struct Body {
        std::atomic<int>* pRuns;
        std::atomic<bool>* pInBody;
        int run() {
            pInBody->store(true);
            pRuns->fetch_add(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            pInBody->store(false);
            return 0;
        }
    } objBody{&nRuns, &bInBody};
    GThread objThread(bind_funcobj0(&objBody, &Body::run), "Conformance",
                      function<int>(GThread::emptyFun), function<int>(GThread::emptyFun));
    ASSERT_TRUE(objThread.start());
    // This waits up to about five seconds, 5000 one-millisecond sleeps, for the body to have run
    // at least three times.
    for (int i = 0; i < 5000 && nRuns.load() < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(objThread.stop());
    EXPECT_GE(nRuns.load(), 3) << "the body runs again after each return";
    // If stop returned while the body was still running, the flag could still be true. The
    // unchanged count 20 ms later shows that no more runs follow the stop.
    EXPECT_FALSE(bInBody.load()) << "stop returns after the thread has ended";
    int nAfterStop = nRuns.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(nAfterStop, nRuns.load());
    EXPECT_TRUE(objThread.start()) << "a stopped thread starts again";
    EXPECT_TRUE(objThread.stop());
}

TEST_F(FrameworkConformance, PauseLastsAtLeastItsLength) {
    // The steady clock is used so that a wall-clock change cannot shorten the measured span; the
    // test expects the (0, 20000) pause to last at least 20 ms.
    auto tStart = std::chrono::steady_clock::now();
    CorvaneTime(0, 20000).wait();
    EXPECT_GE(std::chrono::steady_clock::now() - tStart, std::chrono::milliseconds(20));
}

TEST_F(FrameworkConformance, DeviceTimeGivesTheLocalHourAndMinute) {
    ZqTimeFields t = ZqDeviceTime::getCurrentTime();
    EXPECT_LE(t.hour, 23);
    EXPECT_LE(t.minute, 59);
}

TEST_F(FrameworkConformance, ParsersSayWhenThereIsNothingToRead) {
    MachineInfo objInfo;
    EXPECT_FALSE(SystemInfoParser::parseMachineInfo(path("no-machineinfo.ini"), objInfo));
    std::vector<ModuleConfigure> vecModules;
    // A missing file must give false and leave the output empty.
    EXPECT_FALSE(ModuleConfigureParser::parse(path("no-moduleConfig.xml"), "", "", vecModules));
    EXPECT_TRUE(vecModules.empty());
}

TEST_F(FrameworkConformance, RecordsKeepWhatIsSetInThem) {
    ModuleConfigure objModule;
    objModule.setModuleId(7);
    objModule.setDetail("(max_scheme=4)(lensId=3)");
    objModule.setParameters("plugin=x");
    EXPECT_EQ(7, objModule.getModuleId());
    EXPECT_EQ("(max_scheme=4)(lensId=3)", objModule.getDetail());
    EXPECT_EQ("plugin=x", objModule.getParameters());
    DeviceType objType;
    objType.setDeviceTypeId(DeviceType::LPR);
    // DeviceType::LPR must equal 8, not just exist.
    EXPECT_EQ(8, objType.getDeviceTypeId());
    SensorZoomFocusParam objLens;
    EXPECT_FALSE(objLens.getLockZoomFocusEnable()) << "a default lens is not locked";
}

TEST_F(FrameworkConformance, SplitKeepsThePiecesInOrderAndStr2typeReadsDecimal) {
    std::vector<std::string> vecPieces;
    StringHandler::split("1,3,,imx678", vecPieces, ",");
    // Adjacent separators must give an empty piece, and pieces keep their order.
    EXPECT_EQ((std::vector<std::string>{"1", "3", "", "imx678"}), vecPieces);
    EXPECT_EQ(42, StringHandler::str2type<int>("42"));
}

TEST_F(FrameworkConformance, ShellCommandHasRunWhenItReturns) {
    const std::string strMark = path("ran");
    std::string strCommand = "touch " + strMark;
    // The marker file must exist as soon as the call returns, so the call must wait for the
    // command to end.
    sy_system(strCommand.c_str(), 30);
    EXPECT_EQ(0, access(strMark.c_str(), F_OK));
}

}  // namespace
