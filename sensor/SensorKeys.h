// Key ids: every setting is named by its key in the key-command table.
#pragma once

#include "SensorDef.h"
#include "SensorKeyList.h"

enum SensorKey : u32 {
#define LUXTUNE_KEY_ENUM(name, id, cmd, handler, traits, partner) name = id,
    LUXTUNE_SENSOR_KEYS(LUXTUNE_KEY_ENUM)
#undef LUXTUNE_KEY_ENUM
};

// Intelligent-light partners that have no row of their own in the key-command table.
#define LUXTUNE_KEY_CONSTANT(name, id, cmd, handler, traits, partner) constexpr u32 name = id;
LUXTUNE_SENSOR_PARTNER_KEYS(LUXTUNE_KEY_CONSTANT)
#undef LUXTUNE_KEY_CONSTANT

// Read-only catalogue of the key-command table's rows, for host tools that show or accept keys
// by name. Names are given in full (the table itself cuts them at 32 characters).
struct SensorKeyInfo {
    u32 nKey;
    u32 nCmd;               // the ISP command id the key is sent with (0 for keys without handler)
    const char* szName;     // e.g. "KEY_BRIGHTNESS"
    const char* szHandler;  // e.g. "doIaCmd", or "NULL"
};

LUXTUNE_API u32 getSensorKeyCount();
// The row at p_nIndex in table order, or null past the end.
LUXTUNE_API const SensorKeyInfo* getSensorKeyInfo(u32 p_nIndex);
LUXTUNE_API const SensorKeyInfo* findSensorKeyById(u32 p_nKey);
LUXTUNE_API const SensorKeyInfo* findSensorKeyByName(const char* p_szName);
