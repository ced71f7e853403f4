// SPDX-License-Identifier: Apache-2.0
// Commands for the device and its channels.
#include <climits>
#include <cstdio>

#include "cli/Commands.h"
#include "ops/Operations.h"
#include "session/Words.h"

namespace {

std::string deviceText(const DeviceReport& p_stDevice) {
    return "device " + p_stDevice.name + ": " + p_stDevice.description + "\ndevice type " +
           std::to_string(p_stDevice.type) + ", hardware model " + p_stDevice.model + ", code " +
           p_stDevice.code + "\n";
}

const char* switchingWord(bool p_bSwitching) {
    return p_bSwitching ? "on" : "off";
}

// A stopped channel gets one line with no scheme or switching.
std::string channelText(const ChannelState& p_stState) {
    if (!p_stState.running) return "channel " + std::to_string(p_stState.channel) + " stopped\n";
    return "channel " + std::to_string(p_stState.channel) + " running: scheme " +
           std::to_string(p_stState.scheme) + ", switching " + switchingWord(p_stState.switching) +
           "\n";
}

// The pace is rounded to whole milliseconds: 12.6 ms per simulated second prints as 13.
std::string statusText(const StatusReport& r) {
    char szPace[64];
    snprintf(szPace, sizeof szPace, "one simulated second lasts %.0f ms\n", r.msPerSecond);
    std::string strText = deviceText(r.device) + "working root " + r.root +
                          (r.persistentRoot ? " (kept between runs)" : "") + "\nlibrary output " +
                          r.libraryOutput + "\n" + szPace + "device clock " + r.clock +
                          (r.realClock ? "" : " (fixed)") + "\nchannel " +
                          std::to_string(r.selected) + " selected\n";
    // One line for each channel in the report, stopped or running.
    for (const ChannelState& stState : r.channels)
        strText += channelText(stState);
    return strText;
}

}  // namespace

// Schemes are numbered from 0, with the factory scheme right after the user ones: with userSchemes
// 4 the text reads "user schemes 0 to 3, factory scheme 4". The text always ends in a newline,
// which SimShell::startSelected drops before its note.
std::string initText(const InitReport& r) {
    std::string strModule = "module " + std::to_string(r.moduleId);
    return "channel " + std::to_string(r.channel) + " running: camera " + std::to_string(r.camera) +
           ", ISP channel " + std::to_string(r.ispChannel) + (r.thermal ? ", thermal sensor" : "") +
           "\n" + strModule + " detail " + r.detail + "\n" + strModule + " parameters " +
           r.parameters + "\nsensor type " + std::to_string(r.sensorType) + "\nfactory keys " +
           std::to_string(r.factoryKeys) + "\nuser schemes 0 to " +
           std::to_string(r.userSchemes - 1) + ", factory scheme " + std::to_string(r.userSchemes) +
           "\nscheme " + std::to_string(r.scheme) + ", switching " + switchingWord(r.switching) +
           "\nISP calls during init " + std::to_string(r.ispCalls) + "\n";
}

namespace {

Reply cmdDevice(SimCamera& p_objCamera, const SimArgs& p_vecArgs) {
    // With no word, the empty name asks simops::device for the current device rather than making a
    // choice.
    DeviceReport stDevice = simops::device(p_objCamera, p_vecArgs.empty() ? "" : p_vecArgs[0]);
    Reply stReply = replyOf(stDevice, deviceText(stDevice));
    // The bare answer is the device name only when showing; choosing a device prints nothing under
    // -q.
    stReply.optBare = p_vecArgs.empty() ? stDevice.name + "\n" : "";
    return stReply;
}

Reply cmdInit(SimCamera& p_objCamera, const SimArgs& p_vecArgs) {
    InitReport stInit = simops::init(p_objCamera, p_objCamera.channelArg(p_vecArgs, 0));
    // actionOf makes the reply an action, so -q prints nothing for it. A false init becomes the
    // reply's failure, which gives the command the outcome kFailed.
    Reply stReply = actionOf(stInit, initText(stInit));
    if (!stInit.ok)
        stReply.strFailure = "init of channel " + std::to_string(stInit.channel) + " failed";
    return stReply;
}

Reply cmdUinit(SimCamera& p_objCamera, const SimArgs& p_vecArgs) {
    // Counted first so that only the entries this uinit adds are warned of. SimShell::finish lists
    // all of them again at the end of a --root session.
    size_t nLostBefore = p_objCamera.lostChanges().size();
    ChannelState stState = simops::uinit(p_objCamera, p_objCamera.channelArg(p_vecArgs, 0));
    Reply stReply = actionOf(stState, channelText(stState));
    const std::vector<SimCamera::Unflushed>& vecLost = p_objCamera.lostChanges();
    for (size_t i = nLostBefore; i < vecLost.size(); ++i)
        stReply.vecWarnings.push_back("scheme " + std::to_string(vecLost[i].nScheme) +
                                      " had changes never flushed: they are lost");
    return stReply;
}

Reply cmdChannel(SimCamera& p_objCamera, const SimArgs& p_vecArgs) {
    std::optional<int> optChoice;
    if (!p_vecArgs.empty())
        optChoice = static_cast<int>(simfmt::parseNumber(p_vecArgs[0], INT_MIN, INT_MAX));
    ChannelState stState = simops::channel(p_objCamera, optChoice);
    Reply stReply = replyOf(stState, "channel " + std::to_string(stState.channel) + "\n");
    // Only showing the channel gives a bare number; selecting one prints nothing under -q.
    stReply.optBare = optChoice ? "" : std::to_string(stState.channel) + "\n";
    return stReply;
}

Reply cmdStatus(SimCamera& p_objCamera, const SimArgs&) {
    StatusReport stStatus = simops::status(p_objCamera);
    return replyOf(stStatus, statusText(stStatus));
}

}  // namespace

// Each entry gives the name, the usage, the least and most words (checked by SimShell::execute
// before the handler runs), a summary, longer help and the handler.
std::vector<SimCommand> channelCommands() {
    return {
        {"device", "device [name]", 0, 1,
         "show the device, or choose a variant (before the first init)",
         "The variants are bullet, dome, lpr, thermal-dual and thermal. A root that already holds "
         "another device's schemes keeps its device.\n  device dome",
         cmdDevice},
        {"init", "init [channel]", 0, 1, "start a channel's controller",
         "Builds the style and the factory values, creates the scheme files, applies scheme 0 "
         "and starts the scheduler thread. A false init exits 3 in a script. A command that "
         "needs the selected channel starts it on its own when the session has not started it "
         "yet, so init is needed only for another channel, or again after uinit.\n"
         "  init; init 2",
         cmdInit},
        {"uinit", "uinit [channel]", 0, 1, "stop a channel's controller",
         "Changes never flushed in a --root session are lost: a warning says which.\n  uinit 1",
         cmdUinit},
        {"channel", "channel [n]", 0, 1, "show or select the channel later commands address",
         "  channel 2", cmdChannel},
        {"status", "status", 0, 0,
         "show the device, the root, the clock and every channel (its scheme and switching)", "",
         cmdStatus},
    };
}
