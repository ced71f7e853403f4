// SPDX-License-Identifier: Apache-2.0
/// @file
/// @brief Source unit "SensorKeyVal": the host's pair text of key/value records, and the value
/// correction by the ISP.
///
/// A pair text is a run of groups "(key,value)", such as "(34,50)(2337,128)". None of these
/// functions takes a lock; the caller owns the records.
#pragma once

#include <string>

#include "SensorDef.h"

/// @brief Decodes a pair text "(key,value)(key,value)..." into records.
///
/// Text outside the brackets is skipped and a number that cannot be read keeps the previous
/// group's value (0 for the first group); a negative number is stored as its two's complement.
/// The destination must hold one record per group. Linear in the text.
/// @param p_strParameters the pair text
/// @param p_pKeyVal the destination
/// @param p_pnCount set to the number of records stored
LUXTUNE_API void keyval_str2st(const std::string& p_strParameters, KeyVal* p_pKeyVal,
                               unsigned int* p_pnCount);
/// @brief The same with room for p_nRoom records.
/// @return True when every group fitted; false, and a count of 0, when the text holds more
///         groups than that (the destination may then hold some of them).
LUXTUNE_API bool keyval_str2st(const std::string& p_strParameters, KeyVal* p_pKeyVal,
                               unsigned int* p_pnCount, unsigned int p_nRoom);
/// @brief Appends "(key,value)" for each record, both printed as signed numbers.
///
/// The text is not cleared first; no records append nothing.
LUXTUNE_API void keyval_st2str(std::string& p_strParameters, KeyVal* p_pKeyVal,
                               unsigned int p_nCount);
/// @brief Lets the ISP correct the value of every record whose key it lists as a dynamic
/// command.
///
/// Asks the ISP for its dynamic commands and, for each, hands the first record with that key to
/// the ISP to correct in place. A listed command that no record holds, or one that carries a
/// record rather than a value word, is reported and passed over; a failed correction is
/// reported and the value keeps what the ISP left. The ISP is called directly, so the lens lock
/// of ISensorController::doIaCmd does not apply.
/// @param p_nChannel_id the ISP channel index (the controller's channel minus 1)
/// @param p_pKeyval the records, corrected in place
/// @param p_nCount their number
/// @return 0, or -1 when p_pKeyval is null (reported).
LUXTUNE_API int keyval_correct(int p_nChannel_id, KeyVal* p_pKeyval, u32 p_nCount);
