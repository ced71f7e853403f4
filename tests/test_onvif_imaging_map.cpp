// SPDX-License-Identifier: Apache-2.0
// The table's conversions on their own: numbers, shutter labels, modes against a menu.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "SensorKeys.h"
#include "onvif/imaging/DeviceView.h"
#include "onvif/imaging/ImagingMap.h"

namespace img = luxtune::onvif::imaging;

namespace {

// Looks up a field of the table by key; a key with no row throws std::out_of_range, which fails
// the calling test.
const img::Field& row(u32 key) {
    for (const img::Field& field : img::fields()) {
        if (field.key == key) return field;
    }
    throw std::out_of_range("no row");
}

// A style with one menu and one range, and fixed current values.
img::DeviceView sampleView(int exposeMode) {
    // Two list items and one -10..10 range. The first list holds entries 0, 2 and 4 (Auto, Gain
    // priority, Manual). The second holds four shutter labels, the last of which has no time.
    const std::string style =
        "<S><Tab><Item id=\"16\" type=\"list\"><Option index=\"0\" label=\"Auto\"/>"
        "<Option index=\"2\" label=\"Gain priority\"/><Option index=\"4\" label=\"Manual\"/>"
        "</Item><Item id=\"49\" type=\"list\"><Option index=\"0\" label=\"1 s\"/>"
        "<Option index=\"1\" label=\"1/3 s\"/><Option index=\"2\" label=\"1/25 s\"/>"
        "<Option index=\"3\" label=\"fast\"/></Item>"
        "<Item id=\"34\" type=\"range\" min=\"-10\" max=\"10\"/></Tab></S>";
    // The reader succeeds for every key, giving exposeMode for the expose mode key and 0 for any
    // other, so each case can choose the current mode.
    return img::DeviceView::from(style, [exposeMode](u32 key, int& value) {
        value = key == KEY_EXPOSE_MODE ? exposeMode : 0;
        return true;
    });
}

}  // namespace

TEST(ImagingMap, EveryKeyHasOneRowAndEveryGroupLeadsWithItsMode) {
    std::set<u32> keys;
    for (const img::Field& field : img::fields()) {
        // insert's second member is false for a key already seen, so a duplicate row fails here
        // under the field's name.
        EXPECT_TRUE(keys.insert(field.key).second) << field.name;
        if (img::leadsGroup(field)) {
            EXPECT_EQ(field.conversion, img::Conversion::Choice) << field.group;
        }
    }
}

TEST(ImagingMap, ShutterLabelsGiveMicroseconds) {
    const struct {
        const char* label;
        bool ok;
        double micros;
    } cases[] = {
        {"1/25 s", true, 40000},  {"1 s", true, 1000000}, {"1/100000 s", true, 10},
        {"1/3 s", true, 1e6 / 3}, {"2 s", true, 2000000}, {"1/25s", true, 40000},
        {"25 fps", false, 0},     {"1/0 s", false, 0},    {"/25 s", false, 0},
        {"1/25", false, 0},       {"", false, 0},         {"F1.4", false, 0},
        {"0 s", false, 0},        {"1/-5 s", false, 0},   {"99999999999999999999/1 s", false, 0},
    };
    // "1/N s" gives 1e6/N µs and "N s" gives N times 1e6: "1/25 s" is 40000 and "1/3 s" is
    // 333333.33…. The space before s is optional, while a zero, a negative, a missing numerator or
    // unit, or an overflowing number fails.
    for (const auto& c : cases) {
        // Preset to -1 so a success that leaves micros unset cannot match.
        double micros = -1;
        EXPECT_EQ(img::shutterMicros(c.label, micros), c.ok) << c.label;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(micros, c.micros) << c.label;
        }
    }
}

TEST(ImagingMap, NumbersAreFiniteXsFloatsOnly) {
    for (const char* text : {"50", "-3", "1.5e2", "+7", "0.25", "1E3"}) {
        double number = 0;
        EXPECT_TRUE(img::parseNumber(text, number)) << text;
    }
    // 65 digits form a valid float, so refusing it shows a length limit.
    const std::string longText(65, '1');
    for (const std::string& text :
         {std::string("NaN"), std::string("INF"), std::string("-INF"), std::string("inf"),
          std::string("1e999"), std::string("-1e999"), std::string("1e-999"), std::string("0x10"),
          std::string(""), std::string(" 5"), std::string("5 0"), std::string("1,5"),
          std::string("50abc"), std::string("--5"), std::string("+"), std::string("."), longText}) {
        double number = 0;
        EXPECT_FALSE(img::parseNumber(text, number)) << text;
    }
    EXPECT_EQ(img::formatNumber(40000), "40000");
    // 1e6/3 = 333333.333… prints with one decimal as 333333.3, while 40000 prints with no
    // fraction.
    EXPECT_EQ(img::formatNumber(1e6 / 3), "333333.3");
    EXPECT_EQ(img::formatNumber(0.3), "0.3");
}

TEST(ImagingMap, ModesSetWhatTheMenuHasAndKeepAnAutomaticVariant) {
    const struct {
        int current;
        const char* text;
        bool ok;
        int sent;
    } cases[] = {
        {4, "AUTO", true, 0},    // manual to plain auto
        {2, "AUTO", true, 2},    // gain priority is automatic already: kept
        {0, "MANUAL", true, 4},  // auto to manual
        {0, "auto", false, 0},   // enumeration values are case-sensitive
        {0, "ON", false, 0},     // not an exposure mode
    };
    // From Manual (4), AUTO sends 0. From Gain priority (2), AUTO keeps 2, since that entry counts
    // as automatic already. MANUAL sends 4. Lowercase auto and ON fail with a reason.
    for (const auto& c : cases) {
        const img::DeviceView view = sampleView(c.current);
        int sent = -1;
        std::string why;
        const img::Field& field = row(KEY_EXPOSE_MODE);
        EXPECT_EQ(img::toDevice(field, *view.item(field.key), c.text, c.current, sent, why), c.ok)
            << c.current << " " << c.text;
        if (c.ok) {
            EXPECT_EQ(sent, c.sent) << c.current << " " << c.text;
        }
        if (!c.ok) {
            EXPECT_FALSE(why.empty());
        }
    }
}

TEST(ImagingMap, ShutterTimesMatchMenuEntriesAndNothingBetween) {
    const img::DeviceView view = sampleView(0);
    const img::Field& field = row(KEY_MAX_SHUTTER);
    const img::StyleItem& item = *view.item(field.key);
    const struct {
        const char* text;
        bool ok;
        int entry;
    } cases[] = {{"1000000", true, 0}, {"333333.3", true, 1}, {"333333", true, 1},
                 {"40000", true, 2},   {"40100", true, 2},    {"50000", false, 0},
                 {"0", false, 0},      {"-40000", false, 0}};
    // A value must match an entry's time: 333333 and 333333.3 both give entry 1, and 40100 gives
    // entry 2. 50000 lies between 40000 and 333333.3 and is refused, as are 0 and negatives.
    for (const auto& c : cases) {
        int entry = -1;
        std::string why;
        EXPECT_EQ(img::toDevice(field, item, c.text, 0, entry, why), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(entry, c.entry) << c.text;
        }
    }
    // The entry without a time is neither read nor offered.
    std::string text;
    // Entry 3's label is "fast", with no time in it, so the options span only 40000 to 1000000 µs.
    EXPECT_FALSE(img::toOnvif(field, item, 3, text));
    EXPECT_EQ(img::optionsXml(field, item),
              "<tt:MaxExposureTime><tt:Min>40000</tt:Min><tt:Max>1000000</tt:Max>"
              "</tt:MaxExposureTime>");
}

TEST(ImagingMap, NumbersStayInTheStyleRange) {
    const img::DeviceView view = sampleView(0);
    const img::Field& field = row(KEY_BRIGHTNESS);
    const img::StyleItem& item = *view.item(field.key);
    const struct {
        const char* text;
        bool ok;
        int sent;
    } cases[] = {{"-10", true, -10}, {"10", true, 10},    {"2.4", true, 2}, {"-2.6", true, -3},
                 {"10.1", false, 0}, {"-10.5", false, 0}, {"3e9", false, 0}};
    // Numbers round to the nearest integer (2.4 to 2, -2.6 to -3) but must lie within -10..10 as
    // given: 10.1 and -10.5 are refused although each is within half a step of an end.
    for (const auto& c : cases) {
        // Preset to 99 so an output left untouched cannot pass.
        int sent = 99;
        std::string why;
        EXPECT_EQ(img::toDevice(field, item, c.text, 0, sent, why), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(sent, c.sent) << c.text;
        }
    }
}
