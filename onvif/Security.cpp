// SPDX-License-Identifier: Apache-2.0
#include "internal/Security.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "internal/XmlRead.h"

namespace luxtune::onvif {

namespace {

// WS-Security namespaces. The UsernameToken and its Username, Password and Nonce children live in
// kWsse; Created lives in kWsu.
constexpr const char* kWsse =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd";
constexpr const char* kWsu =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd";
// The Password element's Type attribute must equal this text exactly. Any other type, including
// plain text, fails readToken.
constexpr const char* kDigestType =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0"
    "#PasswordDigest";
// Caps the Nonce text. 256 Base64 characters decode to at most 192 bytes, which fits the 256-byte
// buffer in fromBase64.
constexpr size_t kMaxNonceText = 256;
constexpr int kFirstYear = 1970;
constexpr int kLastYear = 9999;
constexpr int kTmYearBase = 1900;   // std::tm counts years from it
constexpr int kDateFields = 6;      // year, month, day, hour, minute, second
// Length of the fixed part of Created that sscanf must consume. A fraction and the final "Z"
// follow it.
constexpr size_t kDateLength = 19;  // "2026-12-13T12:00:00"
constexpr size_t kMaxFraction = 9;  // digits of a fraction of a second
constexpr int kMonths = 12, kDays = 31, kHours = 23, kMinutes = 59;
// 60 is allowed so that a leap second parses.
constexpr int kSeconds = 60;  // a leap second

// Base64 to bytes; false when the text is not Base64.
bool fromBase64(const std::string& text, std::string& out) {
    // Base64 text must be non-empty, a multiple of 4 long and at most kMaxNonceText characters.
    // Anything else is refused before decoding.
    if (text.empty() || text.size() % 4 != 0 || text.size() > kMaxNonceText) return false;
    unsigned char buffer[kMaxNonceText];
    // EVP_DecodeBlock counts padding as zero bytes. For example, "QQ==" yields 3, and the two '='
    // characters below bring it down to 1.
    const int n = EVP_DecodeBlock(buffer, reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0) return false;
    size_t size = static_cast<size_t>(n);
    for (size_t i = text.size(); i > 0 && text[i - 1] == '='; --i)
        --size;  // the padding
    out.assign(reinterpret_cast<const char*>(buffer), size);
    return true;
}

// EVP_EncodeBlock writes 4 characters per 3 input bytes plus a NUL. A 20-byte SHA-1 digest needs
// 4*7+1 = 29 bytes, and the result is resized to the 28 characters returned.
std::string toBase64(const unsigned char* bytes, size_t size) {
    std::string out(4 * ((size + 2) / 3) + 1, '\0');
    const int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&out[0]), bytes, static_cast<int>(size));
    out.resize(static_cast<size_t>(n));
    return out;
}

// xmlGetNoNsProp returns a copy that must be freed with xmlFree. An absent attribute gives an
// empty string.
std::string attribute(const xmlNode& node, const char* name) {
    xmlChar* value = xmlGetNoNsProp(&node, reinterpret_cast<const xmlChar*>(name));
    if (!value) return {};
    std::string out = reinterpret_cast<const char*>(value);
    xmlFree(value);
    return out;
}

struct Token {
    std::string user, password, nonce, created;
};

// Username, Password, Nonce and Created are all required, the Password must be a PasswordDigest,
// and the user name must not be empty. Failing any of these makes checkToken report kMalformed.
bool readToken(const xmlNode& security, Token& token) {
    const xmlNode* ut = xml::child(security, kWsse, "UsernameToken");
    if (!ut) return false;
    const xmlNode* user = xml::child(*ut, kWsse, "Username");
    const xmlNode* password = xml::child(*ut, kWsse, "Password");
    const xmlNode* nonce = xml::child(*ut, kWsse, "Nonce");
    const xmlNode* created = xml::child(*ut, kWsu, "Created");
    if (!user || !password || !nonce || !created) return false;
    if (attribute(*password, "Type") != kDigestType) return false;  // no plain text passwords
    token = {xml::text(*user), xml::text(*password), xml::text(*nonce), xml::text(*created)};
    return !token.user.empty();
}

}  // namespace

// First drops entries whose Created is before oldestUseful, since those could no longer pass the
// time check anyway. A nonce is then refused if it is already remembered or its Created is at or
// below m_floor.
bool ReplayCache::take(const std::string& nonce, std::time_t created, std::time_t oldestUseful) {
    std::lock_guard<std::mutex> lock(m_mutex);
    while (!m_order.empty() && m_order.front().created < oldestUseful) {
        m_nonces.erase(m_order.front().nonce);
        m_order.pop_front();
    }
    if (created <= m_floor || m_nonces.count(nonce)) return false;
    // With capacity 0, nothing is remembered and every fresh nonce passes.
    if (m_capacity == 0) return true;
    // When the cache is full, the oldest entry is evicted and m_floor rises to its Created. Any
    // token at or before that time is refused from then on, because its nonce can no longer be
    // checked.
    if (m_order.size() >= m_capacity) {
        m_floor = std::max(m_floor, m_order.front().created);
        m_nonces.erase(m_order.front().nonce);
        m_order.pop_front();
        if (created <= m_floor) return false;
    }
    // Kept in order of Created, so the front is always the oldest.
    auto at = m_order.end();
    // Walks back from the end to keep the list sorted by Created. Tokens mostly arrive in time
    // order, so the walk is usually short.
    while (at != m_order.begin() && std::prev(at)->created > created)
        --at;
    m_order.insert(at, Entry{created, nonce});
    m_nonces.insert(nonce);
    return true;
}

// Accepts only "YYYY-MM-DDThh:mm:ss", an optional fraction of 1 to 9 digits, then "Z". For
// example, "2026-12-13T12:00:00.5Z" parses; an offset such as "+01:00" is refused. The fraction is
// discarded.
bool parseUtc(const std::string& text, std::time_t& out) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, used = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute,
                    &second, &used) != kDateFields ||
        static_cast<size_t>(used) != kDateLength)
        return false;
    size_t at = kDateLength;
    if (at < text.size() && text[at] == '.') {
        ++at;
        const size_t digits = std::strspn(text.c_str() + at, "0123456789");
        if (digits == 0 || digits > kMaxFraction) return false;
        at += digits;
    }
    // Nothing may follow the "Z", and the "Z" may not be missing.
    if (text.substr(at) != "Z") return false;
    if (year < kFirstYear || year > kLastYear || month < 1 || month > kMonths || day < 1 ||
        day > kDays || hour > kHours || minute > kMinutes || second > kSeconds)
        return false;
    std::tm tm{};
    tm.tm_year = year - kTmYearBase;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // timegm reads the fields as UTC, independent of the process's time zone.
    out = timegm(&tm);
    return true;
}

// Computes Base64(SHA-1(nonce bytes + Created text + password)). The nonce is the decoded bytes,
// while Created is the text exactly as sent. A digest failure returns an empty string, which
// checkToken treats as a wrong password.
std::string passwordDigest(const std::string& nonce, const std::string& created,
                           const std::string& password) {
    std::string input = nonce + created + password;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    const bool ok = EVP_Digest(input.data(), input.size(), digest, &size, EVP_sha1(), nullptr) == 1;
    OPENSSL_cleanse(&input[0], input.size());
    return ok ? toBase64(digest, size) : std::string();
}

// The checks run in a fixed order: absent, malformed, wrong, stale, replayed. Because the digest
// is checked before time and replay, only tokens with a correct digest ever enter the replay
// cache.
TokenCheck checkToken(const xmlNode* header, const Options& options, std::time_t now,
                      ReplayCache& replays, std::string& user) {
    const xmlNode* security = header ? xml::child(*header, kWsse, "Security") : nullptr;
    if (!security) return TokenCheck::kAbsent;
    Token token;
    std::string nonce, expected;
    std::time_t created = 0;
    if (!readToken(*security, token) || !fromBase64(token.nonce, nonce) ||
        !parseUtc(token.created, created))
        return TokenCheck::kMalformed;
    // An unknown user or an account with an empty password leaves expected empty, so the result is
    // kWrong.
    const Account account = options.users ? options.users(token.user) : Account{};
    if (account.known && !account.password.empty())
        expected = passwordDigest(nonce, token.created, account.password);
    // CRYPTO_memcmp runs the comparison in constant time, once the lengths match.
    if (expected.empty() || expected.size() != token.password.size() ||
        CRYPTO_memcmp(expected.data(), token.password.data(), expected.size()) != 0)
        return TokenCheck::kWrong;
    // The window is inclusive. With createdWindow 300 and now 1000, a Created from 700 to 1300
    // passes.
    if (created < now - options.createdWindow || created > now + options.createdWindow)
        return TokenCheck::kStale;
    // now - createdWindow is the oldest Created that could still pass the line above, so older
    // nonces are forgotten.
    if (!replays.take(nonce, created, now - options.createdWindow)) return TokenCheck::kReplayed;
    user = token.user;
    return TokenCheck::kAccepted;
}

}  // namespace luxtune::onvif
