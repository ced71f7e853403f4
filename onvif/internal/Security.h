// SPDX-License-Identifier: Apache-2.0
// WS-Security UsernameToken with PasswordDigest: Base64(SHA-1(nonce + created + password)),
// Created near the device clock, and each nonce taken once.
#pragma once

#include <libxml/tree.h>

#include <ctime>
#include <deque>
#include <mutex>
#include <set>
#include <string>

#include "OnvifService.h"

namespace luxtune::onvif {

enum class TokenCheck {
    kAbsent,     // no wsse:Security header
    kAccepted,   // the user is who the token says (noted in `user`)
    kMalformed,  // a token this service cannot read
    kWrong,      // unknown user or wrong password
    kStale,      // Created too far from the device clock
    kReplayed,   // a nonce already taken
};

/// Nonces taken within the Created window, at most `capacity`. Past that the oldest is
/// forgotten and tokens created no later than it are refused from then on, so that a forgotten
/// nonce can never come back.
class ReplayCache {
  public:
    explicit ReplayCache(size_t capacity) : m_capacity(capacity) {}
    /// False when (nonce, created) was taken already or comes too late to be checked.
    bool take(const std::string& nonce, std::time_t created, std::time_t oldestUseful);

  private:
    struct Entry {
        std::time_t created;
        std::string nonce;
    };
    size_t m_capacity;
    std::mutex m_mutex;
    std::deque<Entry> m_order;
    std::set<std::string> m_nonces;
    std::time_t m_floor = 0;  // tokens created at or before it are refused
};

/// The time of an xs:dateTime in UTC ("2026-12-13T12:00:00Z", fractions of seconds allowed);
/// false when it is not one.
bool parseUtc(const std::string& text, std::time_t& out);

/// Checks the UsernameToken of the env:Header (nullptr: none).
TokenCheck checkToken(const xmlNode* header, const Options& options, std::time_t now,
                      ReplayCache& replays, std::string& user);

/// Base64(SHA-1(nonce + created + password)), as a client computes it.
std::string passwordDigest(const std::string& nonce, const std::string& created,
                           const std::string& password);

}  // namespace luxtune::onvif
