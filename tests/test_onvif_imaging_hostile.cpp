// SPDX-License-Identifier: Apache-2.0
// Hostile requests: every one is refused as the client's fault, crashes nothing and changes
// nothing, neither the scheme nor the ISP.
#include "test_onvif_imaging_fixture.h"

namespace {

// Builds the settings fragments to be refused. Each bad value goes into four fields: a plain
// number, an exposure time inside Exposure, the IR cut filter mode, and a gain inside
// WhiteBalance. Eleven malformed shapes follow, 71 fragments in all.
std::vector<std::string> hostileSettings() {
    std::vector<std::string> vec;
    // Values that fail as numbers or modes: non-finite or out-of-range floats, empty text, hex,
    // inner spaces, trailing letters, lone signs and points, a 100000-digit number, an element
    // inside the value, and character references.
    const std::string values[] = {"NaN",
                                  "INF",
                                  "-INF",
                                  "1e999",
                                  "-1e999",
                                  "1e-999",
                                  "",
                                  "0x32",
                                  "5 0",
                                  "50abc",
                                  "+",
                                  ".",
                                  std::string(100000, '9'),
                                  "50<tt:Brightness>1</tt:Brightness>",
                                  "&#x35;&#x30;&#x25;"};
    for (const std::string& v : values) {
        vec.push_back("<tt:Brightness>" + v + "</tt:Brightness>");
        vec.push_back("<tt:Exposure><tt:Mode>AUTO</tt:Mode><tt:MaxExposureTime>" + v +
                      "</tt:MaxExposureTime></tt:Exposure>");
        vec.push_back("<tt:IrCutFilter>" + v + "</tt:IrCutFilter>");
        vec.push_back("<tt:WhiteBalance><tt:Mode>MANUAL</tt:Mode><tt:CrGain>" + v +
                      "</tt:CrGain></tt:WhiteBalance>");
    }
    // 1000 Brightness elements in a row, each in range, so the repetition alone makes the request
    // wrong.
    std::string many;
    for (int i = 0; i < 1000; ++i)
        many += "<tt:Brightness>" + std::to_string(i % 100) + "</tt:Brightness>";
    vec.push_back(many);
    std::string deep;
    // 200 Exposure elements nested inside each other, with the innermost one empty.
    for (int i = 0; i < 200; ++i)
        deep = "<tt:Exposure>" + deep + "</tt:Exposure>";
    vec.push_back(deep);
    // Empty Mode and Level elements carry no value to convert.
    vec.push_back("<tt:Exposure><tt:Mode/></tt:Exposure>");
    vec.push_back("<tt:WideDynamicRange><tt:Level/></tt:WideDynamicRange>");
    vec.push_back("<tt:Unknown>1</tt:Unknown>");
    vec.push_back("<x:Brightness xmlns:x=\"urn:not-onvif\">50</x:Brightness>");
    vec.push_back("<tt:Level>50</tt:Level>");  // a group's field at the top
    // Brightness placed inside the Exposure group, which does not hold it.
    vec.push_back("<tt:Exposure><tt:Brightness>50</tt:Brightness></tt:Exposure>");
    vec.push_back("<tt:Extension><tt:Brightness>5</tt:Brightness></tt:Extension>");
    vec.push_back("<tt:Exposure><tt:Mode>AUTO</tt:Mode><tt:Window bottom=\"1\"/></tt:Exposure>");
    vec.push_back(
        "<tt:Focus><tt:AutoFocusMode>AUTO</tt:AutoFocusMode><tt:NearLimit>0.31"
        "</tt:NearLimit></tt:Focus>");
    return vec;
}

class ImagingHostile : public ImagingFixture {};

}  // namespace

TEST_F(ImagingHostile, HostileSettingsAreRefusedWithNothingChanged) {
    startSource("bullet");
    const auto before = snapshot();
    mark();
    for (const std::string& settings : hostileSettings()) {
        // A valid Contrast follows every bad fragment, so the unchanged snapshot shows that a
        // refused set applies none of its fields, not even the valid one.
        const ox::Outcome outcome = set(settings + "<tt:Contrast>10</tt:Contrast>");
        EXPECT_EQ(faultCodes(outcome), "env:Sender ter:InvalidArgVal ter:SettingsInvalid")
            << settings.substr(0, 120);
        // The fault reason stays under 200 characters even when the offending value is 100000
        // characters long.
        EXPECT_LT(outcome.fault.reason.size(), 200u);
    }
    // mark() ran once before the loop, so this covers all 71 requests.
    EXPECT_TRUE(ispSets().empty());
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ImagingHostile, HostileRequestShapesAreRefused) {
    startSource("bullet");
    const auto before = snapshot();
    mark();
    // A valid settings block; each case breaks only the request around it.
    const std::string settings =
        "<timg:ImagingSettings><tt:Brightness>70</tt:Brightness>"
        "</timg:ImagingSettings>";
    const struct {
        std::string inner;
        const char* fault;
    } cases[] = {
        {token(), "env:Sender ter:InvalidArgVal ter:SettingsInvalid"},  // no ImagingSettings
        {token() + settings + "<timg:ForcePersistence>maybe</timg:ForcePersistence>",
         "env:Sender ter:InvalidArgVal ter:SettingsInvalid"},
        {token(std::string(100000, 'V')) + settings, "env:Sender ter:InvalidArgVal ter:NoSource"},
        {token("") + settings, "env:Sender ter:InvalidArgVal ter:NoSource"},
        {"<tt:VideoSourceToken>" + std::string(kToken) + "</tt:VideoSourceToken>" + settings,
         "env:Sender ter:InvalidArgVal ter:NoSource"},  // the token in the wrong namespace
    };
    // A missing ImagingSettings or a ForcePersistence of "maybe" is refused as bad settings. A
    // 100000-character token, an empty token, or a token in the tt namespace each finds no source.
    for (const auto& c : cases) {
        EXPECT_EQ(faultCodes(call("SetImagingSettings", c.inner)), c.fault)
            << c.inner.substr(0, 120);
    }
    EXPECT_TRUE(ispSets().empty());
    EXPECT_EQ(snapshot(), before);
}

// A token names a source by its whole text, surrounding white space aside.
TEST_F(ImagingHostile, TokenMatchesWhole) {
    startSource("bullet");
    // Leading space and a trailing newline are ignored, but an extra trailing character or a
    // missing first one fails: neither prefixes nor partial matches name a source.
    EXPECT_TRUE(call("GetOptions", token(std::string(" ") + kToken + "\n")).ok);
    EXPECT_FALSE(call("GetOptions", token(std::string(kToken) + "x")).ok);
    EXPECT_FALSE(call("GetOptions", token(std::string(kToken).substr(1))).ok);
}
