// SPDX-License-Identifier: Apache-2.0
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

// How many bytes of a key's value word a call of the command with the option reads or writes:
// 4 for a plain value, fewer for a narrower one kept at the word's start (the heater's one-byte
// flag), 0 when the call carries no value word but a larger record or the host's own.
inline unsigned valueWordBytes(u32 p_nCmd, int p_nOption) {
    unsigned nBytes = ia_cmd_data_size(static_cast<int>(p_nCmd), p_nOption);
    return nBytes <= sizeof(u32) ? nBytes : 0;
}

// Whether a call of the command with the option carries its data in one 32-bit value word. A
// key's own id is sent as a command only when it does: a record-carrying command would read or
// write a whole record through the key's one value word.
inline bool carriesValueWord(u32 p_nCmd, int p_nOption) {
    return valueWordBytes(p_nCmd, p_nOption) != 0;
}

// The value a narrower answer left at the start of a word (on this little-endian target, its
// low bytes): the rest of the word is not the ISP's and reads as 0.
inline u32 answeredValue(u32 p_nWord, unsigned p_nBytes) {
    if (p_nBytes >= sizeof(u32)) return p_nWord;
    return p_nWord & ((u32{1} << (8 * p_nBytes)) - 1);
}

// The ISP channel of a camera (camera 1 is channel 0), without overflow for any camera id.
inline int ispChannelOf(int p_nCamera) {
    return static_cast<int>(static_cast<u32>(p_nCamera) - 1u);
}

}  // namespace luxtune
