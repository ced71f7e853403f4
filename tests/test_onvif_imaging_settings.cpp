// SPDX-License-Identifier: Apache-2.0
// GetImagingSettings and SetImagingSettings on running controllers: each field lands on its key
// through the host's own path, and a set changes everything or nothing.
#include <algorithm>
#include <thread>

#include "ZqSim.h"
#include "test_onvif_imaging_fixture.h"

namespace {

// One table row: the variant to start, the ImagingSettings body to send, the key the set must
// change, and the path and text GetImagingSettings must then show. keyValue and readBack can be in
// different units. An exposure time is sent in microseconds and read back that way, but the key
// holds the shutter's denominator. For example, 4000 µs is 1/250 s, so the key holds 250.
struct FieldCase {
    const char* variant;
    const char* request;  // the ImagingSettings content
    u32 key;
    int keyValue;          // what the key holds afterwards (and the ISP received)
    const char* readPath;  // where GetImagingSettings shows it
    const char* readBack;
};

// Prints only the request XML, so a failing parameterised case is named by what it sent.
std::ostream& operator<<(std::ostream& os, const FieldCase& c) {
    return os << c.request;
}

// Each bullet row covers one field. Contrast 40.2 ends as key 40 and reads back "40".
// MaxExposureTime 333333 µs is about 1/3 s, so the key holds 3, and it reads back as 333333.3,
// which is 1000000/3. MinExposureTime 100 µs is 1/10000 s, giving key 10000. A NearLimit of 3 is
// stored as 300.
const FieldCase kFieldCases[] = {
    {"bullet", "<tt:Brightness>70</tt:Brightness>", KEY_BRIGHTNESS, 70, "tt:Brightness", "70"},
    {"bullet", "<tt:ColorSaturation>30</tt:ColorSaturation>", KEY_SATURATION, 30,
     "tt:ColorSaturation", "30"},
    {"bullet", "<tt:Contrast>40.2</tt:Contrast>", KEY_CONTRAST, 40, "tt:Contrast", "40"},
    {"bullet", "<tt:Sharpness>0</tt:Sharpness>", KEY_SHARPNESS, 0, "tt:Sharpness", "0"},
    {"bullet", "<tt:IrCutFilter>ON</tt:IrCutFilter>", KEY_DN_MODE, 1, "tt:IrCutFilter", "ON"},
    {"bullet", "<tt:IrCutFilter>OFF</tt:IrCutFilter>", KEY_DN_MODE, 2, "tt:IrCutFilter", "OFF"},
    {"bullet", "<tt:BacklightCompensation><tt:Mode>ON</tt:Mode></tt:BacklightCompensation>",
     KEY_BLC_SWITCH, 1, "tt:BacklightCompensation/tt:Mode", "ON"},
    {"bullet",
     "<tt:BacklightCompensation><tt:Mode>OFF</tt:Mode><tt:Level>30</tt:Level>"
     "</tt:BacklightCompensation>",
     KEY_BLC_STRG, 30, "tt:BacklightCompensation/tt:Level", "30"},
    {"bullet", "<tt:WideDynamicRange><tt:Mode>ON</tt:Mode></tt:WideDynamicRange>", KEY_WDR_MODE, 1,
     "tt:WideDynamicRange/tt:Mode", "ON"},
    {"bullet",
     "<tt:WideDynamicRange><tt:Mode>OFF</tt:Mode><tt:Level>80</tt:Level>"
     "</tt:WideDynamicRange>",
     KEY_WDR_STRG, 80, "tt:WideDynamicRange/tt:Level", "80"},
    {"bullet", "<tt:Exposure><tt:Mode>MANUAL</tt:Mode></tt:Exposure>", KEY_EXPOSE_MODE, 4,
     "tt:Exposure/tt:Mode", "MANUAL"},
    {"bullet",
     "<tt:Exposure><tt:Mode>AUTO</tt:Mode><tt:MaxExposureTime>10000</tt:MaxExposureTime>"
     "</tt:Exposure>",
     KEY_MAX_SHUTTER, 100, "tt:Exposure/tt:MaxExposureTime", "10000"},
    {"bullet",
     "<tt:Exposure><tt:Mode>AUTO</tt:Mode><tt:MaxExposureTime>333333</tt:MaxExposureTime>"
     "</tt:Exposure>",
     KEY_MAX_SHUTTER, 3, "tt:Exposure/tt:MaxExposureTime", "333333.3"},
    {"bullet",
     "<tt:Exposure><tt:Mode>AUTO</tt:Mode><tt:MinExposureTime>100</tt:MinExposureTime>"
     "</tt:Exposure>",
     KEY_MIN_SHUTTER, 10000, "tt:Exposure/tt:MinExposureTime", "100"},
    {"bullet",
     "<tt:Exposure><tt:Mode>MANUAL</tt:Mode><tt:ExposureTime>4000</tt:ExposureTime>"
     "</tt:Exposure>",
     KEY_FIX_SHUTTER, 250, "tt:Exposure/tt:ExposureTime", "4000"},
    {"bullet", "<tt:Exposure><tt:Mode>AUTO</tt:Mode><tt:MaxGain>60</tt:MaxGain></tt:Exposure>",
     KEY_MAX_GAIN, 60, "tt:Exposure/tt:MaxGain", "60"},
    {"bullet", "<tt:Exposure><tt:Mode>MANUAL</tt:Mode><tt:Gain>20</tt:Gain></tt:Exposure>",
     KEY_FIX_GAIN, 20, "tt:Exposure/tt:Gain", "20"},
    {"bullet", "<tt:WhiteBalance><tt:Mode>MANUAL</tt:Mode></tt:WhiteBalance>", KEY_WB_MODE, 1,
     "tt:WhiteBalance/tt:Mode", "MANUAL"},
    {"bullet",
     "<tt:WhiteBalance><tt:Mode>MANUAL</tt:Mode><tt:CrGain>200</tt:CrGain>"
     "</tt:WhiteBalance>",
     KEY_R_GAIN, 200, "tt:WhiteBalance/tt:CrGain", "200"},
    {"bullet",
     "<tt:WhiteBalance><tt:Mode>MANUAL</tt:Mode><tt:CbGain>90</tt:CbGain>"
     "</tt:WhiteBalance>",
     KEY_B_GAIN, 90, "tt:WhiteBalance/tt:CbGain", "90"},
    {"bullet", "<tt:Focus><tt:AutoFocusMode>MANUAL</tt:AutoFocusMode></tt:Focus>",
     KEY_AUTO_FOCUS_MODE, 1, "tt:Focus/tt:AutoFocusMode", "MANUAL"},
    {"bullet",
     "<tt:Focus><tt:AutoFocusMode>AUTO</tt:AutoFocusMode><tt:NearLimit>3</tt:NearLimit>"
     "</tt:Focus>",
     KEY_AUTO_FOCUS_NEAR_LIMIT, 300, "tt:Focus/tt:NearLimit", "3"},
    // The dome picks its slowest shutter by position in its own menu: 1/8 s is entry 3.
    {"dome",
     "<tt:Exposure><tt:Mode>AUTO</tt:Mode><tt:MaxExposureTime>125000</tt:MaxExposureTime>"
     "</tt:Exposure>",
     KEY_MAX_SHUTTER, 3, "tt:Exposure/tt:MaxExposureTime", "125000"},
    {"dome",
     "<tt:Exposure><tt:Mode>AUTO</tt:Mode><tt:MaxExposureTime>1000000</tt:MaxExposureTime>"
     "</tt:Exposure>",
     KEY_MAX_SHUTTER, 0, "tt:Exposure/tt:MaxExposureTime", "1000000"},
    {"thermal-dual", "<tt:Brightness>65</tt:Brightness>", KEY_BRIGHTNESS, 65, "tt:Brightness",
     "65"},
};

// Parameterised over kFieldCases, so every row gets a fresh source from the fixture.
class ImagingField : public ImagingFixture, public ::testing::WithParamInterface<FieldCase> {};

}  // namespace

// Each field reaches its key through setParameter, the ISP receives it, the scheme keeps it and
// GetImagingSettings reads it back in ONVIF form.
TEST_P(ImagingField, LandsOnItsKeyAndReadsBack) {
    const FieldCase& c = GetParam();
    // The thermal-dual row runs on channel 2; every other row runs on channel 1.
    const int channel = std::string(c.variant) == "thermal-dual" ? 2 : 1;
    startSource(c.variant, channel);
    // Marking before the set lets ispSets() be checked for what this one set sent.
    mark();
    const ox::Outcome outcome = set(c.request);
    ASSERT_TRUE(outcome.ok) << outcome.fault.reason;
    EXPECT_EQ(value(c.key), c.keyValue);
    const auto sets = ispSets();
    // The expected pair is searched for rather than compared against the whole list. A request
    // carrying both a mode and a level may send more than one key.
    EXPECT_NE(std::find(sets.begin(), sets.end(),
                        std::make_pair(static_cast<int>(c.key), static_cast<u32>(c.keyValue))),
              sets.end())
        << "the ISP did not receive the value";
    const ox::Outcome read = get("GetImagingSettings");
    Answer answer(read);
    // readPath is relative to the ImagingSettings element of the response.
    EXPECT_EQ(answer.one(std::string("//timg:ImagingSettings/") + c.readPath), c.readBack);
}

INSTANTIATE_TEST_SUITE_P(Table, ImagingField, ::testing::ValuesIn(kFieldCases));

class ImagingSettings : public ImagingFixture {};

// Gain priority (2) and timed day/night (3) both read back as AUTO. Sending AUTO again must keep
// these values rather than reset them to a plain automatic value.
TEST_F(ImagingSettings, AnAutomaticVariantStaysWhenAutoIsSetAgain) {
    ISensorController& ctl = startSource("bullet");
    ASSERT_EQ(ctl.setParameter(KEY_EXPOSE_MODE, 2, true), 0);  // gain priority
    ASSERT_EQ(ctl.setParameter(KEY_DN_MODE, 3, true), 0);      // timed day/night
    Answer before(get("GetImagingSettings"));
    EXPECT_EQ(before.one("//tt:Exposure/tt:Mode"), "AUTO");
    EXPECT_EQ(before.one("//tt:IrCutFilter"), "AUTO");
    mark();
    ASSERT_TRUE(set("<tt:Exposure><tt:Mode>AUTO</tt:Mode></tt:Exposure>"
                    "<tt:IrCutFilter>AUTO</tt:IrCutFilter>")
                    .ok);
    EXPECT_EQ(value(KEY_EXPOSE_MODE), 2);
    EXPECT_EQ(value(KEY_DN_MODE), 3);
    // An empty list shows that AUTO over an automatic variant sends nothing, not even the same
    // value again.
    EXPECT_TRUE(ispSets().empty());
}

// The day/night mode follows the host's rules: while schemes follow day and night, a value set
// in scheme 0 is the night scheme's too.
TEST_F(ImagingSettings, DayNightModeFollowsTheSchemeRules) {
    ISensorController& ctl = startSource("bullet");
    // With the scheme mode at 2, a set made in scheme 0 must also land in scheme 1, which is read
    // straight from the cache below.
    ASSERT_EQ(ctl.setParameter(KEY_SCHEME_MODE, 2, true), 0);
    ASSERT_TRUE(set("<tt:IrCutFilter>OFF</tt:IrCutFilter>").ok);
    u32 night = 0;
    // A negative return means the cache read failed. Scheme 1 must hold 2, the OFF value from the
    // table.
    ASSERT_GE(ctl.getKeyValFromCache(1, KEY_DN_MODE, night), 0);
    EXPECT_EQ(night, 2u);
}

// Each request pairs a valid Brightness 70 with one refused field: Contrast 101, an exposure time,
// the word SOMETIMES, an Iris, or Brightness given twice. Each must fault as a Sender error with
// no ISP call and no key changed, so Brightness 70 never lands.
TEST_F(ImagingSettings, OneBadFieldAmongGoodOnesChangesNothing) {
    startSource("bullet");
    // One snapshot serves every request, since none of them may change anything.
    const auto before = snapshot();
    const char* requests[] = {
        "<tt:Brightness>70</tt:Brightness><tt:Contrast>101</tt:Contrast>",
        "<tt:Brightness>70</tt:Brightness><tt:Exposure><tt:Mode>AUTO</tt:Mode>"
        "<tt:MaxExposureTime>35000</tt:MaxExposureTime></tt:Exposure>",
        "<tt:Brightness>70</tt:Brightness><tt:IrCutFilter>SOMETIMES</tt:IrCutFilter>",
        "<tt:Brightness>70</tt:Brightness><tt:Exposure><tt:Mode>AUTO</tt:Mode>"
        "<tt:Iris>0</tt:Iris></tt:Exposure>",
        "<tt:Sharpness>10</tt:Sharpness><tt:Brightness>70</tt:Brightness>"
        "<tt:Brightness>71</tt:Brightness>",
    };
    for (const char* request : requests) {
        mark();
        const ox::Outcome outcome = set(request);
        EXPECT_EQ(faultCodes(outcome), "env:Sender ter:InvalidArgVal ter:SettingsInvalid")
            << request;
        EXPECT_TRUE(ispSets().empty()) << request;
        EXPECT_EQ(snapshot(), before) << request;
    }
}

// The thermal core has no colour, exposure or day/night of its own.
TEST_F(ImagingSettings, AFieldTheSourceLacksIsRefused) {
    // Brightness alone succeeds on this channel in the table. Paired with ColorSaturation, the
    // whole set is refused all the same.
    startSource("thermal-dual", 2);
    const auto before = snapshot();
    for (const char* request :
         {"<tt:Brightness>60</tt:Brightness><tt:ColorSaturation>30</tt:ColorSaturation>",
          "<tt:IrCutFilter>ON</tt:IrCutFilter>",
          "<tt:Exposure><tt:Mode>AUTO</tt:Mode></tt:Exposure>"}) {
        EXPECT_EQ(faultCodes(set(request)), "env:Sender ter:InvalidArgVal ter:SettingsInvalid")
            << request;
        EXPECT_EQ(snapshot(), before);
    }
}

// The ISP refuses the third change: the two before it are put back, the fourth never sent.
TEST_F(ImagingSettings, AnIspRefusalPartWayRestoresTheEarlierFields) {
    startSource("bullet");
    const auto before = snapshot();
    // Every set of KEY_CONTRAST now returns -5 from the ISP while other keys succeed. Traced:
    // brightness and saturation are accepted, contrast is sent and refused, and sharpness is never
    // sent. Saturation and then brightness get their old values back, newest first, which gives
    // the five entries in expected.
    iasim::setStatus(KEY_CONTRAST, IA_CMD_OPT_SET, -5);
    mark();
    const ox::Outcome outcome =
        set("<tt:Brightness>70</tt:Brightness>"
            "<tt:ColorSaturation>30</tt:ColorSaturation>"
            "<tt:Contrast>40</tt:Contrast><tt:Sharpness>60</tt:Sharpness>");
    // A refusal by the ISP is a Receiver fault, unlike invalid arguments, which are Sender faults.
    EXPECT_EQ(faultCodes(outcome), "env:Receiver ter:Action ter:SettingsInvalid");
    // Cleared right after the set, so nothing that follows meets the forced refusal.
    iasim::setStatus(KEY_CONTRAST, IA_CMD_OPT_SET, 0);
    EXPECT_EQ(snapshot(), before);
    const std::vector<std::pair<int, u32>> expected = {
        {KEY_BRIGHTNESS, 70},
        {KEY_SATURATION, 30},
        {KEY_CONTRAST, 40},
        {KEY_SATURATION, static_cast<u32>(before.at(KEY_SATURATION))},
        {KEY_BRIGHTNESS, static_cast<u32>(before.at(KEY_BRIGHTNESS))}};
    EXPECT_EQ(ispSets(), expected);
}

// Settings are kept across restarts: a set saves the scheme, and a save that fails undoes it.
TEST_F(ImagingSettings, ASetIsSavedAndAFailedSaveUndoesIt) {
    startSource("bullet");
    // ForcePersistence false is accepted and, being obsolete, still saved.
    ASSERT_TRUE(call("SetImagingSettings",
                     token() + "<timg:ImagingSettings><tt:Brightness>70</tt:Brightness>"
                               "</timg:ImagingSettings><timg:ForcePersistence>false"
                               "</timg:ForcePersistence>")
                    .ok);
    // stored() gives the records saved in the file schemeFile(1, 0) names. Brightness 70 must be
    // among them, which shows the set was saved.
    const auto file = stored(schemeFile(1, 0));
    EXPECT_NE(
        std::find_if(file.begin(), file.end(),
                     [](const KeyVal& kv) { return kv.key == KEY_BRIGHTNESS && kv.value == 70; }),
        file.end());
    // While the store is read-only the save fails. The set then faults as a Receiver error and the
    // key must keep 70.
    zqsim::setReadOnly(true);
    const ox::Outcome outcome = set("<tt:Brightness>20</tt:Brightness>");
    // Read-only is lifted before the checks, so a failed expectation cannot leave it switched on.
    zqsim::setReadOnly(false);
    EXPECT_EQ(faultCodes(outcome), "env:Receiver ter:Action ter:SettingsInvalid");
    EXPECT_EQ(value(KEY_BRIGHTNESS), 70);
}

// VideoSource_9 names no source. Each of the seven operations must answer NoSource, both with that
// token and with an empty body. SetImagingSettings and Move get a full body so their fault comes
// from the token, not from a missing field.
TEST_F(ImagingSettings, UnknownTokenIsNoSourceForEveryOperation) {
    startSource("bullet");
    const auto before = snapshot();
    for (const char* op : {"GetImagingSettings", "SetImagingSettings", "GetOptions",
                           "GetMoveOptions", "Move", "Stop", "GetStatus"}) {
        std::string inner = token("VideoSource_9");
        if (std::string(op) == "SetImagingSettings")
            inner +=
                "<timg:ImagingSettings><tt:Brightness>1</tt:Brightness></timg:ImagingSettings>";
        if (std::string(op) == "Move")
            inner +=
                "<timg:Focus><tt:Continuous><tt:Speed>1</tt:Speed></tt:Continuous></timg:Focus>";
        EXPECT_EQ(faultCodes(call(op, inner)), "env:Sender ter:InvalidArgVal ter:NoSource") << op;
        // An empty body carries no token at all, which must also be NoSource.
        EXPECT_EQ(faultCodes(call(op, "")), "env:Sender ter:InvalidArgVal ter:NoSource") << op;
    }
    // None of the fourteen calls may have changed any key.
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ImagingSettings, CapabilitiesAndUnknownOperations) {
    startSource("bullet");
    Answer caps(get("GetServiceCapabilities"));
    // Image stabilisation is reported as unsupported.
    EXPECT_EQ(caps.one("//timg:Capabilities/@ImageStabilization"), "false");
    // GetPresets is not supported and faults on the Receiver side. The expected text is matched
    // exactly, trailing space included.
    EXPECT_EQ(faultCodes(get("GetPresets")), "env:Receiver ter:ActionNotSupported ");
}

// Two clients setting whole pairs at once: every set is whole, so the pair always matches.
TEST_F(ImagingSettings, ConcurrentSetsNeverInterleave) {
    startSource("bullet");
    // Each client sends 20 sets with brightness and contrast equal; the two threads use 10 and 90.
    auto client = [this](int level) {
        const std::string request = "<tt:Brightness>" + std::to_string(level) +
                                    "</tt:Brightness><tt:Contrast>" + std::to_string(level) +
                                    "</tt:Contrast>";
        for (int i = 0; i < 20; ++i)
            EXPECT_TRUE(set(request).ok);
    };
    std::thread first(client, 10);
    std::thread second(client, 90);
    first.join();
    second.join();
    // Had two sets interleaved, one key could end at 10 and the other at 90. Equal values show
    // that each set was applied whole.
    EXPECT_EQ(value(KEY_BRIGHTNESS), value(KEY_CONTRAST));
}
