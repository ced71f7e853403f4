// SPDX-License-Identifier: Apache-2.0
// The simulated device's disk: the faults tests arm (short writes, a full disk, a read-only
// disk, unreadable files) and the power cut, which leaves what a flash file system could hold
// afterwards (see ZqSim.h). Internal to the framework stand-in; tests reach it through ZqSim.h.
#pragma once

#include <string>

#include "ZqTypes.h"

namespace zqdisk {

// How the stand-in opens a file on this machine.
enum OpenHow { kOpenRead, kOpenTruncate, kOpenAppend };
// A descriptor of a regular file, opened without blocking (then made blocking again) and, for
// writing, without following a link at the name and only when the file has no other name; a file
// is emptied only after these checks. -1 when the path holds anything else.
int openRegular(const std::string& p_strHostPath, OpenHow p_eHow);
// Creates the folders above a path on this machine.
void makeParentFolders(const std::string& p_strHostPath);
// The errno of a write the disk cut short: no space, or no disk after a power cut.
int shortWriteErrno();
// The errno of an operation a DiskOp refused.
int refusalErrno(bool p_bWrite);

// One disk operation, as a scope. Constructing it counts the operation (the power may fail at
// it) and decides whether it may go ahead; commit() then tells the power-cut model what was
// carried out. An operation never committed (refused, or failed on this machine) leaves the
// model as it was, so a caller cannot forget the second half on an early return. Paths are
// host paths (where the file lies on this machine); an open also takes the device path, which
// the faults name.
class DiskOp {
  public:
    enum Kind { kOpen, kSync, kRename, kRemove, kSyncDir };

    static DiskOp open(const std::string& p_strDevicePath, const std::string& p_strHostPath,
                       OpenHow p_eHow);
    static DiskOp sync(const std::string& p_strHostPath);
    static DiskOp rename(const std::string& p_strHostFrom, const std::string& p_strHostTo);
    static DiskOp remove(const std::string& p_strHostPath);
    static DiskOp syncDir(const std::string& p_strHostDir);
    DiskOp(const DiskOp&) = delete;
    DiskOp& operator=(const DiskOp&) = delete;
    ~DiskOp() = default;

    // False when the operation must fail (a fault, a read-only or dead disk, the power cut).
    bool allowed() const { return m_bAllowed; }
    // The operation was carried out: the model follows it. Once; nothing when not allowed.
    void commit();
    // The commit half alone, for the library's hook (LuxtuneSeam.h), which reports the check and
    // the outcome of one operation as two calls; everything in the stand-in uses a DiskOp.
    static void follow(Kind p_eKind, const std::string& p_strHostPath,
                       const std::string& p_strHostPath2, OpenHow p_eHow);

  private:
    DiskOp(Kind p_eKind, std::string p_strHostPath, std::string p_strHostPath2, OpenHow p_eHow,
           bool p_bAllowed);

    Kind m_eKind;
    std::string m_strHostPath;
    std::string m_strHostPath2;  // a rename's target
    OpenHow m_eHow;
    bool m_bAllowed;
    bool m_bDone = false;
};

// One write, as a scope: constructing it counts the write and decides how many of its bytes
// may be stored; commit() tells the model how many were.
class DiskWrite {
  public:
    DiskWrite(const std::string& p_strDevicePath, const std::string& p_strHostPath, u32 p_nLen);
    DiskWrite(const DiskWrite&) = delete;
    DiskWrite& operator=(const DiskWrite&) = delete;
    ~DiskWrite() = default;

    // How many of the bytes the write may store (0 when none may).
    u32 allowed() const { return m_nAllowed; }
    void commit(size_t p_nWritten);

  private:
    std::string m_strHostPath;
    u32 m_nAllowed;
};

// A shell command that may change the disk, for the time it runs: one operation (the power may
// fail at it, and the command then does not run). What it removed is durable when it ends.
class ShellCommand {
  public:
    ShellCommand();
    ~ShellCommand();
    ShellCommand(const ShellCommand&) = delete;
    ShellCommand& operator=(const ShellCommand&) = delete;
    // False when the disk is read-only or dead: the command must not run.
    bool mayRun() const { return m_bMayRun; }

  private:
    bool m_bMayRun;
};

}  // namespace zqdisk
