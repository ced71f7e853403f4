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
// The errno of an operation a before* refused.
int refusalErrno(bool p_bWrite);

// Each before* counts an operation that changes the disk (the power may fail at it) and returns
// false when the operation must fail; the matching after* tells the power-cut model what the
// host then carried out, so that an operation that failed leaves the model as it was. Paths are
// device paths; the host path is where the file lies on this machine.
bool beforeOpen(const std::string& p_strDevicePath, const std::string& p_strHostPath,
                bool p_bWrite);
void afterOpenForWriting(const std::string& p_strHostPath, bool p_bTruncated);
// How many of p_nLen bytes a write may store (0 when none may).
u32 beforeWrite(const std::string& p_strDevicePath, const std::string& p_strHostPath, u32 p_nLen);
void afterWrite(const std::string& p_strHostPath, size_t p_nWritten);
bool beforeSync(const std::string& p_strHostPath);
void afterSync(const std::string& p_strHostPath);
bool beforeRename(const std::string& p_strHostFrom, const std::string& p_strHostTo);
void afterRename(const std::string& p_strHostFrom, const std::string& p_strHostTo);
bool beforeRemove(const std::string& p_strHostPath);
void afterRemove(const std::string& p_strHostPath);
bool beforeSyncDir(const std::string& p_strHostDir);
void afterSyncDir(const std::string& p_strHostDir);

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
