// SPDX-License-Identifier: Apache-2.0
// The dynamic style (defaults and choices the ISP reports, features switched off) and the
// factory values read from it.
#include <gtest/gtest.h>

#include "Captured.h"
#include "IaSim.h"
#include "SensorFile.h"
#include "SensorStyle.h"
#include "StyleHelpers.h"
#include "TestRoot.h"

namespace {

using testing::HasSubstr;
using testing::Not;

class DnaStyleTest : public LuxtuneTest {
  protected:
    // Runs getDnaStyle with first argument 1 on the style text and expects 0. Whatever it prints
    // goes into m_strPrinted, and the rewritten style comes back through flatten in the " id=value
    // #index" form the expectations compare whole. p_bWdr and p_bLdc default to true, so only a
    // test that passes false sees those elements removed.
    std::string dna(const std::string& p_strStyle, bool p_bWdr = true, bool p_bLdc = true) {
        std::string strOut;
        // captured runs the lambda and returns the text printed meanwhile, which the HasSubstr
        // checks on m_strPrinted read.
        m_strPrinted = captured(
            [&] { EXPECT_EQ(0, getDnaStyle(1, p_strStyle.c_str(), strOut, p_bWdr, p_bLdc)); });
        return flatten(strOut);
    }
    // Builds the simulated ISP's answer for one command: its default, the permitted items and
    // param_type (0 unless given). setDynamic registers it, so a later range query for that id
    // returns it.
    static iasim::Range range(int p_nDefault, std::vector<int> p_vecItems, int p_nType = 0) {
        iasim::Range r;
        r.default_val = p_nDefault;
        r.items = p_vecItems;
        r.param_type = p_nType;
        return r;
    }
    static std::string item(int p_nId, int p_nValue, const std::vector<int>& p_vecChoices = {}) {
        std::string str =
            "<I id=\"" + std::to_string(p_nId) + "\" value=\"" + std::to_string(p_nValue) + "\">";
        for (int n : p_vecChoices)
            str += "<O index=\"" + std::to_string(n) + "\"/>";
        return str + "</I>";
    }
    // Wraps the elements in a root S and a single T element, so every element the tests search for
    // sits two levels below the root.
    static std::string style(const std::string& p_strItems) {
        return "<S><T key=\"t\">" + p_strItems + "</T></S>";
    }

    // Output of the most recent dna or factory call; each call replaces it.
    std::string m_strPrinted;
};

// The style value 2 is not among the ISP items {1, 5, 10}, so the element takes the ISP default 5.
// The style's choices are cut to those the ISP also lists: 2 is dropped and 1, 5 and 10 stay.
TEST_F(DnaStyleTest, IspDefaultAndPermittedChoicesRewriteTheElement) {
    iasim::clearDynamic();
    iasim::setDynamic(144, range(5, {1, 5, 10}));
    EXPECT_EQ(" 144=5 #1 #5 #10", dna(style(item(144, 2, {1, 2, 5, 10}))));
    // Exactly two ISP calls, and the second must be the range query for the one command listed.
    ASSERT_EQ(2u, iasim::calls().size());
    EXPECT_EQ(IA_CMD_OPT_GET_PARAM_RNAGE, iasim::calls()[1].option);
}

// The style's own value is kept when the ISP items contain it: 10 is in {5, 10, 20}. The value 15
// is not, so the element falls back to the default 5.
TEST_F(DnaStyleTest, StyleValueWinsWhenTheIspPermitsIt) {
    iasim::clearDynamic();
    iasim::setDynamic(50, range(5, {5, 10, 20}));
    EXPECT_EQ(" 50=10 #5 #10 #20", dna(style(item(50, 10, {5, 10, 20}))));
    // The printed debug lines show the three items counted and item[1] matching the value 10.
    EXPECT_THAT(m_strPrinted, HasSubstr("dnaCmdList.cmd_list[0] = dnaParamList.items_cnt(3)\n"));
    EXPECT_THAT(m_strPrinted, HasSubstr(" dnaParamList.item[1] = 10 nVal = 10 \n"));
    EXPECT_EQ(" 50=5 #5 #10 #20", dna(style(item(50, 15, {5, 10, 20}))));
}

// For id 49 the value 100 puts the ISP default 400 in place and keeps only the style choices the
// ISP lists, so 300 goes. The value 203 comes out as 3, and the style's choices 0 to 4 stay
// untouched even though the ISP lists none of them.
TEST_F(DnaStyleTest, MaxShutterValue100KeepsTheIspDefaultAnd200UpCarriesTheStylesChoices) {
    iasim::clearDynamic();
    iasim::setDynamic(49, range(400, {100, 200, 400}));
    EXPECT_EQ(" 49=400 #100 #200", dna(style(item(49, 100, {100, 200, 300}))));
    EXPECT_THAT(m_strPrinted, Not(HasSubstr("items_cnt"))) << "value 100 skips the search";
    EXPECT_EQ(" 49=3 #0 #1 #2 #3 #4", dna(style(item(49, 203, {0, 1, 2, 3, 4}))));
}

// The same style under three settings. With both switches false, 10, 2368, 2369, the second 2048
// and 2064 go. With both true and the flag false, only 10 goes. With the flag true, 10 and 11 both
// go. Each removal takes one element per id.
TEST_F(DnaStyleTest, SwitchedOffFeaturesAreRemovedOncePerId) {
    iasim::clearDynamic();
    std::string strStyle = style(item(10, 0) + item(11, 0) + item(2368, 1) + item(2369, 5) +
                                 item(2048, 1) + item(2048, 2) + item(2064, 3) + item(34, 50));
    setshowBeawayFalg(false);
    EXPECT_EQ(" 11=0 2048=1 34=50", dna(strStyle, false, false))
        << "WDR, LDC and the later 2048 removed";
    EXPECT_EQ(" 11=0 2368=1 2369=5 2048=1 2048=2 2064=3 34=50", dna(strStyle, true, true));
    // The flag stays true after this test; the factory tests run with whatever value it holds.
    setshowBeawayFalg(true);
    EXPECT_EQ(" 2368=1 2369=5 2048=1 2048=2 2064=3 34=50", dna(strStyle, true, true));
}

// Twenty commands are registered with the simulated ISP, but only 16 range queries are made, one
// per command the list holds. This holds even though the style names only 1000.
TEST_F(DnaStyleTest, OversizedIspAnswersStayWithinTheRecords) {
    iasim::clearDynamic();
    for (int nCmd = 1000; nCmd < 1020; ++nCmd)
        iasim::setDynamic(nCmd, range(1, {1}));
    std::vector<int> vecMany;
    for (int i = 0; i < 100; ++i)
        vecMany.push_back(i);
    std::vector<int> vecChoices;
    for (int i = 0; i < 80; ++i)
        vecChoices.push_back(i);
    dna(style(item(1000, 0)));
    size_t nRangeCalls = 0;
    // Each comparison adds 1 when true, so nRangeCalls counts the range queries.
    for (const iasim::Call& c : iasim::calls())
        nRangeCalls += c.option == IA_CMD_OPT_GET_PARAM_RNAGE;
    EXPECT_EQ(16u, nRangeCalls) << "the list holds 16 commands";

    // The ISP offers 100 items and the style 80 choices. Only indexes up to 63 survive, so at most
    // 64 items reach the record.
    iasim::clearDynamic();
    iasim::setDynamic(144, range(0, vecMany));
    std::string strFlat = dna(style(item(144, 0, vecChoices)));
    EXPECT_THAT(strFlat, HasSubstr("#63"));
    EXPECT_THAT(strFlat, Not(HasSubstr("#64"))) << "only 64 items fit the record";
    iasim::clearDynamic();
    // Under the same 64-item limit, id 49 with the value 279 comes out as 79.
    iasim::setDynamic(49, range(0, vecMany));
    strFlat = dna(style(item(49, 279, vecChoices)));
    EXPECT_THAT(strFlat, HasSubstr(" 49=79 #0 "));
    EXPECT_THAT(strFlat, Not(HasSubstr("#64")));
}

// The choice with index 3 is dropped, but after the O element with no index the pruning of 144
// stops, so 4 stays although the ISP lists only 1. The failure of doDnaStyle is printed, and
// command 96 after it is still pruned normally (1 dropped, 2 kept).
TEST_F(DnaStyleTest, ChoiceWithoutIndexStopsThePruningOfItsCommand) {
    iasim::clearDynamic();
    iasim::setDynamic(144, range(1, {1}));
    iasim::setDynamic(96, range(2, {2}));
    std::string strFlat =
        dna(style("<I id=\"144\" value=\"0\"><O index=\"3\"/><O/><O index=\"4\"/></I>" +
                  item(96, 0, {1, 2})));
    EXPECT_EQ(" 144=1 #4 96=2 #2", strFlat);
    EXPECT_THAT(
        m_strPrinted,
        HasSubstr("SNS_SUCCESS == doDnaStyle(objStyleXmlDoc.RootElement(), dnaCmdList.cmd_list[i], "
                  "&dnaParamList)"));
}

// A failing range query is printed and leaves 144 with the value 0. A failing command-list get
// leaves the style exactly as written.
TEST_F(DnaStyleTest, FailedIspCallsAreReportedAndPassedOver) {
    iasim::clearDynamic();
    iasim::setDynamic(144, range(1, {1}));
    iasim::setStatus(-1, IA_CMD_OPT_GET_PARAM_RNAGE, -1);
    EXPECT_EQ(" 144=0", dna(style(item(144, 2, {1}))).substr(0, 6));
    EXPECT_THAT(m_strPrinted,
                HasSubstr("(ia_cmd_e)dnaCmdList.cmd_list[i], IA_CMD_OPT_GET_PARAM_RNAGE"));
    iasim::setStatus(IA_CMD_DYNAMIC_PARAMS_CMDS_GET, IA_CMD_OPT_GET, -1);
    EXPECT_EQ(" 144=2 #1", dna(style(item(144, 2, {1}))));
    EXPECT_THAT(m_strPrinted,
                HasSubstr("IA_CMD_DYNAMIC_PARAMS_CMDS_GET, IA_CMD_OPT_GET, (void*)(&dnaCmdList))"));
}

// The searches skip a match nested inside another match and take the last remaining one. So 112
// reads 2, not 1 or 9.
TEST_F(DnaStyleTest, ElementSearchesTakeTheLastMatchOutsideOtherMatches) {
    TiXmlDocument doc;
    doc.Parse(
        "<S><I id=\"112\" value=\"1\"><I id=\"112\" value=\"9\"/></I><I id=\"128\"/><I id=\"112\" "
        "value=\"2\"/></S>");
    int nValue = -1;
    getDnaValbyCmdId(doc.RootElement(), 112, nValue);
    EXPECT_EQ(2, nValue);
    getDnaValbyCmdId(doc.RootElement(), 128, nValue);
    // Element 128 has no value attribute, so nValue keeps the 2 from the previous search.
    EXPECT_EQ(2, nValue) << "a match without value leaves it";
    TiXmlElement* pNode = nullptr;
    getNodebyCmdId(doc.RootElement(), 7, pNode);
    EXPECT_EQ(nullptr, pNode);
    // Neither call changes the flattened text. Afterwards the first element of the root carries
    // enable_list "128", and the element nested in it carries none.
    ModifyNodebyCmdId(doc.RootElement(), 112);
    ModifyNodebyCmdId(doc.RootElement(), 128);
    EXPECT_EQ(" 112=1 112=9 128 112=2", flatten(doc.RootElement()));
    EXPECT_STREQ("128", doc.RootElement()->FirstChildElement()->Attribute("enable_list"));
    EXPECT_EQ(nullptr, doc.RootElement()->FirstChildElement()->FirstChildElement()->Attribute(
                           "enable_list"));
    // A null node to delete returns -1. Asking to delete the root itself returns 0 and leaves the
    // root in place.
    EXPECT_EQ(-1, DeleteNode(nullptr, doc.RootElement()));
    EXPECT_EQ(0, DeleteNode(doc.RootElement(), doc.RootElement()));
    EXPECT_NE(nullptr, doc.RootElement()) << "the root element is never removed";
}

class FactoryTest : public DnaStyleTest {
  protected:
    // Runs getFctData on a copy of the style, because it takes a mutable char*. It returns the
    // first nCount records as key/value pairs. p_nRoom defaults to the 170 slots of stArr.
    std::vector<std::pair<u32, u32>> factory(const std::string& p_strStyle, bool p_bWdr,
                                             u32 p_nRoom = 170) {
        KeyVal stArr[170];
        // Starts at 99; the results of 2 and 0 records below show that getFctData writes the count
        // itself.
        u32 nCount = 99;
        std::string strStyle = p_strStyle;
        m_strPrinted = captured([&] {
            EXPECT_EQ(0, getFctData(1, &strStyle[0], stArr, &nCount, p_bWdr, true, p_nRoom));
        });
        std::vector<std::pair<u32, u32>> vec;
        for (u32 i = 0; i < nCount; ++i)
            vec.push_back({stArr[i].key, stArr[i].value});
        return vec;
    }
};

using Records = std::vector<std::pair<u32, u32>>;

// Only elements with both an id and a value become records, in document order, nested ones
// included. 10 is never taken, and 2368 only when p_bWdr is true. "abc" reads as 0 and -5 is
// stored as the u32 0xFFFFFFFB. The O element, the id-less parent of 8 and the value-less 9 give
// no record.
TEST_F(FactoryTest, EveryElementWithIdAndValueInDocumentOrder) {
    iasim::clearDynamic();
    std::string strStyle = style(item(34, 50) + item(2368, 1) + item(10, 0));
    EXPECT_EQ((Records{{34, 50}}), factory(strStyle, false));
    EXPECT_EQ((Records{{34, 50}, {2368, 1}}), factory(strStyle, true));
    EXPECT_EQ(
        (Records{{144, 2}, {161, 1}, {7, 0}, {8, 0xFFFFFFFB}}),
        factory(style("<I id=\"144\" value=\"2\"><I id=\"161\" value=\"1\"/><O index=\"3\"/></I>"
                      "<I id=\"7\" value=\"abc\"/><I value=\"1\"><I id=\"8\" value=\"-5\"/></I><I "
                      "id=\"9\"/>"),
                true));
}

// With room for 2 records the third is not written. style2KeyVal's failure is printed with the
// count 2, yet getFctData still returns 0. An empty style gives no records.
TEST_F(FactoryTest, StopsAtTheRoomOfTheArrayAndReportsIt) {
    iasim::clearDynamic();
    EXPECT_EQ((Records{{1, 1}, {2, 2}}),
              factory(style(item(1, 1) + item(2, 2) + item(3, 3)), true, 2));
    EXPECT_THAT(m_strPrinted,
                HasSubstr("SNS_SUCCESS == style2KeyVal(pRootNode, p_pKeyVal, p_pnKeyValNum)"));
    EXPECT_THAT(m_strPrinted, HasSubstr("p_pnKeyValNum(2)\n"));
    EXPECT_EQ(Records{}, factory("", true));
}

}  // namespace
