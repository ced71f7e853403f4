// SPDX-License-Identifier: Apache-2.0
// Operations on single keys: the listing, reads, writes and restores.
#include <algorithm>

#include "LibraryFacts.h"
#include "ops/KeyNames.h"
#include "ops/Limits.h"
#include "ops/Operations.h"
#include "session/Words.h"

namespace simops {

namespace {

using Schemes = std::vector<std::vector<KeyVal>>;

// The traits as list's flags show them.
const std::pair<u32, const char*> kTraitFlags[] = {
    {luxtune::kCacheOnly, "cache-only"},
    {luxtune::kDayNightShared, "day-night-shared"},
    {luxtune::kRangeQuery, "range-query"},
    {luxtune::kStyleValue, "style-value"},
    {luxtune::kLightPrimary, "light-primary"},
    {luxtune::kLightIntelligent, "light-intelligent"},
    {luxtune::kIrLimit, "ir-limit"},
    {luxtune::kIrUnsetReadsMinusOne, "unset-reads-minus-one"},
};

// The same traits as kTraitFlags, in the same order, with readable names for a row's traits field.
const std::pair<u32, const char*> kTraitNames[] = {
    {luxtune::kCacheOnly, "cache only"},       {luxtune::kDayNightShared, "day/night shared"},
    {luxtune::kRangeQuery, "range query"},     {luxtune::kStyleValue, "style value"},
    {luxtune::kLightPrimary, "light primary"}, {luxtune::kLightIntelligent, "light intelligent"},
    {luxtune::kIrLimit, "infrared limit"},     {luxtune::kIrUnsetReadsMinusOne, "unset reads -1"},
};

// A key's value in one scheme's records. The result is null when the scheme has no record of the
// key, so a missing record is not confused with 0.
Json valueIn(const std::vector<KeyVal>& p_vecRecords, u32 p_nKey) {
    auto it = std::find_if(p_vecRecords.begin(), p_vecRecords.end(),
                           [&](const KeyVal& r) { return r.key == p_nKey; });
    return it == p_vecRecords.end() ? Json() : Json(static_cast<int>(it->value));
}

std::vector<std::string> traitNames(u32 p_nKey) {
    std::vector<std::string> vecNames;
    for (const auto& [nTrait, szName] : kTraitNames) {
        // A trait is listed when its bit is set in the key's facts.
        if (luxtune::factsOf(p_nKey).nTraits & nTrait) vecNames.push_back(szName);
    }
    return vecNames;
}

std::string typeOf(const SensorKeyInfo& p_stInfo, const StyleSetting* p_pSetting,
                   const Limits& p_stLimits) {
    // Order of choice: the style's type, with "list" shown as "menu"; then the kind of the limits;
    // then the handler, where doIaCmd_User is an action, a handler named "NULL" is stored and any
    // other is a value.
    if (p_pSetting && p_pSetting->strType == "list") return "menu";
    if (p_pSetting && !p_pSetting->strType.empty()) return p_pSetting->strType;
    if (!p_stLimits.kind.empty()) return p_stLimits.kind;
    std::string strHandler = p_stInfo.szHandler;
    if (strHandler == "doIaCmd_User") return "action";
    return strHandler == "NULL" ? "stored" : "value";
}

// What the key is beside its values: a one-shot action (a user handler and nothing to choose
// from), kept in the schemes only, hidden from the page, and its traits.
std::vector<std::string> flagsOf(const SensorKeyInfo& p_stInfo, const KeyRow& p_stRow) {
    // "action" needs a user handler, doIaCmd_User or doIaCmdShutter, and limits without a kind. A
    // key with no ISP command is flagged cache-only here only when it lacks the trait, because the
    // trait loop below already adds that flag, so it never appears twice.
    std::vector<std::string> vecFlags;
    std::string strHandler = p_stInfo.szHandler;
    bool bUserHandler = strHandler == "doIaCmd_User" || strHandler == "doIaCmdShutter";
    if (bUserHandler && p_stRow.limits.kind.empty()) vecFlags.push_back("action");
    u32 nTraits = luxtune::factsOf(p_stInfo.nKey).nTraits;
    if (p_stInfo.nCmd == 0 && !(nTraits & luxtune::kCacheOnly)) vecFlags.push_back("cache-only");
    if (p_stRow.type == "hidden") vecFlags.push_back("hidden");
    for (const auto& [nTrait, szName] : kTraitFlags) {
        if (nTraits & nTrait) vecFlags.push_back(szName);
    }
    return vecFlags;
}

KeyRow keyRow(const SensorKeyInfo& p_stInfo, const StyleSettings& p_mapStyle,
              const Schemes& p_vecSchemes) {
    // Limits are worked out before the type, and the type before the flags, because flagsOf reads
    // both from the row. With no schemes, as for a stopped channel, factory and schemes stay
    // unset.
    KeyRow stRow;
    stRow.id = p_stInfo.nKey;
    stRow.name = p_stInfo.szName;
    stRow.shortName = simkeys::shortName(p_stInfo);
    stRow.command = p_stInfo.nCmd;
    stRow.handler = p_stInfo.szHandler;
    stRow.traits = traitNames(p_stInfo.nKey);
    auto it = p_mapStyle.find(p_stInfo.nKey);
    const StyleSetting* pSetting = it == p_mapStyle.end() ? nullptr : &it->second;
    stRow.limits = limitsOf(p_stInfo.nKey, p_mapStyle);
    stRow.type = typeOf(p_stInfo, pSetting, stRow.limits);
    // Neither the style nor the ISP's range answer gives a step: a range takes every integer.
    stRow.step = stRow.limits.kind == "range" ? 1 : 0;
    stRow.flags = flagsOf(p_stInfo, stRow);
    if (pSetting) stRow.label = pSetting->strLabel;
    if (p_stInfo.nCmd) stRow.isp = ispRangeOf(p_stInfo.nCmd);
    if (p_vecSchemes.empty()) return stRow;
    // The last entry of p_vecSchemes is the factory set. The loop takes every entry before it:
    // with 3 user schemes plus the factory set, s runs from 0 to 2.
    stRow.factory = valueIn(p_vecSchemes.back(), p_stInfo.nKey);
    stRow.schemes = Json::array();
    for (size_t s = 0; s + 1 < p_vecSchemes.size(); ++s)
        stRow.schemes.push_back(valueIn(p_vecSchemes[s], p_stInfo.nKey));
    return stRow;
}

// A case-insensitive substring test; an empty filter matches every key.
bool matches(const SensorKeyInfo& p_stInfo, const std::string& p_strFilter) {
    std::string strName = p_stInfo.szName;
    std::transform(strName.begin(), strName.end(), strName.begin(), ::tolower);
    std::string strFilter = p_strFilter;
    std::transform(strFilter.begin(), strFilter.end(), strFilter.begin(), ::tolower);
    return strName.find(strFilter) != std::string::npos;
}

void checkAssignment(SimCamera& p_objCamera, int p_nChannel, const Assignment& p_stSet,
                     std::vector<std::string>& p_vecWarnings) {
    // A key outside the table has no limits to check its value against, so only the unknown key is
    // reported. Each problem goes through reportProblem with the camera's strict setting.
    if (!simkeys::isTableKey(p_stSet.nKey)) {
        reportProblem(p_objCamera.strict(), p_vecWarnings, unknownKeyProblem(p_stSet.nKey));
        return;
    }
    std::string strProblem = valueProblem(p_stSet.nKey, p_stSet.nValue,
                                          limitsOf(p_stSet.nKey, p_objCamera.style(p_nChannel)));
    if (!strProblem.empty()) reportProblem(p_objCamera.strict(), p_vecWarnings, strProblem);
}

}  // namespace

KeyListing listKeys(SimCamera& p_objCamera, int p_nChannel, const std::string& p_strFilter) {
    KeyListing stListing;
    stListing.channel = p_nChannel;
    stListing.running = p_objCamera.isRunning(p_nChannel);
    stListing.userSchemes = p_objCamera.schemeCount(p_nChannel);
    Schemes vecSchemes;
    // For a running channel the records of schemes 0..userSchemes are read, the last of them being
    // the factory set, as keyRow expects. A stopped channel's rows carry only table and style
    // facts.
    if (stListing.running) {
        stListing.current = p_objCamera.currentScheme(p_nChannel);
        for (u32 s = 0; s <= stListing.userSchemes; ++s)
            vecSchemes.push_back(p_objCamera.schemeRecords(p_nChannel, s));
    }
    const StyleSettings& mapStyle = p_objCamera.style(p_nChannel);
    for (u32 i = 0; i < getSensorKeyCount(); ++i) {
        const SensorKeyInfo& stInfo = *getSensorKeyInfo(i);
        if (matches(stInfo, p_strFilter))
            stListing.keys.push_back(keyRow(stInfo, mapStyle, vecSchemes));
    }
    return stListing;
}

GetReport getKeys(SimCamera& p_objCamera, int p_nChannel, const std::vector<u32>& p_vecKeys) {
    GetReport stReport;
    stReport.channel = p_nChannel;
    ISensorController& objController = p_objCamera.running(p_nChannel);
    // Unknown ids are all reported before any read.
    for (u32 nKey : p_vecKeys) {
        if (!simkeys::isTableKey(nKey))
            reportProblem(p_objCamera.strict(), stReport.warnings, unknownKeyProblem(nKey));
    }
    stReport.scheme = p_objCamera.currentScheme(p_nChannel);
    const StyleSettings& mapStyle = p_objCamera.style(p_nChannel);
    for (u32 nKey : p_vecKeys) {
        KeyReading stReading{nKey, simkeys::keyName(nKey), 0, false, Json()};
        stReading.ok = objController.getParameter(static_cast<int>(nKey), stReading.value);
        // The last menu entry whose value matches and whose label is non-empty gives the label.
        for (const MenuEntry& stEntry : limitsOf(nKey, mapStyle).entries) {
            if (stEntry.value == stReading.value && !stEntry.label.empty())
                stReading.label = stEntry.label;
        }
        stReport.keys.push_back(stReading);
        // Reading stops after the first failed read; that failed reading is still the report's
        // last entry.
        if (!stReading.ok) break;
    }
    return stReport;
}

SetReport setKeys(SimCamera& p_objCamera, int p_nChannel,
                  const std::vector<Assignment>& p_vecAssignments, bool p_bCache) {
    SetReport stReport;
    stReport.channel = p_nChannel;
    stReport.cache = p_bCache;
    ISensorController& objController = p_objCamera.running(p_nChannel);
    // Every check before the first write: under strict checks a bad request changes nothing.
    for (const Assignment& stSet : p_vecAssignments)
        checkAssignment(p_objCamera, p_nChannel, stSet, stReport.warnings);
    for (const Assignment& stSet : p_vecAssignments) {
        const SensorKeyInfo* pInfo = findSensorKeyById(stSet.nKey);
        SetResult stResult{stSet.nKey, simkeys::keyName(stSet.nKey), stSet.nValue,
                           pInfo ? pInfo->nCmd : stSet.nKey, 0};
        stResult.status =
            objController.setParameter(static_cast<int>(stSet.nKey), stSet.nValue, p_bCache);
        stReport.keys.push_back(stResult);
        // The first nonzero status stops the writes: it is the report's last entry, and the
        // assignments after it are not tried.
        if (stResult.status != 0) break;
    }
    return stReport;
}

RestoreReport restoreKey(SimCamera& p_objCamera, int p_nChannel, u32 p_nKey) {
    RestoreReport stReport{p_nKey, simkeys::keyName(p_nKey), false, 0};
    int nCurrent = p_objCamera.currentScheme(p_nChannel);
    // held tells whether the current scheme has a record of the key, and it is read before the
    // restore, so it shows the state before it. A negative current scheme skips the check and held
    // stays false.
    if (nCurrent >= 0) {
        stReport.held =
            !valueIn(p_objCamera.schemeRecords(p_nChannel, static_cast<u32>(nCurrent)), p_nKey)
                 .is_null();
    }
    stReport.status = p_objCamera.running(p_nChannel).restore(static_cast<int>(p_nKey));
    return stReport;
}

int parseValue(SimCamera& p_objCamera, int p_nChannel, u32 p_nKey, const std::string& p_strWord) {
    // Numbers are taken as they are. Any other word must be a label of the key's menu, and the
    // error lists those labels: "'warm' is not a number nor an entry of KEY_X's menu (auto,
    // manual)".
    if (simfmt::isNumber(p_strWord)) return simfmt::parseValueWord(p_strWord);
    int nValue = 0;
    Limits stLimits = limitsOf(p_nKey, p_objCamera.style(p_nChannel));
    if (menuValue(stLimits, p_strWord, nValue)) return nValue;
    std::string strLabels;
    for (const MenuEntry& stEntry : stLimits.entries) {
        if (!stEntry.label.empty()) strLabels += (strLabels.empty() ? "" : ", ") + stEntry.label;
    }
    throw RequestError("'" + p_strWord + "' is not a number" +
                       (strLabels.empty() ? std::string()
                                          : " nor an entry of " + simkeys::keyName(p_nKey) +
                                                "'s menu (" + strLabels + ")"));
}

}  // namespace simops
