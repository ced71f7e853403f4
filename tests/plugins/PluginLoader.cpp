// SPDX-License-Identifier: Apache-2.0
#include "PluginLoader.h"

#include <dlfcn.h>
#include <elf.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "VendorIspSim.h"

// Assembles the four bytes at the offset as a little-endian word, so the value does not depend on
// host byte order or on the offset being aligned; for example, bytes 10 27 00 00 (hex) read as
// 10000.
uint32_t wordAt(const void* p_pBase, size_t p_nOffset) {
    const uint8_t* p = static_cast<const uint8_t*>(p_pBase) + p_nOffset;
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The same for two bytes; p[1] << 8 is computed in int before the cast, so no high bits are lost.
uint16_t halfAt(const void* p_pBase, size_t p_nOffset) {
    const uint8_t* p = static_cast<const uint8_t*>(p_pBase) + p_nOffset;
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint8_t byteAt(const void* p_pBase, size_t p_nOffset) {
    return static_cast<const uint8_t*>(p_pBase)[p_nOffset];
}

// A pointer slot is eight bytes, read as a low word at the offset and a high word four bytes
// later; for example, the slot at 72 reads bytes 72 to 79.
const void* pointerAt(const void* p_pBase, size_t p_nOffset) {
    uint64_t nAddress =
        static_cast<uint64_t>(wordAt(p_pBase, p_nOffset + 4)) << 32 | wordAt(p_pBase, p_nOffset);
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(nAddress));
}

namespace {

// Reads a pointer slot and casts it to the function type Fn. EXPECT_NE records a failure without
// stopping the test, and the pointer is returned as read.
template <typename Fn>
Fn functionAt(const void* p_pBase, size_t p_nOffset) {
    const void* pFunction = pointerAt(p_pBase, p_nOffset);
    EXPECT_NE(nullptr, pFunction) << "no function at offset " << p_nOffset;
    return reinterpret_cast<Fn>(const_cast<void*>(pFunction));
}

}  // namespace

// RTLD_NOW resolves every symbol at load, so an unresolved name fails here rather than at the
// first call. RTLD_LOCAL keeps each plug-in's exports, which share names such as gst_sensor, out
// of the global scope. A failed load leaves m_pHandle null, which of() reports.
LoadedPlugin::LoadedPlugin(Sensor p_eSensor, const char* p_szFile, const char* p_szIpipe)
    : m_eSensor(p_eSensor),
      m_strFile(p_szFile),
      m_szIpipe(p_szIpipe),
      m_pHandle(dlopen(p_szFile, RTLD_NOW | RTLD_LOCAL)) {}

// The array is built on the first call and its plug-ins are never unloaded. It is indexed by the
// enum's value, so its order must follow the enum. A failed load adds a failure on each call, but
// the object is still returned.
const LoadedPlugin& LoadedPlugin::of(Sensor p_eSensor) {
    static const LoadedPlugin* s_apPlugins[] = {
        new LoadedPlugin(Sensor::Pmd2041Z5, PLUGIN_PMD2041_Z5_FILE, "gst_pmd2041_z5_ipipe"),
        new LoadedPlugin(Sensor::Imx675Slave, PLUGIN_IMX675_SLAVE_FILE, "gst_imx675_slave_ipipe"),
        new LoadedPlugin(Sensor::Imx678, PLUGIN_IMX678_FILE, "gst_imx678_ipipe"),
    };
    const LoadedPlugin& objPlugin = *s_apPlugins[static_cast<int>(p_eSensor)];
    if (!objPlugin.m_pHandle) ADD_FAILURE() << "cannot load " << objPlugin.m_strFile;
    return objPlugin;
}

// A null handle gives null with no further failure, since of() has already reported it. A missing
// export adds a failure and also gives null.
const void* LoadedPlugin::symbol(const char* p_szName) const {
    if (!m_pHandle) return nullptr;
    const void* pSymbol = dlsym(m_pHandle, p_szName);
    if (!pSymbol) ADD_FAILURE() << m_strFile << " does not export " << p_szName;
    return pSymbol;
}

// Calls the descriptor slot at the given byte offset with no arguments; initValues, for example,
// uses offset 16, the third eight-byte slot.
int LoadedPlugin::callSlot(size_t p_nOffset) const {
    return functionAt<int (*)()>(descriptor(), p_nOffset)();
}

// The descriptor's slot at byte 32.
int LoadedPlugin::identity(char* p_szChip, char* p_szSensor, char* p_szVersion,
                           char* p_szBuild) const {
    using Fn = int (*)(char*, char*, char*, char*);
    return functionAt<Fn>(descriptor(), 32)(p_szChip, p_szSensor, p_szVersion, p_szBuild);
}

int LoadedPlugin::match(const char* p_szChip, const char* p_szVersion) const {
    return functionAt<int (*)(const char*, const char*)>(descriptor(), 40)(p_szChip, p_szVersion);
}

int LoadedPlugin::setFrameRate(uint32_t p_nFirst, uint32_t p_nSecond, uint32_t p_nRate,
                               uint32_t p_nMode) const {
    using Fn = int (*)(uint32_t, uint32_t, uint32_t, uint32_t);
    return functionAt<Fn>(descriptor(), 48)(p_nFirst, p_nSecond, p_nRate, p_nMode);
}

// The hooks sit in consecutive eight-byte slots of the image pipe record, at 112, 120 and 128.
int LoadedPlugin::setHdr(int p_nPipe, int p_nStrength) const {
    return functionAt<int (*)(int, int)>(ipipe(), 112)(p_nPipe, p_nStrength);
}

int LoadedPlugin::pipeGet(int p_nChannel) const {
    return functionAt<int (*)(int)>(ipipe(), 120)(p_nChannel);
}

int LoadedPlugin::defogSet(int p_nChannel, uint32_t p_nStrength) const {
    return functionAt<int (*)(int, uint32_t)>(ipipe(), 128)(p_nChannel, p_nStrength);
}

// Reads the whole file and walks its ELF64 section headers directly, rather than through dlopen,
// so that each symbol's size and type are known. A file shorter than an ELF header gives an empty
// map.
std::map<std::string, ElfSymbol> exportedSymbols(const std::string& p_strFile) {
    std::ifstream in(p_strFile, std::ios::binary);
    std::vector<char> vecFile((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    std::map<std::string, ElfSymbol> mapSymbols;
    if (vecFile.size() < sizeof(Elf64_Ehdr)) return mapSymbols;
    const char* pFile = vecFile.data();
    const Elf64_Ehdr* pHeader = reinterpret_cast<const Elf64_Ehdr*>(pFile);
    const Elf64_Shdr* pSections = reinterpret_cast<const Elf64_Shdr*>(pFile + pHeader->e_shoff);
    for (int i = 0; i < pHeader->e_shnum; ++i) {
        if (pSections[i].sh_type != SHT_DYNSYM) continue;
        const Elf64_Sym* pSyms = reinterpret_cast<const Elf64_Sym*>(pFile + pSections[i].sh_offset);
        // The sh_link of a dynamic symbol section gives its string table, and st_name is an offset
        // into that table.
        const char* pNames = pFile + pSections[pSections[i].sh_link].sh_offset;
        for (size_t k = 0; k < pSections[i].sh_size / sizeof(Elf64_Sym); ++k) {
            const Elf64_Sym& stSym = pSyms[k];
            int nBind = ELF64_ST_BIND(stSym.st_info);
            // Keeps only symbols defined in the file with global or weak binding, which other
            // objects can bind to; imports and local symbols are dropped.
            if (stSym.st_shndx == SHN_UNDEF || (nBind != STB_GLOBAL && nBind != STB_WEAK)) continue;
            // If a name appears twice, the last entry's type and size are kept.
            mapSymbols[pNames + stSym.st_name] = {ELF64_ST_TYPE(stSym.st_info) == STT_FUNC,
                                                  stSym.st_size};
        }
    }
    return mapSymbols;
}

// Only the vendor simulation is reset; the plug-ins stay loaded across tests, so their records
// keep whatever earlier tests wrote.
void PluginTest::SetUp() {
    vendorsim::reset();
}

// Google Test calls this to print a parameter, and sensorTestName uses it for test names; the
// names follow the enum's order.
void PrintTo(Sensor p_eSensor, std::ostream* p_pOut) {
    const char* kNames[] = {"Pmd2041Z5", "Imx675Slave", "Imx678"};
    *p_pOut << kNames[static_cast<int>(p_eSensor)];
}
