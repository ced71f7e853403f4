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

// The lookups' indexes, made by the compiler from the key list, so there is nothing to build at
// run time and nothing for threads to race on. By id: a direct table from key id to row. By
// name: the rows in name order, searched in a fixed number of steps. Either way a miss costs
// what a hit does.
using RowNumber = u8;
constexpr RowNumber kNoRow = 0xFF;
static_assert(kRowCount < kNoRow, "row numbers fit a byte");

constexpr u32 maxKeyId() {
    u32 nMax = 0;
    for (const Row& row : kRows)
        nMax = row.nKey > nMax ? row.nKey : nMax;
    return nMax;
}
constexpr u32 kMaxKeyId = maxKeyId();
using RowById = std::array<RowNumber, kMaxKeyId + 1>;

// The row of each key id; a second row with one id would leave the table marked with kNoRow at 0.
constexpr RowById makeRowById() {
    RowById arr{};
    for (RowNumber& nRow : arr)
        nRow = kNoRow;
    for (u32 i = 0; i < kRowCount; ++i)
        arr[kRows[i].nKey] = arr[kRows[i].nKey] == kNoRow ? static_cast<RowNumber>(i) : kNoRow;
    return arr;
}
constexpr RowById kRowById = makeRowById();

constexpr bool everyIdOnce() {
    for (u32 i = 0; i < kRowCount; ++i) {
        if (kRowById[kRows[i].nKey] != i) return false;
    }
    return true;
}
static_assert(everyIdOnce(), "no key id occurs twice");

constexpr int compareNames(const char* p_szA, const char* p_szB) {
    for (; *p_szA && *p_szA == *p_szB; ++p_szA, ++p_szB) {
    }
    return static_cast<unsigned char>(*p_szA) - static_cast<unsigned char>(*p_szB);
}

using RowOrder = std::array<RowNumber, kRowCount>;

constexpr RowOrder makeNameOrder() {
    RowOrder arr{};
    for (u32 i = 0; i < kRowCount; ++i) {
        u32 j = i;
        for (; j > 0 && compareNames(kRows[i].szName, kRows[arr[j - 1]].szName) < 0; --j)
            arr[j] = arr[j - 1];
        arr[j] = static_cast<RowNumber>(i);
    }
    return arr;
}
constexpr RowOrder kByName = makeNameOrder();

constexpr bool everyNameOnce() {
    for (u32 i = 1; i < kRowCount; ++i) {
        if (compareNames(kRows[kByName[i - 1]].szName, kRows[kByName[i]].szName) >= 0) return false;
    }
    return true;
}
static_assert(everyNameOnce(), "no key name occurs twice");

// The row of the key in the table as init builds it, -1 when the key is not there.
int rowOfKey(u32 p_nKey) {
    return p_nKey <= kMaxKeyId && kRowById[p_nKey] != kNoRow ? kRowById[p_nKey] : -1;
}

int rowOfName(const char* p_szName) {
    u32 nBase = 0;  // a branch-free lower bound: the steps depend only on the row count
    for (u32 nLeft = kRowCount; nLeft > 1; nLeft -= nLeft / 2) {
        if (strcmp(kRows[kByName[nBase + nLeft / 2]].szName, p_szName) < 0) nBase += nLeft / 2;
    }
    if (strcmp(kRows[kByName[nBase]].szName, p_szName) < 0) ++nBase;  // past the last row
    return nBase < kRowCount && strcmp(kRows[kByName[nBase]].szName, p_szName) == 0 ? kByName[nBase]
                                                                                    : -1;
}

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
    // The controller's own table is built in list order, so the index names the row; a table a
    // host passes may be ordered otherwise and is searched row by row.
    if (p_pMap && p_pMap == m_pKeyCmdMap) {
        int nRow = rowOfKey(p_nKey);
        if (nRow >= 0 && nRow < m_nKeyCmdSum && p_pMap[nRow].nKey == p_nKey) {
            p_stKeyCmd = p_pMap[nRow];
            return nRow;
        }
    }
    for (s32 i = 0; p_pMap && p_pMap != m_pKeyCmdMap && i < m_nKeyCmdSum; ++i) {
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
    int nRow = rowOfKey(p_nKey);
    return nRow < 0 ? nullptr : &kCatalogue[static_cast<u32>(nRow)];
}

const SensorKeyInfo* findSensorKeyByName(const char* p_szName) {
    int nRow = p_szName ? rowOfName(p_szName) : -1;
    return nRow < 0 ? nullptr : &kCatalogue[static_cast<u32>(nRow)];
}
