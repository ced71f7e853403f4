// SPDX-License-Identifier: Apache-2.0
// ISP queries: see internal/IspQuery.h.
#include "internal/IspQuery.h"

#include <cstdio>
#include <cstring>

namespace luxtune {

// The call's status is returned as is, while the list is always left with a count that can index
// it.
int queryDynamicCmds(int p_nChannel, dnaCmdList& p_stList) {
    // The list is zeroed first, so any field the call does not fill reads as 0.
    memset(&p_stList, 0, sizeof p_stList);
    int nRet = ia_ioctrl_v2(p_nChannel, IA_CMD_DYNAMIC_PARAMS_CMDS_GET, IA_CMD_OPT_GET, &p_stList);
    // The count is clamped to 0 through IA_DNA_CMD_MAX whatever the call answered, so callers may
    // loop over it.
    if (p_stList.cmd_cnt < 0) p_stList.cmd_cnt = 0;
    if (p_stList.cmd_cnt > IA_DNA_CMD_MAX) p_stList.cmd_cnt = IA_DNA_CMD_MAX;
    return nRet;
}

void clampItems(ia_dynamic_params_attr_st& p_stParam) {
    if (p_stParam.items_cnt < 0) p_stParam.items_cnt = 0;
    if (p_stParam.items_cnt > IA_DNA_ITEM_MAX) p_stParam.items_cnt = IA_DNA_ITEM_MAX;
}

// Joins the items as decimal numbers with single spaces: items 3, -1, 7 give "3 -1 7"; no items
// give an empty string. items_cnt is taken as lying within item[] (see clampItems).
std::string rangeText(const ia_dynamic_params_attr_st& p_stParam) {
    std::string strRange;
    for (int i = 0; i < p_stParam.items_cnt; ++i) {
        char szItem[16];
        // 16 bytes hold any int in decimal: at most 11 characters and the terminator.
        snprintf(szItem, sizeof szItem, "%d", p_stParam.item[i]);
        strRange += szItem;
        if (i + 1 < p_stParam.items_cnt) strRange += ' ';
    }
    return strRange;
}

}  // namespace luxtune
