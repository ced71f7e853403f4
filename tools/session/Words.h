// SPDX-License-Identifier: Apache-2.0
// Reading what the engineer typed (command lines, words, numbers) and a few text helpers.
#pragma once

#include <string>
#include <vector>

#include "session/RequestError.h"

namespace simfmt {

// The commands of a text: one per line or per ";", "#" starting a comment, blanks dropped.
std::vector<std::string> splitCommands(const std::string& p_strText);
std::vector<std::string> splitWords(const std::string& p_strCommand);
// The parts of a word between the separator (empty parts dropped).
std::vector<std::string> splitList(const std::string& p_strWord, char p_cSeparator);

// A decimal (or 0x hexadecimal) number within [p_nMin, p_nMax]; RequestError otherwise.
long long parseNumber(const std::string& p_strWord, long long p_nMin, long long p_nMax);
bool isNumber(const std::string& p_strWord);
// A 32-bit value word, typed signed or unsigned, as the library's int.
int parseValueWord(const std::string& p_strWord);

// "08:30" for 830.
std::string clockText(unsigned p_nHour, unsigned p_nMinute);
// How many single-character edits turn one text into the other.
size_t editDistance(const std::string& p_strA, const std::string& p_strB);
std::string joined(const std::vector<std::string>& p_vecParts, const char* p_szSeparator);

}  // namespace simfmt
