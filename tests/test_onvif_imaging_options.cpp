// SPDX-License-Identifier: Apache-2.0
// GetOptions per device variant: each offers only what its own style and ISP give it.
#include <sstream>

#include "test_onvif_imaging_fixture.h"

namespace {

struct VariantCase {
    const char* variant;
    int channel;
    std::vector<const char*> present;  // option paths under ImagingOptions
    std::vector<const char*> absent;
};

std::ostream& operator<<(std::ostream& os, const VariantCase& c) {
    return os << c.variant << " channel " << c.channel;
}

const std::vector<const char*> kVisible = {"tt:Brightness",
                                           "tt:ColorSaturation",
                                           "tt:Contrast",
                                           "tt:Sharpness",
                                           "tt:Exposure/tt:Mode",
                                           "tt:Exposure/tt:MaxExposureTime",
                                           "tt:IrCutFilterModes",
                                           "tt:WideDynamicRange/tt:Level",
                                           "tt:BacklightCompensation/tt:Mode",
                                           "tt:WhiteBalance/tt:YrGain",
                                           "tt:Focus/tt:AutoFocusModes"};
const std::vector<const char*> kThermalLacks = {"tt:ColorSaturation",
                                                "tt:Exposure",
                                                "tt:IrCutFilterModes",
                                                "tt:WideDynamicRange",
                                                "tt:BacklightCompensation",
                                                "tt:WhiteBalance",
                                                "tt:Focus"};

const VariantCase kVariants[] = {
    {"bullet", 1, kVisible, {}},
    {"dome", 1, kVisible, {}},
    {"lpr", 1, kVisible, {}},
    {"thermal-dual", 1, kVisible, {}},
    {"thermal-dual", 2, {"tt:Brightness", "tt:Contrast", "tt:Sharpness"}, kThermalLacks},
    // The thermal camera drives its core on every channel.
    {"thermal", 1, {"tt:Brightness", "tt:Contrast", "tt:Sharpness"}, kThermalLacks},
};

class ImagingVariant : public ImagingFixture, public ::testing::WithParamInterface<VariantCase> {};

}  // namespace

// The settings and the options name the same fields: a field is offered exactly where it can
// be read.
TEST_P(ImagingVariant, OffersWhatItHasAndNothingElse) {
    const VariantCase& c = GetParam();
    startSource(c.variant, c.channel);
    Answer options(get("GetOptions"));
    Answer settings(get("GetImagingSettings"));
    for (const char* path : c.present) {
        EXPECT_TRUE(options.has(std::string("//timg:ImagingOptions/") + path)) << path;
    }
    for (const char* path : c.absent) {
        EXPECT_FALSE(options.has(std::string("//timg:ImagingOptions/") + path)) << path;
        EXPECT_FALSE(settings.has(std::string("//timg:ImagingSettings/") + path)) << path;
    }
    const bool lens = !options.all("//tt:Focus").empty();
    Answer moves(get("GetMoveOptions"));
    EXPECT_EQ(moves.has("//timg:MoveOptions/tt:Absolute"), lens);
}

INSTANTIATE_TEST_SUITE_P(Variants, ImagingVariant, ::testing::ValuesIn(kVariants));

class ImagingOptions : public ImagingFixture {};

// The slowest-shutter range is the range query's answer, in µs: the ISP's permitted values
// are the menu's entries.
TEST_F(ImagingOptions, ShutterRangeAgreesWithTheRangeQuery) {
    ISensorController& ctl = startSource("bullet");
    int deflt = 0;
    std::string range;
    ASSERT_TRUE(ctl.getSensorParamRange(KEY_MAX_SHUTTER, deflt, range));
    std::istringstream in(range);
    int lowest = 1 << 30;
    int highest = 0;
    for (int denominator = 0; in >> denominator;) {
        lowest = std::min(lowest, denominator);
        highest = std::max(highest, denominator);
    }
    Answer options(get("GetOptions"));
    EXPECT_EQ(options.one("//tt:MaxExposureTime/tt:Min"),
              luxtune::onvif::imaging::formatNumber(1e6 / highest));
    EXPECT_EQ(options.one("//tt:MaxExposureTime/tt:Max"),
              luxtune::onvif::imaging::formatNumber(1e6 / lowest));
}

// Modes come from the ISP's permitted values: a white balance menu without manual offers AUTO
// alone, and a set of MANUAL is refused.
TEST_F(ImagingOptions, ModesFollowTheIspPermittedValues) {
    iasim::setDynamic(KEY_WB_MODE, iasim::Range{0, 0, 0, 0, {0, 2, 3}});
    startSource("bullet");
    Answer options(get("GetOptions"));
    EXPECT_EQ(options.all("//tt:WhiteBalance/tt:Mode"), std::vector<std::string>{"AUTO"});
    EXPECT_EQ(faultCodes(set("<tt:WhiteBalance><tt:Mode>MANUAL</tt:Mode></tt:WhiteBalance>")),
              "env:Sender ter:InvalidArgVal ter:SettingsInvalid");
}

// A device that hides WDR (its video module limits the frames) offers none.
TEST_F(ImagingOptions, HiddenWdrIsNeitherOfferedNorSettable) {
    ISensorController& ctl = startSource("bullet");
    ctl.setShowWDRFalg(false);
    Answer options(get("GetOptions"));
    EXPECT_FALSE(options.has("//tt:WideDynamicRange"));
    EXPECT_EQ(faultCodes(set("<tt:WideDynamicRange><tt:Mode>ON</tt:Mode></tt:WideDynamicRange>")),
              "env:Sender ter:InvalidArgVal ter:SettingsInvalid");
}
