// SPDX-License-Identifier: Apache-2.0
// The UI accessors: the style document built on each request, the wait for a busy video module
// and the per-device common and language file names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "Captured.h"
#include "ControllerFixture.h"
#include "ZqSim.h"

namespace {

using testing::HasSubstr;
using testing::Not;

using UiFileTest = ControllerFixture;

// Each request rebuilds the style from szUIStyle, so two calls return equal text. The test expects
// the 2368 item to be kept and the 10 item to be dropped, and 2368 to go as well once
// setShowWDRFalg(false) is called.
TEST_F(UiFileTest, StyleIsBuiltOnEachRequestAndFollowsTheWdrFlag) {
    Access::sysConf(m_objCtl).szUIStyle =
        strdup("<S><T key=\"t\"><I id=\"2368\" value=\"1\"/><I id=\"10\" value=\"0\"/></T></S>");
    std::string strFirst = m_objCtl.getUIStyleFile();
    EXPECT_EQ(strFirst, m_objCtl.getUIStyleFile());
    EXPECT_THAT(strFirst, HasSubstr("id=\"2368\""));
    EXPECT_THAT(strFirst, Not(HasSubstr("id=\"10\"")));
    m_objCtl.setShowWDRFalg(false);
    bool bShown = true;
    EXPECT_TRUE(m_objCtl.getShowWDRFalg(bShown));
    EXPECT_FALSE(bShown);
    EXPECT_THAT(m_objCtl.getUIStyleFile(), Not(HasSubstr("id=\"2368\"")));
    // The three getUIStyleFile calls above each ask the idle module once, giving 3.
    EXPECT_EQ(3, m_objVideo.busyQueries()) << "an idle module is asked once per request";
}

// With -1 the module answers busy every time, and one request gives up after 30 queries. With 2 it
// answers busy twice, then idle, so that request adds 3 queries and the total is 30 + 3 = 33.
TEST_F(UiFileTest, BusyVideoModuleIsWaitedForAtMost30Times) {
    zqsim::setTimeScale(0.001);
    m_objVideo.setBusyAnswers(-1);
    captured([&] { m_objCtl.getUIStyleFile(); });
    EXPECT_EQ(30, m_objVideo.busyQueries());
    m_objVideo.setBusyAnswers(2);
    captured([&] { m_objCtl.getUIStyleFile(); });
    EXPECT_EQ(33, m_objVideo.busyQueries()) << "two busy answers, then idle";
}

// With no list, both lookups give "". A record with a null language name also gives "". An id with
// no matching record falls back to record 0.
TEST_F(UiFileTest, UiFileNamesComeFromTheListOrAreEmpty) {
    EXPECT_EQ("", m_objCtl.getUICommonFile(3));
    EXPECT_EQ("", m_objCtl.getUILanguageFile(3));
    SysConfig& stConf = Access::sysConf(m_objCtl);
    stConf.pstUIFiles = static_cast<UIFileInfo*>(calloc(2, sizeof(UIFileInfo)));
    stConf.nUIFileSum = 2;
    stConf.pstUIFiles[0] = {1, {}, strdup("en.lang"), strdup("common1.js")};
    stConf.pstUIFiles[1] = {3, {}, nullptr, strdup("common3.js")};
    EXPECT_EQ("common3.js", m_objCtl.getUICommonFile(3));
    EXPECT_EQ("", m_objCtl.getUILanguageFile(3));
    EXPECT_EQ("en.lang", m_objCtl.getUILanguageFile(9)) << "no match: the first record";
}

}  // namespace
