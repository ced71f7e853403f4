// SPDX-License-Identifier: Apache-2.0
// The indexed tabs of a style document: see internal/StyleTabs.h.
#include "internal/StyleTabs.h"

#include <algorithm>

namespace luxtune {
namespace {

// Positions lie below 2^62. The tabs found at the start are kSpacing apart, and a tab added
// after the last one goes kSpacing further.
constexpr int kOrderBits = 62;
constexpr uint64_t kEnd = uint64_t{1} << kOrderBits;
constexpr uint64_t kSpacing = uint64_t{1} << 32;

}  // namespace

struct StyleTabs::Tab {
    TiXmlElement* pElem;
    TabSet* pSameKey;  // the tabs with its key; null for a tab without one
    uint64_t nOrder;   // increasing in document order
    Tab* pPrev;
    Tab* pNext;
};

bool StyleTabs::ByOrder::operator()(const Tab* p_pA, const Tab* p_pB) const {
    return p_pA->nOrder < p_pB->nOrder;
}

StyleTabs::StyleTabs(TiXmlElement* p_pRoot) : m_pRoot(p_pRoot) {
    Tab* pLast = nullptr;
    uint64_t nOrder = 0;
    for (TiXmlElement* pElem = p_pRoot ? p_pRoot->FirstChildElement() : nullptr; pElem;
         pElem = pElem->NextSiblingElement()) {
        pLast = add(pElem, pLast, nOrder += kSpacing);
    }
}

StyleTabs::~StyleTabs() = default;

StyleTabs::Tab* StyleTabs::first(const char* p_szKey) const {
    auto it = m_mapByKey.find(p_szKey);
    return it == m_mapByKey.end() || it->second.empty() ? nullptr : *it->second.begin();
}

void StyleTabs::insertAfter(Tab* p_pTab, const TiXmlElement& p_objNew) {
    TiXmlNode* pCopy = m_pRoot->InsertAfterChild(p_pTab->pElem, p_objNew);
    if (!pCopy || !pCopy->ToElement()) return;
    if (gapAfter(p_pTab) < 2) makeRoomAfter(p_pTab);
    add(pCopy->ToElement(), p_pTab, p_pTab->nOrder + std::min(gapAfter(p_pTab) / 2, kSpacing));
}

void StyleTabs::remove(Tab* p_pTab) {
    if (p_pTab->pSameKey) p_pTab->pSameKey->erase(p_pTab);
    (p_pTab->pPrev ? p_pTab->pPrev->pNext : m_pHead) = p_pTab->pNext;
    if (p_pTab->pNext) p_pTab->pNext->pPrev = p_pTab->pPrev;
    m_pRoot->RemoveChild(p_pTab->pElem);
    p_pTab->pElem = nullptr;
    p_pTab->pPrev = p_pTab->pNext = nullptr;
    --m_nTabs;
}

// Links a tab for p_pElem after p_pAfter (first when null) and files it under its key.
StyleTabs::Tab* StyleTabs::add(TiXmlElement* p_pElem, Tab* p_pAfter, uint64_t p_nOrder) {
    Tab* pNext = p_pAfter ? p_pAfter->pNext : m_pHead;
    Tab& stTab = m_lstTabs.emplace_back(Tab{p_pElem, nullptr, p_nOrder, p_pAfter, pNext});
    (p_pAfter ? p_pAfter->pNext : m_pHead) = &stTab;
    if (pNext) pNext->pPrev = &stTab;
    ++m_nTabs;
    if (const char* szKey = p_pElem->Attribute("key")) {
        stTab.pSameKey = &m_mapByKey.try_emplace(szKey).first->second;
        stTab.pSameKey->insert(&stTab);
    }
    return &stTab;
}

uint64_t StyleTabs::gapAfter(const Tab* p_pTab) const {
    return (p_pTab->pNext ? p_pTab->pNext->nOrder : kEnd) - p_pTab->nOrder;
}

// Spreads out the tabs of the smallest aligned range of 2^i positions around p_pTab that holds
// few enough of them (at most 1.5^i, with room for one more): each insertion then moves only a
// few tabs on average, however often insertions hit the same place. The order stays as it
// was, so every set stays sorted.
void StyleTabs::makeRoomAfter(Tab* p_pTab) {
    constexpr double kDensity = 1.5;  // a range of 2^i positions may hold 1.5^i tabs
    double dMost = 1;
    for (int nBits = 1; nBits <= kOrderBits; ++nBits) {
        dMost *= kDensity;
        const uint64_t nSize = uint64_t{1} << nBits;
        const uint64_t nLow = p_pTab->nOrder & ~(nSize - 1);
        Tab* pFirst = p_pTab;
        while (pFirst->pPrev && pFirst->pPrev->nOrder >= nLow)
            pFirst = pFirst->pPrev;
        uint64_t nCount = 0;
        for (Tab* pTab = pFirst; pTab && pTab->nOrder - nLow < nSize; pTab = pTab->pNext)
            ++nCount;
        if (static_cast<double>(nCount + 1) > dMost || nSize / (nCount + 1) < 2) continue;
        const uint64_t nStep = nSize / (nCount + 1);
        uint64_t nOrder = nLow;
        for (Tab* pTab = pFirst; nCount > 0; --nCount, pTab = pTab->pNext, nOrder += nStep)
            pTab->nOrder = nOrder;
        return;
    }
}

}  // namespace luxtune
