// Queries of the ISP's dynamic commands and ranges, shared by the style, range and correction
// code. Internal to the library.
#pragma once

#include <string>

#include "ia_ioctrl.h"

namespace luxtune {

// Asks the ISP of channel index p_nChannel for its dynamic commands into a cleared list. The
// count is held to the list's room (0 to 16) whatever the ISP claims. The ISP's status.
int queryDynamicCmds(int p_nChannel, dnaCmdList& p_stList);
// Holds a range answer's item count to the record's room (0 to 64).
void clampItems(ia_dynamic_params_attr_st& p_stParam);
// A range answer's permitted values as the host's range text: "%d" each, single spaces between.
std::string rangeText(const ia_dynamic_params_attr_st& p_stParam);

// Whether a call of the command with the option carries exactly one 32-bit value word. A key's
// own id is sent as a command only when it does: a record-carrying command would read or write
// a whole record through the key's one value word.
inline bool carriesValueWord(u32 p_nCmd, int p_nOption) {
    return ia_cmd_data_size(static_cast<int>(p_nCmd), p_nOption) == sizeof(u32);
}

// The ISP channel of a camera (camera 1 is channel 0), without overflow for any camera id.
inline int ispChannelOf(int p_nCamera) {
    return static_cast<int>(static_cast<u32>(p_nCamera) - 1u);
}

}  // namespace luxtune
