// SPDX-License-Identifier: Apache-2.0
/// @file
/// @brief Records and constants shared by every part of libluxtune and its hosts.
///
/// The setting record (KeyVal), the row of the key-command table (keycmd) with its handler type,
/// the status code of success and the bits of a controller's status word.
#pragma once

#include <stddef.h>

#include "ZqTypes.h"
#include "ia_ioctrl.h"

/// Marks a name that libluxtune exports to its hosts (default visibility).
#define LUXTUNE_API __attribute__((visibility("default")))
/// Marks a name that stays inside libluxtune (hidden visibility).
#define LUXTUNE_LOCAL __attribute__((visibility("hidden")))

/// The status of success: 0. Handlers, the batch application and most int-returning functions
/// answer it when they are done; any other value is a failure (see each function).
#define SNS_SUCCESS 0

/// @brief One setting: a key and its 32-bit value.
///
/// Parameters live in memory and on disk as arrays of these records: a scheme is one array, and a
/// scheme file is the array as it lies in memory (8 bytes a record, little-endian words, no
/// header).
struct KeyVal {
    u32 key;    ///< The key id (a SensorKey value).
    u32 value;  ///< The value; signed values are stored as their 32-bit two's complement.
};
static_assert(sizeof(KeyVal) == 8 && offsetof(KeyVal, value) == 4, "KeyVal is two words");

class ISensorController;

/// @brief A row's handler: (ISP command id, option, pointer to the value) -> status.
///
/// A member of ISensorController that applies one key: it receives the row's ISP command id
/// (never the key id), the option (IA_CMD_OPT_SET when a key is applied) and a pointer to the
/// 32-bit value word, which it may rewrite; it answers #SNS_SUCCESS or a failure status.
typedef int (ISensorController::*KeyCmdHandler)(u32 p_nKey, u32 p_nDir, void* p_pVal);

/// Room for a key name in a keycmd row (a longer name is cut and has no terminating zero).
#define SNS_KEY_NAME_LEN 32
/// Room for a handler name in a keycmd row, terminator included.
#define SNS_HANDLER_NAME_LEN 64

/// @brief One row of the key-command table.
///
/// A key name of 32 characters or more is cut to its first 32 and then has no terminating zero;
/// the handler name is always terminated. ISensorController::findFromKeyCmdMap copies rows out;
/// SensorKeyInfo gives the same facts with full names.
struct keycmd {
    u32 nKey;                                  ///< The key id.
    u32 nCmd;                                  ///< The ISP command id it is sent with (0: none).
    KeyCmdHandler pfnHandler;                  ///< The member that applies it; null for none.
    char szKeyName[SNS_KEY_NAME_LEN];          ///< The key's name; see above.
    char szHandlerName[SNS_HANDLER_NAME_LEN];  ///< "&ISensorController::doIaCmd", or "NULL".
};

/// @brief Bits of the controller's status word.
///
/// The word is shared by the host's threads and the scheduler thread without a lock: each bit is
/// set and cleared by one atomic read-modify-write, and a test reads the word once.
namespace SensorStatus {
constexpr u32 bInitializing = 0x01;    ///< init is running.
constexpr u32 bUninitializing = 0x02;  ///< uinit (or the tear-down of a repeated init) is running.
constexpr u32 bInitialized = 0x04;     ///< init has finished; stays set after uinit.
constexpr u32 bResetting = 0x08;       ///< resetParameters is running.
constexpr u32 bReloading = 0x10;       ///< resetToLastParameters is reloading the scheme file.
constexpr u32 bSwitching = 0x20;       ///< a scheme switch is applying a scheme.
/// One-shot user actions are held back while any of these is set.
constexpr u32 kBusyMask = bInitializing | bResetting | bReloading | bSwitching;
/// Scheme switches wait for (host) or skip (scheduler) while any of these is set.
constexpr u32 kSwitchBusyMask = bResetting | bReloading | bSwitching;
}  // namespace SensorStatus
