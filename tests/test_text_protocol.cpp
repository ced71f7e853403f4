// SPDX-License-Identifier: Apache-2.0
// The host's text forms: the pair text decoded and printed, the list text of key ids, and the
// text forms of setParameters and getParameters.
#include <gtest/gtest.h>

#include "Captured.h"
#include "ControllerFixture.h"
#include "SensorKeyVal.h"

namespace {

using testing::HasSubstr;
using testing::StartsWith;

using Pairs = std::vector<std::pair<u32, u32>>;

Pairs decode(const std::string& p_strText) {
    std::vector<KeyVal> vecArr(p_strText.size() + 1);  // each group ends at a ")" of its own
    unsigned int nCount = 99;
    keyval_str2st(p_strText, vecArr.data(), &nCount);
    Pairs vec;
    for (unsigned int i = 0; i < nCount; ++i)
        vec.push_back({vecArr[i].key, vecArr[i].value});
    return vec;
}

TEST(PairTextTest, DecodingFollowsTheBracketsAndKeepsHolders) {
    const struct {
        const char* szText;
        Pairs records;
    } cases[] = {{"(34,50),(2337,128)", {{34, 50}, {2337, 128}}},
                 {"(34,-1)", {{34, 0xFFFFFFFF}}},
                 {"(5)(6,7)", {{5, 0}, {6, 7}}},
                 {"(1,2))(3,4)", {{1, 2}, {1, 2}, {3, 4}}},
                 {"(1,2)) (3,4)", {{1, 2}, {3, 4}, {3, 4}}},
                 {"x(34, 50)y( -2 ,+3)z", {{34, 50}, {0xFFFFFFFE, 50}}},
                 {"(8,9)(", {{8, 9}}},
                 {"(a,b)", {{0, 0}}},
                 // Bytes above 127 are never white space or digits, whatever the sign of char.
                 {"(\xe9"
                  "34,50)(34,\xa0"
                  "51)",
                  {{0, 0}, {34, 0}}},
                 {"abc", {}},
                 {"", {}}};
    for (const auto& c : cases)
        EXPECT_EQ(c.records, decode(c.szText)) << c.szText;
}

TEST(PairTextTest, StrayClosingBracketsReadFromTheNextOpeningOne) {
    // A ")" in front of the next "(" is a group of its own: empty (the holders repeat) when it
    // stands directly before that "(", otherwise read from that "(" to the end of the text.
    const struct {
        std::string strText;
        Pairs records;
    } cases[] = {{"(1,2)))(7)", {{1, 2}, {7, 2}, {7, 2}, {7, 2}}},
                 {")a(1,2)b)c(3)", {{1, 2}, {1, 2}, {3, 2}, {3, 2}}},
                 {")x)(3,4)y)(5", {{3, 4}, {3, 4}, {3, 4}, {3, 4}}},
                 {"(1,2)) )(4", {{1, 2}, {4, 2}, {4, 2}}},
                 {") ( 1 , 2 )", {{1, 0}, {1, 0}}},
                 {"))(9123456789012", {{946252308, 0}, {946252308, 0}}},
                 {std::string(")(1\0,2)", 7), {{0, 0}, {1, 0}}},
                 {"x))(6,", {{6, 0}, {6, 0}}},
                 {")))(", {}},
                 {"(4,5)))", {{4, 5}}}};
    for (const auto& c : cases)
        EXPECT_EQ(c.records, decode(c.strText)) << c.strText;

    // Thousands of strays in front of one far group, as a hostile host could send them.
    Pairs expected(5001, {1, 2});
    expected.push_back({3, 4});
    EXPECT_EQ(expected, decode(std::string(5000, ')') + "(1,2)(3,4)"));
}

TEST(PairTextTest, PrintingAppendsSignedGroups) {
    KeyVal stArr[] = {{34, 50}, {2337, 128}, {34, 0xFFFFFFFF}};
    std::string strText = "x";
    keyval_st2str(strText, stArr, 0);
    EXPECT_EQ("x", strText);
    keyval_st2str(strText, stArr, 3);
    EXPECT_EQ("x(34,50)(2337,128)(34,-1)", strText);
}

TEST(PairTextTest, BoundedDecodingRefusesTooManyGroups) {
    KeyVal stArr[2] = {{7, 7}, {7, 7}};
    unsigned int nCount = 5;
    EXPECT_FALSE(keyval_str2st("(1,1)(2,2)(3,3)", stArr, &nCount, 2));
    EXPECT_EQ(0u, nCount);
    EXPECT_TRUE(keyval_str2st("(1,1)(2,2)", stArr, &nCount, 2));
    EXPECT_EQ(2u, nCount);
}

using TextProtocolTest = ControllerFixture;

TEST_F(TextProtocolTest, MalformedListTextsAreRefusedAndLeaveTheAnswer) {
    for (const char* szIds : {"", "(34", "34)", "(34))", "()", " (34)"}) {
        std::string strAnswer = "keep";
        std::string strOut =
            captured([&] { EXPECT_FALSE(m_objCtl.getParameters(szIds, strAnswer)) << szIds; });
        EXPECT_EQ("keep", strAnswer);
        EXPECT_THAT(strOut, StartsWith("ISensorController"));
        EXPECT_THAT(strOut,
                    HasSubstr(std::string(" getParameters fail p_strIds = ") + szIds + " \n"));
    }
}

TEST_F(TextProtocolTest, ListedKeysAreAnsweredInOrderAndUnreadableOnesLeftOut) {
    std::string strAnswer = "old";
    std::string strOut = captured([&] {
        EXPECT_TRUE(m_objCtl.getParameters("(34,2337)", strAnswer));
        EXPECT_EQ("(34,50)(2337,128)", strAnswer);
        iasim::setStatus(7, IA_CMD_OPT_GET, -1);
        EXPECT_TRUE(m_objCtl.getParameters("(34,7)", strAnswer));
    });
    EXPECT_EQ("(34,50)", strAnswer);
    // Verbatim on purpose: field logs and the tools that read them search these texts as the
    // library prints them, expression and spacing included; a change here is a change for them.
    EXPECT_THAT(strOut, HasSubstr("@@ out_Parameters = (34,50) @@\n"));
}

TEST_F(TextProtocolTest, PairTextGoesThroughTheBatch) {
    EXPECT_EQ(0, m_objCtl.setParameters(std::string("(34,51),(2337,129)"), true));
    EXPECT_EQ((Sets{{34, 51}, {2337, 129}}), ispSets());
    EXPECT_EQ(51u, cached(0, KEY_BRIGHTNESS));
    EXPECT_EQ(0, m_objCtl.setParameters(std::string("no groups"), true));
    iasim::setStatus(2337, IA_CMD_OPT_SET, -1);
    EXPECT_EQ(-2337, m_objCtl.setParameters(std::string("(2337,1)"), false));
}

TEST_F(TextProtocolTest, TextWithMoreGroupsThanTheSchemeIsRefusedWhole) {
    std::string strText;
    for (u32 i = 0; i <= Access::keyValSum(m_objCtl); ++i)
        strText += "(34," + std::to_string(i) + ")";
    std::string strOut = captured([&] { EXPECT_LT(m_objCtl.setParameters(strText, true), 0); });
    EXPECT_TRUE(iasim::calls().empty());
    EXPECT_EQ(50u, cached(0, KEY_BRIGHTNESS));
    // The assertion's text as printed (verbatim on purpose, as above).
    EXPECT_THAT(strOut, HasSubstr("nCount <= m_nKeyValSum   ~~~Assertion failed."));
}

}  // namespace
