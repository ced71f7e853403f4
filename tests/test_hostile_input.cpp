// SPDX-License-Identifier: Apache-2.0
// Input as an attacker would send it: keys whose id is a record-carrying ISP command, special
// files where the library expects regular ones, infrared strengths that wrap, a host module that
// throws, and configuration values past what any device needs.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Captured.h"
#include "ControllerFixture.h"
#include "DeviceFixture.h"
#include "SensorKeyVal.h"
#include "ZqSim.h"

namespace {

using testing::HasSubstr;

// Returns the value of the first record whose key is p_nKey, or 0xDEADBEEF when no record has that
// key, so an absent key fails any comparison with an expected value.
u32 valueIn(const std::vector<KeyVal>& p_vec, u32 p_nKey) {
    for (const KeyVal& kv : p_vec) {
        if (kv.key == p_nKey) return kv.value;
    }
    return 0xDEADBEEF;
}

// Keys without a row whose own id names a command that carries a record (or the host's own),
// not one value word. (The heater's one-byte flag fits in the word and goes out.)
constexpr u32 kRecordCommands[] = {IA_CMD_DYNAMIC_PARAMS_CMDS_GET, IA_CMD_CAMERA_VERSION,
                                   IA_CMD_SENSOR_CHECK, IA_CMD_IR_LED_INFO};

// Fixture for keys whose id names a record-carrying command; it counts how often such a command
// reached the ISP call log, which the tests clear before each attempt.
class RecordCommandTest : public ControllerFixture {
  protected:
    // Calls of the command in the ISP's log.
    size_t ispCallsOf(u32 p_nCmd) {
        size_t n = 0;
        // Each log entry whose command equals p_nCmd adds one, because the comparison converts to
        // 0 or 1.
        for (const iasim::Call& c : iasim::calls())
            n += static_cast<u32>(c.cmd) == p_nCmd;
        return n;
    }
};

// Each record command is tried once as a single key and once in the middle of a text batch; both
// attempts must fail with the command id negated, and the ISP must see no call of it.
TEST_F(RecordCommandTest, KeyWithoutRowNeverReachesARecordCommand) {
    for (u32 nCmd : kRecordCommands) {
        SCOPED_TRACE(nCmd);
        // Cleared for every command, so the count below covers only this iteration.
        iasim::clearCalls();
        int nSingle = 0, nText = 0;
        std::string strOut = captured([&] {
            nSingle = m_objCtl.setParameter(static_cast<int>(nCmd), 1, true);
            // The batch sets 34 to 51, then the refused key, then 2337 to 9, so the checks below
            // can tell which side of the refused record was applied.
            nText = m_objCtl.setParameters("(34,51)(" + std::to_string(nCmd) + ",1)(2337,9)", true);
        });
        // The refusal code is the command id with its sign flipped, the same for the single call
        // and the batch.
        EXPECT_EQ(-static_cast<int>(nCmd), nSingle);
        EXPECT_EQ(-static_cast<int>(nCmd), nText) << "the batch stops at the refused record";
        EXPECT_EQ(0u, ispCallsOf(nCmd));
        // Brightness holds the 51 from the record that came before the refused one.
        EXPECT_EQ(51u, cached(0, KEY_BRIGHTNESS));
        EXPECT_EQ(128u, cached(0, KEY_SATURATION)) << "records after it are not applied";
        // The refusal shows up in the log as the failed assertion on the key-command map lookup.
        EXPECT_THAT(strOut, HasSubstr("-1 != findFromKeyCmdMap(m_pKeyCmdMap, nKey, stKeyCmdTmp)"));
    }
    // An id that names no record command, such as 7777, is accepted with 0 and goes to the ISP
    // exactly once, so the refusal is limited to record commands.
    captured([&] { EXPECT_EQ(0, m_objCtl.setParameter(7777, 5, true)); });
    EXPECT_EQ(1u, ispCallsOf(7777)) << "a one-word command still goes out";
}

TEST_F(RecordCommandTest, ListReadLeavesOutKeysThatWouldReadARecord) {
    // Only brightness gets a row, with value 50, so every other key in the list below has none.
    Access::setSchemes(m_objCtl, 4, {{KEY_BRIGHTNESS, 50}});
    std::string strAnswer;
    std::string strOut = captured([&] {
        // The request names eight keys, but the expected answer holds five, because the three ids
        // checked in the loop below are left out.
        EXPECT_TRUE(m_objCtl.getParameters("(34,4112,2496,2816,1606,145,149,7777)", strAnswer));
    });
    // Keys without a row that are not record commands (1606, 145, 149, 7777) are read from the
    // ISP, and each answers 0.
    EXPECT_EQ("(34,50)(1606,0)(145,0)(149,0)(7777,0)", strAnswer)
        << "a read of 145 or 149 carries one value word, the heater's flag one byte";
    for (u32 nCmd : {4112u, 2496u, 2816u}) {
        EXPECT_EQ(0u, ispCallsOf(nCmd)) << nCmd;
        // Each skipped key leaves a "get key(id) val" line in the log instead of an ISP call.
        EXPECT_THAT(strOut, HasSubstr("get key(" + std::to_string(nCmd) + ") val"));
    }
}

// A record command's key that is stored in a scheme must not reach the ISP through a scheme
// switch, a restore or a correction pass.
TEST_F(RecordCommandTest, StoredRecordOfSuchAKeyIsRefusedBySwitchRestoreAndCorrection) {
    // The stored scheme carries IA_CMD_SENSOR_CHECK with value 3 beside brightness, so a switch
    // would otherwise send it.
    Access::setSchemes(m_objCtl, 4, {{KEY_BRIGHTNESS, 50}, {IA_CMD_SENSOR_CHECK, 3}});
    iasim::Range objRange;
    iasim::setDynamic(IA_CMD_SENSOR_CHECK, objRange);
    captured([&] {
        m_objCtl.switch_to(1, true);
        // restore refuses in the same way setParameter does, with the command id negated.
        EXPECT_EQ(-static_cast<int>(IA_CMD_SENSOR_CHECK), m_objCtl.restore(IA_CMD_SENSOR_CHECK));
        KeyVal* pScheme = Access::scheme(m_objCtl, 1);
        // Correcting two records of scheme 1 returns 0, and the check after the block confirms
        // that it sent nothing for the record command.
        EXPECT_EQ(0, keyval_correct(0, pScheme, 2));
    });
    EXPECT_EQ(0u, ispCallsOf(IA_CMD_SENSOR_CHECK));
}

// The ISP stand-in itself refuses a buffer shorter than what a command carries, so that no new
// road to it can pass unnoticed (caught where AddressSanitizer can see the buffer's room).
TEST(IspStandIn, ShortBufferForARecordCommandFailsLoudly) {
#if defined(__SANITIZE_ADDRESS__)
    // A single int passed where the command carries a larger record must abort, and the message
    // names the command, the option and the byte count it carries.
    int nWord = 0;
    EXPECT_DEATH(ia_ioctrl_v2(0, IA_CMD_DYNAMIC_PARAMS_CMDS_GET, IA_CMD_OPT_GET, &nWord),
                 "command 4112 option 1 carries 68 bytes");
    EXPECT_DEATH(ia_ioctrl_v2(0, IA_CMD_SENSOR_CHECK, IA_CMD_OPT_SET, &nWord),
                 "command 2816 option 0 carries 16 bytes");
#else
    GTEST_SKIP() << "the buffer's room is known only under AddressSanitizer";
#endif
}

// Each ISP answer writes only as many bytes as its command declares.
TEST(IspStandIn, AnswersExactlyTheDeclaredSize) {
    TestRoot objRoot;
    iasim::reset();
    // The buffer is filled with 0xAA, so any byte the answer writes shows up as changed.
    unsigned char aBytes[8];
    memset(aBytes, 0xAA, sizeof aBytes);
    EXPECT_EQ(0, ia_ioctrl_v2(0, IA_CMD_HEAT_STATUS, IA_CMD_OPT_GET, aBytes));
    // Only byte 0 may change for a bool answer; byte 1 still holding 0xAA shows that nothing wider
    // was written.
    EXPECT_EQ(0xAA, aBytes[1]) << "a bool answer writes one byte";
    char szVersion[IA_CAMERA_VERSION_LEN + 1];
    // A marker one past the declared version length must survive the read, so the answer writes at
    // most IA_CAMERA_VERSION_LEN bytes.
    szVersion[IA_CAMERA_VERSION_LEN] = 'x';
    EXPECT_EQ(0, ia_ioctrl_v2(0, IA_CMD_CAMERA_VERSION, IA_CMD_OPT_GET, szVersion));
    EXPECT_STREQ("LUXSIM-ISP-1.0", szVersion);
    EXPECT_EQ('x', szVersion[IA_CAMERA_VERSION_LEN]);
}

class InfraredLimitTest : public ControllerFixture {};

// With limitedIrPower on, a new near strength is refused (-163) when far plus near exceeds 100,
// the sum is taken without 32-bit wrap, and a far value that was not read counts as 0.
TEST_F(InfraredLimitTest, SumIsTakenWithoutWrapAndAnUnreadPartnerCountsAsZero) {
    Access::limitedIrPower(m_objCtl) = true;
    const struct {
        const char* szCase;
        int nFarCached;  // INT_MIN: not in the scheme
        int nFarIspStatus;
        u32 nNear;
        int nResult;
    } cases[] = {
        {"far -1 stored (not read), near 2", -1, 0, 2, 0},
        {"far 60, near 0xFFFFFFFF (the not-read mark)", 60, 0, 0xFFFFFFFF, 0},
        {"far 60, near 0xFFFFFFFE", 60, 0, 0xFFFFFFFE, -163},
        {"far 0, near 101 alone", 0, 0, 101, -163},
        {"far 0, near 100", 0, 0, 100, 0},
        {"far unreadable, near 101", INT_MIN, -1, 101, -163},
        {"far unreadable, near 100", INT_MIN, -1, 100, 0},
    };
    // Each case rebuilds the scheme; INT_MIN means the far key has no row at all, so only the near
    // key is stored.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szCase);
        if (c.nFarCached == INT_MIN) {
            Access::setSchemes(m_objCtl, 4, {{KEY_IR_MANUAL_STRG_NEAR, 0}});
        } else {
            Access::setSchemes(m_objCtl, 4, sampleScheme());
            // Written to cache scheme 0 without sending; -1 becomes 0xFFFFFFFF, the mark for a
            // value that was not read, so in the first case far counts as 0 and near 2 passes.
            m_objCtl.setKeyValToCache(0, KEY_IR_MANUAL_STRG_FAR, static_cast<u32>(c.nFarCached),
                                      false);
        }
        // A nonzero status makes the ISP read of the far strength fail in the unreadable cases; it
        // is set back to 0 after each case so the next case reads normally.
        iasim::setStatus(KEY_IR_MANUAL_STRG_FAR, IA_CMD_OPT_GET, c.nFarIspStatus);
        // Worked example: far 60 plus near 0xFFFFFFFE would wrap to 58 in u32 and pass, yet -163
        // is expected, so the sum is wide; far 0 with near 100 passes and near 101 fails.
        captured([&] { EXPECT_EQ(c.nResult, apply({{KEY_IR_MANUAL_STRG_NEAR, c.nNear}})); });
        iasim::setStatus(KEY_IR_MANUAL_STRG_FAR, IA_CMD_OPT_GET, 0);
    }
}

// A host module that throws from its notification of one key.
class ThrowingVideoModule : public RecordingVideoModule {
  public:
    // Built with the one key whose notification throws; every other key goes on to the recording
    // base.
    explicit ThrowingVideoModule(int p_nKey) : m_nKey(p_nKey) {}
    int notifySensorParam(int p_nChannel, int p_nKey, int p_nValue) const override {
        if (p_nKey == m_nKey) throw std::runtime_error("host module failure");
        return RecordingVideoModule::notifySensorParam(p_nChannel, p_nKey, p_nValue);
    }

  private:
    int m_nKey;
};

// Fixture whose module throws on KEY_ANTI_SHAKE_SWITCH; each test installs it in place of the
// recording module.
class ThrowingModuleTest : public ControllerFixture {
  protected:
    ThrowingVideoModule m_objThrowing{static_cast<int>(KEY_ANTI_SHAKE_SWITCH)};
};

// An exception from the host module during a scheme switch or a reset must reach the caller, and
// the status must be back to plain bInitialized afterwards.
TEST_F(ThrowingModuleTest, HostThreadGetsTheExceptionWithEveryStatusBitReleased) {
    m_objCtl.setVideoStreamModule(&m_objThrowing);
    // Scheme 1 gets stabilisation on, so switching to it notifies that key and throws.
    m_objCtl.setKeyValToCache(1, KEY_ANTI_SHAKE_SWITCH, 1, false);
    EXPECT_THROW(m_objCtl.setParamScheme(1), std::runtime_error);
    // The status equals bInitialized alone, so the busy bit set for the switch was released
    // despite the throw.
    EXPECT_EQ(SensorStatus::bInitialized, Access::status(m_objCtl).load());
    std::vector<KeyVal> vecStored = sampleScheme();  // stabilisation off in the stored scheme 1
    // Scheme 1's stored file is replaced with the sample scheme, where stabilisation is off, so
    // the reset below differs from the cached 1 and notifies the throwing key again.
    root().write("/mnt/mtd/code/config_file/sensor1_1.cfg",
                 std::string(reinterpret_cast<const char*>(vecStored.data()),
                             vecStored.size() * sizeof(KeyVal)));
    EXPECT_THROW(m_objCtl.resetToLastParameters(), std::runtime_error);
    EXPECT_EQ(SensorStatus::bInitialized, Access::status(m_objCtl).load());
    // The recording module goes back in, so the next switch can succeed if no status bit was left
    // set.
    m_objCtl.setVideoStreamModule(&m_objVideo);
    EXPECT_TRUE(m_objCtl.setParamScheme(2)) << "a later switch does not wait for a stale bit";
}

// In a scheduler pass the exception is caught and logged, the pass returns 0, and the scheme's
// remaining keys are still applied.
TEST_F(ThrowingModuleTest, SchedulerPassReportsAFailedNotificationAndGoesOn) {
    m_objCtl.setVideoStreamModule(&m_objThrowing);
    // With schemeByDN on, the pass picks the scheme from the day/night state set below.
    Access::schemeByDN(m_objCtl) = true;
    m_objCtl.setKeyValToCache(1, KEY_ANTI_SHAKE_SWITCH, 1, false);
    m_objCtl.setKeyValToCache(1, KEY_NONE_COLOR_MODE, 1, false);  // after it in the scheme
    iasim::setDnState(0, 1);                                      // night: scheme 1
    std::string strOut = captured([&] { EXPECT_EQ(0, m_objCtl.sensorThread()); });
    EXPECT_THAT(strOut, HasSubstr("the video module threw: key(2416) value(1)"));
    EXPECT_THAT(strOut, HasSubstr("SNS_SUCCESS == notifyToVideo(p_nKey, *(u32*)p_pVal)"));
    // The pass still lands on scheme 1 even though one notification failed.
    EXPECT_EQ(1u, Access::curScheme(m_objCtl).load());
    EXPECT_EQ(SensorStatus::bInitialized, Access::status(m_objCtl).load());
    bool bLater = false;
    // Scans the ISP sets for the colour-mode key with value 1, which comes after the throwing key
    // in the scheme.
    for (const auto& set : ispSets())
        bLater = bLater || (set.first == static_cast<int>(KEY_NONE_COLOR_MODE) && set.second == 1);
    EXPECT_TRUE(bLater) << "the rest of the scheme is applied";
}

// Replaces every entry of p_strFolder whose name starts with p_szPrefix by a link to
// p_strTarget, as far as the folder's permissions let this user.
void plantLinksInFolder(const std::string& p_strFolder, const char* p_szPrefix,
                        const std::string& p_strTarget) {
    // A folder that cannot be opened is skipped without an error.
    DIR* pDir = opendir(p_strFolder.c_str());
    if (!pDir) return;
    while (const struct dirent* pEntry = readdir(pDir)) {
        if (strncmp(pEntry->d_name, p_szPrefix, strlen(p_szPrefix)) != 0) continue;
        std::string strPath = p_strFolder + "/" + pEntry->d_name;
        // A link is first made under a fixed name in the same folder and renamed over the entry;
        // then the entry is unlinked and linked again directly, so it ends as a link either way
        // where permissions allow.
        std::string strLink = p_strFolder + "/.attacker-link";
        unlink(strLink.c_str());
        if (symlink(p_strTarget.c_str(), strLink.c_str()) == 0)
            rename(strLink.c_str(), strPath.c_str());
        unlink(strPath.c_str());
        if (symlink(p_strTarget.c_str(), strPath.c_str()) != 0) continue;
    }
    closedir(pDir);
}

// Fixture for device files that are replaced with fifos, links or directories before the library
// touches them.
class HostileFilesTest : public DeviceFixture {
  protected:
    // Runs p_fn in a child process that must finish within a few seconds: a call that blocks
    // on a special file fails the test instead of hanging the suite.
    void expectReturns(const std::function<void()>& p_fn) {
        // EXPECT_EXIT runs the body in a forked child; if a call blocks, alarm(10) ends the child
        // with SIGALRM, which is not exit code 0, so the test fails instead of hanging.
        EXPECT_EXIT(
            {
                alarm(10);
                p_fn();
                _exit(0);
            },
            testing::ExitedWithCode(0), "");
    }
    // Opening a fifo for reading blocks until a writer appears, and expectReturns guards against
    // exactly that.
    void makeFifo(const std::string& p_strDevicePath) {
        root().remove(p_strDevicePath);
        ASSERT_EQ(0, mkfifo(root().host(p_strDevicePath).c_str(), 0644));
    }
    // Both the link and its target are host paths from root().host, so the link resolves inside
    // the test tree.
    void makeLink(const std::string& p_strDevicePath, const std::string& p_strTargetDevicePath) {
        root().remove(p_strDevicePath);
        ASSERT_EQ(0, symlink(root().host(p_strTargetDevicePath).c_str(),
                             root().host(p_strDevicePath).c_str()));
    }
    // Uses lstat, so a link at the path counts as not regular even when its target is a regular
    // file.
    bool isRegular(const std::string& p_strDevicePath) {
        struct stat st;
        return lstat(root().host(p_strDevicePath).c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }

    // kMerged is the merged style file the library writes at start; kVictim is the file that no
    // write may reach.
    static constexpr const char* kMerged = "/tmp/merge_style_ch1.xml";
    static constexpr const char* kVictim = "/victim.txt";
};

// Links at the merged style, the error log and a scheme's temporary name must be replaced or
// bypassed, never written through.
TEST_F(HostileFilesTest, WritesNeverGoThroughALinkAtTheFilesName) {
    root().write(kVictim, "precious");
    makeLink(kMerged, kVictim);
    makeLink("/mnt/mtd/log/SensorError.log", kVictim);
    ISensorController& objCtl = start(1);
    // After start the merged style is a regular file with XML content, so the link was replaced
    // rather than followed.
    EXPECT_TRUE(isRegular(kMerged));
    EXPECT_THAT(root().read(kMerged), HasSubstr("<"));
    // The link at the temporary name is planted after start, just before the save that uses that
    // name.
    makeLink(schemeFile(1, 0) + ".tmp", kVictim);
    objCtl.setParameter(KEY_BRIGHTNESS, 61, true);
    EXPECT_EQ(0, objCtl.flush());
    // The stored scheme holds 61, so the save still went through despite the link.
    EXPECT_EQ(61u, valueIn(stored(schemeFile(1, 0)), KEY_BRIGHTNESS));
    EXPECT_EQ("precious", root().read(kVictim));
}

// Another process keeps planting links at every name a save once used for its temporary file
// (the file's name plus ".tmp") and at the files' own names while channels start and save: no
// write reaches the link's target.
TEST_F(HostileFilesTest, LinksPlantedDuringSavesNeverLeadAWrite) {
    root().write(kVictim, "precious");
    const std::vector<std::string> vecNames = {kMerged, std::string(kMerged) + ".tmp",
                                               schemeFile(1, 0) + ".tmp",
                                               "/mnt/mtd/code/config_file/snsversion.cfg.tmp"};
    // Host paths are worked out before the thread starts, so its loop makes only unlink and
    // symlink calls.
    std::vector<std::string> vecHost;
    for (const std::string& strName : vecNames)
        vecHost.push_back(root().host(strName));
    const std::string strVictim = root().host(kVictim);
    std::atomic<bool> bStop{false};
    std::thread objAttacker([&] {
        // The round count bounds the loop even if bStop is never set; each round relinks every
        // name in vecHost.
        for (int nRound = 0; nRound < 2000000 && !bStop.load(); ++nRound) {
            for (const std::string& strHost : vecHost) {
                unlink(strHost.c_str());
                if (symlink(strVictim.c_str(), strHost.c_str()) != 0) continue;
            }
        }
    });
    const ModuleConfigure objModule = moduleFor(1);
    for (int nStart = 0; nStart < 12; ++nStart) {
        // Without snsversion.cfg each start writes it again through its .tmp name, which is in the
        // planted list.
        root().remove("/mnt/mtd/code/config_file/snsversion.cfg");  // every start saves again
        ISensorController& objCtl = startWith(1, objModule);
        objCtl.setParameter(KEY_BRIGHTNESS, 40 + nStart, true);
        captured([&] {
            // The return values are not checked; the test judges only the victim file's content.
            objCtl.flush();
            objCtl.uinit();
        });
    }
    bStop.store(true);
    objAttacker.join();
    EXPECT_EQ("precious", root().read(kVictim));
}

// The same from another user, as on a camera: /tmp is sticky and the attacker watches it for
// every new name a save could use. Needs root, to be two users.
TEST_F(HostileFilesTest, AnotherUserCannotSwapAFileIntoASave) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
    // User and group id the second process switches to.
    const uid_t kNobody = 65534;
    root().write(kVictim, "precious");
    // The tree is made traversable by others, and its /tmp gets mode 01777: anyone may create
    // names there, but the sticky bit keeps others from removing the library's files.
    ASSERT_EQ(0, chmod(root().path().c_str(), 0755));
    ASSERT_EQ(0, chmod(root().host("/tmp").c_str(), 01777));
    const std::string strTmp = root().host("/tmp");
    const std::string strVictim = root().host(kVictim);
    // Read before fork, so the child is a copy taken while no controller thread runs.
    const ModuleConfigure objModule = moduleFor(1);  // before the attacker: no thread runs yet
    pid_t pid = fork();
    ASSERT_NE(-1, pid);
    if (pid == 0) {
        // The group is dropped before the user, since after setuid the process could no longer
        // change its group; exit code 2 marks a failed switch.
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(2);
        // alarm(60) ends the child if the parent's kill never comes.
        alarm(60);
        for (int nRound = 0; nRound < 1000000; ++nRound)
            plantLinksInFolder(strTmp, "merge_style_ch1.xml", strVictim);
        _exit(0);
    }
    for (int nStart = 0; nStart < 12; ++nStart)
        startWith(1, objModule).uinit();
    // The child is killed and reaped before the checks, so it cannot plant anything after them.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    EXPECT_EQ("precious", root().read(kVictim));
    struct stat st;
    ASSERT_EQ(0, lstat(root().host(kMerged).c_str(), &st));
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // Owner uid 0 shows the file is one the library made while running as root, not a link or a
    // file created by the child.
    EXPECT_EQ(0u, st.st_uid) << "the merged style is the library's own file";
}

// A directory at the merged style path still yields the style: the 102 factory records and UI
// style text that holds id 34.
TEST_F(HostileFilesTest, MergedStyleFileThatIsADirectoryStillGivesTheStyle) {
    root().remove(kMerged);
    ASSERT_EQ(0, mkdir(root().host(kMerged).c_str(), 0755));
    ISensorController& objCtl = start(1);
    EXPECT_EQ(102u, Access::keyValSum(objCtl)) << "factory values from the merged style";
    EXPECT_THAT(objCtl.getUIStyleFile(), HasSubstr("id=\"34\""));
}

// Each path in turn becomes a fifo or a link to /dev/zero, and a start, a scheduler pass, a full
// parameter dump and uinit must all finish within the child's alarm.
TEST_F(HostileFilesTest, SpecialFilesNeverBlockOrExhaustMemory) {
    const struct {
        const char* szPath;
        bool bFifo;  // otherwise a link to /dev/zero
    } cases[] = {{kMerged, true},
                 {"/tmp/Debug.sign", true},
                 {"/tmp/Debug.sign", false},
                 {"/mnt/mtd/hd1/program/config/sync_fov.ini", true},
                 {"/mnt/mtd/hd1/program/config/sync_fov.ini", false},
                 {"/hd1/moduleConfig/sensorConfig/style/Style.xml", true},
                 {"/mnt/mtd/code/factory_setting/machineinfo.ini", true}};
    const ModuleConfigure objModule = moduleFor(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.szPath) + (c.bFifo ? " fifo" : " /dev/zero"));
        // The original text is saved and written back after the case; an empty saved text leaves
        // the path removed.
        std::string strSaved = root().read(c.szPath);
        if (c.bFifo) {
            makeFifo(c.szPath);
        } else {
            root().remove(c.szPath);
            // Reading /dev/zero never reaches end of file, so a reader without a size limit would
            // grow without bound.
            ASSERT_EQ(0, symlink("/dev/zero", root().host(c.szPath).c_str()));
        }
        expectReturns([&] {
            ISensorController& objCtl = startWith(1, objModule);
            // Set inside the forked child, so these static values do not carry over into the
            // parent test process.
            ISensorController::m_nChanneldDosomething = 1;
            ISensorController::m_nPassKeycmd = KEY_MIXSTREAM_THERMAL_TO_VISION_SYNC_FOV;
            captured([&] {
                objCtl.sensorThread();
                std::string strAll;
                objCtl.getAllParameters(strAll);
                objCtl.uinit();
            });
        });
        root().remove(c.szPath);
        if (!strSaved.empty()) root().write(c.szPath, strSaved);
    }
}

// A fifo at scheme 1's file with a current version record: init must report that the file cannot
// be read rather than block on it.
TEST_F(HostileFilesTest, SchemeFileThatIsAFifoIsReportedAsUnreadable) {
    makeFifo(schemeFile(1, 1));
    // The same four bytes a first start writes, so init reads the existing scheme files instead of
    // deleting and recreating them.
    root().write("/mnt/mtd/code/config_file/snsversion.cfg", std::string("\x08\0\0\0", 4));
    expectReturns([&] {
        std::string strLog = captured([&] {
            ModuleConfigure objModule = moduleFor(1);
            ISensorController objCtl;
            objCtl.setChannelID(1);
            objCtl.init(objModule);
            objCtl.uinit();
        });
        // The child exits with 1 when the assertion text is missing, which EXPECT_EXIT counts as a
        // failure.
        if (strLog.find("file.open(file_name)   ~~~Assertion failed.") == std::string::npos)
            _exit(1);
    });
}

class LimitsTest : public DeviceFixture {};

// max_scheme=20000 is reported as over the limit of 16 while init still succeeds with 4 schemes; a
// second init with exactly 16 is accepted as given.
TEST_F(LimitsTest, SchemeCountNoDeviceNeedsIsReportedAndFourAreUsed) {
    std::string strOut;
    ISensorController objCtl;
    objCtl.setChannelID(1);
    ModuleConfigure objModule = moduleFor(1);
    objModule.setDetail("(max_scheme=20000)(lensId=3)");
    strOut = captured([&] { EXPECT_TRUE(objCtl.init(objModule)); });
    EXPECT_THAT(strOut, HasSubstr("p_stSysConf->nSchemeSum <= 16   ~~~Assertion failed."));
    EXPECT_THAT(strOut, HasSubstr("max_scheme(20000), 4 used\n"));
    EXPECT_EQ(4u, Access::sysConf(objCtl).nSchemeSum);
    // Files exist for schemes 0 to 3 and none for 4, matching the 4 schemes used.
    EXPECT_TRUE(root().exists(schemeFile(1, 3)));
    EXPECT_FALSE(root().exists(schemeFile(1, 4)));
    objCtl.uinit();
    objModule.setDetail("(max_scheme=16)(lensId=3)");
    captured([&] { objCtl.init(objModule); });
    EXPECT_EQ(16u, Access::sysConf(objCtl).nSchemeSum);
    objCtl.uinit();
}

// The ISP channel is the channel id minus 1 in unsigned arithmetic: INT_MIN gives 0x7FFFFFFF,
// INT_MAX gives 0x7FFFFFFE, and 0 gives 0xFFFFFFFF, which reads back as -1.
TEST_F(LimitsTest, ChannelIdsAtTheEdgesGiveAnIspChannelWithoutOverflow) {
    for (int nChannel : {INT_MIN, INT_MAX, 0}) {
        ISensorController objCtl;
        objCtl.setChannelID(nChannel);
        iasim::clearCalls();
        int nValue = 0;
        // Called on a controller that was never initialised, with a single command, so the log
        // must hold exactly one call.
        objCtl.doIaCmd(KEY_BRIGHTNESS, IA_CMD_OPT_GET, &nValue);
        ASSERT_EQ(1u, iasim::calls().size());
        EXPECT_EQ(static_cast<int>(static_cast<u32>(nChannel) - 1u), iasim::calls()[0].channel);
    }
}

// An init that could not build its arrays leaves the controller answering "no" to key work; the
// next init starts clean and keeps nothing of it (LeakSanitizer checks the style text).
TEST_F(LimitsTest, InitAfterAnInitWithoutArraysStartsClean) {
    ISensorController& objCtl = start(1);
    // The scheduler thread is stopped first so it cannot touch the arrays dropped next.
    Access::thread(objCtl)->stop();
    Access::dropArrays(objCtl);  // as when memory ran out building them
    // The style text is still held, so the next init must release or reuse it, or LeakSanitizer
    // reports it.
    ASSERT_NE(nullptr, Access::sysConf(objCtl).szUIStyle);
    // The status stays 1 even though key reads and writes now fail.
    EXPECT_EQ(1, objCtl.getSensorStatus());
    int nValue = 0;
    EXPECT_FALSE(objCtl.getParameter(KEY_BRIGHTNESS, nValue));
    EXPECT_LT(objCtl.setParameter(KEY_BRIGHTNESS, 1, true), 0);
    // The new init rebuilds the arrays, after which keys have records and reads succeed again.
    captured([&] { objCtl.init(moduleFor(1)); });
    EXPECT_LT(0u, Access::keyValSum(objCtl));
    EXPECT_TRUE(objCtl.getParameter(KEY_BRIGHTNESS, nValue));
}

}  // namespace
