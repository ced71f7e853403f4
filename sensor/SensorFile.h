// SPDX-License-Identifier: Apache-2.0
/// @file
/// @brief Source unit "SensorFile": parameter files and the show-beaway flag (the UI style
/// document's functions are in SensorStyle.h, which this header includes).
///
/// Scheme parameter files are bare arrays of KeyVal records (8 bytes each, little-endian); the
/// version file holds one 32-bit word. Every function goes through the device framework's files
/// (ZqFile), keeps no state of its own apart from the show-beaway flag, and takes no lock: the
/// controller's operations that use them hold whatever lock they need.
#pragma once

#include <atomic>
#include <string>

#include "SensorDef.h"
#include "SensorStyle.h"  // the style functions, declared here before they had their own header

/// @name Parameter files
/// @{

/// @brief The file's length.
/// @return The length in bytes, or what the framework reports for a file it cannot open (-1);
///         a file that cannot be opened is also reported.
LUXTUNE_API INT64 getFileLen(const char* file_name);
/// @brief Reads file_len bytes into data; adds no terminating zero.
/// @return file_len when all were read, else -1 (the file cannot be opened, data is null,
///         file_len is negative or above INT_MAX, or the file is shorter). Nothing is reported.
LUXTUNE_API int loadFromFile(const char* file_name, char* data, INT64 file_len);
/// @brief Writes file_len bytes. The old file is replaced only by a complete new one.
///
/// The data goes to a temporary file in the same folder, reaches the disk and is then renamed
/// over the old file, so a power cut leaves either the old or the new file. A failed open, a
/// short write or a failed sync is reported and the old file stays.
/// @return The count written.
LUXTUNE_API int saveToFile(char* file_name, char* data, INT64 file_len);
/// @brief Reads p_nKeyValNum records (fewer when the file is short; the rest keep their
/// contents).
///
/// Only whole records are taken: a torn last record keeps its previous contents. A file that
/// cannot be opened or is shorter is reported; a longer file's rest is ignored. The keys are
/// taken as stored, not checked.
/// @return Always 0 (#SNS_SUCCESS); a damaged file shows only in the report.
LUXTUNE_API int keyValFromFile(char* file_name, KeyVal* p_pKeyVal, u32 p_nKeyValNum);
/// @brief Writes p_nKeyValSum records, replacing the old file only by a complete new one (as
/// saveToFile does). Failures are reported.
/// @return Always 0 (#SNS_SUCCESS).
LUXTUNE_API int keyValToFile(char* file_name, KeyVal* p_pKeyVal, u32 p_nKeyValSum);
/// @brief The parameter-layout version of the stored scheme files, from
/// "/mnt/mtd/code/config_file/snsversion.cfg".
/// @return 0 when read (*p_pnVersion set), -1 otherwise (missing or shorter than 4 bytes;
///         *p_pnVersion untouched).
LUXTUNE_API int getVersion(u32* p_pnVersion);
/// @brief Writes the parameter-layout version file (replaced whole, as saveToFile does).
/// @return 0 when written, -1 otherwise.
LUXTUNE_API int setVersion(u32 p_nVersion);

/// @}

/// @name Show-beaway flag
/// Whether the UI offers the beaway control; one flag for the whole library.
/// @{

/// @brief The show-beaway flag: true at load. Set by ISensorController::init from the video
/// module's streams and by the host; read by the dynamic style and the beaway key's handler.
/// Read and written whole, without a lock.
extern LUXTUNE_API std::atomic<bool> g_bShoWBeawayFalg;
/// Sets the show-beaway flag. Any thread, no lock.
LUXTUNE_API void setshowBeawayFalg(bool p_bShow);
/// The show-beaway flag. Any thread, no lock.
LUXTUNE_API bool getshowBeawayFalg();

/// @}
