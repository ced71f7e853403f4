// SPDX-License-Identifier: Apache-2.0
// Batch application: the skip test, keys without handler, scheme mode, thermal redirects,
// day/night ownership, light-type pairs, the infrared power limit, unknown keys, failures and
// the cache step.
#include <gtest/gtest.h>

#include "Captured.h"
#include "ControllerFixture.h"

namespace {

using testing::HasSubstr;
using testing::Not;

using BatchTest = ControllerFixture;

// Every bit of the u32 is set. The cases below check that it counts as no strength.
constexpr u32 kNotRead = 0xFFFFFFFF;  // the mark of a value never read

TEST_F(BatchTest, EqualRecordsAreSkippedWithoutHandlerOrTrace) {
    // Level 6 turns on the set traces these tests search for.
    root().writeDebugSwitch("6\n");
    std::string strOut = captured([&] {
        // Brightness 50 equals the cached value, so only saturation reaches the ISP.
        EXPECT_EQ(0, apply({{KEY_BRIGHTNESS, 50}, {KEY_SATURATION, 100}}));
    });
    EXPECT_EQ((Sets{{KEY_SATURATION, 100}}), ispSets());
    EXPECT_THAT(strOut, Not(HasSubstr("set KEY_BRIGHTNESS")));
    EXPECT_THAT(
        strOut,
        HasSubstr("\033[0m\033[31m====================== set KEY_SATURATION (2337,100) "
                  "func:&ISensorController::doIaCmd ia_cmd:2337 =====================\n\033[0m"));
    EXPECT_EQ(100u, cached(0, KEY_SATURATION));
    EXPECT_EQ('\n', strOut.back()) << "a batch ends its output with a line feed";

    // The call log is cleared so ispSets shows only the next batch.
    iasim::clearCalls();
    EXPECT_EQ(0, apply({{KEY_BRIGHTNESS, 50}}, false));
    EXPECT_EQ((Sets{{KEY_BRIGHTNESS, 50}}), ispSets())
        << "without the cache flag every record goes";
}

TEST_F(BatchTest, KeysWithoutHandlerOnlyReachTheCache) {
    // KEY_SCHEME_END_HOUR sits between the empty keys to show it has no handler either.
    EXPECT_EQ(0, apply({{KEY_EMPTY1, 3}, {KEY_SCHEME_END_HOUR, 18}, {KEY_EMPTY2, 4}}));
    EXPECT_TRUE(iasim::calls().empty());
    EXPECT_EQ(3u, cached(0, KEY_EMPTY1));
    EXPECT_EQ(18u, cached(0, KEY_SCHEME_END_HOUR));
    // A false flag also skips storing: 9 is dropped and 3 stays.
    EXPECT_EQ(0, apply({{KEY_EMPTY1, 9}}, false));
    EXPECT_EQ(3u, cached(0, KEY_EMPTY1)) << "without the cache flag the array keeps its value";
}

TEST_F(BatchTest, SchemeModeOfSchemeZeroSpreadsToTheOtherUserSchemes) {
    const struct {
        u32 nValue;
        bool bTime, bDN;
        u32 nSpread;
    } cases[] = {{1, true, false, 1}, {2, false, true, 2}, {7, false, false, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(0, apply({{KEY_SCHEME_MODE, c.nValue}}));
        EXPECT_EQ(c.bTime, Access::schemeByTime(m_objCtl).load()) << c.nValue;
        EXPECT_EQ(c.bDN, Access::schemeByDN(m_objCtl).load()) << c.nValue;
        EXPECT_EQ(c.nValue, cached(0, KEY_SCHEME_MODE));
        for (u32 s = 1; s <= 3; ++s)
            EXPECT_EQ(c.nSpread, cached(s, KEY_SCHEME_MODE)) << s;
        EXPECT_EQ(0u, cached(4, KEY_SCHEME_MODE)) << "the factory scheme is not touched";
    }
    EXPECT_TRUE(iasim::calls().empty());

    // From scheme 2 the write lands only in scheme 2. Scheme 1 still holds the 0 left by the last
    // case above, and neither mode flag changes.
    Access::schemeByDN(m_objCtl) = true;
    setCurrent(2);
    EXPECT_EQ(0, apply({{KEY_SCHEME_MODE, 1}}));
    EXPECT_FALSE(Access::schemeByTime(m_objCtl).load()) << "only scheme 0 chooses the mode";
    EXPECT_TRUE(Access::schemeByDN(m_objCtl).load());
    EXPECT_EQ(1u, cached(2, KEY_SCHEME_MODE));
    EXPECT_EQ(0u, cached(1, KEY_SCHEME_MODE));
}

TEST_F(BatchTest, ThermalChannelRedirectsFourKeys) {
    for (bool bThermal : {false, true}) {
        // The log and the video notifications are cleared for each pass, so each pass checks only
        // its own batch.
        Access::thermal(m_objCtl) = bThermal;
        iasim::clearCalls();
        m_objVideo.clearNotifications();
        EXPECT_EQ(0, apply({{KEY_NONE_COLOR_MODE, bThermal ? 2u : 1u},
                            {KEY_TEMPERATURE_STRIP_SWITCH, bThermal ? 2u : 1u}}));
        // On the thermal channel both keys become video notifications and never reach the ISP; the
        // cache takes the value either way.
        if (bThermal) {
            EXPECT_TRUE(ispSets().empty());
            EXPECT_EQ((Notes{{KEY_NONE_COLOR_MODE, 2}, {KEY_TEMPERATURE_STRIP_SWITCH, 2}}),
                      notified());
        } else {
            EXPECT_EQ((Sets{{KEY_NONE_COLOR_MODE, 1}, {KEY_TEMPERATURE_STRIP_SWITCH, 1}}),
                      ispSets());
            EXPECT_TRUE(notified().empty());
        }
        EXPECT_EQ(bThermal ? 2u : 1u, cached(0, KEY_NONE_COLOR_MODE));
    }
    // Mirror and stabilisation go through their handlers, whose failure does not stop the batch.
    iasim::clearCalls();
    // -1 from these handlers is not treated as a batch failure: the result stays 0, brightness
    // after them still goes, and mirror is cached.
    iasim::setStatus(KEY_MIRROR, IA_CMD_OPT_SET, -1);
    iasim::setStatus(KEY_ANTI_SHAKE_SWITCH, IA_CMD_OPT_SET, -1);
    EXPECT_EQ(0, apply({{KEY_MIRROR, 1}, {KEY_ANTI_SHAKE_SWITCH, 1}, {KEY_BRIGHTNESS, 51}}));
    EXPECT_EQ((Sets{{KEY_MIRROR, 1}, {KEY_ANTI_SHAKE_SWITCH, 1}, {KEY_BRIGHTNESS, 51}}), ispSets());
    EXPECT_EQ(1u, cached(0, KEY_MIRROR));
}

TEST_F(BatchTest, SchemeZeroOwnsTheDayNightKeysWhenSchemesFollowDayNight) {
    Access::schemeByDN(m_objCtl) = true;
    setCurrent(1);
    // When schemes follow day/night and scheme 1 is current, the threshold is only stored in
    // scheme 1: nothing goes to the ISP and scheme 0 keeps 30.
    EXPECT_EQ(0, apply({{KEY_DTN_THR, 45}}));
    EXPECT_TRUE(ispSets().empty());
    EXPECT_EQ(45u, cached(1, KEY_DTN_THR));
    EXPECT_EQ(30u, cached(0, KEY_DTN_THR));

    setCurrent(0);
    // Scheme 0 sends both keys and copies them into scheme 1.
    EXPECT_EQ(0, apply({{KEY_DTN_THR, 35}, {KEY_DN_MODE, 2}}));
    EXPECT_EQ((Sets{{KEY_DTN_THR, 35}, {KEY_DN_MODE, 2}}), ispSets());
    EXPECT_EQ(35u, cached(0, KEY_DTN_THR));
    EXPECT_EQ(35u, cached(1, KEY_DTN_THR));
    EXPECT_EQ(2u, cached(1, KEY_DN_MODE));

    // Without day/night schemes the ownership rule is off, so scheme 1 sends its own threshold.
    Access::schemeByDN(m_objCtl) = false;
    setCurrent(1);
    iasim::clearCalls();
    EXPECT_EQ(0, apply({{KEY_DTN_THR, 20}}));
    EXPECT_EQ((Sets{{KEY_DTN_THR, 20}}), ispSets());
}

TEST_F(BatchTest, LightTypeMakesOneKeyOfEachPairLive) {
    // Intelligent light: the primary key is skipped, the partner is applied through it.
    m_objCtl.setKeyValToCache(0, KEY_LIGHT_TYPE, 2, false);
    // The primary key is neither sent nor stored; its cache keeps 1.
    EXPECT_EQ(0, apply({{KEY_IR_MODE, 3}}));
    EXPECT_TRUE(ispSets().empty());
    EXPECT_EQ(1u, cached(0, KEY_IR_MODE));
    EXPECT_EQ(0, apply({{KEY_IR_MODE_INTELL, 3}, {KEY_IR_MANUAL_STRG_MEDIUM_INTELL, 33}}));
    // Each partner is sent under its primary key's id, and both arrays store the value.
    EXPECT_EQ((Sets{{KEY_IR_MODE, 3}, {KEY_IR_MANUAL_STRG_MEDIUM, 33}}), ispSets());
    EXPECT_EQ(3u, cached(0, KEY_IR_MODE));
    EXPECT_EQ(3u, cached(0, KEY_IR_MODE_INTELL));
    EXPECT_EQ(33u, cached(0, KEY_IR_MANUAL_STRG_MEDIUM));
    EXPECT_EQ(33u, cached(0, KEY_IR_MANUAL_STRG_MEDIUM_INTELL));

    // Any other light type: the reverse.
    m_objCtl.setKeyValToCache(0, KEY_LIGHT_TYPE, 0, false);
    iasim::clearCalls();
    // Here the partners are dropped entirely: the INTELL cache still holds 3 from above.
    EXPECT_EQ(0, apply({{KEY_IR_MODE_INTELL, 4}, {KEY_IR_MANUAL_STRG_MEDIUM_INTELL, 34}}));
    EXPECT_TRUE(ispSets().empty());
    EXPECT_EQ(3u, cached(0, KEY_IR_MODE_INTELL));
    EXPECT_EQ(0, apply({{KEY_IR_MODE, 5}}));
    // The primary goes to the ISP and its value is mirrored into the partner's cache.
    EXPECT_EQ((Sets{{KEY_IR_MODE, 5}}), ispSets());
    EXPECT_EQ(5u, cached(0, KEY_IR_MODE_INTELL));
}

TEST_F(BatchTest, InfraredPowerLimitRefusesTheRecordThatPassesIt) {
    Access::limitedIrPower(m_objCtl) = true;  // far strength 60 in the scheme
    // 40 near plus 60 far is exactly 100, which is allowed. The false flag forces the send even
    // though 40 may equal the cached value.
    EXPECT_EQ(0, apply({{KEY_IR_MANUAL_STRG_NEAR, 40}}, false));
    // 41 + 60 = 101 refuses the record with minus its key id. Brightness before it was already
    // sent, and contrast after it is never stored, so it keeps 60.
    EXPECT_EQ(-163,
              apply({{KEY_BRIGHTNESS, 52}, {KEY_IR_MANUAL_STRG_NEAR, 41}, {KEY_CONTRAST, 1}}));
    EXPECT_EQ((Sets{{KEY_IR_MANUAL_STRG_NEAR, 40}, {KEY_BRIGHTNESS, 52}}), ispSets());
    EXPECT_EQ(40u, cached(0, KEY_IR_MANUAL_STRG_NEAR));
    EXPECT_EQ(60u, cached(0, KEY_CONTRAST));

    m_objCtl.setKeyValToCache(0, KEY_LIGHT_TYPE, 2, false);
    // 61 far plus 40 near exceeds 100, so the far key is refused even though light type 2 makes it
    // not the live key.
    EXPECT_EQ(-167, apply({{KEY_IR_MANUAL_STRG_FAR, 61}})) << "tested even when not the live key";
}

TEST_F(BatchTest, InfraredPowerLimitReadsTheOtherStrengthFromTheIsp) {
    Access::limitedIrPower(m_objCtl) = true;
    // The scheme lists no far strength, so the limit asks the ISP for it: 70 from the ISP plus 30
    // near is 100, and 31 fails.
    Access::setSchemes(m_objCtl, 4, {{KEY_IR_MANUAL_STRG_NEAR, 10}});
    iasim::setValue(0, KEY_IR_MANUAL_STRG_FAR, 70);
    std::string strOut = captured([&] {
        EXPECT_EQ(0, apply({{KEY_IR_MANUAL_STRG_NEAR, 30}}));
        EXPECT_EQ(-163, apply({{KEY_IR_MANUAL_STRG_NEAR, 31}}));
        Access::setSchemes(m_objCtl, 4, {{KEY_BRIGHTNESS, 1}});
        // With the far read failing, far counts as 0, so 95 alone passes.
        iasim::setStatus(KEY_IR_MANUAL_STRG_FAR, IA_CMD_OPT_GET, -1);
        EXPECT_EQ(0, apply({{KEY_IR_MANUAL_STRG_NEAR, 95}})) << "an unread strength counts as 0";
    });
    // Verbatim on purpose: field logs and the tools that read them search these texts as the
    // library prints them, expression and spacing included; a change here is a change for them.
    EXPECT_THAT(strOut, HasSubstr("### KEY_IR_MANUAL_STRG_FAR doIaCmd sucess\n"));
    EXPECT_THAT(
        strOut,
        HasSubstr(
            "SNS_SUCCESS == doIaCmd(nOtherKey, IA_CMD_OPT_GET, &nVal)   ~~~Assertion failed."));
    EXPECT_THAT(strOut, HasSubstr("get key(-1) val from 2a err"));
    EXPECT_THAT(strOut, HasSubstr("### KEY_IR_MANUAL_STRG_FAR doIaCmd error\n"));
}

// Where the other strength comes from, and what the record asks for. The "not read" mark
// (0xFFFFFFFF) is no strength: on either side it counts as 0, like a partner the ISP cannot
// give; the sum never wraps, and a strength above 100 is refused on its own.
TEST_F(BatchTest, InfraredPowerLimitCountsTheNotReadMarkAsNoStrength) {
    enum class From { scheme, isp, ispFails };
    const struct {
        const char* szCase;
        From eFrom;
        u32 nOther;  // the other strength: in the scheme, or what the ISP answers
        u32 nKey;
        u32 nValue;
        int nResult;
    } cases[] = {
        {"far the mark in the scheme, near 100", From::scheme, kNotRead, 163, 100, 0},
        {"far the mark in the scheme, near 101", From::scheme, kNotRead, 163, 101, -163},
        {"far 60 in the scheme, near 40", From::scheme, 60, 163, 40, 0},
        {"far 60 in the scheme, near 41", From::scheme, 60, 163, 41, -163},
        {"far 60 in the scheme, near the mark", From::scheme, 60, 163, kNotRead, 0},
        {"far 60 in the scheme, near 0xFFFFFFFE", From::scheme, 60, 163, 0xFFFFFFFE, -163},
        {"near the mark in the scheme, far 100", From::scheme, kNotRead, 167, 100, 0},
        {"near 40 in the scheme, far the mark", From::scheme, 40, 167, kNotRead, 0},
        {"near 0 in the scheme, far 101 alone", From::scheme, 0, 167, 101, -167},
        {"far 70 from the ISP, near 30", From::isp, 70, 163, 30, 0},
        {"far 70 from the ISP, near 31", From::isp, 70, 163, 31, -163},
        {"far the mark from the ISP, near 100", From::isp, kNotRead, 163, 100, 0},
        {"far the mark from the ISP, near 101", From::isp, kNotRead, 163, 101, -163},
        {"far unreadable, near 100", From::ispFails, 0, 163, 100, 0},
        {"far unreadable, near 101", From::ispFails, 0, 163, 101, -163},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szCase);
        // The other strength is always the opposite one of the pair.
        u32 nOtherKey =
            c.nKey == KEY_IR_MANUAL_STRG_NEAR ? KEY_IR_MANUAL_STRG_FAR : KEY_IR_MANUAL_STRG_NEAR;
        Access::limitedIrPower(m_objCtl) = true;
        // sampleScheme lists both strengths, so the other strength comes from the cache. A scheme
        // listing only the tested key sends the limit to the ISP.
        if (c.eFrom == From::scheme) {
            Access::setSchemes(m_objCtl, 4, sampleScheme());
            m_objCtl.setKeyValToCache(0, nOtherKey, c.nOther, false);
        } else {
            Access::setSchemes(m_objCtl, 4, {{c.nKey, 0}});
            iasim::setValue(0, static_cast<int>(nOtherKey), c.nOther);
        }
        // The GET status is set on every pass so an earlier failing case cannot leak into the
        // next.
        iasim::setStatus(static_cast<int>(nOtherKey), IA_CMD_OPT_GET,
                         c.eFrom == From::ispFails ? -1 : 0);
        iasim::clearCalls();
        // captured swallows the traces; only the result matters here.
        captured([&] { EXPECT_EQ(c.nResult, apply({{c.nKey, c.nValue}}, false)); });
        Sets vecWanted;
        if (c.nResult == 0) vecWanted.push_back({c.nKey, c.nValue});
        EXPECT_EQ(vecWanted, ispSets()) << "a refused strength never reaches the ISP";
    }
    // The last case left the far GET failing, so it is reset for later tests.
    iasim::setStatus(KEY_IR_MANUAL_STRG_FAR, IA_CMD_OPT_GET, 0);
}

// A scheme that holds the mark for a strength is switched into whole: no record of it is
// refused, so the keys after the strengths reach the ISP too.
TEST_F(BatchTest, SwitchIntoASchemeHoldingTheNotReadMarkAppliesAllItsRecords) {
    const struct {
        const char* szCase;
        u32 nNear, nFar;
        Sets sent;  // what differs from scheme 0 (near 40, far 60), in the scheme's order
    } cases[] = {
        {"far the mark", 40, kNotRead, {{167, kNotRead}, {16, 1}, {1536, 2}}},
        {"near the mark", kNotRead, 60, {{163, kNotRead}, {16, 1}, {1536, 2}}},
        {"both the mark",
         kNotRead,
         kNotRead,
         {{163, kNotRead}, {167, kNotRead}, {16, 1}, {1536, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szCase);
        Access::setSchemes(m_objCtl, 4, sampleScheme());
        setCurrent(0);
        Access::limitedIrPower(m_objCtl) = true;
        m_objCtl.setKeyValToCache(1, KEY_IR_MANUAL_STRG_NEAR, c.nNear, false);
        m_objCtl.setKeyValToCache(1, KEY_IR_MANUAL_STRG_FAR, c.nFar, false);
        m_objCtl.setKeyValToCache(1, KEY_EXPOSE_MODE, 1, false);      // after both strengths
        m_objCtl.setKeyValToCache(1, KEY_AUTO_FOCUS_MODE, 2, false);  // the last record
        iasim::clearCalls();
        // setParamScheme returns true and the trace has no assertion, so no strength was refused
        // during the switch.
        std::string strOut = captured([&] { EXPECT_TRUE(m_objCtl.setParamScheme(1)); });
        EXPECT_THAT(strOut, Not(HasSubstr("Assertion failed")));
        EXPECT_EQ(1u, Access::curScheme(m_objCtl).load());
        EXPECT_EQ(c.sent, ispSets());
    }
}

TEST_F(BatchTest, UnknownKeyIsReportedAndSentWithItsOwnId) {
    root().writeDebugSwitch("6\n");
    // An unknown key still returns 0.
    std::string strOut = captured([&] { EXPECT_EQ(0, apply({{7777, 5}})); });
    // The assertion's text as printed: verbatim on purpose (field logs search it).
    EXPECT_THAT(
        strOut,
        HasSubstr(
            "-1 != findFromKeyCmdMap(m_pKeyCmdMap, nKey, stKeyCmdTmp)   ~~~Assertion failed."));
    EXPECT_THAT(strOut, HasSubstr("p_pKeyval[0].key(7777)\033[0m"));
    EXPECT_THAT(strOut, HasSubstr("\033[0m\033[32mnot find (7777) \n\033[0m"));
    EXPECT_THAT(strOut,
                HasSubstr("set unknow key (7777,5) func:ISensorController::doIaCmd ia_cmd:7777"));
    EXPECT_THAT(strOut, HasSubstr("SET_KEY_VAL FAILED, m_nCurScheme(0), p_pKeyval[0].key(7777), "
                                  "p_pKeyval[0].value(5),  maybe jixin\n"));
    // The key is sent under its own id even though it was not found in the map.
    EXPECT_EQ((Sets{{7777, 5}}), ispSets());
}

TEST_F(BatchTest, HandlerFailureStopsTheBatchWithMinusTheRowKey) {
    // 2353 is KEY_CONTRAST's id, going by the trace expected below.
    iasim::setStatus(2353, IA_CMD_OPT_SET, -4);
    root().writeDebugSwitch("6\n");
    std::string strOut = captured([&] {
        EXPECT_EQ(-2353, apply({{KEY_BRIGHTNESS, 1},
                                {KEY_SATURATION, 2},
                                {KEY_CONTRAST, 3},
                                {KEY_SHARPNESS, 4},
                                {KEY_DN_MODE, 1}}));
    });
    // Contrast was sent but not stored (it stays 60). Sharpness and the day/night mode were never
    // reached, so sharpness keeps 70.
    EXPECT_EQ((Sets{{KEY_BRIGHTNESS, 1}, {KEY_SATURATION, 2}, {KEY_CONTRAST, 3}}), ispSets());
    EXPECT_EQ(1u, cached(0, KEY_BRIGHTNESS));
    EXPECT_EQ(2u, cached(0, KEY_SATURATION));
    EXPECT_EQ(60u, cached(0, KEY_CONTRAST));
    EXPECT_EQ(70u, cached(0, KEY_SHARPNESS));
    EXPECT_THAT(strOut, HasSubstr("[sensor err] file:ISensorController fun:setParameters"));
    EXPECT_THAT(strOut, HasSubstr("set KEY_CONTRAST (2353,3) func:&ISensorController::doIaCmd "
                                  "ia_cmd:2353 ~~~failed ia_ret=-4\n"));

    // A status other than -1, -4 or -5 stops the batch without the error trace; a partner
    // answers with minus its primary key.
    iasim::setStatus(KEY_IR_MODE, IA_CMD_OPT_SET, -9);
    m_objCtl.setKeyValToCache(0, KEY_LIGHT_TYPE, 2, false);
    // The result is minus KEY_IR_MODE's id, not the INTELL key's, and no "~~~failed" trace is
    // printed.
    EXPECT_THAT(captured([&] {
                    EXPECT_EQ(-161, apply({{KEY_IR_MODE_INTELL, 2}}));
                }),
                Not(HasSubstr("~~~failed")));
}

TEST_F(BatchTest, FactorySchemeRefusesTheCacheStepButNotTheRuleWrites) {
    root().writeDebugSwitch("6\n");
    setCurrent(4);
    Access::schemeByDN(m_objCtl) = true;
    // Scheme 4 is the factory scheme; light type 2 routes the INTELL key through KEY_IR_MODE.
    m_objCtl.setKeyValToCache(4, KEY_LIGHT_TYPE, 2, true);
    std::string strOut = captured([&] {
        EXPECT_EQ(0, apply({{KEY_BRIGHTNESS, 99}, {KEY_IR_MODE_INTELL, 3}}));
    });
    EXPECT_THAT(strOut, Not(HasSubstr("SET_KEY_VAL FAILED")));
    // The factory array refuses the cache step, so brightness stays at 50 without a failure trace.
    EXPECT_EQ(50u, cached(4, KEY_BRIGHTNESS));
    // The partner rule still writes the primary key's entry.
    EXPECT_EQ(3u, cached(4, KEY_IR_MODE)) << "the partner write reaches the factory array";
    EXPECT_EQ(1u, cached(4, KEY_IR_MODE_INTELL));
}

TEST_F(BatchTest, SingleKeyWriteIsABatchOfOne) {
    // The first write stores 64; the second, equal and cached, is skipped, so the ISP sees 64
    // once.
    EXPECT_EQ(0, m_objCtl.setParameter(KEY_BRIGHTNESS, 64, true));
    EXPECT_EQ(64u, cached(0, KEY_BRIGHTNESS));
    EXPECT_EQ(0, m_objCtl.setParameter(KEY_BRIGHTNESS, 64, true));
    EXPECT_EQ((Sets{{KEY_BRIGHTNESS, 64}}), ispSets());
    iasim::setStatus(KEY_BRIGHTNESS, IA_CMD_OPT_SET, -1);
    // With the cache flag off, the value still reaches the handler, and its failure is returned.
    // The cache keeps 64.
    EXPECT_EQ(-34, m_objCtl.setParameter(KEY_BRIGHTNESS, 65, false));
    EXPECT_EQ(64u, cached(0, KEY_BRIGHTNESS));
    // A null list with count 0 is an empty batch and succeeds.
    EXPECT_EQ(0, m_objCtl.setParameters(nullptr, 0, true));
}

}  // namespace

namespace {

// A key name that fills its 32-character field has no terminating zero; the trace prints the 32
// characters and stops there.
TEST_F(BatchTest, TraceOfAKeyWhoseNameFillsTheFieldStopsAtTheField) {
    root().writeDebugSwitch("6\n");
    std::string strOut = captured([&] {
        // The key's name is longer than the field. The trace shows the 32 characters
        // "KEY_MIXSTREAM_DISTANCE_WIDTH_OFF" and nothing beyond them.
        EXPECT_EQ(0, apply({{KEY_MIXSTREAM_DISTANCE_WIDTH_OFFSET, 3}}, false));
    });
    EXPECT_THAT(strOut, HasSubstr("set KEY_MIXSTREAM_DISTANCE_WIDTH_OFF (8102,3) "
                                  "func:&ISensorController::doIaCmd_PanoTuning ia_cmd:8102 ="));
}

}  // namespace
