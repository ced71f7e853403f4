// SPDX-License-Identifier: Apache-2.0
// Operations on the device and its channels.
#include "IaSim.h"
#include "ZqSim.h"
#include "ops/Operations.h"
#include "session/Output.h"
#include "session/Words.h"

namespace simops {

namespace {

// Builds the state of one 1-based channel. A stopped channel reports only its number and
// running=false, and its scheme, mode and switching keep ChannelState's defaults, because
// currentScheme and running() are asked only of a channel that has been started.
ChannelState channelState(SimCamera& p_objCamera, int p_nChannel) {
    ChannelState stState;
    stState.channel = p_nChannel;
    stState.running = p_objCamera.isRunning(p_nChannel);
    if (!stState.running) return stState;
    stState.scheme = p_objCamera.currentScheme(p_nChannel);
    // getParamMode fills stState.mode through its reference argument; switching is true exactly
    // when that mode reads 1.
    p_objCamera.running(p_nChannel).getParamMode(stState.mode);
    stState.switching = stState.mode == 1;
    return stState;
}

}  // namespace

// A non-empty choice switches the camera's device before its facts are read, so the report
// describes the newly chosen device; an empty choice, as status passes, leaves the device as it
// is. The channel count is the number of module configurations the camera lists.
DeviceReport device(SimCamera& p_objCamera, const std::string& p_strChoice) {
    if (!p_strChoice.empty()) p_objCamera.useDevice(p_strChoice);
    SimCamera::DeviceFacts stFacts = p_objCamera.device();
    DeviceReport stReport;
    stReport.name = stFacts.strName;
    stReport.description = stFacts.strDescription;
    stReport.type = stFacts.objInfo.getDeviceType();
    stReport.model = stFacts.objInfo.getHardwareModel();
    stReport.code = stFacts.objInfo.getHardwareCode();
    stReport.channels = static_cast<int>(p_objCamera.modules().size());
    return stReport;
}

InitReport init(SimCamera& p_objCamera, int p_nChannel) {
    InitReport stReport;
    stReport.channel = p_nChannel;
    size_t nCallsBefore = iasim::callsLogged();
    stReport.ok = p_objCamera.start(p_nChannel);
    stReport.ispCalls = iasim::callsLogged() - nCallsBefore;
    ISensorController& objController = p_objCamera.running(p_nChannel);
    stReport.camera = p_objCamera.cameraId(p_nChannel);
    stReport.ispChannel = p_objCamera.ispChannel(p_nChannel);
    stReport.thermal = p_objCamera.thermalChannel(p_nChannel);
    // Read again after the start, which a fault may have left without readable files.
    std::vector<ModuleConfigure> vecModules = p_objCamera.modules();
    // Channels are 1-based, so channel n reads entry n-1; the size test keeps that index inside a
    // list that came back shorter, and the module fields then stay empty.
    if (static_cast<size_t>(p_nChannel) <= vecModules.size()) {
        const ModuleConfigure& objModule = vecModules[static_cast<size_t>(p_nChannel - 1)];
        stReport.moduleId = objModule.getModuleId();
        stReport.detail = objModule.getDetail();
        stReport.parameters = objModule.getParameters();
    }
    stReport.sensorType = objController.getSensorType();
    stReport.userSchemes = p_objCamera.schemeCount(p_nChannel);
    // The records at index userSchemes, one past the user schemes 0..userSchemes-1, are the
    // factory set; factoryKeys is how many keys it holds.
    stReport.factoryKeys = p_objCamera.schemeRecords(p_nChannel, stReport.userSchemes).size();
    stReport.scheme = p_objCamera.currentScheme(p_nChannel);
    objController.getParamMode(stReport.mode);
    stReport.switching = stReport.mode == 1;
    return stReport;
}

// The state is read after stop, so it shows whatever the stop left.
ChannelState uinit(SimCamera& p_objCamera, int p_nChannel) {
    p_objCamera.stop(p_nChannel);
    return channelState(p_objCamera, p_nChannel);
}

ChannelState channel(SimCamera& p_objCamera, std::optional<int> p_optChoice) {
    if (p_optChoice) p_objCamera.selectChannel(*p_optChoice);
    return channelState(p_objCamera, p_objCamera.channel());
}

StatusReport status(SimCamera& p_objCamera) {
    StatusReport stReport;
    stReport.device = device(p_objCamera, "");
    stReport.root = p_objCamera.root();
    stReport.persistentRoot = p_objCamera.workingRoot().isPersistent();
    stReport.libraryOutput = simout::libraryOutput();
    stReport.msPerSecond = zqsim::timeScale() * 1000;
    ClockReport stClock = clock(p_objCamera);
    stReport.clock = stClock.time;
    stReport.realClock = stClock.real;
    stReport.selected = p_objCamera.channel();
    for (int i = 1; i <= stReport.device.channels; ++i)
        stReport.channels.push_back(channelState(p_objCamera, i));
    return stReport;
}

}  // namespace simops
