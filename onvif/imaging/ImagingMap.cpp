// SPDX-License-Identifier: Apache-2.0
#include "ImagingMap.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "DeviceView.h"
#include "SensorKeys.h"

namespace luxtune::onvif::imaging {

namespace {

// For example, "1/25 s" gives 1e6 * 1 / 25 = 40000 µs.
constexpr double kMicrosPerSecond = 1e6;
// Above this a double no longer holds every integer, and the number is written with an exponent.
constexpr double kLargestPlainInteger = 1e15;
// Shutter labels beyond these are no exposure times the sensor could have.
constexpr unsigned long kMaxSeconds = 1000000;
constexpr unsigned long kMaxDenominator = 10000000;

// Menus hold more modes than ONVIF names: the automatic variants read as AUTO (or ON), and a
// set of AUTO leaves such a variant as it is rather than forcing plain auto.
constexpr Token kExposureModes[] = {{"AUTO", 0, 3, {1, 2, 3}}, {"MANUAL", 4, 0, {}}};
// Plain two-state switch: 0 is OFF and 1 is ON, with no variants.
constexpr Token kSwitch[] = {{"OFF", 0, 0, {}}, {"ON", 1, 0, {}}};
// Key value 2 also reads as ON. Setting ON while the key is 2 keeps 2.
constexpr Token kWdrModes[] = {{"OFF", 0, 0, {}}, {"ON", 1, 1, {2}}};
// AUTO sends 0 and also covers 2 to 6, so only 1 reads as MANUAL.
constexpr Token kWhiteBalanceModes[] = {{"AUTO", 0, 5, {2, 3, 4, 5, 6}}, {"MANUAL", 1, 0, {}}};
// Key value 2 reads as AUTO. Setting AUTO sends 0 unless the key is already 2.
constexpr Token kFocusModes[] = {{"AUTO", 0, 1, {2}}, {"MANUAL", 1, 0, {}}};
// The filter in front of the sensor is in by day (colour) and out at night; timed switching
// is automatic too.
constexpr Token kIrCutModes[] = {{"ON", 1, 0, {}}, {"OFF", 2, 0, {}}, {"AUTO", 0, 1, {3}}};

// N is deduced from the array, so tokenCount matches the token array it points to.
template <size_t N>
Field choice(const char* group, const char* name, const char* optionName, u32 key,
             const Token (&tokens)[N]) {
    return Field{group, name, optionName, key, Conversion::Choice, tokens, N};
}
// Non-Choice rows carry no tokens. Number is the default conversion.
Field value(const char* group, const char* name, const char* optionName, u32 key,
            Conversion conversion = Conversion::Number) {
    return Field{group, name, optionName, key, conversion, nullptr, 0};
}

// Rows of one group must stay adjacent, with the group's Mode first. leadsGroup compares each row
// with the row before it, and nest gathers runs of consecutive pieces.
std::vector<Field> makeTable() {
    return {
        choice("BacklightCompensation", "Mode", "Mode", KEY_BLC_SWITCH, kSwitch),
        value("BacklightCompensation", "Level", "Level", KEY_BLC_STRG),
        value(nullptr, "Brightness", "Brightness", KEY_BRIGHTNESS),
        value(nullptr, "ColorSaturation", "ColorSaturation", KEY_SATURATION),
        value(nullptr, "Contrast", "Contrast", KEY_CONTRAST),
        choice("Exposure", "Mode", "Mode", KEY_EXPOSE_MODE, kExposureModes),
        value("Exposure", "MinExposureTime", "MinExposureTime", KEY_MIN_SHUTTER,
              Conversion::ShutterMicros),
        value("Exposure", "MaxExposureTime", "MaxExposureTime", KEY_MAX_SHUTTER,
              Conversion::ShutterMicros),
        value("Exposure", "MaxGain", "MaxGain", KEY_MAX_GAIN),
        value("Exposure", "ExposureTime", "ExposureTime", KEY_FIX_SHUTTER,
              Conversion::ShutterMicros),
        value("Exposure", "Gain", "Gain", KEY_FIX_GAIN),
        choice("Focus", "AutoFocusMode", "AutoFocusModes", KEY_AUTO_FOCUS_MODE, kFocusModes),
        value("Focus", "NearLimit", "NearLimit", KEY_AUTO_FOCUS_NEAR_LIMIT,
              Conversion::Centimetres),
        choice(nullptr, "IrCutFilter", "IrCutFilterModes", KEY_DN_MODE, kIrCutModes),
        value(nullptr, "Sharpness", "Sharpness", KEY_SHARPNESS),
        choice("WideDynamicRange", "Mode", "Mode", KEY_WDR_MODE, kWdrModes),
        value("WideDynamicRange", "Level", "Level", KEY_WDR_STRG),
        choice("WhiteBalance", "Mode", "Mode", KEY_WB_MODE, kWhiteBalanceModes),
        // The options name the gain ranges YrGain and YbGain.
        value("WhiteBalance", "CrGain", "YrGain", KEY_R_GAIN),
        value("WhiteBalance", "CbGain", "YbGain", KEY_B_GAIN),
    };
}

// Compares by content. Two null groups (ungrouped rows) count as the same.
bool sameGroup(const char* a, const char* b) {
    return (a == nullptr && b == nullptr) || (a != nullptr && b != nullptr && !std::strcmp(a, b));
}

// For example, WhiteBalance AUTO covers 0, 2, 3, 4, 5 and 6. Only the first alsoCount entries of
// `also` are searched.
bool tokenCovers(const Token& token, int value) {
    if (token.value == value) return true;
    return std::find(token.also, token.also + token.alsoCount, value) !=
           token.also + token.alsoCount;
}

// Builds the same Min/Max element shape as the focus options, by direct concatenation.
std::string range(const char* name, double min, double max) {
    return std::string("<tt:") + name + "><tt:Min>" + formatNumber(min) + "</tt:Min><tt:Max>" +
           formatNumber(max) + "</tt:Max></tt:" + name + ">";
}

// The menu entries as ONVIF numbers (µs or metres), in menu order; entries without one are
// left out.
std::vector<std::pair<int, double>> menuNumbers(const Field& field, const StyleItem& item) {
    // For Centimetres the entry's index is the distance and the label is ignored: index 150 gives
    // 1.5 m, and indexes <= 0 are dropped. For shutter menus the label is parsed, and labels that
    // are not times are dropped.
    std::vector<std::pair<int, double>> vec;
    for (const auto& option : item.options) {
        double number = 0;
        if (field.conversion == Conversion::Centimetres) {
            if (option.first > 0) vec.emplace_back(option.first, option.first / 100.0);
        } else if (shutterMicros(option.second, number)) {
            vec.emplace_back(option.first, number);
        }
    }
    return vec;
}

// The token name must match exactly (case matters). If the key's current value is already covered,
// it is kept: exposure at 2 with "AUTO" stays 2. Otherwise the token's own value must be in the
// menu. Token names are distinct, so a refused match ends the search.
bool choiceToDevice(const Field& field, const StyleItem& item, const std::string& text, int current,
                    int& out, std::string& why) {
    for (size_t i = 0; i < field.tokenCount; ++i) {
        const Token& token = field.tokens[i];
        if (text != token.name) continue;
        if (tokenCovers(token, current)) {
            out = current;
            return true;
        }
        if (!item.offers(token.value)) break;
        out = token.value;
        return true;
    }
    why = std::string(field.name) + " is not one of the modes this source offers";
    return false;
}

// The check uses the unrounded number, so 10.4 against a max of 10 is refused while 9.6 is
// accepted and sent as 10.
bool numberToDevice(const Field& field, const StyleItem& item, double number, int& out,
                    std::string& why) {
    if (number < item.min || number > item.max) {
        why = std::string(field.name) + " is outside " + std::to_string(item.min) + " to " +
              std::to_string(item.max);
        return false;
    }
    out = std::clamp(static_cast<int>(std::lround(number)), item.min, item.max);
    return true;
}

// The first menu entry within 0.5% of the number, or 0.005 absolute for small values, wins. For
// example, a 40000 µs entry accepts 39800 to 40200, and a 1.5 m entry accepts 1.4925 to 1.5075.
// Where tolerances overlap, menu order decides.
bool menuToDevice(const Field& field, const StyleItem& item, double number, int& out,
                  std::string& why) {
    for (const auto& entry : menuNumbers(field, item)) {
        const double tolerance = std::max(entry.second * 0.005, 0.005);
        if (std::fabs(entry.second - number) <= tolerance) {
            out = entry.first;
            return true;
        }
    }
    why = std::string(field.name) + " is not one of the values this source offers";
    return false;
}

}  // namespace

// Built once on first call. Callers hold references into this one vector.
const std::vector<Field>& fields() {
    static const std::vector<Field> table = makeTable();
    return table;
}

// Uses pointer arithmetic on the table, so `field` must be an element of fields() itself, not a
// copy. Ungrouped rows never lead.
bool leadsGroup(const Field& field) {
    const std::vector<Field>& table = fields();
    const Field* first = table.data();
    if (field.group == nullptr) return false;
    return &field == first || !sameGroup((&field - 1)->group, field.group);
}

// Each run of consecutive pieces with the same group is consumed together. The run is wrapped only
// when its first piece is the group's leading row; otherwise the whole run is dropped, while `i`
// still moves past it. For example, a WideDynamicRange Level piece without a Mode piece writes
// nothing.
std::string nest(const std::vector<Piece>& pieces) {
    std::string xml;
    size_t i = 0;
    while (i < pieces.size()) {
        const Field& field = *pieces[i].field;
        if (field.group == nullptr) {
            xml += pieces[i++].xml;
            continue;
        }
        const bool whole = leadsGroup(field);
        std::string inner;
        for (; i < pieces.size() && sameGroup(pieces[i].field->group, field.group); ++i)
            inner += pieces[i].xml;
        if (whole)
            xml += std::string("<tt:") + field.group + ">" + inner + "</tt:" + field.group + ">";
    }
    return xml;
}

// Number writes the key value in decimal. Choice writes the first token covering the value. Menu
// conversions write the number of the entry whose index equals the value; for example, an index
// labelled "1/50 s" writes 20000.
bool toOnvif(const Field& field, const StyleItem& item, int value, std::string& out) {
    switch (field.conversion) {
        case Conversion::Number:
            out = std::to_string(value);
            return true;
        case Conversion::Choice:
            for (size_t i = 0; i < field.tokenCount; ++i) {
                if (!tokenCovers(field.tokens[i], value)) continue;
                out = field.tokens[i].name;
                return true;
            }
            return false;
        case Conversion::ShutterMicros:
        case Conversion::Centimetres:
            for (const auto& entry : menuNumbers(field, item)) {
                if (entry.first != value) continue;
                out = formatNumber(entry.second);
                return true;
            }
            return false;
    }
    // Reached only by a conversion value outside the enumerators.
    return false;
}

bool toDevice(const Field& field, const StyleItem& item, const std::string& text, int current,
              int& out, std::string& why) {
    // Choice text is a token name, not a number, so it skips the numeric parse below.
    if (field.conversion == Conversion::Choice)
        return choiceToDevice(field, item, text, current, out, why);
    double number = 0;
    if (!parseNumber(text, number)) {
        why = std::string(field.name) + " is not a number";
        return false;
    }
    if (field.conversion == Conversion::Number)
        return numberToDevice(field, item, number, out, why);
    return menuToDevice(field, item, number, out, why);
}

// Choice emits one element per token whose value the menu offers, in token order; an IrCut menu of
// 0, 1 and 2 gives ON, OFF and AUTO. Menu conversions give the smallest and largest entry numbers
// as a range, whatever the menu's order.
std::string optionsXml(const Field& field, const StyleItem& item) {
    if (field.conversion == Conversion::Number)
        return item.hasRange ? range(field.optionName, item.min, item.max) : std::string();
    if (field.conversion == Conversion::Choice) {
        std::string xml;
        for (size_t i = 0; i < field.tokenCount; ++i) {
            if (!item.offers(field.tokens[i].value)) continue;
            xml += std::string("<tt:") + field.optionName + ">" + field.tokens[i].name +
                   "</tt:" + field.optionName + ">";
        }
        return xml;
    }
    const auto entries = menuNumbers(field, item);
    if (entries.empty()) return {};
    auto [low, high] =
        std::minmax_element(entries.begin(), entries.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; });
    return range(field.optionName, low->second, high->second);
}

// The character whitelist refuses whitespace, "inf", "nan" and hex before strtod runs. Overflow
// such as "1e400" sets ERANGE and is refused.
bool parseNumber(const std::string& text, double& out) {
    if (text.empty() || text.size() > 64) return false;
    if (text.find_first_not_of("0123456789+-.eE") != std::string::npos) return false;
    // Cleared so that an ERANGE left by an earlier call is not read as this one's.
    errno = 0;
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(number))
        return false;
    out = number;
    return true;
}

// For example, 40000 gives "40000", 1.5 gives "1.5", and 1e16 gives "1e+16".
std::string formatNumber(double value) {
    char buffer[64];
    if (std::fabs(value) < kLargestPlainInteger && value == std::floor(value))
        std::snprintf(buffer, sizeof buffer, "%.0f", value);
    else
        std::snprintf(buffer, sizeof buffer, "%.7g", value);
    return buffer;
}

bool shutterMicros(const std::string& label, double& micros) {
    // "N s" or "N/D s": whole seconds or a fraction of one.
    char* end = nullptr;
    const char* text = label.c_str();
    // The first character must be a digit, which rules out signs and leading spaces. An
    // overflowing strtoul gives ULONG_MAX, which the limits below refuse.
    if (!std::isdigit(static_cast<unsigned char>(*text))) return false;
    const unsigned long numerator = std::strtoul(text, &end, 10);
    unsigned long denominator = 1;
    // For example, "1/25 s" gives 1 over 25, which is 40000 µs. A slash not followed by a digit
    // refuses the label.
    if (*end == '/') {
        const char* rest = end + 1;
        if (!std::isdigit(static_cast<unsigned char>(*rest))) return false;
        denominator = std::strtoul(rest, &end, 10);
    }
    // Any number of spaces, including none, may precede the unit: "1/25s" also parses. A zero
    // numerator or denominator, as in "0/5 s", is refused.
    while (*end == ' ')
        ++end;
    if (std::strcmp(end, "s") != 0 || numerator == 0 || denominator == 0 ||
        numerator > kMaxSeconds || denominator > kMaxDenominator)
        return false;
    micros = kMicrosPerSecond * static_cast<double>(numerator) / static_cast<double>(denominator);
    return true;
}

}  // namespace luxtune::onvif::imaging
