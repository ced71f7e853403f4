// SPDX-License-Identifier: Apache-2.0
/// @file
/// @brief Source unit "SensorFile", style part: the detail-text fields, the merge of the UI style
/// with its diversity document, the dynamic style and the factory values.
///
/// SensorFile.h includes this header, so a host that includes SensorFile.h sees these functions
/// as well. None of them takes a lock or keeps state; the controller's operations that call them
/// hold whatever lock they need.
#pragma once

#include <string>

#include "SensorDef.h"

class TiXmlDocument;
class TiXmlElement;
struct ModuleConfig;
struct ia_dynamic_params_attr_st;

/// @name Detail-text fields
/// Fields "(name=value)" of the module's detail text: the first occurrence of the name anywhere
/// in the text (a plain substring search), the first "=" after it and the first ")" after that.
/// @{

/// @brief A detail field as a number (decimal, as atoi reads it; no digits give 0).
/// @return 0 and the value (read from at most 9 characters), or -1 when absent (value untouched).
LUXTUNE_API int getDetailFieldTou32(const char* p_szDetail, const char* p_szName, u32* p_pnValue);
/// @brief A detail field as text.
/// @param p_szDetail the detail text
/// @param p_szName the field's name
/// @param p_szValue receives the value, cut to 9 characters and terminated: room for 10 bytes
/// @return 0 and the value, or -1 when absent or an argument is null (buffer untouched).
LUXTUNE_API int getDetailFieldToStr(const char* p_szDetail, const char* p_szName, char* p_szValue);

/// @}

/// @name Style merge
/// @{

/// @brief Applies the diversity document's selected operations to the style.
///
/// A top-level element of the diversity document is selected when one of its attributes names a
/// detail field whose value matches one of the attribute's comma-separated values (or the whole
/// value) in the first five characters; the operations of every selected block apply in turn
/// (see updateStyleTab). The result is written to "/tmp/merge_style_ch<channel>.xml" (replaced
/// whole) and replaces *ui_style (reallocated); when that file cannot be written or read back,
/// *ui_style is the merged text itself. Malformed documents are reported and passed over.
/// @param p_nChannelID the channel, counted from 1 (names the merged file)
/// @param p_pModuleConfig the module configuration whose detail text selects the blocks
/// @param ui_style address of the owned (malloc) style text, replaced by the merged text
/// @param ui_styleDiversity the diversity document's text
/// @return Always 0 (#SNS_SUCCESS).
LUXTUNE_API int mergeStyle(int p_nChannelID, ModuleConfig* p_pModuleConfig, char** ui_style,
                           char* ui_styleDiversity);
/// @brief One diversity operation ("Modify", "AddAfter", "Delete") on the tab with the given key.
///
/// The target is the first child of the root element whose "key" equals p_szTabKey. "Modify"
/// puts a copy of p_pNewTab in its place, "AddAfter" inserts a copy after it, "Delete" removes
/// it; an unknown operation, an absent tab or a missing new tab changes nothing. A style without
/// tabs is reported.
/// @return Always 0.
LUXTUNE_API int updateStyleTab(TiXmlDocument* doc_style, const char* p_szOperation,
                               const char* p_szTabKey, const TiXmlElement* p_pNewTab);

/// @}

/// @name Dynamic style
/// The merged style adapted to what the ISP reports. The element functions walk from a start
/// element, its descendants and its following siblings depth first in document order; an element
/// matches when its "id" equals the id sought, and a match's own descendants are not searched.
/// @{

/// @brief The merged style adapted to what the ISP reports, less the features switched off.
///
/// For each dynamic command of the ISP of channel p_channelID - 1 the element's "value" becomes
/// the ISP's default (or the style's value, for the keys whose style value wins) and the choices
/// the ISP does not permit are removed; then the last element of KEY_EMPTY1, of each WDR key
/// (unless p_bShowWDRFalg), of each LDC key (unless p_bShowLDCFlag) and of KEY_EMPTY2 (while the
/// show-beaway flag is set) is removed. ISP and parse failures are reported and passed over.
/// @param p_channelID the channel, counted from 1
/// @param szStyle the merged style text
/// @param p_strDnaStyle replaced by the dynamic style's text
/// @param p_bShowWDRFalg keep the WDR elements
/// @param p_bShowLDCFlag keep the LDC elements
/// @return Always 0 (#SNS_SUCCESS).
LUXTUNE_API int getDnaStyle(int p_channelID, const char* szStyle, std::string& p_strDnaStyle,
                            bool p_bShowWDRFalg, bool p_bShowLDCFlag);
/// @brief Sets every matching element's "value" to the range's default and removes its choices
/// whose "index" the range does not list.
/// @return 0, or -1 when a choice without "index" was met (the walk stops there).
LUXTUNE_API int doDnaStyle(TiXmlElement* p_pStart, int p_nCmd,
                           const ia_dynamic_params_attr_st* p_pParam);
/// @brief Replaces the range's items by the "index" values of the matching element's choices
/// (at most 64), with their count, first and last.
/// @return Always 0.
LUXTUNE_API int doCustomizeStyle(TiXmlElement* p_pStart, int p_nCmd,
                                 ia_dynamic_params_attr_st* p_pParam);
/// @brief The "value" of the last matching element that has one.
/// @return Always 0; p_nValue is set only when such an element exists.
LUXTUNE_API int getDnaValbyCmdId(TiXmlElement* p_pStart, int p_nId, int& p_nValue);
/// @brief The last matching element.
/// @return Always 0; p_pNode is set only when an element matches.
LUXTUNE_API int getNodebyCmdId(TiXmlElement* p_pStart, int p_nId, TiXmlElement*& p_pNode);
/// @brief Removes p_pNode from its parent element, which destroys it (a root element, whose
/// parent is the document, is never removed).
/// @return -1 when either pointer is null, else 0.
LUXTUNE_API int DeleteNode(TiXmlElement* p_pRoot, TiXmlElement* p_pNode);
/// @brief Makes HLC and BLC exclude each other in the UI: the matching elements of id 112 get
/// "enable_list" "128", those of id 128 get "112"; other ids change nothing.
/// @return Always 0.
LUXTUNE_API int ModifyNodebyCmdId(TiXmlElement* p_pStart, int p_nId);

/// @}

/// @name Factory values
/// The factory values: one record per element of the dynamic style with both "id" and "value",
/// in document order (a parent before its descendants). The forms with p_nRoom store at most
/// that many records; the others trust the caller's array to hold every one.
/// @{

/// @brief The factory values of a channel's merged style, with no bound on their number.
/// @param p_channelID the channel, counted from 1
/// @param p_szStyle the merged style text, adapted as getDnaStyle adapts it
/// @param p_pKeyVal the destination
/// @param p_pnKeyValNum set to the number of records
/// @param p_bShowWDRFalg keep the WDR elements
/// @param p_bShowLDCFlag keep the LDC elements
/// @return Always 0 (#SNS_SUCCESS).
LUXTUNE_API int getFctData(int p_channelID, char* p_szStyle, KeyVal* p_pKeyVal, u32* p_pnKeyValNum,
                           bool p_bShowWDRFalg, bool p_bShowLDCFlag);
/// @brief The same, storing at most p_nRoom records; a style with more is reported and its
/// further records are not stored.
/// @return Always 0 (#SNS_SUCCESS).
LUXTUNE_API int getFctData(int p_channelID, char* p_szStyle, KeyVal* p_pKeyVal, u32* p_pnKeyValNum,
                           bool p_bShowWDRFalg, bool p_bShowLDCFlag, u32 p_nRoom);
/// @brief Appends the records of p_pStart and its descendants at *p_pnKeyValNum, which counts
/// them (ids and values read with atoi, stored as 32-bit patterns).
/// @return Always 0.
LUXTUNE_API int style2KeyVal(TiXmlElement* p_pStart, KeyVal* p_pKeyVal, u32* p_pnKeyValNum);
/// @brief The same with room for p_nRoom records in all.
/// @return 0, or -1 when the room ran out (the walk stops; the count is then p_nRoom).
LUXTUNE_API int style2KeyVal(TiXmlElement* p_pStart, KeyVal* p_pKeyVal, u32* p_pnKeyValNum,
                             u32 p_nRoom);

/// @}
