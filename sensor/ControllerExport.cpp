// SPDX-License-Identifier: Apache-2.0
// The whole current scheme as one pair text.
#include <tinyxml.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ISensorController.h"
#include "SensorFile.h"
#include "SensorKeyVal.h"
#include "SensorStyle.h"
#include "internal/ControllerUnit.h"
#include "internal/DevicePaths.h"
#include "internal/IspQuery.h"
#include "internal/KeyTraits.h"
#include "internal/XmlText.h"

using luxtune::report::check;

bool ISensorController::getAllParameters(std::string& p_strParameters) {
    ZqMutexManager objGuard(m_objMutex, __FILE__, __LINE__);
    std::string filename = luxtune::paths::mergedStyleFile(m_nCameraID);
    TiXmlDocument objStyleXmlDoc;
    check(luxtune::xmlLoadFile(objStyleXmlDoc, filename.c_str(), TIXML_ENCODING_UTF8), SNS_HERE,
          "objStyleXmlDoc.LoadFile(filename, TIXML_ENCODING_UTF8)");
    int nMarker = luxtune::kStyleChoicesFrom;
    getDnaValbyCmdId(objStyleXmlDoc.FirstChildElement(), KEY_MAX_SHUTTER, nMarker);
    // Taken after the style, a file anyone may write: a restart or a switch does not wait for it.
    std::lock_guard<std::recursive_mutex> objSchemes(m_objSchemeLock);
    u32 nCurScheme = m_nCurScheme.load();
    KeyVal* pArr = schemeArray(nCurScheme);
    if (!pArr) return true;  // before init, or no scheme current
    if (nMarker >= luxtune::kStyleChoicesFrom) {
        // The answer is the scheme as stored; the factory scheme has no file.
        if (nCurScheme >= m_stSysConf.nSchemeSum || !m_pstKeyValTmp) return true;
        char szTmp[128];
        schemeFileName(nCurScheme, szTmp);
        copyRecords(m_pstKeyValTmp, pArr, m_nKeyValSum);  // what a short file lacks
        check(readSchemeFile(SNS_SITE, szTmp, m_pstKeyValTmp) == SNS_SUCCESS, SNS_HERE,
              "SNS_SUCCESS == keyValFromFile(szTmp, m_pstKeyValTmp, m_nKeyValSum)",
              "szTmp(%s), m_nKeyValSum(%d)\n", szTmp, static_cast<int>(m_nKeyValSum));
        keyval_st2str(p_strParameters, m_pstKeyValTmp, m_nKeyValSum);
        return true;
    }
    // Corrected on a copy whose changed words then go back whole: the cache members read the
    // scheme without a lock.
    std::vector<KeyVal> vecScheme(m_nKeyValSum);
    copyRecords(vecScheme.data(), pArr, m_nKeyValSum);
    check(keyval_correct(luxtune::ispChannelOf(m_nCameraID), vecScheme.data(), m_nKeyValSum) ==
              SNS_SUCCESS,
          SNS_HERE,
          "SNS_SUCCESS == keyval_correct(m_nCameraID - 1, m_ppUserKeyVal[m_nCurScheme], "
          "m_nKeyValSum)",
          "m_nCurScheme(%d) m_nKeyValSum(%d)\n", static_cast<int>(nCurScheme),
          static_cast<int>(m_nKeyValSum));
    for (u32 i = 0; i < m_nKeyValSum; ++i) {
        if (vecScheme[i].value != loadWord(pArr[i].value))
            storeWord(pArr[i].value, vecScheme[i].value);
    }
    keyval_st2str(p_strParameters, vecScheme.data(), m_nKeyValSum);
    return true;
}
