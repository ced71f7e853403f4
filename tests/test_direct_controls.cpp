// SPDX-License-Identifier: Apache-2.0
// Direct controls: lens, iris, zoom ratio, shutter list, lights, and the cache-backed switches.
#include <gtest/gtest.h>

#include "Captured.h"
#include "ControllerFixture.h"

namespace {

// Fixture helpers for ISP-backed value lists and for running calls whose printed output is not
// checked.
class DirectTest : public ControllerFixture {
  protected:
    // Installs p_vecItems as the ISP's range list for KEY_MAX_SHUTTER with p_nCurrent as its
    // current value. It then clears the recorded calls, so ispSets() shows only what the next step
    // sends.
    void setShutters(std::vector<int> p_vecItems, int p_nCurrent) {
        iasim::clearDynamic();
        iasim::Range r;
        r.items = p_vecItems;
        iasim::setDynamic(KEY_MAX_SHUTTER, r);
        iasim::setValue(0, KEY_MAX_SHUTTER, static_cast<u32>(p_nCurrent));
        iasim::clearCalls();
    }
    template <typename F>
    auto quietly(F p_fn) {
        // Runs p_fn inside a capture so that its printing stays out of the test log, and returns
        // its result; r is value-initialized, so the result type must be default-constructible and
        // assignable.
        decltype(p_fn()) r{};
        captured([&] { r = p_fn(); });
        return r;
    }
};

// Traced from the table: 16384 is ratio 1000, 20480 (halfway to 24576) gives 1500, and 16385
// already reads 1001. Positions under 16384 read 1000, 31424 reads 16000, and 31425 leaves the
// caller's -7 untouched while the call still succeeds.
TEST_F(DirectTest, ZoomRatioInterpolatesBetweenWholeRatios) {
    const struct {
        u32 nPosition;
        int nRatio;
    } cases[] = {{16384, 1000}, {16385, 1001},  {20480, 1500}, {24576, 2000}, {27264, 3000},
                 {28000, 3523}, {31424, 16000}, {31425, -7},   {100, 1000}};
    for (const auto& c : cases) {
        iasim::setValue(0, KEY_MZ_POSITION, c.nPosition);
        int nPosition = 0, nRatio = -7;
        EXPECT_TRUE(m_objCtl.getZoomValue(nPosition, nRatio));
        EXPECT_EQ(static_cast<int>(c.nPosition), nPosition);
        EXPECT_EQ(c.nRatio, nRatio) << c.nPosition;
    }
    // Without a lens the position reads 0 and the ratio is left as the caller passed it.
    Access::hasLens(m_objCtl) = false;
    int nPosition = 5, nRatio = 9;
    EXPECT_TRUE(m_objCtl.getZoomValue(nPosition, nRatio));
    EXPECT_EQ(0, nPosition);
    EXPECT_EQ(9, nRatio);
}

// Arguments under 256 are sent as 256, 25600 and smaller in-range codes such as 0x0506 pass
// unchanged, and anything above 25600 is sent as 0x100000. Each iris set is preceded by an
// exposure-mode set of 3.
TEST_F(DirectTest, IrisCodesAreBoundedToTheLensRange) {
    const struct {
        int nArg;
        u32 nSent;
    } cases[] = {{0, 256}, {255, 256}, {25600, 25600}, {25601, 0x100000}, {0x0506, 0x0506}};
    for (const auto& c : cases) {
        iasim::clearCalls();
        EXPECT_TRUE(m_objCtl.setIrisValue(c.nArg));
        EXPECT_EQ((Sets{{KEY_EXPOSE_MODE, 3}, {KEY_IRIS_POSITION, c.nSent}}), ispSets()) << c.nArg;
    }
    iasim::clearCalls();
    // A failing exposure-mode set stops irisUp before any iris command is sent.
    iasim::setStatus(KEY_EXPOSE_MODE, IA_CMD_OPT_SET, -1);
    EXPECT_FALSE(m_objCtl.irisUp());
    EXPECT_EQ((Sets{{KEY_EXPOSE_MODE, 3}}), ispSets());
    iasim::setStatus(KEY_EXPOSE_MODE, IA_CMD_OPT_SET, 0);
    iasim::clearCalls();
    EXPECT_TRUE(m_objCtl.irisDown());
    EXPECT_EQ((Sets{{KEY_EXPOSE_MODE, 3}, {84, 1}}), ispSets());
}

TEST_F(DirectTest, LensMovesAndLensLock) {
    // focusFar first sets auto-focus mode 1, then sends the far step.
    EXPECT_TRUE(m_objCtl.focusFar());
    EXPECT_EQ((Sets{{KEY_AUTO_FOCUS_MODE, 1}, {KEY_FOCUS_FAR, 1}}), ispSets());
    // While the lens is locked, zoom and focus-mode calls report success without reaching the ISP,
    // and nMode keeps its 42.
    Access::lens(m_objCtl).setLockZoomFocusEnable(true);
    iasim::clearCalls();
    int nMode = 42;
    EXPECT_TRUE(m_objCtl.setZoomValue(1000));
    EXPECT_TRUE(m_objCtl.getFocusMode(nMode));
    EXPECT_EQ(42, nMode);
    EXPECT_TRUE(iasim::calls().empty());
    SensorZoomFocusParam objParam;
    EXPECT_EQ(0, m_objCtl.getSensorZoomFocusParam(objParam));
    EXPECT_TRUE(objParam.getLockZoomFocusEnable());
    // Clearing the lock through the parameter record lets the next zoom reach the ISP.
    objParam.setLockZoomFocusEnable(false);
    EXPECT_EQ(0, m_objCtl.setSensorZoomFocusParam(objParam));
    EXPECT_TRUE(m_objCtl.setZoomValue(1000));
    EXPECT_EQ((Sets{{KEY_MZ_POSITION, 1000}}), ispSets());

    // Without a lens each lens call succeeds without any ISP call, and the focus value reads 0.
    Access::hasLens(m_objCtl) = false;
    iasim::clearCalls();
    int nFocus = 7;
    EXPECT_TRUE(m_objCtl.focusNear() && m_objCtl.setZoomValue(1) && m_objCtl.setPTZRunState(1) &&
                m_objCtl.setFocusValue(1) && m_objCtl.getFocusValue(nFocus));
    EXPECT_EQ(0, nFocus);
    EXPECT_TRUE(iasim::calls().empty());
}

TEST_F(DirectTest, ShutterStepsThroughTheIspsList) {
    // The current value 400 is index 2 of the list; up and down send its neighbours 800 and 200.
    setShutters({100, 200, 400, 800}, 400);
    int nIndex = -1;
    EXPECT_TRUE(quietly([&] { return m_objCtl.getShutterValue(nIndex); }));
    EXPECT_EQ(2, nIndex);
    iasim::clearCalls();
    EXPECT_TRUE(quietly([&] { return m_objCtl.shutterUp(); }));
    EXPECT_EQ((Sets{{KEY_MAX_SHUTTER, 800}}), ispSets());
    setShutters({100, 200, 400, 800}, 400);
    EXPECT_TRUE(quietly([&] { return m_objCtl.shutterDown(); }));
    EXPECT_EQ((Sets{{KEY_MAX_SHUTTER, 200}}), ispSets());
    setShutters({100, 200, 400, 800}, 800);
    // Even with another value in scheme 0's cache, stepping up from the last item, 800, sends 800
    // again.
    m_objCtl.setKeyValToCache(0, KEY_MAX_SHUTTER, 1, false);
    EXPECT_TRUE(quietly([&] { return m_objCtl.shutterUp(); }));
    EXPECT_EQ((Sets{{KEY_MAX_SHUTTER, 800}}), ispSets()) << "the last value stays";
    // Index 4 is one past the four items and -1 is below them, so both are refused.
    EXPECT_FALSE(quietly([&] { return m_objCtl.setShutterValue(4); }));
    EXPECT_FALSE(quietly([&] { return m_objCtl.setShutterValue(-1); }));
    EXPECT_TRUE(quietly([&] { return m_objCtl.setShutterValue(0); }));
    // A current value that is not in the list makes both the read and a step fail.
    setShutters({100, 200}, 300);
    EXPECT_FALSE(quietly([&] { return m_objCtl.getShutterValue(nIndex); }))
        << "current value not listed";
    EXPECT_FALSE(quietly([&] { return m_objCtl.shutterUp(); }));
    iasim::clearDynamic();
    EXPECT_FALSE(quietly([&] { return m_objCtl.setShutterValue(0); })) << "no list at all";
}

// With 31 items 10..310, the current 300 is found at index 29, but 310, the 31st item, lies
// outside the 30 that are taken.
TEST_F(DirectTest, ShutterListTakesAtMost30Values) {
    std::vector<int> vecItems;
    for (int i = 1; i <= 31; ++i)
        vecItems.push_back(i * 10);
    setShutters(vecItems, 300);
    int nIndex = -1;
    EXPECT_TRUE(quietly([&] { return m_objCtl.getShutterValue(nIndex); }));
    EXPECT_EQ(29, nIndex);
    iasim::setValue(0, KEY_MAX_SHUTTER, 310);
    EXPECT_FALSE(quietly([&] { return m_objCtl.getShutterValue(nIndex); }))
        << "the 31st value is cut off";
}

TEST_F(DirectTest, LightTypeAndTheInfraredWhiteInterlock) {
    // Types 4 and -1 are refused before any ISP call; type 3 is stored in scheme 0's cache.
    EXPECT_FALSE(m_objCtl.setLightType(4));
    EXPECT_FALSE(m_objCtl.setLightType(-1));
    EXPECT_TRUE(iasim::calls().empty());
    EXPECT_TRUE(m_objCtl.setLightType(3));
    EXPECT_EQ(3u, cached(0, KEY_LIGHT_TYPE));

    iasim::clearCalls();
    // Turning infrared on while the white light reads on first turns the white light off; turning
    // infrared off sends only that command.
    iasim::setValue(0, 168, 1);  // the white light is on
    EXPECT_TRUE(m_objCtl.setIRSwitch(1));
    EXPECT_EQ((Sets{{168, 0}, {KEY_IR_SWITCH, 1}}), ispSets());
    iasim::clearCalls();
    EXPECT_TRUE(m_objCtl.setIRSwitch(0));
    EXPECT_EQ((Sets{{KEY_IR_SWITCH, 0}}), ispSets());
    iasim::clearCalls();
    // The same interlock works the other way: white on while infrared is on turns infrared off
    // first, and if infrared cannot be read, the white switch fails.
    iasim::setValue(0, KEY_IR_SWITCH, 1);
    EXPECT_TRUE(m_objCtl.setWhiteSwitch(1));
    EXPECT_EQ((Sets{{KEY_IR_SWITCH, 0}, {168, 1}}), ispSets());
    iasim::setStatus(KEY_IR_SWITCH, IA_CMD_OPT_GET, -1);
    EXPECT_FALSE(m_objCtl.setWhiteSwitch(1)) << "the other light cannot be read";
}

TEST_F(DirectTest, CacheBackedSwitchesAndSingleCommands) {
    // The day/night mode is stored in scheme 0's cache and read back as 2.
    EXPECT_TRUE(m_objCtl.setDNMode(2));
    EXPECT_EQ(2u, cached(0, KEY_DN_MODE));
    int nRead = 0;
    EXPECT_TRUE(m_objCtl.getDNMode(nRead));
    EXPECT_EQ(2, nRead);
    // A failing ISP read makes getHLCStrength fail.
    iasim::setStatus(KEY_HLC_STRG, IA_CMD_OPT_GET, -1);
    captured([&] { EXPECT_FALSE(m_objCtl.getHLCStrength(nRead)); });

    iasim::clearCalls();
    // Setting the mirror also writes the scheme to sensor1_0.cfg, one KeyVal for each entry of the
    // sample scheme.
    EXPECT_TRUE(m_objCtl.setMirrorMode(1));
    std::string strFile = root().read("/mnt/mtd/code/config_file/sensor1_0.cfg");
    ASSERT_EQ(sampleScheme().size() * sizeof(KeyVal), strFile.size())
        << "the mirror is flushed to the scheme file";
    EXPECT_EQ(1u, cached(0, KEY_MIRROR));
    // An ISP answer of 0x100 reads as heating.
    iasim::setValue(0, IA_CMD_HEAT_STATUS, 0x100);
    bool bHeating = false;
    EXPECT_TRUE(m_objCtl.getHeatStatus(bHeating));
    EXPECT_TRUE(bHeating);
    // getCmdExecStatus hands back the ISP's execution status for the command asked about.
    iasim::setExecStatus(1569, 2);
    int nStatus = -1;
    EXPECT_TRUE(m_objCtl.getCmdExecStatus(1569, nStatus));
    EXPECT_EQ(2, nStatus);
    iasim::setVersionText("LT-ISP 2.3");
    std::string strVersion = "old";
    EXPECT_TRUE(m_objCtl.getCameraVerInf(strVersion));
    EXPECT_EQ("LT-ISP 2.3", strVersion);
    // A failed version read leaves the caller's string unchanged.
    iasim::setStatus(IA_CMD_CAMERA_VERSION, IA_CMD_OPT_GET, -1);
    EXPECT_FALSE(m_objCtl.getCameraVerInf(strVersion));
    EXPECT_EQ("LT-ISP 2.3", strVersion);
}

}  // namespace
