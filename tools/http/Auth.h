// SPDX-License-Identifier: Apache-2.0
// Who is there: with a users file every request of the settings server must carry HTTP Digest
// credentials of one of its users (RFC 7616, MD5 as cameras and browsers speak it), and an
// address that keeps failing is refused for a while.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "http/Logins.h"
#include "http/Transport.h"
#include "http/Users.h"

class ServeGuard {
  public:
    // Without a users file every request passes. Null, with p_strWhy, when the file cannot be
    // used (loose permissions, malformed, ...).
    static std::unique_ptr<ServeGuard> make(const std::string& p_strUsersFile,
                                            std::string& p_strWhy);

    // nullptr when the request may go on (its user noted in it); otherwise the refusal, a Digest
    // challenge (401) or 429 for an address that failed too often. p_bOptional: a request
    // without HTTP credentials goes on too, its user unknown (the ONVIF services ask for
    // credentials of their own); wrong ones are refused all the same.
    std::unique_ptr<http::Answer> check(http::Request& p_stHead, bool p_bOptional = false);
    // Counts a failed login the application found itself (wrong WS-Security credentials).
    void failedLogin(const http::Request& p_stRequest);
    // The users file; nullptr when every request passes.
    const UsersFile* users() const { return m_optUsers ? &*m_optUsers : nullptr; }
    // The realm and opaque value of the server's Digest challenges.
    static const char* opaque();

  private:
    std::unique_ptr<http::Answer> challenge(const http::Request& p_stHead, bool p_bStale);
    std::unique_ptr<http::Answer> failed(const http::Request& p_stHead);

    std::optional<UsersFile> m_optUsers;
    LoginLimiter m_objLimiter;
};
