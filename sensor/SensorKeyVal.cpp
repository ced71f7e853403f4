// SPDX-License-Identifier: Apache-2.0
// Source unit "SensorKeyVal": see SensorKeyVal.h.
#include "SensorKeyVal.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "internal/IspQuery.h"
#include "internal/Report.h"

using luxtune::report::check;

namespace {

constexpr const char* kSrcUnit = "SensorKeyVal";

// Reads a decimal number as "%d" does (white space, sign, digits); false when there is none.
bool readNumber(const char*& p_szText, int& p_nValue) {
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

    void applyTo(int& p_nKey, int& p_nValue) const {
        if (bKey) p_nKey = nKey;
        if (bValue) p_nValue = nValue;
    }
};

// Reads the group where it stands in the text: the read stops at the group's ")" at the latest,
// so it sees what a copy of the group would hold.
GroupRead readGroup(const char* p) {
    GroupRead stRead;
    if (*p++ != '(' || !readNumber(p, stRead.nKey)) return stRead;
    stRead.bKey = true;
    if (*p++ != ',') return stRead;
    stRead.bValue = readNumber(p, stRead.nValue);
    return stRead;
}

// Walks the groups of a pair text; p_fnGroup gets each record in turn and answers false to stop.
// Linear in the text: the "(" found for one group serves every later one up to it, and the group
// a stray ")" makes of the text from that "(" to the end is read once, however many strays
// stand before it.
template <typename F>
void scanGroups(const std::string& p_strText, F p_fnGroup) {
    const char* szText = p_strText.c_str();
    const size_t nSize = p_strText.size();
    int nKey = 0;
    int nValue = 0;  // kept between groups
    size_t nOpen = p_strText.find('(');
    size_t nTailOpen = std::string::npos;  // stTail is the read from this "(" to the end
    GroupRead stTail;
    for (size_t nPos = 0; nPos < nSize;) {
        if (nOpen != std::string::npos && nOpen < nPos) nOpen = p_strText.find('(', nPos);
        if (nOpen == std::string::npos || nOpen == nSize - 1) return;
        size_t nClose = p_strText.find(')', nPos);
        if (nClose == std::string::npos) return;
        if (nClose > nOpen) {
            readGroup(szText + nOpen).applyTo(nKey, nValue);
        } else if (nClose + 1 != nOpen) {  // a stray ")" before the "(": the rest of the text
            if (nTailOpen != nOpen) {
                stTail = readGroup(szText + nOpen);
                nTailOpen = nOpen;
            }
            stTail.applyTo(nKey, nValue);
        }
        if (!p_fnGroup(KeyVal{static_cast<u32>(nKey), static_cast<u32>(nValue)})) return;
        nPos = nClose + 1;
    }
}

}  // namespace

void keyval_str2st(const std::string& p_strParameters, KeyVal* p_pKeyVal, unsigned int* p_pnCount) {
    *p_pnCount = 0;
    scanGroups(p_strParameters, [&](const KeyVal& p_stRec) {
        p_pKeyVal[(*p_pnCount)++] = p_stRec;
        return true;
    });
}

bool keyval_str2st(const std::string& p_strParameters, KeyVal* p_pKeyVal, unsigned int* p_pnCount,
                   unsigned int p_nRoom) {
    unsigned int nCount = 0;
    bool bFits = true;
    scanGroups(p_strParameters, [&](const KeyVal& p_stRec) {
        bFits = nCount < p_nRoom;
        if (bFits) p_pKeyVal[nCount++] = p_stRec;
        return bFits;
    });
    *p_pnCount = bFits ? nCount : 0;
    return bFits;
}

void keyval_st2str(std::string& p_strParameters, KeyVal* p_pKeyVal, unsigned int p_nCount) {
    p_strParameters.reserve(p_strParameters.size() + p_nCount * 16u);  // typical group length
    char szGroup[32];
    for (unsigned int i = 0; i < p_nCount; ++i) {
        snprintf(szGroup, sizeof szGroup, "(%d,%d)", static_cast<int>(p_pKeyVal[i].key),
                 static_cast<int>(p_pKeyVal[i].value));
        p_strParameters += szGroup;
    }
}

int keyval_correct(int p_nChannel_id, KeyVal* p_pKeyval, u32 p_nCount) {
    if (!check(p_pKeyval != nullptr, SNS_HERE, "NULL != p_pKeyval")) return -1;
    dnaCmdList stList;
    check(luxtune::queryDynamicCmds(p_nChannel_id, stList) == SNS_SUCCESS, SNS_HERE,
          "SNS_SUCCESS == ia_ioctrl_v2(p_nChannel_id, IA_CMD_DYNAMIC_PARAMS_CMDS_GET, "
          "IA_CMD_OPT_GET, "
          "(void*)(&dnaCmdList))");
    for (int i = 0; i < stList.cmd_cnt; ++i) {
        int nCmd = stList.cmd_list[i];
        u32 index = 0;
        while (index < p_nCount && p_pKeyval[index].key != static_cast<u32>(nCmd))
            ++index;
        // A listed command that carries a record cannot correct a value word in place.
        unsigned nBytes = luxtune::valueWordBytes(static_cast<u32>(nCmd), IA_CMD_OPT_CORRECT_PARAM);
        if (index == p_nCount || nBytes == 0) {
            luxtune::report::assertNote(SNS_HERE, "cmd_list[%d]=%d\n", i, nCmd);
            continue;
        }
        luxtune::report::trace(0, "before correct: (%d,%d)\n", nCmd,
                               static_cast<int>(p_pKeyval[index].value));
        check(ia_ioctrl_v2(p_nChannel_id, static_cast<ia_cmd_e>(nCmd), IA_CMD_OPT_CORRECT_PARAM,
                           &p_pKeyval[index].value) == SNS_SUCCESS,
              SNS_HERE,
              "SNS_SUCCESS == ia_ioctrl_v2(p_nChannel_id, (ia_cmd_e)p_pKeyval[index].key, "
              "IA_CMD_OPT_CORRECT_PARAM, &p_pKeyval[index].value)");
        if (nBytes < sizeof(u32))  // a narrower value: the rest of the word is not the ISP's
            p_pKeyval[index].value = luxtune::answeredValue(p_pKeyval[index].value, nBytes);
        luxtune::report::trace(0, "after correct: (%d,%d)\n", nCmd,
                               static_cast<int>(p_pKeyval[index].value));
    }
    return 0;
}
