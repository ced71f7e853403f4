// SPDX-License-Identifier: Apache-2.0
// Operations of the named direct controls: lens, iris, shutter, lights, lens lock, version.
#include <functional>
#include <sstream>

#include "IaSim.h"
#include "ops/Operations.h"

namespace simops {

namespace {

using iasim::kFocusFar;
using iasim::kFocusNear;
using iasim::kZoomIn;
using iasim::kZoomOut;
// The absolute-move commands, which sentBy counts when an action is neither of a control's two
// step words.
constexpr int kZoomTo = iasim::kZoomPosition;
constexpr int kFocusTo = iasim::kFocusPosition;
// The command whose range text getSensorParamRange returns as the shutter values; shutterList asks
// for it.
constexpr int kMaxShutterCmd = 49;

// Scans every recorded call on each use, so the cost grows with the trace; a call counts only when
// both its ISP channel and its command match.
size_t callsOf(int p_nIspChannel, int p_nCmd) {
    size_t nCount = 0;
    for (const iasim::Call& stCall : iasim::calls())
        nCount += stCall.channel == p_nIspChannel && stCall.cmd == p_nCmd ? 1u : 0u;
    return nCount;
}

// Reads the whole zoom-focus parameter block just to answer its lock flag.
bool lensLocked(ISensorController& p_objController) {
    SensorZoomFocusParam objParam;
    p_objController.getSensorZoomFocusParam(objParam);
    return objParam.getLockZoomFocusEnable();
}

// Runs a move and tells whether its command reached the ISP (a lens lock holds it back).
template <class Move>
bool sentBy(int p_nIspChannel, int p_nCmd, Move p_fnMove, bool& p_bOk) {
    // Counting before and after lets the move make other calls too: the answer is true when the
    // trace gained at least one call of p_nCmd on that channel in between.
    size_t nBefore = callsOf(p_nIspChannel, p_nCmd);
    p_bOk = p_fnMove();
    return callsOf(p_nIspChannel, p_nCmd) > nBefore;
}

std::vector<int> shutterList(ISensorController& p_objController) {
    iasim::Unrecorded objQuiet;
    int nDefault = 0;
    std::string strRange;
    p_objController.getSensorParamRange(kMaxShutterCmd, nDefault, strRange);
    std::istringstream objWords(strRange);
    std::vector<int> vecList;
    // Reads whitespace-separated integers up to the first word that is not one: "10 20 x 30" gives
    // 10 and 20, and an empty text gives an empty list.
    for (int nValue = 0; objWords >> nValue;)
        vecList.push_back(nValue);
    return vecList;
}

LensReport lensReport(const char* p_szControl, const std::string& p_strAction, int p_nTarget) {
    LensReport stReport;
    stReport.control = p_szControl;
    stReport.action = p_strAction;
    stReport.target = p_nTarget;
    return stReport;
}

// One lens control: its two step commands, its absolute move and how its position is read.
struct LensControl {
    const char* name;
    // The action words that pick stepPlus and stepMinus; any other non-empty action picks moveTo.
    const char* plus;
    const char* minus;
    int plusCmd;
    int minusCmd;
    int toCmd;
    std::function<bool()> stepPlus;
    std::function<bool()> stepMinus;
    std::function<bool(int)> moveTo;
    // Writes the position, and for zoom the ratio, into the report and answers whether the read
    // worked.
    std::function<bool(LensReport&)> read;
};

LensReport moveLens(SimCamera& p_objCamera, int p_nChannel, const LensControl& p_stLens,
                    const std::string& p_strAction, int p_nTarget) {
    ISensorController& objController = p_objCamera.running(p_nChannel);
    LensReport stReport = lensReport(p_stLens.name, p_strAction, p_nTarget);
    // The lock is read before the move, so the report tells the state the move met.
    stReport.locked = lensLocked(objController);
    // An empty action only reads: ok is the read's answer and sent stays false.
    if (p_strAction.empty()) {
        stReport.ok = p_stLens.read(stReport);
        return stReport;
    }
    bool bPlus = p_strAction == p_stLens.plus;
    bool bMinus = p_strAction == p_stLens.minus;
    // Any word other than the two step words, "to" or a typo alike, moves to p_nTarget: for zoom,
    // "fast" picks kZoomTo.
    int nCmd = bPlus ? p_stLens.plusCmd : bMinus ? p_stLens.minusCmd : p_stLens.toCmd;
    stReport.sent = sentBy(
        p_objCamera.ispChannel(p_nChannel), nCmd,
        [&] {
            return bPlus    ? p_stLens.stepPlus()
                   : bMinus ? p_stLens.stepMinus()
                            : p_stLens.moveTo(p_nTarget);
        },
        stReport.ok);
    // The read after a move drops its answer, so ok stays the move's result; objQuiet is held only
    // for this read.
    iasim::Unrecorded objQuiet;
    p_stLens.read(stReport);
    return stReport;
}

}  // namespace

// The lambdas capture objController by reference, so stZoom is valid only during this call.
LensReport zoom(SimCamera& p_objCamera, int p_nChannel, const std::string& p_strAction,
                int p_nTarget) {
    ISensorController& objController = p_objCamera.running(p_nChannel);
    LensControl stZoom{"zoom",
                       "in",
                       "out",
                       kZoomIn,
                       kZoomOut,
                       kZoomTo,
                       [&] { return objController.zoomIn(); },
                       [&] { return objController.zoomOut(); },
                       [&](int p_nTo) { return objController.setZoomValue(p_nTo); },
                       [&](LensReport& p_stReport) {
                           return objController.getZoomValue(p_stReport.position, p_stReport.ratio);
                       }};
    return moveLens(p_objCamera, p_nChannel, stZoom, p_strAction, p_nTarget);
}

LensReport focus(SimCamera& p_objCamera, int p_nChannel, const std::string& p_strAction,
                 int p_nTarget) {
    ISensorController& objController = p_objCamera.running(p_nChannel);
    LensControl stFocus{
        "focus",
        "far",
        "near",
        kFocusFar,
        kFocusNear,
        kFocusTo,
        [&] { return objController.focusFar(); },
        [&] { return objController.focusNear(); },
        [&](int p_nTo) { return objController.setFocusValue(p_nTo); },
        [&](LensReport& p_stReport) { return objController.getFocusValue(p_stReport.position); }};
    return moveLens(p_objCamera, p_nChannel, stFocus, p_strAction, p_nTarget);
}

// Unlike the lens controls, iris checks no lock and does not tell whether a command was sent; any
// action but up or down sets p_nTarget.
IrisReport iris(SimCamera& p_objCamera, int p_nChannel, const std::string& p_strAction,
                int p_nTarget) {
    ISensorController& objController = p_objCamera.running(p_nChannel);
    IrisReport stReport;
    stReport.action = p_strAction;
    stReport.target = p_nTarget;
    if (p_strAction.empty()) {
        stReport.ok = objController.getIrisValue(stReport.code);
        return stReport;
    }
    stReport.ok = p_strAction == "up"     ? objController.irisUp()
                  : p_strAction == "down" ? objController.irisDown()
                                          : objController.setIrisValue(p_nTarget);
    iasim::Unrecorded objQuiet;
    objController.getIrisValue(stReport.code);
    return stReport;
}

ShutterReport shutter(SimCamera& p_objCamera, int p_nChannel, const std::string& p_strAction,
                      int p_nTarget) {
    ISensorController& objController = p_objCamera.running(p_nChannel);
    ShutterReport stReport;
    stReport.action = p_strAction;
    stReport.target = p_nTarget;
    if (!p_strAction.empty()) {
        stReport.ok = p_strAction == "up"     ? objController.shutterUp()
                      : p_strAction == "down" ? objController.shutterDown()
                                              : objController.setShutterValue(p_nTarget);
    }
    stReport.list = shutterList(objController);
    // The quiet scope is engaged only when an action ran; a plain read of the index runs without
    // it.
    std::optional<iasim::Unrecorded> optQuiet;
    if (!p_strAction.empty()) optQuiet.emplace();
    stReport.inList = objController.getShutterValue(stReport.index);
    // For a plain read ok is whether the current value is in the list; after an action ok stays
    // the action's answer and inList is reported apart.
    if (p_strAction.empty()) stReport.ok = stReport.inList;
    return stReport;
}

LightReport light(SimCamera& p_objCamera, int p_nChannel, const std::string& p_strLight,
                  int p_nValue) {
    ISensorController& objController = p_objCamera.running(p_nChannel);
    LightReport stReport;
    stReport.light = p_strLight;
    stReport.value = p_nValue;
    // The two checks are independent; a light word other than "ir" or "white" sets nothing and
    // leaves ok at its default true, so only the readings are answered.
    if (p_strLight == "ir") stReport.ok = objController.setIRSwitch(p_nValue);
    if (p_strLight == "white") stReport.ok = objController.setWhiteSwitch(p_nValue);
    std::optional<iasim::Unrecorded> optQuiet;
    if (!p_strLight.empty()) optQuiet.emplace();
    objController.getIRSwitch(stReport.ir);
    objController.getWhiteSwitch(stReport.white);
    objController.getLightType(stReport.type);
    return stReport;
}

LightTypeReport lightType(SimCamera& p_objCamera, int p_nChannel, int p_nType) {
    return {p_nType, p_objCamera.running(p_nChannel).setLightType(p_nType)};
}

LensLockReport lensLock(SimCamera& p_objCamera, int p_nChannel, std::optional<bool> p_optOn) {
    ISensorController& objController = p_objCamera.running(p_nChannel);
    SensorZoomFocusParam objParam;
    // The whole block is read and written back, so setting the lock keeps its other fields as the
    // controller held them.
    objController.getSensorZoomFocusParam(objParam);
    if (p_optOn) {
        objParam.setLockZoomFocusEnable(*p_optOn);
        objController.setSensorZoomFocusParam(objParam);
    }
    // The lock is read again, not taken from p_optOn, so the answer is what the controller holds
    // after the set; without p_optOn it only reads.
    return {lensLocked(objController)};
}

VersionReport version(SimCamera& p_objCamera, int p_nChannel) {
    VersionReport stReport;
    stReport.ok = p_objCamera.running(p_nChannel).getCameraVerInf(stReport.camera);
    return stReport;
}

}  // namespace simops
