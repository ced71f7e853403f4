// SPDX-License-Identifier: Apache-2.0
// Controls of the simulated device framework, for tests and the simulated camera. None of this
// exists on the device.
#pragma once

#include <string>
#include <vector>

class GThread;
class ZqFile;

namespace zqsim {

// ---------------------------------------------------------------------------------------------
// Where the device's files lie. When LUXTUNE_ROOT names a folder, every device path
// ("/mnt/mtd/...", "/tmp/Debug.sign") lies under it: tests and the simulated camera each work in
// a folder of their own. Unset, a path is used as it stands. The library learns the mapping
// through the hook of LuxtuneSeam.h, which this stand-in provides and a device framework does
// not.

// A device path as a path on this machine.
std::string mapPath(const std::string& p_strDevicePath);
// How many device paths the library has had mapped so far (each file it touches, each report's
// switch-file check): what the benchmarks count to price an operation's file look-ups.
long pathsMapped();
// Whether anything has the device path.
bool exists(const std::string& p_strDevicePath);

// The disk operations outside ZqFile, through the disk model (faults and power cuts), as the
// library makes them itself: false when they fail.
bool syncFile(ZqFile& p_objFile);  // flushes an open file's data to the disk
bool renameFile(const std::string& p_strFrom, const std::string& p_strTo);
bool removeFile(const std::string& p_strPath);  // a link itself, not what it leads to
bool syncFolder(const std::string& p_strDir);

// Whether this build's ZqFile::open is the plain one of a vendor framework (follows links,
// waits on FIFOs) rather than the checking one.
bool plainOpen();
// Whether a worker thread runs.
bool threadRunning(const GThread& p_objThread);

// Every CorvaneTime pause lasts its length times this factor (1 by default, 0 = no pause).
void setTimeScale(double p_dScale);
double timeScale();

// Fixes the device's local hour and minute (the other fields follow the real clock), or goes
// back to the real clock.
void setClock(int p_nHour, int p_nMinute);
void useRealClock();

// Commands run by sy_system, as the caller gave them (before path mapping), oldest first.
std::vector<std::string> systemCommands();
void clearSystemCommands();

// The next write to a file whose device path contains p_strPathPart stores at most
// p_nAllowBytes bytes of its data and reports that short count, as a full disk would.
void failNextWrite(const std::string& p_strPathPart, unsigned p_nAllowBytes);
// A disk with this many bytes left (-1: unlimited); writes past it come up short.
void setDiskSpace(long p_nBytes);
// A read-only disk: opening for writing, renaming, removing and shell deletions fail.
void setReadOnly(bool p_bReadOnly);
// Files whose device path contains p_strPathPart cannot be opened for reading ("": none).
void setUnreadable(const std::string& p_strPathPart);

// Power cut. Every file operation that changes the disk (opening for writing, a write, a sync,
// a rename, a removal, a folder sync, a shell command run by sy_system) is counted from here; at
// the p_nAtOperation-th the power fails before the operation takes effect, every file goes back
// to what the disk could hold afterwards, and every later file operation fails. 0: never.
//
// What the cut leaves is what a journalling flash file system (ext4, UBIFS) may find after one,
// the CutOutcome choosing among the possibilities, alike for every file:
// - Files are inodes. A rename moves one, with its synced and its unsynced data, to the new
//   name; the inode a rename replaced or a removal unlinked keeps its data in case that name
//   change is lost.
// - Data a file received since its last syncFile (writes, and emptying it on opening) is
//   lost, kept, left as an empty file (its size reached the disk, its data did not), or torn at
//   a kDiskBlockBytes boundary: the first blocks new, the rest old, with the old or the new
//   length (bytes neither version had there read as zeros). This holds for new files (whose
//   synced data is none), for files rewritten in place and for a file renamed over another.
// - A creation, a rename or a removal is durable once its folder is synced (syncFolder);
//   before that, all of them are lost or all survive (the journal was committed just before).
// - Synced data and synced names are durable. Files on the disk when the cut is armed count as
//   synced, and so does whatever a shell command removed: the shell is not modelled.
// Only regular files are read, tracked or put back; a link, FIFO or device is never read, never
// written through and never put back.
constexpr unsigned kDiskBlockBytes = 512;

// What becomes of data not yet synced when the power fails.
enum class UnsyncedData { lost, kept, empty, torn };

struct CutOutcome {
    UnsyncedData data = UnsyncedData::lost;
    unsigned tornBlocks = 0;     // torn: how many leading blocks hold the new data
    bool tornNewLength = false;  // torn: the file has the new length (else the old one)
    bool namesSurvive = false;   // unsynced creations, renames and removals reached the disk
};

// The default outcome is the harshest usual one: unsynced data and names are both lost.
void armPowerCut(int p_nAtOperation, const CutOutcome& p_stOutcome = CutOutcome());
bool powerCutHappened();
// The outcomes the last cut could have had, one for each distinct disk they leave: of those
// that leave the very same files only the first is listed (names lost before names kept; data
// lost, kept, emptied, then torn after 0, 1, ... blocks with the old, then the new length), so
// the default outcome comes first. A sweep that runs these has run every outcome.
std::vector<CutOutcome> distinctOutcomesOfLastCut();
int diskOperations();
// The next start: the device works again; the disk keeps what survived.
void clearPowerCut();

// Back to a healthy disk: no fault, no power cut.
void clearFileFaults();

// A temporary device root: a new folder <p_strParent>/<p_strName>-XXXXXX holding a copy of the
// device tree p_strTree (none when empty) and every device folder the library writes to, with
// LUXTUNE_ROOT pointing at it while it exists. Throws std::runtime_error, saying why, when it
// cannot be made.
class DeviceRoot {
  public:
    explicit DeviceRoot(const std::string& p_strName, const std::string& p_strTree = "",
                        const std::string& p_strParent = "/tmp");
    // LUXTUNE_ROOT goes back to what it was; the folder is removed unless kept.
    ~DeviceRoot();
    DeviceRoot(const DeviceRoot&) = delete;
    DeviceRoot& operator=(const DeviceRoot&) = delete;

    const std::string& path() const { return m_strPath; }
    // A device path ("/tmp/Debug.sign") as a path on this machine.
    std::string host(const std::string& p_strDevicePath) const {
        return m_strPath + p_strDevicePath;
    }
    // Makes the machine information that of the copied tree's variants/<p_strVariant>; false
    // when the tree has no such variant.
    bool useVariant(const std::string& p_strVariant) const;
    // Leaves the folder in place at the end, for a look at the files.
    void keep() { m_bKeep = true; }

  private:
    std::string m_strPath;
    bool m_bKeep = false;
    bool m_bHadRoot = false;  // LUXTUNE_ROOT was set before, to m_strOldRoot
    std::string m_strOldRoot;
};

}  // namespace zqsim
