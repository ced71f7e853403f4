// What the key list says of one key: its ISP command, its traits and its light-type partner.
// Internal to the library.
#pragma once

#include "SensorKeys.h"

namespace luxtune {

enum KeyTrait : u32 {
    kCacheOnly = LUXTUNE_KT_CacheOnly,
    kDayNightShared = LUXTUNE_KT_DayNightShared,
    kRangeQuery = LUXTUNE_KT_RangeQuery,
    kStyleValue = LUXTUNE_KT_StyleValue,
    kLightPrimary = LUXTUNE_KT_LightPrimary,
    kLightIntelligent = LUXTUNE_KT_LightIntelligent,
    kIrLimit = LUXTUNE_KT_IrLimit,
    kIrUnsetReadsMinusOne = LUXTUNE_KT_IrUnsetReadsMinusOne,
};

// The ISP command a key is sent with (0 for keys without handler and for unknown keys).
constexpr u32 commandOf(u32 p_nKey) {
    switch (p_nKey) {
#define LUXTUNE_KEY_CMD(name, id, cmd, handler, traits, partner) \
    case id:                                                     \
        return cmd;
        LUXTUNE_SENSOR_KEYS(LUXTUNE_KEY_CMD)
#undef LUXTUNE_KEY_CMD
        default:
            return 0;
    }
}

constexpr u32 traitsOf(u32 p_nKey) {
    switch (p_nKey) {
#define LUXTUNE_KEY_TRAITS(name, id, cmd, handler, traits, partner) \
    case id:                                                        \
        return traits;
        LUXTUNE_SENSOR_KEYS(LUXTUNE_KEY_TRAITS)
        LUXTUNE_SENSOR_PARTNER_KEYS(LUXTUNE_KEY_TRAITS)
#undef LUXTUNE_KEY_TRAITS
        default:
            return 0;
    }
}

constexpr bool hasTrait(u32 p_nKey, KeyTrait p_eTrait) {
    return (traitsOf(p_nKey) & p_eTrait) != 0;
}

// The other key of a light-type pair; 0 for every other key.
constexpr u32 lightPartnerOf(u32 p_nKey) {
    switch (p_nKey) {
#define LUXTUNE_KEY_PARTNER(name, id, cmd, handler, traits, partner) \
    case id:                                                         \
        return partner;
        LUXTUNE_SENSOR_KEYS(LUXTUNE_KEY_PARTNER)
        LUXTUNE_SENSOR_PARTNER_KEYS(LUXTUNE_KEY_PARTNER)
#undef LUXTUNE_KEY_PARTNER
        default:
            return 0;
    }
}

// Whether the library knows the key: a row of the table or a light partner without one.
constexpr bool isKnownKey(u32 p_nKey) {
    switch (p_nKey) {
#define LUXTUNE_KEY_KNOWN(name, id, cmd, handler, traits, partner) case id:
        LUXTUNE_SENSOR_KEYS(LUXTUNE_KEY_KNOWN)
        LUXTUNE_SENSOR_PARTNER_KEYS(LUXTUNE_KEY_KNOWN)
#undef LUXTUNE_KEY_KNOWN
        return true;
        default:
            return false;
    }
}

// The style's value of a StyleValue key: 100 keeps the ISP's default; for KEY_MAX_SHUTTER a value
// from kStyleChoicesFrom up means the style carries its own choices and selects value - 200.
constexpr int kStyleKeepsIspDefault = 100;
constexpr int kStyleChoicesFrom = 200;

static_assert(commandOf(KEY_WHITE_SWITCH) == 168 && commandOf(KEY_SENSOR_FPS) == 2464,
              "the list carries each key's own command");
static_assert(lightPartnerOf(KEY_IR_MANUAL_STRG_FAR_INTELL) == KEY_IR_MANUAL_STRG_FAR,
              "partners point both ways");

}  // namespace luxtune
