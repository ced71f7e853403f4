// SPDX-License-Identifier: Apache-2.0
#include "session/Words.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace simfmt {

namespace {

// Carriage returns count as blanks, so lines ending in CRLF split cleanly; an all-blank text gives
// "".
std::string trim(const std::string& p_str) {
    size_t nBegin = p_str.find_first_not_of(" \t\r");
    if (nBegin == std::string::npos) return std::string();
    size_t nEnd = p_str.find_last_not_of(" \t\r");
    return p_str.substr(nBegin, nEnd - nBegin + 1);
}

}  // namespace

std::vector<std::string> splitCommands(const std::string& p_strText) {
    std::vector<std::string> vecCommands;
    std::istringstream objLines(p_strText);
    std::string strLine;
    while (std::getline(objLines, strLine)) {
        // When there is no '#', find gives npos and substr keeps the whole line.
        strLine = strLine.substr(0, strLine.find('#'));
        std::istringstream objParts(strLine);
        std::string strPart;
        while (std::getline(objParts, strPart, ';')) {
            strPart = trim(strPart);
            // Empty pieces are dropped, as in "a;;b" or a trailing ";".
            if (!strPart.empty()) vecCommands.push_back(strPart);
        }
    }
    return vecCommands;
}

std::vector<std::string> splitWords(const std::string& p_strCommand) {
    std::istringstream objWords(p_strCommand);
    std::vector<std::string> vecWords;
    std::string strWord;
    // operator>> splits on any run of whitespace, so repeated blanks yield no empty words.
    while (objWords >> strWord)
        vecWords.push_back(strWord);
    return vecWords;
}

std::vector<std::string> splitList(const std::string& p_strWord, char p_cSeparator) {
    std::vector<std::string> vecParts;
    std::istringstream objParts(p_strWord);
    std::string strPart;
    // For "1,,2," this gives {"1", "2"}.
    while (std::getline(objParts, strPart, p_cSeparator)) {
        if (!strPart.empty()) vecParts.push_back(strPart);
    }
    return vecParts;
}

bool isNumber(const std::string& p_strWord) {
    // For an empty word, [0] reads the terminating '\0', which fails the digit check below; "-" on
    // its own fails the same way.
    const char* szDigits = p_strWord.c_str() + (p_strWord[0] == '-' ? 1 : 0);
    bool bHex = szDigits[0] == '0' && (szDigits[1] == 'x' || szDigits[1] == 'X');
    // strtoll alone would take blanks, a "+" or an octal zero; a typed number is plainer.
    if (!(bHex ? isxdigit(static_cast<unsigned char>(szDigits[2]))
               : isdigit(static_cast<unsigned char>(szDigits[0]))))
        return false;
    char* szEnd = nullptr;
    strtoll(p_strWord.c_str(), &szEnd, bHex ? 16 : 10);
    // The whole word must be used, so "12a" is refused; "-0x10" is read in base 16 as -16.
    return *szEnd == '\0';
}

long long parseNumber(const std::string& p_strWord, long long p_nMin, long long p_nMax) {
    if (!isNumber(p_strWord)) throw RequestError("'" + p_strWord + "' is not a number");
    const char* szDigits = p_strWord.c_str() + (p_strWord[0] == '-' ? 1 : 0);
    bool bHex = szDigits[0] == '0' && (szDigits[1] == 'x' || szDigits[1] == 'X');
    // errno is cleared so that ERANGE reflects only this call; on overflow strtoll clamps to
    // LLONG_MAX or LLONG_MIN.
    errno = 0;
    long long nValue = strtoll(p_strWord.c_str(), nullptr, bHex ? 16 : 10);
    if (errno == ERANGE || nValue < p_nMin || nValue > p_nMax) {
        throw RequestError("'" + p_strWord + "' is out of range (" + std::to_string(p_nMin) +
                           " to " + std::to_string(p_nMax) + ")");
    }
    return nValue;
}

int parseValueWord(const std::string& p_strWord) {
    // Both "-1" and "0xFFFFFFFF" pass the range check, and going through unsigned makes each of
    // them the int -1.
    return static_cast<int>(
        static_cast<unsigned>(parseNumber(p_strWord, INT_MIN, static_cast<long long>(UINT_MAX))));
}

std::string clockText(unsigned p_nHour, unsigned p_nMinute) {
    char szText[16];
    // Each field is padded to two digits, so 8 and 30 give "08:30".
    snprintf(szText, sizeof szText, "%02u:%02u", p_nHour, p_nMinute);
    return szText;
}

// Edit distance using a single row: after pass i, vecRow[j] is the distance between the first i
// characters of A and the first j of B. For "cat" and "cut" it is 1.
size_t editDistance(const std::string& p_strA, const std::string& p_strB) {
    std::vector<size_t> vecRow(p_strB.size() + 1);
    for (size_t j = 0; j < vecRow.size(); ++j)
        vecRow[j] = j;
    for (size_t i = 1; i <= p_strA.size(); ++i) {
        // This keeps the previous row's value at j-1 before it is overwritten, since the
        // substitution case needs it.
        size_t nDiagonal = vecRow[0];
        vecRow[0] = i;
        for (size_t j = 1; j <= p_strB.size(); ++j) {
            size_t nAbove = vecRow[j];
            size_t nChange = nDiagonal + (p_strA[i - 1] == p_strB[j - 1] ? 0 : 1);
            vecRow[j] = std::min({nAbove + 1, vecRow[j - 1] + 1, nChange});
            nDiagonal = nAbove;
        }
    }
    // If A is empty, no pass runs and the result is B's length.
    return vecRow.back();
}

std::string joined(const std::vector<std::string>& p_vecParts, const char* p_szSeparator) {
    std::string strText;
    for (size_t i = 0; i < p_vecParts.size(); ++i)
        strText += (i ? p_szSeparator : "") + p_vecParts[i];
    return strText;
}

}  // namespace simfmt
