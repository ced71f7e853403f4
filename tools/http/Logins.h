// SPDX-License-Identifier: Apache-2.0
// Failed logins to `luxtune-sim serve`, per client address: after kMaxFailures failures within
// kWindow, the address is refused until kBlockFor after its last failure, so that passwords
// cannot be guessed at the speed of the network. Called from the server's threads; the caller
// passes the time, so the rules can be checked without waiting.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

class LoginLimiter {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kMaxFailures = 5;
    static constexpr std::chrono::seconds kWindow{60};
    static constexpr std::chrono::seconds kBlockFor{30};
    static constexpr size_t kMaxAddresses = 4096;  // past it the longest-quiet address is dropped

    // True when requests from the address are to be refused now; p_nRetryAfter is then the
    // whole seconds until they are taken again (at least 1).
    bool blocked(const std::string& p_strAddress, Clock::time_point p_tNow, int& p_nRetryAfter);
    void failed(const std::string& p_strAddress, Clock::time_point p_tNow);
    // Forgets the address's failures.
    void succeeded(const std::string& p_strAddress);
    // How many addresses have failures on record.
    size_t tracked();

  private:
    struct Record {
        std::array<Clock::time_point, kMaxFailures> arrFailures{};  // a ring of the latest
        int nCount = 0;                                             // failures in the ring
        size_t nNext = 0;                                           // where the next one goes
        Clock::time_point tLast{};
        std::list<std::string>::iterator itOrder;
    };
    bool isBlocked(const Record& p_stRecord, Clock::time_point p_tNow) const;
    Record& recordOf(const std::string& p_strAddress);

    std::mutex m_mtx;
    std::unordered_map<std::string, Record> m_mapRecords;
    std::list<std::string> m_lstOrder;  // addresses, the latest failure last
};
