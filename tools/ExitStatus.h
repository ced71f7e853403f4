// SPDX-License-Identifier: Apache-2.0
// The program's exit statuses: a run of commands and a settings server end with them.
#pragma once

// Exit statuses of a non-interactive run and of a server.
constexpr int kExitOk = 0;
constexpr int kExitError = 1;      // a command could not be run as typed (or a --strict check)
constexpr int kExitOptions = 2;    // the program's own options were not understood
constexpr int kExitFailed = 3;     // the library refused or failed (false, or a non-zero status)
constexpr int kExitUnflushed = 4;  // all went well, but a --root session left changes unflushed
constexpr int kExitSignal = 128;   // plus the signal that ended the session
