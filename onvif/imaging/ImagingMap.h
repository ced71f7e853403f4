// SPDX-License-Identifier: Apache-2.0
// The one table between the Imaging service's fields and the controller's keys, and the
// conversions each row names. Every operation reads it: settings, options and the set.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "SensorDef.h"

namespace luxtune::onvif::imaging {

struct StyleItem;

/// How a field's value becomes a key value and back, and where its options come from.
enum class Conversion {
    Number,         ///< the key's own value and range (the style's min and max), rounded
    Choice,         ///< an ONVIF enumeration; the tokens whose value the key's menu holds
    ShutterMicros,  ///< a menu of shutter times: the value is the entry, µs come from its label
    Centimetres,    ///< a menu in centimetres, given in metres
};

/// One ONVIF enumeration value and the key values it stands for.
struct Token {
    const char* name;  ///< the ONVIF value, e.g. "AUTO"
    int value;         ///< what a set of this token sends
    int alsoCount;     ///< how many of `also` count
    int also[6];       ///< other key values read as this token; a set of it keeps them
};

/// One row: an ONVIF field and its key.
struct Field {
    const char* group;       ///< the field's parent in ImagingSettings20 (nullptr: none)
    const char* name;        ///< its element in ImagingSettings20 (or the group)
    const char* optionName;  ///< its element in ImagingOptions20 (or the group's options)
    u32 key;
    Conversion conversion;
    const Token* tokens;  ///< Choice only
    size_t tokenCount;
};

/// The table, in the schema's element order. The first row of a group is the group's required
/// element (its Mode): a group whose first row the source lacks is left out whole.
const std::vector<Field>& fields();
/// Whether `field` is the first row of its group.
bool leadsGroup(const Field& field);

/// One field's written XML, for nest.
struct Piece {
    const Field* field;
    std::string xml;
};
/// The pieces (in table order) with each group's pieces wrapped in the group's element; a group
/// whose leading row has no piece is left out whole, as its schema needs that element.
std::string nest(const std::vector<Piece>& pieces);

/// The field's value, written as ONVIF text, for the key value `value`; false when the value
/// has no ONVIF form here (a menu entry without a time, a mode with no token).
bool toOnvif(const Field& field, const StyleItem& item, int value, std::string& out);
/// The key value for ONVIF text `text`, checked against the item's range or menu. `current`
/// is the key's value now: a Choice token that already covers it keeps it. On refusal `why`
/// says what was wrong.
bool toDevice(const Field& field, const StyleItem& item, const std::string& text, int current,
              int& out, std::string& why);
/// The field's options as the XML of ImagingOptions20's elements (without the group); empty
/// when the item offers nothing the field can express.
std::string optionsXml(const Field& field, const StyleItem& item);

/// A number of an xs:float text: digits, sign, point and exponent only, at most 64 characters,
/// finite and within double's range. Anything else is refused.
bool parseNumber(const std::string& text, double& out);
/// `value` as xs:float text: integers without a point, others with seven significant digits.
std::string formatNumber(double value);
/// The exposure time in µs of a shutter label such as "1/25 s" or "1 s"; false when the label
/// is no time.
bool shutterMicros(const std::string& label, double& micros);

}  // namespace luxtune::onvif::imaging
