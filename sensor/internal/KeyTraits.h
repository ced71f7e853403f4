// SPDX-License-Identifier: Apache-2.0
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

// What the list says of one key.
struct KeyFacts {
    bool bKnown;   // a row of the table, or a light partner without one
    u32 nCmd;      // the ISP command it is sent with (0 without handler)
    u32 nTraits;   // KeyTrait bits
    u32 nPartner;  // the other key of a light-type pair, or 0
};

constexpr KeyFacts factsOf(u32 p_nKey) {
    switch (p_nKey) {
#define LUXTUNE_KEY_FACTS(name, id, cmd, handler, traits, partner) \
    case id:                                                       \
        return KeyFacts{true, cmd, traits, partner};
        LUXTUNE_SENSOR_KEYS(LUXTUNE_KEY_FACTS)
        LUXTUNE_SENSOR_PARTNER_KEYS(LUXTUNE_KEY_FACTS)
#undef LUXTUNE_KEY_FACTS
        default:
            return KeyFacts{false, 0, 0, 0};
    }
}

// The ISP command a key is sent with (0 for keys without handler and for unknown keys).
constexpr u32 commandOf(u32 p_nKey) {
    return factsOf(p_nKey).nCmd;
}

constexpr bool hasTrait(u32 p_nKey, KeyTrait p_eTrait) {
    return (factsOf(p_nKey).nTraits & p_eTrait) != 0;
}

// The other key of a light-type pair; 0 for every other key.
constexpr u32 lightPartnerOf(u32 p_nKey) {
    return factsOf(p_nKey).nPartner;
}

constexpr bool isKnownKey(u32 p_nKey) {
    return factsOf(p_nKey).bKnown;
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
