// SPDX-License-Identifier: Apache-2.0
// Writing answers: the SOAP 1.2 envelope around an operation's answer, and faults with the
// HTTP status SOAP 1.2 over HTTP gives them.
#pragma once

#include <string>

#include "internal/Operation.h"

namespace luxtune::onvif {

/// The whole envelope around one body element written with the envelope's prefixes.
std::string envelope(const std::string& bodyXml);
/// The env:Fault element of a fault.
std::string faultXml(const Fault& fault);
/// 400 for env:Sender, 500 for every other code (Receiver, VersionMismatch, MustUnderstand).
int faultStatus(const Fault& fault);

/// A fault of the sender with ONVIF subcodes (either may be empty).
Fault senderFault(const char* subcode, const char* subsubcode, std::string reason);
/// A fault of the receiver; ter:ActionNotSupported for an operation this camera does not do.
Fault receiverFault(const char* subcode, const char* subsubcode, std::string reason);
Fault notSupported(std::string reason);

}  // namespace luxtune::onvif
