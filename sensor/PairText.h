// SPDX-License-Identifier: Apache-2.0
/// @file
/// @brief The one reader of the pair text: keyval_str2st decodes with it, and tools that check
/// a text before sending it walk it with the same rules, so what they say is what the library
/// reads. Not installed; linked through the static library.
#pragma once

#include <cstddef>
#include <string>

#include "SensorDef.h"

namespace luxtune {

/// @brief How a group of the pair text came about.
enum class PairGroupForm {
    kClosed,  ///< "(" up to the next ")": read with "(%d,%d)"
    kEmpty,   ///< a ")" directly in front of the next "(": nothing is read, the holders repeat
    kToEnd,   ///< a ")" further in front of the next "(": read from that "(" to the end
};

/// @brief One record the library stores, and where it comes from.
struct PairGroup {
    KeyVal stRecord;      ///< what is stored: the holders after the read
    PairGroupForm eForm;  ///< how the group came about
    size_t nAt;           ///< the group's "(" (kClosed) or its stray ")" (kEmpty, kToEnd)
    size_t nLength;       ///< up to and including the ")" (1 for a stray one)
    size_t nReadAt;       ///< where the read started: the "(" (kEmpty: the ")")
    size_t nReadEnd;      ///< just past what the read took
    bool bKeyRead;        ///< false: the key is the holders' earlier one
    bool bValueRead;      ///< false: the value is the holders' earlier one
    bool bWrapped;        ///< a number read lies outside -2^31 to 2^32 - 1: its low 32 bits count
};

/// @brief Where a skipped piece of text stands.
enum class PairSkipKind {
    kBetween,   ///< before, between or after the groups
    kInGroup,   ///< inside a kClosed group, past where its read stopped
    kUnclosed,  ///< from a "(" with no ")" after it (or that is the last character) to the end
};

/// @brief A piece of the text that no record takes anything from.
struct PairSkip {
    PairSkipKind eKind;
    size_t nAt;
    size_t nLength;  ///< never 0
};

/// @brief What the scan reports, in text order.
class PairTextVisitor {
  public:
    virtual ~PairTextVisitor() = default;
    /// @return false to stop the scan (nothing more is reported).
    virtual bool group(const PairGroup& p_stGroup) = 0;
    virtual void skipped(const PairSkip& p_stSkip) = 0;
};

/// @brief Walks a pair text the way keyval_str2st reads it.
///
/// The key and value holders start at 0 and keep their numbers between groups. Linear in the
/// text, however many stray ")" it holds.
void scanPairText(const std::string& p_strText, PairTextVisitor& p_objVisitor);

/// @brief The records of the same scan, stored while fewer than p_nRoom are.
/// @param p_nCount set to the number stored
/// @return false when a group found no room (the scan stopped there).
bool storePairRecords(const std::string& p_strText, KeyVal* p_pKeyVal, unsigned int p_nRoom,
                      unsigned int& p_nCount);

}  // namespace luxtune
