// SPDX-License-Identifier: Apache-2.0
// The full export of the current scheme: from the scheme file when the style carries its own
// shutter choices, otherwise the values in memory corrected by the ISP.
#include <gtest/gtest.h>

#include "Captured.h"
#include "ControllerFixture.h"
#include "SensorKeyVal.h"

namespace {

using testing::HasSubstr;
using testing::Not;

class ExportTest : public ControllerFixture {
  protected:
    // Writes the merged style of channel 1 with the given value for id 49. The tests use 203 for
    // the file branch and 100 for the branch that corrects the values in memory.
    void styleMarker(const char* p_szValue) {
        root().write(
            "/tmp/merge_style_ch1.xml",
            std::string("<S><T key=\"e\"><I id=\"49\" value=\"") + p_szValue + "\"/></T></S>");
    }
    // getAllParameters appends to the text it is given and must return true. The printed output is
    // kept in m_strOut.
    std::string exported(std::string p_strText = "") {
        m_strOut = captured([&] { EXPECT_TRUE(m_objCtl.getAllParameters(p_strText)); });
        return p_strText;
    }
    // Formats records the way the export does, so a whole answer can be compared. keyval_st2str
    // takes a non-const pointer, hence the const_cast.
    std::string pairText(const std::vector<KeyVal>& p_vec) {
        std::string str;
        keyval_st2str(str, const_cast<KeyVal*>(p_vec.data()), static_cast<unsigned>(p_vec.size()));
        return str;
    }
    std::string m_strOut;
};

TEST_F(ExportTest, StylesOwnShutterChoicesMeanTheFileAsStored) {
    styleMarker("203");
    // Flushing first makes the stored scheme file equal sampleScheme before the in-memory change
    // below.
    m_objCtl.flush();
    m_objCtl.setParameter(KEY_BRIGHTNESS, 99, true);  // in memory only
    std::vector<KeyVal> vecStored = sampleScheme();
    EXPECT_EQ(pairText(vecStored), exported());
    EXPECT_EQ(99u, cached(0, KEY_BRIGHTNESS));
    EXPECT_EQ("x" + pairText(vecStored), exported("x")) << "appended to what the answer holds";
    // For the schemes 4 and 0xFFFFFFFF the answer is left exactly as given.
    for (u32 nScheme : {4u, 0xFFFFFFFFu}) {
        setCurrent(nScheme);
        EXPECT_EQ("keep", exported("keep")) << nScheme;
    }
}

// The ISP holds brightness and command 48 to 0..40 with param_type 1. The stored 50 is exported as
// 40, and the cache keeps the corrected value. The command list the ISP reports is printed and
// logged to SensorError.log.
TEST_F(ExportTest, OtherwiseTheCorrectedValuesInMemory) {
    styleMarker("100");
    iasim::clearDynamic();
    iasim::Range r;
    r.param_type = 1;
    r.min_val = 0;
    r.max_val = 40;
    iasim::setDynamic(KEY_BRIGHTNESS, r);
    iasim::setDynamic(48, r);
    root().writeDebugSwitch("6\n");
    std::string strAnswer = exported();
    EXPECT_THAT(strAnswer, HasSubstr("(34,40)"));
    EXPECT_EQ(40u, cached(0, KEY_BRIGHTNESS)) << "the correction stays in memory";
    EXPECT_THAT(m_strOut, HasSubstr("[sensor assert] file:SensorKeyVal fun:keyval_correct"));
    EXPECT_THAT(m_strOut, HasSubstr("cmd_list[1]=48\n"));
    EXPECT_THAT(m_strOut, HasSubstr("before correct: (34,50)\n"));
    EXPECT_THAT(m_strOut, HasSubstr("after correct: (34,40)\n"));
    EXPECT_THAT(root().read("/mnt/mtd/log/SensorError.log"), HasSubstr("cmd_list[1]=48"));
}

// The day/night thresholds and times are corrected like every plain key: a correction carries
// one value word (their records go out only on a set).
TEST_F(ExportTest, CorrectionCoversTheDayNightThresholdsAndTimes) {
    styleMarker("100");
    iasim::clearDynamic();
    iasim::Range r;
    r.param_type = 1;
    r.min_val = 10;
    r.max_val = 20;
    const u32 aDayNight[] = {KEY_DTN_THR, KEY_NTD_THR, KEY_DN_SENSITIVITY, KEY_DTN_H,
                             KEY_DTN_M,   KEY_NTD_H,   KEY_NTD_M};
    for (u32 nKey : aDayNight)
        iasim::setDynamic(static_cast<int>(nKey), r);
    // Worked: DTN_THR 30 becomes 20, NTD_THR 60 becomes 20, sensitivity 5 becomes 10, DTN_H 18
    // stays, DTN_M 30 becomes 20, NTD_H 6 becomes 10 and NTD_M 0 becomes 10.
    std::string strAnswer = exported();
    // Stored 30, 60, 5, 18, 30, 6, 0: each held to 10..20.
    for (const auto& want : Sets{{KEY_DTN_THR, 20},
                                 {KEY_NTD_THR, 20},
                                 {KEY_DN_SENSITIVITY, 10},
                                 {KEY_DTN_H, 18},
                                 {KEY_DTN_M, 20},
                                 {KEY_NTD_H, 10},
                                 {KEY_NTD_M, 10}}) {
        SCOPED_TRACE(want.first);
        EXPECT_THAT(strAnswer, HasSubstr("(" + std::to_string(want.first) + "," +
                                         std::to_string(want.second) + ")"));
        EXPECT_EQ(want.second, cached(0, static_cast<u32>(want.first)));
    }
    // No command-list line is printed in this export.
    EXPECT_THAT(m_strOut, Not(HasSubstr("cmd_list[")));
    size_t nCorrections = 0;
    for (const iasim::Call& c : iasim::calls())
        nCorrections += c.option == IA_CMD_OPT_CORRECT_PARAM;
    // One correction call per day/night key, seven in all.
    EXPECT_EQ(7u, nCorrections);
}

// A one-byte value (the heater's flag) is corrected in the first byte of its word; the rest of
// the word is not the ISP's and comes back 0. A record command is never corrected.
TEST_F(ExportTest, CorrectionOfANarrowValueKeepsOnlyItsBytes) {
    iasim::clearDynamic();
    iasim::Range r;
    r.param_type = 1;
    r.min_val = 0;
    r.max_val = 1;
    iasim::setDynamic(IA_CMD_HEAT_STATUS, r);
    iasim::setDynamic(IA_CMD_SENSOR_CHECK, r);
    // 0x1202 has the low byte 0x02. With the ISP's 0..1 range that byte becomes 1 and the 0x12
    // above it becomes 0, giving 1. The record command keeps its 7 untouched.
    KeyVal aRecords[] = {{IA_CMD_HEAT_STATUS, 0x1202}, {IA_CMD_SENSOR_CHECK, 7}};
    std::string strOut = captured([&] { EXPECT_EQ(0, keyval_correct(0, aRecords, 2)); });
    EXPECT_EQ(1u, aRecords[0].value) << "the byte 2 held to 1, the bytes above it not the ISP's";
    EXPECT_EQ(7u, aRecords[1].value);
    EXPECT_THAT(strOut, HasSubstr("cmd_list[1]=2816"));
    for (const iasim::Call& c : iasim::calls())
        EXPECT_NE(IA_CMD_SENSOR_CHECK, c.cmd);
}

// With no merged style file the export takes the file branch and prints the failed load. A
// controller that was never initialised returns true and leaves the answer as it was.
TEST_F(ExportTest, MissingStyleFileCountsAsTheFileBranch) {
    m_objCtl.flush();
    EXPECT_EQ(pairText(sampleScheme()), exported());
    EXPECT_THAT(m_strOut, HasSubstr("objStyleXmlDoc.LoadFile(filename, TIXML_ENCODING_UTF8)"));
    ISensorController objFresh;
    std::string strAnswer = "keep";
    captured([&] { EXPECT_TRUE(objFresh.getAllParameters(strAnswer)); });
    EXPECT_EQ("keep", strAnswer) << "before init nothing is touched";
}

TEST_F(ExportTest, CorrectionNeedsRecordsAndStaysWithinTheList) {
    // A null record array fails with -1 and the printed assertion, before any ISP call is made.
    std::string strOut = captured([&] { EXPECT_EQ(-1, keyval_correct(0, nullptr, 3)); });
    EXPECT_THAT(strOut, HasSubstr("NULL != p_pKeyval   ~~~Assertion failed."));
    EXPECT_TRUE(iasim::calls().empty());
    iasim::clearDynamic();
    iasim::setDynamic(KEY_BRIGHTNESS, iasim::Range());
    // Even when the simulated ISP claims 1000 commands, the single record gets exactly one
    // correction call.
    iasim::setClaimedCounts(1000, -1);
    KeyVal stRec = {KEY_BRIGHTNESS, 5};
    captured([&] { EXPECT_EQ(0, keyval_correct(0, &stRec, 1)); });
    size_t nCorrections = 0;
    for (const iasim::Call& c : iasim::calls())
        nCorrections += c.option == IA_CMD_OPT_CORRECT_PARAM;
    EXPECT_EQ(1u, nCorrections);
}

}  // namespace
