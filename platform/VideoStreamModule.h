// SPDX-License-Identifier: Apache-2.0
/// @file
/// @brief The host's video module, as libluxtune reaches it. The host implements it and hands a
/// pointer to ISensorController::setVideoStreamModule.
#pragma once

#include <vector>

#include "ZqFramework.h"

/// @brief The host's video module, as libluxtune reaches it.
///
/// The host implements it. A controller calls it from the host's threads and from its scheduler
/// thread (notifications during a scheme switch), possibly at once, so the implementation must
/// be safe to call concurrently. An exception thrown on the scheduler thread counts as a failed
/// notification; on a host thread it reaches the host.
class VideoStreamModule {
  public:
    virtual ~VideoStreamModule() = default;

    /// Fills one record per video stream (asked by ISensorController::init).
    virtual int getStreamParams(std::vector<AVStreamParam>& p_vecStreams) const = 0;
    /// A sensor parameter for the video pipeline (see ISensorController::notifyToVideo); returns
    /// 0 when accepted.
    virtual int notifySensorParam(int p_nChannel, int p_nKey, int p_nValue) const = 0;
    /// The limited-frames, WDR and LDC settings of a channel (asked by ISensorController::init).
    virtual int getLimitedFramesWDRMode(int p_nChannel,
                                        LimitedFramesWDRModeParam& p_objParam) const = 0;
    /// Non-zero while the module is busy (ISensorController::getUIStyleFile waits for it).
    virtual int isBusy() const = 0;
};
