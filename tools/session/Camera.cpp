// SPDX-License-Identifier: Apache-2.0
#include "session/Camera.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "ControllerInspection.h"
#include "IaSim.h"
#include "LibraryFacts.h"
#include "SensorFile.h"
#include "ZqSim.h"
#include "session/Memo.h"
#include "session/Words.h"

namespace fs = std::filesystem;

namespace {

// Device paths, read through the working root.
constexpr const char* kMachineInfo = luxtune::paths::kMachineInfo;
constexpr const char* kModuleConfig = luxtune::paths::kModuleConfig;
constexpr const char* kSchemeFolder = luxtune::paths::kSchemeDir;
// The scheme count when a module's detail gives none that can be read.
constexpr u32 kDefaultSchemeCount = 4;

// The leading "#" lines of a machine information file, which say what the device is.
std::string leadingComment(const std::string& p_strText) {
    // Stops at the first line not starting with '#'. Lines of only '#' and spaces are skipped, and
    // the rest are joined with single spaces. Example: "# Box A", "#", "## night", "mode=1" gives
    // "Box A night".
    std::istringstream objLines(p_strText);
    std::string strLine;
    std::string strComment;
    while (std::getline(objLines, strLine) && strLine.rfind('#', 0) == 0) {
        size_t nText = strLine.find_first_not_of("# ");
        if (nText == std::string::npos) continue;
        strComment += (strComment.empty() ? "" : " ") + strLine.substr(nText);
    }
    return strComment;
}

// The `error_code` form makes a missing or unreadable folder count as holding none instead of
// throwing.
bool holdsSchemeFiles(const std::string& p_strFolder) {
    std::error_code ec;
    for (const fs::directory_entry& objEntry : fs::directory_iterator(p_strFolder, ec)) {
        if (objEntry.path().extension() == ".cfg") return true;
    }
    return false;
}

// Removes only ".cfg" files; failures to remove are ignored.
void removeSchemeFiles(const std::string& p_strFolder) {
    std::error_code ec;
    for (const fs::directory_entry& objEntry : fs::directory_iterator(p_strFolder, ec)) {
        if (objEntry.path().extension() == ".cfg") fs::remove(objEntry.path(), ec);
    }
}

}  // namespace

SimCamera::SimCamera(RootMaker p_fnMakeRoot) : m_fnMakeRoot(std::move(p_fnMakeRoot)) {
    // Sets the time scale for the whole simulated framework, not for this camera alone.
    zqsim::setTimeScale(kTimeScale);
}

// Each controller is uninitialised before the map destroys it. The memo is saved only to a
// persistent root.
SimCamera::~SimCamera() {
    for (auto& [nChannel, pController] : m_mapControllers)
        pController->uinit();
    m_mapControllers.clear();
    if (m_pRoot && m_pRoot->isPersistent()) saveMemo(sessionFile(*m_pRoot), m_stMemo);
}

bool SimCamera::open() {
    // An open root is kept; a second call makes none.
    if (m_pRoot) return false;
    m_pRoot = m_fnMakeRoot();
    // Only a reused root can hold a memo from an earlier run.
    if (m_pRoot->wasReused()) restoreMemo();
    return true;
}

SimRoot& SimCamera::workingRoot() const {
    // Path methods call this first, so that before `open` they throw instead of reading real
    // paths.
    if (!m_pRoot) throw std::logic_error("the working root is not made yet");
    return *m_pRoot;
}

std::string SimCamera::sessionFile(const SimRoot& p_objRoot) {
    return p_objRoot.path() + "/luxtune-sim-session.json";
}

// What the last run of a persistent root left: its clock, day/night states and channel.
void SimCamera::restoreMemo() {
    // When the memo cannot be loaded, it is left as it stood.
    if (!loadMemo(sessionFile(*m_pRoot), m_stMemo)) return;
    // A fixed clock is pushed to the simulator only when the memo has one.
    if (!m_stMemo.bRealClock) zqsim::setClock(m_stMemo.nHour, m_stMemo.nMinute);
    for (const auto& [nIspChannel, nState] : m_stMemo.mapDayNight)
        iasim::setDnState(nIspChannel, nState);
    // Only the lower bound is enforced here; the selected channel is checked against the device in
    // `selectChannel`.
    if (m_stMemo.nChannel < 1) m_stMemo.nChannel = 1;
}

void SimCamera::selectChannel(int p_nChannel) {
    // At least 1, so a device whose module file lists no module still has channel 1. Example: 2
    // modules accept channels 1 and 2 only.
    int nCount = std::max<int>(1, static_cast<int>(modules().size()));
    if (p_nChannel < 1 || p_nChannel > nCount) {
        throw RequestError("channel " + std::to_string(p_nChannel) +
                           " does not exist on this device (1 to " + std::to_string(nCount) + ")");
    }
    m_stMemo.nChannel = p_nChannel;
}

int SimCamera::channelArg(const std::vector<std::string>& p_vecArgs, size_t p_nIndex) const {
    if (p_vecArgs.size() <= p_nIndex) return m_stMemo.nChannel;
    // Accepts 1 to 64 whatever the device has; `start` and `running` find out whether the channel
    // exists.
    return static_cast<int>(simfmt::parseNumber(p_vecArgs[p_nIndex], 1, 64));
}

SimCamera::DeviceFacts SimCamera::device() const {
    // Called only for its throw before the root is made.
    workingRoot();
    DeviceFacts stFacts;
    // The framework's parser gets the device path, while the comment is read from the root's host
    // path.
    SystemInfoParser::parseMachineInfo(kMachineInfo, stFacts.objInfo);
    std::ifstream objInfo(hostPath(kMachineInfo));
    std::ostringstream objText;
    objText << objInfo.rdbuf();
    stFacts.strDescription = leadingComment(objText.str());
    stFacts.strName = "custom";
    // Names stay "custom" unless a variant matches on type, model and code. Names are visited
    // sorted, so the last match wins.
    for (const std::string& strName : deviceNames()) {
        MachineInfo objVariant;
        SystemInfoParser::parseMachineInfo("/variants/" + strName + "/machineinfo.ini", objVariant);
        if (objVariant.getDeviceType() == stFacts.objInfo.getDeviceType() &&
            objVariant.getHardwareModel() == stFacts.objInfo.getHardwareModel() &&
            objVariant.getHardwareCode() == stFacts.objInfo.getHardwareCode())
            stFacts.strName = strName;
    }
    return stFacts;
}

std::vector<std::string> SimCamera::deviceNames() const {
    std::vector<std::string> vecNames;
    std::error_code ec;
    // A variant is any folder under "/variants" holding a "machineinfo.ini".
    for (const fs::directory_entry& objEntry : fs::directory_iterator(hostPath("/variants"), ec)) {
        if (fs::exists(objEntry.path() / "machineinfo.ini"))
            vecNames.push_back(objEntry.path().filename().string());
    }
    std::sort(vecNames.begin(), vecNames.end());
    return vecNames;
}

void SimCamera::useDevice(const std::string& p_strName) {
    // Scheme files made for one device would be read as another's.
    if (m_bEverStarted)
        throw RequestError(
            "the device can only be chosen before a channel starts (--device chooses it for a "
            "whole run)");
    std::vector<std::string> vecNames = deviceNames();
    if (std::find(vecNames.begin(), vecNames.end(), p_strName) == vecNames.end()) {
        throw RequestError("unknown device '" + p_strName + "' (" + simfmt::joined(vecNames, ", ") +
                           ")");
    }
    std::string strNow = device().strName;
    // Refused only when scheme files exist and the device differs; choosing the same device again
    // passes.
    if (strNow != p_strName && holdsSchemeFiles(hostPath(kSchemeFolder)))
        throw RequestError("the root " + root() + " holds the schemes of the device " + strNow +
                           ": choose another device in a new root");
    if (!workingRoot().useVariant(p_strName))
        throw RequestError("cannot use the device '" + p_strName + "'");
}

void SimCamera::switchDevice(const std::string& p_strName) {
    // Checked before anything stops, so a refused switch leaves the channels running.
    if (workingRoot().isPersistent() && device().strName != p_strName)
        throw RequestError("the root " + root() + " keeps the schemes of the device " +
                           device().strName + ": serve another device from a new root");
    for (int nChannel : runningChannels())
        stop(nChannel);
    // A temporary root's schemes belong to the variant that wrote them: the next starts anew.
    if (!workingRoot().isPersistent()) removeSchemeFiles(hostPath(kSchemeFolder));
    // Cleared so that `useDevice` accepts the new variant.
    m_bEverStarted = false;
    useDevice(p_strName);
}

std::vector<ModuleConfigure> SimCamera::modules() const {
    workingRoot();  // the framework reads the device's files from the root
    MachineInfo objInfo;
    SystemInfoParser::parseMachineInfo(kMachineInfo, objInfo);
    std::vector<ModuleConfigure> vecModules;
    // The module list for the root's hardware model and code.
    ModuleConfigureParser::parse(kModuleConfig, objInfo.getHardwareModel(),
                                 objInfo.getHardwareCode(), vecModules);
    return vecModules;
}

bool SimCamera::start(int p_nChannel) {
    if (isRunning(p_nChannel))
        throw RequestError("channel " + std::to_string(p_nChannel) + " is already running");
    std::vector<ModuleConfigure> vecModules = modules();
    if (p_nChannel < 1 || static_cast<size_t>(p_nChannel) > vecModules.size())
        throw RequestError("the device has no module for channel " + std::to_string(p_nChannel));
    // Channel n uses module n-1.
    auto pController = std::make_unique<ISensorController>();
    pController->setChannelID(p_nChannel);
    // Every controller notifies the one video module the camera owns.
    pController->setVideoStreamModule(&m_objVideo);
    bool bOk = pController->init(vecModules[static_cast<size_t>(p_nChannel - 1)]);
    // A failed init still counts as started and the controller is stored, so the device stays
    // fixed and `stop` works.
    m_bEverStarted = true;
    m_setStarted.insert(p_nChannel);
    // A restart reads the style afresh.
    forgetStyle(p_nChannel);
    m_mapControllers[p_nChannel] = std::move(pController);
    return bOk;
}

void SimCamera::stop(int p_nChannel) {
    // Throws for a channel that is not running, before anything is noted or stopped.
    ISensorController& objController = running(p_nChannel);
    // Done before `uinit`, because it compares the live controller's schemes with their files.
    noteLostChanges(p_nChannel);
    objController.uinit();
    // Erasing destroys the controller.
    m_mapControllers.erase(p_nChannel);
    forgetStyle(p_nChannel);
}

ISensorController& SimCamera::running(int p_nChannel) {
    auto it = m_mapControllers.find(p_nChannel);
    // Tells a channel stopped in this session apart from one never started.
    if (it == m_mapControllers.end())
        throw RequestError("channel " + std::to_string(p_nChannel) + " is not running (" +
                           (everStarted(p_nChannel) ? "stopped: init starts it again" : "init it") +
                           ")");
    return *it->second;
}

std::vector<int> SimCamera::runningChannels() const {
    std::vector<int> vecChannels;
    for (const auto& [nChannel, pController] : m_mapControllers)
        vecChannels.push_back(nChannel);
    return vecChannels;
}

int SimCamera::cameraId(int p_nChannel) const {
    // On a thermal device every channel is camera 2; elsewhere the channel number is the camera
    // id.
    return device().objInfo.getDeviceType() == DeviceType::THERMAL_DEVICE ? 2 : p_nChannel;
}

bool SimCamera::thermalChannel(int p_nChannel) const {
    // Only a thermal-pair device whose camera id is 2 counts as thermal.
    return luxtune::isThermalPairDevice(device().objInfo.getDeviceType()) &&
           cameraId(p_nChannel) == 2;
}

u32 SimCamera::schemeCount(int p_nChannel) const {
    // A running controller knows best: it falls back to 4 schemes for a count it cannot use.
    auto it = m_mapControllers.find(p_nChannel);
    if (it != m_mapControllers.end()) {
        luxtune::ControllerInspection stView = luxtune::inspectController(*it->second, false);
        if (stView.bHasSchemes) return stView.nSchemeSum;
    }
    // Without a running controller with schemes, the count comes from the module's "max_scheme"
    // detail.
    std::vector<ModuleConfigure> vecModules = modules();
    size_t nIndex = static_cast<size_t>(p_nChannel - 1);
    u32 nCount = kDefaultSchemeCount;
    // A nonzero return is a failed read and resets the count to 4. A channel beyond the module
    // list also gets 4.
    if (nIndex < vecModules.size() &&
        getDetailFieldTou32(vecModules[nIndex].getDetail().c_str(), "max_scheme", &nCount) != 0)
        nCount = kDefaultSchemeCount;
    return nCount;
}

u32 SimCamera::parseScheme(int p_nChannel, const std::string& p_strWord) const {
    u32 nFactory = schemeCount(p_nChannel);
    // Example with 4 user schemes: "factory" gives 4, "2" gives 2, and the number range is 0 to 4
    // inclusive, 4 being the factory slice.
    if (p_strWord == "factory") return nFactory;
    return static_cast<u32>(simfmt::parseNumber(p_strWord, 0, nFactory));
}

int SimCamera::currentScheme(int p_nChannel) {
    // -1 is what comes back if `getParamScheme` leaves it untouched.
    int nScheme = -1;
    running(p_nChannel).getParamScheme(nScheme);
    return nScheme;
}

std::vector<KeyVal> SimCamera::schemeRecords(int p_nChannel, u32 p_nScheme) {
    return luxtune::inspectScheme(running(p_nChannel), p_nScheme);
}

void SimCamera::forgetStyle(int p_nChannel) {
    // Taken so a concurrent `style` never reads an entry while it is erased.
    std::lock_guard<std::mutex> objLock(m_mtxStyles);
    m_mapStyles.erase(p_nChannel);
}

const StyleSettings& SimCamera::style(int p_nChannel) {
    static const StyleSettings s_mapNone;
    // A channel that is not running gets the static empty settings.
    if (!isRunning(p_nChannel)) return s_mapNone;
    std::lock_guard<std::mutex> objLock(m_mtxStyles);
    auto it = m_mapStyles.find(p_nChannel);
    // The reference stays valid in the map until `forgetStyle` erases it on `stop` or `start`.
    if (it != m_mapStyles.end()) return it->second;
    // The camera's own look-up: kept out of the trace of what the engineer's commands sent.
    iasim::Unrecorded objQuiet;
    // The lock is held through the look-up and parse, so concurrent first callers wait instead of
    // both parsing.
    return m_mapStyles[p_nChannel] = parseStyle(running(p_nChannel).getUIStyleFile());
}

bool SimCamera::fileHolds(const std::string& p_strDevicePath,
                          const std::vector<KeyVal>& p_vecRecords) const {
    // The device path is mapped to its host file under the working root.
    std::string strHost = hostPath(p_strDevicePath);
    std::error_code objError;
    // `symlink_status` does not follow a link. The size is checked before reading, so a file of
    // the wrong length is never read.
    if (!fs::is_regular_file(fs::symlink_status(strHost, objError)) ||
        fs::file_size(strHost, objError) != p_vecRecords.size() * sizeof(KeyVal) || objError)
        return false;
    std::ifstream objIn(strHost, std::ios::binary);
    std::string strBytes((std::istreambuf_iterator<char>(objIn)), std::istreambuf_iterator<char>());
    // Empty records never match, even against an empty file. Example: 3 records need a file of
    // exactly 3 × sizeof(KeyVal) bytes, equal byte for byte.
    return !p_vecRecords.empty() && strBytes.size() == p_vecRecords.size() * sizeof(KeyVal) &&
           memcmp(strBytes.data(), p_vecRecords.data(), strBytes.size()) == 0;
}

std::string SimCamera::schemeFile(int p_nChannel, u32 p_nScheme) const {
    // The file's path depends on the camera id and the thermal flag as well as the scheme number.
    return luxtune::paths::schemeFile(cameraId(p_nChannel), thermalChannel(p_nChannel), p_nScheme);
}

std::vector<SimCamera::Unflushed> SimCamera::unflushed(int p_nChannel) {
    std::vector<Unflushed> vecUnflushed;
    // Every scheme read at once: a change beside this look is seen in all of them or none.
    luxtune::ControllerInspection stView = luxtune::inspectController(running(p_nChannel), true);
    // Only user schemes 0 to `nSchemeSum`-1 are compared; the factory slice is not.
    for (u32 s = 0; s < stView.nSchemeSum; ++s) {
        std::string strFile = schemeFile(p_nChannel, s);
        if (!fileHolds(strFile, stView.vecSchemes[s]))
            vecUnflushed.push_back({p_nChannel, s, strFile});
    }
    return vecUnflushed;
}

// A persistent root is where the engineer expects changes to last: what a stopped channel
// leaves unflushed is lost, and the end of the session says so.
void SimCamera::noteLostChanges(int p_nChannel) {
    // On a temporary root, nothing is noted.
    if (!workingRoot().isPersistent()) return;
    // Lost schemes pile up across stops; the same scheme can be noted once per stop.
    for (const Unflushed& stLost : unflushed(p_nChannel))
        m_vecLost.push_back(stLost);
}
