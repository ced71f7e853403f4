// SPDX-License-Identifier: Apache-2.0
// The permitted values of the few settings whose range the ISP decides at run time.
#include <cstdio>
#include <cstring>
#include <string>

#include "ISensorController.h"
#include "internal/ControllerUnit.h"
#include "internal/IspQuery.h"
#include "internal/KeyTraits.h"

using luxtune::report::check;

namespace {

using luxtune::report::Site;

// The range query's reports name getSensorParamRange, also when the shutter steps ask.
constexpr Site kRangeSite{kSrcUnit, "getSensorParamRange",
                          "bool ISensorController::getSensorParamRange(int, int&, std::string&)"};

bool isRangeCommand(int p_nCmd) {
    return luxtune::hasTrait(static_cast<u32>(p_nCmd), luxtune::kRangeQuery);
}

}  // namespace

// The ISP's range record of a command it lists and the host may ask for; false when refused.
// A list of permitted values (type 0) has its count held to the record's room.
bool ISensorController::queryRange(int p_nCmd, ia_dynamic_params_attr_st& p_stParam) {
    dnaCmdList stList;
    memset(&p_stParam, 0, sizeof p_stParam);
    check(luxtune::queryDynamicCmds(luxtune::ispChannelOf(m_nCameraID), stList) == SNS_SUCCESS,
          SNS_AT(kRangeSite),
          "SNS_SUCCESS == ia_ioctrl_v2(m_nCameraID-1, IA_CMD_DYNAMIC_PARAMS_CMDS_GET, "
          "IA_CMD_OPT_GET, "
          "(void*)(&dnaCmdList))");
    bool bListed = false;
    for (int i = 0; i < stList.cmd_cnt && !bListed; ++i)
        bListed = stList.cmd_list[i] == p_nCmd;
    if (!bListed || !isRangeCommand(p_nCmd)) return false;
    check(doIaCmd(static_cast<u32>(p_nCmd), IA_CMD_OPT_GET_PARAM_RNAGE, &p_stParam) == SNS_SUCCESS,
          SNS_AT(kRangeSite),
          "SNS_SUCCESS == doIaCmd(p_nCmd, IA_CMD_OPT_GET_PARAM_RNAGE, (void*)(&stDynamicParam))");
    if (p_stParam.param_type == 0) luxtune::clampItems(p_stParam);
    return true;
}

// The range line every answer of a list prints, whatever the debug level.
void ISensorController::printRange(int p_nCmd, int p_nDefault, const std::string& p_strRange) {
    printf("cmd=%d DefaltParam=%d strParamRange=%s\n", p_nCmd, p_nDefault, p_strRange.c_str());
}

bool ISensorController::getSensorParamRange(int p_nCmd, int& p_nDefault, std::string& p_strRange) {
    ia_dynamic_params_attr_st stDynamicParam;
    if (!queryRange(p_nCmd, stDynamicParam)) return false;
    if (stDynamicParam.param_type != 0) return true;  // not a list of permitted values
    p_nDefault = stDynamicParam.default_val;
    p_strRange += luxtune::rangeText(stDynamicParam);
    printRange(p_nCmd, p_nDefault, p_strRange);
    return true;
}
