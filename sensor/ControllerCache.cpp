// SPDX-License-Identifier: Apache-2.0
// The parameter cache: one key of one scheme's array, and the host's single-key read.
#include "ISensorController.h"
#include "internal/ControllerUnit.h"
#include "internal/IspQuery.h"
#include "internal/KeyTraits.h"

using luxtune::report::check;

// Callers hold a live ArrayUse. The configuration's own count is not read: a concurrent init
// rewrites it before it builds the arrays.
KeyVal* ISensorController::findCachedRecord(u32 p_nScheme, u32 p_nKey) {
    if (!m_ppUserKeyVal || p_nScheme > m_nArraySchemeSum.load()) return nullptr;
    KeyVal* pArr = m_ppUserKeyVal[p_nScheme];
    for (u32 i = 0; i < m_nKeyValSum; ++i) {
        if (loadWord(pArr[i].key) == p_nKey) return &pArr[i];
    }
    return nullptr;
}

int ISensorController::setKeyValToCache(u32 p_nScheme, u32 p_nKey, u32 p_nVal, bool p_bForce) {
    ArrayUse objArrays(*this);
    if (!p_bForce && p_nScheme >= m_nArraySchemeSum.load()) return -2;
    KeyVal* pRec = objArrays ? findCachedRecord(p_nScheme, p_nKey) : nullptr;
    if (!pRec) return -1;
    storeWord(pRec->value, p_nVal);
    return static_cast<int>(pRec - m_ppUserKeyVal[p_nScheme]);
}

int ISensorController::getKeyValFromCache(u32 p_nScheme, u32 p_nKey, u32& p_nVal) {
    ArrayUse objArrays(*this);
    return cachedValue(objArrays, p_nScheme, p_nKey, p_nVal);
}

// getKeyValFromCache within the caller's own ArrayUse.
int ISensorController::cachedValue(const ArrayUse& p_objArrays, u32 p_nScheme, u32 p_nKey,
                                   u32& p_nVal) {
    if (p_nScheme > m_nArraySchemeSum.load()) {
        luxtune::report::trace(0, "can not find val, invalid sheme(%d) \n",
                               static_cast<int>(p_nScheme));
        return -1;
    }
    const KeyVal* pRec = p_objArrays ? findCachedRecord(p_nScheme, p_nKey) : nullptr;
    if (!pRec) return -1;
    p_nVal = loadWord(pRec->value);
    return static_cast<int>(pRec - m_ppUserKeyVal[p_nScheme]);
}

bool ISensorController::isKeyValSame(const KeyVal& p_stKeyVal) {
    ArrayUse objArrays(*this);
    return sameAsCache(objArrays, p_stKeyVal);
}

// isKeyValSame within the caller's own ArrayUse (a batch holds one for all its records).
bool ISensorController::sameAsCache(const ArrayUse& p_objArrays, const KeyVal& p_stKeyVal) {
    // During a switch the record is compared with the scheme being left.
    u32 nScheme = testStatus(SensorStatus::bSwitching) ? m_nLastScheme.load() : m_nCurScheme.load();
    u32 nVal = kUnread;
    if (cachedValue(p_objArrays, nScheme, p_stKeyVal.key, nVal) < 0) return false;
    return p_stKeyVal.value == nVal;
}

bool ISensorController::getParameter(int p_nKey, int& p_nVal) {
    ZqMutexManager objGuard(m_objMutex, __FILE__, __LINE__);
    luxtune::report::debug(SNS_HERE, "p_nKey(%d)\n", p_nKey);
    {
        // init and uinit do not take the mutex: the arrays are held for the read, not the ISP's.
        ArrayUse objArrays(*this);
        if (!objArrays) return false;  // before init, while it fills them, or after uinit
        u32 nVal = kUnread;
        if (cachedValue(objArrays, m_nCurScheme.load(), static_cast<u32>(p_nKey), nVal) >= 0) {
            p_nVal = static_cast<int>(nVal);
            return true;
        }
    }
    if (luxtune::hasTrait(static_cast<u32>(p_nKey), luxtune::kIrUnsetReadsMinusOne)) {
        p_nVal = -1;
        return true;
    }
    // The key id is asked as the command: only for commands that answer in the value word. A
    // narrower answer (a one-byte flag) leaves the rest of the word 0, not the caller's bytes.
    unsigned nBytes = luxtune::valueWordBytes(static_cast<u32>(p_nKey), IA_CMD_OPT_GET);
    if (nBytes != 0 && nBytes < sizeof(u32)) p_nVal = 0;
    return check(
        nBytes != 0 && doIaCmd(static_cast<u32>(p_nKey), IA_CMD_OPT_GET, &p_nVal) == SNS_SUCCESS,
        SNS_HERE, "SNS_SUCCESS == doIaCmd(p_nKey, IA_CMD_OPT_GET, &p_nVal)",
        "get key(%d) val from 2a err", p_nKey);
}
