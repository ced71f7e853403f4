// SPDX-License-Identifier: Apache-2.0
// The host's text forms: pair text to set and read keys, list text of key ids.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ISensorController.h"
#include "SensorKeyVal.h"
#include "internal/ControllerUnit.h"

using luxtune::report::check;

// Pair text is parsed into the shared scratch array m_pstKeyValTmp. Both locks are held so that
// resetToLastParameters, which fills the same array under the same locks, cannot overwrite it
// before it is applied.
int ISensorController::setParameters(const std::string& p_strParameters, bool p_bUpdateCache) {
    ZqMutexManager objGuard(m_objMutex, __FILE__, __LINE__);
    std::lock_guard<std::recursive_mutex> objSchemes(m_objSchemeLock);
    luxtune::report::debug(SNS_HERE, "p_Parameters1111111111(%s)\n", p_strParameters.c_str());
    if (!m_pstKeyValTmp) return -1;  // before init or after uinit
    unsigned int nCount = 0;
    // More groups than the scratch array holds: the whole text is refused, nothing applied.
    if (!check(keyval_str2st(p_strParameters, m_pstKeyValTmp, &nCount, m_nKeyValSum), SNS_HERE,
               "nCount <= m_nKeyValSum", "too many groups for m_nKeyValSum(%d): %.64s\n",
               static_cast<int>(m_nKeyValSum), p_strParameters.c_str()))
        return -1;
    // Only the nCount records parsed from this text are applied; records beyond them keep whatever
    // an earlier use left.
    return setParameters(m_pstKeyValTmp, nCount, p_bUpdateCache);
}

// Turns id text such as "(3,7)" into pair text such as "(3,v3)(7,v7)". Keys whose read fails are
// left out, so the answer can be empty and still return true.
bool ISensorController::getParameters(const std::string& p_strIds, std::string& p_strParameters) {
    std::vector<std::string> vecItems;
    if (!parseSensorParameter(p_strIds, vecItems)) {
        printf("%s%d getParameters fail p_strIds = %s \n", kSrcUnit, __LINE__, p_strIds.c_str());
        return false;
    }
    p_strParameters.clear();
    for (const std::string& strItem : vecItems) {
        int nKey = atoi(strItem.c_str());
        int nValue = 0;
        if (!getParameter(nKey, nValue)) continue;  // reported by getParameter
        char szGroup[32];
        snprintf(szGroup, sizeof szGroup, "(%d,%d)", nKey, nValue);
        p_strParameters += szGroup;
    }
    printf("@@ out_Parameters = %s @@\n", p_strParameters.c_str());
    return true;
}

bool ISensorController::parseSensorParameter(const std::string& p_strIds,
                                             std::vector<std::string>& p_vecItems) {
    // The text must be at least three characters, open with '(' and have its first ')' as its last
    // character. "(5)" passes; "(5)x" fails because that ')' sits at 2, not 3.
    if (p_strIds.size() < 3 || p_strIds[0] != '(') return false;
    size_t nClose = p_strIds.find(')');
    if (nClose != p_strIds.size() - 1) return false;
    StringHandler::split(p_strIds.substr(1, nClose - 1), p_vecItems, ",");
    return !p_vecItems.empty();
}
