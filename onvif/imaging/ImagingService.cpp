// SPDX-License-Identifier: Apache-2.0
// The Imaging service's entry: one operation per request, by its element's local name.
#include "ImagingService.h"

#include <cstring>

#include "onvif/internal/XmlRead.h"

namespace luxtune::onvif {

namespace imaging {

namespace {

// Fixed answer: this service offers no stabilisation or presets.
Outcome getServiceCapabilities(const Context&, const xmlNode&) {
    return Outcome::answer(
        "<timg:GetServiceCapabilitiesResponse><timg:Capabilities ImageStabilization=\"false\" "
        "Presets=\"false\" AdaptablePreset=\"false\"/></timg:GetServiceCapabilitiesResponse>");
}

// Pairs an operation's local name with the handler that answers it.
struct Operation {
    const char* name;
    Outcome (*run)(const Context&, const xmlNode&);
};

// Searched linearly by exact, case-sensitive local name.
constexpr Operation kOperations[] = {
    {"GetServiceCapabilities", getServiceCapabilities},
    {"GetImagingSettings", getImagingSettings},
    {"SetImagingSettings", setImagingSettings},
    {"GetOptions", getOptions},
    {"GetMoveOptions", getMoveOptions},
    {"Move", move},
    {"Stop", stop},
    {"GetStatus", getStatus},
};

}  // namespace

// Returns the first source with the same token and a controller, as a pointer into
// context.sources. A missing token element and a token that matches nothing both fill `refusal`
// and return null.
const Source* requestedSource(const Context& context, const xmlNode& operation, Outcome& refusal) {
    const xmlNode* tokenNode = xml::child(operation, ns::timg, "VideoSourceToken");
    if (tokenNode != nullptr) {
        const std::string token = xml::text(*tokenNode);
        for (const Source& source : context.sources) {
            if (source.token == token && source.controller != nullptr) return &source;
        }
    }
    refusal = invalidArgument("ter:NoSource", "The video source token names no video source");
    return nullptr;
}

// A fault blamed on the request (env:Sender) with the InvalidArgVal subcode.
Outcome invalidArgument(const char* subsubcode, std::string reason) {
    return Outcome::refuse(Fault{"env:Sender", "ter:InvalidArgVal", subsubcode, std::move(reason)});
}

Outcome receiverFault(const char* subcode, const char* subsubcode, std::string reason) {
    return Outcome::refuse(Fault{"env:Receiver", subcode, subsubcode, std::move(reason)});
}

// Name and inner are inserted as given, so callers pass ready XML.
std::string element(const std::string& name, const std::string& inner) {
    return "<" + name + ">" + inner + "</" + name + ">";
}

}  // namespace imaging

// The request must be an element in the timg namespace with a known name. Anything else gets a
// receiver fault with an empty subsubcode.
Outcome imagingOperation(const Context& context, const xmlNode& operation) {
    if (operation.type == XML_ELEMENT_NODE && operation.ns != nullptr &&
        std::strcmp(reinterpret_cast<const char*>(operation.ns->href), ns::timg) == 0) {
        for (const imaging::Operation& known : imaging::kOperations) {
            if (std::strcmp(reinterpret_cast<const char*>(operation.name), known.name) == 0)
                return known.run(context, operation);
        }
    }
    return imaging::receiverFault("ter:ActionNotSupported", "",
                                  "The Imaging service has no such operation");
}

}  // namespace luxtune::onvif
