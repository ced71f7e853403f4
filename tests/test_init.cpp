// SPDX-License-Identifier: Apache-2.0
// Initialisation and tear-down end to end on the sample device tree.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "Captured.h"
#include "DeviceFixture.h"
#include "SensorFile.h"
#include "ZqSim.h"

namespace {

using testing::HasSubstr;
using testing::Not;

// Fixture helpers that give the inode of a device path and look up a key's value in a record list.
class InitTest : public DeviceFixture {
  protected:
    ino_t inode(const std::string& p_strDevicePath) {
        struct stat st;
        // Gives 0 when the path cannot be stat'ed.
        return stat(root().host(p_strDevicePath).c_str(), &st) == 0 ? st.st_ino : 0;
    }
    // Gives 0xDEADBEEF when no record has the key, so an absent key fails any comparison with an
    // expected value.
    u32 valueIn(const std::vector<KeyVal>& p_vec, u32 p_nKey) {
        for (const KeyVal& kv : p_vec) {
            if (kv.key == p_nKey) return kv.value;
        }
        return 0xDEADBEEF;
    }
};

TEST_F(InitTest, StatusFollowsTheLifeCycle) {
    ISensorController objCtl;
    // uinit before any init leaves the status at 0.
    objCtl.uinit();  // before init: nothing happens
    EXPECT_EQ(0, objCtl.getSensorStatus());
    objCtl.setChannelID(1);
    objCtl.setVideoStreamModule(&m_objVideo);
    captured([&] { EXPECT_TRUE(objCtl.init(moduleFor(1))); });
    EXPECT_EQ(1, objCtl.getSensorStatus());
    EXPECT_EQ(SensorStatus::bInitialized, Access::status(objCtl).load());
    EXPECT_TRUE(zqsim::threadRunning(*Access::thread(objCtl)));
    EXPECT_EQ(1u, objCtl.getSensorType());
    objCtl.uinit();
    // After uinit the status stays 1, while the thread stops, the table is released, the key count
    // drops to 0 and shutterOnce is set.
    EXPECT_EQ(1, objCtl.getSensorStatus());
    EXPECT_FALSE(zqsim::threadRunning(*Access::thread(objCtl)));
    EXPECT_EQ(nullptr, Access::table(objCtl));
    EXPECT_EQ(0u, Access::keyValSum(objCtl));
    EXPECT_TRUE(Access::shutterOnce(objCtl).load());
}

TEST_F(InitTest, FirstStartCreatesTheSchemesFromTheFactoryValues) {
    ISensorController& objCtl = start(1);
    u32 nSum = Access::keyValSum(objCtl);
    // 102 records come from the merged style, which becomes the factory scheme.
    EXPECT_EQ(102u, nSum) << "the bullet's merged style less ids 10 and 11";
    // The one system command removes scheme files 0 to 3 of channel 1 before they are written
    // again.
    EXPECT_EQ(std::vector<std::string>{"rm -rf /mnt/mtd/code/config*/sensor1_[0-3].cfg"},
              zqsim::systemCommands());
    // The version record holds 8, the library version that the stale-version log below names.
    EXPECT_EQ(std::string("\x08\x00\x00\x00", 4),
              root().read("/mnt/mtd/code/config_file/snsversion.cfg"));
    // Index 4 holds the factory values; each of the four scheme files must match them byte for
    // byte.
    std::vector<KeyVal> vecFactory(Access::scheme(objCtl, 4), Access::scheme(objCtl, 4) + nSum);
    for (u32 s = 0; s < 4; ++s) {
        std::vector<KeyVal> vecFile = stored(schemeFile(1, s));
        ASSERT_EQ(nSum, vecFile.size());
        EXPECT_EQ(0, memcmp(vecFactory.data(), vecFile.data(), nSum * sizeof(KeyVal))) << s;
    }
    // The first record is the scheme mode key with value 0.
    EXPECT_EQ(KEY_SCHEME_MODE, vecFactory[0].key);
    EXPECT_EQ(0u, vecFactory[0].value);
    EXPECT_EQ(0u, Access::curScheme(objCtl).load()) << "scheme 0 applied";
    EXPECT_EQ(165, Access::keyCmdSum(objCtl));
}

// A second init with the right version runs no system command, and every scheme file keeps its
// inode, so none was rewritten or replaced.
TEST_F(InitTest, RestartWithTheRightVersionTouchesNoSchemeFile) {
    ISensorController& objCtl = start(1);
    objCtl.uinit();
    std::map<u32, ino_t> inodes;
    for (u32 s = 0; s < 4; ++s)
        inodes[s] = inode(schemeFile(1, s));
    zqsim::clearSystemCommands();
    captured([&] { objCtl.init(moduleFor(1)); });
    EXPECT_TRUE(zqsim::systemCommands().empty());
    for (u32 s = 0; s < 4; ++s)
        EXPECT_EQ(inodes[s], inode(schemeFile(1, s))) << s;
    EXPECT_EQ(165, Access::keyCmdSum(objCtl));
}

// Version 7 on disk against library version 8: init logs the mismatch, deletes and recreates the
// files, and the saved brightness of 77 is gone.
TEST_F(InitTest, StaleVersionDeletesAndRecreatesTheSchemeFiles) {
    ISensorController& objCtl = start(1);
    objCtl.setParameter(KEY_BRIGHTNESS, 77, true);
    objCtl.flush();
    objCtl.uinit();
    root().write("/mnt/mtd/code/config_file/snsversion.cfg", std::string("\x07\x00\x00\x00", 4));
    root().writeDebugSwitch("4\n");
    zqsim::clearSystemCommands();
    std::string strOut = captured([&] { objCtl.init(moduleFor(1)); });
    EXPECT_THAT(strOut,
                HasSubstr("check the sensor version,   local(7) --> libluxtune.so(8), source the "
                          "cmd: rm -rf /mnt/mtd/code/config*/sensor*\n"));
    EXPECT_EQ(std::vector<std::string>{"rm -rf /mnt/mtd/code/config*/sensor1_[0-3].cfg"},
              zqsim::systemCommands());
    EXPECT_NE(77u, valueIn(stored(schemeFile(1, 0)), KEY_BRIGHTNESS));
    EXPECT_EQ(std::string("\x08\x00\x00\x00", 4),
              root().read("/mnt/mtd/code/config_file/snsversion.cfg"));
}

// On the lpr variant, night scheme 1 differs from day scheme 0 in at most six keys, each with a
// fixed value.
TEST_F(InitTest, DayNightPairDeviceWritesTheNightSchemeWithSixChanges) {
    useVariant("lpr");
    ISensorController& objCtl = start(1);
    EXPECT_TRUE(Access::lprScheme(objCtl));
    std::vector<KeyVal> vecDay = stored(schemeFile(1, 0));
    std::vector<KeyVal> vecNight = stored(schemeFile(1, 1));
    ASSERT_EQ(vecDay.size(), vecNight.size());
    std::map<u32, u32> changed;
    for (size_t i = 0; i < vecDay.size(); ++i) {
        if (vecDay[i].value != vecNight[i].value) changed[vecNight[i].key] = vecNight[i].value;
    }
    std::map<u32, u32> expected = {{KEY_DN_MODE, 0},      {KEY_MAX_SHUTTER, 18},
                                   {KEY_MIN_SHUTTER, 20}, {KEY_METER_AREA, 1},
                                   {KEY_IR_MODE, 2},      {KEY_IR_MANUAL_STRG_NEAR, 40}};
    // Keys whose factory value already equals the change do not differ, so they are erased from
    // expected before the comparison.
    for (auto it = expected.begin();
         it != expected.end();) {  // keys whose factory value is already the change
        it = valueIn(vecDay, it->first) == it->second ? expected.erase(it) : std::next(it);
    }
    EXPECT_EQ(expected, changed);
    // Scheme 2 has the same record count as the day scheme.
    EXPECT_EQ(stored(schemeFile(1, 2)).size(), vecDay.size());
}

// lensId=3 sets the lens and isInfrared=17 limits infrared power; lensId=0, a missing lensId and
// the unclosed "(lensId=3" all leave the lens unset.
TEST_F(InitTest, DetailTextSetsLensAndInfraredPower) {
    const struct {
        const char* szDetail;
        bool bLens;
        bool bLimited;
    } cases[] = {{"(max_scheme=4)(lensId=0)", false, false},
                 {"(max_scheme=4)(lensId=3)(isInfrared=17)", true, true},
                 {"(max_scheme=4)(lensId=3", false, false},
                 {"(max_scheme=4)", false, false}};
    for (const auto& c : cases) {
        ISensorController& objCtl = start(1, c.szDetail);
        EXPECT_EQ(c.bLens, Access::hasLens(objCtl)) << c.szDetail;
        EXPECT_EQ(c.bLimited, Access::limitedIrPower(objCtl)) << c.szDetail;
        objCtl.uinit();
    }
}

TEST_F(InitTest, VideoModuleAnswersSetTheShowFlags) {
    root().writeMachineInfo(1, "Hi3516AV200");
    root().write("/hd1/moduleConfig/moduleConfig.xml",
                 "<ModuleConfig><Module "
                 "id=\"1\"><Detail>(max_scheme=4)(lensId=3)</Detail></Module></ModuleConfig>");
    AVStreamParam objSmall;
    objSmall.setVideoEncoderType(1);
    objSmall.setVideoHeight(240);
    // Second stream: encoder type 1 at height 240; with these answers the beaway flag is false,
    // WDR is hidden and LDC is shown.
    m_objVideo.setStreams({AVStreamParam(), objSmall});
    LimitedFramesWDRModeParam objLimited;
    objLimited.setLimitFramesModeId(0);
    objLimited.setLimitWdr(1);
    objLimited.setLDCSupport(true);
    objLimited.setLDCSwitch(true);
    m_objVideo.setLimitedFrames(objLimited);
    ISensorController& objCtl = start(1);
    EXPECT_FALSE(getshowBeawayFalg());
    EXPECT_FALSE(Access::showWdr(objCtl).load());
    EXPECT_TRUE(Access::showLdc(objCtl).load());

    ISensorController objAlone;  // no video module: the queries are skipped
    objAlone.setChannelID(1);
    captured([&] { objAlone.init(moduleFor(1)); });
    // Without a video module the beaway and WDR flags are true and LDC is false.
    EXPECT_TRUE(getshowBeawayFalg());
    EXPECT_TRUE(Access::showWdr(objAlone).load());
    EXPECT_FALSE(Access::showLdc(objAlone).load());
    objAlone.uinit();
}

// Scheme 2's file is cut to 3 records with record 1 set to 7: init keeps the three records it read
// and fills the rest from the factory scheme at index 4.
TEST_F(InitTest, ShortSchemeFileIsCompletedWithFactoryValues) {
    ISensorController& objCtl = start(1);
    std::vector<KeyVal> vecFile = stored(schemeFile(1, 2));
    vecFile[1].value = 7;
    root().write(schemeFile(1, 2),
                 std::string(reinterpret_cast<char*>(vecFile.data()), 3 * sizeof(KeyVal)));
    objCtl.uinit();
    captured([&] { objCtl.init(moduleFor(1)); });
    KeyVal* pScheme = Access::scheme(objCtl, 2);
    KeyVal* pFactory = Access::scheme(objCtl, 4);
    EXPECT_EQ(7u, pScheme[1].value);
    u32 nSum = Access::keyValSum(objCtl);
    EXPECT_EQ(0, memcmp(pScheme + 3, pFactory + 3, (nSum - 3) * sizeof(KeyVal)));
}

// After uinit each call fails or does nothing and none reaches the ISP: flush gives 0,
// resetToLastParameters true, switch_to 0 and restore -1.
TEST_F(InitTest, CallsAfterUinitFailCleanly) {
    ISensorController& objCtl = start(1);
    objCtl.uinit();
    int nValue = 5;
    iasim::clearCalls();
    EXPECT_FALSE(objCtl.getParameter(KEY_BRIGHTNESS, nValue));
    EXPECT_LT(objCtl.setParameter(KEY_BRIGHTNESS, 1, true), 0);
    EXPECT_FALSE(objCtl.setParamScheme(0));
    EXPECT_EQ(0, objCtl.flush());
    EXPECT_TRUE(objCtl.resetToLastParameters());
    EXPECT_FALSE(objCtl.resetParameters());
    EXPECT_EQ(0, objCtl.switch_to(1, false));
    EXPECT_TRUE(iasim::calls().empty());
    captured([&] { EXPECT_EQ(-1, objCtl.restore(KEY_BRIGHTNESS)); });
}

// With 4 and 6 schemes, reset rewrites only schemes 0 to 3 from factory values, because the delete
// command covers sensor1_[0-3]; with six schemes, 4 and 5 keep 64 and 65.
TEST_F(InitTest, ResetRecreatesTheFilesFromFactoryValues) {
    for (const char* szDetail : {"(max_scheme=4)(lensId=3)", "(max_scheme=6)(lensId=3)"}) {
        zqsim::clearSystemCommands();
        ISensorController& objCtl = start(1, szDetail);
        u32 nSchemes = Access::sysConf(objCtl).nSchemeSum;
        for (u32 s = 0; s < nSchemes; ++s) {
            objCtl.setParamScheme(static_cast<int>(s));
            objCtl.setParameter(KEY_BRIGHTNESS, static_cast<int>(60 + s), true);
            objCtl.flush();
        }
        // Mode 0 before the reset; the checks below show the reset sets mode 1 and scheme 0.
        objCtl.setParamMode(0);
        captured([&] { EXPECT_TRUE(objCtl.resetParameters()); });
        EXPECT_EQ(0u, Access::curScheme(objCtl).load());
        EXPECT_EQ(1, Access::paramMode(objCtl).load());
        EXPECT_EQ(SensorStatus::bInitialized, Access::status(objCtl).load());
        u32 nFactory = 0;
        // The factory values sit at index nSchemes, which is 4 or 6 here.
        objCtl.getKeyValFromCache(nSchemes, KEY_BRIGHTNESS, nFactory);
        for (u32 s = 0; s < nSchemes; ++s) {
            u32 nExpected = s < 4 ? nFactory : 60 + s;  // the delete command covers schemes 0 to 3
            EXPECT_EQ(nExpected, valueIn(stored(schemeFile(1, s)), KEY_BRIGHTNESS))
                << szDetail << " " << s;
        }
        objCtl.uinit();
        // Removing the version file makes the next iteration's start a first start.
        root().remove("/mnt/mtd/code/config_file/snsversion.cfg");
    }
}

// With moduleConfig.xml removed and debug level 6, reset keeps the detail text and scheme count
// read at start.
TEST_F(InitTest, ResetAtHighDebugLevelFallsBackToTheKeptConfiguration) {
    ISensorController& objCtl = start(1, "(max_scheme=6)(lensId=3)");
    root().remove("/hd1/moduleConfig/moduleConfig.xml");
    root().writeDebugSwitch("6\n");
    captured([&] { EXPECT_TRUE(objCtl.resetParameters()); });
    EXPECT_EQ(6u, Access::sysConf(objCtl).nSchemeSum);
    EXPECT_STREQ("(max_scheme=6)(lensId=3)", Access::sysConf(objCtl).moduleConfig.szDetail);
}

// On the thermal-dual variant channel 2 is thermal and stores sensor-thermal0.cfg instead of
// sensor2_0, with fewer keys than the visible channel.
TEST_F(InitTest, ThermalChannelOfADualSensorDeviceUsesItsOwnFiles) {
    useVariant("thermal-dual");
    ISensorController& objVisible = start(1);
    ISensorController& objThermal = start(2);
    EXPECT_TRUE(Access::thermal(objThermal));
    EXPECT_FALSE(Access::thermal(objVisible));
    EXPECT_TRUE(root().exists("/mnt/mtd/code/config_file/sensor-thermal0.cfg"));
    EXPECT_TRUE(root().exists(schemeFile(1, 0)));
    EXPECT_FALSE(root().exists(schemeFile(2, 0)));
    EXPECT_LT(Access::keyValSum(objThermal), Access::keyValSum(objVisible));
}

}  // namespace

namespace {

// Resets, switches and key writes from several host threads while the scheduler thread follows
// a flipping day/night state on a fast clock: no deadlock, no race.
TEST_F(InitTest, ResetBesideTheThreadAndOtherHosts) {
    // A small time scale shortens the scheduler's waits, so many passes run while the hosts loop.
    zqsim::setTimeScale(0.0005);
    ISensorController& objCtl = start(1);
    objCtl.setParameter(KEY_SCHEME_MODE, 2, true);
    objCtl.flush();
    std::atomic<bool> bStop{false};
    std::thread flipper([&] {
        // Flips day and night every 400 µs until bStop is set.
        for (int i = 0; !bStop; ++i) {
            iasim::setDnState(0, i % 2);
            std::this_thread::sleep_for(std::chrono::microseconds(400));
        }
    });
    auto host = [&](int p_nSeed) {
        for (int i = 0; i < 60; ++i) {
            int nValue = 0;
            // Seeds 0 and 3 offset the sequence so the two hosts make different calls at the same
            // step; at i=0 one resets while the other reads brightness.
            switch ((i + p_nSeed) % 6) {
                case 0:
                    objCtl.resetParameters();
                    break;
                case 1:
                    // i % 5 ranges over 0 to 4, which is the bound checked on curScheme after the
                    // run.
                    objCtl.setParamScheme(i % 5);
                    break;
                case 2:
                    objCtl.setParameter(KEY_CONTRAST, i, true);
                    break;
                case 3:
                    objCtl.getParameter(KEY_BRIGHTNESS, nValue);
                    break;
                case 4:
                    objCtl.getSensorType();
                    break;
                default:
                    objCtl.flush();
                    break;
            }
        }
    };
    captured([&] {
        std::thread h1(host, 0), h2(host, 3);
        h1.join();
        h2.join();
    });
    bStop = true;
    flipper.join();
    EXPECT_EQ(1, objCtl.getSensorStatus());
    EXPECT_LE(Access::curScheme(objCtl).load(), 4u);
}

// The layout follows flags that init changes (LDC is shown at construction and hidden after the
// first init on a device without it), so a scheme file can hold another layout than the one
// reading it: its values still go to their own keys, in either direction.
TEST_F(InitTest, StoredValuesFollowTheirKeysAcrossLayoutChanges) {
    // Three keys are set and saved, then read back after each change of layout.
    const KeyVal kSet[] = {{KEY_MZ_POSITION, 20000}, {KEY_SENSOR_FPS, 30}, {KEY_BRIGHTNESS, 61}};
    auto setAll = [&](ISensorController& p_objCtl) {
        for (const KeyVal& kv : kSet)
            p_objCtl.setParameter(static_cast<int>(kv.key), static_cast<int>(kv.value), true);
        EXPECT_EQ(0, p_objCtl.flush());
    };
    auto expectAll = [&](ISensorController& p_objCtl, const char* p_szWhen) {
        for (const KeyVal& kv : kSet) {
            int nValue = 0;
            EXPECT_TRUE(p_objCtl.getParameter(static_cast<int>(kv.key), nValue));
            EXPECT_EQ(static_cast<int>(kv.value), nValue) << p_szWhen << ", key " << kv.key;
        }
    };
    ISensorController& objCtl = start(1);
    ASSERT_EQ(102u, Access::keyValSum(objCtl));
    setAll(objCtl);
    std::string strOut = captured([&] {
        objCtl.uinit();
        objCtl.init(moduleFor(1));
    });
    // 102 keys at first start and 100 after re-init, while the file keeps 102 records until the
    // next flush.
    ASSERT_EQ(100u, Access::keyValSum(objCtl)) << "the LDC keys are hidden now";
    expectAll(objCtl, "after uinit and init");
    EXPECT_THAT(strOut, Not(HasSubstr("~~~Assertion failed.")));
    EXPECT_EQ(102u, stored(schemeFile(1, 0)).size()) << "the file keeps its layout until a save";

    objCtl.flush();
    EXPECT_EQ(100u, stored(schemeFile(1, 0)).size());
    // A new controller has 102 keys again and reads the 100-record file, so values must map by
    // key, not by position.
    ISensorController& objNext = start(1);  // a new controller: the first layout again
    ASSERT_EQ(102u, Access::keyValSum(objNext));
    expectAll(objNext, "at the next start");
    objNext.uinit();

    // After a reset the values are set and saved again, and the next new controller must read
    // them.
    captured([&] { objCtl.resetParameters(); });
    setAll(objCtl);
    objCtl.uinit();
    expectAll(start(1), "at the start after a reset");
}

TEST_F(InitTest, RecordsWithDamagedKeysAreDroppedAndNeverReachTheIsp) {
    ISensorController& objCtl = start(1);
    objCtl.setParameter(KEY_CONTRAST, 77, true);
    objCtl.flush();
    objCtl.uinit();
    std::vector<KeyVal> vecFile = stored(schemeFile(1, 0));
    for (KeyVal& kv : vecFile) {
        // Sets bit 0x10000 in brightness's key, so init finds a key this device does not have.
        if (kv.key == KEY_BRIGHTNESS) kv.key |= 0x10000;  // a flipped bit
    }
    root().write(schemeFile(1, 0), std::string(reinterpret_cast<const char*>(vecFile.data()),
                                               vecFile.size() * sizeof(KeyVal)));
    iasim::clearCalls();
    std::string strOut;
    m_vecControllers.push_back(std::make_unique<ISensorController>());
    ISensorController& objNext = *m_vecControllers.back();
    objNext.setChannelID(1);
    strOut = captured([&] { objNext.init(moduleFor(1)); });
    // Init drops the record, logs the drop count and key, and the ISP never sees the damaged key.
    EXPECT_THAT(strOut, HasSubstr("0 == nDropped   ~~~Assertion failed."));
    EXPECT_THAT(strOut, HasSubstr("nDropped(1) key(65570): not parameters of this device"));
    EXPECT_THAT(strOut, HasSubstr("[sensor assert] file:ISensorController fun:init"));
    for (const iasim::Call& c : iasim::calls())
        EXPECT_NE(static_cast<int>(KEY_BRIGHTNESS | 0x10000), c.cmd);
    int nValue = 0;
    EXPECT_TRUE(objNext.getParameter(KEY_CONTRAST, nValue));
    EXPECT_EQ(77, nValue);
    EXPECT_TRUE(objNext.getParameter(KEY_BRIGHTNESS, nValue));
    // Brightness falls back to the factory value, taken here from scheme 1's file, which still
    // holds it.
    EXPECT_EQ(static_cast<int>(valueIn(stored(schemeFile(1, 1)), KEY_BRIGHTNESS)), nValue)
        << "the factory value";
}

}  // namespace
