// SPDX-License-Identifier: Apache-2.0
// The tabs of a style document indexed by their "key", for the merge with a diversity document:
// each operation finds the first tab with its key without walking the tabs in front of it.
// Internal.
#pragma once

#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <set>
#include <string>

namespace luxtune {

// The root element's child elements in document order. While an index lives, every change to
// the tabs goes through it.
class StyleTabs {
  public:
    struct Tab;

    explicit StyleTabs(TiXmlElement* p_pRoot);
    ~StyleTabs();
    StyleTabs(const StyleTabs&) = delete;
    StyleTabs& operator=(const StyleTabs&) = delete;

    // True when there is no tab (or no root).
    bool empty() const { return m_nTabs == 0; }
    // The first tab in document order whose "key" equals p_szKey; null when there is none.
    Tab* first(const char* p_szKey) const;
    // Inserts a copy of p_objNew directly after p_pTab.
    void insertAfter(Tab* p_pTab, const TiXmlElement& p_objNew);
    // Removes p_pTab from the document, which destroys it.
    void remove(Tab* p_pTab);

  private:
    struct ByOrder {
        bool operator()(const Tab* p_pA, const Tab* p_pB) const;
    };
    using TabSet = std::set<Tab*, ByOrder>;

    Tab* add(TiXmlElement* p_pElem, Tab* p_pAfter, uint64_t p_nOrder);
    uint64_t gapAfter(const Tab* p_pTab) const;
    void makeRoomAfter(Tab* p_pTab);

    TiXmlElement* m_pRoot;
    std::list<Tab> m_lstTabs;  // stable addresses; a removed tab stays here, unlinked
    std::map<std::string, TabSet, std::less<>> m_mapByKey;
    Tab* m_pHead = nullptr;
    size_t m_nTabs = 0;
};

}  // namespace luxtune
