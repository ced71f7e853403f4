// SPDX-License-Identifier: Apache-2.0
// The Media service (ver10), as far as clients need it to find the video sources: one profile
// per source, its source configuration and a nominal encoder. Streams are not served here.
#include <cstring>

#include "internal/Envelope.h"
#include "internal/Services.h"
#include "internal/XmlRead.h"

namespace luxtune::onvif {

namespace {

// A nominal picture size in pixels.
struct Size {
    int width, height;
};

// The nominal picture of a source: the thermal sensor's is smaller.
constexpr Size kVisible{1920, 1080};
// The thermal size is used for sources flagged thermal. Every other source gets kVisible.
constexpr Size kThermal{640, 512};
// Every size reported in this service comes from here: encoder resolution, source bounds and video
// source resolution.
Size sizeOf(const Source& source) {
    return source.thermal ? kThermal : kVisible;
}

// Tokens are one-based and positional. For example, index 0 with "Profile_" gives "Profile_1". A
// token therefore names whichever source sits at that position, and setSources can change that.
std::string numbered(const char* stem, size_t index) {
    return stem + std::to_string(index + 1);
}

// The Width and Height elements only. Callers wrap them in their own Resolution element.
std::string resolution(const Size& size) {
    return "<tt:Width>" + std::to_string(size.width) + "</tt:Width><tt:Height>" +
           std::to_string(size.height) + "</tt:Height>";
}

// Builds one source configuration. The tag lets the same content serve a list entry
// ("trt:Configurations") and a single answer ("trt:Configuration"). The Bounds cover the whole
// nominal picture; for a thermal source that is 0,0 to 640x512. The name adds " (thermal)" to the
// escaped source token.
std::string sourceConfiguration(const Source& source, size_t index, const char* tag) {
    const Size size = sizeOf(source);
    return std::string("<") + tag + " token=\"" + numbered("VideoSourceConfig_", index) +
           "\"><tt:Name>" + xml::escape(source.token) + (source.thermal ? " (thermal)" : "") +
           "</tt:Name><tt:UseCount>1</tt:UseCount><tt:SourceToken>" + xml::escape(source.token) +
           "</tt:SourceToken><tt:Bounds x=\"0\" y=\"0\" width=\"" + std::to_string(size.width) +
           "\" height=\"" + std::to_string(size.height) + "\"/></" + tag + ">";
}

std::string encoderConfiguration(const Source& source, size_t index) {
    return "<tt:VideoEncoderConfiguration token=\"" + numbered("VideoEncoder_", index) +
           "\"><tt:Name>" + numbered("VideoEncoder_", index) +
           "</tt:Name><tt:UseCount>1</tt:UseCount><tt:Encoding>H264</tt:Encoding>"
           "<tt:Resolution>" +
           resolution(sizeOf(source)) +
           "</tt:Resolution><tt:Quality>5</tt:Quality><tt:RateControl><tt:FrameRateLimit>25"
           "</tt:FrameRateLimit><tt:EncodingInterval>1</tt:EncodingInterval><tt:BitrateLimit>4096"
           "</tt:BitrateLimit></tt:RateControl><tt:Multicast><tt:Address><tt:Type>IPv4</tt:Type>"
           "<tt:IPv4Address>0.0.0.0</tt:IPv4Address></tt:Address><tt:Port>0</tt:Port>"
           "<tt:TTL>0</tt:TTL><tt:AutoStart>false</tt:AutoStart></tt:Multicast>"
           "<tt:SessionTimeout>PT60S</tt:SessionTimeout></tt:VideoEncoderConfiguration>";
}

// Marked fixed="true". It nests the source configuration and the encoder configuration of the same
// index, so Profile_2 always pairs VideoSourceConfig_2 with VideoEncoder_2.
std::string profile(const Source& source, size_t index, const char* tag) {
    return std::string("<") + tag + " fixed=\"true\" token=\"" + numbered("Profile_", index) +
           "\"><tt:Name>" + numbered("Profile_", index) + "</tt:Name>" +
           sourceConfiguration(source, index, "tt:VideoSourceConfiguration") +
           encoderConfiguration(source, index) + "</" + tag + ">";
}

// The token attribute here is the source's own token, unlike the positional tokens of profiles and
// configurations.
std::string videoSource(const Source& source) {
    return "<trt:VideoSources token=\"" + xml::escape(source.token) +
           "\"><tt:Framerate>25</tt:Framerate><tt:Resolution>" + resolution(sizeOf(source)) +
           "</tt:Resolution></trt:VideoSources>";
}

// The index of the source whose token (made by `stem`) the element names; -1 when none.
long findToken(const std::vector<Source>& sources, const xmlNode& operation, const char* name,
               const char* stem) {
    // Only a child in the trt namespace counts. A missing element gives -1, just as an unknown
    // token does.
    const xmlNode* token = xml::child(operation, ns::trt, name);
    if (!token) return -1;
    // The text is compared with each positional token in turn. For example, "Profile_2" matches at
    // i = 1 and returns 1.
    const std::string text = xml::text(*token);
    for (size_t i = 0; i < sources.size(); ++i)
        if (text == numbered(stem, i)) return static_cast<long>(i);
    return -1;
}

// With no sources, the response is an empty GetProfilesResponse rather than a fault.
Outcome profiles(const std::vector<Source>& sources) {
    std::string out = "<trt:GetProfilesResponse>";
    for (size_t i = 0; i < sources.size(); ++i)
        out += profile(sources[i], i, "trt:Profiles");
    return Outcome::answer(out + "</trt:GetProfilesResponse>");
}

Outcome oneProfile(const std::vector<Source>& sources, const xmlNode& operation) {
    const long i = findToken(sources, operation, "ProfileToken", "Profile_");
    // An unknown or missing token is the sender's error, so the fault maps to HTTP 400.
    if (i < 0)
        return Outcome::refuse(
            senderFault("ter:InvalidArgVal", "ter:NoProfile", "no profile has that token"));
    // i is not negative here, so the conversion keeps its value.
    const auto at = static_cast<size_t>(i);
    return Outcome::answer("<trt:GetProfileResponse>" + profile(sources[at], at, "trt:Profile") +
                           "</trt:GetProfileResponse>");
}

Outcome videoSources(const std::vector<Source>& sources) {
    std::string out = "<trt:GetVideoSourcesResponse>";
    for (const Source& source : sources)
        out += videoSource(source);
    return Outcome::answer(out + "</trt:GetVideoSourcesResponse>");
}

// Lists one configuration per source, numbered the same way as the profiles.
Outcome sourceConfigurations(const std::vector<Source>& sources) {
    std::string out = "<trt:GetVideoSourceConfigurationsResponse>";
    for (size_t i = 0; i < sources.size(); ++i)
        out += sourceConfiguration(sources[i], i, "trt:Configurations");
    return Outcome::answer(out + "</trt:GetVideoSourceConfigurationsResponse>");
}

Outcome oneSourceConfiguration(const std::vector<Source>& sources, const xmlNode& operation) {
    // Accepts only the positional "VideoSourceConfig_N" tokens, never a source's own token.
    const long i = findToken(sources, operation, "ConfigurationToken", "VideoSourceConfig_");
    if (i < 0)
        return Outcome::refuse(senderFault("ter:InvalidArgVal", "ter:NoConfig",
                                           "no video source configuration has that token"));
    const auto at = static_cast<size_t>(i);
    return Outcome::answer("<trt:GetVideoSourceConfigurationResponse>" +
                           sourceConfiguration(sources[at], at, "trt:Configuration") +
                           "</trt:GetVideoSourceConfigurationResponse>");
}

// Compares the local name only. The trt namespace has already been checked by the caller's
// dispatch.
bool named(const xmlNode& operation, const char* name) {
    return std::strcmp(reinterpret_cast<const char*>(operation.name), name) == 0;
}

}  // namespace

// Each of the listed operations answers from the sources alone. Nothing here calls a controller or
// changes state.
Outcome mediaOperation(const std::vector<Source>& sources, const xmlNode& operation) {
    if (named(operation, "GetProfiles")) return profiles(sources);
    if (named(operation, "GetProfile")) return oneProfile(sources, operation);
    if (named(operation, "GetVideoSources")) return videoSources(sources);
    if (named(operation, "GetVideoSourceConfigurations")) return sourceConfigurations(sources);
    if (named(operation, "GetVideoSourceConfiguration"))
        return oneSourceConfiguration(sources, operation);
    // Streams and snapshots get a specific reason, so a client can tell that they are absent by
    // design.
    if (named(operation, "GetStreamUri") || named(operation, "GetSnapshotUri"))
        return Outcome::refuse(notSupported("this camera serves no video stream or snapshot"));
    // Any other trt operation is refused, and its local name is quoted in the reason.
    return Outcome::refuse(notSupported(std::string("the media service does not do ") +
                                        reinterpret_cast<const char*>(operation.name)));
}

}  // namespace luxtune::onvif
