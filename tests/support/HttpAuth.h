// SPDX-License-Identifier: Apache-2.0
// HTTP Digest as a client computes it, and the users file the settings server reads: hashes
// through OpenSSL, so the tests never carry a hand-written digest.
#pragma once

#include <string>

namespace httpauth {

// The lowercase hex digest of p_strText by the OpenSSL digest p_szAlgorithm ("MD5", "SHA256").
std::string hexDigest(const char* p_szAlgorithm, const std::string& p_strText);

// One users file line: "user:realm:md5hex:sha256hex", each hex H(user:realm:password).
std::string usersLine(const std::string& p_strUser, const std::string& p_strRealm,
                      const std::string& p_strPassword);

// The Authorization value answering the challenge p_strChallenge (a WWW-Authenticate value
// "Digest realm=..., nonce=..., ...") for p_strMethod on p_strUri, with nonce count p_nCount.
std::string digestAuthorization(const std::string& p_strChallenge, const std::string& p_strUser,
                                const std::string& p_strPassword, const std::string& p_strMethod,
                                const std::string& p_strUri, unsigned p_nCount = 1);

// A parameter of a challenge (realm, nonce, qop, ...), "" when it has none.
std::string challengeParameter(const std::string& p_strChallenge, const std::string& p_strName);

}  // namespace httpauth
