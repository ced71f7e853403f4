// SPDX-License-Identifier: Apache-2.0
// TEMPORARY stand-in for the Imaging service's operations until they are merged: every
// operation is answered ter:ActionNotSupported. Delete this file (and its line in
// onvif/CMakeLists.txt) when onvif/imaging/ brings the real ones.
#include "internal/Envelope.h"
#include "internal/Operation.h"

namespace luxtune::onvif {

Outcome imagingOperation(const Context&, const xmlNode& operation) {
    return Outcome::refuse(notSupported(std::string("the imaging service does not do ") +
                                        reinterpret_cast<const char*>(operation.name)));
}

}  // namespace luxtune::onvif
