// SPDX-License-Identifier: Apache-2.0
// Batch application: the one road by which key values reach the ISP and the video module, with
// the rules that belong to particular keys.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "ISensorController.h"
#include "internal/ControllerUnit.h"
#include "internal/IspQuery.h"
#include "internal/KeyTraits.h"

using luxtune::report::assertFailed;

namespace {

// KEY_LIGHT_TYPE 2 makes the intelligent key of each light pair live, any other value the primary.
constexpr u32 kLightTypeIntelligent = 2;
constexpr u32 kIrPowerLimit = 100;

// A manual infrared strength as the power limit counts it, wide enough to add two without wrap.
constexpr uint64_t strengthOf(u32 p_nValue) {
    return p_nValue == kUnread ? 0 : p_nValue;
}
constexpr int kTraceRed = 31;  // the colour of a key's set trace

// The table's key name as a terminated text (a 32-character name has no zero of its own).
struct KeyName {
    explicit KeyName(const keycmd& p_row) {
        memcpy(sz, p_row.szKeyName, SNS_KEY_NAME_LEN);
        sz[SNS_KEY_NAME_LEN] = '\0';
    }
    char sz[SNS_KEY_NAME_LEN + 1];
};

}  // namespace

int ISensorController::setParameter(int p_nKey, int p_nVal, bool p_bUpdateCache) {
    ZqMutexManager objGuard(m_objMutex, __FILE__, __LINE__);
    luxtune::report::debug(SNS_HERE, "p_Parameters22222222222(%d, %d)\n", p_nKey, p_nVal);
    KeyVal stRecord = {static_cast<u32>(p_nKey), static_cast<u32>(p_nVal)};
    return setParameters(&stRecord, 1, p_bUpdateCache);
}

int ISensorController::setParameters(KeyVal* p_pKeyval, u32 p_nCount, bool p_bUpdateCache) {
    std::lock_guard<std::recursive_mutex> objSchemes(m_objSchemeLock);
    if (!m_pKeyCmdMap && p_nCount > 0)
        return -1;  // before init or after uinit: nothing to apply with
    const Site site = SNS_SITE;
    // One hold on the arrays for the whole batch, not one per record: they can only go under
    // the scheme lock, which the batch holds.
    ArrayUse objArrays(*this);
    for (u32 i = 0; i < p_nCount; ++i) {
        int nRet = applyRecord(site, objArrays, p_pKeyval, i, p_bUpdateCache);
        if (nRet != SNS_SUCCESS) return nRet;
    }
    printf("\n");
    return SNS_SUCCESS;
}

// The array may be a scheme's own, which the cache members read and write without a lock: the
// record is taken and given back as whole words, and a handler's rewrite of the value reaches
// the array as soon as the handler returns.
int ISensorController::applyRecord(const Site& p_site, const ArrayUse& p_objArrays,
                                   KeyVal* p_pKeyval, u32 p_nIndex, bool p_bUpdateCache) {
    KeyVal stRec = loadRecord(p_pKeyval[p_nIndex]);
    if (p_bUpdateCache && sameAsCache(p_objArrays, stRec)) return SNS_SUCCESS;
    if (!luxtune::hasTrait(stRec.key, luxtune::kCacheOnly)) {
        bool bCache = true;
        u32 nGiven = stRec.value;
        int nRet = routeRecord(p_site, stRec, p_nIndex, bCache);
        if (stRec.value != nGiven) storeWord(p_pKeyval[p_nIndex].value, stRec.value);
        if (nRet != SNS_SUCCESS) return nRet;
        if (!bCache) return SNS_SUCCESS;
    }
    if (p_bUpdateCache) cacheRecord(p_site, stRec, p_nIndex);
    return SNS_SUCCESS;
}

// Applies one record by the rules of its key. p_bCache comes back false when the record is
// skipped entirely (the key of a light pair that is not live).
int ISensorController::routeRecord(const Site& p_site, KeyVal& p_stRec, u32 p_nIndex,
                                   bool& p_bCache) {
    u32 nKey = p_stRec.key;
    if (nKey == KEY_SCHEME_MODE) {
        applySchemeMode(p_stRec.value);
        return SNS_SUCCESS;
    }
    if (m_bThermalChannel && redirectThermal(p_stRec)) return SNS_SUCCESS;

    bool bApply = true;
    u32 nCurScheme = m_nCurScheme.load();
    if (m_bSchemeByDN.load() && luxtune::hasTrait(nKey, luxtune::kDayNightShared)) {
        // Scheme 0 owns these keys; what it applies, scheme 1 gets as well.
        if (nCurScheme != 0) {
            bApply = false;
        } else {
            setKeyValToCache(1, nKey, p_stRec.value, true);
        }
    }
    u32 nLightType = cachedOr(KEY_LIGHT_TYPE, 0);
    if (m_bisLimitedIrPower && luxtune::hasTrait(nKey, luxtune::kIrLimit) &&
        exceedsIrPower(p_site, nKey, p_stRec.value)) {
        return -static_cast<int>(nKey);
    }
    u32 nApplyKey = nKey;
    if (u32 nPartner = luxtune::lightPartnerOf(nKey)) {
        bool bIntelligent = luxtune::hasTrait(nKey, luxtune::kLightIntelligent);
        if (bIntelligent != (nLightType == kLightTypeIntelligent)) {
            p_bCache = false;
            return SNS_SUCCESS;
        }
        // Both keys of a pair hold the live value; the primary's row applies it.
        setKeyValToCache(nCurScheme, nPartner, p_stRec.value, true);
        if (bIntelligent) nApplyKey = nPartner;
    }
    return bApply ? dispatchRecord(p_site, p_stRec, p_nIndex, nApplyKey) : SNS_SUCCESS;
}

void ISensorController::applySchemeMode(u32 p_nValue) {
    if (m_nCurScheme.load() != 0) return;
    u32 nSpread = 0;
    if (p_nValue == 1) {
        nSpread = 1;
    } else if (p_nValue == 2) {
        nSpread = 2;
    }
    m_bSchemeByTime.store(nSpread == 1);
    m_bSchemeByDN.store(nSpread == 2);
    for (u32 s = 1; s < m_stSysConf.nSchemeSum; ++s)
        setKeyValToCache(s, KEY_SCHEME_MODE, nSpread, true);
}

bool ISensorController::redirectThermal(KeyVal& p_stRec) {
    switch (p_stRec.key) {
        case KEY_MIRROR:
            doMirror(KEY_MIRROR, IA_CMD_OPT_SET, &p_stRec.value);
            return true;
        case KEY_ANTI_SHAKE_SWITCH:
            doDIS(KEY_ANTI_SHAKE_SWITCH, IA_CMD_OPT_SET, &p_stRec.value);
            return true;
        case KEY_NONE_COLOR_MODE:
        case KEY_TEMPERATURE_STRIP_SWITCH:
            notifyToVideo(static_cast<int>(p_stRec.key), static_cast<int>(p_stRec.value));
            return true;
        default:
            return false;
    }
}

// The manual near and far infrared strengths together must not pass the power limit. The sum
// is taken without wrap, so a huge strength never slips past it (a strength above the limit is
// refused on its own). The "not read" mark (-1) is no strength and counts as 0, on either side:
// a scheme that holds it must still be switched into. A partner that cannot be read counts as 0
// as well.
bool ISensorController::exceedsIrPower(const Site& p_site, u32 p_nKey, u32 p_nValue) {
    bool bNear = p_nKey == KEY_IR_MANUAL_STRG_NEAR;
    u32 nOther = bNear ? KEY_IR_MANUAL_STRG_FAR : KEY_IR_MANUAL_STRG_NEAR;
    u32 nPartner = kUnread;  // the scheme's value, when it holds the key
    if (getKeyValFromCache(m_nCurScheme.load(), nOther, nPartner) < 0) {
        int nVal = -1;
        if (doIaCmd(nOther, IA_CMD_OPT_GET, &nVal) == SNS_SUCCESS) {  // both rows send their id
            puts(bNear ? "### KEY_IR_MANUAL_STRG_FAR doIaCmd sucess"
                       : "### KEY_IR_MANUAL_STRG_NEAR doIaCmd sucess");
            nPartner = static_cast<u32>(nVal);
        } else {
            assertFailed(SNS_AT(p_site), "SNS_SUCCESS == doIaCmd(nOtherKey, IA_CMD_OPT_GET, &nVal)",
                         "get key(%d) val from 2a err", nVal);
            puts(bNear ? "### KEY_IR_MANUAL_STRG_FAR doIaCmd error"
                       : "### KEY_IR_MANUAL_STRG_NEAR doIaCmd error");
        }
    }
    return strengthOf(nPartner) + strengthOf(p_nValue) > kIrPowerLimit;
}

int ISensorController::dispatchRecord(const Site& p_site, KeyVal& stRec, u32 p_nIndex, u32 p_nKey) {
    keycmd stKeyCmdTmp;
    if (findFromKeyCmdMap(m_pKeyCmdMap, p_nKey, stKeyCmdTmp) == -1) {
        assertFailed(SNS_AT(p_site), "-1 != findFromKeyCmdMap(m_pKeyCmdMap, nKey, stKeyCmdTmp)",
                     "p_pKeyval[%u].key(%u)", p_nIndex, p_nKey);
        luxtune::report::trace(32, "not find (%d) \n", static_cast<int>(p_nKey));
        // The ISP gets the key id as its command, unless that command carries a record: the
        // key's one value word must not be read or written as one.
        if (!luxtune::carriesValueWord(p_nKey, IA_CMD_OPT_SET)) return -static_cast<int>(p_nKey);
        fillFallbackRow(p_nKey, stKeyCmdTmp);
    }
    KeyName name(stKeyCmdTmp);
    luxtune::report::trace(
        kTraceRed,
        "====================== set %s (%d,%d) func:%s ia_cmd:%d =====================\n", name.sz,
        static_cast<int>(stKeyCmdTmp.nKey), static_cast<int>(stRec.value),
        stKeyCmdTmp.szHandlerName, static_cast<int>(stKeyCmdTmp.nCmd));
    int nRet = (this->*stKeyCmdTmp.pfnHandler)(stKeyCmdTmp.nCmd, IA_CMD_OPT_SET, &stRec.value);
    if (nRet == SNS_SUCCESS) return SNS_SUCCESS;
    if (nRet == -1 || nRet == -4 || nRet == -5) {
        luxtune::report::error(SNS_AT(p_site),
                               "set %s (%d,%d) func:%s ia_cmd:%d ~~~failed ia_ret=%d\n", name.sz,
                               static_cast<int>(stKeyCmdTmp.nKey), static_cast<int>(stRec.value),
                               stKeyCmdTmp.szHandlerName, static_cast<int>(stKeyCmdTmp.nCmd), nRet);
    }
    return -static_cast<int>(stKeyCmdTmp.nKey);
}

void ISensorController::fillFallbackRow(u32 p_nKey, keycmd& p_stRow) {
    p_stRow.nKey = p_nKey;
    p_stRow.nCmd = p_nKey;
    p_stRow.pfnHandler = &ISensorController::doIaCmd;
    memset(p_stRow.szKeyName, 0, sizeof p_stRow.szKeyName);
    strcpy(p_stRow.szKeyName, "unknow key");
    snprintf(p_stRow.szHandlerName, sizeof p_stRow.szHandlerName, "ISensorController::doIaCmd");
}

void ISensorController::cacheRecord(const Site& p_site, const KeyVal& stRec, u32 p_nIndex) {
    u32 nCurScheme = m_nCurScheme.load();
    // The factory scheme refuses the write (-2) without a word.
    if (setKeyValToCache(nCurScheme, stRec.key, stRec.value, false) == -1) {
        luxtune::report::debug(SNS_AT(p_site),
                               "SET_KEY_VAL FAILED, m_nCurScheme(%d), p_pKeyval[%d].key(%d), "
                               "p_pKeyval[%d].value(%d),  maybe jixin\n",
                               static_cast<int>(nCurScheme), static_cast<int>(p_nIndex),
                               static_cast<int>(stRec.key), static_cast<int>(p_nIndex),
                               static_cast<int>(stRec.value));
    }
}
