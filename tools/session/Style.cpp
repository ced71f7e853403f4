// SPDX-License-Identifier: Apache-2.0
#include "session/Style.h"

#include <tinyxml.h>

namespace {

// Builds one setting from an element's attributes; the id comes already parsed from collect.
StyleSetting readSetting(const TiXmlElement& p_objItem, int p_nId) {
    StyleSetting stSetting;
    stSetting.nId = static_cast<u32>(p_nId);
    if (const char* szType = p_objItem.Attribute("type")) stSetting.strType = szType;
    if (const char* szLabel = p_objItem.Attribute("label")) stSetting.strLabel = szLabel;
    // A missing or non-integer "value" leaves bHasValue false and nValue 0.
    stSetting.bHasValue = p_objItem.QueryIntAttribute("value", &stSetting.nValue) == TIXML_SUCCESS;
    // A range needs both bounds as integers; if "min" parses but "max" does not, nMin is written
    // yet bHasRange stays false.
    stSetting.bHasRange = p_objItem.QueryIntAttribute("min", &stSetting.nMin) == TIXML_SUCCESS &&
                          p_objItem.QueryIntAttribute("max", &stSetting.nMax) == TIXML_SUCCESS;
    // Every child element is a candidate option; those without an integer "index" are skipped.
    for (const TiXmlElement* pOption = p_objItem.FirstChildElement(); pOption;
         pOption = pOption->NextSiblingElement()) {
        MenuEntry stEntry;
        if (pOption->QueryIntAttribute("index", &stEntry.value) != TIXML_SUCCESS) continue;
        if (const char* szLabel = pOption->Attribute("label")) stEntry.label = szLabel;
        stSetting.vecOptions.push_back(stEntry);
    }
    return stSetting;
}

// An element with an id is a setting, and its children are not searched further; an element
// without one is only a container, and the walk goes into it. For a repeated id, emplace keeps the
// first one found.
void collect(const TiXmlElement* p_pElement, StyleSettings& p_mapSettings) {
    for (; p_pElement; p_pElement = p_pElement->NextSiblingElement()) {
        int nId = 0;
        if (p_pElement->QueryIntAttribute("id", &nId) == TIXML_SUCCESS) {
            p_mapSettings.emplace(static_cast<u32>(nId), readSetting(*p_pElement, nId));
        } else {
            collect(p_pElement->FirstChildElement(), p_mapSettings);
        }
    }
}

}  // namespace

StyleSettings parseStyle(const std::string& p_strText) {
    TiXmlDocument objDoc;
    objDoc.Parse(p_strText.c_str(), nullptr, TIXML_ENCODING_UTF8);
    StyleSettings mapSettings;
    // A parse error gives an empty map.
    if (!objDoc.Error()) collect(objDoc.FirstChildElement(), mapSettings);
    return mapSettings;
}
