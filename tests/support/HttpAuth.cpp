// SPDX-License-Identifier: Apache-2.0
#include "HttpAuth.h"

#include <openssl/evp.h>
#include <strings.h>

#include <cstdio>

namespace httpauth {

std::string hexDigest(const char* p_szAlgorithm, const std::string& p_strText) {
    // An unknown name or a failed digest gives an empty string rather than partial hex.
    const EVP_MD* pMd = EVP_get_digestbyname(p_szAlgorithm);
    unsigned char aDigest[EVP_MAX_MD_SIZE];
    unsigned nLength = 0;
    if (!pMd ||
        EVP_Digest(p_strText.data(), p_strText.size(), aDigest, &nLength, pMd, nullptr) != 1)
        return "";
    std::string strHex;
    char szByte[3];
    // Two lowercase hex characters per byte, so MD5 gives 32 characters and SHA-256 gives 64.
    // szByte holds two digits and the terminator.
    for (unsigned i = 0; i < nLength; ++i) {
        snprintf(szByte, sizeof szByte, "%02x", aDigest[i]);
        strHex += szByte;
    }
    return strHex;
}

std::string usersLine(const std::string& p_strUser, const std::string& p_strRealm,
                      const std::string& p_strPassword) {
    // The same user:realm:password is hashed both ways so the line serves a challenge of either
    // algorithm.
    std::string strSecret = p_strUser + ":" + p_strRealm + ":" + p_strPassword;
    return p_strUser + ":" + p_strRealm + ":" + hexDigest("MD5", strSecret) + ":" +
           hexDigest("SHA256", strSecret);
}

std::string challengeParameter(const std::string& p_strChallenge, const std::string& p_strName) {
    size_t nAt = p_strChallenge.find(' ');  // after the scheme
    while (nAt != std::string::npos && nAt < p_strChallenge.size()) {
        // Skips the spaces and commas that separate parameters.
        while (nAt < p_strChallenge.size() &&
               (p_strChallenge[nAt] == ' ' || p_strChallenge[nAt] == ','))
            ++nAt;
        size_t nEqual = p_strChallenge.find('=', nAt);
        if (nEqual == std::string::npos) return "";
        std::string strName = p_strChallenge.substr(nAt, nEqual - nAt);
        std::string strValue;
        size_t nEnd;
        // A quoted value runs to the next quote, an unquoted one to the next comma or the end. For
        // Digest realm="cam", nonce="ab" and the name nonce, the first pass reads realm and leaves
        // nAt after its closing quote; the second reads nonce and returns ab.
        if (nEqual + 1 < p_strChallenge.size() && p_strChallenge[nEqual + 1] == '"') {
            nEnd = p_strChallenge.find('"', nEqual + 2);
            strValue = p_strChallenge.substr(nEqual + 2, nEnd - nEqual - 2);
            // Steps past the closing quote. With no closing quote nEnd stays npos and the loop
            // ends after this parameter.
            if (nEnd != std::string::npos) ++nEnd;
        } else {
            nEnd = p_strChallenge.find(',', nEqual + 1);
            strValue = p_strChallenge.substr(nEqual + 1, nEnd - nEqual - 1);
        }
        // Names compare without regard to case, so NONCE finds nonce.
        if (strcasecmp(strName.c_str(), p_strName.c_str()) == 0) return strValue;
        nAt = nEnd;
    }
    return "";
}

std::string digestAuthorization(const std::string& p_strChallenge, const std::string& p_strUser,
                                const std::string& p_strPassword, const std::string& p_strMethod,
                                const std::string& p_strUri, unsigned p_nCount) {
    std::string strRealm = challengeParameter(p_strChallenge, "realm");
    std::string strNonce = challengeParameter(p_strChallenge, "nonce");
    std::string strOpaque = challengeParameter(p_strChallenge, "opaque");
    std::string strAlgorithm = challengeParameter(p_strChallenge, "algorithm");
    // Only an algorithm of SHA-256, in any case, selects SHA-256; none or any other value falls
    // back to MD5.
    const char* szHash = strcasecmp(strAlgorithm.c_str(), "SHA-256") == 0 ? "SHA256" : "MD5";
    bool bQop = challengeParameter(p_strChallenge, "qop").find("auth") != std::string::npos;
    char szCount[9];
    // The nonce count as eight hex digits, so 1 gives 00000001; szCount has room for the
    // terminator.
    snprintf(szCount, sizeof szCount, "%08x", p_nCount);
    // The client nonce is the first 16 hex characters of MD5 of nonce plus count, so the same
    // challenge and count always give the same header.
    std::string strClientNonce = hexDigest("MD5", strNonce + szCount).substr(0, 16);
    std::string strA1 = hexDigest(szHash, p_strUser + ":" + strRealm + ":" + p_strPassword);
    std::string strA2 = hexDigest(szHash, p_strMethod + ":" + p_strUri);
    // With qop the response hashes A1:nonce:nc:cnonce:auth:A2, and without it A1:nonce:A2. The
    // qop, nc and cnonce written below must match what went into this hash.
    std::string strResponse = bQop ? hexDigest(szHash, strA1 + ":" + strNonce + ":" + szCount +
                                                           ":" + strClientNonce + ":auth:" + strA2)
                                   : hexDigest(szHash, strA1 + ":" + strNonce + ":" + strA2);
    std::string strValue = "Digest username=\"" + p_strUser + "\", realm=\"" + strRealm +
                           "\", nonce=\"" + strNonce + "\", uri=\"" + p_strUri + "\", response=\"" +
                           strResponse + "\"";
    // Algorithm and opaque are echoed only when the challenge had them, the algorithm as the
    // challenge spelled it.
    if (!strAlgorithm.empty()) strValue += ", algorithm=" + strAlgorithm;
    if (!strOpaque.empty()) strValue += ", opaque=\"" + strOpaque + "\"";
    if (bQop)
        strValue +=
            ", qop=auth, nc=" + std::string(szCount) + ", cnonce=\"" + strClientNonce + "\"";
    return strValue;
}

}  // namespace httpauth
