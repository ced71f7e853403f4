// SPDX-License-Identifier: Apache-2.0
// ISensorController: construction, binding to a channel and the small state members.
#include "ISensorController.h"

#include <cstdlib>
#include <cstring>

#include "internal/ControllerUnit.h"
#include "internal/DeviceFiles.h"
#include "internal/DeviceTypes.h"

using luxtune::report::assertFailed;

// Implements the controller's construction, destruction, channel binding and the small state
// queries. The constructor builds the scheduler thread object without starting it and reads the
// machine information, whose device type later decides the camera number and the notification
// channel. notifyToVideo changes how it handles exceptions when the calling thread has marked
// itself as running a scheduler pass.
std::atomic<s32> ISensorController::m_nPassKeycmd{-1};
std::atomic<s32> ISensorController::m_nChanneldDosomething{-1};

// Per thread, so only the thread running a pass sees it set.
thread_local bool luxtune::t_bSchedulerPass = false;

namespace {}  // namespace

ISensorController::ISensorController() {
    // The configuration starts all zero, so getSensorType answers 0 before the first init.
    memset(&m_stSysConf, 0, sizeof m_stSysConf);
    m_pSensorThread =
        new GThread(bind_funcobj0(this, &ISensorController::sensorThread), "SensorThread",
                    function<int>(GThread::emptyFun), function<int>(GThread::emptyFun));
    luxtune::files::parseMachineInfo(kMachineInfoPath, m_objMachineInfo);
}

ISensorController::~ISensorController() {
    if (m_pSensorThread) {
        // The thread is stopped before it is deleted, so it cannot run on a freed controller.
        m_pSensorThread->stop();
        delete m_pSensorThread;
        m_pSensorThread = nullptr;
    }
    releaseArrays();
    uinitSysConf(&m_stSysConf);
}

void ISensorController::setChannelID(int p_nChannel) {
    m_nCameraID = p_nChannel;
    int nType = m_objMachineInfo.getDeviceType();
    if (nType == DeviceType::THERMAL_DEVICE) {
        // On a thermal device the requested channel is ignored.
        m_nCameraID = 2;
    } else if (m_nCameraID != 2) {
        // Only camera 2 goes on to the thermal check; any other camera leaves m_bThermalChannel as
        // it was.
        return;
    }
    if (luxtune::isThermalPairDevice(nType)) m_bThermalChannel = true;
}

void ISensorController::setVideoStreamModule(const VideoStreamModule* p_pModule) {
    m_pVideoStreamModule = p_pModule;
}

int ISensorController::notifyToVideo(int p_nKey, int p_nValue) {
    if (!m_pVideoStreamModule) return 0;
    // On a thermal device the module is told channel 1, even though the controller is camera 2.
    int nChannel = m_objMachineInfo.getDeviceType() == DeviceType::THERMAL_DEVICE ? 1 : m_nCameraID;
    if (!luxtune::t_bSchedulerPass)
        return m_pVideoStreamModule->notifySensorParam(nChannel, p_nKey, p_nValue);
    // Nothing on the scheduler thread may end the process: a module that throws there has
    // failed this notification, and the pass goes on.
    try {
        return m_pVideoStreamModule->notifySensorParam(nChannel, p_nKey, p_nValue);
    } catch (...) {
        assertFailed(SNS_HERE,
                     "m_pVideoStreamModule->notifySensorParam(nChannel, p_nKey, p_nValue)",
                     "the video module threw: key(%d) value(%d)\n", p_nKey, p_nValue);
        // The caught exception becomes a failed notification, and the pass goes on.
        return -1;
    }
}

u32 ISensorController::getSensorType() {
    // Recursive lock, so a thread already inside init or a batch can call this without deadlock.
    std::lock_guard<std::recursive_mutex> objSchemes(
        m_objSchemeLock);  // init rewrites the configuration
    return m_stSysConf.moduleConfig.nModuleId;
}

int ISensorController::getSensorStatus() {
    return testStatus(SensorStatus::bInitialized) ? 1 : 0;
}

void ISensorController::printDebugMsg() {}
