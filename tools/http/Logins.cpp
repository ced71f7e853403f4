// SPDX-License-Identifier: Apache-2.0
#include "http/Logins.h"

#include <algorithm>

// An address is blocked only when the ring holds kMaxFailures failures spanning no more than
// kWindow from oldest to latest, and only until kBlockFor after the latest. For example, failures
// at 0, 10, 20, 30 and 40 s span 40 s, which is within 60 s, so the address is blocked until 70 s.
bool LoginLimiter::isBlocked(const Record& p_stRecord, Clock::time_point p_tNow) const {
    if (p_stRecord.nCount < kMaxFailures) return false;
    // With the ring full, the next slot holds the oldest of the latest failures.
    Clock::time_point tOldest = p_stRecord.arrFailures[p_stRecord.nNext];
    return p_stRecord.tLast - tOldest <= kWindow && p_tNow < p_stRecord.tLast + kBlockFor;
}

bool LoginLimiter::blocked(const std::string& p_strAddress, Clock::time_point p_tNow,
                           int& p_nRetryAfter) {
    std::lock_guard<std::mutex> objLock(m_mtx);
    auto it = m_mapRecords.find(p_strAddress);
    if (it == m_mapRecords.end() || !isBlocked(it->second, p_tNow)) return false;
    // Rounds the remaining time up to whole seconds. The max with 1 keeps Retry-After positive
    // when the block is about to end.
    auto nLeft = std::chrono::ceil<std::chrono::seconds>(it->second.tLast + kBlockFor - p_tNow);
    p_nRetryAfter = std::max(1, static_cast<int>(nLeft.count()));
    return true;
}

// The caller holds m_mtx. A known address moves to the end of m_lstOrder. With kMaxAddresses
// already tracked, the front address, the one longest without a failure, is dropped before the new
// one is added.
LoginLimiter::Record& LoginLimiter::recordOf(const std::string& p_strAddress) {
    auto it = m_mapRecords.find(p_strAddress);
    if (it != m_mapRecords.end()) {
        m_lstOrder.splice(m_lstOrder.end(), m_lstOrder, it->second.itOrder);
        return it->second;
    }
    if (m_mapRecords.size() >= kMaxAddresses) {
        m_mapRecords.erase(m_lstOrder.front());
        m_lstOrder.pop_front();
    }
    Record& stRecord = m_mapRecords[p_strAddress];
    // Storing the list position lets splice and succeeded() reach the address's list node in
    // constant time.
    stRecord.itOrder = m_lstOrder.insert(m_lstOrder.end(), p_strAddress);
    return stRecord;
}

void LoginLimiter::failed(const std::string& p_strAddress, Clock::time_point p_tNow) {
    std::lock_guard<std::mutex> objLock(m_mtx);
    Record& stRecord = recordOf(p_strAddress);
    stRecord.arrFailures[stRecord.nNext] = p_tNow;
    // The index wraps from 4 to 0, so the sixth failure overwrites the first.
    stRecord.nNext = (stRecord.nNext + 1) % static_cast<size_t>(kMaxFailures);
    stRecord.nCount = std::min(stRecord.nCount + 1, kMaxFailures);
    // Threads may report out of order; the block runs from the latest failure.
    stRecord.tLast = stRecord.nCount == 1 ? p_tNow : std::max(stRecord.tLast, p_tNow);
}

void LoginLimiter::succeeded(const std::string& p_strAddress) {
    std::lock_guard<std::mutex> objLock(m_mtx);
    auto it = m_mapRecords.find(p_strAddress);
    if (it == m_mapRecords.end()) return;
    // Both the map entry and its node in the order list are removed, keeping the two in step.
    m_lstOrder.erase(it->second.itOrder);
    m_mapRecords.erase(it);
}

size_t LoginLimiter::tracked() {
    std::lock_guard<std::mutex> objLock(m_mtx);
    return m_mapRecords.size();
}
