// SPDX-License-Identifier: Apache-2.0
// The Device service: what a client asks first (the clock, the services and their addresses,
// the device's identity and scopes).
#include <cstdio>
#include <cstring>

#include "internal/Envelope.h"
#include "internal/Services.h"
#include "internal/XmlRead.h"

namespace luxtune::onvif {

namespace {

constexpr int kTmYearBase = 1900;                     // std::tm counts years from it
constexpr int kVersionMajor = 2, kVersionMinor = 60;  // the versions GetServices reports

std::string element(const char* name, const std::string& text) {
    return std::string("<") + name + ">" + xml::escape(text) + "</" + name + ">";
}

// Builds the tt:Time and tt:Date elements from a broken-down time. std::tm counts months from 0,
// so tm_mon 0 prints Month 1. The numbers are not zero-padded, so a minute of 5 prints "5".
std::string dateTime(const std::tm& tm) {
    return "<tt:Time><tt:Hour>" + std::to_string(tm.tm_hour) + "</tt:Hour><tt:Minute>" +
           std::to_string(tm.tm_min) + "</tt:Minute><tt:Second>" + std::to_string(tm.tm_sec) +
           "</tt:Second></tt:Time><tt:Date><tt:Year>" + std::to_string(tm.tm_year + kTmYearBase) +
           "</tt:Year><tt:Month>" + std::to_string(tm.tm_mon + 1) + "</tt:Month><tt:Day>" +
           std::to_string(tm.tm_mday) + "</tt:Day></tt:Date>";
}

// Renders the shared context's clock for GetSystemDateAndTime.
Outcome systemDateAndTime(const DeviceContext& context) {
    // The value initialisation matters: if gmtime_r fails, tm stays all zero and the answer reads
    // hour 0, year 1900, month 1, day 0.
    std::tm tm{};
    gmtime_r(&context.now, &tm);
    // The time is in UTC: the camera keeps no time zone of its own.
    return Outcome::answer(
        "<tds:GetSystemDateAndTimeResponse><tds:SystemDateAndTime>"
        "<tt:DateTimeType>Manual</tt:DateTimeType><tt:DaylightSavings>false</tt:DaylightSavings>"
        "<tt:TimeZone><tt:TZ>UTC0</tt:TZ></tt:TimeZone><tt:UTCDateTime>" +
        dateTime(tm) +
        "</tt:UTCDateTime></tds:SystemDateAndTime></tds:GetSystemDateAndTimeResponse>");
}

// Escapes the base URL and the service path together. The result is ready to embed, so callers
// must not escape it again.
std::string address(const DeviceContext& context, const char* path) {
    return xml::escape(context.baseUrl + path);
}

// Everything here is fixed text except the XAddr. The SupportedVersions numbers are written out as
// literals and do not follow kVersionMajor and kVersionMinor.
std::string deviceCapabilities(const DeviceContext& context) {
    return "<tt:Device><tt:XAddr>" + address(context, kDevicePath) +
           "</tt:XAddr><tt:Network><tt:IPFilter>false</tt:IPFilter><tt:ZeroConfiguration>false"
           "</tt:ZeroConfiguration><tt:IPVersion6>false</tt:IPVersion6><tt:DynDNS>false</tt:DynDNS>"
           "</tt:Network><tt:System><tt:DiscoveryResolve>false</tt:DiscoveryResolve>"
           "<tt:DiscoveryBye>false</tt:DiscoveryBye><tt:RemoteDiscovery>false</tt:RemoteDiscovery>"
           "<tt:SystemBackup>false</tt:SystemBackup><tt:SystemLogging>false</tt:SystemLogging>"
           "<tt:FirmwareUpgrade>false</tt:FirmwareUpgrade><tt:SupportedVersions><tt:Major>2"
           "</tt:Major><tt:Minor>60</tt:Minor></tt:SupportedVersions></tt:System>"
           "<tt:Security><tt:TLS1.1>false</tt:TLS1.1><tt:TLS1.2>false</tt:TLS1.2>"
           "<tt:OnboardKeyGeneration>false</tt:OnboardKeyGeneration><tt:AccessPolicyConfig>false"
           "</tt:AccessPolicyConfig><tt:X.509Token>false</tt:X.509Token><tt:SAMLToken>false"
           "</tt:SAMLToken><tt:KerberosToken>false</tt:KerberosToken><tt:RELToken>false"
           "</tt:RELToken></tt:Security></tt:Device>";
}

std::string mediaCapabilities(const DeviceContext& context) {
    return "<tt:Media><tt:XAddr>" + address(context, kMediaPath) +
           "</tt:XAddr><tt:StreamingCapabilities><tt:RTPMulticast>false</tt:RTPMulticast>"
           "<tt:RTP_TCP>false</tt:RTP_TCP><tt:RTP_RTSP_TCP>false</tt:RTP_RTSP_TCP>"
           "</tt:StreamingCapabilities></tt:Media>";
}

std::string imagingCapabilities(const DeviceContext& context) {
    return "<tt:Imaging><tt:XAddr>" + address(context, kImagingPath) + "</tt:XAddr></tt:Imaging>";
}

// GetCapabilities: every category, or the one asked for (several Category elements: each).
Outcome capabilities(const DeviceContext& context, const xmlNode& operation) {
    // any records whether at least one tds:Category element was present. Children in other
    // namespaces are skipped.
    bool device = false, media = false, imaging = false, any = false;
    for (const xmlNode* c = operation.children; c; c = c->next) {
        if (!xml::is(*c, ns::tds, "Category")) continue;
        any = true;
        const std::string category = xml::text(*c);
        const bool all = category == "All";
        // The flags are or-ed, so repeated or overlapping categories are harmless: "All" followed
        // by "Media" still yields all three.
        device |= all || category == "Device";
        media |= all || category == "Media";
        imaging |= all || category == "Imaging";
        // One unknown category refuses the whole request, even when earlier categories were valid.
        // For example, "Media" then "Storage" gives a fault naming Storage.
        if (!all && category != "Device" && category != "Media" && category != "Imaging")
            return Outcome::refuse(receiverFault("ter:ActionNotSupported", "ter:NoSuchService",
                                                 "this camera has no " + category + " service"));
    }
    // A request with no Category at all is answered as if "All" had been asked.
    if (!any) device = media = imaging = true;
    // The output order is always device, imaging, media, whatever order the categories were asked
    // in.
    return Outcome::answer("<tds:GetCapabilitiesResponse><tds:Capabilities>" +
                           (device ? deviceCapabilities(context) : "") +
                           (imaging ? imagingCapabilities(context) : "") +
                           (media ? mediaCapabilities(context) : "") +
                           "</tds:Capabilities></tds:GetCapabilitiesResponse>");
}

// nsUri and capability are inserted unescaped. xaddr is expected to come from address(), which
// already escaped it.
std::string service(const char* nsUri, const std::string& xaddr, const std::string& capability,
                    int major, int minor) {
    return "<tds:Service><tds:Namespace>" + std::string(nsUri) + "</tds:Namespace><tds:XAddr>" +
           xaddr + "</tds:XAddr>" + capability + "<tds:Version><tt:Major>" + std::to_string(major) +
           "</tt:Major><tt:Minor>" + std::to_string(minor) +
           "</tt:Minor></tds:Version></tds:Service>";
}

Outcome services(const DeviceContext& context, const xmlNode& operation) {
    const xmlNode* include = xml::child(operation, ns::tds, "IncludeCapability");
    // Only the texts "true" and "1" turn capabilities on. A missing element or any other text,
    // such as "TRUE", leaves every service without a Capabilities block.
    const bool with = include && (xml::text(*include) == "true" || xml::text(*include) == "1");
    auto caps = [with](const std::string& inner) {
        return with ? "<tds:Capabilities>" + inner + "</tds:Capabilities>" : std::string();
    };
    // The media profile maximum is the number of video sources in the context. With two sources,
    // MaximumNumberOfProfiles="2".
    const std::string profiles = std::to_string(context.sources.size());
    return Outcome::answer(
        "<tds:GetServicesResponse>" +
        service(ns::tds, address(context, kDevicePath),
                caps("<tds:Capabilities><tds:Network/><tds:Security UsernameToken=\"true\" "
                     "HttpDigest=\"true\"/><tds:System/></tds:Capabilities>"),
                kVersionMajor, kVersionMinor) +
        service(ns::trt, address(context, kMediaPath),
                caps("<trt:Capabilities SnapshotUri=\"false\" Rotation=\"false\">"
                     "<trt:ProfileCapabilities MaximumNumberOfProfiles=\"" +
                     profiles +
                     "\"/><trt:StreamingCapabilities RTPMulticast=\"false\" RTP_TCP=\"false\" "
                     "RTP_RTSP_TCP=\"false\"/></trt:Capabilities>"),
                kVersionMajor, kVersionMinor) +
        service(ns::timg, address(context, kImagingPath),
                caps("<timg:Capabilities ImageStabilization=\"false\"/>"), kVersionMajor,
                kVersionMinor) +
        "</tds:GetServicesResponse>");
}

// Every identity field goes through element(), so markup characters in the configured strings are
// escaped rather than breaking the answer.
Outcome information(const Options& options) {
    return Outcome::answer(
        "<tds:GetDeviceInformationResponse>" + element("tds:Manufacturer", options.manufacturer) +
        element("tds:Model", options.model) +
        element("tds:FirmwareVersion", options.firmwareVersion) +
        element("tds:SerialNumber", options.serialNumber) +
        element("tds:HardwareId", options.hardwareId) + "</tds:GetDeviceInformationResponse>");
}

// Scope texts are URIs: spaces and reserved characters are percent-encoded.
std::string scopeText(const std::string& raw) {
    // Works byte by byte. Letters, digits and "-._~" are kept, and every other byte becomes %XX in
    // upper-case hex. For example, "IPC 3" becomes "IPC%203", and a two-byte UTF-8 letter becomes
    // two escapes.
    std::string out;
    for (const char c : raw) {
        // The cast to unsigned char keeps std::isalnum defined for bytes above 127.
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || std::strchr("-._~", c)) {
            out += c;
        } else {
            // Four bytes fit '%', two hex digits and the terminating NUL.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", u);
            out += hex;
        }
    }
    return out;
}

Outcome scopes(const DeviceContext& context) {
    // Three scopes: a fixed type, then the model and the device name, each percent-encoded.
    // element() then XML-escapes the whole URI.
    const std::string items[] = {
        "onvif://www.onvif.org/type/video_encoder",
        "onvif://www.onvif.org/hardware/" + scopeText(context.options.model),
        "onvif://www.onvif.org/name/" + scopeText(context.options.name)};
    std::string out = "<tds:GetScopesResponse>";
    for (const std::string& item : items)
        out += "<tds:Scopes><tt:ScopeDef>Fixed</tt:ScopeDef>" + element("tt:ScopeItem", item) +
               "</tds:Scopes>";
    return Outcome::answer(out + "</tds:GetScopesResponse>");
}

// Compares only the element's local name. Namespace checks are left to the caller.
bool named(const xmlNode& operation, const char* name) {
    return std::strcmp(reinterpret_cast<const char*>(operation.name), name) == 0;
}

}  // namespace

// Decides which operations are answered before credentials are checked. The operation must be in
// the tds namespace and be one of the six listed names. GetDeviceInformation and GetScopes are not
// among them.
bool preAuthentication(const xmlNode& operation) {
    if (!xml::is(operation, ns::tds, reinterpret_cast<const char*>(operation.name))) return false;
    // Of these, GetServiceCapabilities, GetWsdlUrl and GetEndpointReference have no branch in
    // deviceOperation. They pass this check but are then refused as not supported.
    for (const char* name : {"GetSystemDateAndTime", "GetServices", "GetServiceCapabilities",
                             "GetCapabilities", "GetWsdlUrl", "GetEndpointReference"})
        if (named(operation, name)) return true;
    return false;
}

// Dispatches on the local name alone. The first match wins, and any other name is refused with a
// not-supported fault naming the operation.
Outcome deviceOperation(const DeviceContext& context, const xmlNode& operation) {
    if (named(operation, "GetSystemDateAndTime")) return systemDateAndTime(context);
    if (named(operation, "GetCapabilities")) return capabilities(context, operation);
    if (named(operation, "GetServices")) return services(context, operation);
    if (named(operation, "GetDeviceInformation")) return information(context.options);
    if (named(operation, "GetScopes")) return scopes(context);
    return Outcome::refuse(notSupported(std::string("the device service does not do ") +
                                        reinterpret_cast<const char*>(operation.name)));
}

}  // namespace luxtune::onvif
