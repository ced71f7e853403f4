// SPDX-License-Identifier: Apache-2.0
// The ONVIF services' envelope and dispatch, and each Device and Media operation.
#include <gmock/gmock.h>

#include "OnvifFixture.h"

using onviftest::envelope;
using onviftest::faultValue;
using onviftest::kTds;
using onviftest::kTimg;
using onviftest::kTrt;
using onviftest::op;
using testing::HasSubstr;
using testing::Not;

using OnvifService = OnvifFixture;

// The reply must be a SOAP 1.2 body whose element is GetDeviceInformationResponse in the device
// namespace, sent with the SOAP content type.
TEST_F(OnvifService, AnswersInASoap12EnvelopeWithTheOperationsResponse) {
    const luxtune::onvif::Response r = signedIn(op("GetDeviceInformation", kTds));
    EXPECT_EQ(200, r.status);
    EXPECT_EQ("application/soap+xml; charset=utf-8", r.contentType);
    EXPECT_TRUE(bodyElementIs(r.body, kTds, "GetDeviceInformationResponse")) << r.body;
    EXPECT_FALSE(r.failedLogin);
}

// holds lists text each reply must contain, and lacks lists text it must not contain.
// GetCapabilities with category Media gives only the media address. GetServices lists all three
// namespaces and includes capabilities only when IncludeCapability is true. GetScopes
// percent-encodes the model name, so a space becomes %20 and "/" becomes %2F.
TEST_F(OnvifService, DeviceOperations) {
    const struct {
        const char* operation;
        std::string inner;
        std::vector<std::string> holds;
        std::vector<std::string> lacks;
    } kCases[] = {
        {"GetSystemDateAndTime",
         "",
         {"<tt:Hour>12</tt:Hour><tt:Minute>0</tt:Minute><tt:Second>0</tt:Second>",
          "<tt:Year>2026</tt:Year><tt:Month>12</tt:Month><tt:Day>13</tt:Day>", "<tt:UTCDateTime>"},
         {}},
        {"GetCapabilities",
         "<Category>All</Category>",
         {"<tt:XAddr>http://cam:80/onvif/device_service</tt:XAddr>",
          "<tt:XAddr>http://cam:80/onvif/media_service</tt:XAddr>",
          "<tt:XAddr>http://cam:80/onvif/imaging_service</tt:XAddr>"},
         {}},
        {"GetCapabilities",
         "<Category>Media</Category>",
         {"/onvif/media_service"},
         {"/onvif/device_service", "/onvif/imaging_service"}},
        {"GetServices",
         "<IncludeCapability>false</IncludeCapability>",
         {std::string("<tds:Namespace>") + kTds, std::string("<tds:Namespace>") + kTrt,
          std::string("<tds:Namespace>") + kTimg, "http://cam:80/onvif/imaging_service"},
         {"<tds:Capabilities>"}},
        {"GetServices",
         "<IncludeCapability>true</IncludeCapability>",
         {"MaximumNumberOfProfiles=\"2\"", "UsernameToken=\"true\""},
         {}},
        {"GetDeviceInformation",
         "",
         {"<tds:Manufacturer>luxtune</tds:Manufacturer>", "<tds:Model>Cam 1/2</tds:Model>"},
         {}},
        {"GetScopes",
         "",
         {"onvif://www.onvif.org/hardware/Cam%201%2F2", "<tt:ScopeDef>Fixed</tt:ScopeDef>"},
         {}},
    };
    for (const auto& c : kCases) {
        // Every case is sent in the device namespace with its own inner body.
        const luxtune::onvif::Response r = signedIn(op(c.operation, kTds, c.inner));
        EXPECT_EQ(200, r.status) << c.operation << c.inner << r.body;
        for (const std::string& s : c.holds)
            EXPECT_THAT(r.body, HasSubstr(s)) << c.operation;
        for (const std::string& s : c.lacks)
            EXPECT_THAT(r.body, Not(HasSubstr(s))) << c.operation << c.inner;
    }
}

// With two sources, GetProfiles shows Profile_1 and Profile_2, each bound to its own VideoSource
// token.
TEST_F(OnvifService, MediaOperationsShowOneProfilePerSource) {
    const luxtune::onvif::Response profiles = signedIn(op("GetProfiles", kTrt));
    EXPECT_EQ(200, profiles.status);
    for (const char* s : {"token=\"Profile_1\"", "token=\"Profile_2\"",
                          "<tt:SourceToken>VideoSource_1</tt:SourceToken>",
                          "<tt:SourceToken>VideoSource_2</tt:SourceToken>",
                          "<tt:VideoEncoderConfiguration token=\"VideoEncoder_1\"",
                          "width=\"640\" height=\"512\"", "width=\"1920\" height=\"1080\""})
        EXPECT_THAT(profiles.body, HasSubstr(s));

    const luxtune::onvif::Response one =
        signedIn(op("GetProfile", kTrt, "<ProfileToken>Profile_2</ProfileToken>"));
    EXPECT_THAT(one.body, HasSubstr("<tt:SourceToken>VideoSource_2</tt:SourceToken>"));
    EXPECT_THAT(one.body, Not(HasSubstr("VideoSource_1")));

    const luxtune::onvif::Response sources = signedIn(op("GetVideoSources", kTrt));
    EXPECT_THAT(sources.body, HasSubstr("<trt:VideoSources token=\"VideoSource_1\">"));
    EXPECT_THAT(sources.body, HasSubstr("<trt:VideoSources token=\"VideoSource_2\">"));

    const luxtune::onvif::Response configurations =
        signedIn(op("GetVideoSourceConfigurations", kTrt));
    EXPECT_THAT(configurations.body,
                HasSubstr("<trt:Configurations token=\"VideoSourceConfig_2\">"));
    EXPECT_THAT(configurations.body, HasSubstr("VideoSource_2 (thermal)"));
}

// Sender faults come with status 400 and Receiver faults with 500. A PTZ capability category also
// carries NoSuchService, and an operation in the PTZ namespace is not supported.
TEST_F(OnvifService, FaultsCarryTheOnvifSubcodeAndTheStatusOfTheirCode) {
    const struct {
        std::string operation;
        int status;
        std::vector<std::string> values;
    } kCases[] = {
        {op("GetProfile", kTrt, "<ProfileToken>Profile_9</ProfileToken>"),
         400,
         {"env:Sender", "ter:InvalidArgVal", "ter:NoProfile"}},
        {op("GetVideoSourceConfiguration", kTrt, "<ConfigurationToken>x</ConfigurationToken>"),
         400,
         {"env:Sender", "ter:InvalidArgVal", "ter:NoConfig"}},
        {op("GetStreamUri", kTrt), 500, {"env:Receiver", "ter:ActionNotSupported"}},
        {op("GetSnapshotUri", kTrt), 500, {"env:Receiver", "ter:ActionNotSupported"}},
        {op("SystemReboot", kTds), 500, {"env:Receiver", "ter:ActionNotSupported"}},
        {op("GetCapabilities", kTds, "<Category>PTZ</Category>"),
         500,
         {"ter:ActionNotSupported", "ter:NoSuchService"}},
        {op("GetStatus", "http://www.onvif.org/ver20/ptz/wsdl"), 500, {"ter:ActionNotSupported"}},
    };
    for (const auto& c : kCases) {
        const luxtune::onvif::Response r = signedIn(c.operation);
        EXPECT_EQ(c.status, r.status) << c.operation;
        // Every fault body is a Fault element in the SOAP 1.2 envelope namespace.
        EXPECT_TRUE(bodyElementIs(r.body, "http://www.w3.org/2003/05/soap-envelope", "Fault"));
        for (const std::string& v : c.values)
            EXPECT_THAT(r.body, HasSubstr(faultValue(v))) << c.operation;
    }
}

// Every element of the Imaging namespace goes to the Imaging operations, past the checks.
TEST_F(OnvifService, ImagingNamespaceReachesTheImagingOperations) {
    // Only shows the request got past authentication, well-formedness and dispatch. The content of
    // the settings is not checked here.
    const luxtune::onvif::Response r = signedIn(
        op("GetImagingSettings", kTimg, "<VideoSourceToken>VideoSource_1</VideoSourceToken>"));
    EXPECT_THAT(r.body, Not(HasSubstr(faultValue("ter:NotAuthorized"))));
    EXPECT_THAT(r.body, Not(HasSubstr(faultValue("ter:WellFormed"))));
    EXPECT_THAT(r.body, Not(HasSubstr("no service here does")));
}

TEST_F(OnvifService, HeaderBlockThatMustBeUnderstoodIsRefused) {
    const std::string block =
        "<a:Action s:mustUnderstand=\"1\" xmlns:a=\"http://www.w3.org/2005/08/addressing\">x"
        "</a:Action>";
    const luxtune::onvif::Response r =
        send(envelope(op("GetDeviceInformation", kTds), onviftest::security(alice()) + block));
    // A header block marked mustUnderstand="1" that the service does not handle stops the request
    // with a MustUnderstand fault and 500.
    EXPECT_EQ(500, r.status);
    EXPECT_THAT(r.body, HasSubstr(faultValue("env:MustUnderstand")));
    // Without mustUnderstand the block is ignored.
    const std::string optional =
        "<a:Action xmlns:a=\"http://www.w3.org/2005/08/addressing\">x</a:Action>";
    EXPECT_EQ(200, send(envelope(op("GetDeviceInformation", kTds),
                                 onviftest::security(alice()) + optional))
                       .status);
}

TEST_F(OnvifService, SourcesCanBeReplaced) {
    // setSources replaces the whole list, so afterwards only VideoSource_3 is shown.
    m_pService->setSources({{"VideoSource_3", &m_objCtl, false}});
    const luxtune::onvif::Response r = signedIn(op("GetVideoSources", kTrt));
    EXPECT_THAT(r.body, HasSubstr("token=\"VideoSource_3\""));
    EXPECT_THAT(r.body, Not(HasSubstr("VideoSource_1")));
}
