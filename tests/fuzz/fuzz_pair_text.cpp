// SPDX-License-Identifier: Apache-2.0
// The pair-text scanner on its own, and the decode built on it. Input: one byte, the number of
// groups after which the visitor stops the scan (0: never), then the text.
//
// The scan's groups must be the decode's records in the same order, every place it reports must
// lie inside the text, and a stopped scan reports nothing more.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "PairText.h"
#include "SensorKeyVal.h"

namespace {

class CheckingVisitor : public luxtune::PairTextVisitor {
  public:
    CheckingVisitor(size_t p_nTextSize, size_t p_nStopAfter)
        : m_nSize(p_nTextSize), m_nStopAfter(p_nStopAfter) {}

    bool group(const luxtune::PairGroup& p_stGroup) override {
        FUZZ_CHECK(!m_bStopped);
        FUZZ_CHECK(p_stGroup.nLength > 0 && p_stGroup.nAt + p_stGroup.nLength <= m_nSize);
        FUZZ_CHECK(p_stGroup.nReadAt <= p_stGroup.nReadEnd && p_stGroup.nReadEnd <= m_nSize);
        if (p_stGroup.eForm != luxtune::PairGroupForm::kClosed) FUZZ_CHECK(p_stGroup.nLength == 1);
        m_vecRecords.push_back(p_stGroup.stRecord);
        m_bStopped = m_nStopAfter != 0 && m_vecRecords.size() >= m_nStopAfter;
        return !m_bStopped;
    }

    void skipped(const luxtune::PairSkip& p_stSkip) override {
        FUZZ_CHECK(!m_bStopped);
        FUZZ_CHECK(p_stSkip.nLength > 0 && p_stSkip.nAt + p_stSkip.nLength <= m_nSize);
    }

    const std::vector<KeyVal>& records() const { return m_vecRecords; }

  private:
    size_t m_nSize;
    size_t m_nStopAfter;
    bool m_bStopped = false;
    std::vector<KeyVal> m_vecRecords;
};

bool sameRecords(const KeyVal* p_pA, const KeyVal* p_pB, size_t p_nCount) {
    for (size_t i = 0; i < p_nCount; ++i) {
        if (p_pA[i].key != p_pB[i].key || p_pA[i].value != p_pB[i].value) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pData, size_t p_nSize) {
    fuzz::beginInput(false);
    fuzz::ByteReader objIn(p_pData, p_nSize);
    size_t nStopAfter = objIn.byte();
    const std::string strText = objIn.rest();

    CheckingVisitor objAll(strText.size(), 0);
    luxtune::scanPairText(strText, objAll);
    const std::vector<KeyVal>& vecScan = objAll.records();

    // Room for exactly the scan's records: the decode must fit and agree record by record.
    std::vector<KeyVal> vecDecoded(vecScan.size());
    unsigned int nCount = 0;
    FUZZ_CHECK(keyval_str2st(strText, vecDecoded.data(), &nCount,
                             static_cast<unsigned int>(vecDecoded.size())));
    FUZZ_CHECK(nCount == vecScan.size());
    FUZZ_CHECK(sameRecords(vecDecoded.data(), vecScan.data(), nCount));

    // One record less does not fit, and the count then says nothing was stored.
    if (!vecScan.empty()) {
        unsigned int nShort = 99;
        FUZZ_CHECK(!keyval_str2st(strText, vecDecoded.data(), &nShort, nCount - 1));
        FUZZ_CHECK(nShort == 0);
    }

    CheckingVisitor objStopped(strText.size(), nStopAfter);
    luxtune::scanPairText(strText, objStopped);
    size_t nExpected = nStopAfter == 0 ? vecScan.size() : std::min(nStopAfter, vecScan.size());
    FUZZ_CHECK(objStopped.records().size() == nExpected);
    FUZZ_CHECK(sameRecords(objStopped.records().data(), vecScan.data(), nExpected));
    return 0;
}
