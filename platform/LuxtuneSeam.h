// SPDX-License-Identifier: Apache-2.0
/// @file
/// @brief An optional hook through which a development platform shows libluxtune where the
/// device's files lie and watches the disk operations the library makes itself.
///
/// A device framework does not provide it: libluxtune then uses every device path as it stands
/// and makes its own disk operations (creating a temporary file, flushing a file to the disk,
/// renaming, removing, syncing a folder, opening a file to read without blocking) with plain
/// POSIX calls. The framework stand-in under sim/framework provides it, so that tests and the
/// simulated camera run in a folder of their own and its disk model sees every operation.
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/// The disk operations libluxtune makes itself, outside ZqFile.
enum luxtune_disk_op {
    LUXTUNE_OP_OPEN_READ = 1,  ///< open a file to read it (one path)
    LUXTUNE_OP_CREATE = 2,     ///< create a new file for writing (one path)
    LUXTUNE_OP_SYNC = 3,       ///< flush a file's data to the disk (one path)
    LUXTUNE_OP_RENAME = 4,     ///< rename the first path over the second
    LUXTUNE_OP_REMOVE = 5,     ///< remove a name (one path)
    LUXTUNE_OP_SYNC_DIR = 6,   ///< flush a folder's entries to the disk (one path)
};

/// The hook's operations. Paths handed to before and after are paths on this machine, as
/// map_path gave them.
struct luxtune_seam {
    /// Writes where the device path p_szDevicePath lies on this machine into p_szOut (p_nSize
    /// bytes, terminator included); its length, or -1 when it does not fit.
    int (*map_path)(const char* p_szDevicePath, char* p_szOut, size_t p_nSize);
    /// Called before the operation: 0 to carry it out, or an errno value it then fails with.
    int (*before)(enum luxtune_disk_op p_eOp, const char* p_szPath, const char* p_szPath2);
    /// Called after the operation succeeded.
    void (*after)(enum luxtune_disk_op p_eOp, const char* p_szPath, const char* p_szPath2);
};

/// The platform's hook. libluxtune refers to it weakly: on a platform without it the symbol is
/// absent and the library works without a hook.
const struct luxtune_seam* luxtune_platform_seam(void);

#ifdef __cplusplus
}
#endif
