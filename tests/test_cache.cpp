// SPDX-License-Identifier: Apache-2.0
// The parameter cache and the host's single-key read.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "Captured.h"
#include "ControllerFixture.h"

namespace {

using testing::HasSubstr;

using CacheTest = ControllerFixture;

TEST_F(CacheTest, WritesOutsideTheUserSchemesNeedTheForceFlag) {
    EXPECT_EQ(-2, m_objCtl.setKeyValToCache(4, KEY_BRIGHTNESS, 99, false));
    EXPECT_EQ(50u, cached(4, KEY_BRIGHTNESS));
    EXPECT_EQ(5, m_objCtl.setKeyValToCache(4, KEY_BRIGHTNESS, 99, true));
    EXPECT_EQ(99u, cached(4, KEY_BRIGHTNESS));
    EXPECT_EQ(5, m_objCtl.setKeyValToCache(3, KEY_BRIGHTNESS, 77, false));
    EXPECT_EQ(77u, cached(3, KEY_BRIGHTNESS));
    EXPECT_EQ(50u, cached(2, KEY_BRIGHTNESS));
    EXPECT_EQ(-1, m_objCtl.setKeyValToCache(3, KEY_GAMMA, 1, false));
}

TEST_F(CacheTest, ReadsPastTheFactorySchemeAreRefusedWithATrace) {
    root().writeDebugSwitch("6\n");
    u32 nVal = 1234;
    std::string strOut = captured([&] {
        EXPECT_EQ(-1, m_objCtl.getKeyValFromCache(5, KEY_BRIGHTNESS, nVal));
        EXPECT_EQ(-1, m_objCtl.getKeyValFromCache(2, KEY_GAMMA, nVal));
    });
    EXPECT_EQ(1234u, nVal);
    EXPECT_EQ("\033[0m\033[0mcan not find val, invalid sheme(5) \n\033[0m", strOut);
    EXPECT_EQ(5, m_objCtl.getKeyValFromCache(4, KEY_BRIGHTNESS, nVal));
    EXPECT_EQ(50u, nVal);
}

TEST_F(CacheTest, SameValueComparesWithTheSchemeBeingLeftDuringASwitch) {
    m_objCtl.setKeyValToCache(1, KEY_BRIGHTNESS, 80, false);
    setCurrent(1);
    Access::lastScheme(m_objCtl) = 0;
    EXPECT_TRUE(m_objCtl.isKeyValSame({KEY_BRIGHTNESS, 80}));
    Access::status(m_objCtl) = SensorStatus::bSwitching;
    EXPECT_TRUE(m_objCtl.isKeyValSame({KEY_BRIGHTNESS, 50}));
    EXPECT_FALSE(m_objCtl.isKeyValSame({KEY_BRIGHTNESS, 80}));
    Access::lastScheme(m_objCtl) = 0xFFFFFFFF;  // the first switch after init
    EXPECT_FALSE(m_objCtl.isKeyValSame({KEY_BRIGHTNESS, 50}));
    EXPECT_FALSE(m_objCtl.isKeyValSame({KEY_GAMMA, 0}));
}

TEST_F(CacheTest, ReadAnswersFromTheCacheThenFromTheIsp) {
    iasim::setValue(0, KEY_BRIGHTNESS, 11);
    int nVal = 0;
    EXPECT_TRUE(m_objCtl.getParameter(KEY_BRIGHTNESS, nVal));
    EXPECT_EQ(50, nVal) << "a cached key never asks the ISP";
    iasim::setValue(0, KEY_GAMMA, 3);
    EXPECT_TRUE(m_objCtl.getParameter(KEY_GAMMA, nVal));
    EXPECT_EQ(3, nVal);
    ASSERT_EQ(1u, iasim::calls().size());
    EXPECT_EQ(KEY_GAMMA, iasim::calls()[0].cmd) << "the key id is the command id";
    EXPECT_EQ(IA_CMD_OPT_GET, iasim::calls()[0].option);
}

// An uncached key is read from the ISP whenever its command answers in the value word: a day/
// night threshold or time (whose record goes out only on a set) and the heater's one-byte
// flag, which leaves nothing of the caller's word behind. A record command is never read.
TEST_F(CacheTest, UncachedReadAsksTheIspWheneverTheAnswerFitsTheWord) {
    Access::setSchemes(m_objCtl, 4, {{KEY_BRIGHTNESS, 50}});
    const struct {
        int nKey;
        u32 nIsp;
        bool bRead;
        int nValue;  // what the caller gets, from -1
    } cases[] = {
        {KEY_DTN_THR, 35, true, 35},
        {KEY_NTD_THR, 65, true, 65},
        {KEY_DN_SENSITIVITY, 4, true, 4},
        {KEY_DTN_H, 19, true, 19},
        {KEY_DTN_M, 45, true, 45},
        {KEY_NTD_H, 7, true, 7},
        {KEY_NTD_M, 15, true, 15},
        {IA_CMD_HEAT_STATUS, 1, true, 1},
        {IA_CMD_HEAT_STATUS, 0, true, 0},
        {IA_CMD_SENSOR_CHECK, 3, false, -1},
        {IA_CMD_DYNAMIC_PARAMS_CMDS_GET, 3, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nKey);
        iasim::setValue(0, c.nKey, c.nIsp);
        iasim::clearCalls();
        int nVal = -1;
        captured([&] { EXPECT_EQ(c.bRead, m_objCtl.getParameter(c.nKey, nVal)); });
        EXPECT_EQ(c.nValue, nVal);
        ASSERT_EQ(c.bRead ? 1u : 0u, iasim::calls().size());
        if (c.bRead) {
            EXPECT_EQ(c.nKey, iasim::calls()[0].cmd);
            EXPECT_EQ(IA_CMD_OPT_GET, iasim::calls()[0].option);
        }
    }
    std::string strAnswer;
    captured([&] { m_objCtl.getParameters("(145,149,1606,2816)", strAnswer); });
    EXPECT_EQ("(145,35)(149,19)(1606,0)", strAnswer) << "the list text reads them alike";
}

TEST_F(CacheTest, InfraredKeysMissingFromTheSchemeReadMinusOne) {
    Access::setSchemes(m_objCtl, 4, {{KEY_BRIGHTNESS, 50}});
    for (int nKey : {160, 161, 163, 165, 167}) {
        int nVal = 0;
        EXPECT_TRUE(m_objCtl.getParameter(nKey, nVal));
        EXPECT_EQ(-1, nVal) << nKey;
    }
    EXPECT_TRUE(iasim::calls().empty());
}

TEST_F(CacheTest, FailedIspReadIsReportedAndLensLockAnswersWithoutIt) {
    iasim::setStatus(KEY_GAMMA, IA_CMD_OPT_GET, -1);
    int nVal = 0;
    std::string strOut = captured([&] { EXPECT_FALSE(m_objCtl.getParameter(KEY_GAMMA, nVal)); });
    // Verbatim on purpose: field logs and the tools that read them search these texts as the
    // library prints them, expression and spacing included; a change here is a change for them.
    EXPECT_THAT(
        strOut,
        HasSubstr(
            "SNS_SUCCESS == doIaCmd(p_nKey, IA_CMD_OPT_GET, &p_nVal)   ~~~Assertion failed."));
    EXPECT_THAT(strOut, HasSubstr("get key(2528) val from 2a err\033[0m"));

    Access::lens(m_objCtl).setLockZoomFocusEnable(true);
    nVal = 77;
    EXPECT_TRUE(m_objCtl.getParameter(KEY_AUTO_FOCUS_NEAR_LIMIT, nVal));
    EXPECT_EQ(77, nVal);
}

TEST_F(CacheTest, NothingIsFoundBeforeTheFirstSwitchOrWithoutArrays) {
    setCurrent(0xFFFFFFFF);
    int nVal = 0;
    iasim::setValue(0, KEY_BRIGHTNESS, 9);
    EXPECT_TRUE(m_objCtl.getParameter(KEY_BRIGHTNESS, nVal));
    EXPECT_EQ(9, nVal);
    EXPECT_TRUE(m_objCtl.getParameter(KEY_IR_MODE, nVal));
    EXPECT_EQ(-1, nVal);
    ISensorController objFresh;
    u32 nCached = 5;
    EXPECT_EQ(-1, objFresh.getKeyValFromCache(0, KEY_BRIGHTNESS, nCached));
    EXPECT_EQ(-1, objFresh.setKeyValToCache(0, KEY_BRIGHTNESS, 1, true));
}

// The cache members are called from inside running operations (a handler, a video module's
// notification on another thread): they must answer while a batch is held inside the ISP.
TEST_F(CacheTest, CacheCallsAnswerWhileABatchIsHeldInsideTheIsp) {
    iasim::holdCalls(KEY_BRIGHTNESS);
    std::thread objHost([&] { m_objCtl.setParameter(KEY_BRIGHTNESS, 61, true); });
    while (iasim::heldCalls() == 0)
        std::this_thread::yield();
    std::future<bool> objAnswer = std::async(std::launch::async, [&] {
        u32 nVal = 0;
        return m_objCtl.getKeyValFromCache(0, KEY_CONTRAST, nVal) == 7 && nVal == 60 &&
               m_objCtl.setKeyValToCache(1, KEY_CONTRAST, 61, false) == 7 &&
               m_objCtl.isKeyValSame(KeyVal{KEY_CONTRAST, 60});
    });
    bool bAnswered = objAnswer.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    iasim::releaseCalls();
    objHost.join();
    EXPECT_TRUE(bAnswered) << "a cache call waited for the batch";
    EXPECT_TRUE(objAnswer.get());
    EXPECT_EQ(61u, cached(0, KEY_BRIGHTNESS));
}

}  // namespace
