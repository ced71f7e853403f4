// SPDX-License-Identifier: Apache-2.0
// The key-command table: for each key, the ISP command that carries it and the member that
// applies it. Rows are grouped by feature; lookups are by key id.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ISensorController.h"
#include "internal/ControllerUnit.h"

namespace {

// The table's handlers, each named once.
#define LUXTUNE_HANDLERS(X) \
    X(doIaCmd)              \
    X(doIaCmd_User)         \
    X(doIaCmdShutter)       \
    X(doIoCrtl)             \
    X(test_debugParam)      \
    X(doIaCmd_PanoTuning)   \
    X(doHwdr)               \
    X(doDIS)                \
    X(doImageAdjust)        \
    X(doDNThr)              \
    X(doDNTime)             \
    X(doMirror)             \
    X(doBeaway)

// clang-format off
enum HandlerId {
    H_NULL,
#define LUXTUNE_HANDLER_ID(name) H_##name,
    LUXTUNE_HANDLERS(LUXTUNE_HANDLER_ID)
#undef LUXTUNE_HANDLER_ID
    H_count
};
// clang-format on

struct HandlerEntry {
    KeyCmdHandler pfn;
    const char* szName;
};

// clang-format off
// Indexed by HandlerId.
constexpr HandlerEntry kHandlers[H_count] = {
    {nullptr, "NULL"},
#define LUXTUNE_HANDLER_ENTRY(name) {&ISensorController::name, #name},
    LUXTUNE_HANDLERS(LUXTUNE_HANDLER_ENTRY)
#undef LUXTUNE_HANDLER_ENTRY
};
// clang-format on

struct Row {
    u32 nKey;
    u32 nCmd;
    HandlerId eHandler;
    const char* szName;
};

constexpr Row kRows[] = {
#define LUXTUNE_KEY_ROW(name, id, cmd, handler, traits, partner) {name, cmd, H_##handler, #name},
    LUXTUNE_SENSOR_KEYS(LUXTUNE_KEY_ROW)
#undef LUXTUNE_KEY_ROW
};

constexpr u32 kRowCount = sizeof kRows / sizeof kRows[0];
constexpr u32 kTableRows = 165;
static_assert(kRowCount == kTableRows, "the key-command table has 165 rows");

constexpr std::array<SensorKeyInfo, kRowCount> makeCatalogue() {
    std::array<SensorKeyInfo, kRowCount> arr{};
    for (u32 i = 0; i < kRowCount; ++i) {
        arr[i] = {kRows[i].nKey, kRows[i].nCmd, kRows[i].szName,
                  kHandlers[kRows[i].eHandler].szName};
    }
    return arr;
}

constexpr std::array<SensorKeyInfo, kRowCount> kCatalogue = makeCatalogue();

}  // namespace

int ISensorController::fillKeyCmdMap(keycmd* p_pMap) {
    for (u32 i = 0; i < kRowCount; ++i) {
        const Row& row = kRows[i];
        keycmd& rec = p_pMap[i];
        rec.nKey = row.nKey;
        rec.nCmd = row.nCmd;
        rec.pfnHandler = kHandlers[row.eHandler].pfn;
        // A name of 32 characters or more fills the field and keeps no terminating zero.
        memset(rec.szKeyName, 0, SNS_KEY_NAME_LEN);
        memcpy(rec.szKeyName, row.szName, strnlen(row.szName, SNS_KEY_NAME_LEN));
        if (row.eHandler == H_NULL) {
            snprintf(rec.szHandlerName, SNS_HANDLER_NAME_LEN, "NULL");
        } else {
            snprintf(rec.szHandlerName, SNS_HANDLER_NAME_LEN, "&ISensorController::%s",
                     kHandlers[row.eHandler].szName);
        }
    }
    return static_cast<int>(kRowCount);
}

void ISensorController::buildKeyCmdMap(const Site& p_site) {
    keycmd* pMap = static_cast<keycmd*>(calloc(static_cast<size_t>(m_nKeyCmdSum), sizeof(keycmd)));
    if (!luxtune::report::check(pMap != nullptr, SNS_AT(p_site), "NULL != m_pKeyCmdMap",
                                "m_nKeyCmdSum(%d)\n", m_nKeyCmdSum))
        return;
    m_nKeyCmdSum = fillKeyCmdMap(pMap);
    m_pKeyCmdMap = pMap;
}

int ISensorController::findFromKeyCmdMap(const keycmd* p_pMap, u32 p_nKey, keycmd& p_stKeyCmd) {
    for (s32 i = 0; p_pMap && i < m_nKeyCmdSum; ++i) {
        if (p_pMap[i].nKey == p_nKey) {
            p_stKeyCmd = p_pMap[i];
            return i;
        }
    }
    luxtune::report::trace(0, "cand not find key-cmd while key=%d\n", static_cast<int>(p_nKey));
    return -1;
}

u32 getSensorKeyCount() {
    return kRowCount;
}

const SensorKeyInfo* getSensorKeyInfo(u32 p_nIndex) {
    return p_nIndex < kRowCount ? &kCatalogue[p_nIndex] : nullptr;
}

const SensorKeyInfo* findSensorKeyById(u32 p_nKey) {
    for (const SensorKeyInfo& info : kCatalogue) {
        if (info.nKey == p_nKey) return &info;
    }
    return nullptr;
}

const SensorKeyInfo* findSensorKeyByName(const char* p_szName) {
    if (!p_szName) return nullptr;
    for (const SensorKeyInfo& info : kCatalogue) {
        if (strcmp(info.szName, p_szName) == 0) return &info;
    }
    return nullptr;
}
