// SPDX-License-Identifier: Apache-2.0
// Reading a request body as a SOAP 1.2 envelope, with bounded time and memory whatever it holds:
// a size cap, a depth cap, no DTD (a document with one is refused), no entity expansion, no
// network, namespaces as libxml2 resolves them.
#pragma once

#include <libxml/tree.h>

#include <memory>
#include <string_view>

#include "internal/Operation.h"

namespace luxtune::onvif {

struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

struct IntakeLimits {
    size_t maxBytes = 0;
    int maxDepth = 0;
};

/// A request read: the document, its env:Header (nullptr when absent) and the Body's one
/// element, the operation.
struct Envelope {
    DocPtr doc;
    const xmlNode* header = nullptr;
    const xmlNode* operation = nullptr;
};

/// Reads @p body; false with the fault to answer when it is no SOAP 1.2 request we take.
bool readEnvelope(std::string_view body, const IntakeLimits& limits, Envelope& out, Fault& fault);

}  // namespace luxtune::onvif
