// SPDX-License-Identifier: Apache-2.0
#include "http/Auth.h"

#include <microhttpd.h>

#include <stdexcept>

namespace {

constexpr unsigned kNonceSeconds = 300;  // a challenge's nonce stays good this long
// Sent as the opaque value of every challenge, and returned by opaque().
constexpr const char* kOpaque = "luxtune-sim";

// Builds a JSON error answer whose body is {"error":"<p_strError>"} with the given status.
std::unique_ptr<http::Answer> refusal(int p_nStatus, const std::string& p_strError) {
    std::unique_ptr<http::Answer> pAnswer(new http::Answer);
    pAnswer->status = p_nStatus;
    pAnswer->body = "{\"error\":\"" + p_strError + "\"}";
    return pAnswer;
}

// Owns a string that the HTTP library allocated and frees it with MHD_free when it leaves scope,
// on every return path of check().
struct MhdText {
    char* psz;
    ~MhdText() {
        if (psz) MHD_free(psz);
    }
};

}  // namespace

std::unique_ptr<ServeGuard> ServeGuard::make(const std::string& p_strUsersFile,
                                             std::string& p_strWhy) {
    std::unique_ptr<ServeGuard> pGuard(new ServeGuard);
    // With no users file, m_optUsers stays empty and check() lets every request through.
    if (p_strUsersFile.empty()) return pGuard;
    try {
        // UsersFile::load reports problems by throwing. Its message becomes p_strWhy, and the
        // caller gets a null guard.
        pGuard->m_optUsers = UsersFile::load(p_strUsersFile);
    } catch (const std::exception& e) {
        p_strWhy = e.what();
        return nullptr;
    }
    return pGuard;
}

// The Digest challenge, queued through the HTTP library, which makes and checks the nonces.
std::unique_ptr<http::Answer> ServeGuard::challenge(const http::Request& p_stHead, bool p_bStale) {
    std::unique_ptr<http::Answer> pAnswer = refusal(401, "log in: this server needs a user");
    // MHD_RESPMEM_MUST_COPY makes the library copy the buffer, so it never writes through the
    // const_cast into the answer's body.
    MHD_Response* pResponse = MHD_create_response_from_buffer(
        pAnswer->body.size(), const_cast<char*>(pAnswer->body.data()), MHD_RESPMEM_MUST_COPY);
    if (!pResponse) return refusal(500, "no memory for the answer");
    MHD_add_response_header(pResponse, MHD_HTTP_HEADER_CONTENT_TYPE, "application/json");
    MHD_queue_auth_fail_response2(p_stHead.connection, kServeRealm, kOpaque, pResponse,
                                  p_bStale ? MHD_YES : MHD_NO, MHD_DIGEST_ALG_MD5);
    // Queueing takes its own reference to the response, so destroying it here only releases this
    // function's reference. The answer is marked queued because the library already holds the
    // response.
    MHD_destroy_response(pResponse);
    pAnswer->queued = true;
    return pAnswer;
}

std::unique_ptr<http::Answer> ServeGuard::failed(const http::Request& p_stHead) {
    // The failure is counted before the fresh, non-stale challenge is sent.
    m_objLimiter.failed(p_stHead.client, LoginLimiter::Clock::now());
    return challenge(p_stHead, false);
}

void ServeGuard::failedLogin(const http::Request& p_stRequest) {
    m_objLimiter.failed(p_stRequest.client, LoginLimiter::Clock::now());
}

const char* ServeGuard::opaque() {
    return kOpaque;
}

std::unique_ptr<http::Answer> ServeGuard::check(http::Request& p_stHead, bool p_bOptional) {
    if (!m_optUsers) return nullptr;
    int nRetryAfter = 0;
    // The block is checked before any credentials are read, so a blocked address gets 429 with
    // Retry-After even when it sends the right password.
    if (m_objLimiter.blocked(p_stHead.client, LoginLimiter::Clock::now(), nRetryAfter)) {
        std::unique_ptr<http::Answer> pAnswer =
            refusal(429, "too many failed logins from this address; try again later");
        pAnswer->headers.emplace_back("Retry-After", std::to_string(nRetryAfter));
        return pAnswer;
    }
    MhdText stUser{MHD_digest_auth_get_username(p_stHead.connection)};
    if (!stUser.psz && p_bOptional) return nullptr;
    if (!stUser.psz) return challenge(p_stHead, false);  // a first request carries none
    const UserEntry* pEntry = m_optUsers->find(stUser.psz);
    // An unknown user counts as a failure, the same as a wrong password.
    if (!pEntry) return failed(p_stHead);
    // The library checks the client's digest against the user's stored MD5 hash and a nonce it
    // issued, accepting nonces up to kNonceSeconds old.
    int nResult = MHD_digest_auth_check_digest2(p_stHead.connection, kServeRealm, stUser.psz,
                                                pEntry->arrMd5.data(), pEntry->arrMd5.size(),
                                                kNonceSeconds, MHD_DIGEST_ALG_MD5);
    // An expired nonce is not counted as a failure. The challenge is sent again with stale set, so
    // the client can retry with the same password.
    if (nResult == MHD_INVALID_NONCE) return challenge(p_stHead, true);  // an old nonce: again
    if (nResult != MHD_YES) return failed(p_stHead);
    // A success clears the address's record, so its earlier failures no longer count toward a
    // block.
    m_objLimiter.succeeded(p_stHead.client);
    p_stHead.user = stUser.psz;
    return nullptr;
}
