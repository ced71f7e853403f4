// SPDX-License-Identifier: Apache-2.0
// Key handlers that do more than forward the value: video notifications, records built from
// several keys of the current scheme, hidden features and the mirror swap.
#include "ISensorController.h"
#include "SensorFile.h"
#include "internal/ControllerUnit.h"

using luxtune::report::check;

namespace {

// With beaway on, the picture is turned: mirror 1 and 2 trade places.
u32 swapMirror(u32 p_nMirror) {
    // Only 1 and 2 trade places; any other value, such as 0, passes through as it is.
    if (p_nMirror == 1) return 2;
    if (p_nMirror == 2) return 1;
    return p_nMirror;
}

}  // namespace

// nVal starts at the default, so the default comes back unless getKeyValFromCache writes nVal; its
// return value is ignored. The scheme is read once from m_nCurScheme, so a switch during the call
// does not mix two schemes.
u32 ISensorController::cachedOr(u32 p_nKey, u32 p_nDefault) {
    u32 nVal = p_nDefault;
    getKeyValFromCache(m_nCurScheme.load(), p_nKey, nVal);
    return nVal;
}

int ISensorController::doHwdr(u32 p_nKey, u32 p_nDir, void* p_pVal) {
    // With WDR hidden, 0 is written back through p_pVal, so the scheme stores 0, and neither the
    // video module nor the ISP hears of it.
    if (!m_bShowWDRFalg.load()) {
        *static_cast<u32*>(p_pVal) = 0;  // the device hides WDR: the scheme stores 0
        return SNS_SUCCESS;
    }
    int nValue = static_cast<int>(valueAt(p_pVal));
    // The video module sees switch state 0, then the value, then state 1 once the ISP command has
    // run. The result is that of the value notification; a failing ISP command only goes through
    // check.
    notifyToVideo(IA_CMD_UI_WDR_SWITCH_STATE, 0);
    int nRet = notifyToVideo(static_cast<int>(p_nKey), nValue);
    check(doIaCmd(p_nKey, p_nDir, p_pVal) == SNS_SUCCESS, SNS_HERE,
          "SNS_SUCCESS == doIaCmd(p_nKey, p_nDir, p_pVal)");
    notifyToVideo(IA_CMD_UI_WDR_SWITCH_STATE, 1);
    return nRet;
}

int ISensorController::doImageAdjust(u32 p_nKey, u32 p_nDir, void* p_pVal) {
    // ISP first, then video. The caller gets the video notification's result.
    check(doIaCmd(p_nKey, p_nDir, p_pVal) == SNS_SUCCESS, SNS_HERE,
          "SNS_SUCCESS == doIaCmd(p_nKey, p_nDir, p_pVal)");
    return notifyToVideo(static_cast<int>(p_nKey), static_cast<int>(valueAt(p_pVal)));
}

int ISensorController::doDIS(u32 p_nKey, u32 p_nDir, void* p_pVal) {
    // The reverse of doImageAdjust: video first, then ISP, and the caller gets the ISP result.
    check(notifyToVideo(static_cast<int>(p_nKey), static_cast<int>(valueAt(p_pVal))) == SNS_SUCCESS,
          SNS_HERE, "SNS_SUCCESS == notifyToVideo(p_nKey, *(u32*)p_pVal)");
    return doIaCmd(p_nKey, p_nDir, p_pVal);
}

int ISensorController::doIaCmd_PanoTuning(u32 p_nKey, u32, void* p_pVal) {
    // Stitching and mixed-stream tuning live in the video module only.
    check(notifyToVideo(static_cast<int>(p_nKey), static_cast<int>(valueAt(p_pVal))) == SNS_SUCCESS,
          SNS_HERE, "SNS_SUCCESS == notifyToVideo(nKey, nVal)");
    // Success whatever notifyToVideo returned.
    return SNS_SUCCESS;
}

int ISensorController::doDNThr(u32 p_nKey, u32 p_nDir, void* p_pVal) {
    // The ISP takes both thresholds in one record, so a change to one is paired with the other's
    // cached value. For example, KEY_DTN_THR 30 with a cached KEY_NTD_THR of 50 sends {30, 50, 0}.
    // KEY_DN_SENSITIVITY goes alone, with both thresholds at 0.
    dn_thr_st stThr = {0, 0, 0};  // fields without a value go out as 0
    u32 nValue = valueAt(p_pVal);
    if (p_nKey == KEY_DTN_THR) {
        stThr.d2n_thr = nValue;
        stThr.n2d_thr = cachedOr(KEY_NTD_THR, 0);
    } else if (p_nKey == KEY_NTD_THR) {
        stThr.d2n_thr = cachedOr(KEY_DTN_THR, 0);
        stThr.n2d_thr = nValue;
    } else if (p_nKey == KEY_DN_SENSITIVITY) {
        stThr.dn_sensitivity = nValue;
    }
    luxtune::report::trace(0,
                           "m_nCurScheme(%u) dn_thr_st.d2n_thr(%u) dn_thr_st.n2d_thr(%u)  "
                           "dn_thr_st.dn_sensitivity(%u)\n",
                           m_nCurScheme.load(), stThr.d2n_thr, stThr.n2d_thr, stThr.dn_sensitivity);
    int nRet = doIaCmd(p_nKey, p_nDir, &stThr);
    // While a reload runs, a failed ISP command is reported as success.
    return testStatus(SensorStatus::bReloading) ? SNS_SUCCESS : nRet;
}

int ISensorController::doDNTime(u32 p_nKey, u32 p_nDir, void* p_pVal) {
    // All four fields start from the cache, and the key replaces one of them. Any key other than
    // the first three counts as KEY_NTD_M. For example, KEY_DTN_M 15 with cached 18:00 and 06:30
    // sends {18, 15, 6, 30}.
    dn_time_st stTime;
    stTime.d2n_hour = cachedOr(KEY_DTN_H, 0);
    stTime.d2n_min = cachedOr(KEY_DTN_M, 0);
    stTime.n2d_hour = cachedOr(KEY_NTD_H, 0);
    stTime.n2d_min = cachedOr(KEY_NTD_M, 0);
    u32 nValue = valueAt(p_pVal);
    if (p_nKey == KEY_DTN_H) {
        stTime.d2n_hour = nValue;
    } else if (p_nKey == KEY_DTN_M) {
        stTime.d2n_min = nValue;
    } else if (p_nKey == KEY_NTD_H) {
        stTime.n2d_hour = nValue;
    } else {
        stTime.n2d_min = nValue;
    }
    luxtune::report::trace(0,
                           "m_nCurScheme(%u) dn_time_st.d2n_hour(%u) dn_time_st.d2n_min(%u) "
                           "dn_time_st.n2d_hour(%u) dn_time_st.n2d_min(%u) \n",
                           m_nCurScheme.load(), stTime.d2n_hour, stTime.d2n_min, stTime.n2d_hour,
                           stTime.n2d_min);
    return doIaCmd(p_nKey, p_nDir, &stTime);
}

int ISensorController::doMirror(u32 p_nKey, u32 p_nDir, void* p_pVal) {
    // The scheme keeps the host's mirror value; the swap is applied whenever it is sent.
    u32 nMirror = valueAt(p_pVal);
    // The swapped value lives only in the local nMirror, so p_pVal is never changed. With beaway
    // on, a host mirror of 1 goes to video and ISP as 2.
    if (cachedOr(KEY_BEAWAY, 0) != 0) nMirror = swapMirror(nMirror);
    check(notifyToVideo(static_cast<int>(p_nKey), static_cast<int>(nMirror)) == SNS_SUCCESS,
          SNS_HERE, "SNS_SUCCESS == notifyToVideo(p_nKey, nMirror)");
    return doIaCmd(p_nKey, p_nDir, &nMirror);
}

int ISensorController::doBeaway(u32 p_nKey, u32 p_nDir, void* p_pVal) {
    // Hidden beaway is stored as 0, like hidden WDR.
    if (!getshowBeawayFalg()) {
        *static_cast<u32*>(p_pVal) = 0;  // the device hides beaway: the scheme stores 0
        return SNS_SUCCESS;
    }
    u32 nBeaway = valueAt(p_pVal);
    // The mirror is sent again so that it matches the new beaway. A cached mirror of 2 with beaway
    // 1 goes out as 1; with beaway 0 the cached value goes out unchanged.
    u32 nMirror = cachedOr(KEY_MIRROR, 0);
    if (nBeaway != 0) nMirror = swapMirror(nMirror);
    check(notifyToVideo(IA_CMD_UI_MIRROR, static_cast<int>(nMirror)) == SNS_SUCCESS, SNS_HERE,
          "SNS_SUCCESS == notifyToVideo(IA_CMD_UI_MIRROR, nMirror)");
    check(notifyToVideo(static_cast<int>(p_nKey), static_cast<int>(nBeaway)) == SNS_SUCCESS,
          SNS_HERE, "SNS_SUCCESS == notifyToVideo(p_nKey, nBeaway)");
    // The mirror command's result is ignored; the caller gets the beaway command's.
    doIaCmd(IA_CMD_UI_MIRROR, p_nDir, &nMirror);
    return doIaCmd(p_nKey, p_nDir, &nBeaway);
}
