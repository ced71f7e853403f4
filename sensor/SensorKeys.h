// SPDX-License-Identifier: Apache-2.0
/// @file
/// @brief Key ids: every setting is named by its key in the key-command table.
///
/// The enumeration and the partner constants are generated from the list in SensorKeyList.h;
/// the catalogue functions give each row's facts at run time, for host tools that show or accept
/// keys by name.
#pragma once

#include "SensorDef.h"
#include "SensorKeyList.h"

/// @brief The key id of every row of the key-command table, named as in the table.
///
/// One enumerator per row of #LUXTUNE_SENSOR_KEYS, with the key id as its value (the ISP command
/// a key is sent with, its handler and its traits are in that list and in getSensorKeyInfo). Row
/// order is not id order. Two names do not follow the plain KEY_ pattern: KEY__DDE_MANUAL_STRG
/// (two underscores, key 8240) and IA_CMD_UI_SHUTTER_RESET (key 8231). The light-type partners
/// without a row of their own are constants below, not enumerators.
enum SensorKey : u32 {
#define LUXTUNE_KEY_ENUM(name, id, cmd, handler, traits, partner) name = id,
    LUXTUNE_SENSOR_KEYS(LUXTUNE_KEY_ENUM)
#undef LUXTUNE_KEY_ENUM
};

// Intelligent-light partners that have no row of their own in the key-command table.
#define LUXTUNE_KEY_CONSTANT(name, id, cmd, handler, traits, partner) constexpr u32 name = id;
LUXTUNE_SENSOR_PARTNER_KEYS(LUXTUNE_KEY_CONSTANT)
#undef LUXTUNE_KEY_CONSTANT

/// @def LUXTUNE_KEY_ENUM
/// Turns one row of #LUXTUNE_SENSOR_KEYS into the enumerator `name = id` of SensorKey; defined
/// only while the enumeration is generated.
/// @def LUXTUNE_KEY_CONSTANT
/// Turns one row of #LUXTUNE_SENSOR_PARTNER_KEYS into the constant `name = id`; defined only
/// while the constants are generated.
/// @var KEY_IR_MANUAL_STRG_MEDIUM_INTELL
/// Key 201: the medium infrared strength while the light type is intelligent, the partner of
/// KEY_IR_MANUAL_STRG_MEDIUM; applied through that key's row.
/// @var KEY_IR_MANUAL_STRG_FAR_INTELL
/// Key 202: the far infrared strength while the light type is intelligent, the partner of
/// KEY_IR_MANUAL_STRG_FAR; applied through that key's row.
/// @var KEY_WHITE_MANUAL_STRG_MEDIUM_INTELL
/// Key 204: the medium white-light strength while the light type is intelligent, the partner of
/// KEY_WHITE_MANUAL_STRG_MEDIUM; applied through that key's row.
/// @var KEY_WHITE_MANUAL_STRG_FAR_INTELL
/// Key 205: the far white-light strength while the light type is intelligent, the partner of
/// KEY_WHITE_MANUAL_STRG_FAR; applied through that key's row.

/// @brief Read-only catalogue of the key-command table's rows, for host tools that show or accept
/// keys by name.
///
/// Names are given in full (the table itself cuts them at 32 characters). The records are
/// constant and live as long as the library; no lock is needed to read them.
struct SensorKeyInfo {
    u32 nKey;  ///< the key id
    /// the ISP command id the key is sent with (0 for keys without handler)
    u32 nCmd;
    const char* szName;     ///< the key's full name, such as "KEY_BRIGHTNESS"
    const char* szHandler;  ///< the handler's name, such as "doIaCmd", or "NULL"
};

/// The number of rows in the key-command table: 165. Any thread, no lock.
LUXTUNE_API u32 getSensorKeyCount();
/// @brief The row at p_nIndex in table order.
/// @return The row, or null past the end (p_nIndex of getSensorKeyCount() or more).
LUXTUNE_API const SensorKeyInfo* getSensorKeyInfo(u32 p_nIndex);
/// @brief The row of a key id.
/// @return The row, or null when no row has the key (also for the partner keys 201, 202, 204 and
///         205, which have none).
LUXTUNE_API const SensorKeyInfo* findSensorKeyById(u32 p_nKey);
/// @brief The row of a key's full name, such as "KEY_BRIGHTNESS" (case-sensitive).
/// @return The row, or null for an unknown name or a null pointer.
LUXTUNE_API const SensorKeyInfo* findSensorKeyByName(const char* p_szName);
