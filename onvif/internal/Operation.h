// SPDX-License-Identifier: Apache-2.0
// What the SOAP layer and each service's operations share: the sources they drive, the answer
// an operation gives and the fault it may raise instead.
#pragma once

#include <libxml/tree.h>

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class ISensorController;

namespace luxtune::onvif {

/// A SOAP 1.2 fault. A request answered with a fault has changed nothing.
struct Fault {
    std::string code = "env:Sender";  ///< "env:Sender" or "env:Receiver"
    std::string subcode;              ///< e.g. "ter:InvalidArgVal"
    std::string subsubcode;           ///< e.g. "ter:SettingsInvalid"; may be empty
    std::string reason;               ///< one line, for people
};

/// One video source: one channel of the camera.
struct Source {
    std::string token;  ///< the VideoSourceToken clients name it by
    ISensorController* controller = nullptr;
    bool thermal = false;  ///< the thermal channel of a dual device
};

/// What an operation answers: the XML of the body's one element, written with the envelope's
/// prefixes (env, tt, tds, trt, timg, ter, xs), or a fault.
struct Outcome {
    bool ok = true;
    std::string xml;
    Fault fault;

    static Outcome answer(std::string body) { return Outcome{true, std::move(body), {}}; }
    static Outcome refuse(Fault f) { return Outcome{false, {}, std::move(f)}; }
};

/// What every operation sees. Operations that change settings hold `changes` for their whole
/// check-apply-restore, so two clients' sets never interleave.
struct Context {
    const std::vector<Source>& sources;
    std::mutex& changes;
};

/// The namespaces the envelope declares, by prefix.
namespace ns {
inline constexpr const char* env = "http://www.w3.org/2003/05/soap-envelope";
inline constexpr const char* tt = "http://www.onvif.org/ver10/schema";
inline constexpr const char* tds = "http://www.onvif.org/ver10/device/wsdl";
inline constexpr const char* trt = "http://www.onvif.org/ver10/media/wsdl";
inline constexpr const char* timg = "http://www.onvif.org/ver20/imaging/wsdl";
inline constexpr const char* ter = "http://www.onvif.org/ver10/error";
inline constexpr const char* xs = "http://www.w3.org/2001/XMLSchema";
}  // namespace ns

/// The Imaging service (ver20): answers `operation`, the Body's one element, whose namespace is
/// ns::timg. An operation it does not know gives ter:ActionNotSupported.
Outcome imagingOperation(const Context& context, const xmlNode& operation);

}  // namespace luxtune::onvif
