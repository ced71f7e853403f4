// SPDX-License-Identifier: Apache-2.0
#include "RecordingVideoModule.h"

#include <algorithm>

// Counts the query and copies the streams last given to setStreams; it always answers 0.
int RecordingVideoModule::getStreamParams(std::vector<AVStreamParam>& p_vecStreams) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_nStreamQueries;
    p_vecStreams = m_vecStreams;
    return 0;
}

int RecordingVideoModule::notifySensorParam(int p_nChannel, int p_nKey, int p_nValue) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A session left running keeps notifying: only the latest are kept, dropping the older half
    // at a time so that recording stays cheap.
    if (m_vecNotifications.size() >= 2 * kNotificationLogLimit) {
        m_vecNotifications.erase(
            m_vecNotifications.begin(),
            m_vecNotifications.begin() + static_cast<std::ptrdiff_t>(kNotificationLogLimit));
        // With kNotificationLogLimit 65536, the log grows to 131072 entries; the next call drops
        // the oldest 65536 and adds them to m_nDropped, so notificationsLogged keeps counting
        // across the drop.
        m_nDropped += kNotificationLogLimit;
    }
    m_vecNotifications.push_back({p_nChannel, p_nKey, p_nValue});
    // The first matching entry wins, and setNotifyStatus inserts at the front, so the most
    // recently set of the key's entry and the -1 entry decides. After setNotifyStatus(3, 7) then
    // setNotifyStatus(-1, 5), key 3 answers 5; in the other order, key 3 answers 7 and key 4
    // answers 5. The notification is logged whatever status is returned.
    for (const auto& entry : m_vecNotifyStatus) {
        if (entry.first == p_nKey || entry.first == -1) return entry.second;
    }
    return 0;
}

// The channel is ignored; every channel gets the same configured parameters.
int RecordingVideoModule::getLimitedFramesWDRMode(int,
                                                  LimitedFramesWDRModeParam& p_objParam) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_nLimitedQueries;
    p_objParam = m_objLimited;
    return 0;
}

int RecordingVideoModule::isBusy() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_nBusyQueries;
    // A count of 0 answers 0, a positive count answers 1 and counts down, and a negative count
    // never changes, so it answers 1 every time. For example, setBusyAnswers(2) gives 1, 1, 0, 0.
    if (m_nBusyAnswers == 0) return 0;
    if (m_nBusyAnswers > 0) --m_nBusyAnswers;
    return 1;
}

std::vector<RecordingVideoModule::Notification> RecordingVideoModule::notifications() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_vecNotifications;
}

size_t RecordingVideoModule::notificationsLogged() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nDropped + m_vecNotifications.size();
}

std::vector<RecordingVideoModule::Notification> RecordingVideoModule::notificationsSince(
    size_t& p_nCursor, size_t p_nMax, bool& p_bMore) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t nHeld = m_vecNotifications.size();
    // This turns the absolute cursor into an index among the held entries. A cursor behind
    // m_nDropped starts at the oldest entry still held, and one past the end clamps to nHeld. For
    // example, with m_nDropped 65536, 70000 held, cursor 65000 and p_nMax 100: nFirst is 0, nEnd
    // is 100, the cursor becomes 65636 and p_bMore is true.
    size_t nFirst = std::min(p_nCursor > m_nDropped ? p_nCursor - m_nDropped : 0, nHeld);
    size_t nEnd = nFirst + std::min(p_nMax, nHeld - nFirst);
    p_nCursor = m_nDropped + nEnd;
    p_bMore = nEnd < nHeld;
    return std::vector<Notification>(
        m_vecNotifications.begin() + static_cast<std::ptrdiff_t>(nFirst),
        m_vecNotifications.begin() + static_cast<std::ptrdiff_t>(nEnd));
}

void RecordingVideoModule::clearNotifications() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Cleared entries are counted as dropped, so readers' cursors and notificationsLogged stay
    // consistent.
    m_nDropped += m_vecNotifications.size();
    m_vecNotifications.clear();
}

void RecordingVideoModule::setNotifyStatus(int p_nKey, int p_nStatus) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Any earlier entry for the key is removed first, so each key has at most one entry and a new
    // status replaces the old one.
    for (auto it = m_vecNotifyStatus.begin(); it != m_vecNotifyStatus.end(); ++it) {
        if (it->first == p_nKey) {
            m_vecNotifyStatus.erase(it);
            break;
        }
    }
    if (p_nStatus != 0) m_vecNotifyStatus.insert(m_vecNotifyStatus.begin(), {p_nKey, p_nStatus});
}

void RecordingVideoModule::setStreams(const std::vector<AVStreamParam>& p_vecStreams) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vecStreams = p_vecStreams;
}

void RecordingVideoModule::setLimitedFrames(const LimitedFramesWDRModeParam& p_objParam) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_objLimited = p_objParam;
}

void RecordingVideoModule::setBusyAnswers(int p_nCount) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nBusyAnswers = p_nCount;
}

int RecordingVideoModule::busyQueries() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nBusyQueries;
}

int RecordingVideoModule::limitedFramesQueries() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nLimitedQueries;
}

int RecordingVideoModule::streamQueries() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nStreamQueries;
}
