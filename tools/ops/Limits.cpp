// SPDX-License-Identifier: Apache-2.0
#include "ops/Limits.h"

#include <algorithm>
#include <cctype>

#include "IaSim.h"
#include "PairText.h"
#include "SensorKeyVal.h"
#include "ops/KeyNames.h"
#include "session/Words.h"

namespace {

// Keeps only letters and digits, lowered: "Day/Night" and "day night" both become "daynight", and
// a text without any becomes "".
std::string plain(const std::string& p_strText) {
    std::string strPlain;
    for (char c : p_strText) {
        if (isalnum(static_cast<unsigned char>(c)))
            strPlain += static_cast<char>(tolower(static_cast<unsigned char>(c)));
    }
    return strPlain;
}

// Values 1 labelled "Auto" and 2 with no label give "1 (Auto), 2".
std::string entriesText(const Limits& p_stLimits) {
    std::string strText;
    for (const MenuEntry& stEntry : p_stLimits.entries) {
        strText += (strText.empty() ? "" : ", ") + std::to_string(stEntry.value);
        if (!stEntry.label.empty()) strText += " (" + stEntry.label + ")";
    }
    return strText;
}

// What the library's own scan of a pair text reads differently from what the text seems to say,
// told as what the library then does. Texts are quoted short and the list is bounded, so a
// hostile text cannot make the answer huge.
class PairTextChecker : public luxtune::PairTextVisitor {
  public:
    // Holds a reference to the text, so the text must outlive the checker; pairTextProblems keeps
    // it alive across the scan.
    explicit PairTextChecker(const std::string& p_strText) : m_strText(p_strText) {}

    // Each group takes one of three forms and draws at most one problem; the answer is always
    // true.
    bool group(const luxtune::PairGroup& p_stGroup) override {
        std::string strSends = "the library sends " + record(p_stGroup.stRecord);
        if (p_stGroup.eForm == luxtune::PairGroupForm::kEmpty)
            add(at(p_stGroup.nAt) + " makes an empty group: " + strSends +
                ", the previous numbers" + " again");
        else if (p_stGroup.eForm == luxtune::PairGroupForm::kToEnd)
            add(at(p_stGroup.nAt) + " comes before the next '(': the library reads a group from " +
                "that '(' to the end of the text and sends " + record(p_stGroup.stRecord));
        else
            checkClosed(p_stGroup, strSends);
        return true;
    }

    void skipped(const luxtune::PairSkip& p_stSkip) override {
        std::string strText = m_strText.substr(p_stSkip.nAt, p_stSkip.nLength);
        if (p_stSkip.eKind == luxtune::PairSkipKind::kUnclosed)
            add(quoted(strText) + " has no closing bracket");
        else if (p_stSkip.eKind == luxtune::PairSkipKind::kBetween &&
                 strText.find_first_not_of(" ,;\t") != std::string::npos)  // separators are fine
            add(quoted(strText) + " lies outside any group and is skipped");
    }

    std::vector<std::string> problems() {
        // The count of problems past kListed goes last, after the listed ones.
        if (m_nUnlisted > 0)
            m_vecProblems.push_back(std::to_string(m_nUnlisted) + " more problems are not listed");
        return m_vecProblems;
    }

  private:
    // At most 20 problems are listed and a quoted text shows at most 40 characters, which bounds
    // the answer for any text.
    static constexpr size_t kListed = 20;
    static constexpr size_t kQuoted = 40;

    void checkClosed(const luxtune::PairGroup& p_stGroup, const std::string& p_strSends) {
        std::string strGroup = quoted(m_strText.substr(p_stGroup.nAt, p_stGroup.nLength)) +
                               " is not a (key,value) group of two numbers: ";
        // The text between where the scan stopped reading and the closing ')': a group "(3,4x)" at
        // 10 with length 6 and nReadEnd 14 leaves 10 + 6 - 1 - 14 = 1 character, "x".
        size_t nRest = p_stGroup.nAt + p_stGroup.nLength - 1 - p_stGroup.nReadEnd;
        std::string strRest = m_strText.substr(p_stGroup.nReadEnd, nRest);
        // Only the first case that applies is told: numbers missing, then text left over, then a
        // number that wrapped.
        if (!p_stGroup.bKeyRead || !p_stGroup.bValueRead)
            add(strGroup + p_strSends + ", " +
                (p_stGroup.bKeyRead ? "the value" : "key and value") + " kept from before");
        else if (!blank(strRest))
            add(strGroup + "the library reads " + record(p_stGroup.stRecord) + " and skips " +
                quoted(strRest));
        else if (p_stGroup.bWrapped)
            add(quoted(m_strText.substr(p_stGroup.nAt, p_stGroup.nLength)) +
                " holds a number that does not fit 32 bits: " + p_strSends);
    }

    void add(const std::string& p_strProblem) {
        if (m_vecProblems.size() < kListed)
            m_vecProblems.push_back(p_strProblem);
        else
            ++m_nUnlisted;
    }

    static bool blank(const std::string& p_strText) {
        return std::all_of(p_strText.begin(), p_strText.end(),
                           [](char c) { return isspace(static_cast<unsigned char>(c)) != 0; });
    }
    static std::string quoted(const std::string& p_strText) {
        // A long text keeps its first 37 characters and adds "...", so the part inside the quotes
        // is never longer than 40.
        if (p_strText.size() <= kQuoted) return "'" + p_strText + "'";
        return "'" + p_strText.substr(0, kQuoted - 3) + "...'";
    }
    static std::string at(size_t p_nAt) { return "')' at character " + std::to_string(p_nAt + 1); }
    static std::string record(const KeyVal& p_stRec) {
        return "(" + std::to_string(static_cast<int>(p_stRec.key)) + "," +
               std::to_string(static_cast<int>(p_stRec.value)) + ")";
    }

    const std::string& m_strText;
    std::vector<std::string> m_vecProblems;
    size_t m_nUnlisted = 0;
};

}  // namespace

IspRange ispRangeOf(u32 p_nCmd) {
    // A linear scan of the listed commands; the first match wins, and a command not listed leaves
    // listed false with every other field at its default.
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
    // No setting gives an empty Limits, with no kind and no source.
    if (!p_pSetting) return stLimits;
    stLimits.source = "style";
    // Options win over a range; a setting with neither keeps source "style" but an empty kind,
    // which limitsOf(key, ...) treats as no limits.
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
    // A type 0 command with items becomes a menu whose entries have no labels; otherwise a range
    // needs min below max, and equal bounds give no kind.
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
    // Only a style setting that yields a kind stops here; one yielding neither menu nor range
    // falls through to the ISP.
    if (!stLimits.kind.empty()) return stLimits;
    const SensorKeyInfo* pInfo = findSensorKeyById(p_nKey);
    // A key missing from the table, or one with command 0, has no limits.
    return pInfo && pInfo->nCmd ? limitsOf(ispRangeOf(pInfo->nCmd)) : Limits();
}

std::string valueProblem(u32 p_nKey, int p_nValue, const Limits& p_stLimits) {
    std::string strWhere = simkeys::keyName(p_nKey) + ": " + std::to_string(p_nValue);
    // The range is inclusive: with 0 to 100, 100 passes and 101 gives "NAME: 101 is outside 0 to
    // 100 (isp)".
    if (p_stLimits.kind == "range" && (p_nValue < p_stLimits.min || p_nValue > p_stLimits.max)) {
        return strWhere + " is outside " + std::to_string(p_stLimits.min) + " to " +
               std::to_string(p_stLimits.max) + " (" + p_stLimits.source + ")";
    }
    bool bListed = std::any_of(p_stLimits.entries.begin(), p_stLimits.entries.end(),
                               [&](const MenuEntry& e) { return e.value == p_nValue; });
    // Limits of kind "" permit every value; bListed only matters for a menu.
    if (p_stLimits.kind == "menu" && !bListed)
        return strWhere + " is not one of " + entriesText(p_stLimits) + " (" + p_stLimits.source +
               ")";
    return std::string();
}

bool menuValue(const Limits& p_stLimits, const std::string& p_strWord, int& p_nValue) {
    for (const MenuEntry& stEntry : p_stLimits.entries) {
        // The first matching label wins; unlabelled entries never match, while a label of only
        // punctuation matches a word of only punctuation, both being "".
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
    PairTextChecker objChecker(p_strText);
    luxtune::scanPairText(p_strText, objChecker);
    return objChecker.problems();
}

std::vector<KeyVal> decodePairText(const std::string& p_strText) {
    // Room is one more than the number of ')' in the text: "(1,2)(3,4)" gives room for 3 records.
    unsigned nRoom = static_cast<unsigned>(std::count(p_strText.begin(), p_strText.end(), ')')) + 1;
    std::vector<KeyVal> vecRecords(nRoom);
    unsigned nCount = 0;
    // A failing decode drops every record, not only those past the failure.
    if (!keyval_str2st(p_strText, vecRecords.data(), &nCount, nRoom)) nCount = 0;
    vecRecords.resize(nCount);
    return vecRecords;
}

void reportProblem(bool p_bStrict, std::vector<std::string>& p_vecWarnings,
                   const std::string& p_strProblem) {
    // Strict checks throw at the first problem, so later problems of the same request are never
    // reported.
    if (p_bStrict) throw RequestError(p_strProblem);
    p_vecWarnings.push_back(p_strProblem);
}
