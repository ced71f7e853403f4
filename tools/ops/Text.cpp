// SPDX-License-Identifier: Apache-2.0
// Operations of the host's text protocol, the full export and the range query.
#include <cstdlib>

#include "IaSim.h"
#include "LibraryFacts.h"
#include "SensorKeyVal.h"
#include "ops/KeyNames.h"
#include "ops/Limits.h"
#include "ops/Operations.h"
#include "session/Words.h"

namespace simops {

namespace {

// Builds the reported values in record order, keeping the key, adding its name and narrowing the
// stored value to int.
std::vector<KeyValue> named(const std::vector<KeyVal>& p_vecRecords) {
    std::vector<KeyValue> vecValues;
    for (const KeyVal& stRec : p_vecRecords)
        vecValues.push_back(
            {stRec.key, simkeys::keyName(stRec.key), static_cast<int>(stRec.value)});
    return vecValues;
}

// Checks each record on its own. A key from the key table is checked against the limits that the
// channel's style gives it, and any other key gets the unknown-key problem. Each non-empty problem
// goes to reportProblem together with the camera's strict setting.
void checkRecords(SimCamera& p_objCamera, int p_nChannel, const std::vector<KeyVal>& p_vecRecords,
                  std::vector<std::string>& p_vecWarnings) {
    for (const KeyVal& stRec : p_vecRecords) {
        std::string strProblem =
            simkeys::isTableKey(stRec.key)
                ? valueProblem(stRec.key, static_cast<int>(stRec.value),
                               limitsOf(stRec.key, p_objCamera.style(p_nChannel)))
                : unknownKeyProblem(stRec.key);
        if (!strProblem.empty()) reportProblem(p_objCamera.strict(), p_vecWarnings, strProblem);
    }
}

// The keys of a list text, as the library reads its items.
std::vector<KeyVal> listedKeys(const std::string& p_strText) {
    std::vector<KeyVal> vecKeys;
    // The text needs at least one character between its parentheses, so "()" and any text not
    // wrapped in them give no keys. For example, "(12,34)" splits into "12" and "34" and gives
    // keys 12 and 34, each with value 0. An item that is not a number reads as key 0 through atoi.
    if (p_strText.size() < 3 || p_strText.front() != '(' || p_strText.back() != ')') return vecKeys;
    for (const std::string& strItem :
         simfmt::splitList(p_strText.substr(1, p_strText.size() - 2), ','))
        vecKeys.push_back({static_cast<u32>(atoi(strItem.c_str())), 0});
    return vecKeys;
}

// A key of 0 means a command that has no key, so the name comes from the command table. The host
// is asked only for a nonzero key with the range-query trait, and only while the channel runs.
// Otherwise hostAnswered keeps its default. A key with no entry in the style gets
// limitsOf(nullptr).
RangeReport rangeOfCommand(SimCamera& p_objCamera, int p_nChannel, u32 p_nKey, u32 p_nCmd) {
    RangeReport stReport;
    stReport.key = p_nKey;
    stReport.name =
        p_nKey ? simkeys::keyName(p_nKey) : simkeys::commandName(static_cast<int>(p_nCmd));
    stReport.command = p_nCmd;
    stReport.hostQuery = p_nKey && luxtune::hasTrait(p_nKey, luxtune::kRangeQuery);
    if (stReport.hostQuery && p_objCamera.isRunning(p_nChannel)) {
        stReport.hostAnswered = p_objCamera.running(p_nChannel)
                                    .getSensorParamRange(static_cast<int>(p_nCmd),
                                                         stReport.hostDefault, stReport.hostRange);
    }
    stReport.isp = ispRangeOf(p_nCmd);
    const StyleSettings& mapStyle = p_objCamera.style(p_nChannel);
    auto it = mapStyle.find(p_nKey);
    stReport.style = limitsOf(it == mapStyle.end() ? nullptr : &it->second);
    return stReport;
}

}  // namespace

PairTextReport setPairText(SimCamera& p_objCamera, int p_nChannel, const std::string& p_strText,
                           bool p_bCache) {
    PairTextReport stReport;
    stReport.text = p_strText;
    stReport.cache = p_bCache;
    ISensorController& objController = p_objCamera.running(p_nChannel);
    // Problems in the text are reported and the records are checked, and only then is the text
    // handed to the library as given.
    for (const std::string& strProblem : pairTextProblems(p_strText))
        reportProblem(p_objCamera.strict(), stReport.warnings, strProblem);
    std::vector<KeyVal> vecRecords = decodePairText(p_strText);
    checkRecords(p_objCamera, p_nChannel, vecRecords, stReport.warnings);
    stReport.records = named(vecRecords);
    stReport.status = objController.setParameters(p_strText, p_bCache);
    // The batch answers minus the key it stopped at.
    if (stReport.status < 0)
        stReport.failedKey =
            simkeys::keyName(static_cast<u32>(-static_cast<long long>(stReport.status)));
    return stReport;
}

ListTextReport getListText(SimCamera& p_objCamera, int p_nChannel, const std::string& p_strText) {
    ListTextReport stReport;
    stReport.request = p_strText;
    ISensorController& objController = p_objCamera.running(p_nChannel);
    // Unknown keys only add warnings; the library is still queried with the full text, and values
    // are decoded only from an answer it accepted.
    for (const KeyVal& stKey : listedKeys(p_strText)) {
        if (!simkeys::isTableKey(stKey.key))
            reportProblem(p_objCamera.strict(), stReport.warnings, unknownKeyProblem(stKey.key));
    }
    stReport.ok = objController.getParameters(p_strText, stReport.answer);
    if (stReport.ok) stReport.values = named(decodePairText(stReport.answer));
    return stReport;
}

ExportReport exportScheme(SimCamera& p_objCamera, int p_nChannel) {
    ExportReport stReport;
    // The call's result is not kept; the values are decoded from whatever text it left.
    p_objCamera.running(p_nChannel).getAllParameters(stReport.text);
    stReport.values = named(decodePairText(stReport.text));
    return stReport;
}

RangeReport range(SimCamera& p_objCamera, int p_nChannel, u32 p_nKey) {
    // The command number comes from the key's entry in the sensor key table. A key with no entry
    // is used as its own command number.
    const SensorKeyInfo* pInfo = findSensorKeyById(p_nKey);
    if (pInfo && pInfo->nCmd == 0) return rangeOfCommand(p_objCamera, p_nChannel, p_nKey, 0);
    return rangeOfCommand(p_objCamera, p_nChannel, p_nKey, pInfo ? pInfo->nCmd : p_nKey);
}

RangeListing ranges(SimCamera& p_objCamera, int p_nChannel) {
    RangeListing stListing;
    // Each dynamic command gets one entry, in the order the map gives. A command that no key maps
    // to gets key 0, so it is named as a command and the host is not asked about it.
    for (const auto& [nCmd, objRange] : iasim::dynamicCommands()) {
        const SensorKeyInfo* pInfo = simkeys::keyOfCommand(nCmd);
        stListing.ranges.push_back(rangeOfCommand(p_objCamera, p_nChannel, pInfo ? pInfo->nKey : 0,
                                                  static_cast<u32>(nCmd)));
    }
    return stListing;
}

}  // namespace simops
