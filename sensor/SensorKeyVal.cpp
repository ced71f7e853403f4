// SPDX-License-Identifier: Apache-2.0
// Source unit "SensorKeyVal": see SensorKeyVal.h.
#include "SensorKeyVal.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "PairText.h"
#include "internal/IspQuery.h"
#include "internal/Report.h"

using luxtune::report::check;

namespace {

constexpr const char* kSrcUnit = "SensorKeyVal";

}  // namespace

// UINT_MAX as the room means the group count never stops the decode; its fit result is ignored and
// the count goes straight to the caller.
void keyval_str2st(const std::string& p_strParameters, KeyVal* p_pKeyVal, unsigned int* p_pnCount) {
    // The caller promised room for every group.
    luxtune::storePairRecords(p_strParameters, p_pKeyVal, UINT_MAX, *p_pnCount);
}

bool keyval_str2st(const std::string& p_strParameters, KeyVal* p_pKeyVal, unsigned int* p_pnCount,
                   unsigned int p_nRoom) {
    // The count is gathered locally so the caller's count is set only once, and to 0 when the text
    // held more groups than p_nRoom.
    unsigned int nCount = 0;
    bool bFits = luxtune::storePairRecords(p_strParameters, p_pKeyVal, p_nRoom, nCount);
    *p_pnCount = bFits ? nCount : 0;
    return bFits;
}

void keyval_st2str(std::string& p_strParameters, KeyVal* p_pKeyVal, unsigned int p_nCount) {
    p_strParameters.reserve(p_strParameters.size() + p_nCount * 16u);  // typical group length
    // 32 bytes fit the longest group: two brackets, a comma, two signed ints of up to 11
    // characters each and the terminator, 26 bytes in all.
    char szGroup[32];
    for (unsigned int i = 0; i < p_nCount; ++i) {
        // Both fields are printed as signed: key 34 with value 4294967295 appends "(34,-1)".
        snprintf(szGroup, sizeof szGroup, "(%d,%d)", static_cast<int>(p_pKeyVal[i].key),
                 static_cast<int>(p_pKeyVal[i].value));
        p_strParameters += szGroup;
    }
}

int keyval_correct(int p_nChannel_id, KeyVal* p_pKeyval, u32 p_nCount) {
    if (!check(p_pKeyval != nullptr, SNS_HERE, "NULL != p_pKeyval")) return -1;
    // The list comes from the ISP of this channel; a failed query is reported only, and the loop
    // still runs over stList.
    dnaCmdList stList;
    check(luxtune::queryDynamicCmds(p_nChannel_id, stList) == SNS_SUCCESS, SNS_HERE,
          "SNS_SUCCESS == ia_ioctrl_v2(p_nChannel_id, IA_CMD_DYNAMIC_PARAMS_CMDS_GET, "
          "IA_CMD_OPT_GET, "
          "(void*)(&dnaCmdList))");
    for (int i = 0; i < stList.cmd_cnt; ++i) {
        int nCmd = stList.cmd_list[i];
        u32 index = 0;
        // Linear search for the first record with this key, so duplicates after it are never
        // corrected; index equals p_nCount when none matches.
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
        // answeredValue rebuilds the value from the nBytes the ISP answered, so the rest of the
        // word carries no leftover bits.
        if (nBytes < sizeof(u32))  // a narrower value: the rest of the word is not the ISP's
            p_pKeyval[index].value = luxtune::answeredValue(p_pKeyval[index].value, nBytes);
        luxtune::report::trace(0, "after correct: (%d,%d)\n", nCmd,
                               static_cast<int>(p_pKeyval[index].value));
    }
    // Failed queries and corrections are only reported; the result is still 0.
    return 0;
}
