// SPDX-License-Identifier: Apache-2.0
// The host's text forms: the pair text decoded and printed, the list text of key ids, and the
// text forms of setParameters and getParameters.
#include <gtest/gtest.h>

#include "Captured.h"
#include "ControllerFixture.h"
#include "PairText.h"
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

// What the scanner reports, one word per group or skipped piece, in order: C, E or T (closed,
// empty, to the end) with the group's place, what it read and the record; "skip" words name
// the kind and quote the text.
class ScanLog : public luxtune::PairTextVisitor {
  public:
    explicit ScanLog(const std::string& p_strText) : m_strText(p_strText) {}
    bool group(const luxtune::PairGroup& g) override {
        const char* szForm = g.eForm == luxtune::PairGroupForm::kClosed  ? "C"
                             : g.eForm == luxtune::PairGroupForm::kEmpty ? "E"
                                                                         : "T";
        m_strLog += std::string(szForm) + std::to_string(g.nAt) + "+" + std::to_string(g.nLength) +
                    " read " + std::to_string(g.nReadAt) + "-" + std::to_string(g.nReadEnd) +
                    (g.bKeyRead ? " k" : "") + (g.bValueRead ? " v" : "") +
                    (g.bWrapped ? " wrapped" : "") + " (" +
                    std::to_string(static_cast<int>(g.stRecord.key)) + "," +
                    std::to_string(static_cast<int>(g.stRecord.value)) + "); ";
        return true;
    }
    void skipped(const luxtune::PairSkip& p) override {
        const char* szKind = p.eKind == luxtune::PairSkipKind::kBetween   ? "between"
                             : p.eKind == luxtune::PairSkipKind::kInGroup ? "in group"
                                                                          : "unclosed";
        m_strLog += std::string(szKind) + " '" + m_strText.substr(p.nAt, p.nLength) + "'@" +
                    std::to_string(p.nAt) + "; ";
    }
    const std::string& log() const { return m_strLog; }

  private:
    const std::string& m_strText;
    std::string m_strLog;
};

TEST(PairTextTest, TheScanReportsEachGroupAndEachSkippedPieceWithItsPlace) {
    const struct {
        std::string strText;
        const char* szLog;
    } cases[] = {
        {"(34,60 )", "C0+8 read 0-6 k v (34,60); in group ' '@6; "},
        {")(34,50)", "E0+1 read 0-0 (0,0); C1+7 read 1-7 k v (34,50); "},
        {")x(1,2)y(3",
         "T0+1 read 2-6 k v (1,2); between 'x'@1; C2+5 read 2-6 k v (1,2); between 'y'@7; "
         "unclosed '(3'@8; "},
        {"a(34 ,5)(,)b",
         "between 'a'@0; C1+7 read 1-4 k (34,0); in group ' ,5'@4; "
         "C8+3 read 8-9 (34,0); in group ','@9; between 'b'@11; "},
        {"(1,4294967296)(-2147483649,-2147483648)",
         "C0+14 read 0-13 k v wrapped (1,0); C14+25 read 14-38 k v wrapped "
         "(2147483647,-2147483648); "},
        {"(4,5)))", "C0+5 read 0-4 k v (4,5); between '))'@5; "},
        {"(8,9)(", "C0+5 read 0-4 k v (8,9); unclosed '('@5; "},
        {"abc", "between 'abc'@0; "},
        {"", ""},
    };
    for (const auto& c : cases) {
        ScanLog objLog(c.strText);
        luxtune::scanPairText(c.strText, objLog);
        EXPECT_EQ(c.szLog, objLog.log()) << c.strText;
    }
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
