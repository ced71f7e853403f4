// SPDX-License-Identifier: Apache-2.0
// What the Imaging service's operations share: the source a request names, the faults they
// answer and each operation's entry.
#pragma once

#include <string>

#include "onvif/internal/Operation.h"

namespace luxtune::onvif::imaging {

/// The source the request's VideoSourceToken names, or nullptr with `refusal` set.
const Source* requestedSource(const Context& context, const xmlNode& operation, Outcome& refusal);

/// env:Sender ter:InvalidArgVal with the given detail code (e.g. "ter:SettingsInvalid").
Outcome invalidArgument(const char* subsubcode, std::string reason);
/// env:Receiver with the given subcodes: the device could not do what was asked.
Outcome receiverFault(const char* subcode, const char* subsubcode, std::string reason);

/// `inner` wrapped in the element `name` (a prefixed name such as "tt:Brightness").
std::string element(const std::string& name, const std::string& inner);

Outcome getImagingSettings(const Context& context, const xmlNode& operation);
Outcome setImagingSettings(const Context& context, const xmlNode& operation);
Outcome getOptions(const Context& context, const xmlNode& operation);
Outcome getMoveOptions(const Context& context, const xmlNode& operation);
Outcome move(const Context& context, const xmlNode& operation);
Outcome stop(const Context& context, const xmlNode& operation);
Outcome getStatus(const Context& context, const xmlNode& operation);

}  // namespace luxtune::onvif::imaging
