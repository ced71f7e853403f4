// SPDX-License-Identifier: Apache-2.0
#include "internal/Envelope.h"

#include "internal/XmlRead.h"

namespace luxtune::onvif {

namespace {

// HTTP statuses for faults: an env:Sender fault is the requester's error and gets 400; every other
// fault code gets 500 (see faultStatus).
constexpr int kSenderStatus = 400;
constexpr int kOtherStatus = 500;

// Builds the xmlns attribute list that goes straight after "<env:Envelope". Each pair adds one
// attribute with a leading space, so all seven prefixes are declared on every envelope, whether or
// not the body uses them.
std::string declarations() {
    std::string out;
    const std::pair<const char*, const char*> prefixes[] = {
        {"env", ns::env},   {"tt", ns::tt},   {"tds", ns::tds}, {"trt", ns::trt},
        {"timg", ns::timg}, {"ter", ns::ter}, {"xs", ns::xs}};
    for (const auto& [prefix, uri] : prefixes) {
        out += " xmlns:";
        out += prefix;
        out += "=\"";
        out += uri;
        out += '"';
    }
    return out;
}

// An empty subcode means no Subcode element at all, so a subsubcode given without a subcode is
// dropped. Otherwise the subsubcode nests inside the subcode, as SOAP 1.2 requires.
std::string subcodes(const Fault& fault) {
    if (fault.subcode.empty()) return {};
    std::string inner;
    if (!fault.subsubcode.empty())
        inner = "<env:Subcode><env:Value>" + xml::escape(fault.subsubcode) +
                "</env:Value></env:Subcode>";
    return "<env:Subcode><env:Value>" + xml::escape(fault.subcode) + "</env:Value>" + inner +
           "</env:Subcode>";
}

// Null subcode pointers become empty strings, which subcodes reads as "absent".
Fault makeFault(const char* code, const char* subcode, const char* subsubcode, std::string reason) {
    Fault fault;
    fault.code = code;
    fault.subcode = subcode ? subcode : "";
    fault.subsubcode = subsubcode ? subsubcode : "";
    fault.reason = std::move(reason);
    return fault;
}

}  // namespace

// bodyXml is inserted as it is, not escaped, so callers must pass well-formed XML that uses only
// the prefixes declared here.
std::string envelope(const std::string& bodyXml) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<env:Envelope" + declarations() +
           "><env:Body>" + bodyXml + "</env:Body></env:Envelope>\n";
}

std::string faultXml(const Fault& fault) {
    return "<env:Fault><env:Code><env:Value>" + xml::escape(fault.code) + "</env:Value>" +
           subcodes(fault) + "</env:Code><env:Reason><env:Text xml:lang=\"en\">" +
           xml::escape(fault.reason) + "</env:Text></env:Reason></env:Fault>";
}

// The code is compared exactly. Receiver, VersionMismatch and MustUnderstand faults all map to
// 500.
int faultStatus(const Fault& fault) {
    return fault.code == "env:Sender" ? kSenderStatus : kOtherStatus;
}

Fault senderFault(const char* subcode, const char* subsubcode, std::string reason) {
    return makeFault("env:Sender", subcode, subsubcode, std::move(reason));
}

Fault receiverFault(const char* subcode, const char* subsubcode, std::string reason) {
    return makeFault("env:Receiver", subcode, subsubcode, std::move(reason));
}

// A receiver fault with no subsubcode, so a client gets HTTP 500 with ter:ActionNotSupported.
Fault notSupported(std::string reason) {
    return receiverFault("ter:ActionNotSupported", nullptr, std::move(reason));
}

}  // namespace luxtune::onvif
