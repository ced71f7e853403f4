// SPDX-License-Identifier: Apache-2.0
// The Device and Media services' operations (the Imaging service's: internal/Operation.h).
#pragma once

#include <libxml/tree.h>

#include <ctime>
#include <string>
#include <vector>

#include "OnvifService.h"
#include "internal/Operation.h"

namespace luxtune::onvif {

/// What the Device service answers from.
struct DeviceContext {
    const Options& options;
    const std::string& baseUrl;
    const std::vector<Source>& sources;
    std::time_t now;
};

/// Operations in namespace ns::tds.
Outcome deviceOperation(const DeviceContext& context, const xmlNode& operation);
/// Operations in namespace ns::trt.
Outcome mediaOperation(const std::vector<Source>& sources, const xmlNode& operation);
/// Whether the operation answers without credentials: the ONVIF PRE_AUTH access class.
bool preAuthentication(const xmlNode& operation);

}  // namespace luxtune::onvif
