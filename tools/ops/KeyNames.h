// SPDX-License-Identifier: Apache-2.0
// Keys and ISP commands by name: what the engineer types (full or short names, ids) and how the
// traces label what the stand-ins received.
#pragma once

#include <string>
#include <vector>

#include "SensorKeys.h"

namespace simkeys {

// A key by its table name ("KEY_BRIGHTNESS"), its short name ("brightness"), either in any
// case, or its decimal (0x hexadecimal) id; ids outside the table are allowed. An unknown name
// is a RequestError that suggests the nearest names.
u32 parseKey(const std::string& p_strWord);
bool isTableKey(u32 p_nKey);

// The key's table name, or its decimal id when the table has no such key.
std::string keyName(u32 p_nKey);
// The name without "KEY_", in lower case: "brightness", "max_shutter".
std::string shortName(const SensorKeyInfo& p_stInfo);
// Table names close to a word that names no key, nearest first.
std::vector<std::string> nearNames(const std::string& p_strWord);

// The key the table sends with an ISP command (the reverse of its command column), or null.
const SensorKeyInfo* keyOfCommand(int p_nCmd);
// An ISP command's name: the key sent with it, else the ISP interface's own name, else "".
std::string commandName(int p_nCmd);
// "34 (KEY_BRIGHTNESS)", "168 (KEY_WHITE_SWITCH, key 170)", "153 (IA_CMD_DN_STATE)" or "99":
// an ISP command as the trace shows it.
std::string commandLabel(int p_nCmd);
// A key id as the video module receives it: the key's name, else the ISP interface's name of
// that number, else "".
std::string keyIdName(int p_nKey);

}  // namespace simkeys
