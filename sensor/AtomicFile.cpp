// Saves that replace a file only by a complete new one: see internal/AtomicFile.h.
#include "internal/AtomicFile.h"

namespace luxtune {
namespace {

std::string folderOf(const std::string& p_strPath) {
    size_t nSlash = p_strPath.rfind('/');
    return nSlash == std::string::npos ? std::string(".") : p_strPath.substr(0, nSlash + 1);
}

}  // namespace

std::string tempFileOf(const char* p_szPath) {
    return std::string(p_szPath) + ".tmp";
}

void removeLeftoverTemp(const char* p_szPath) {
    ZqFile::remove(tempFileOf(p_szPath));
}

AtomicFileWriter::AtomicFileWriter(const char* p_szPath)
    : m_strPath(p_szPath), m_strTemp(tempFileOf(p_szPath)) {}

AtomicFileWriter::~AtomicFileWriter() {
    m_objFile.close();
    if (!m_bCommitted) ZqFile::remove(m_strTemp);
}

bool AtomicFileWriter::open() {
    ZqFile::remove(m_strTemp);
    return m_objFile.open(m_strTemp,
                          ZqFile::modeWrite | ZqFile::modeTruncate | ZqFile::modeCreateNew);
}

int AtomicFileWriter::write(const void* p_pData, u32 p_nLen) {
    return m_objFile.write(p_pData, p_nLen);
}

bool AtomicFileWriter::commit() {
    bool bSynced = m_objFile.sync();
    m_objFile.close();
    if (!bSynced || !ZqFile::rename(m_strTemp, m_strPath)) return false;
    m_bCommitted = true;
    ZqFile::syncDir(folderOf(m_strPath));
    return true;
}

}  // namespace luxtune
