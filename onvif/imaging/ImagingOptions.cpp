// SPDX-License-Identifier: Apache-2.0
// GetOptions: the ranges and modes of the fields this source has, from its own dynamic style
// (the ranges and menus the host's UI gets), so each variant offers only what it has.
#include <vector>

#include "DeviceView.h"
#include "ImagingService.h"

namespace luxtune::onvif::imaging {

Outcome getOptions(const Context& context, const xmlNode& operation) {
    Outcome refusal;
    const Source* source = requestedSource(context, operation, refusal);
    if (source == nullptr) return refusal;
    const DeviceView view = DeviceView::read(*source->controller);
    std::vector<Piece> pieces;
    for (const Field& field : fields()) {
        if (view.has(field)) pieces.push_back({&field, optionsXml(field, *view.item(field.key))});
    }
    return Outcome::answer(
        element("timg:GetOptionsResponse", element("timg:ImagingOptions", nest(pieces))));
}

}  // namespace luxtune::onvif::imaging
