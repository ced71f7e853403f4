// SPDX-License-Identifier: Apache-2.0
// ISP stand-in, profile part: reads the ISP profile (version, enforce rule, lens travel, values
// and dynamic commands) into the model.
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "IaModel.h"

namespace {

using iasim::kFocusPosition;
using iasim::kZoomPosition;
using iasim::detail::addDynamic;
using iasim::detail::Model;

// When LUXTUNE_ROOT is set and non-empty it is prefixed to the path, so "/tmp/dev" gives
// "/tmp/dev/mnt/mtd/isp/isp_profile.conf".
std::string devicePath(const std::string& p_strPath) {
    const char* szRoot = getenv("LUXTUNE_ROOT");
    return (szRoot && *szRoot) ? std::string(szRoot) + p_strPath : p_strPath;
}

bool fileExists(const std::string& p_strPath) {
    struct stat st;
    return stat(p_strPath.c_str(), &st) == 0;
}

// Empty items are skipped, so "1,,3" gives {1, 3}. atoi turns a non-numeric item into 0.
std::vector<int> parseList(const std::string& p_strText) {
    std::vector<int> vec;
    std::stringstream in(p_strText);
    std::string strItem;
    while (std::getline(in, strItem, ',')) {
        if (!strItem.empty()) vec.push_back(atoi(strItem.c_str()));
    }
    return vec;
}

// The fields of a profile line, "name=value" each (other words are ignored).
std::map<std::string, std::string> lineFields(std::istringstream& p_objWords) {
    std::map<std::string, std::string> mapFields;
    std::string strField;
    // A word is split at its first '=', so "a=b=c" maps a to "b=c". A repeated name keeps its last
    // value.
    while (p_objWords >> strField) {
        size_t nEq = strField.find('=');
        if (nEq != std::string::npos) mapFields[strField.substr(0, nEq)] = strField.substr(nEq + 1);
    }
    return mapFields;
}

// A field that is present but not numeric gives 0 through atoi, not the default.
int fieldOr(const std::map<std::string, std::string>& p_mapFields, const char* p_szName,
            int p_nDefault) {
    auto it = p_mapFields.find(p_szName);
    return it == p_mapFields.end() ? p_nDefault : atoi(it->second.c_str());
}

// An unknown word leaves p_eMode untouched and returns false.
bool enforceMode(const std::string& p_strWord, iasim::Enforce& p_eMode) {
    if (p_strWord == "accept") p_eMode = iasim::Enforce::accept;
    if (p_strWord == "clamp") p_eMode = iasim::Enforce::clamp;
    if (p_strWord == "refuse") p_eMode = iasim::Enforce::refuse;
    return p_strWord == "accept" || p_strWord == "clamp" || p_strWord == "refuse";
}

// Fields that are absent become 0, and the whole range replaces any earlier one for the command.
// An invalid or missing enforce word leaves any earlier per-command rule in place.
void readDynamicLine(Model& m, int p_nCmd, std::istringstream& p_objWords) {
    std::map<std::string, std::string> mapFields = lineFields(p_objWords);
    iasim::Range objRange;
    objRange.default_val = fieldOr(mapFields, "default", 0);
    objRange.param_type = fieldOr(mapFields, "type", 0);
    objRange.min_val = fieldOr(mapFields, "min", 0);
    objRange.max_val = fieldOr(mapFields, "max", 0);
    if (mapFields.count("items")) objRange.items = parseList(mapFields["items"]);
    addDynamic(m, p_nCmd, objRange);
    iasim::Enforce eOwn = iasim::Enforce::accept;
    if (mapFields.count("enforce") && enforceMode(mapFields["enforce"], eOwn))
        m.mapEnforce[p_nCmd] = eOwn;
}

// A missing or non-numeric status gives -1. An unknown mode changes neither the rule nor the
// status.
void readEnforceLine(Model& m, std::istringstream& p_objWords) {
    std::string strMode;
    p_objWords >> strMode;
    int nStatus = -1;
    if (!(p_objWords >> nStatus)) nStatus = -1;
    if (enforceMode(strMode, m.eEnforce)) m.nRefuseStatus = nStatus;
}

// Absent fields keep the lens's current values, which are either the defaults or those from an
// earlier lens line. An unknown part skips the line.
void readLensLine(Model& m, std::istringstream& p_objWords) {
    std::string strPart;
    p_objWords >> strPart;
    int nCmd = strPart == "zoom" ? kZoomPosition : strPart == "focus" ? kFocusPosition : 0;
    if (nCmd == 0) return;
    std::map<std::string, std::string> mapFields = lineFields(p_objWords);
    iasim::Lens& stLens = m.mapLens[nCmd];
    stLens.min_pos = fieldOr(mapFields, "min", stLens.min_pos);
    stLens.max_pos = fieldOr(mapFields, "max", stLens.max_pos);
    stLens.step = fieldOr(mapFields, "step", stLens.step);
}

// One line of a profile, its comment already cut.
void readProfileLine(Model& m, const std::string& p_strLine) {
    std::istringstream words(p_strLine);
    std::string strKind;
    int nCmd = 0;
    // Blank lines, including lines that held only a comment, stop here.
    if (!(words >> strKind)) return;
    if (strKind == "version") {
        // The version is the rest of the line after leading spaces, inner spaces included.
        std::getline(words >> std::ws, m.strVersion);
    } else if (strKind == "enforce") {
        readEnforceLine(m, words);
    } else if (strKind == "lens") {
        readLensLine(m, words);
    } else if (!(words >> nCmd)) {
        return;
    } else if (strKind == "value") {
        // The value is read as a long and stored as u32, so "value 10 -1" keeps 4294967295. A
        // missing number leaves 0.
        long nValue = 0;
        words >> nValue;
        m.mapProfileValues[nCmd] = static_cast<u32>(nValue);
    } else if (strKind == "dynamic") {
        readDynamicLine(m, nCmd, words);
    }
}

}  // namespace

namespace iasim {
namespace detail {

// Replacing a command's range keeps its place in the listing order.
void addDynamic(Model& m, int p_nCmd, const iasim::Range& p_objRange) {
    if (!m.mapDynamic.count(p_nCmd)) m.vecDynamicOrder.push_back(p_nCmd);
    m.mapDynamic[p_nCmd] = p_objRange;
}

bool loadProfileLocked(Model& m, const std::string& p_strPath) {
    std::ifstream in(p_strPath);
    if (!in) return false;
    std::string strLine;
    while (std::getline(in, strLine)) {
        size_t nHash = strLine.find('#');
        // Everything after the first '#' is cut, including inside a version text.
        if (nHash != std::string::npos) strLine.erase(nHash);
        readProfileLine(m, strLine);
    }
    return true;
}

// The flag is set before loading, so the search happens at most once, even when the file cannot be
// read. LUXTUNE_ISP_PROFILE wins over the device path, which is tried only when LUXTUNE_ROOT is
// set and the file exists.
void lookForProfile(Model& m) {
    if (m.bProfileLooked) return;
    m.bProfileLooked = true;
    const char* szProfile = getenv("LUXTUNE_ISP_PROFILE");
    if (szProfile && *szProfile) {
        loadProfileLocked(m, szProfile);
        return;
    }
    const char* szRoot = getenv("LUXTUNE_ROOT");
    std::string strPath = devicePath("/mnt/mtd/isp/isp_profile.conf");
    if (szRoot && *szRoot && fileExists(strPath)) loadProfileLocked(m, strPath);
}

}  // namespace detail
}  // namespace iasim
