// SPDX-License-Identifier: Apache-2.0
// Key handlers that notify the video module, build records from the current scheme, hide
// switched-off features or swap the mirror.
#include <gtest/gtest.h>

#include "Captured.h"
#include "ControllerFixture.h"
#include "SensorFile.h"

namespace {

using testing::HasSubstr;

using HandlersTest = ControllerFixture;

// Exercises the controller's key handlers against the simulated ISP (iasim) and the fake video
// module, checking each handler's return value, the ordered notifications, the ISP writes and the
// cached values. Failures are armed per key with iasim::setStatus on the ISP side and
// setNotifyStatus on the video side. The tests then trace which status each handler answers with,
// how the day/night handlers pack records from the current scheme, and how the mirror is swapped
// while beaway is on. Output is captured so the assertion text that failed sub-steps print can be
// matched.
TEST_F(HandlersTest, WdrModeNotifiesAroundTheIspAndAnswersWithTheVideoStatus) {
    m_objVideo.setNotifyStatus(KEY_WDR_MODE, 6);
    // The ISP failure shows up only as the printed assertion; the handler still answers with the
    // video module's 6.
    iasim::setStatus(KEY_WDR_MODE, IA_CMD_OPT_SET, -1);
    std::string strOut = captured([&] {
        u32 nValue = 2;
        EXPECT_EQ(6, m_objCtl.doHwdr(KEY_WDR_MODE, IA_CMD_OPT_SET, &nValue));
    });
    // The WDR value is wrapped by two notifications of key 2370, with 0 before it and 1 after it.
    EXPECT_EQ((Notes{{2370, 0}, {KEY_WDR_MODE, 2}, {2370, 1}}), notified());
    EXPECT_EQ((Sets{{KEY_WDR_MODE, 2}}), ispSets());
    EXPECT_THAT(strOut, HasSubstr("SNS_SUCCESS == doIaCmd(p_nKey, p_nDir, p_pVal)   ~~~Assertion"));
}

TEST_F(HandlersTest, HiddenWdrAndBeawayStoreZeroAndSendNothing) {
    Access::showWdr(m_objCtl) = false;
    setshowBeawayFalg(false);
    // With both features switched off, apply answers 0, reaches neither the ISP nor the video
    // module, and caches 0 instead of the requested 2 and 1.
    EXPECT_EQ(0, apply({{KEY_WDR_MODE, 2}, {KEY_BEAWAY, 1}}));
    EXPECT_TRUE(iasim::calls().empty());
    EXPECT_TRUE(notified().empty());
    EXPECT_EQ(0u, cached(0, KEY_WDR_MODE));
    EXPECT_EQ(0u, cached(0, KEY_BEAWAY));
}

TEST_F(HandlersTest, ImageAdjustAndStabilisationOrderAndResults) {
    m_objVideo.setNotifyStatus(KEY_CAP_OFF_ADJ_H_CUR, 4);
    iasim::setStatus(KEY_CAP_OFF_ADJ_H_CUR, IA_CMD_OPT_SET, -1);
    std::string strOut = captured([&] {
        u32 nValue = 12;
        EXPECT_EQ(4, m_objCtl.doImageAdjust(KEY_CAP_OFF_ADJ_H_CUR, IA_CMD_OPT_SET, &nValue));
        EXPECT_EQ((Sets{{KEY_CAP_OFF_ADJ_H_CUR, 12}}), ispSets());

        m_objVideo.setNotifyStatus(KEY_ANTI_SHAKE_SWITCH, 3);
        // Unlike doImageAdjust above, which answered with the video's 4 although the ISP failed,
        // doDIS answers with the ISP's -5 although the video status is 3.
        iasim::setStatus(KEY_ANTI_SHAKE_SWITCH, IA_CMD_OPT_SET, -5);
        nValue = 1;
        EXPECT_EQ(-5, m_objCtl.doDIS(KEY_ANTI_SHAKE_SWITCH, IA_CMD_OPT_SET, &nValue));
    });
    EXPECT_THAT(strOut, HasSubstr("SNS_SUCCESS == notifyToVideo(p_nKey, *(u32*)p_pVal)"));
    EXPECT_EQ((Notes{{KEY_CAP_OFF_ADJ_H_CUR, 12}, {KEY_ANTI_SHAKE_SWITCH, 1}}), notified());
}

TEST_F(HandlersTest, PanoramaKeysReachOnlyTheVideoModuleAndNeverFail) {
    // The video module is armed to fail with -2, yet apply still answers 0; the failure only
    // appears as the printed assertion.
    m_objVideo.setNotifyStatus(-1, -2);
    std::string strOut = captured([&] {
        EXPECT_EQ(0, apply({{KEY_PANO_YAW_2, 15}, {KEY_MIXSTREAM_DISTANCE, 3}}, false));
    });
    EXPECT_TRUE(iasim::calls().empty());
    EXPECT_EQ((Notes{{KEY_PANO_YAW_2, 15}, {KEY_MIXSTREAM_DISTANCE, 3}}), notified());
    EXPECT_THAT(strOut, HasSubstr("SNS_SUCCESS == notifyToVideo(nKey, nVal)   ~~~Assertion"));
}

TEST_F(HandlersTest, DayNightThresholdRecordsCarryTheOtherThresholdAndZeros) {
    const struct {
        u32 nKey, nValue;
        std::vector<u32> words;
    } cases[] = {{KEY_DTN_THR, 40, {40, 60, 0}},
                 {KEY_NTD_THR, 70, {30, 70, 0}},
                 {KEY_DN_SENSITIVITY, 8, {0, 0, 8}}};
    // Each record holds the day-to-night threshold, the night-to-day threshold and the
    // sensitivity. Setting one threshold takes the other from the scheme (60 or 30) and sends 0
    // for sensitivity. The sensitivity key sends 0 for both thresholds, so 8 gives {0, 0, 8}.
    for (const auto& c : cases) {
        iasim::clearCalls();
        u32 nValue = c.nValue;
        EXPECT_EQ(0, m_objCtl.doDNThr(c.nKey, IA_CMD_OPT_SET, &nValue));
        ASSERT_EQ(1u, iasim::calls().size());
        EXPECT_EQ(static_cast<int>(c.nKey), iasim::calls()[0].cmd);
        EXPECT_EQ(c.words, iasim::calls()[0].words) << c.nKey;
    }
    // Once the schemes hold only brightness, the absent day-to-night threshold is sent as 0, so 45
    // gives {0, 45, 0}.
    Access::setSchemes(m_objCtl, 4, {{KEY_BRIGHTNESS, 1}});  // no partner threshold
    iasim::clearCalls();
    u32 nValue = 45;
    m_objCtl.doDNThr(KEY_NTD_THR, IA_CMD_OPT_SET, &nValue);
    EXPECT_EQ((std::vector<u32>{0, 45, 0}), iasim::calls()[0].words);
}

TEST_F(HandlersTest, DayNightThresholdFailureIsIgnoredOnlyWhileReloading) {
    iasim::setStatus(KEY_DTN_THR, IA_CMD_OPT_SET, -1);
    u32 nValue = 40;
    EXPECT_EQ(-1, m_objCtl.doDNThr(KEY_DTN_THR, IA_CMD_OPT_SET, &nValue));
    // While the controller reports bReloading, the same ISP failure is swallowed and 0 is
    // returned.
    Access::status(m_objCtl) = SensorStatus::bReloading;
    EXPECT_EQ(0, m_objCtl.doDNThr(KEY_DTN_THR, IA_CMD_OPT_SET, &nValue));
}

TEST_F(HandlersTest, DayNightTimeRecordTakesTheOtherTimesFromTheScheme) {
    const struct {
        u32 nKey, nValue;
        std::vector<u32> words;
    } cases[] = {{KEY_DTN_H, 19, {19, 30, 6, 0}},
                 {KEY_DTN_M, 45, {18, 45, 6, 0}},
                 {KEY_NTD_H, 7, {18, 30, 7, 0}},
                 {KEY_NTD_M, 15, {18, 30, 6, 15}}};
    // The record is the day-to-night hour and minute, then the night-to-day hour and minute. The
    // scheme supplies 18, 30, 6 and 0, and only the word of the key being set changes: KEY_DTN_M
    // 45 gives {18, 45, 6, 0}. The armed -3 is passed back unchanged.
    for (const auto& c : cases) {
        iasim::clearCalls();
        iasim::setStatus(static_cast<int>(c.nKey), IA_CMD_OPT_SET, -3);
        u32 nValue = c.nValue;
        EXPECT_EQ(-3, m_objCtl.doDNTime(c.nKey, IA_CMD_OPT_SET, &nValue));
        ASSERT_EQ(1u, iasim::calls().size());
        EXPECT_EQ(c.words, iasim::calls()[0].words) << c.nKey;
    }
}

TEST_F(HandlersTest, MirrorIsSwappedWhileBeawayIsOnButStoredAsChosen) {
    const struct {
        u32 nBeaway, nMirror, nSent;
    } cases[] = {{1, 1, 2}, {1, 2, 1}, {1, 3, 3}, {0, 1, 1}, {0, 2, 2}};
    // With beaway 1, mirror values 1 and 2 are exchanged before they reach the ISP and the video
    // module, and 3 passes through. With beaway 0 the value is sent as given.
    for (const auto& c : cases) {
        m_objCtl.setKeyValToCache(0, KEY_BEAWAY, c.nBeaway, false);
        iasim::clearCalls();
        m_objVideo.clearNotifications();
        EXPECT_EQ(0, m_objCtl.setParameter(KEY_MIRROR, static_cast<int>(c.nMirror), false));
        EXPECT_EQ((Sets{{KEY_MIRROR, c.nSent}}), ispSets()) << c.nBeaway << c.nMirror;
        EXPECT_EQ((Notes{{KEY_MIRROR, static_cast<int>(c.nSent)}}), notified());
    }
    // When the write is stored, the cache keeps the chosen 1, not the swapped 2 that was sent.
    m_objCtl.setKeyValToCache(0, KEY_BEAWAY, 1, false);
    EXPECT_EQ(0, m_objCtl.setParameter(KEY_MIRROR, 1, true));
    EXPECT_EQ(1u, cached(0, KEY_MIRROR));
}

TEST_F(HandlersTest, BeawayResendsTheStoredMirror) {
    m_objCtl.setKeyValToCache(0, KEY_MIRROR, 2, false);
    iasim::setStatus(KEY_MIRROR, IA_CMD_OPT_SET, -1);  // ignored
    // Turning beaway on first sends key 2384 with 1 to both the video module and the ISP, then the
    // beaway key itself; the armed mirror failure is not reported.
    EXPECT_EQ(0, m_objCtl.setParameter(KEY_BEAWAY, 1, true));
    EXPECT_EQ((Notes{{2384, 1}, {KEY_BEAWAY, 1}}), notified());
    EXPECT_EQ((Sets{{2384, 1}, {KEY_BEAWAY, 1}}), ispSets());
    EXPECT_EQ(1u, cached(0, KEY_BEAWAY));

    iasim::clearCalls();
    iasim::setStatus(KEY_BEAWAY, IA_CMD_OPT_SET, -1);
    // A failing ISP write of beaway makes setParameter answer with the negated key, and switching
    // it off sends key 2384 with 2.
    EXPECT_EQ(-KEY_BEAWAY, m_objCtl.setParameter(KEY_BEAWAY, 0, true));
    EXPECT_EQ((Sets{{2384, 2}, {KEY_BEAWAY, 0}}), ispSets());
}

}  // namespace
