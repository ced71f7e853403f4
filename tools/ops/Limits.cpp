// SPDX-License-Identifier: Apache-2.0
#include "ops/Limits.h"

#include <algorithm>
#include <cctype>
#include <regex>

#include "IaSim.h"
#include "SensorKeyVal.h"
#include "ops/KeyNames.h"
#include "session/Words.h"

namespace {

std::string plain(const std::string& p_strText) {
    std::string strPlain;
    for (char c : p_strText) {
        if (isalnum(static_cast<unsigned char>(c)))
            strPlain += static_cast<char>(tolower(static_cast<unsigned char>(c)));
    }
    return strPlain;
}

std::string entriesText(const Limits& p_stLimits) {
    std::string strText;
    for (const MenuEntry& stEntry : p_stLimits.entries) {
        strText += (strText.empty() ? "" : ", ") + std::to_string(stEntry.value);
        if (!stEntry.label.empty()) strText += " (" + stEntry.label + ")";
    }
    return strText;
}

bool wellFormedGroup(const std::string& p_strGroup) {
    static const std::regex s_objGroup(R"(\(\s*[-+]?\d+,\s*[-+]?\d+\))");
    return std::regex_match(p_strGroup, s_objGroup);
}

// Text between groups that the decoder skips; separators are expected there.
bool strayText(const std::string& p_strBetween) {
    return p_strBetween.find_first_not_of(" ,;\t") != std::string::npos;
}

}  // namespace

IspRange ispRangeOf(u32 p_nCmd) {
    IspRange stRange;
    for (const auto& [nCmd, objRange] : iasim::dynamicCommands()) {
        if (static_cast<u32>(nCmd) != p_nCmd) continue;
        stRange = {true,
                   objRange.param_type,
                   objRange.default_val,
                   objRange.min_val,
                   objRange.max_val,
                   objRange.items};
        break;
    }
    return stRange;
}

Limits limitsOf(const StyleSetting* p_pSetting) {
    Limits stLimits;
    if (!p_pSetting) return stLimits;
    stLimits.source = "style";
    if (!p_pSetting->vecOptions.empty()) {
        stLimits.kind = "menu";
        stLimits.entries = p_pSetting->vecOptions;
    } else if (p_pSetting->bHasRange) {
        stLimits.kind = "range";
        stLimits.min = p_pSetting->nMin;
        stLimits.max = p_pSetting->nMax;
    }
    return stLimits;
}

Limits limitsOf(const IspRange& p_stRange) {
    Limits stLimits;
    if (!p_stRange.listed) return stLimits;
    stLimits.source = "isp";
    if (p_stRange.type == 0 && !p_stRange.items.empty()) {
        stLimits.kind = "menu";
        for (int nItem : p_stRange.items)
            stLimits.entries.push_back({nItem, ""});
    } else if (p_stRange.min < p_stRange.max) {
        stLimits.kind = "range";
        stLimits.min = p_stRange.min;
        stLimits.max = p_stRange.max;
    }
    return stLimits;
}

Limits limitsOf(u32 p_nKey, const StyleSettings& p_mapStyle) {
    auto it = p_mapStyle.find(p_nKey);
    Limits stLimits = limitsOf(it == p_mapStyle.end() ? nullptr : &it->second);
    if (!stLimits.kind.empty()) return stLimits;
    const SensorKeyInfo* pInfo = findSensorKeyById(p_nKey);
    return pInfo && pInfo->nCmd ? limitsOf(ispRangeOf(pInfo->nCmd)) : Limits();
}

std::string valueProblem(u32 p_nKey, int p_nValue, const Limits& p_stLimits) {
    std::string strWhere = simkeys::keyName(p_nKey) + ": " + std::to_string(p_nValue);
    if (p_stLimits.kind == "range" && (p_nValue < p_stLimits.min || p_nValue > p_stLimits.max)) {
        return strWhere + " is outside " + std::to_string(p_stLimits.min) + " to " +
               std::to_string(p_stLimits.max) + " (" + p_stLimits.source + ")";
    }
    bool bListed = std::any_of(p_stLimits.entries.begin(), p_stLimits.entries.end(),
                               [&](const MenuEntry& e) { return e.value == p_nValue; });
    if (p_stLimits.kind == "menu" && !bListed)
        return strWhere + " is not one of " + entriesText(p_stLimits) + " (" + p_stLimits.source +
               ")";
    return std::string();
}

bool menuValue(const Limits& p_stLimits, const std::string& p_strWord, int& p_nValue) {
    for (const MenuEntry& stEntry : p_stLimits.entries) {
        if (!stEntry.label.empty() && plain(stEntry.label) == plain(p_strWord)) {
            p_nValue = stEntry.value;
            return true;
        }
    }
    return false;
}

std::string unknownKeyProblem(u32 p_nKey) {
    return std::to_string(p_nKey) +
           " is not a key of the table: the library sends it to the ISP "
           "as command " +
           std::to_string(p_nKey);
}

std::vector<std::string> pairTextProblems(const std::string& p_strText) {
    std::vector<std::string> vecProblems;
    size_t nAt = 0;
    while (nAt < p_strText.size()) {
        size_t nOpen = p_strText.find('(', nAt);
        std::string strBetween =
            p_strText.substr(nAt, nOpen == std::string::npos ? nOpen : nOpen - nAt);
        if (strayText(strBetween))
            vecProblems.push_back("'" + strBetween + "' lies outside any group and is skipped");
        if (nOpen == std::string::npos) break;
        size_t nClose = p_strText.find(')', nOpen);
        if (nClose == std::string::npos) {
            vecProblems.push_back("'" + p_strText.substr(nOpen) + "' has no closing bracket");
            break;
        }
        std::string strGroup = p_strText.substr(nOpen, nClose - nOpen + 1);
        if (!wellFormedGroup(strGroup))
            vecProblems.push_back("'" + strGroup + "' is not a (key,value) group of two numbers");
        nAt = nClose + 1;
    }
    return vecProblems;
}

std::vector<KeyVal> decodePairText(const std::string& p_strText) {
    unsigned nRoom = static_cast<unsigned>(std::count(p_strText.begin(), p_strText.end(), ')')) + 1;
    std::vector<KeyVal> vecRecords(nRoom);
    unsigned nCount = 0;
    if (!keyval_str2st(p_strText, vecRecords.data(), &nCount, nRoom)) nCount = 0;
    vecRecords.resize(nCount);
    return vecRecords;
}

void reportProblem(bool p_bStrict, std::vector<std::string>& p_vecWarnings,
                   const std::string& p_strProblem) {
    if (p_bStrict) throw RequestError(p_strProblem);
    p_vecWarnings.push_back(p_strProblem);
}
