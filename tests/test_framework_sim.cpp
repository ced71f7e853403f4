// SPDX-License-Identifier: Apache-2.0
// The simulated device framework: what libluxtune relies on from it, the safe pointer's
// failure texts, the temporary device roots and the disk's power-cut model.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <climits>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Captured.h"
#include "TestRoot.h"
#include "ZqFramework.h"
#include "ZqSim.h"
#include "internal/DevicePaths.h"

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;

using FrameworkTest = LuxtuneTest;

// A type of its own, so its typeid name in the reports is one no other type produces.
struct Probe {
    int n = 0;
};

// The exact report text: the prefix, the implementation-defined typeid name of Probe, a space and
// the reason.
std::string reportText(const char* p_szReason) {
    return std::string("SafePointer Report:") + typeid(Probe).name() + " " + p_szReason;
}

// Returns what() of the ZqRuntimeError the callable throws, or a marker when it returns normally.
// Any other exception goes on to the test.
template <typename F>
std::string thrownText(F p_fn) {
    try {
        p_fn();
    } catch (const ZqRuntimeError& e) {
        return e.what();
    }
    return "<nothing thrown>";
}

// Constructing sp registered pProbe, so the manager holds a count for it. The misuses below are
// driven by editing that registration directly.
TEST_F(FrameworkTest, SafePointerReportsEachMisuse) {
    Probe* pProbe = new Probe;
    SafePointer<Probe> sp(pProbe);
    ZqRefCountManager& mgr = ZqRefCountManager::instance();
    std::shared_ptr<ZqRefCount> pCount = mgr.find(pProbe);
    ASSERT_TRUE(pCount);
    std::string strOut = captured([&] {
        EXPECT_EQ(reportText("Construct from NULL original pointer"),
                  thrownText([] { SafePointer<Probe> spNull(nullptr); }));
        // Copying an empty SafePointer reports a null pointer, just as constructing one from
        // nullptr does.
        EXPECT_EQ(reportText("Construct from NULL <T>pointer"), thrownText([] {
                      SafePointer<Probe> empty;
                      SafePointer<Probe> copy(empty);
                  }));

        // With pProbe unregistered, copying sp reports the first destructed case.
        mgr.unregisterObject(pProbe);
        EXPECT_EQ(reportText("Already destructed 1"),
                  thrownText([&] { SafePointer<Probe> c(sp); }));
        // A fresh registration whose count is 1 but marked closed gives case 2, an open one with
        // count 0 gives case 3, and one whose pObject points elsewhere gives the inc_reference
        // text with its trailing space.
        mgr.registerObject(pProbe)->nCount = 1;
        std::shared_ptr<ZqRefCount> pNew = mgr.find(pProbe);
        pNew->bClosed = true;
        EXPECT_EQ(reportText("Already destructed 2"),
                  thrownText([&] { SafePointer<Probe> c(sp); }));
        pNew->bClosed = false;
        pNew->nCount = 0;
        EXPECT_EQ(reportText("Already destructed 3"),
                  thrownText([&] { SafePointer<Probe> c(sp); }));
        pNew->nCount = 1;
        pNew->pObject = &pNew;
        EXPECT_EQ("not valid pointer in inc_reference ",
                  thrownText([&] { SafePointer<Probe> c(sp); }));
    });
    // Only the destructed reports are also printed, each as a line. The pointer mismatches are
    // thrown without a printed report.
    EXPECT_THAT(strOut, HasSubstr(reportText("Already destructed 3") + "\n"));
    EXPECT_THAT(strOut, Not(HasSubstr("not valid pointer"))) << "no report line for these";

    // pCount is the original count that sp still refers to. Pointing its pObject elsewhere makes
    // the release in reset throw, and sp is empty afterwards all the same.
    pCount->pObject = &pCount;  // the count sp holds now belongs to another object
    EXPECT_EQ("not valid pointer in dec_reference", thrownText([&] { sp.reset(); }));
    EXPECT_FALSE(sp);
    // sp no longer holds pProbe, so the test unregisters and deletes it itself.
    mgr.unregisterObject(pProbe);
    delete pProbe;
    // A null message gives an empty what(), not a crash on the null pointer.
    EXPECT_STREQ("", ZqRuntimeError(static_cast<const char*>(nullptr)).what());
}

// The copy goes on calling the same bound object after the original is gone, so the count
// continues from 1 to 2. A plain function pointer wraps as well; GThread::emptyFun returns 0.
TEST_F(FrameworkTest, SharedCallableDeletesItsObjectWithTheLastHolder) {
    struct Counter {
        int nCalls = 0;
        int tick() { return ++nCalls; }
    } objCounter;
    function<int> fnCopy;
    {
        function<int> fn = bind_funcobj0(&objCounter, &Counter::tick);
        fnCopy = fn;
        EXPECT_EQ(1, fn());
    }
    EXPECT_EQ(2, fnCopy());
    function<int> fnFree(GThread::emptyFun);
    EXPECT_EQ(0, fnFree());
}

TEST_F(FrameworkTest, ThreadRepeatsItsBodyUntilStopReturns) {
    std::atomic<int> nPasses{0};
    struct Body {
        std::atomic<int>* p;
        int run() {
            p->fetch_add(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return 0;
        }
    } objBody{&nPasses};
    // The body is the bound run; the two trailing callables are GThread::emptyFun.
    GThread objThread(bind_funcobj0(&objBody, &Body::run), "Probe",
                      function<int>(GThread::emptyFun), function<int>(GThread::emptyFun));
    // stop on a thread that never started returns true. A second start while running returns
    // false.
    EXPECT_TRUE(objThread.stop()) << "stopping a thread that never ran";
    ASSERT_TRUE(objThread.start());
    EXPECT_FALSE(objThread.start());
    while (nPasses.load() < 3)
        std::this_thread::yield();
    EXPECT_TRUE(objThread.stop());
    int nAfterStop = nPasses.load();
    EXPECT_FALSE(zqsim::threadRunning(objThread));
    // No pass happens after stop returns, even 5 ms later.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(nAfterStop, nPasses.load());
    ASSERT_TRUE(objThread.start()) << "a stopped thread starts again";
    EXPECT_TRUE(objThread.stop());
}

// After a failed open, length, read and write all return at most 0, and the buffer keeps "abcd".
// ReadLines fails and ReadOneLine of a null handle returns an empty string.
TEST_F(FrameworkTest, FileMovesNothingAfterAFailedOpen) {
    ZqFile objFile;
    EXPECT_FALSE(objFile.open("/mnt/mtd/code/config_file/none.cfg", ZqFile::modeRead));
    char buf[4] = {'a', 'b', 'c', 'd'};
    EXPECT_LE(objFile.getLength(), 0);
    EXPECT_LE(objFile.read(buf, 4), 0);
    EXPECT_LE(objFile.write(buf, 4), 0);
    EXPECT_EQ(std::string("abcd"), std::string(buf, 4));
    std::vector<std::string> lines;
    EXPECT_FALSE(objFile.ReadLines(lines));
    EXPECT_EQ("", ZqFile::ReadOneLine(nullptr));
}

TEST_F(FrameworkTest, FilesLiveUnderTheDeviceRoot) {
    ZqFile objFile;
    ASSERT_TRUE(
        objFile.open("/mnt/mtd/code/config_file/a.cfg", ZqFile::modeWrite | ZqFile::modeTruncate));
    EXPECT_EQ(5, objFile.write("hello", 5));
    objFile.close();
    EXPECT_EQ("hello", root().read("/mnt/mtd/code/config_file/a.cfg"));
    // Device paths land under the test root on the host, and mapPath shows the same mapping.
    EXPECT_EQ(root().host("/x/y"), zqsim::mapPath("/x/y"));
    EXPECT_TRUE(zqsim::exists("/mnt/mtd/code/config_file/a.cfg"));

    ASSERT_TRUE(objFile.open("/mnt/mtd/code/config_file/a.cfg", ZqFile::modeRead));
    EXPECT_EQ(5, objFile.getLength());
    char buf[8] = {};
    EXPECT_EQ(5, objFile.read(buf, 8));
    objFile.close();

    root().write("/tmp/lines.txt", "one\r\ntwo\n\nthree");
    ASSERT_TRUE(objFile.open("/tmp/lines.txt", ZqFile::modeRead));
    // ReadOneLine drops the "\r\n". ReadLines then continues from the current position: it keeps
    // the empty line and returns the last line although it has no newline.
    EXPECT_EQ("one", ZqFile::ReadOneLine(objFile.getFileHandle()));
    std::vector<std::string> lines;
    EXPECT_TRUE(objFile.ReadLines(lines));
    EXPECT_EQ((std::vector<std::string>{"two", "", "three"}), lines);

    // Without LUXTUNE_ROOT a path maps to itself. The variable is set again afterwards so later
    // tests keep their root.
    unsetenv("LUXTUNE_ROOT");
    EXPECT_EQ("/x/y", zqsim::mapPath("/x/y"));
    setenv("LUXTUNE_ROOT", root().path().c_str(), 1);
}

// A root made without a device tree still has the folder of every file the library uses.
TEST_F(FrameworkTest, DeviceRootHoldsTheFolderOfEveryLibraryFile) {
    namespace paths = luxtune::paths;
    const std::string astrFiles[] = {paths::kVersionFile,
                                     paths::kMachineInfo,
                                     paths::kModuleConfig,
                                     std::string(paths::kStyleDir) + "Style.xml",
                                     std::string(paths::kDiversityDir) + "Div.xml",
                                     paths::kDebugSwitch,
                                     paths::kErrorLog,
                                     paths::kSyncFov,
                                     paths::mergedStyleFile(1),
                                     paths::schemeFile(1, false, 0),
                                     paths::schemeFile(2, true, 0)};
    // Only the parent folder of each file must exist, not the file itself.
    for (const std::string& strFile : astrFiles)
        EXPECT_TRUE(fs::is_directory(fs::path(root().host(strFile)).parent_path())) << strFile;
}

TEST_F(FrameworkTest, DeviceRootIsTheFrameworksRootWhileItLives) {
    std::string strPath;
    {
        // The nested root is made inside the test root, so the outer root can see its files. While
        // it lives, mapPath maps into it.
        zqsim::DeviceRoot objRoot("nested", LUXTUNE_DEVICE_TREE, root().path());
        strPath = objRoot.path();
        const std::string strInOuter = strPath.substr(root().path().size());
        EXPECT_EQ(objRoot.host("/x"), zqsim::mapPath("/x"));
        EXPECT_TRUE(root().exists(strInOuter + "/hd1/moduleConfig/moduleConfig.xml"));
        // useVariant puts the variant's machineinfo.ini in place of the factory one. An unknown
        // variant returns false.
        EXPECT_TRUE(objRoot.useVariant("dome"));
        EXPECT_EQ(root().read(strInOuter + "/variants/dome/machineinfo.ini"),
                  root().read(strInOuter + "/mnt/mtd/code/factory_setting/machineinfo.ini"));
        EXPECT_FALSE(objRoot.useVariant("no-such-device"));
    }
    // When it goes out of scope, the nested root's folder is removed and the outer mapping comes
    // back.
    EXPECT_EQ(root().host("/x"), zqsim::mapPath("/x")) << "the enclosing root is back";
    EXPECT_FALSE(fs::exists(strPath));
    {
        zqsim::DeviceRoot objKept("kept", "", root().path());
        // keep() leaves the folder on disk after the object is gone.
        objKept.keep();
        strPath = objKept.path();
    }
    EXPECT_TRUE(fs::is_directory(strPath));

    // The empty file makes /roots exist and is the single entry expected after the failed root is
    // removed.
    root().write("/roots/.keep", "");
    EXPECT_THROW(zqsim::DeviceRoot("bad", root().host("/no-tree"), root().host("/roots")),
                 std::runtime_error);
    EXPECT_EQ(
        1, std::distance(fs::directory_iterator(root().host("/roots")), fs::directory_iterator()))
        << "a root that failed is removed";
    // A parent folder that does not exist also throws, and the mapping stays on the test root.
    EXPECT_THROW(zqsim::DeviceRoot("bad", "", root().host("/no-parent")), std::runtime_error);
    EXPECT_EQ(root().host("/x"), zqsim::mapPath("/x"));
}

TEST_F(FrameworkTest, InjectedShortWriteStoresOnlyThePrefix) {
    // The fault is keyed by file name: the next write to sensor1_0.cfg stores only 3 bytes and
    // reports 3. Later writes are whole, which gives "abcghi".
    zqsim::failNextWrite("sensor1_0.cfg", 3);
    ZqFile objFile;
    ASSERT_TRUE(objFile.open("/mnt/mtd/code/config_file/sensor1_0.cfg",
                             ZqFile::modeWrite | ZqFile::modeTruncate));
    EXPECT_EQ(3, objFile.write("abcdef", 6));
    EXPECT_EQ(3, objFile.write("ghi", 3)) << "the fault fires once";
    objFile.close();
    EXPECT_EQ("abcghi", root().read("/mnt/mtd/code/config_file/sensor1_0.cfg"));
}

TEST_F(FrameworkTest, LoggerWritesTaggedEntriesAndRotates) {
    ZqLogger objLog;
    // With 64 and 2 as the size arguments, six entries rotate into exactly Test.log.1 and
    // Test.log.2. No third file appears.
    objLog.init("/mnt/mtd/log/Test.log", 64, 2);
    for (int i = 0; i < 6; ++i)
        objLog.writeLog("[t]", "entry number " + std::to_string(i) + "\n");
    std::vector<std::string> lines = root().lines("/mnt/mtd/log/Test.log");
    ASSERT_FALSE(lines.empty());
    // The first 20 characters of a log line come before the tag.
    EXPECT_EQ("[t] entry number 5", lines.back().substr(20));
    EXPECT_TRUE(root().exists("/mnt/mtd/log/Test.log.1"));
    EXPECT_TRUE(root().exists("/mnt/mtd/log/Test.log.2"));
    EXPECT_FALSE(root().exists("/mnt/mtd/log/Test.log.3"));
}

TEST_F(FrameworkTest, ShellCommandsRunUnderTheRootWithATimeOut) {
    root().write("/mnt/mtd/code/config_file/sensor1_0.cfg", "x");
    root().write("/mnt/mtd/code/config_file/sensor1_3.cfg", "x");
    root().write("/mnt/mtd/code/config_file/sensor1_4.cfg", "x");
    // The command runs with its paths mapped under the root. The glob [0-3] removes 0 and 3 but
    // leaves 4, and the command is recorded as written.
    EXPECT_EQ(0, sy_system("rm -rf /mnt/mtd/code/config*/sensor1_[0-3].cfg", 30));
    EXPECT_FALSE(root().exists("/mnt/mtd/code/config_file/sensor1_0.cfg"));
    EXPECT_FALSE(root().exists("/mnt/mtd/code/config_file/sensor1_3.cfg"));
    EXPECT_TRUE(root().exists("/mnt/mtd/code/config_file/sensor1_4.cfg"));
    EXPECT_EQ(std::vector<std::string>{"rm -rf /mnt/mtd/code/config*/sensor1_[0-3].cfg"},
              zqsim::systemCommands());
    EXPECT_EQ(0, sy_system("echo hi >/dev/null", 30));
    // A limit of 1 against "sleep 5" makes sy_system return -1.
    EXPECT_EQ(-1, sy_system("sleep 5", 1));
}

TEST_F(FrameworkTest, MachineInformationAndModuleConfiguration) {
    MachineInfo objInfo;
    // A missing file fails and leaves the device type 0.
    EXPECT_FALSE(SystemInfoParser::parseMachineInfo("/mnt/mtd/code/factory_setting/machineinfo.ini",
                                                    objInfo));
    EXPECT_EQ(0, objInfo.getDeviceType());
    // Comment and section lines are skipped, and spaces around '=' are allowed.
    root().write(
        "/mnt/mtd/code/factory_setting/machineinfo.ini",
        "# factory\n[machine]\ndevice_type = 14\nhardware_model=Hi3516AV200\nhardware_code=C7\n");
    ASSERT_TRUE(SystemInfoParser::parseMachineInfo("/mnt/mtd/code/factory_setting/machineinfo.ini",
                                                   objInfo));
    EXPECT_EQ(14, objInfo.getDeviceType());
    EXPECT_EQ("Hi3516AV200", objInfo.getHardwareModel());
    EXPECT_EQ("C7", objInfo.getHardwareCode());

    root().write(
        "/hd1/moduleConfig/moduleConfig.xml",
        "<ModuleConfig>"
        "<Module model=\"Other\" id=\"9\"><Detail>(x=1)</Detail></Module>"
        "<Module model=\"Hi3516AV200\" code=\"C7\" id=\"3\"><Detail>(max_scheme=6)</Detail>"
        "<Parameters>p=1</Parameters></Module>"
        "<Module id=\"4\"/>"
        "</ModuleConfig>");
    std::vector<ModuleConfigure> modules;
    ASSERT_TRUE(ModuleConfigureParser::parse("/hd1/moduleConfig/moduleConfig.xml", "Hi3516AV200",
                                             "C7", modules));
    // The module whose model differs is skipped. The one matching model and code is kept, and so
    // is the one with no model or code attribute, in file order. A missing file fails.
    ASSERT_EQ(2u, modules.size());
    EXPECT_EQ(3, modules[0].getModuleId());
    EXPECT_EQ("(max_scheme=6)", modules[0].getDetail());
    EXPECT_EQ("p=1", modules[0].getParameters());
    EXPECT_EQ(4, modules[1].getModuleId());
    std::vector<ModuleConfigure> none;
    EXPECT_FALSE(ModuleConfigureParser::parse("/hd1/none.xml", "", "", none));
}

// A device type that does not fit an int is no device type at all, never a wrapped one.
TEST_F(FrameworkTest, MachineInformationNumbersAreRangeChecked) {
    const struct {
        const char* szValue;
        bool bParsed;
        int nType;
    } cases[] = {{"4294967297", false, 0},
                 {"2147483648", false, 0},
                 {"-2147483649", false, 0},
                 {"99999999999999999999", false, 0},
                 {"2147483647", true, 2147483647},
                 {"-2147483648", true, INT_MIN},
                 {"14x", false, 0}};
    // Values beyond int, and text after the digits, fail and leave the type 0. The two int limits
    // parse exactly.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szValue);
        root().write("/mnt/mtd/code/factory_setting/machineinfo.ini",
                     std::string("device_type=") + c.szValue + "\n");
        MachineInfo objInfo;
        EXPECT_EQ(c.bParsed, SystemInfoParser::parseMachineInfo(
                                 "/mnt/mtd/code/factory_setting/machineinfo.ini", objInfo));
        EXPECT_EQ(c.nType, objInfo.getDeviceType());
    }
}

TEST_F(FrameworkTest, SplitKeepsPiecesInOrder) {
    const struct {
        const char* szText;
        std::vector<std::string> pieces;
    } cases[] = {{"34,2337", {"34", "2337"}}, {"", {}}, {"a,,b", {"a", "", "b"}}, {",", {"", ""}}};
    for (const auto& c : cases) {
        std::vector<std::string> pieces;
        StringHandler::split(c.szText, pieces, ",");
        EXPECT_EQ(c.pieces, pieces) << c.szText;
    }
    // str2type skips the leading space and stops at the 'x'.
    EXPECT_EQ(-12, StringHandler::str2type<int>(" -12x"));
}

TEST_F(FrameworkTest, TimeFollowsTheSimulatedClockAndScale) {
    zqsim::setClock(7, 59);
    ZqTimeFields t = ZqDeviceTime::getCurrentTime();
    EXPECT_EQ(7, t.hour);
    EXPECT_EQ(59, t.minute);
    // Scaling the simulated time by 0.0001 lets the wait on CorvaneTime(10, 0) end in under five
    // seconds.
    zqsim::setTimeScale(0.0001);
    auto tStart = std::chrono::steady_clock::now();
    CorvaneTime(10, 0).wait();
    EXPECT_LT(std::chrono::steady_clock::now() - tStart, std::chrono::seconds(5));
}

// The power-cut model. Each case runs its steps, then the power fails at the next operation.
class PowerCutModelTest : public LuxtuneTest {
  protected:
    static constexpr const char* kA = "/mnt/mtd/code/config_file/a.cfg";
    static constexpr const char* kTmp = "/mnt/mtd/code/config_file/a.cfg.tmp";

    // p_fnSteps makes p_nOperations disk operations; the power fails at the one after them.
    void cutAfter(int p_nOperations, const zqsim::CutOutcome& p_stOutcome,
                  const std::function<void()>& p_fnSteps) {
        // Arming at p_nOperations + 1 lets every step run. The syncFolder on /tmp is then the
        // operation that fails and records the cut. The cut is cleared so the next case starts
        // fresh.
        zqsim::armPowerCut(p_nOperations + 1, p_stOutcome);
        p_fnSteps();
        EXPECT_FALSE(zqsim::powerCutHappened()) << "the steps make fewer operations";
        EXPECT_FALSE(zqsim::syncFolder("/tmp"));
        EXPECT_TRUE(zqsim::powerCutHappened());
        zqsim::clearPowerCut();
    }
    // Opening, writing and, when asked, syncing: two or three operations.
    static void writeFile(const char* p_szPath, const std::string& p_strData, bool p_bSync) {
        ZqFile objFile;
        ASSERT_TRUE(objFile.open(p_szPath, ZqFile::modeWrite | ZqFile::modeTruncate));
        ASSERT_EQ(static_cast<int>(p_strData.size()),
                  objFile.write(p_strData.data(), static_cast<u32>(p_strData.size())));
        if (p_bSync) {
            ASSERT_TRUE(zqsim::syncFile(objFile));
        }
    }
    // symlink_status does not follow a link, so a link at the name is not counted as a regular
    // file.
    bool isRegular(const char* p_szPath) const {
        return std::filesystem::is_regular_file(
            std::filesystem::symlink_status(root().host(p_szPath)));
    }
};

// The steps are open, write and sync of the temporary file, then the rename and the removal: five
// operations, six with the folder sync. Unless the folder was synced or the names survive, the
// rename and the removal are undone. The temporary name is gone in every case.
TEST_F(PowerCutModelTest, NameChangesLastOnceTheirFolderIsSynced) {
    const char* szB = "/mnt/mtd/code/config_file/b.cfg";
    const struct {
        bool bSyncDir, bNamesSurvive;
        const char* szA;
        bool bB;
    } cases[] = {
        {false, false, "old", true}, {false, true, "new", false}, {true, false, "new", false}};
    for (const auto& c : cases) {
        root().write(kA, "old");
        root().write(szB, "b");
        // The outcome fields are given in order: the fate of unsynced data, the torn blocks, the
        // new-length flag and whether unsynced name changes survive.
        cutAfter(c.bSyncDir ? 6 : 5, {zqsim::UnsyncedData::lost, 0, false, c.bNamesSurvive}, [&] {
            writeFile(kTmp, "new", true);
            ASSERT_TRUE(zqsim::renameFile(kTmp, kA));
            ASSERT_TRUE(zqsim::removeFile(szB));
            if (c.bSyncDir) {
                ASSERT_TRUE(zqsim::syncFolder("/mnt/mtd/code/config_file/"));
            }
        });
        std::string strCase = std::string("folder synced ") + (c.bSyncDir ? "yes" : "no") +
                              ", names survive " + (c.bNamesSurvive ? "yes" : "no");
        EXPECT_EQ(c.szA, root().read(kA)) << strCase;
        EXPECT_FALSE(root().exists(kTmp)) << strCase;
        EXPECT_EQ(c.bB, root().exists(szB)) << strCase;
        if (c.bB) {
            EXPECT_EQ("b", root().read(szB)) << strCase;
        }
    }
}

// The overwrite is made in place: 1200 old bytes and 700 new ones, with 512-byte blocks. Torn
// after 1 block gives 512 new bytes and then the old tail to 1200, or to 700 with the new length.
// With 0 blocks and the new length it gives the first 700 old bytes. With 2 blocks it gives the
// 700 new bytes, zeros up to 1024 and the old tail from 1024.
TEST_F(PowerCutModelTest, UnsyncedOverwriteIsLostKeptEmptiedOrTornAtABlock) {
    using zqsim::UnsyncedData;
    const std::string strOld(1200, 'o'), strNew(700, 'n');
    const struct {
        zqsim::CutOutcome stOutcome;
        bool bSync;
        std::string strLeft;
    } cases[] = {
        {{UnsyncedData::lost, 0, false, false}, false, strOld},
        {{UnsyncedData::kept, 0, false, false}, false, strNew},
        {{UnsyncedData::empty, 0, false, false}, false, ""},
        {{UnsyncedData::torn, 1, false, false}, false, strNew.substr(0, 512) + strOld.substr(512)},
        {{UnsyncedData::torn, 1, true, false},
         false,
         strNew.substr(0, 512) + strOld.substr(512, 188)},
        {{UnsyncedData::torn, 0, true, false}, false, strOld.substr(0, 700)},
        {{UnsyncedData::torn, 2, false, false},
         false,
         strNew + std::string(324, '\0') + strOld.substr(1024)},  // past the new data: zeros
        {{UnsyncedData::empty, 0, false, false}, true, strNew},   // synced data is durable
    };
    for (const auto& c : cases) {
        root().write(kA, strOld);
        // The write is the open and the write, two operations, three with the sync.
        cutAfter(c.bSync ? 3 : 2, c.stOutcome, [&] { writeFile(kA, strNew, c.bSync); });
        std::string strLeft = root().read(kA);
        EXPECT_TRUE(c.strLeft == strLeft)
            << "outcome " << static_cast<int>(c.stOutcome.data) << " after "
            << c.stOutcome.tornBlocks << " blocks, synced " << c.bSync << ": " << strLeft.size()
            << " bytes";
    }
}

// A file renamed over another before its data was synced: the name survives, the data may not.
TEST_F(PowerCutModelTest, RenamedFileWithUnsyncedDataMayComeBackEmpty) {
    using zqsim::UnsyncedData;
    const struct {
        UnsyncedData data;
        const char* szLeft;
    } cases[] = {{UnsyncedData::empty, ""}, {UnsyncedData::lost, ""}, {UnsyncedData::kept, "new"}};
    for (const auto& c : cases) {
        root().write(kA, "old");
        // Open, write, rename and folder sync make four operations. The new name is durable, so
        // only the fate of the unsynced data decides what a.cfg holds: lost and empty both leave
        // it empty.
        cutAfter(4, {c.data, 0, false, false}, [&] {
            writeFile(kTmp, "new", false);
            ASSERT_TRUE(zqsim::renameFile(kTmp, kA));
            ASSERT_TRUE(zqsim::syncFolder("/mnt/mtd/code/config_file"));
        });
        EXPECT_EQ(c.szLeft, root().read(kA)) << static_cast<int>(c.data);
    }
}

// A shell command is one operation: a cut there stops it; what it removed stays removed.
TEST_F(PowerCutModelTest, ShellRemovalsAreDurableAndACutStopsTheCommand) {
    const std::string strRm = std::string("rm -f ") + kA;
    root().write(kA, "old");
    // The rm is the first operation, so the cut falls on it: it fails and the file stays.
    zqsim::armPowerCut(1);
    EXPECT_NE(0, sy_system(strRm.c_str(), 30));
    EXPECT_TRUE(zqsim::powerCutHappened());
    zqsim::clearPowerCut();
    EXPECT_EQ("old", root().read(kA));

    // Open and write make two operations and the rm is the third, which succeeds. The file stays
    // removed after the cut, even with unsynced data tracked for it.
    cutAfter(3, zqsim::CutOutcome(), [&] {
        writeFile(kA, "new", false);  // tracked, with unsynced data
        EXPECT_EQ(0, sy_system(strRm.c_str(), 30));
    });
    EXPECT_FALSE(root().exists(kA));
}

// A link or a FIFO at a name is never read, written through or put back.
TEST_F(PowerCutModelTest, LinksAndFifosAreNeitherReadNorPutBack) {
    const char* szFifo = "/mnt/mtd/code/config_file/p.cfg";
    for (bool bNamesSurvive : {false, true}) {
        root().write("/victim.txt", "victim");
        root().remove(kA);
        std::filesystem::create_symlink(root().host("/victim.txt"), root().host(kA));
        ASSERT_EQ(0, mkfifo(root().host(szFifo).c_str(), 0644));
        // Open, write and sync, then the rename over the link and the removal of the FIFO: five
        // operations. The link's target keeps its text. a.cfg is a regular file only when names
        // survive, and the FIFO is never put back.
        cutAfter(5, {zqsim::UnsyncedData::kept, 0, false, bNamesSurvive}, [&] {
            writeFile(kTmp, "new", true);
            ASSERT_TRUE(zqsim::renameFile(kTmp, kA));  // over the link
            ASSERT_TRUE(zqsim::removeFile(szFifo));
        });
        EXPECT_EQ("victim", root().read("/victim.txt"));
        EXPECT_EQ(bNamesSurvive, isRegular(kA));
        if (bNamesSurvive) {
            EXPECT_EQ("new", root().read(kA));
        }
        EXPECT_FALSE(root().exists(szFifo));
    }
}

// What the sweeps of the saves rely on: the distinct outcomes of a cut leave every disk that
// any outcome leaves, each once.
TEST_F(PowerCutModelTest, DistinctOutcomesLeaveEveryPossibleDiskOnce) {
    using zqsim::UnsyncedData;
    const char* szB = "/mnt/mtd/code/config_file/b.cfg";
    // Writes a.cfg in place without a sync (two operations), writes and syncs the temporary file
    // (three) and renames it over b.cfg (one), then cuts at the seventh. Returns the state of
    // a.cfg, b.cfg and the temporary name.
    auto leftBy = [&](const zqsim::CutOutcome& p_stOutcome) {
        root().write(kA, std::string(1000, 'o'));
        root().write(szB, "b");
        cutAfter(6, p_stOutcome, [&] {
            writeFile(kA, std::string(900, 'n'), false);  // unsynced, in place
            writeFile(kTmp, std::string(600, 't'), true);
            ASSERT_TRUE(zqsim::renameFile(kTmp, szB));  // unsynced name change
        });
        std::vector<std::string> vecLeft;
        for (const char* szFile : {kA, szB, kTmp})
            vecLeft.push_back(root().exists(szFile) ? "=" + root().read(szFile) : "absent");
        return vecLeft;
    };
    std::set<std::vector<std::string>> setEvery;
    // Every outcome is tried: 3 data fates plus 4 torn counts times 2 length flags, for each names
    // setting, which makes 22.
    for (bool bNames : {false, true}) {
        for (UnsyncedData eData : {UnsyncedData::lost, UnsyncedData::kept, UnsyncedData::empty})
            setEvery.insert(leftBy({eData, 0, false, bNames}));
        for (unsigned k = 0; k <= 3; ++k) {
            for (bool bNewLength : {false, true})
                setEvery.insert(leftBy({UnsyncedData::torn, k, bNewLength, bNames}));
        }
    }
    // Taken from the most recent cut, which ran the same steps as every leftBy call.
    std::vector<zqsim::CutOutcome> vecDistinct = zqsim::distinctOutcomesOfLastCut();
    std::set<std::vector<std::string>> setDistinct;
    for (const zqsim::CutOutcome& stOutcome : vecDistinct)
        setDistinct.insert(leftBy(stOutcome));
    // Equal sizes mean no two distinct outcomes leave the same files.
    EXPECT_EQ(vecDistinct.size(), setDistinct.size()) << "two of them leave the same files";
    EXPECT_TRUE(setEvery == setDistinct) << setEvery.size() << " disks, " << setDistinct.size();
}

// The suite also runs on the plain-open build of the stand-in; a run that meant to and did not
// (or the reverse) would prove nothing.
TEST(FrameworkBuild, IsTheOneThisRunNames) {
    // The environment variable must be set exactly when the simulation was built for plain opens.
    EXPECT_EQ(getenv("LUXTUNE_EXPECT_PLAIN_OPEN") != nullptr, zqsim::plainOpen());
}

}  // namespace
