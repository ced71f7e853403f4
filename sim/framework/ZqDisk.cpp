// SPDX-License-Identifier: Apache-2.0
// The simulated device's disk: see ZqDisk.h and, for the power-cut model, ZqSim.h.
#include "ZqDisk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "ZqSim.h"

namespace {

constexpr mode_t kFileMode = 0644;  // what the device's files are created with
constexpr mode_t kFolderMode = 0755;

// One file as the power-cut model sees it.
struct Inode {
    std::string strDurable;  // its data on the disk
    bool bDirty = false;     // written or cut short since it was last synced
    bool bUnlinked = false;  // replaced by a rename or removed: strLast is its data
    std::string strLast;
};

// A name the model watches: the inode it refers to on the disk and on the running system
// (0: none, or something that is not a regular file).
struct Name {
    int nDurable = 0;
    int nLive = 0;
};

// Every name a change touched since the cut was armed, and the inodes they refer to.
struct Model {
    std::map<std::string, Name> mapNames;  // by host path
    std::map<int, Inode> mapInodes;
    int nLastId = 0;
};

using LiveData = std::map<int, std::string>;  // by inode

struct Disk {
    std::mutex mutex;
    std::string strShortWritePath;
    long nShortWriteAllow = -1;
    long nSpace = -1;  // bytes left, -1 unlimited
    bool bReadOnly = false;
    std::string strUnreadable;
    int nCutAt = 0;  // the operation at which the power fails; 0: never
    zqsim::CutOutcome stOutcome;
    int nOperations = 0;
    bool bDead = false;
    Model model;        // kept only while a cut is armed
    Model lastCut;      // the model as the last cut found it,
    LiveData lastLive;  // with the data its inodes had on the running system

    bool tracking() const { return nCutAt > 0 && !bDead; }
};

Disk& disk() {
    static Disk* s_pDisk = new Disk;
    return *s_pDisk;
}

bool isRegular(const std::string& p_strPath) {
    struct stat st;
    return ::lstat(p_strPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The data of the regular file at a name. Nothing else is ever opened: a FIFO or a device could
// block or never end, and a link leads to another file.
bool readRegular(const std::string& p_strPath, std::string& p_strData) {
    if (!isRegular(p_strPath)) return false;
    int fd = ::open(p_strPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool bOk = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);  // still what lstat saw
    std::string strData;
    char buf[4096];
    ssize_t n = 0;
    while (bOk && (n = ::read(fd, buf, sizeof buf)) > 0)
        strData.append(buf, static_cast<size_t>(n));
    ::close(fd);
    if (!bOk || n < 0) return false;
    p_strData.swap(strData);
    return true;
}

// A regular file holding p_strData at a name, in place of whatever else was there (a folder
// stays).
void putRegular(const std::string& p_strPath, const std::string& p_strData) {
    ::unlink(p_strPath.c_str());
    int fd =
        ::open(p_strPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
    if (fd < 0) return;
    for (size_t nDone = 0; nDone < p_strData.size();) {
        ssize_t n = ::write(fd, p_strData.data() + nDone, p_strData.size() - nDone);
        if (n <= 0) break;
        nDone += static_cast<size_t>(n);
    }
    ::close(fd);
}

std::string folderOf(const std::string& p_strPath) {
    size_t nSlash = p_strPath.rfind('/');
    return nSlash == std::string::npos ? std::string() : p_strPath.substr(0, nSlash);
}

int newInode(Model& p_objModel, const std::string& p_strDurable) {
    p_objModel.mapInodes[++p_objModel.nLastId].strDurable = p_strDurable;
    return p_objModel.nLastId;
}

// The model's entry for a name; at the first touch, what the disk has there counts as synced.
Name& track(Model& p_objModel, const std::string& p_strPath) {
    auto it = p_objModel.mapNames.find(p_strPath);
    if (it != p_objModel.mapNames.end()) return it->second;
    Name& objName = p_objModel.mapNames[p_strPath];
    std::string strData;
    if (readRegular(p_strPath, strData))
        objName.nDurable = objName.nLive = newInode(p_objModel, strData);
    return objName;
}

// After the host carried an operation out, only names tracked before it are looked at: what
// the host shows now is no longer what the disk held.
Name* tracked(Model& p_objModel, const std::string& p_strPath) {
    auto it = p_objModel.mapNames.find(p_strPath);
    return it == p_objModel.mapNames.end() ? nullptr : &it->second;
}

Inode* liveInode(Model& p_objModel, const std::string& p_strPath) {
    Name* pName = tracked(p_objModel, p_strPath);
    return pName && pName->nLive ? &p_objModel.mapInodes[pName->nLive] : nullptr;
}

// Keeps the data of the file at a name that a rename or a removal is about to unlink.
void keepLast(Model& p_objModel, const std::string& p_strPath) {
    Name& objName = track(p_objModel, p_strPath);
    if (objName.nLive) readRegular(p_strPath, p_objModel.mapInodes[objName.nLive].strLast);
}

void unlinkInode(Model& p_objModel, int p_nId) {
    if (p_nId) p_objModel.mapInodes[p_nId].bUnlinked = true;
}

// The data of every inode on the running system, read before the cut changes anything.
LiveData liveData(const Model& p_objModel) {
    LiveData mapData;
    for (const auto& entry : p_objModel.mapInodes)
        mapData[entry.first] =
            entry.second.bUnlinked ? entry.second.strLast : entry.second.strDurable;
    for (const auto& entry : p_objModel.mapNames) {
        if (entry.second.nLive) readRegular(entry.first, mapData[entry.second.nLive]);
    }
    return mapData;
}

// The first blocks hold the new data, the rest the old; where the kept length reaches past
// the version it takes bytes from, they read as zeros, as an unwritten block does.
std::string tornData(const std::string& p_strOld, const std::string& p_strNew,
                     const zqsim::CutOutcome& p_stOutcome) {
    size_t nLen = p_stOutcome.tornNewLength ? p_strNew.size() : p_strOld.size();
    size_t nSplit = std::min(nLen, size_t{p_stOutcome.tornBlocks} * zqsim::kDiskBlockBytes);
    std::string strData(nLen, '\0');
    size_t nNew = std::min(nSplit, p_strNew.size());
    strData.replace(0, nNew, p_strNew, 0, nNew);
    size_t nOldEnd = std::min(nLen, p_strOld.size());
    if (nOldEnd > nSplit)
        strData.replace(nSplit, nOldEnd - nSplit, p_strOld, nSplit, nOldEnd - nSplit);
    return strData;
}

// What the disk holds of an inode's data after the cut.
std::string dataAfterCut(const Inode& p_objInode, const std::string& p_strLive,
                         const zqsim::CutOutcome& p_stOutcome) {
    if (!p_objInode.bDirty) return p_objInode.strDurable;
    switch (p_stOutcome.data) {
        case zqsim::UnsyncedData::kept:
            return p_strLive;
        case zqsim::UnsyncedData::empty:
            return std::string();
        case zqsim::UnsyncedData::torn:
            return tornData(p_objInode.strDurable, p_strLive, p_stOutcome);
        case zqsim::UnsyncedData::lost:
            break;
    }
    return p_objInode.strDurable;
}

size_t largestUnsynced(const Model& p_objModel, const LiveData& p_mapLive) {
    size_t nLargest = 0;
    for (const auto& entry : p_objModel.mapInodes) {
        if (!entry.second.bDirty) continue;
        nLargest =
            std::max({nLargest, entry.second.strDurable.size(), p_mapLive.at(entry.first).size()});
    }
    return nLargest;
}

// Every outcome for files with up to p_nBytes of unsynced data; past the last block boundary,
// a tear changes nothing more.
std::vector<zqsim::CutOutcome> everyOutcome(size_t p_nBytes) {
    using zqsim::UnsyncedData;
    std::vector<zqsim::CutOutcome> vec;
    size_t nBlocks = (p_nBytes + zqsim::kDiskBlockBytes - 1) / zqsim::kDiskBlockBytes;
    for (bool bNames : {false, true}) {
        for (UnsyncedData eData : {UnsyncedData::lost, UnsyncedData::kept, UnsyncedData::empty})
            vec.push_back({eData, 0, false, bNames});
        for (unsigned k = 0; k <= nBlocks; ++k) {
            for (bool bNewLength : {false, true})
                vec.push_back({UnsyncedData::torn, k, bNewLength, bNames});
        }
    }
    return vec;
}

// What a cut with p_stOutcome leaves: the inode each watched name gets (0: none), and the data
// of those among them that had unsynced data (the others keep what the disk held).
using Aftermath = std::pair<std::vector<int>, std::vector<std::string>>;

Aftermath aftermath(const Model& p_objModel, const LiveData& p_mapLive,
                    const zqsim::CutOutcome& p_stOutcome) {
    Aftermath objAfter;
    std::set<int> setShown;
    for (const auto& entry : p_objModel.mapNames) {
        int nId = p_stOutcome.namesSurvive ? entry.second.nLive : entry.second.nDurable;
        objAfter.first.push_back(nId);
        if (nId && p_objModel.mapInodes.at(nId).bDirty) setShown.insert(nId);
    }
    for (int nId : setShown)
        objAfter.second.push_back(
            dataAfterCut(p_objModel.mapInodes.at(nId), p_mapLive.at(nId), p_stOutcome));
    return objAfter;
}

// The power fails: every name the model watches gets what the disk holds; the device is dead.
void cut(Disk& d) {
    LiveData mapLive = liveData(d.model);
    for (const auto& entry : d.model.mapNames) {
        int nId = d.stOutcome.namesSurvive ? entry.second.nLive : entry.second.nDurable;
        if (nId == 0) {
            if (isRegular(entry.first)) ::unlink(entry.first.c_str());
            continue;
        }
        putRegular(entry.first, dataAfterCut(d.model.mapInodes[nId], mapLive[nId], d.stOutcome));
    }
    d.lastCut = std::move(d.model);
    d.lastLive = std::move(mapLive);
    d.model = Model();
    d.bDead = true;
}

// Counts an operation that changes the disk; false when the power fails at it.
bool survives(Disk& d) {
    if (d.bDead) return false;
    if (d.nCutAt > 0 && ++d.nOperations == d.nCutAt) {
        cut(d);
        return false;
    }
    return true;
}

}  // namespace

namespace zqdisk {

int openRegular(const std::string& p_strHostPath, OpenHow p_eHow) {
    bool bWrite = p_eHow != kOpenRead;
    int nFlags = O_CLOEXEC | O_NONBLOCK | (bWrite ? O_WRONLY | O_CREAT | O_NOFOLLOW : O_RDONLY);
    if (p_eHow == kOpenAppend) nFlags |= O_APPEND;
    int fd = ::open(p_strHostPath.c_str(), nFlags, kFileMode);
    if (fd < 0) return -1;
    struct stat st;
    bool bOk = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (!bWrite || st.st_nlink == 1);
    if (bOk && p_eHow == kOpenTruncate) bOk = ::ftruncate(fd, 0) == 0;
    int nFlagsNow = bOk ? ::fcntl(fd, F_GETFL) : -1;
    if (nFlagsNow < 0 || ::fcntl(fd, F_SETFL, nFlagsNow & ~O_NONBLOCK) != 0) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

void makeParentFolders(const std::string& p_strHostPath) {
    for (size_t nPos = p_strHostPath.find('/', 1); nPos != std::string::npos;
         nPos = p_strHostPath.find('/', nPos + 1)) {
        ::mkdir(p_strHostPath.substr(0, nPos).c_str(), kFolderMode);
    }
}

int shortWriteErrno() {
    std::lock_guard<std::mutex> lock(disk().mutex);
    return disk().bDead ? EIO : ENOSPC;
}

int refusalErrno(bool p_bWrite) {
    std::lock_guard<std::mutex> lock(disk().mutex);
    if (disk().bDead) return EIO;
    return p_bWrite && disk().bReadOnly ? EROFS : EACCES;
}

// The two halves of each operation, which DiskOp and DiskWrite pair.
namespace {

bool beforeOpen(const std::string& p_strDevicePath, const std::string& p_strHostPath,
                bool p_bWrite) {
    Disk& d = disk();
    std::lock_guard<std::mutex> lock(d.mutex);
    if (d.bDead) return false;
    if (!p_bWrite)
        return d.strUnreadable.empty() ||
               p_strDevicePath.find(d.strUnreadable) == std::string::npos;
    if (d.bReadOnly || !survives(d)) return false;
    if (d.tracking()) track(d.model, p_strHostPath);
    return true;
}

void afterOpenForWriting(const std::string& p_strHostPath, bool p_bTruncated) {
    Disk& d = disk();
    std::lock_guard<std::mutex> lock(d.mutex);
    Name* pName = d.tracking() ? tracked(d.model, p_strHostPath) : nullptr;
    if (!pName) return;
    if (!pName->nLive) {
        pName->nLive = newInode(d.model, std::string());  // created: only its name is new
    } else if (p_bTruncated) {
        d.model.mapInodes[pName->nLive].bDirty = true;
    }
}

u32 beforeWrite(const std::string& p_strDevicePath, const std::string& p_strHostPath, u32 p_nLen) {
    Disk& d = disk();
    std::lock_guard<std::mutex> lock(d.mutex);
    if (!survives(d)) return 0;
    if (d.tracking()) track(d.model, p_strHostPath);
    u32 nAllow = p_nLen;
    if (d.nShortWriteAllow >= 0 && p_strDevicePath.find(d.strShortWritePath) != std::string::npos) {
        if (static_cast<u32>(d.nShortWriteAllow) < nAllow)
            nAllow = static_cast<u32>(d.nShortWriteAllow);
        d.nShortWriteAllow = -1;
    }
    if (d.nSpace >= 0) {
        if (static_cast<long>(nAllow) > d.nSpace) nAllow = static_cast<u32>(d.nSpace);
        d.nSpace -= nAllow;
    }
    return nAllow;
}

void afterWrite(const std::string& p_strHostPath, size_t p_nWritten) {
    Disk& d = disk();
    std::lock_guard<std::mutex> lock(d.mutex);
    Inode* pInode = d.tracking() ? liveInode(d.model, p_strHostPath) : nullptr;
    if (pInode && p_nWritten > 0) pInode->bDirty = true;
}

bool beforeSync(const std::string& /*p_strHostPath*/) {
    Disk& d = disk();
    std::lock_guard<std::mutex> lock(d.mutex);
    return survives(d);
}

void afterSync(const std::string& p_strHostPath) {
    Disk& d = disk();
    std::lock_guard<std::mutex> lock(d.mutex);
    Inode* pInode = d.tracking() ? liveInode(d.model, p_strHostPath) : nullptr;
    if (pInode && readRegular(p_strHostPath, pInode->strDurable)) pInode->bDirty = false;
}

bool beforeRename(const std::string& p_strHostFrom, const std::string& p_strHostTo) {
    Disk& d = disk();
    std::lock_guard<std::mutex> lock(d.mutex);
    if (d.bReadOnly || !survives(d)) return false;
    if (!d.tracking()) return true;
    track(d.model, p_strHostFrom);
    keepLast(d.model, p_strHostTo);
    return true;
}

void afterRename(const std::string& p_strHostFrom, const std::string& p_strHostTo) {
    Disk& d = disk();
    std::lock_guard<std::mutex> lock(d.mutex);
    Name* pFrom = d.tracking() ? tracked(d.model, p_strHostFrom) : nullptr;
    Name* pTo = d.tracking() ? tracked(d.model, p_strHostTo) : nullptr;
    // Two names of one file: the rename changes nothing.
    if (!pFrom || !pTo || pFrom == pTo || (pTo->nLive && pTo->nLive == pFrom->nLive)) return;
    unlinkInode(d.model, pTo->nLive);
    pTo->nLive = pFrom->nLive;
    pFrom->nLive = 0;
}

bool beforeRemove(const std::string& p_strHostPath) {
    Disk& d = disk();
    std::lock_guard<std::mutex> lock(d.mutex);
    if (d.bReadOnly || !survives(d)) return false;
    if (d.tracking()) keepLast(d.model, p_strHostPath);
    return true;
}

void afterRemove(const std::string& p_strHostPath) {
    Disk& d = disk();
    std::lock_guard<std::mutex> lock(d.mutex);
    Name* pName = d.tracking() ? tracked(d.model, p_strHostPath) : nullptr;
    if (!pName) return;
    unlinkInode(d.model, pName->nLive);
    pName->nLive = 0;
}

bool beforeSyncDir(const std::string& /*p_strHostDir*/) {
    Disk& d = disk();
    std::lock_guard<std::mutex> lock(d.mutex);
    return survives(d);
}

void afterSyncDir(const std::string& p_strHostDir) {
    Disk& d = disk();
    std::lock_guard<std::mutex> lock(d.mutex);
    if (!d.tracking()) return;
    std::string strDir = p_strHostDir;
    while (strDir.size() > 1 && strDir.back() == '/')
        strDir.pop_back();
    for (auto& entry : d.model.mapNames) {
        if (folderOf(entry.first) == strDir) entry.second.nDurable = entry.second.nLive;
    }
}

}  // namespace

DiskOp::DiskOp(Kind p_eKind, std::string p_strHostPath, std::string p_strHostPath2, OpenHow p_eHow,
               bool p_bAllowed)
    : m_eKind(p_eKind),
      m_strHostPath(std::move(p_strHostPath)),
      m_strHostPath2(std::move(p_strHostPath2)),
      m_eHow(p_eHow),
      m_bAllowed(p_bAllowed) {}

DiskOp DiskOp::open(const std::string& p_strDevicePath, const std::string& p_strHostPath,
                    OpenHow p_eHow) {
    bool bAllowed = beforeOpen(p_strDevicePath, p_strHostPath, p_eHow != kOpenRead);
    return DiskOp(kOpen, p_strHostPath, std::string(), p_eHow, bAllowed);
}

DiskOp DiskOp::sync(const std::string& p_strHostPath) {
    return DiskOp(kSync, p_strHostPath, std::string(), kOpenRead, beforeSync(p_strHostPath));
}

DiskOp DiskOp::rename(const std::string& p_strHostFrom, const std::string& p_strHostTo) {
    bool bAllowed = beforeRename(p_strHostFrom, p_strHostTo);
    return DiskOp(kRename, p_strHostFrom, p_strHostTo, kOpenRead, bAllowed);
}

DiskOp DiskOp::remove(const std::string& p_strHostPath) {
    return DiskOp(kRemove, p_strHostPath, std::string(), kOpenRead, beforeRemove(p_strHostPath));
}

DiskOp DiskOp::syncDir(const std::string& p_strHostDir) {
    return DiskOp(kSyncDir, p_strHostDir, std::string(), kOpenRead, beforeSyncDir(p_strHostDir));
}

void DiskOp::commit() {
    if (!m_bAllowed || m_bDone) return;
    m_bDone = true;
    follow(m_eKind, m_strHostPath, m_strHostPath2, m_eHow);
}

void DiskOp::follow(Kind p_eKind, const std::string& p_strHostPath,
                    const std::string& p_strHostPath2, OpenHow p_eHow) {
    switch (p_eKind) {
        case kOpen:
            if (p_eHow != kOpenRead) afterOpenForWriting(p_strHostPath, p_eHow == kOpenTruncate);
            break;
        case kSync:
            afterSync(p_strHostPath);
            break;
        case kRename:
            afterRename(p_strHostPath, p_strHostPath2);
            break;
        case kRemove:
            afterRemove(p_strHostPath);
            break;
        case kSyncDir:
            afterSyncDir(p_strHostPath);
            break;
    }
}

DiskWrite::DiskWrite(const std::string& p_strDevicePath, const std::string& p_strHostPath,
                     u32 p_nLen)
    : m_strHostPath(p_strHostPath),
      m_nAllowed(beforeWrite(p_strDevicePath, p_strHostPath, p_nLen)) {}

void DiskWrite::commit(size_t p_nWritten) {
    afterWrite(m_strHostPath, p_nWritten);
}

ShellCommand::ShellCommand() {
    Disk& d = disk();
    std::lock_guard<std::mutex> lock(d.mutex);
    m_bMayRun = !d.bDead && !d.bReadOnly && survives(d);
}

// The shell's removals are taken as durable at once (as if it synced its folders): a watched
// name whose file is gone loses it on the disk as well.
ShellCommand::~ShellCommand() {
    Disk& d = disk();
    std::lock_guard<std::mutex> lock(d.mutex);
    if (!m_bMayRun || !d.tracking()) return;
    for (auto& entry : d.model.mapNames) {
        if (entry.second.nLive && !isRegular(entry.first))
            entry.second.nLive = entry.second.nDurable = 0;
    }
}

}  // namespace zqdisk

namespace zqsim {

void failNextWrite(const std::string& p_strPathPart, unsigned p_nAllowBytes) {
    std::lock_guard<std::mutex> lock(disk().mutex);
    disk().strShortWritePath = p_strPathPart;
    disk().nShortWriteAllow = static_cast<long>(p_nAllowBytes);
}

void setDiskSpace(long p_nBytes) {
    std::lock_guard<std::mutex> lock(disk().mutex);
    disk().nSpace = p_nBytes;
}

void setReadOnly(bool p_bReadOnly) {
    std::lock_guard<std::mutex> lock(disk().mutex);
    disk().bReadOnly = p_bReadOnly;
}

void setUnreadable(const std::string& p_strPathPart) {
    std::lock_guard<std::mutex> lock(disk().mutex);
    disk().strUnreadable = p_strPathPart;
}

void armPowerCut(int p_nAtOperation, const CutOutcome& p_stOutcome) {
    std::lock_guard<std::mutex> lock(disk().mutex);
    disk().nCutAt = p_nAtOperation;
    disk().stOutcome = p_stOutcome;
    disk().nOperations = 0;
    disk().bDead = false;
    disk().model = Model();
    disk().lastCut = Model();
    disk().lastLive.clear();
}

bool powerCutHappened() {
    std::lock_guard<std::mutex> lock(disk().mutex);
    return disk().bDead;
}

std::vector<CutOutcome> distinctOutcomesOfLastCut() {
    Disk& d = disk();
    std::lock_guard<std::mutex> lock(d.mutex);
    std::vector<CutOutcome> vecDistinct;
    std::set<Aftermath> setSeen;
    for (const CutOutcome& stOutcome : everyOutcome(largestUnsynced(d.lastCut, d.lastLive))) {
        if (setSeen.insert(aftermath(d.lastCut, d.lastLive, stOutcome)).second)
            vecDistinct.push_back(stOutcome);
    }
    return vecDistinct;
}

int diskOperations() {
    std::lock_guard<std::mutex> lock(disk().mutex);
    return disk().nOperations;
}

void clearPowerCut() {
    std::lock_guard<std::mutex> lock(disk().mutex);
    disk().nCutAt = 0;
    disk().bDead = false;
    disk().model = Model();
}

void clearFileFaults() {
    clearPowerCut();
    std::lock_guard<std::mutex> lock(disk().mutex);
    disk().nShortWriteAllow = -1;
    disk().nSpace = -1;
    disk().bReadOnly = false;
    disk().strUnreadable.clear();
}

}  // namespace zqsim
