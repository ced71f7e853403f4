// SPDX-License-Identifier: Apache-2.0
// Requests no client should send: each gets a fault, in bounded time and memory, and a refused
// request changes nothing.
#include <gmock/gmock.h>

#include "IaSim.h"
#include "OnvifFixture.h"

using onviftest::envelope;
using onviftest::faultValue;
using onviftest::kTds;
using onviftest::kTimg;
using onviftest::op;
using onviftest::security;
using testing::HasSubstr;

using OnvifHostile = OnvifFixture;

namespace {

// The SOAP 1.2 envelope namespace. It is used to build envelopes by hand where envelope() cannot
// give the shape under test, and to check that each answer's Body holds a Fault.
const std::string kSoap12 = "http://www.w3.org/2003/05/soap-envelope";
// A bare GetDeviceInformation element with no content, so it can be repeated or wrapped to make a
// request whose only fault is its shape.
const std::string kInfo = op("GetDeviceInformation", kTds);

// Wraps `depth` empty nested <a> elements inside GetScopes. Counting the envelope, Body and
// operation, the deepest element sits depth plus three levels down: nested(28) reaches 31 levels
// and nested(33) reaches 36.
std::string nested(int depth) {
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
        open += "<a>";
        close += "</a>";
    }
    return envelope(op("GetScopes", kTds, open + close));
}

// Declares ten entities, each after l0 made of four references to the one before. Expanding l9
// would give 4^9 = 262144 copies of l0's two characters, 524288 characters from a request under a
// kilobyte, yet the case expects the same ter:WellFormed fault as any other DOCTYPE.
std::string laughs() {
    std::string dtd = "<!DOCTYPE s:Envelope [<!ENTITY l0 \"ha\">";
    for (int i = 1; i < 10; ++i)
        dtd += "<!ENTITY l" + std::to_string(i) + " \"" + std::string() + "&l" +
               std::to_string(i - 1) + ";&l" + std::to_string(i - 1) + ";&l" +
               std::to_string(i - 1) + ";&l" + std::to_string(i - 1) + ";\">";
    return "<?xml version=\"1.0\"?>" + dtd + "]>" + envelope(op("GetScopes", kTds, "<x>&l9;</x>"));
}

}  // namespace

TEST_F(OnvifHostile, MalformedRequestsGetFaults) {
    const std::string dtdEntity =
        "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e \"GetScopes\">]>" +
        envelope(op("GetScopes", kTds, "&e;"));
    const std::string external =
        "<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>" + envelope("<x>&e;</x>");
    const std::string dtdOnly =
        "<!DOCTYPE s:Envelope SYSTEM \"http://192.0.2.1/x.dtd\">" + envelope(kInfo);
    // Follows each byte of the ASCII envelope with a NUL, which gives the little-endian UTF-16
    // form of the same text without a byte order mark.
    std::string utf16;
    for (char c : envelope(kInfo)) {
        utf16 += c;
        utf16 += '\0';
    }
    // Each case names the request for failure messages and gives the HTTP status and fault code
    // expected. Only the body over 64 KiB expects env:Sender, and only the SOAP 1.1 envelope
    // expects 500 with env:VersionMismatch; all the others expect 400 with ter:WellFormed.
    const struct {
        const char* what;
        std::string body;
        int status;
        const char* code;
    } kCases[] = {
        {"a DOCTYPE with an entity", dtdEntity, 400, "ter:WellFormed"},
        {"an external entity", external, 400, "ter:WellFormed"},
        {"a DOCTYPE naming a DTD on the network", dtdOnly, 400, "ter:WellFormed"},
        {"billion laughs", laughs(), 400, "ter:WellFormed"},
        {"an undeclared entity", envelope(op("GetScopes", kTds, "&e;")), 400, "ter:WellFormed"},
        {"nesting 33 deep", nested(33), 400, "ter:WellFormed"},
        {"nesting 5000 deep", nested(5000), 400, "ter:WellFormed"},
        {"a body over 64 KiB", envelope(op("GetScopes", kTds, std::string(70000, ' '))), 400,
         "env:Sender"},
        {"not XML", "GET / HTTP/1.1", 400, "ter:WellFormed"},
        {"nothing", "", 400, "ter:WellFormed"},
        {"cut off", envelope(kInfo).substr(0, 60), 400, "ter:WellFormed"},
        {"a NUL byte", envelope(kInfo) + std::string(1, '\0'), 400, "ter:WellFormed"},
        {"UTF-16", utf16, 400, "ter:WellFormed"},
        {"a SOAP 1.1 envelope",
         "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body>" + kInfo +
             "</e:Body></e:Envelope>",
         500, "env:VersionMismatch"},
        {"an envelope in no namespace", "<Envelope><Body>" + kInfo + "</Body></Envelope>", 400,
         "ter:WellFormed"},
        {"two elements in the Body", envelope(kInfo + kInfo), 400, "ter:WellFormed"},
        {"text in the Body", envelope(kInfo + "text"), 400, "ter:WellFormed"},
        {"an empty Body", envelope(""), 400, "ter:WellFormed"},
        {"no Body", "<s:Envelope xmlns:s=\"" + kSoap12 + "\"><s:Header/></s:Envelope>", 400,
         "ter:WellFormed"},
        {"two Bodies",
         "<s:Envelope xmlns:s=\"" + kSoap12 + "\"><s:Body>" + kInfo + "</s:Body><s:Body>" + kInfo +
             "</s:Body></s:Envelope>",
         400, "ter:WellFormed"},
        {"the Header after the Body",
         "<s:Envelope xmlns:s=\"" + kSoap12 + "\"><s:Body>" + kInfo +
             "</s:Body><s:Header/></s:Envelope>",
         400, "ter:WellFormed"},
    };
    // Every case must answer with its status, name its fault code, and carry a SOAP 1.2 Fault as
    // the Body's element.
    for (const auto& c : kCases) {
        const luxtune::onvif::Response r = send(c.body, "alice");
        EXPECT_EQ(c.status, r.status) << c.what;
        EXPECT_THAT(r.body, HasSubstr(faultValue(c.code))) << c.what;
        EXPECT_TRUE(bodyElementIs(r.body, kSoap12.c_str(), "Fault")) << c.what;
    }
}

TEST_F(OnvifHostile, NestingUpToTheCapIsTaken) {
    // With the envelope, Body and operation this is 31 levels deep; together with the refusal of
    // 36 levels it places the nesting cap between 31 and 35 levels.
    EXPECT_EQ(200, send(nested(28), "alice").status);  // envelope, body and operation above
}

// A set that is refused, whatever refuses it, leaves the ISP and the schemes as they were.
TEST_F(OnvifHostile, RefusedSetChangesNothing) {
    // A SetImagingSettings that would set brightness to 70 if accepted; each case below breaks it
    // in one way only.
    const std::string set =
        op("SetImagingSettings", kTimg,
           "<VideoSourceToken>VideoSource_1</VideoSourceToken><ImagingSettings><Brightness "
           "xmlns=\"http://www.onvif.org/ver10/schema\">70</Brightness></ImagingSettings>");
    // alice(kNow - 3600) gives a token dated an hour before the fixture's now, and the copy with
    // "guess" as password keeps the rest of a valid token, so only the password differs.
    onviftest::Token wrong = alice(), stale = alice(kNow - 3600);
    wrong.password = "guess";
    const struct {
        const char* what;
        std::string body;
    } kCases[] = {
        {"a wrong password", envelope(set, security(wrong))},
        {"a stale token", envelope(set, security(stale))},
        {"no credentials", envelope(set)},
        {"a DOCTYPE", "<!DOCTYPE x>" + envelope(set, security(alice()))},
        {"two operations", envelope(set + set, security(alice()))},
        {"a header block not understood",
         envelope(set, security(alice()) + "<z:X s:mustUnderstand=\"true\" xmlns:z=\"urn:z\"/>")},
    };
    // Read once before the loop; since no case may change brightness, every case is compared with
    // this same value.
    const u32 before = cached(0, KEY_BRIGHTNESS);
    for (const auto& c : kCases) {
        // Clears the ISP simulator's call log so calls() holds only what this one request caused.
        iasim::clearCalls();
        const luxtune::onvif::Response r = send(c.body);
        EXPECT_NE(200, r.status) << c.what;
        // Nothing at all may reach the ISP, not even a get.
        EXPECT_TRUE(iasim::calls().empty()) << c.what;
        EXPECT_EQ(before, cached(0, KEY_BRIGHTNESS)) << c.what;
    }
}
