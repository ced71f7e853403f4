// SPDX-License-Identifier: Apache-2.0
#include "http/Users.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

// Checked twice: against the size fstat reports before reading, and against the bytes actually
// read, so at most this plus one 64 KiB chunk is held before refusal.
constexpr size_t kMaxFileSize = 1024 * 1024;  // far above any list of users; bounds the read
constexpr size_t kMaxUserName = 64;
// Permission bits: of a mode, the group's and others', their read and their write bits.
constexpr unsigned kModeBits = 07777;
// Octal permission bits: 077 are all group and other bits, 044 their read bits and 022 their write
// bits; a mode of 0640 has 040 set, so it is refused as readable.
constexpr unsigned kOthers = 077;
constexpr unsigned kReadable = 044;
constexpr unsigned kWritable = 022;
constexpr unsigned kLowNibble = 0xF;
constexpr unsigned char kDelete = 0x7F;
// Base64 text this long decodes to at most 3072 bytes, since every 4 characters give 3.
constexpr size_t kMaxPasswordText = 4096;  // Base64 of a password of passwd's longest and more

// Every failure in this file leaves through here as a std::runtime_error whose message names the
// file and, where it can, the remedy.
[[noreturn]] void refuse(const std::string& p_strMessage) {
    throw std::runtime_error(p_strMessage);
}

// Owns one open descriptor and closes it on destruction, so the file is closed on every path out
// of readUsersFile, refusals included; copies are deleted so it is closed once.
class Descriptor {
  public:
    explicit Descriptor(int p_nFd) : m_nFd(p_nFd) {}
    ~Descriptor() { close(m_nFd); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_nFd; }

  private:
    int m_nFd;
};

// Never follows a link and never waits for a FIFO's writer: the checks come after the open.
int openUsersFile(const std::string& p_strPath) {
    // O_NONBLOCK keeps open from blocking on a FIFO; O_NOFOLLOW makes open fail with ELOOP when
    // the last path component is a symbolic link, which gets its own message below.
    int fd = open(p_strPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) return fd;
    if (errno == ELOOP) refuse(p_strPath + " is a symbolic link: name the file itself");
    refuse("cannot open " + p_strPath + ": " + strerror(errno));
}

std::string modeText(mode_t p_nMode) {
    char szMode[8];
    snprintf(szMode, sizeof szMode, "%04o", static_cast<unsigned>(p_nMode & kModeBits));
    return szMode;
}

// Works on the stat of the already open descriptor, so the file checked is the file read. The
// checks run in order: type, owner, permissions, size.
void checkOpenFile(const std::string& p_strPath, const struct stat& p_stStat) {
    if (!S_ISREG(p_stStat.st_mode)) refuse(p_strPath + " is not a regular file");
    if (p_stStat.st_uid != geteuid())
        refuse(p_strPath + " belongs to uid " + std::to_string(p_stStat.st_uid) + ", not to uid " +
               std::to_string(geteuid()) + " that runs luxtune-sim");
    if ((p_stStat.st_mode & kOthers) != 0) {
        // Read is reported before write: 0666 gives "may be read by", while 0601 or 0610, with no
        // read or write bit among these, gives "is open to".
        const char* szHow = (p_stStat.st_mode & kReadable)   ? "may be read by"
                            : (p_stStat.st_mode & kWritable) ? "may be written by"
                                                             : "is open to";
        refuse(p_strPath + " " + szHow + " others (mode " + modeText(p_stStat.st_mode) +
               "); chmod 600 " + p_strPath);
    }
    if (static_cast<unsigned long long>(p_stStat.st_size) > kMaxFileSize)
        refuse(p_strPath + " is larger than 1 MiB");
}

std::string readBounded(int p_nFd, const std::string& p_strPath) {
    std::string strText;
    std::vector<char> vecBuf(64 * 1024);
    for (;;) {
        ssize_t nRead = read(p_nFd, vecBuf.data(), vecBuf.size());
        if (nRead < 0 && errno == EINTR) continue;
        if (nRead < 0) refuse("cannot read " + p_strPath + ": " + strerror(errno));
        if (nRead == 0) return strText;
        strText.append(vecBuf.data(), static_cast<size_t>(nRead));
        // It may have grown since it was checked.
        if (strText.size() > kMaxFileSize) refuse(p_strPath + " is larger than 1 MiB");
    }
}

// Only lowercase digits count: 'A' gives -1, so an uppercase digest is refused, matching what
// hexOf writes.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// False unless p_strHex is exactly 2 * N lowercase hex digits.
template <size_t N>
bool hexToBytes(const std::string& p_strHex, std::array<uint8_t, N>& p_arrOut) {
    if (p_strHex.size() != 2 * N) return false;
    for (size_t i = 0; i < N; ++i) {
        int nHigh = hexValue(p_strHex[2 * i]), nLow = hexValue(p_strHex[2 * i + 1]);
        if (nHigh < 0 || nLow < 0) return false;
        p_arrOut[i] = static_cast<uint8_t>(nHigh * 16 + nLow);
    }
    return true;
}

std::vector<std::string> splitColons(const std::string& p_strLine) {
    // Starts with one empty field, so a line with k colons yields k+1 fields: "a::b" gives "a", ""
    // and "b".
    std::vector<std::string> vecFields(1);
    for (char c : p_strLine) {
        if (c == ':')
            vecFields.emplace_back();
        else
            vecFields.back() += c;
    }
    return vecFields;
}

// A Base64 text of at most kMaxPasswordText characters, decoded; false when it is not one or
// decodes to nothing.
bool fromBase64(const std::string& p_strText, std::string& p_strOut) {
    if (p_strText.empty() || p_strText.size() % 4 != 0 || p_strText.size() > kMaxPasswordText)
        return false;
    std::vector<unsigned char> vecOut(p_strText.size());
    // EVP_DecodeBlock returns 3 bytes for every 4 characters, padding included, and a negative
    // value for characters outside the alphabet.
    int n = EVP_DecodeBlock(vecOut.data(), reinterpret_cast<const unsigned char*>(p_strText.data()),
                            static_cast<int>(p_strText.size()));
    if (n < 0) return false;
    size_t nSize = static_cast<size_t>(n);
    // Each trailing '=' removes one byte: 8 characters ending in "==" decode to 6 bytes, of which
    // 4 are the password.
    for (size_t i = p_strText.size(); i > 0 && p_strText[i - 1] == '='; --i)
        --nSize;  // the padding decodes to zero bytes that are not the password's
    p_strOut.assign(reinterpret_cast<const char*>(vecOut.data()), nSize);
    // The scratch buffer held the password, so it is wiped before it is freed.
    OPENSSL_cleanse(vecOut.data(), vecOut.size());
    return !p_strOut.empty();
}

std::string toBase64(const std::string& p_strBytes) {
    // Room for 4 characters per started group of 3 bytes, plus the NUL that EVP_EncodeBlock
    // writes: 5 bytes need 8 characters and a 9-byte buffer, and the resize then drops the NUL.
    std::string strOut(4 * ((p_strBytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&strOut[0]),
                            reinterpret_cast<const unsigned char*>(p_strBytes.data()),
                            static_cast<int>(p_strBytes.size()));
    strOut.resize(static_cast<size_t>(n));
    return strOut;
}

// What is wrong with a user's line, "" when nothing is (p_stEntry then filled in).
std::string lineProblem(const std::string& p_strLine, UserEntry& p_stEntry) {
    // The user name cannot hold ':' and Base64 has none, so splitting on every colon is
    // unambiguous.
    std::vector<std::string> vecFields = splitColons(p_strLine);
    if (vecFields.size() != 4 && vecFields.size() != 5)
        return "expected user:realm:md5-digest:sha256-digest[:onvif-password]";
    // Fields are copied before they are checked; on any problem the caller refuses the whole file,
    // so a half-filled entry is never kept.
    p_stEntry.strUser = vecFields[0];
    p_stEntry.strMd5Hex = vecFields[2];
    p_stEntry.strSha256Hex = vecFields[3];
    if (!validUserName(vecFields[0]))
        return "the user name must be 1 to 64 bytes without control characters";
    if (vecFields[1] != kServeRealm) return std::string("the realm is not '") + kServeRealm + "'";
    // MD5 needs 32 digits for 16 bytes and SHA-256 needs 64 digits for 32 bytes, the sizes
    // hexDigest produces.
    if (!hexToBytes(vecFields[2], p_stEntry.arrMd5))
        return "the MD5 digest is not 32 lowercase hex digits";
    if (!hexToBytes(vecFields[3], p_stEntry.arrSha256))
        return "the SHA-256 digest is not 64 lowercase hex digits";
    if (vecFields.size() == 5 && !fromBase64(vecFields[4], p_stEntry.strOnvifPassword))
        return "the ONVIF password is not a non-empty Base64 text";
    return "";
}

std::string hexOf(const unsigned char* p_pBytes, size_t p_nSize) {
    static const char kDigits[] = "0123456789abcdef";
    std::string strHex;
    for (size_t i = 0; i < p_nSize; ++i) {
        // High nibble first: byte 0xa5 becomes "a5".
        strHex += kDigits[p_pBytes[i] >> 4];
        strHex += kDigits[p_pBytes[i] & kLowNibble];
    }
    return strHex;
}

std::string ha1(DigestAlgorithm p_eAlgorithm, const std::string& p_strUser,
                const std::string& p_strPassword) {
    // The text joined from user, realm and password holds the password, so it is wiped once
    // digested.
    std::string strText = p_strUser + ":" + kServeRealm + ":" + p_strPassword;
    std::string strHex = hexDigest(p_eAlgorithm, strText);
    OPENSSL_cleanse(&strText[0], strText.size());
    return strHex;
}

}  // namespace

std::string readUsersFile(const std::string& p_strPath) {
    // Opens first and checks the descriptor afterwards; the Descriptor closes it whether checking
    // or reading throws.
    Descriptor objFd(openUsersFile(p_strPath));
    struct stat stStat {};
    if (fstat(objFd.get(), &stStat) != 0) refuse("cannot check " + p_strPath);
    checkOpenFile(p_strPath, stStat);
    return readBounded(objFd.get(), p_strPath);
}

UsersFile UsersFile::load(const std::string& p_strPath) {
    UsersFile objUsers = parse(readUsersFile(p_strPath), p_strPath);
    // A file of only comments and blank lines parses to no users and is refused here.
    if (objUsers.size() == 0)
        refuse(p_strPath + " holds no user: add one with luxtune-sim passwd " + p_strPath +
               " USER");
    return objUsers;
}

UsersFile UsersFile::parse(const std::string& p_strText, const std::string& p_strName) {
    UsersFile objUsers;
    std::map<std::string, size_t> mapLineOf;
    size_t nLine = 0;
    // A last line need not end in '\n', and a trailing '\n' adds no empty line because nAt then
    // equals the size. nLine counts skipped lines too, so messages give the line as an editor
    // shows it.
    for (size_t nAt = 0; nAt < p_strText.size();) {
        size_t nEnd = p_strText.find('\n', nAt);
        if (nEnd == std::string::npos) nEnd = p_strText.size();
        std::string strLine = p_strText.substr(nAt, nEnd - nAt);
        nAt = nEnd + 1;
        ++nLine;
        // Lines starting with '#' are skipped, which is why validUserName refuses names that start
        // with '#'.
        if (strLine.empty() || strLine[0] == '#') continue;
        UserEntry stEntry;
        std::string strProblem = lineProblem(strLine, stEntry);
        std::string strWhere = p_strName + " line " + std::to_string(nLine) + ": ";
        if (!strProblem.empty()) refuse(strWhere + strProblem);
        // mapLineOf keeps the line where each user first appeared, so a second entry is refused
        // naming both lines.
        auto [it, bNew] = mapLineOf.emplace(stEntry.strUser, nLine);
        if (!bNew)
            refuse(strWhere + stEntry.strUser + " again (first on line " +
                   std::to_string(it->second) + ")");
        objUsers.m_mapUsers.emplace(stEntry.strUser, std::move(stEntry));
    }
    return objUsers;
}

const UserEntry* UsersFile::find(const std::string& p_strUser) const {
    auto it = m_mapUsers.find(p_strUser);
    // The pointer refers into this UsersFile's map and is nullptr for an unknown name.
    return it == m_mapUsers.end() ? nullptr : &it->second;
}

bool validUserName(const std::string& p_strUser) {
    // Lengths count bytes, and bytes of 0x80 and above pass; control characters below 0x20, DEL
    // and ':' do not.
    if (p_strUser.empty() || p_strUser.size() > kMaxUserName || p_strUser[0] == '#') return false;
    for (char c : p_strUser) {
        auto u = static_cast<unsigned char>(c);
        if (c == ':' || u < 0x20 || u == kDelete) return false;
    }
    return true;
}

std::string hexDigest(DigestAlgorithm p_eAlgorithm, const std::string& p_strText) {
    bool bMd5 = p_eAlgorithm == DigestAlgorithm::kMd5;
    // EVP_MAX_MD_SIZE holds either digest; nSize comes back as 16 for MD5 or 32 for SHA-256,
    // giving 32 or 64 hex digits.
    unsigned char arrDigest[EVP_MAX_MD_SIZE];
    unsigned int nSize = 0;
    if (EVP_Digest(p_strText.data(), p_strText.size(), arrDigest, &nSize,
                   bMd5 ? EVP_md5() : EVP_sha256(), nullptr) != 1)
        refuse(std::string("the ") + (bMd5 ? "MD5" : "SHA-256") + " digest is not available");
    return hexOf(arrDigest, nSize);
}

std::string userLine(const std::string& p_strUser, const std::string& p_strPassword,
                     bool p_bOnvif) {
    // Builds the line lineProblem accepts: the user, the realm, then the MD5 and SHA-256 digests
    // of "user:realm:password", and with p_bOnvif the password in Base64 as a fifth field.
    return p_strUser + ":" + kServeRealm + ":" +
           ha1(DigestAlgorithm::kMd5, p_strUser, p_strPassword) + ":" +
           ha1(DigestAlgorithm::kSha256, p_strUser, p_strPassword) +
           (p_bOnvif ? ":" + toBase64(p_strPassword) : std::string());
}
