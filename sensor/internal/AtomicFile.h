// SPDX-License-Identifier: Apache-2.0
// Saves that replace a file only by a complete new one go through a temporary file next to it,
// so that a power cut never leaves the file empty or half written. Internal to the library.
#pragma once

#include <sys/stat.h>

#include <string>

#include "ZqFramework.h"

namespace luxtune {

// What a save came to: the count written, and 0 when the file was replaced or why it was not
// (an errno value or a luxtune::files code).
struct SaveOutcome {
    int nWritten = 0;
    int nError = 0;
};

// Why the calling thread's last save (keyValToFile, saveToFile, setVersion) did not replace its
// file, or 0 when it did: keyValToFile itself always answers 0.
int lastSaveError();

// Removes the temporary files that saves of p_szPath cut short by a power failure left behind.
void removeLeftoverTemp(const char* p_szPath);

// The data goes to a temporary file in the same folder, reaches the disk, and only then
// replaces the old file. Without a commit the temporary file is removed and the old file stays.
//
// The temporary file is created by the library itself, exclusively and under a name nobody can
// guess, so no link or other file can stand at that name; only then is it opened through
// ZqFile, and the file ZqFile opened must be that very file. The rename replaces whatever is at
// the file's own name (a link included) without writing through it.
class AtomicFileWriter {
  public:
    explicit AtomicFileWriter(const char* p_szPath);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool open();
    int write(const void* p_pData, u32 p_nLen);
    // Replaces the old file; false (and the old file kept) when the data did not reach the disk.
    bool commit();
    // Why the save failed so far: 0, an errno value or a luxtune::files code.
    int error() const { return m_nError; }

  private:
    bool createTemp();
    bool fail(int p_nError);

    std::string m_strPath;
    std::string m_strTemp;    // empty until created
    struct stat m_stTemp {};  // the file created there
    ZqFile m_objFile;
    int m_nError = 0;
    bool m_bCommitted = false;
};

}  // namespace luxtune
