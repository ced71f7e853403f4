// Saves that replace a file only by a complete new one go through a temporary file next to it,
// so that a power cut never leaves the file empty or half written. Internal to the library.
#pragma once

#include <string>

#include "ZqFramework.h"

namespace luxtune {

// The temporary file a save of p_szPath writes first.
std::string tempFileOf(const char* p_szPath);
// Removes a temporary file that a save cut short by a power failure left behind.
void removeLeftoverTemp(const char* p_szPath);

// The data goes to a temporary file in the same folder, reaches the disk, and only then
// replaces the old file. Without a commit the temporary file is removed and the old file stays.
class AtomicFileWriter {
  public:
    explicit AtomicFileWriter(const char* p_szPath);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // A fresh temporary file: whatever had its name (a save cut short, or a link someone placed
    // there) is removed, and the new file is created only if nothing took the name meanwhile.
    bool open();
    int write(const void* p_pData, u32 p_nLen);
    // Replaces the old file; false (and the old file kept) when the data did not reach the disk.
    bool commit();

  private:
    std::string m_strPath;
    std::string m_strTemp;
    ZqFile m_objFile;
    bool m_bCommitted = false;
};

}  // namespace luxtune
