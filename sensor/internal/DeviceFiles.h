// SPDX-License-Identifier: Apache-2.0
// How the library reaches the device's files safely whatever the framework's ZqFile::open does:
// on a camera that open may be a plain open(2), which follows a link at the name and waits on a
// FIFO until a writer comes. So every file is checked by the library itself, through a
// descriptor opened without blocking, before its name goes to ZqFile and again through the
// handle ZqFile gives; files in a folder anyone may write to (/tmp) never go to ZqFile at all.
// Internal to the library.
#pragma once

#include <string>
#include <vector>

#include "ZqFramework.h"
#include "ZqTypes.h"

namespace luxtune {
namespace files {

// Why a file operation failed: an errno value, or one of these.
enum : int {
    kNotRegular = -1,  // a FIFO, device, socket, folder or link stands at the name
    kNotTheFile = -2,  // the framework opened another file than the one checked
    kNoHandle = -3,    // the framework gave no handle to check the open file through
};
// The failure as text ("No space left on device", "not a regular file", ...).
std::string describe(int p_nError);

// Where a device path lies on this machine: the platform hook's mapping (a development
// machine), else the path itself.
std::string hostPath(const std::string& p_strDevicePath);
// Whether anything has the name; a link counts itself, wherever it leads.
bool exists(const char* p_szDevicePath);
// Files in a folder every user may write to: another user can put anything at their names at
// any moment, so they are read only through a descriptor of the library's own.
bool inSharedFolder(const char* p_szDevicePath);

// Reads at most p_nCap bytes of the regular file at the name into p_strData: a shared folder's
// file through the library's own descriptor (opened without blocking, not following a link at
// the name), any other through ZqFile after openChecked. p_bLonger tells whether the file holds
// more. False, with p_nError, when it cannot be opened or read.
bool readCapped(const char* p_szDevicePath, size_t p_nCap, std::string& p_strData, bool& p_bLonger,
                int& p_nError);

// The length of the regular file at the name (ZqFile's, outside shared folders); false, with
// p_nError, when it cannot be opened.
bool lengthOf(const char* p_szDevicePath, INT64& p_nLength, int& p_nError);

// Opens the regular file at the name with p_objFile for reading: it is checked without blocking
// first, and the file ZqFile opened must be the one checked. Shared folders are refused (their
// files go through readCapped). False, with p_nError, and p_objFile closed, when it cannot.
bool openChecked(ZqFile& p_objFile, const char* p_szDevicePath, int& p_nError);

// Whether a file the framework is about to read itself (its parsers) is a regular file; the
// framework's own open then cannot wait on it.
bool readableByFramework(const char* p_szDevicePath);

// The framework's parsers, given only a regular file.
inline bool parseMachineInfo(const char* p_szDevicePath, MachineInfo& p_objInfo) {
    return readableByFramework(p_szDevicePath) &&
           SystemInfoParser::parseMachineInfo(p_szDevicePath, p_objInfo);
}
inline bool parseModules(const char* p_szDevicePath, const std::string& p_strModel,
                         const std::string& p_strCode, std::vector<ModuleConfigure>& p_vecModules) {
    return readableByFramework(p_szDevicePath) &&
           ModuleConfigureParser::parse(p_szDevicePath, p_strModel, p_strCode, p_vecModules);
}

// The library's own disk operations, on device paths; 0 or an errno value. Each goes through the
// platform hook, when there is one, so that a development machine's disk model sees it.
int createExclusive(const std::string& p_strDevicePath, int& p_nFd);  // a new file, 0644
int syncDescriptor(int p_nFd, const std::string& p_strDevicePath);
int renameOver(const std::string& p_strFrom, const std::string& p_strTo);
int removeName(const std::string& p_strDevicePath);  // a link itself, never what it leads to
int syncFolderOf(const std::string& p_strDevicePath);
// Every entry of the folder of p_strDevicePath whose name starts with the file's name followed
// by p_szSuffix, by name.
std::vector<std::string> siblingsWithSuffix(const std::string& p_strDevicePath,
                                            const char* p_szSuffix);

}  // namespace files
}  // namespace luxtune
