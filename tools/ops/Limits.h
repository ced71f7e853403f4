// SPDX-License-Identifier: Apache-2.0
// What a key permits, from the dynamic style and the ISP's profile, and the checks of what the
// engineer asks for against it.
#pragma once

#include <string>
#include <vector>

#include "ops/Results.h"
#include "session/Style.h"

// What the ISP's profile says of a command, looked up without a call.
IspRange ispRangeOf(u32 p_nCmd);
Limits limitsOf(const StyleSetting* p_pSetting);
Limits limitsOf(const IspRange& p_stRange);
// The key's limits: its style setting's when it has any, else its command's in the ISP.
Limits limitsOf(u32 p_nKey, const StyleSettings& p_mapStyle);

// What is wrong with a value under the limits, or "" when they permit it.
std::string valueProblem(u32 p_nKey, int p_nValue, const Limits& p_stLimits);
// A menu entry's value by its label, compared without case, blanks or punctuation.
bool menuValue(const Limits& p_stLimits, const std::string& p_strWord, int& p_nValue);
std::string unknownKeyProblem(u32 p_nKey);

// What the library's decoder would read differently from what the text seems to say: groups
// that are not "(key,value)" with two plain numbers, and text outside any group.
std::vector<std::string> pairTextProblems(const std::string& p_strText);
// The records the library decodes the text into (empty when it holds too many groups).
std::vector<KeyVal> decodePairText(const std::string& p_strText);

// A problem found in what was asked for: an error (RequestError) under strict checks, else a
// warning added to the answer.
void reportProblem(bool p_bStrict, std::vector<std::string>& p_vecWarnings,
                   const std::string& p_strProblem);
