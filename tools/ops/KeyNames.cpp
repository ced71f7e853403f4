// SPDX-License-Identifier: Apache-2.0
#include "ops/KeyNames.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "ia_ioctrl.h"
#include "session/Words.h"

namespace simkeys {

namespace {

// The largest id a numeric key word may give.
constexpr long long kMaxId = 0xFFFFFFFFLL;  // ids outside the table are any 32-bit word

// ISP commands that the library sends by name rather than as a key's command.
const std::map<int, const char*> kIspCommandNames = {
    {IA_CMD_DN_STATE, "IA_CMD_DN_STATE"},
    {IA_CMD_EXPOSURE_STRATEGY, "IA_CMD_EXPOSURE_STRATEGY"},
    {IA_CMD_IR_LED_INFO, "IA_CMD_IR_LED_INFO"},
    {IA_CMD_HEAT_STATUS, "IA_CMD_HEAT_STATUS"},
    {IA_CMD_TEMP_VALUE, "IA_CMD_TEMP_VALUE"},
    {IA_CMD_PTZ_RUN_STATE, "IA_CMD_PTZ_RUN_STATE"},
    {IA_CMD_AF_STATISTIC, "IA_CMD_AF_STATISTIC"},
    {IA_CMD_UI_WDR_SWITCH_STATE, "IA_CMD_UI_WDR_SWITCH_STATE"},
    {IA_CMD_CAMERA_VERSION, "IA_CMD_CAMERA_VERSION"},
    {IA_CMD_SENSOR_CHECK, "IA_CMD_SENSOR_CHECK"},
    {IA_CMD_DYNAMIC_PARAMS_CMDS_GET, "IA_CMD_DYNAMIC_PARAMS_CMDS_GET"},
};

// The most names nearNames returns.
constexpr size_t kMaxSuggestions = 3;

// Each byte goes to tolower as unsigned char, so bytes above 127 never reach it as negative
// values.
std::string lower(std::string p_str) {
    for (char& c : p_str)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return p_str;
}

// The reverse of the command column. Keys with command 0 are skipped, and emplace keeps the first
// key when two share a command, so the earlier table entry wins.
std::map<int, const SensorKeyInfo*> buildCommandMap() {
    std::map<int, const SensorKeyInfo*> mapByCommand;
    for (u32 i = 0; i < getSensorKeyCount(); ++i) {
        const SensorKeyInfo* pInfo = getSensorKeyInfo(i);
        if (pInfo->nCmd != 0) mapByCommand.emplace(static_cast<int>(pInfo->nCmd), pInfo);
    }
    return mapByCommand;
}

// Compares case-insensitively with both the full and the short name; the first key in table order
// that matches is returned.
const SensorKeyInfo* findByAnyName(const std::string& p_strWord) {
    std::string strLower = lower(p_strWord);
    for (u32 i = 0; i < getSensorKeyCount(); ++i) {
        const SensorKeyInfo* pInfo = getSensorKeyInfo(i);
        if (lower(pInfo->szName) == strLower || shortName(*pInfo) == strLower) return pInfo;
    }
    return nullptr;
}

// How far a word is from a key: the nearer of its full and short names; a word that is part of
// a name counts as near.
size_t distanceTo(const std::string& p_strLower, const SensorKeyInfo& p_stInfo) {
    // A word of three or more letters found inside the short name counts as distance 1, so a
    // fragment of a long name is still suggested; shorter words are compared only by edit
    // distance.
    std::string strShort = shortName(p_stInfo);
    if (p_strLower.size() >= 3 && strShort.find(p_strLower) != std::string::npos) return 1;
    return std::min(simfmt::editDistance(p_strLower, lower(p_stInfo.szName)),
                    simfmt::editDistance(p_strLower, strShort));
}

}  // namespace

// A word starting with a digit is read as a number in 0..kMaxId; any other word must name a key.
// An unknown name gives up to three hints, as in " (did you mean KEY_A or KEY_B?)", where "?)" is
// added only when there is a hint.
u32 parseKey(const std::string& p_strWord) {
    if (!p_strWord.empty() && isdigit(static_cast<unsigned char>(p_strWord[0])))
        return static_cast<u32>(simfmt::parseNumber(p_strWord, 0, kMaxId));
    const SensorKeyInfo* pInfo = findByAnyName(p_strWord);
    if (pInfo) return pInfo->nKey;
    std::vector<std::string> vecNear = nearNames(p_strWord);
    std::string strHint;
    for (const std::string& strName : vecNear)
        strHint += (strHint.empty() ? " (did you mean " : " or ") + strName;
    throw RequestError("unknown key '" + p_strWord + "'" + strHint + (strHint.empty() ? "" : "?)"));
}

bool isTableKey(u32 p_nKey) {
    return findSensorKeyById(p_nKey) != nullptr;
}

std::string keyName(u32 p_nKey) {
    const SensorKeyInfo* pInfo = findSensorKeyById(p_nKey);
    return pInfo ? pInfo->szName : std::to_string(p_nKey);
}

// After "KEY_" is removed, any leading underscores are dropped as well before the name is lowered.
std::string shortName(const SensorKeyInfo& p_stInfo) {
    std::string strName = p_stInfo.szName;
    if (strName.rfind("KEY_", 0) == 0) strName = strName.substr(4);
    strName.erase(0, strName.find_first_not_of('_'));
    return lower(strName);
}

std::vector<std::string> nearNames(const std::string& p_strWord) {
    std::string strLower = lower(p_strWord);
    // The allowed distance grows with the word, max(2, length/4): 8 letters allow 2 and 12 allow
    // 3. stable_sort keeps table order among equal distances.
    size_t nLimit = std::max<size_t>(2, strLower.size() / 4);
    std::vector<std::pair<size_t, std::string>> vecNear;
    for (u32 i = 0; i < getSensorKeyCount(); ++i) {
        const SensorKeyInfo* pInfo = getSensorKeyInfo(i);
        size_t nDistance = distanceTo(strLower, *pInfo);
        if (nDistance <= nLimit) vecNear.emplace_back(nDistance, pInfo->szName);
    }
    std::stable_sort(vecNear.begin(), vecNear.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> vecNames;
    for (size_t i = 0; i < vecNear.size() && i < kMaxSuggestions; ++i)
        vecNames.push_back(vecNear[i].second);
    return vecNames;
}

const SensorKeyInfo* keyOfCommand(int p_nCmd) {
    // Built once, on the first call.
    static const std::map<int, const SensorKeyInfo*> s_mapByCommand = buildCommandMap();
    auto it = s_mapByCommand.find(p_nCmd);
    return it == s_mapByCommand.end() ? nullptr : it->second;
}

std::string commandName(int p_nCmd) {
    const SensorKeyInfo* pInfo = keyOfCommand(p_nCmd);
    if (pInfo) return pInfo->szName;
    auto it = kIspCommandNames.find(p_nCmd);
    return it == kIspCommandNames.end() ? std::string() : it->second;
}

std::string commandLabel(int p_nCmd) {
    const SensorKeyInfo* pInfo = keyOfCommand(p_nCmd);
    std::string strNumber = std::to_string(p_nCmd);
    // When the key sent with a command has a different id from the command, the label shows both;
    // otherwise the label falls back to commandName, and to the bare number when that is empty.
    if (pInfo && pInfo->nKey != static_cast<u32>(p_nCmd))
        return strNumber + " (" + pInfo->szName + ", key " + std::to_string(pInfo->nKey) + ")";
    std::string strName = commandName(p_nCmd);
    return strName.empty() ? strNumber : strNumber + " (" + strName + ")";
}

std::string keyIdName(int p_nKey) {
    // The key table is looked up by id first, then the ISP command names.
    const SensorKeyInfo* pInfo = findSensorKeyById(static_cast<u32>(p_nKey));
    auto it = kIspCommandNames.find(p_nKey);
    return pInfo ? pInfo->szName : it != kIspCommandNames.end() ? it->second : "";
}

}  // namespace simkeys
