// SPDX-License-Identifier: Apache-2.0
// The simulated ISP control library: values per channel, records, profile, correction, injected
// statuses and the call log that the other tests read.
#include <gtest/gtest.h>

#include "IaSim.h"
#include "TestRoot.h"

namespace {

using IspSimTest = LuxtuneTest;

// Channel 1 is set and read back as 70, while channel 0 still reads 0, so values are kept per
// channel. Both reads count as calls, so the four-word record set is the fourth entry in the
// trace.
TEST_F(IspSimTest, SetThenGetPerChannelAndRecordsAreLoggedWhole) {
    u32 nValue = 70;
    EXPECT_EQ(0, ia_ioctrl_v2(1, static_cast<ia_cmd_e>(34), IA_CMD_OPT_SET, &nValue));
    u32 nRead = 0;
    EXPECT_EQ(0, ia_ioctrl_v2(1, static_cast<ia_cmd_e>(34), IA_CMD_OPT_GET, &nRead));
    EXPECT_EQ(70u, nRead);
    EXPECT_EQ(0, ia_ioctrl_v2(0, static_cast<ia_cmd_e>(34), IA_CMD_OPT_GET, &nRead));
    EXPECT_EQ(0u, nRead) << "channel 0 has its own value";
    dn_time_st stTime = {18, 30, 6, 0};
    EXPECT_EQ(0, ia_ioctrl_v2(0, static_cast<ia_cmd_e>(149), IA_CMD_OPT_SET, &stTime));
    std::vector<iasim::Call> calls = iasim::calls();
    ASSERT_EQ(4u, calls.size());
    // The record's four fields are logged as words, in field order.
    EXPECT_EQ((std::vector<u32>{18, 30, 6, 0}), calls[3].words);
    EXPECT_EQ(1, calls[0].channel);
}

TEST_F(IspSimTest, ProfileGivesDynamicCommandsRangesAndCorrection) {
    // "dynamic" lines declare a command with a default and either an item list or type=1 with min
    // and max. A "value" line presets what a read answers, and "version" gives the camera version
    // text. A '#' starts a comment, also after a line's content.
    root().write("/mnt/mtd/isp/isp_profile.conf",
                 "# sample\n"
                 "dynamic 144 default=2 items=0,1,2   # day/night mode\n"
                 "dynamic 34 default=50 type=1 min=0 max=100\n"
                 "value 153 1\n"
                 "version ISP 7.1\n");
    dnaCmdList stList;
    ASSERT_EQ(0, ia_ioctrl_v2(0, IA_CMD_DYNAMIC_PARAMS_CMDS_GET, IA_CMD_OPT_GET, &stList));
    // Only the two dynamic lines enter the command list, in file order. The value and version
    // lines do not.
    ASSERT_EQ(2, stList.cmd_cnt);
    EXPECT_EQ(144, stList.cmd_list[0]);
    ia_dynamic_params_attr_st stAttr{};
    ASSERT_EQ(0, ia_ioctrl_v2(0, static_cast<ia_cmd_e>(144), IA_CMD_OPT_GET_PARAM_RNAGE, &stAttr));
    EXPECT_EQ(2, stAttr.default_val);
    // items=0,1,2 gives three items.
    EXPECT_EQ(3, stAttr.items_cnt);
    u32 nValue = 7;
    // The status of a correction is not checked here, only the word written back: 7 is not among
    // 0, 1, 2, so it becomes 2.
    ia_ioctrl_v2(0, static_cast<ia_cmd_e>(144), IA_CMD_OPT_CORRECT_PARAM, &nValue);
    EXPECT_EQ(2u, nValue) << "a value outside the items becomes the default";
    nValue = 130;
    // 130 is above max=100, so it becomes 100.
    ia_ioctrl_v2(0, static_cast<ia_cmd_e>(34), IA_CMD_OPT_CORRECT_PARAM, &nValue);
    EXPECT_EQ(100u, nValue) << "a ranged value is clamped";
    // This read answers the 1 of the "value 153 1" line.
    ia_ioctrl_v2(0, IA_CMD_DN_STATE, IA_CMD_OPT_GET, &nValue);
    EXPECT_EQ(1u, nValue);
    char szVersion[50] = {};
    // The text after the "version" keyword is written as a terminated string.
    ia_ioctrl_v2(0, IA_CMD_CAMERA_VERSION, IA_CMD_OPT_GET, szVersion);
    EXPECT_STREQ("ISP 7.1", szVersion);
}

// A day/night threshold or time command takes its whole record on a set; a read or a
// correction of it carries one value word, the field the command names.
TEST_F(IspSimTest, DayNightCommandsSetARecordAndReadTheFieldTheyName) {
    // Commands 145, 146 and 154 take the three-field threshold record; 149 to 152 take the
    // four-field time record. Each read answers one field in the record's order: 145 gives 30, 146
    // gives 60, 154 gives 5, and 149 to 152 give 18, 30, 6, 15.
    dn_thr_st stThr = {30, 60, 5};
    dn_time_st stTime = {18, 30, 6, 15};
    for (int nCmd : {145, 146, 154})
        ASSERT_EQ(0, ia_ioctrl_v2(0, static_cast<ia_cmd_e>(nCmd), IA_CMD_OPT_SET, &stThr));
    for (int nCmd : {149, 150, 151, 152})
        ASSERT_EQ(0, ia_ioctrl_v2(0, static_cast<ia_cmd_e>(nCmd), IA_CMD_OPT_SET, &stTime));
    const struct {
        int nCmd;
        u32 nField;
    } reads[] = {{145, 30}, {146, 60}, {154, 5}, {149, 18}, {150, 30}, {151, 6}, {152, 15}};
    for (const auto& r : reads) {
        SCOPED_TRACE(r.nCmd);
        // The second word holds a marker, so a write past the first word would show.
        u32 aWords[2] = {0, 0xAAAAAAAA};
        EXPECT_EQ(0, ia_ioctrl_v2(0, static_cast<ia_cmd_e>(r.nCmd), IA_CMD_OPT_GET, aWords));
        EXPECT_EQ(r.nField, aWords[0]);
        EXPECT_EQ(0xAAAAAAAAu, aWords[1]) << "one word answered, no more";
        iasim::Range objRange;
        objRange.param_type = 1;
        objRange.max_val = 20;
        // Making the command ranged with max 20 lets a correction of 50 show the clamp on the
        // first word only.
        iasim::setDynamic(r.nCmd, objRange);
        aWords[0] = 50;
        EXPECT_EQ(0,
                  ia_ioctrl_v2(0, static_cast<ia_cmd_e>(r.nCmd), IA_CMD_OPT_CORRECT_PARAM, aWords));
        EXPECT_EQ(20u, aWords[0]);
        EXPECT_EQ(0xAAAAAAAAu, aWords[1]);
    }
}

// The heater's flag is one byte whatever the option: a correction reads and writes that byte.
TEST_F(IspSimTest, OneByteValueIsCorrectedInItsOwnByte) {
    // With max 1, the byte 5 corrects to 1 and the three marker bytes after it stay as they are.
    // The last traced call records 1, the value after correction.
    iasim::Range objRange;
    objRange.param_type = 1;
    objRange.max_val = 1;
    iasim::setDynamic(IA_CMD_HEAT_STATUS, objRange);
    unsigned char aBytes[4] = {5, 0xAA, 0xAA, 0xAA};
    EXPECT_EQ(0, ia_ioctrl_v2(0, IA_CMD_HEAT_STATUS, IA_CMD_OPT_CORRECT_PARAM, aBytes));
    EXPECT_EQ(1, aBytes[0]);
    EXPECT_EQ(0xAA, aBytes[1]);
    EXPECT_EQ(1u, iasim::calls().back().value);
}

// Under AddressSanitizer the stand-in checks the room it is handed against what the command
// carries with that option: a day/night set through one word is the caller's fault, a read or a
// correction through one word is not.
TEST(IspStandInRoom, DayNightRecordOnlyOnASet) {
#if defined(__SANITIZE_ADDRESS__)
    // This test has no fixture, so it sets up its own root and resets the simulation. The death
    // messages give 12 bytes for the three-field threshold record and 16 for the four-field time
    // record, on option 0, the set.
    TestRoot objRoot;
    iasim::reset();
    u32 nWord = 0;
    EXPECT_DEATH(ia_ioctrl_v2(0, IA_CMD_DN_N2D_THR, IA_CMD_OPT_SET, &nWord),
                 "command 146 option 0 carries 12 bytes");
    EXPECT_DEATH(ia_ioctrl_v2(0, IA_CMD_DN_N2D_MIN, IA_CMD_OPT_SET, &nWord),
                 "command 152 option 0 carries 16 bytes");
    for (int nCmd : {145, 146, 149, 150, 151, 152, 154}) {
        for (int nOption : {IA_CMD_OPT_GET, IA_CMD_OPT_CORRECT_PARAM})
            EXPECT_EQ(0, ia_ioctrl_v2(0, static_cast<ia_cmd_e>(nCmd), nOption, &nWord));
    }
    // A bool is one byte, which is all the heater's flag needs, so this must not die.
    bool bHeating = false;
    EXPECT_EQ(0, ia_ioctrl_v2(0, IA_CMD_HEAT_STATUS, IA_CMD_OPT_CORRECT_PARAM, &bHeating));
#else
    GTEST_SKIP() << "the buffer's room is known only under AddressSanitizer";
#endif
}

TEST_F(IspSimTest, InjectedStatusesApplyByCommandAndOption) {
    // The first injection hits only the set of command 34, so its read still succeeds. Command -1
    // matches every command for the given option, as 2337 shows. Injecting 0 afterwards lets the
    // set succeed again.
    iasim::setStatus(34, IA_CMD_OPT_SET, -4);
    iasim::setStatus(-1, IA_CMD_OPT_CORRECT_PARAM, -1);
    u32 nValue = 1;
    EXPECT_EQ(-4, ia_ioctrl_v2(0, static_cast<ia_cmd_e>(34), IA_CMD_OPT_SET, &nValue));
    EXPECT_EQ(0, ia_ioctrl_v2(0, static_cast<ia_cmd_e>(34), IA_CMD_OPT_GET, &nValue));
    EXPECT_EQ(-1, ia_ioctrl_v2(0, static_cast<ia_cmd_e>(2337), IA_CMD_OPT_CORRECT_PARAM, &nValue));
    iasim::setStatus(34, IA_CMD_OPT_SET, 0);
    EXPECT_EQ(0, ia_ioctrl_v2(0, static_cast<ia_cmd_e>(34), IA_CMD_OPT_SET, &nValue));
    // The exec status injected for 1569 is what a GET_EXEC_STATUS read writes into the value.
    iasim::setExecStatus(1569, 3);
    ia_ioctrl_v2(0, static_cast<ia_cmd_e>(1569), IA_CMD_OPT_GET_EXEC_STATUS, &nValue);
    EXPECT_EQ(3u, nValue);
}

// A set through the ISP: its status, and what a read answers afterwards.
struct SetOutcome {
    // Equality lets a whole outcome be compared in one EXPECT_EQ.
    int nStatus;
    u32 nRead;
    bool operator==(const SetOutcome& p_other) const {
        return nStatus == p_other.nStatus && nRead == p_other.nRead;
    }
};

SetOutcome setAndRead(int p_nCmd, u32 p_nValue) {
    u32 nValue = p_nValue;
    int nStatus = ia_ioctrl_v2(0, static_cast<ia_cmd_e>(p_nCmd), IA_CMD_OPT_SET, &nValue);
    u32 nRead = 0;
    // The read's status is ignored. nRead starts at 0, so a read that writes nothing answers 0.
    ia_ioctrl_v2(0, static_cast<ia_cmd_e>(p_nCmd), IA_CMD_OPT_GET, &nRead);
    return {nStatus, nRead};
}

TEST_F(IspSimTest, ProfileEnforcesRangesAndItemsAsItsLinesChoose) {
    // Each case puts its enforce line in front of the same three commands.
    const std::string strCommands =
        "dynamic 34 default=50 type=1 min=0 max=100\n"
        "dynamic 2368 default=0 items=0,1,2\n"
        "dynamic 49 default=25 items=25,50 enforce=accept\n";
    const struct {
        const char* szEnforce;
        int nCmd;
        u32 nValue;
        SetOutcome stExpected;
    } cases[] = {
        {"", 34, 130, {0, 130}},  // no enforce line: anything is kept
        {"enforce refuse -4\n", 34, 100, {0, 100}},
        {"enforce refuse -4\n", 34, 101, {-4, 50}},  // refused: the read still answers the default
        {"enforce refuse -4\n", 34, static_cast<u32>(-1), {-4, 50}},
        {"enforce refuse\n", 2368, 7, {-1, 0}},
        {"enforce refuse\n", 2368, 2, {0, 2}},
        {"enforce refuse\n", 49, 5, {0, 5}},  // the line's own choice wins
        {"enforce clamp\n", 34, 130, {0, 100}},
        {"enforce clamp\n", 2368, 7, {0, 0}},  // not an item: the default, as a correction gives
        {"enforce clamp\n", 77, 123456, {0, 123456}},  // not a dynamic command
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.szEnforce) + " cmd " + std::to_string(c.nCmd));
        // The reset empties the trace, so front() is this case's set.
        iasim::reset();
        root().write("/mnt/mtd/isp/isp_profile.conf", c.szEnforce + strCommands);
        SetOutcome stGot = setAndRead(c.nCmd, c.nValue);
        EXPECT_EQ(c.stExpected.nStatus, stGot.nStatus);
        EXPECT_EQ(c.stExpected.nRead, stGot.nRead);
        iasim::Call stSet = iasim::calls().front();
        // The trace's value is the word handed in, even when it was clamped or refused. kept is
        // checked only on success, where it equals what the read answers.
        EXPECT_EQ(c.nValue, stSet.value) << "the trace keeps what was handed over";
        EXPECT_EQ(c.stExpected.nStatus, stSet.status);
        if (c.stExpected.nStatus == 0) {
            EXPECT_EQ(c.stExpected.nRead, stSet.kept);
        }
    }
}

TEST_F(IspSimTest, ZoomAndFocusMovesStepTheLensWithinItsEnds) {
    // Zoom starts at 16384 from the value line; focus has no value line and reads from 0.
    root().write("/mnt/mtd/isp/isp_profile.conf",
                 "enforce refuse\n"
                 "lens zoom min=16384 max=18000 step=1000\n"
                 "lens focus min=0 max=150 step=100\n"
                 "value 1568 16384\n");
    const struct {
        int nMoveCmd;
        int nPositionCmd;
        u32 nExpected;
    } moves[] = {
        {1569, 1568, 17384}, {1569, 1568, 18000},  // zoom in stops at the long end
        {1570, 1568, 17000}, {1570, 1568, 16384}, {1570, 1568, 16384},
        {1554, 1552, 100},   {1554, 1552, 150},  // focus far, then its far end
        {1553, 1552, 50},    {1553, 1552, 0},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.nMoveCmd);
        u32 nOne = 1;
        ASSERT_EQ(0, ia_ioctrl_v2(0, static_cast<ia_cmd_e>(m.nMoveCmd), IA_CMD_OPT_SET, &nOne));
        u32 nPosition = 0;
        ia_ioctrl_v2(0, static_cast<ia_cmd_e>(m.nPositionCmd), IA_CMD_OPT_GET, &nPosition);
        EXPECT_EQ(m.nExpected, nPosition);
    }
    // Under "enforce refuse" a direct position past max 18000 returns -1, while 17000 is kept.
    EXPECT_EQ(-1, setAndRead(1568, 40000).nStatus) << "beyond the long end";
    EXPECT_EQ((SetOutcome{0, 17000}), setAndRead(1568, 17000));
    u32 nOther = 0;
    // Channel 1 had no moves and still reads 16384, the value line's preset.
    ia_ioctrl_v2(1, static_cast<ia_cmd_e>(1568), IA_CMD_OPT_GET, &nOther);
    EXPECT_EQ(16384u, nOther) << "each channel has its own lens";
}

TEST_F(IspSimTest, UnrecordedCallsAreServedButLeftOutOfTheTrace) {
    iasim::setDynamic(34, iasim::Range());
    iasim::setStatus(2337, IA_CMD_OPT_SET, -5);
    {
        // Calls made while objQuiet exists are served but not traced. The trace fills again once
        // it is destroyed.
        iasim::Unrecorded objQuiet;
        EXPECT_EQ(0, setAndRead(34, 70).nStatus);
    }
    EXPECT_TRUE(iasim::calls().empty());
    EXPECT_EQ(70u, setAndRead(34, 70).nRead);
    EXPECT_EQ(-5, setAndRead(2337, 1).nStatus);
    // The two setAndRead calls after the scope give four entries, with the refused set of 2337
    // third.
    ASSERT_EQ(4u, iasim::calls().size());
    EXPECT_EQ(-5, iasim::calls()[2].status) << "the trace keeps each call's status";
    // dynamicCommands() and injectedStatuses() list what setDynamic and setStatus installed, keyed
    // by command. Reading them adds nothing to the trace.
    ASSERT_EQ(1u, iasim::dynamicCommands().size());
    EXPECT_EQ(34, iasim::dynamicCommands()[0].first);
    EXPECT_EQ(4u, iasim::calls().size()) << "looking at the profile is no call";
    ASSERT_EQ(1u, iasim::injectedStatuses().size());
    EXPECT_EQ(-5, iasim::injectedStatuses()[0].status);
}

}  // namespace
