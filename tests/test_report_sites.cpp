// SPDX-License-Identifier: Apache-2.0
// Field engineers search the error log by function name: every report's location names the
// public function that reports, whichever helper inside it found the fault, for every kind.
// The location texts are compared verbatim on purpose: those searches depend on them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>

#include "Captured.h"
#include "DeviceFixture.h"
#include "ZqSim.h"

namespace {

using testing::HasSubstr;
using testing::Not;

// Creates the channel 1 controller lazily, on the first started() call, so a case can set ISP
// faults before or after init and have init's output fall inside its own capture.
class ReportSiteTest : public DeviceFixture {
  protected:
    // Channel 1 started (once), its output left to the caller's capture.
    ISensorController& started() {
        // Later calls reuse the same controller; the case loop resets m_pCtl to null for the next
        // case.
        if (!m_pCtl) {
            m_vecControllers.push_back(std::make_unique<ISensorController>());
            m_pCtl = m_vecControllers.back().get();
            m_pCtl->setChannelID(1);
            m_pCtl->setVideoStreamModule(&m_objVideo);
            m_pCtl->init(moduleFor(1));
        }
        return *m_pCtl;
    }
    ISensorController* m_pCtl = nullptr;
};

// Each case sets the debug level, runs its cause under capture, and checks both the expected
// location and that no helper's name appears.
TEST_F(ReportSiteTest, EachKindNamesThePublicFunction) {
    const struct {
        const char* szCase;
        const char* szLevel;  // the switch file's first line
        std::function<void()> fnCause;
        const char* szLocation;
    } cases[] = {
        {"key without row", "1", [this] { started().setParameter(7777, 1, true); },
         "[sensor assert] file:ISensorController fun:setParameters line:"},
        {"cache step past the scheme", "6", [this] { started().setParameter(7777, 2, true); },
         "[sensor dbg] file:ISensorController fun:setParameters line:"},
        {"failed handler", "6",
         [this] {
             // The controller starts first so the handler fault hits only setParameter, not init.
             started();
             iasim::setStatus(KEY_CONTRAST, IA_CMD_OPT_SET, -1);
             started().setParameter(KEY_CONTRAST, 3, true);
         },
         "[sensor err] file:ISensorController fun:setParameters line:"},
        {"version check", "4",
         [this] {
             // Without the version file, init reports at warn level from init.
             root().remove("/mnt/mtd/code/config_file/snsversion.cfg");
             started();
         },
         "[sensor warn] file:ISensorController fun:init line:"},
        {"dynamic commands during init", "1",
         [this] {
             // The failing dynamic command query is set before start, so init meets it.
             iasim::setStatus(IA_CMD_DYNAMIC_PARAMS_CMDS_GET, IA_CMD_OPT_GET, -1);
             started();
         },
         "[sensor assert] file:SensorFile fun:getDnaStyle line:"},
        {"range of a dynamic command", "1",
         [this] {
             // The range fault is set after init so that only getUIStyleFile meets it.
             started();
             iasim::setStatus(-1, IA_CMD_OPT_GET_PARAM_RNAGE, -1);
             started().getUIStyleFile();
         },
         "[sensor assert] file:SensorFile fun:getDnaStyle line:"},
        {"choice pruned", "6", [this] { started().getUIStyleFile(); },
         "[sensor dbg] file:SensorFile fun:doDnaStyle line:"},
        {"diversity attribute", "6", [this] { started(); },
         "[sensor dbg] file:SensorFile fun:mergeStyle line:"},
        {"merged style printed", "7", [this] { started(); },
         "[sensor info] file:SensorFile fun:mergeStyle line:"},
        {"merged style unreadable", "1",
         [this] {
             // A directory at the merged style's path makes that file unreadable at start.
             mkdir(root().host("/tmp/merge_style_ch1.xml").c_str(), 0755);
             started();
         },
         "[sensor assert] file:SensorFile fun:mergeStyle line:"},
        {"device type", "1",
         [this] {
             root().writeMachineInfo(2);
             started();
         },
         "[sensor assert] file:sensor fun:initSysConf line:"},
        {"save not committed", "1",
         [this] {
             // The start creates the scheme files first; then scheme 0 is replaced by a directory
             // so that flush cannot commit its save.
             started();
             std::string strFile = schemeFile(1, 0);
             root().remove(strFile);
             mkdir(root().host(strFile).c_str(), 0755);  // the rename over it fails
             started().flush();
         },
         "[sensor assert] file:SensorFile fun:keyValToFile line:"},
    };
    // Each case runs on a fresh fixture, since the teardown at the end of the loop discards what
    // the case changed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szCase);
        root().writeDebugSwitch(std::string(c.szLevel) + "\n");
        std::string strOut = captured([&] { c.fnCause(); });
        EXPECT_THAT(strOut, HasSubstr(c.szLocation));
        // None of these names may appear in any case's output, whichever level it printed at.
        for (const char* szHelper : {"fun:dispatchRecord",    "fun:exceedsIrPower",
                                     "fun:cacheRecord",       "fun:checkVersion",
                                     "fun:buildSchemeArrays", "fun:startRunning",
                                     "fun:startScheduler",    "fun:queryRange",
                                     "fun:selectScheme",      "fun:buildDnaStyle",
                                     "fun:adaptToIsp",        "fun:storeMerged",
                                     "fun:applyBlock",        "fun:selectingAttribute",
                                     "fun:readDeviceType",    "fun:selectByDayNight",
                                     "fun:selectByTime",      "fun:selectMixed",
                                     "fun:commitReported",    "fun:operator()",
                                     "fun:readSchemeFile",    "fun:loadSchemeFiles",
                                     "fun:tearDown"}) {
            EXPECT_THAT(strOut, Not(HasSubstr(szHelper))) << szHelper;
        }
        // The ISP simulation and file faults are cleared and the controller stopped before the
        // fixture is rebuilt for the next case.
        iasim::reset();
        zqsim::clearFileFaults();
        if (m_pCtl) m_pCtl->uinit();
        m_pCtl = nullptr;
        TearDown();
        SetUp();
    }
}

}  // namespace
