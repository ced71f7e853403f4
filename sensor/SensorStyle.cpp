// SPDX-License-Identifier: Apache-2.0
// Source unit "SensorFile", style part: the detail-field readers, the merge of the style with
// its diversity document, the dynamic style and the factory values.
#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "SensorFile.h"
#include "SensorKeys.h"
#include "SensorStyle.h"
#include "ZqFramework.h"
#include "internal/AtomicFile.h"
#include "internal/DevicePaths.h"
#include "internal/IspQuery.h"
#include "internal/KeyTraits.h"
#include "internal/Report.h"
#include "internal/StyleTabs.h"
#include "internal/XmlText.h"
#include "sensor.h"

using luxtune::report::check;

namespace {

constexpr const char* kSrcUnit = "SensorFile";
using luxtune::report::Site;

// The dynamic style's reports name getDnaStyle, also when getFctData builds it.
constexpr Site kDnaStyleSite{kSrcUnit, "getDnaStyle",
                             "int getDnaStyle(int, const char*, std::string&, bool, bool)"};
constexpr size_t kDetailValueMax = 9;  // the readers' buffers hold 10 bytes with the terminator
constexpr size_t kCompareChars = 5;
constexpr int kInfoLevel = 6;             // info reports are shown above this level
constexpr u32 kNoRoomLimit = 0xFFFFFFFF;  // the caller's array holds every record    // diversity
                                          // conditions compare the first five characters

// Walks p_pStart, its descendants and its following siblings depth first in document order. A
// matching element (an "id" equal to p_nId) goes to p_fnMatch and its own descendants are not
// searched; a non-zero answer of p_fnMatch ends the walk with that value.
template <typename F>
int walkMatches(TiXmlElement* p_pStart, int p_nId, F p_fnMatch) {
    for (TiXmlElement* pElem = p_pStart; pElem; pElem = pElem->NextSiblingElement()) {
        const char* szId = pElem->Attribute("id");
        int nRet = (szId && atoi(szId) == p_nId)
                       ? p_fnMatch(pElem)
                       : walkMatches(pElem->FirstChildElement(), p_nId, p_fnMatch);
        if (nRet != 0) return nRet;
    }
    return 0;
}

bool listHolds(const ia_dynamic_params_attr_st* p_pParam, int p_nValue) {
    int nCount = p_pParam->items_cnt < 0 ? 0 : std::min(p_pParam->items_cnt, IA_DNA_ITEM_MAX);
    for (int i = 0; i < nCount; ++i) {
        if (p_pParam->item[i] == p_nValue) return true;
    }
    return false;
}

// A condition block is selected by its first attribute whose detail field matches one of the
// attribute's comma-separated values (or the whole value) in the first five characters.
const TiXmlAttribute* selectingAttribute(const Site& p_site, const TiXmlElement* p_pBlock,
                                         const char* p_szDetail) {
    for (const TiXmlAttribute* pAttr = p_pBlock->FirstAttribute(); pAttr; pAttr = pAttr->Next()) {
        luxtune::report::debug(SNS_AT(p_site), "modi_attr->Name()(%s), modi_attr->Value()(%s)\n",
                               pAttr->Name(), pAttr->Value());
        char nVal[10] = {0};
        if (getDetailFieldToStr(p_szDetail, pAttr->Name(), nVal) != 0) continue;
        std::vector<std::string> vecPieces;
        StringHandler::split(pAttr->Value(), vecPieces, ",");
        vecPieces.push_back(pAttr->Value());
        for (const std::string& strPiece : vecPieces) {
            if (strncmp(nVal, strPiece.c_str(), kCompareChars) == 0) return pAttr;
        }
        luxtune::report::debug(SNS_AT(p_site),
                               "modi_attr->Name()(%s), modi_attr->Value()(%s) nVal(%s)\n",
                               pAttr->Name(), pAttr->Value(), nVal);
    }
    return nullptr;
}

// What an operation does to its target tab: "Modify" puts a copy of the new tab in its place,
// "AddAfter" adds one after it, "Delete" removes it. Without a new tab the first two do nothing.
enum class TabEdit { kNone, kReplace, kAddAfter, kRemove };

TabEdit tabEdit(const char* p_szOperation, const TiXmlElement* p_pNewTab) {
    bool bModify = strcmp(p_szOperation, "Modify") == 0;
    if (bModify || strcmp(p_szOperation, "AddAfter") == 0) {
        if (!p_pNewTab) return TabEdit::kNone;
        return bModify ? TabEdit::kReplace : TabEdit::kAddAfter;
    }
    return strcmp(p_szOperation, "Delete") == 0 ? TabEdit::kRemove : TabEdit::kNone;
}

// updateStyleTab on the merge's index of the tabs, which finds the target by its key at once.
int updateStyleTab(luxtune::StyleTabs& p_objTabs, const char* p_szOperation, const char* p_szTabKey,
                   const TiXmlElement* p_pNewTab) {
    if (!check(!p_objTabs.empty(), SNS_HERE,
               "NULL != (tab_node = doc_style->RootElement()->FirstChildElement())"))
        return 0;
    if (!p_szOperation || !p_szTabKey) return 0;
    luxtune::StyleTabs::Tab* pTarget = p_objTabs.first(p_szTabKey);
    if (!pTarget) return 0;
    switch (tabEdit(p_szOperation, p_pNewTab)) {
        case TabEdit::kReplace:
            p_objTabs.insertAfter(pTarget, *p_pNewTab);
            p_objTabs.remove(pTarget);
            break;
        case TabEdit::kAddAfter:
            p_objTabs.insertAfter(pTarget, *p_pNewTab);
            break;
        case TabEdit::kRemove:
            p_objTabs.remove(pTarget);
            break;
        case TabEdit::kNone:
            break;
    }
    return 0;
}

void applyBlock(const Site& p_site, luxtune::StyleTabs& p_objTabs, const TiXmlElement* p_pBlock,
                const TiXmlAttribute* p_pAttr) {
    const TiXmlElement* node_second = p_pBlock->FirstChildElement();
    if (!check(node_second != nullptr, SNS_AT(p_site),
               "NULL != (node_second = node_first->FirstChildElement())"))
        return;
    for (; node_second; node_second = node_second->NextSiblingElement()) {
        luxtune::report::debug(SNS_AT(p_site), "modi_attr->Name()(%s), modi_attr->Value()(%s)\n",
                               p_pAttr->Name(), p_pAttr->Value());
        updateStyleTab(p_objTabs, node_second->Value(), node_second->Attribute("tab_key"),
                       node_second->FirstChildElement());
        luxtune::report::debug(SNS_AT(p_site), "modi_attr->Name()(%s), modi_attr->Value()(%s)\n",
                               p_pAttr->Name(), p_pAttr->Value());
    }
}

// TinyXML's saved form of a document (what SaveFile would write), as a text.
std::string savedForm(const TiXmlDocument& p_objDoc) {
    char* szBuf = nullptr;
    size_t nLen = 0;
    FILE* pStream = open_memstream(&szBuf, &nLen);
    if (!pStream) return luxtune::getXmlString(p_objDoc);
    p_objDoc.SaveFile(pStream);
    fclose(pStream);
    std::string strText(szBuf, nLen);
    free(szBuf);
    return strText;
}

// Writes the merged document and reads it back into *p_pszStyle. The file is replaced whole,
// never written through a link at its name. When it cannot be written or read back, or holds
// an older merge, the style is the merged text itself: the file is only its copy.
void storeMerged(const Site& p_site, int p_nChannelID, TiXmlDocument& p_objStyle,
                 char** p_pszStyle) {
    std::string strName = luxtune::paths::mergedStyleFile(p_nChannelID);
    char* filename = &strName[0];
    std::string strMerged = savedForm(p_objStyle);
    luxtune::removeLeftoverTemp(filename);  // only this channel's start writes its merged style
    saveToFile(filename, &strMerged[0], static_cast<INT64>(strMerged.size()));
    if (luxtune::report::above(kInfoLevel)) {
        luxtune::report::info(SNS_AT(p_site), "%s\n", luxtune::getXmlString(p_objStyle).c_str());
    }
    INT64 file_len = getFileLen(filename);
    if (file_len < 0 || static_cast<size_t>(file_len) > luxtune::kXmlMaxBytes) file_len = 0;
    size_t nRoom = std::max(static_cast<size_t>(file_len), strMerged.size()) + 1;
    char* szNew = static_cast<char*>(realloc(*p_pszStyle, nRoom));
    if (!szNew) {
        if (*p_pszStyle) **p_pszStyle = '\0';
        return;
    }
    *p_pszStyle = szNew;
    memset(*p_pszStyle, 0, nRoom);
    check(loadFromFile(filename, *p_pszStyle, file_len) > 0, SNS_AT(p_site),
          "loadFromFile(filename, *ui_style, file_len) > 0");
    if (strMerged != *p_pszStyle) memcpy(*p_pszStyle, strMerged.c_str(), strMerged.size() + 1);
}

// Removes the last element with the id, if any.
void removeLastById(TiXmlElement* p_pRoot, int p_nId) {
    TiXmlElement* pNode = nullptr;
    getNodebyCmdId(p_pRoot, p_nId, pNode);
    DeleteNode(p_pRoot, pNode);
}

// For the shutters and the focus near limit a value in the style that the ISP permits wins over
// the ISP's default; KEY_MAX_SHUTTER from 200 up carries the style's own choices.
void styleValueWins(TiXmlElement* p_pRoot, int p_nIndex, int p_nCmd,
                    ia_dynamic_params_attr_st& p_stParam) {
    int nVal = 0;
    getDnaValbyCmdId(p_pRoot, p_nCmd, nVal);
    if (nVal == luxtune::kStyleKeepsIspDefault) return;
    printf("dnaCmdList.cmd_list[%d] = dnaParamList.items_cnt(%d)\n", p_nIndex, p_stParam.items_cnt);
    for (int j = 0; j < p_stParam.items_cnt; ++j) {
        printf(" dnaParamList.item[%d] = %d nVal = %d \n", j, p_stParam.item[j], nVal);
        if (p_stParam.item[j] == nVal) {
            p_stParam.default_val = nVal;
            break;
        }
    }
    if (nVal >= luxtune::kStyleChoicesFrom && p_nCmd == static_cast<int>(KEY_MAX_SHUTTER)) {
        doCustomizeStyle(p_pRoot, p_nCmd, &p_stParam);
        p_stParam.default_val = nVal - luxtune::kStyleChoicesFrom;
    }
}

void adaptToIsp(const Site& p_site, int p_channelID, TiXmlElement* p_pRoot, int p_nIndex,
                int p_nCmd) {
    luxtune::report::debug(SNS_AT(p_site), "dnaCmdList.cmd_list[%d] = cmd(%d)\n", p_nIndex, p_nCmd);
    ia_dynamic_params_attr_st dnaParamList;
    memset(&dnaParamList, 0, sizeof dnaParamList);
    check(ia_ioctrl_v2(luxtune::ispChannelOf(p_channelID), static_cast<ia_cmd_e>(p_nCmd),
                       IA_CMD_OPT_GET_PARAM_RNAGE, &dnaParamList) == SNS_SUCCESS,
          SNS_AT(p_site),
          "SNS_SUCCESS == ia_ioctrl_v2(p_channelID-1, (ia_cmd_e)dnaCmdList.cmd_list[i], "
          "IA_CMD_OPT_GET_PARAM_RNAGE, (void*)(&dnaParamList))");
    luxtune::clampItems(dnaParamList);  // room for 64 items, whatever count the ISP claims
    if (luxtune::hasTrait(static_cast<u32>(p_nCmd), luxtune::kStyleValue))
        styleValueWins(p_pRoot, p_nIndex, p_nCmd, dnaParamList);
    check(doDnaStyle(p_pRoot, p_nCmd, &dnaParamList) == SNS_SUCCESS, SNS_AT(p_site),
          "SNS_SUCCESS == doDnaStyle(objStyleXmlDoc.RootElement(), "
          "dnaCmdList.cmd_list[i], &dnaParamList)");
}

}  // namespace

int getDetailFieldToStr(const char* p_szDetail, const char* p_szName, char* p_szValue) {
    if (!p_szDetail || !p_szName || !p_szValue) return -1;
    const char* szField = strstr(p_szDetail, p_szName);
    if (!szField) return -1;
    const char* szEq = strchr(szField, '=');
    if (!szEq) return -1;
    const char* szClose = strchr(szEq, ')');
    if (!szClose) return -1;
    size_t nLen = static_cast<size_t>(szClose - szEq - 1);
    if (nLen > kDetailValueMax) nLen = kDetailValueMax;  // longer values are cut to the buffer
    memcpy(p_szValue, szEq + 1, nLen);
    p_szValue[nLen] = '\0';
    return 0;
}

int getDetailFieldTou32(const char* p_szDetail, const char* p_szName, u32* p_pnValue) {
    char szValue[10] = {0};
    if (!p_pnValue || getDetailFieldToStr(p_szDetail, p_szName, szValue) != 0) return -1;
    *p_pnValue = static_cast<u32>(atoi(szValue));
    return 0;
}

int updateStyleTab(TiXmlDocument* doc_style, const char* p_szOperation, const char* p_szTabKey,
                   const TiXmlElement* p_pNewTab) {
    TiXmlElement* pRoot = doc_style ? doc_style->RootElement() : nullptr;
    TiXmlElement* tab_node = pRoot ? pRoot->FirstChildElement() : nullptr;
    if (!check(tab_node != nullptr, SNS_HERE,
               "NULL != (tab_node = doc_style->RootElement()->FirstChildElement())"))
        return 0;
    if (!p_szOperation || !p_szTabKey) return 0;
    for (; tab_node; tab_node = tab_node->NextSiblingElement()) {
        const char* szKey = tab_node->Attribute("key");
        if (szKey && strcmp(szKey, p_szTabKey) == 0) break;
    }
    if (!tab_node) return 0;
    TabEdit eEdit = tabEdit(p_szOperation, p_pNewTab);
    if (eEdit == TabEdit::kReplace || eEdit == TabEdit::kAddAfter)
        pRoot->InsertAfterChild(tab_node, *p_pNewTab);
    if (eEdit == TabEdit::kReplace || eEdit == TabEdit::kRemove) pRoot->RemoveChild(tab_node);
    return 0;
}

int mergeStyle(int p_nChannelID, ModuleConfig* p_pModuleConfig, char** ui_style,
               char* ui_styleDiversity) {
    TiXmlDocument doc_style;
    check(ui_style && luxtune::xmlLoadMem(doc_style, *ui_style, TIXML_ENCODING_UTF8), SNS_HERE,
          "doc_style.LoadMem(*ui_style, TIXML_ENCODING_UTF8)");
    TiXmlDocument doc_style_div;
    check(luxtune::xmlLoadMem(doc_style_div, ui_styleDiversity, TIXML_ENCODING_UTF8), SNS_HERE,
          "doc_style_div.LoadMem(ui_styleDiversity, TIXML_ENCODING_UTF8)");
    const TiXmlElement* node_first = doc_style_div.RootElement();
    check(node_first != nullptr, SNS_HERE, "NULL != (node_first = doc_style_div.RootElement())");
    const char* szDetail = p_pModuleConfig ? p_pModuleConfig->szDetail : "";
    // Every block is examined; the operations of all selected blocks apply in turn.
    luxtune::StyleTabs objTabs(doc_style.RootElement());
    const Site site = SNS_SITE;
    for (; node_first; node_first = node_first->NextSiblingElement()) {
        const TiXmlAttribute* pAttr = selectingAttribute(site, node_first, szDetail);
        if (pAttr) applyBlock(site, objTabs, node_first, pAttr);
    }
    if (ui_style) storeMerged(site, p_nChannelID, doc_style, ui_style);
    return SNS_SUCCESS;
}

int getDnaValbyCmdId(TiXmlElement* p_pStart, int p_nId, int& p_nValue) {
    walkMatches(p_pStart, p_nId, [&](TiXmlElement* p_pElem) {
        const char* szValue = p_pElem->Attribute("value");
        if (szValue) p_nValue = atoi(szValue);
        return 0;
    });
    return 0;
}

int getNodebyCmdId(TiXmlElement* p_pStart, int p_nId, TiXmlElement*& p_pNode) {
    walkMatches(p_pStart, p_nId, [&](TiXmlElement* p_pElem) {
        p_pNode = p_pElem;
        return 0;
    });
    return 0;
}

int ModifyNodebyCmdId(TiXmlElement* p_pStart, int p_nId) {
    walkMatches(p_pStart, p_nId, [&](TiXmlElement* p_pElem) {
        // HLC and BLC exclude each other in the UI.
        if (p_nId == KEY_HLC_SWITCH) p_pElem->SetAttribute("enable_list", "128");
        if (p_nId == KEY_BLC_SWITCH) p_pElem->SetAttribute("enable_list", "112");
        return 0;
    });
    return 0;
}

int DeleteNode(TiXmlElement* p_pRoot, TiXmlElement* p_pNode) {
    if (!p_pRoot || !p_pNode) return -1;
    TiXmlNode* pParent = p_pNode->Parent();
    if (pParent && pParent->ToElement()) pParent->RemoveChild(p_pNode);
    return 0;
}

int doCustomizeStyle(TiXmlElement* p_pStart, int p_nCmd, ia_dynamic_params_attr_st* p_pParam) {
    walkMatches(p_pStart, p_nCmd, [&](TiXmlElement* p_pElem) {
        int nCount = 0;
        for (const TiXmlElement* pChoice = p_pElem->FirstChildElement();
             pChoice && nCount < IA_DNA_ITEM_MAX; pChoice = pChoice->NextSiblingElement()) {
            const char* szIndex = pChoice->Attribute("index");
            if (szIndex) p_pParam->item[nCount++] = atoi(szIndex);
        }
        p_pParam->items_cnt = nCount;
        if (nCount > 0) {
            p_pParam->min_val = p_pParam->item[0];
            p_pParam->max_val = p_pParam->item[nCount - 1];
        }
        return 0;
    });
    return 0;
}

int doDnaStyle(TiXmlElement* p_pStart, int p_nCmd, const ia_dynamic_params_attr_st* p_pParam) {
    const Site site = SNS_SITE;
    return walkMatches(p_pStart, p_nCmd, [&](TiXmlElement* p_pElem) {
        luxtune::report::debug(SNS_AT(site),
                               "_________________cmd(%d) default(%d)__________________\n", p_nCmd,
                               p_pParam->default_val);
        p_pElem->SetAttribute("value", p_pParam->default_val);
        TiXmlElement* pChoice = p_pElem->FirstChildElement();
        while (pChoice) {
            TiXmlElement* pNext = pChoice->NextSiblingElement();
            const char* szIndex = pChoice->Attribute("index");
            if (!szIndex) return -1;
            if (!listHolds(p_pParam, atoi(szIndex))) {
                luxtune::report::debug(SNS_AT(site),
                                       "_________________delete comboitem(%s)__________________\n",
                                       szIndex);
                p_pElem->RemoveChild(pChoice);
            }
            pChoice = pNext;
        }
        return 0;
    });
}

namespace {

// The dynamic style as a document: the merged style parsed, adapted to what the ISP reports and
// rid of the features switched off.
void buildDnaStyle(const Site& p_site, int p_channelID, const char* szStyle,
                   TiXmlDocument& objStyleXmlDoc, bool p_bShowWDRFalg, bool p_bShowLDCFlag) {
    dnaCmdList stList;
    check(luxtune::queryDynamicCmds(luxtune::ispChannelOf(p_channelID), stList) == SNS_SUCCESS,
          SNS_AT(p_site),
          "SNS_SUCCESS == ia_ioctrl_v2(p_channelID-1, IA_CMD_DYNAMIC_PARAMS_CMDS_GET, "
          "IA_CMD_OPT_GET, "
          "(void*)(&dnaCmdList))");
    check(luxtune::xmlLoadMem(objStyleXmlDoc, szStyle, TIXML_ENCODING_UTF8), SNS_AT(p_site),
          "objStyleXmlDoc.LoadMem(szStyle, TIXML_ENCODING_UTF8)");
    TiXmlElement* pRoot = objStyleXmlDoc.RootElement();
    luxtune::report::debug(SNS_AT(p_site), "dnaCmdList.cmd_cnt(%d)\n", stList.cmd_cnt);
    for (int i = 0; i < stList.cmd_cnt; ++i)
        adaptToIsp(p_site, p_channelID, pRoot, i, stList.cmd_list[i]);
    removeLastById(pRoot, static_cast<int>(KEY_EMPTY1));
    if (!p_bShowWDRFalg) {
        removeLastById(pRoot, KEY_WDR_MODE);
        removeLastById(pRoot, KEY_WDR_STRG);
    }
    if (!p_bShowLDCFlag) {
        removeLastById(pRoot, KEY_LDC_SWITCH);
        removeLastById(pRoot, KEY_LDC_STRG);
    }
    if (getshowBeawayFalg()) removeLastById(pRoot, static_cast<int>(KEY_EMPTY2));
}

}  // namespace

int getDnaStyle(int p_channelID, const char* szStyle, std::string& p_strDnaStyle,
                bool p_bShowWDRFalg, bool p_bShowLDCFlag) {
    TiXmlDocument objStyleXmlDoc;
    buildDnaStyle(kDnaStyleSite, p_channelID, szStyle, objStyleXmlDoc, p_bShowWDRFalg,
                  p_bShowLDCFlag);
    p_strDnaStyle = luxtune::getXmlString(objStyleXmlDoc);
    return SNS_SUCCESS;
}

int style2KeyVal(TiXmlElement* p_pStart, KeyVal* p_pKeyVal, u32* p_pnKeyValNum, u32 p_nRoom) {
    if (!p_pStart) return 0;
    const char* szId = p_pStart->Attribute("id");
    const char* szValue = p_pStart->Attribute("value");
    if (szId && szValue) {
        if (*p_pnKeyValNum >= p_nRoom) return -1;  // no room left: the walk stops here
        p_pKeyVal[*p_pnKeyValNum].key = static_cast<u32>(atoi(szId));
        p_pKeyVal[*p_pnKeyValNum].value = static_cast<u32>(atoi(szValue));
        ++*p_pnKeyValNum;
    }
    for (TiXmlElement* pChild = p_pStart->FirstChildElement(); pChild;
         pChild = pChild->NextSiblingElement()) {
        if (style2KeyVal(pChild, p_pKeyVal, p_pnKeyValNum, p_nRoom) != 0) return -1;
    }
    return 0;
}

int style2KeyVal(TiXmlElement* p_pStart, KeyVal* p_pKeyVal, u32* p_pnKeyValNum) {
    return style2KeyVal(p_pStart, p_pKeyVal, p_pnKeyValNum, kNoRoomLimit);
}

int getFctData(int p_channelID, char* p_szStyle, KeyVal* p_pKeyVal, u32* p_pnKeyValNum,
               bool p_bShowWDRFalg, bool p_bShowLDCFlag, u32 p_nRoom) {
    // The records are read from the adapted document itself: printing it and parsing the text
    // again would give the same elements in the same order.
    TiXmlDocument objDnaStyleDoc;
    buildDnaStyle(kDnaStyleSite, p_channelID, p_szStyle, objDnaStyleDoc, p_bShowWDRFalg,
                  p_bShowLDCFlag);
    *p_pnKeyValNum = 0;
    TiXmlElement* pRootNode = objDnaStyleDoc.RootElement();
    int nRet = style2KeyVal(pRootNode, p_pKeyVal, p_pnKeyValNum, p_nRoom);  // first: see the count
    check(nRet == SNS_SUCCESS, SNS_HERE,
          "SNS_SUCCESS == style2KeyVal(pRootNode, p_pKeyVal, p_pnKeyValNum)", "p_pnKeyValNum(%u)\n",
          *p_pnKeyValNum);
    return SNS_SUCCESS;
}

int getFctData(int p_channelID, char* p_szStyle, KeyVal* p_pKeyVal, u32* p_pnKeyValNum,
               bool p_bShowWDRFalg, bool p_bShowLDCFlag) {
    return getFctData(p_channelID, p_szStyle, p_pKeyVal, p_pnKeyValNum, p_bShowWDRFalg,
                      p_bShowLDCFlag, kNoRoomLimit);
}
