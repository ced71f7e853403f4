// SPDX-License-Identifier: Apache-2.0
// A host video module for tests and the simulated camera: records every notification and
// answers the stream, limited-frames and busy queries with chosen values.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

#include "VideoStreamModule.h"

class RecordingVideoModule : public VideoStreamModule {
  public:
    struct Notification {
        int channel;
        int key;
        int value;
    };

    int getStreamParams(std::vector<AVStreamParam>& p_vecStreams) const override;
    int notifySensorParam(int p_nChannel, int p_nKey, int p_nValue) const override;
    int getLimitedFramesWDRMode(int p_nChannel,
                                LimitedFramesWDRModeParam& p_objParam) const override;
    int isBusy() const override;

    // The log holds the latest kNotificationLogLimit to twice that many notifications.
    static constexpr size_t kNotificationLogLimit = size_t{1} << 16;
    // Those still held.
    std::vector<Notification> notifications() const;
    // Notifications logged since the start, cleared or dropped ones included: a reader's cursor.
    size_t notificationsLogged() const;
    // At most p_nMax of those held that were logged at or after the cursor, which moves past
    // them; p_bMore tells whether more were held after them.
    std::vector<Notification> notificationsSince(size_t& p_nCursor, size_t p_nMax,
                                                 bool& p_bMore) const;
    void clearNotifications();
    // The status answered for notifications of p_nKey (-1: every key); 0 clears.
    void setNotifyStatus(int p_nKey, int p_nStatus);
    void setStreams(const std::vector<AVStreamParam>& p_vecStreams);
    void setLimitedFrames(const LimitedFramesWDRModeParam& p_objParam);
    // The busy query answers non-zero this many times (-1: always), then 0.
    void setBusyAnswers(int p_nCount);
    int busyQueries() const;
    int limitedFramesQueries() const;
    int streamQueries() const;

  private:
    mutable std::mutex m_mutex;
    mutable std::vector<Notification> m_vecNotifications;
    mutable size_t m_nDropped = 0;  // notifications logged once but no longer held
    std::vector<std::pair<int, int>> m_vecNotifyStatus;
    std::vector<AVStreamParam> m_vecStreams;
    LimitedFramesWDRModeParam m_objLimited;
    mutable int m_nBusyAnswers = 0;
    mutable int m_nBusyQueries = 0;
    mutable int m_nLimitedQueries = 0;
    mutable int m_nStreamQueries = 0;
};
