// SPDX-License-Identifier: Apache-2.0
// Schemes: making a scheme current, the host's scheme and mode operations, saving the current
// scheme, and the ways back (restore one key, reload the scheme's file).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ISensorController.h"
#include "SensorFile.h"
#include "internal/AtomicFile.h"
#include "internal/ControllerUnit.h"
#include "internal/DeviceFiles.h"
#include "internal/DevicePaths.h"
#include "internal/KeyTraits.h"

using luxtune::report::check;

namespace {

using SchemeGuard = std::lock_guard<std::recursive_mutex>;

constexpr u32 kLatestTime = 2400;
// paramCheck's codes for a time window that cannot be saved.
constexpr int kStartTooLate = 505;
constexpr int kEndTooLate = 506;
constexpr int kStartNotBeforeEnd = 507;
constexpr int kNotSaved = 508;              // flush: the scheme file was not written
constexpr long kSwitchBusyWaitUs = 500000;  // between looks at the switch-busy bits

}  // namespace

KeyVal* ISensorController::schemeArray(u32 p_nScheme) {
    if (!m_ppUserKeyVal || p_nScheme > m_stSysConf.nSchemeSum) return nullptr;
    return m_ppUserKeyVal[p_nScheme];
}

// A scheme's time window, read by position: records 1 to 4 hold start hour and minute and end
// hour and minute.
bool ISensorController::schemeWindow(u32 p_nScheme, u32& p_nStart, u32& p_nEnd) {
    const KeyVal* pArr = schemeArray(p_nScheme);
    if (!pArr || m_nKeyValSum < 5) return false;
    p_nStart = loadWord(pArr[1].value) * 100 + loadWord(pArr[2].value);
    p_nEnd = loadWord(pArr[3].value) * 100 + loadWord(pArr[4].value);
    return true;
}

void ISensorController::schemeFileName(u32 p_nScheme, char (&p_szName)[128]) {
    snprintf(p_szName, sizeof p_szName, "%s",
             luxtune::paths::schemeFile(m_nCameraID, m_bThermalChannel, p_nScheme).c_str());
}

namespace {

constexpr u32 kMaxFileRecords = 1024;  // more than any layout; the rest of a file is not read

// The file's whole records, at most kMaxFileRecords; false when it cannot be opened.
bool fileRecords(const char* p_szName, std::vector<KeyVal>& p_vecRecords) {
    std::string strData;
    bool bLonger = false;
    int nError = 0;
    if (!luxtune::files::readCapped(p_szName, kMaxFileRecords * sizeof(KeyVal), strData, bLonger,
                                    nError))
        return false;
    p_vecRecords.resize(strData.size() / sizeof(KeyVal));
    if (!p_vecRecords.empty())
        memcpy(p_vecRecords.data(), strData.data(), p_vecRecords.size() * sizeof(KeyVal));
    return true;
}

// Whether the file's records hold the layout's keys position by position, as far as the
// shorter of the two goes.
bool sameLayout(const std::vector<KeyVal>& p_vecFile, const KeyVal* p_pLayout, u32 p_nCount) {
    size_t nCommon = std::min<size_t>(p_vecFile.size(), p_nCount);
    for (size_t i = 0; i < nCommon; ++i) {
        if (p_vecFile[i].key != p_pLayout[i].key) return false;
    }
    return true;
}

}  // namespace

// A scheme file into p_pScheme, which holds the current layout with the values to keep for keys
// the file lacks. A file of this layout is read position by position; one written by another
// layout (the shown features changed, or key bits were damaged) is read key by key: each key
// takes the value of the file's first record with that key, and records of keys the layout
// does not hold are dropped and never reach the ISP. Keys the library knows belong to features
// this layout hides and go quietly; any other key is damage and is reported.
int ISensorController::readSchemeFile(const Site& p_site, char* p_szName, KeyVal* p_pScheme) {
    std::vector<KeyVal> vecFile;
    if (!fileRecords(p_szName, vecFile) || sameLayout(vecFile, p_pScheme, m_nKeyValSum))
        return keyValFromFile(p_szName, p_pScheme, m_nKeyValSum);
    std::unordered_map<u32, u32> mapFirst;
    for (const KeyVal& stRec : vecFile)
        mapFirst.emplace(stRec.key, stRec.value);
    std::unordered_set<u32> setLayout;
    for (u32 i = 0; i < m_nKeyValSum; ++i) {
        setLayout.insert(p_pScheme[i].key);
        auto it = mapFirst.find(p_pScheme[i].key);
        if (it != mapFirst.end()) p_pScheme[i].value = it->second;
    }
    u32 nDropped = 0;
    u32 nFirstDropped = 0;
    for (const KeyVal& stRec : vecFile) {
        if (setLayout.count(stRec.key) || luxtune::isKnownKey(stRec.key)) continue;
        if (nDropped++ == 0) nFirstDropped = stRec.key;
    }
    check(nDropped == 0, SNS_AT(p_site), "0 == nDropped",
          "file_name(%s) nDropped(%u) key(%u): not parameters of this device\n", p_szName, nDropped,
          nFirstDropped);
    return SNS_SUCCESS;
}

void ISensorController::deleteSchemeFiles() {
    sy_system(luxtune::paths::schemeDeleteCommand(m_nCameraID, m_bThermalChannel).c_str(),
              kShellTimeout);
}

void ISensorController::waitWhileSwitchBusy() {
    while (switchBusy())
        CorvaneTime(0, kSwitchBusyWaitUs).wait();
}

int ISensorController::switch_to(int p_nScheme, bool p_bFull) {
    SchemeGuard objSchemes(m_objSchemeLock);
    StatusScope objSwitching(m_stStatus, SensorStatus::bSwitching);
    m_nLastScheme.store(m_nCurScheme.load());
    m_nCurScheme.store(static_cast<u32>(p_nScheme));
    KeyVal* pArr = schemeArray(static_cast<u32>(p_nScheme));
    u32 nCount = pArr ? m_nKeyValSum : 0;
    if (!p_bFull) {
        // Compared with the scheme being left, only the differing keys are applied.
        check(setParameters(pArr, nCount, true) == SNS_SUCCESS, SNS_HERE,
              "SNS_SUCCESS == setParameters(m_ppUserKeyVal[m_nCurScheme], m_nKeyValSum, true)",
              "m_nCurScheme(%d) m_nKeyValSum(%d)\n", static_cast<int>(m_nCurScheme.load()),
              static_cast<int>(m_nKeyValSum));
    } else {
        setParameters(pArr, nCount, false);
    }
    return SNS_SUCCESS;
}

int ISensorController::LPR_switch_to(int p_nScheme) {
    SchemeGuard objSchemes(m_objSchemeLock);
    StatusScope objSwitching(m_stStatus, SensorStatus::bSwitching);
    m_nLastScheme.store(m_nCurScheme.load());
    m_nCurScheme.store(static_cast<u32>(p_nScheme));
    const KeyVal* pArr = schemeArray(static_cast<u32>(p_nScheme));
    if (pArr && m_pLprKeyVal) {
        // The pair's schemes are applied with day/night switching off; the stored value stays.
        copyRecords(m_pLprKeyVal, pArr, m_nKeyValSum);
        for (u32 i = 0; i < m_nKeyValSum; ++i) {
            if (m_pLprKeyVal[i].key == KEY_DN_MODE) {
                m_pLprKeyVal[i].value = 0;
                break;
            }
        }
        setParameters(m_pLprKeyVal, m_nKeyValSum, false);
    }
    return SNS_SUCCESS;
}

bool ISensorController::setParamScheme(int p_nScheme) {
    ZqMutexManager objGuard(m_objMutex, __FILE__, __LINE__);
    waitWhileSwitchBusy();
    // init and uinit change the arrays and the count under the scheme lock, not the mutex; held
    // from the check to the switch, no uinit comes between them.
    SchemeGuard objSchemes(m_objSchemeLock);
    if (!m_ppUserKeyVal) return false;  // before init or after uinit
    if (!check(p_nScheme >= 0 && static_cast<u32>(p_nScheme) <= m_stSysConf.nSchemeSum, SNS_HERE,
               "p_nScheme >= 0 && (u32)p_nScheme <= m_stSysConf.nSchemeSum", "p_nScheme(%d)\n",
               p_nScheme))
        return false;
    return switch_to(p_nScheme, false) == SNS_SUCCESS;
}

bool ISensorController::getParamScheme(int& p_nScheme) {
    ZqMutexManager objGuard(m_objMutex, __FILE__, __LINE__);
    p_nScheme = static_cast<int>(m_nCurScheme.load());
    return true;
}

bool ISensorController::setParamMode(int p_nMode) {
    ZqMutexManager objGuard(m_objMutex, __FILE__, __LINE__);
    check(static_cast<u32>(p_nMode) <= 1, SNS_HERE, "0 == p_nMode || 1 == p_nMode", "p_nMode(%d)\n",
          p_nMode);
    waitWhileSwitchBusy();
    m_nParamMode.store(p_nMode);
    return true;
}

bool ISensorController::getParamMode(int& p_nMode) {
    ZqMutexManager objGuard(m_objMutex, __FILE__, __LINE__);
    p_nMode = m_nParamMode.load();
    return true;
}

int ISensorController::paramCheck() {
    SchemeGuard objSchemes(m_objSchemeLock);
    u32 nStart = 0, nEnd = 0;
    schemeWindow(m_nCurScheme.load(), nStart, nEnd);
    if (nStart > kLatestTime) return kStartTooLate;
    if (nEnd > kLatestTime) return kEndTooLate;
    return nStart < nEnd ? 0 : kStartNotBeforeEnd;
}

int ISensorController::flush() {
    ZqMutexManager objGuard(m_objMutex, __FILE__, __LINE__);
    SchemeGuard objSchemes(m_objSchemeLock);
    u32 nCurScheme = m_nCurScheme.load();
    if (nCurScheme >= m_stSysConf.nSchemeSum || !schemeArray(nCurScheme)) return SNS_SUCCESS;
    int nRet = paramCheck();
    if (nRet != 0) return nRet;
    char szName[128];
    schemeFileName(nCurScheme, szName);
    std::vector<KeyVal> vecScheme(m_nKeyValSum);  // the words as they stand, taken whole
    copyRecords(vecScheme.data(), m_ppUserKeyVal[nCurScheme], m_nKeyValSum);
    // A save that did not reach the file must not pass for one: the next start would bring
    // the old values back.
    keyValToFile(szName, vecScheme.data(), m_nKeyValSum);
    return luxtune::lastSaveError() == 0 ? SNS_SUCCESS : kNotSaved;
}

int ISensorController::restore(int p_nKey) {
    ZqMutexManager objGuard(m_objMutex, __FILE__, __LINE__);
    SchemeGuard objSchemes(m_objSchemeLock);
    const KeyVal* pArr = schemeArray(m_nCurScheme.load());
    int nPos = -1;
    for (u32 i = 0; pArr && i < m_nKeyValSum; ++i) {
        if (loadWord(pArr[i].key) == static_cast<u32>(p_nKey)) {
            nPos = static_cast<int>(i);
            break;
        }
    }
    if (!check(nPos != -1, SNS_HERE, "-1 != nPos",
               "restore key(%d) failed! make sure it is sensor ui key \n", p_nKey))
        return -1;
    // A copy: a handler that rewrites its value word must not change the stored scheme.
    KeyVal stRecord = loadRecord(pArr[nPos]);
    return setParameters(&stRecord, 1, false);
}

bool ISensorController::restoreAeMode() {
    if (m_bHasLens && restore(KEY_AUTO_FOCUS_MODE) != SNS_SUCCESS) return false;
    if (m_bThermalChannel) return true;
    return restore(KEY_EXPOSE_MODE) == SNS_SUCCESS;
}

bool ISensorController::resetToLastParameters() {
    // The current scheme is read under both locks: a switch between reading it and reloading
    // would pour the old scheme's file into the new scheme.
    ZqMutexManager objGuard(m_objMutex, __FILE__, __LINE__);
    SchemeGuard objSchemes(m_objSchemeLock);
    u32 nCurScheme = m_nCurScheme.load();
    if (nCurScheme >= m_stSysConf.nSchemeSum) return true;
    char szTmp[128];
    schemeFileName(nCurScheme, szTmp);
    const KeyVal* pArr = schemeArray(nCurScheme);
    if (!pArr || !m_pstKeyValTmp) return false;
    StatusScope objReloading(m_stStatus, SensorStatus::bReloading);
    // Records a short file does not reach keep the current values, so they are not applied.
    copyRecords(m_pstKeyValTmp, pArr, m_nKeyValSum);
    check(readSchemeFile(SNS_SITE, szTmp, m_pstKeyValTmp) == SNS_SUCCESS, SNS_HERE,
          "SNS_SUCCESS == keyValFromFile(szTmp, m_pstKeyValTmp, m_nKeyValSum)",
          "szTmp(%s), m_nKeyValSum(%d)\n", szTmp, static_cast<int>(m_nKeyValSum));
    return setParameters(m_pstKeyValTmp, m_nKeyValSum, true) == SNS_SUCCESS;
}
