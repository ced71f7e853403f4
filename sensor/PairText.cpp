// SPDX-License-Identifier: Apache-2.0
// Source unit "PairText": see PairText.h.
#include "PairText.h"

#include <cctype>

namespace luxtune {
namespace {

constexpr size_t kNone = std::string::npos;

// Reads a decimal number as "%d" does (white space, sign, digits); false when there is none.
// p_bWrapped is set when the number lies outside -2^31 to 2^32 - 1: only its low 32 bits count.
bool readNumber(const char*& p_szText, int& p_nValue, bool& p_bWrapped) {
    const char* p = p_szText;
    while (isspace(static_cast<unsigned char>(*p)))
        ++p;
    bool bNegative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if (!isdigit(static_cast<unsigned char>(*p))) return false;
    // Past 2^62 the digits no longer change the low 32 bits' use; they are only walked over.
    constexpr unsigned long long kStopGrowing = 1ULL << 62;
    unsigned long long nValue = 0;
    for (; isdigit(static_cast<unsigned char>(*p)); ++p) {
        if (nValue < kStopGrowing) nValue = nValue * 10 + static_cast<unsigned>(*p - '0');
    }
    constexpr unsigned long long kWord = 1ULL << 32;
    if (nValue > (bNegative ? kWord / 2 : kWord - 1)) p_bWrapped = true;
    u32 nLow = static_cast<u32>(nValue);
    p_nValue = static_cast<int>(bNegative ? 0u - nLow : nLow);
    p_szText = p;
    return true;
}

// What reading "(%d,%d)" at one place yields: each number the scan reaches replaces its holder,
// the others keep theirs.
struct GroupRead {
    bool bKey = false;
    bool bValue = false;
    int nKey = 0;
    int nValue = 0;
    size_t nEnd = 0;  // just past what the read took
    bool bWrapped = false;

    void applyTo(int& p_nKey, int& p_nValue) const {
        if (bKey) p_nKey = nKey;
        if (bValue) p_nValue = nValue;
    }
};

// Reads the group at the "(" at p_nOpen: the read stops at the group's ")" at the latest, so it
// sees what a copy of the group would hold.
GroupRead readGroup(const char* p_szText, size_t p_nOpen) {
    GroupRead stRead;
    const char* p = p_szText + p_nOpen + 1;  // past the "("
    stRead.nEnd = p_nOpen + 1;
    if (!readNumber(p, stRead.nKey, stRead.bWrapped)) return stRead;
    stRead.bKey = true;
    stRead.nEnd = static_cast<size_t>(p - p_szText);
    if (*p != ',') return stRead;
    ++p;
    stRead.bValue = readNumber(p, stRead.nValue, stRead.bWrapped);
    stRead.nEnd = static_cast<size_t>(p - p_szText);
    return stRead;
}

// The library's walk: "(" and ")" are both searched from the scan position, so a ")" in front
// of the next "(" is a group of its own. Linear: the "(" found for one group serves every later
// one up to it, and the group a stray ")" makes of the text from that "(" to the end is read
// once, however many strays stand before it. The visitor is a template parameter so that the
// decoder's own one is called directly.
template <typename Visitor>
class Scanner {
  public:
    Scanner(const std::string& p_strText, Visitor& p_objVisitor)
        : m_strText(p_strText), m_objVisitor(p_objVisitor), m_szText(p_strText.c_str()) {}

    void run() {
        const size_t nSize = m_strText.size();
        size_t nOpen = m_strText.find('(');
        for (size_t nPos = 0; nPos < nSize;) {
            if (nOpen != kNone && nOpen < nPos) nOpen = m_strText.find('(', nPos);
            size_t nClose = nOpen == kNone ? kNone : m_strText.find(')', nPos);
            if (nOpen == kNone || nOpen == nSize - 1 || nClose == kNone) return finish(nPos, nOpen);
            PairGroup stGroup = nClose > nOpen ? closed(nOpen, nClose) : stray(nOpen, nClose);
            skip(PairSkipKind::kBetween, nPos, stGroup.nAt);
            if (!m_objVisitor.group(stGroup)) return;
            if (stGroup.eForm == PairGroupForm::kClosed)
                skip(PairSkipKind::kInGroup, stGroup.nReadEnd, nClose);
            nPos = nClose + 1;
        }
    }

  private:
    PairGroup closed(size_t p_nOpen, size_t p_nClose) {
        GroupRead stRead = readGroup(m_szText, p_nOpen);
        return made(stRead, PairGroupForm::kClosed, p_nOpen, p_nClose - p_nOpen + 1, p_nOpen);
    }

    PairGroup stray(size_t p_nOpen, size_t p_nClose) {
        if (p_nClose + 1 == p_nOpen)
            return made(GroupRead{false, false, 0, 0, p_nClose, false}, PairGroupForm::kEmpty,
                        p_nClose, 1, p_nClose);
        if (m_nTailOpen != p_nOpen) {
            m_stTail = readGroup(m_szText, p_nOpen);
            m_nTailOpen = p_nOpen;
        }
        return made(m_stTail, PairGroupForm::kToEnd, p_nClose, 1, p_nOpen);
    }

    PairGroup made(const GroupRead& p_stRead, PairGroupForm p_eForm, size_t p_nAt, size_t p_nLength,
                   size_t p_nReadAt) {
        p_stRead.applyTo(m_nKey, m_nValue);
        return PairGroup{KeyVal{static_cast<u32>(m_nKey), static_cast<u32>(m_nValue)},
                         p_eForm,
                         p_nAt,
                         p_nLength,
                         p_nReadAt,
                         p_stRead.nEnd,
                         p_stRead.bKey,
                         p_stRead.bValue,
                         p_stRead.bWrapped};
    }

    // The scan stops: what is left from p_nPos is skipped.
    void finish(size_t p_nPos, size_t p_nOpen) {
        if (p_nOpen == kNone) return skip(PairSkipKind::kBetween, p_nPos, m_strText.size());
        skip(PairSkipKind::kBetween, p_nPos, p_nOpen);
        skip(PairSkipKind::kUnclosed, p_nOpen, m_strText.size());
    }

    void skip(PairSkipKind p_eKind, size_t p_nFrom, size_t p_nTo) {
        if (p_nTo > p_nFrom) m_objVisitor.skipped(PairSkip{p_eKind, p_nFrom, p_nTo - p_nFrom});
    }

    const std::string& m_strText;
    Visitor& m_objVisitor;
    const char* m_szText;
    int m_nKey = 0;
    int m_nValue = 0;            // the holders, kept between groups
    size_t m_nTailOpen = kNone;  // m_stTail is the read from this "(" to the end
    GroupRead m_stTail;
};

// Stores the records while there is room; a group past it stops the scan.
class RecordSink {
  public:
    RecordSink(KeyVal* p_pKeyVal, unsigned int p_nRoom) : m_pKeyVal(p_pKeyVal), m_nRoom(p_nRoom) {}

    bool group(const PairGroup& p_stGroup) {
        m_bFits = m_nCount < m_nRoom;
        if (m_bFits) m_pKeyVal[m_nCount++] = p_stGroup.stRecord;
        return m_bFits;
    }
    void skipped(const PairSkip&) {}

    unsigned int count() const { return m_nCount; }
    bool fits() const { return m_bFits; }

  private:
    KeyVal* m_pKeyVal;
    unsigned int m_nRoom;
    unsigned int m_nCount = 0;
    bool m_bFits = true;
};

}  // namespace

void scanPairText(const std::string& p_strText, PairTextVisitor& p_objVisitor) {
    Scanner<PairTextVisitor>(p_strText, p_objVisitor).run();
}

bool storePairRecords(const std::string& p_strText, KeyVal* p_pKeyVal, unsigned int p_nRoom,
                      unsigned int& p_nCount) {
    RecordSink objSink(p_pKeyVal, p_nRoom);
    Scanner<RecordSink>(p_strText, objSink).run();
    p_nCount = objSink.count();
    return objSink.fits();
}

}  // namespace luxtune
