// SPDX-License-Identifier: Apache-2.0
// `luxtune-sim passwd [--onvif] FILE USER`: adds a user to the settings server's users file, or
// gives one a new password. Needs no device root and starts no controller.
#pragma once

#include <string>
#include <vector>

// p_vecArgs: [--onvif] FILE and USER; --onvif also keeps the password itself (Base64) on the
// user's line, for ONVIF's WS-Security. The password comes from standard input (one line; on a
// terminal it is asked for twice, without echo). The file is replaced whole, never half written,
// and the other lines stay as they were. False, said why on standard error, when refused or not
// done; otherwise "USER added" or "USER changed" on standard output unless p_bQuiet.
bool runPasswd(const std::vector<std::string>& p_vecArgs, bool p_bQuiet);
