// SPDX-License-Identifier: Apache-2.0
// Dispatch to the ISP and the gates in front of it: lens lock, busy bits, auto-focus-once,
// the shutter one-shot, the debug forwarder and the cross-channel request.
#include <gtest/gtest.h>

#include "ControllerAccess.h"
#include "IaSim.h"
#include "RecordingVideoModule.h"
#include "TestRoot.h"
#include "internal/IspQuery.h"

namespace {

// Calls the dispatch handlers directly on a controller built for each test, and counts what
// reaches the simulated ISP.
class DispatchTest : public LuxtuneTest {
  protected:
    size_t ispCalls() { return iasim::calls().size(); }
    // Calls any handler through a member pointer as a set, passing the address of the by-value
    // p_nValue, so whatever the handler writes back is discarded.
    int send(KeyCmdHandler p_pfn, u32 p_nCmd, u32 p_nValue) {
        return (m_objCtl.*p_pfn)(p_nCmd, IA_CMD_OPT_SET, &p_nValue);
    }

    ISensorController m_objCtl;
};

// With the lens locked, commands 1536, 1554 and 1616 are held back for both set and get, yet still
// return 0, while their neighbours 1535 and 1617 reach the ISP on both calls.
TEST_F(DispatchTest, LensLockHoldsBackExactlyTheLensCommands) {
    Access::lens(m_objCtl).setLockZoomFocusEnable(true);
    const struct {
        u32 nCmd;
        bool bReaches;
    } cases[] = {{1535, true}, {1536, false}, {1554, false}, {1616, false}, {1617, true}};
    for (const auto& c : cases) {
        iasim::clearCalls();
        u32 nValue = 123;
        for (u32 nOption : {IA_CMD_OPT_SET, IA_CMD_OPT_GET}) {
            EXPECT_EQ(0, m_objCtl.doIaCmd(c.nCmd, nOption, &nValue));
        }
        EXPECT_EQ(c.bReaches ? 2u : 0u, ispCalls()) << c.nCmd;
        if (!c.bReaches) {
            EXPECT_EQ(123u, nValue) << "a locked read writes nothing";
        }
    }
    // Once the lock is cleared, a command that was held back goes through.
    Access::lens(m_objCtl).setLockZoomFocusEnable(false);
    iasim::clearCalls();
    EXPECT_EQ(0, send(&ISensorController::doIaCmd, 1554, 1));
    EXPECT_EQ(1u, ispCalls());
}

// Channel 2 goes to ISP channel 1, and the ISP's status of -5 is returned unchanged.
TEST_F(DispatchTest, IspChannelIsCameraMinusOneAndStatusPassesThrough) {
    m_objCtl.setChannelID(2);
    iasim::setStatus(34, IA_CMD_OPT_SET, -5);
    EXPECT_EQ(-5, send(&ISensorController::doIaCmd, 34, 50));
    ASSERT_EQ(1u, ispCalls());
    EXPECT_EQ(1, iasim::calls()[0].channel);
    EXPECT_EQ(50u, iasim::calls()[0].value);
}

// The initialized and uninitializing bits do not block user actions; initializing, resetting,
// reloading and switching drop them, and the call still returns 0.
TEST_F(DispatchTest, UserActionsAreDroppedWhileAnyBusyBitIsSet) {
    const struct {
        u32 nBits;
        bool bReaches;
    } cases[] = {{0, true},
                 {SensorStatus::bInitialized, true},
                 {SensorStatus::bUninitializing, true},
                 {SensorStatus::bInitializing, false},
                 {SensorStatus::bResetting, false},
                 {SensorStatus::bReloading, false},
                 {SensorStatus::bSwitching, false}};
    for (const auto& c : cases) {
        Access::status(m_objCtl) = c.nBits;
        iasim::clearCalls();
        EXPECT_EQ(0, send(&ISensorController::doIaCmd_User, KEY_ZOOM_IN, 1));
        EXPECT_EQ(c.bReaches ? 1u : 0u, ispCalls()) << c.nBits;
    }
}

// With a lens, value 1 always passes and value 0 passes only on the thermal channel; without a
// lens nothing passes.
TEST_F(DispatchTest, AutoFocusOnceNeedsALensAndAValueOrTheThermalChannel) {
    const struct {
        bool bLens;
        bool bThermal;
        u32 nValue;
        bool bReaches;
    } cases[] = {{true, false, 0, false}, {true, true, 0, true},    {true, false, 1, true},
                 {true, true, 1, true},   {false, false, 1, false}, {false, true, 0, false}};
    for (const auto& c : cases) {
        Access::hasLens(m_objCtl) = c.bLens;
        Access::thermal(m_objCtl) = c.bThermal;
        iasim::clearCalls();
        EXPECT_EQ(0, send(&ISensorController::doIaCmd_User, KEY_AUTO_FOCUS_ONCE, c.nValue));
        EXPECT_EQ(c.bReaches ? 1u : 0u, ispCalls()) << c.bLens << c.bThermal << c.nValue;
    }
}

// shutterOnce lets one shutter command through while initializing and drops the next; once
// initialized, commands pass again.
TEST_F(DispatchTest, ShutterCommandPassesOnceAfterUinitWhileBusy) {
    Access::status(m_objCtl) = SensorStatus::bInitializing;
    Access::shutterOnce(m_objCtl) = true;  // as uinit leaves it
    EXPECT_EQ(0, send(&ISensorController::doIaCmdShutter, KEY_SHUTTER_ADJUST, 1));
    EXPECT_EQ(0, send(&ISensorController::doIaCmdShutter, KEY_SHUTTER_ADJUST, 1));
    EXPECT_EQ(1u, ispCalls());
    Access::status(m_objCtl) = SensorStatus::bInitialized;
    EXPECT_EQ(0, send(&ISensorController::doIaCmdShutter, KEY_SHUTTER_ADJUST, 1));
    EXPECT_EQ(2u, ispCalls());
}

// Without a module, the test parameter is dropped and the call returns 0. With a module it is
// notified as key 191 with its value, the module's -3 status is not returned, and the ISP is never
// called.
TEST_F(DispatchTest, TestParametersGoToTheVideoModuleOnly) {
    EXPECT_EQ(0, send(&ISensorController::test_debugParam, KEY_TEST_PARAM2, 9));  // no module
    RecordingVideoModule objVideo;
    objVideo.setNotifyStatus(-1, -3);
    m_objCtl.setVideoStreamModule(&objVideo);
    EXPECT_EQ(0, send(&ISensorController::test_debugParam, KEY_TEST_PARAM2, 9));
    ASSERT_EQ(1u, objVideo.notifications().size());
    EXPECT_EQ(191, objVideo.notifications()[0].key);
    EXPECT_EQ(9, objVideo.notifications()[0].value);
    EXPECT_EQ(0u, ispCalls());
}

TEST_F(DispatchTest, SyncRequestPostsCameraOneOnlyForItsOwnCommand) {
    // KEY_MIXSTREAM_TYPE leaves both request slots at -1; they are static, so every controller
    // shares them.
    EXPECT_EQ(0, send(&ISensorController::doIoCrtl, KEY_MIXSTREAM_TYPE, 1));
    EXPECT_EQ(-1, ISensorController::m_nChanneldDosomething.load());
    EXPECT_EQ(-1, ISensorController::m_nPassKeycmd.load());
    m_objCtl.setChannelID(2);
    // On channel 2 the sync command posts channel 1 and command 8104 to the shared slots instead
    // of calling the ISP, and it needs no data pointer.
    EXPECT_EQ(0,
              m_objCtl.doIoCrtl(KEY_MIXSTREAM_THERMAL_TO_VISION_SYNC_FOV, IA_CMD_OPT_SET, nullptr));
    EXPECT_EQ(1, ISensorController::m_nChanneldDosomething.load());
    EXPECT_EQ(8104, ISensorController::m_nPassKeycmd.load());
    EXPECT_EQ(0u, ispCalls());
}

// What each call carries through its data pointer, and whether a key's own value word may be
// handed to it: a value word, or a narrower value at its start, may; a record may not.
TEST(CommandData, SizeAndValueWordFollowTheCommandAndTheOption) {
    const struct {
        int nCmd;
        int nOption;
        unsigned nSize;
        bool bValueWord;
    } cases[] = {
        {34, IA_CMD_OPT_SET, 4, true},
        {34, IA_CMD_OPT_GET, 4, true},
        {34, IA_CMD_OPT_CORRECT_PARAM, 4, true},
        {34, IA_CMD_OPT_GET_PARAM_RNAGE, sizeof(ia_dynamic_params_attr_st), false},
        // The day/night thresholds and times carry their record only when set.
        {145, IA_CMD_OPT_SET, sizeof(dn_thr_st), false},
        {146, IA_CMD_OPT_SET, sizeof(dn_thr_st), false},
        {154, IA_CMD_OPT_SET, sizeof(dn_thr_st), false},
        {145, IA_CMD_OPT_GET, 4, true},
        {146, IA_CMD_OPT_CORRECT_PARAM, 4, true},
        {154, IA_CMD_OPT_GET, 4, true},
        {154, IA_CMD_OPT_CORRECT_PARAM, 4, true},
        {149, IA_CMD_OPT_SET, sizeof(dn_time_st), false},
        {152, IA_CMD_OPT_SET, sizeof(dn_time_st), false},
        {149, IA_CMD_OPT_GET, 4, true},
        {150, IA_CMD_OPT_CORRECT_PARAM, 4, true},
        {151, IA_CMD_OPT_GET, 4, true},
        {152, IA_CMD_OPT_CORRECT_PARAM, 4, true},
        {145, IA_CMD_OPT_GET_PARAM_RNAGE, sizeof(ia_dynamic_params_attr_st), false},
        {145, IA_CMD_OPT_GET_EXEC_STATUS, 4, true},
        {153, IA_CMD_OPT_GET, 4, true},
        // The heater's flag is one byte: it fits at the start of the word.
        {IA_CMD_HEAT_STATUS, IA_CMD_OPT_SET, 1, true},
        {IA_CMD_HEAT_STATUS, IA_CMD_OPT_GET, 1, true},
        {IA_CMD_HEAT_STATUS, IA_CMD_OPT_CORRECT_PARAM, 1, true},
        // Records, and the host's own record of unknown size.
        {IA_CMD_DYNAMIC_PARAMS_CMDS_GET, IA_CMD_OPT_GET, sizeof(dnaCmdList), false},
        {IA_CMD_CAMERA_VERSION, IA_CMD_OPT_GET, IA_CAMERA_VERSION_LEN, false},
        {IA_CMD_SENSOR_CHECK, IA_CMD_OPT_SET, sizeof(ia_sensor_check_st), false},
        {IA_CMD_SENSOR_CHECK, IA_CMD_OPT_GET, sizeof(ia_sensor_check_st), false},
        {IA_CMD_IR_LED_INFO, IA_CMD_OPT_SET, 0, false},
    };
    // Each case checks both the data size and whether the key's own value word may be handed over.
    for (const auto& c : cases) {
        SCOPED_TRACE("command " + std::to_string(c.nCmd) + " option " + std::to_string(c.nOption));
        EXPECT_EQ(c.nSize, ia_cmd_data_size(c.nCmd, c.nOption));
        EXPECT_EQ(c.bValueWord, luxtune::carriesValueWord(static_cast<u32>(c.nCmd), c.nOption));
    }
    // A one-byte answer keeps only the low byte, so 0x12AB gives 0xAB; a four-byte answer keeps
    // the whole word.
    EXPECT_EQ(0xABu, luxtune::answeredValue(0x12AB, 1)) << "a one-byte answer is that byte";
    EXPECT_EQ(0x12ABu, luxtune::answeredValue(0x12AB, 4));
}

}  // namespace
