// SPDX-License-Identifier: Apache-2.0
// The users of `luxtune-sim serve`: a text file with one line per user,
// "user:realm:md5-ha1:sha256-ha1", each ha1 the lowercase hex H(user:realm:password). The server
// checks HTTP Digest answers against these digests; a digest still logs its user in, so the file
// must be its owner's alone. A line may end with a fifth field, the password itself in Base64,
// for ONVIF's WS-Security PasswordDigest, which needs it: written only when the user asks
// (`passwd --onvif`), it makes that password readable by whoever can read the file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

// The realm the server announces, and the one every line of a users file names.
inline constexpr char kServeRealm[] = "luxtune-sim";

struct UserEntry {
    std::string strUser;
    std::string strMd5Hex;     // H(user:realm:password) with MD5: 32 lowercase hex digits
    std::string strSha256Hex;  // the same with SHA-256: 64 lowercase hex digits
    // The same digests as bytes, as HTTP Digest checks take them.
    std::array<uint8_t, 16> arrMd5{};
    std::array<uint8_t, 32> arrSha256{};
    // The password for WS-Security, from the optional fifth field; empty without one.
    std::string strOnvifPassword;
};

class UsersFile {
  public:
    // Reads and checks the users file. std::runtime_error, its message ready to show, when the
    // file cannot be opened, is a link or not a regular file, belongs to another user, is open
    // to group or others, is larger than 1 MiB, holds a malformed line or holds no user.
    static UsersFile load(const std::string& p_strPath);
    // The lines of p_strText, checked as load checks them; p_strName names the text in messages.
    // A text without users is accepted here.
    static UsersFile parse(const std::string& p_strText, const std::string& p_strName);

    // The user's entry; nullptr when there is none.
    const UserEntry* find(const std::string& p_strUser) const;
    size_t size() const { return m_mapUsers.size(); }

  private:
    std::map<std::string, UserEntry> m_mapUsers;
};

// The bytes of the users file at p_strPath after load's checks of the file itself (not of its
// lines). Never waits on a FIFO and never follows a link at the path.
std::string readUsersFile(const std::string& p_strPath);

// 1 to 64 bytes, no ':', no control character, and not starting with '#' (a comment).
bool validUserName(const std::string& p_strUser);

enum class DigestAlgorithm { kMd5, kSha256 };
// The lowercase hex digest of p_strText (OpenSSL's libcrypto).
std::string hexDigest(DigestAlgorithm p_eAlgorithm, const std::string& p_strText);
// The users file's line for a user and password, without its line end; with p_bOnvif the fifth
// field holds the password (Base64) for ONVIF's WS-Security.
std::string userLine(const std::string& p_strUser, const std::string& p_strPassword,
                     bool p_bOnvif = false);
