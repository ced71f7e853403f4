// SPDX-License-Identifier: Apache-2.0
// The parameter range query: which commands it answers, the default and permitted values the
// ISP lists, and a locked lens.
#include <gtest/gtest.h>

#include <algorithm>

#include "Captured.h"
#include "ControllerFixture.h"

namespace {

// Each test starts with an empty table of ISP dynamic ranges, so only the ranges the test sets are
// listed.
class RangeTest : public ControllerFixture {
  protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        iasim::clearDynamic();
    }
    static iasim::Range range(int p_nType, int p_nDefault, std::vector<int> p_vecItems) {
        iasim::Range r;
        r.param_type = p_nType;
        r.default_val = p_nDefault;
        r.items = p_vecItems;
        return r;
    }
    // Runs the query under capture and keeps its printed output in m_strOut for the checks that
    // follow.
    bool query(int p_nCmd, int& p_nDefault, std::string& p_strRange) {
        bool bRet = false;
        m_strOut =
            captured([&] { bRet = m_objCtl.getSensorParamRange(p_nCmd, p_nDefault, p_strRange); });
        return bRet;
    }
    std::string m_strOut;
};

TEST_F(RangeTest, ListedShutterGivesItsDefaultAndPermittedValues) {
    // Type 0 is a list: the default is 200, and the items are joined by single spaces.
    iasim::setDynamic(49, range(0, 200, {100, 200, 400, 800}));
    int nDefault = -1;
    std::string strRange;
    EXPECT_TRUE(query(49, nDefault, strRange));
    EXPECT_EQ(200, nDefault);
    EXPECT_EQ("100 200 400 800", strRange);
    EXPECT_EQ("cmd=49 DefaltParam=200 strParamRange=100 200 400 800\n", m_strOut);
    // The permitted values are appended to the text, not written over it: "x" becomes "x100 200
    // 400 800".
    strRange = "x";
    EXPECT_TRUE(query(49, nDefault, strRange));
    EXPECT_EQ("x100 200 400 800", strRange);
}

TEST_F(RangeTest, OnlySevenCommandsAreAnsweredAndOnlyListsFillTheText) {
    iasim::setDynamic(34, range(0, 1, {1}));
    iasim::setDynamic(50, range(1, 9, {1, 2}));
    int nDefault = -1;
    std::string strRange = "keep";
    // Command 34 is listed but is not answered, and 56 is not listed; both return false.
    EXPECT_FALSE(query(34, nDefault, strRange)) << "listed by the ISP but not a range command";
    EXPECT_FALSE(query(56, nDefault, strRange)) << "a range command the ISP does not list";
    // A type 1 range answers true but leaves the default and the text as they were and prints
    // nothing.
    EXPECT_TRUE(query(50, nDefault, strRange));
    EXPECT_EQ(-1, nDefault);
    EXPECT_EQ("keep", strRange);
    EXPECT_EQ("", m_strOut);
}

TEST_F(RangeTest, LockedLensAnswersTheNearLimitWithAnEmptyList) {
    // Once the lens is locked, the answer is a default of 0 and an empty list, whatever the ISP
    // lists.
    iasim::setDynamic(1537, range(0, 3, {1, 2, 3}));
    Access::lens(m_objCtl).setLockZoomFocusEnable(true);
    int nDefault = -1;
    std::string strRange;
    EXPECT_TRUE(query(1537, nDefault, strRange));
    EXPECT_EQ(0, nDefault);
    EXPECT_EQ("", strRange);
    EXPECT_EQ("cmd=1537 DefaltParam=0 strParamRange=\n", m_strOut);
}

TEST_F(RangeTest, OverclaimedCountsStayWithinTheRecords) {
    std::vector<int> vecItems;
    for (int i = 0; i < 64; ++i)
        vecItems.push_back(i);
    iasim::setDynamic(49, range(0, 0, vecItems));
    // Claimed counts of 500 over only 64 items still give exactly 64 values (spaces plus one).
    iasim::setClaimedCounts(500, 500);
    int nDefault = -1;
    std::string strRange;
    EXPECT_TRUE(query(49, nDefault, strRange));
    EXPECT_EQ(64u, std::count(strRange.begin(), strRange.end(), ' ') + 1u);
}

}  // namespace
