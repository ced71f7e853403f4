// SPDX-License-Identifier: Apache-2.0
// The scheme arrays: one block of (nSchemeSum + 1) slices of m_nKeyValSum records, the last slice
// holding the factory values, and the work arrays of the same length. Allocated, sliced and freed
// here only.
#include <cstdlib>
#include <thread>

#include "ISensorController.h"
#include "internal/ControllerUnit.h"

namespace {

KeyVal* allocRecords(size_t p_nCount) {
    return static_cast<KeyVal*>(calloc(p_nCount == 0 ? 1 : p_nCount, sizeof(KeyVal)));
}

}  // namespace

// All or nothing: false (and no arrays) when memory runs out or the block would not fit.
bool ISensorController::allocSchemeArrays(u32 p_nSchemeSum, u32 p_nKeyValSum, bool p_bPublish) {
    releaseSchemeArrays();
    size_t nSlices = static_cast<size_t>(p_nSchemeSum) + 1;
    KeyVal* pBlock = nSlices * p_nKeyValSum / nSlices == p_nKeyValSum
                         ? allocRecords(nSlices * p_nKeyValSum)
                         : nullptr;
    m_ppUserKeyVal = static_cast<KeyVal**>(calloc(nSlices, sizeof(KeyVal*)));
    m_pstKeyValTmp = allocRecords(p_nKeyValSum);
    m_pLprKeyVal = allocRecords(p_nKeyValSum);
    if (!pBlock || !m_ppUserKeyVal || !m_pstKeyValTmp || !m_pLprKeyVal) {
        free(pBlock);
        releaseSchemeArrays();
        return false;
    }
    for (size_t s = 0; s < nSlices; ++s)
        m_ppUserKeyVal[s] = pBlock + s * p_nKeyValSum;
    m_stSysConf.nSchemeSum = p_nSchemeSum;
    m_nKeyValSum = p_nKeyValSum;
    m_pFctKeyVal = m_ppUserKeyVal[p_nSchemeSum];
    m_nArraySchemeSum.store(p_nSchemeSum);
    if (p_bPublish) publishArrays();
    return true;
}

// Lock-free callers on any thread may use the arrays from now on: everything written to them
// before is theirs to see.
void ISensorController::publishArrays() {
    if (m_ppUserKeyVal) m_bArraysLive.store(true);
}

void ISensorController::releaseSchemeArrays() {
    // Lock-free users of the arrays finish before the memory goes.
    m_bArraysLive.store(false);
    while (m_nArrayUsers.load() != 0)
        std::this_thread::yield();
    m_nArraySchemeSum.store(0);
    if (m_ppUserKeyVal) free(m_ppUserKeyVal[0]);
    free(m_ppUserKeyVal);
    free(m_pstKeyValTmp);
    free(m_pLprKeyVal);
    m_ppUserKeyVal = nullptr;
    m_pstKeyValTmp = nullptr;
    m_pLprKeyVal = nullptr;
    m_pFctKeyVal = nullptr;
}

// Frees the arrays and the table; uinit does this, the destructor catches a host that forgot.
void ISensorController::releaseArrays() {
    free(m_pKeyCmdMap);
    m_pKeyCmdMap = nullptr;
    releaseSchemeArrays();
}
