/*
 * Runs the simulated camera's command session. open builds a working root from the device tree and
 * sets the framework's time scale. execute splits one command, checks its argument count against
 * the command's usage text and runs its handler. runCommands and runStream feed commands until
 * quit, a Ctrl-C at the prompt or, in a script, the first error. Started channels live in a map of
 * controllers sharing one video module; shutdown, also run by the destructor, uinits them before
 * the root is kept or dropped, and device facts, modules and scheme counts are parsed anew on
 * every call.
 */
#include "SimCamera.h"

#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "SensorFile.h"
#include "SimCommands.h"
#include "SimFormat.h"
#include "ZqSim.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kMachineInfo = "/mnt/mtd/code/factory_setting/machineinfo.ini";
constexpr const char* kModuleConfig = "/hd1/moduleConfig/moduleConfig.xml";
// Scheme count used when the channel has no module or its module detail gives no max_scheme.
constexpr u32 kDefaultSchemeCount = 4;

// Only onInterrupt writes it, setting it to 1, and nothing in this file clears it, so once a
// Ctrl-C arrives every later runStream loop ends at its first check.
volatile sig_atomic_t g_bInterrupted = 0;

void onInterrupt(int) {
    g_bInterrupted = 1;
}

// The leading "#" lines of a machine information file, which say what the device is.
std::string leadingComment(const std::string& p_strText) {
    std::istringstream objLines(p_strText);
    std::string strLine;
    std::string strComment;
    // Stops at the first line not starting with '#', a blank line included; each line loses its
    // leading '#' and space characters, and lines made only of those are skipped. Example: '# Dome
    // camera', '#', '#  rev B', 'key=1' gives 'Dome camera rev B'.
    while (std::getline(objLines, strLine) && strLine.rfind('#', 0) == 0) {
        size_t nText = strLine.find_first_not_of("# ");
        if (nText == std::string::npos) continue;
        strComment += (strComment.empty() ? "" : " ") + strLine.substr(nText);
    }
    return strComment;
}

// The argument counts a usage text allows: "<x>" is required, "[x]" optional.
void argumentRange(const char* p_szUsage, size_t& p_nMin, size_t& p_nMax) {
    // The first word is the command's name; each later word raises the maximum, and those starting
    // with '<' also raise the minimum. Example: the words fail, <cmd>, [option], <status> allow 2
    // to 3 arguments.
    p_nMin = p_nMax = 0;
    std::vector<std::string> vecWords = simfmt::splitWords(p_szUsage);
    for (size_t i = 1; i < vecWords.size(); ++i) {
        if (vecWords[i][0] == '<') ++p_nMin;
        ++p_nMax;
    }
}

}  // namespace

SimCamera::SimCamera(bool p_bKeepRoot) : m_bKeepRoot(p_bKeepRoot) {}

SimCamera::~SimCamera() {
    // Runs shutdown, so the channels stop and the root is kept or dropped even when no quit came.
    shutdown();
}

// The sample device tree: LUXTUNE_DEVICE_TREE when set, the one installed beside the program,
// or the one in the source tree it was built from.
std::string SimCamera::deviceTree() {
    const char* szTree = getenv("LUXTUNE_DEVICE_TREE");
    // An empty variable counts as unset.
    if (szTree && *szTree) return szTree;
    std::error_code ec;
    fs::path objExe = fs::read_symlink("/proc/self/exe", ec);
    fs::path objInstalled = objExe.parent_path().parent_path() / LUXTUNE_INSTALLED_TREE;
    // The installed tree is looked for two directories above the program's own path; ec is tested
    // before is_directory reuses it, so a failed read_symlink falls through to the build-time
    // tree.
    if (!ec && fs::is_directory(objInstalled, ec)) return objInstalled.string();
    return LUXTUNE_DEVICE_TREE;
}

bool SimCamera::open() {
    try {
        m_pRoot = std::make_unique<zqsim::DeviceRoot>("luxtune-sim", deviceTree());
    } catch (const std::exception& e) {
        fprintf(stderr, "error: %s\n", e.what());
        return false;
    }
    zqsim::setTimeScale(kTimeScale);
    printf("working root %s\n", root().c_str());
    return true;
}

const std::string& SimCamera::root() const {
    // Static, so the returned reference stays valid when there is no root.
    static const std::string s_strNone;
    return m_pRoot ? m_pRoot->path() : s_strNone;
}

void SimCamera::shutdown() {
    // Every controller is uinit and the map cleared before the root is released, so the channels
    // stop while the root's files still exist.
    for (auto& [nChannel, pController] : m_mapControllers)
        pController->uinit();
    m_mapControllers.clear();
    // A second call, or one after a failed open, finds no root and stops here.
    if (!m_pRoot) return;
    fflush(stdout);
    if (m_bKeepRoot) {
        m_pRoot->keep();
        printf("working root kept: %s\n", root().c_str());
    }
    m_pRoot.reset();
}

// ---- interpreter

bool SimCamera::execute(const std::string& p_strCommand) {
    std::vector<std::string> vecWords = simfmt::splitWords(p_strCommand);
    // A blank command counts as success and prints nothing, not even the echo.
    if (vecWords.empty()) return true;
    if (m_bEcho) printf("luxtune> %s\n", p_strCommand.c_str());
    std::string strError;
    try {
        const SimCommand* pCommand = findSimCommand(vecWords[0]);
        if (!pCommand)
            throw CommandError("unknown command '" + vecWords[0] + "' (help lists them)");
        SimArgs vecArgs(vecWords.begin() + 1, vecWords.end());
        size_t nMin = 0, nMax = 0;
        argumentRange(pCommand->szUsage, nMin, nMax);
        // Example: set with no argument has 0 words where its usage asks for at least 1, so it
        // fails with the usage line and the handler never runs.
        if (vecArgs.size() < nMin || vecArgs.size() > nMax)
            throw CommandError(std::string("usage: ") + pCommand->szUsage);
        pCommand->pfnRun(*this, vecArgs);
    } catch (const std::exception& e) {
        // Any std::exception from the lookup, the check or the handler becomes the command's error
        // instead of ending the session.
        strError = e.what();
    }
    fflush(stdout);  // the library's traces and ours share stdout; keep the error in order
    if (strError.empty()) return true;
    fprintf(stderr, "error: %s\n", strError.c_str());
    return false;
}

int SimCamera::runCommands(const std::vector<std::string>& p_vecCommands) {
    for (const std::string& strCommand : p_vecCommands) {
        // The first failing command ends the list with status 1; a quit ends it with 0 and skips
        // the rest.
        if (!execute(strCommand)) return 1;
        if (m_bQuit) break;
    }
    return 0;
}

int SimCamera::runStream(std::FILE* p_pInput, bool p_bInteractive) {
    // getline allocates and grows this buffer across lines; it is freed once after the loop.
    char* szLine = nullptr;
    size_t nCapacity = 0;
    int nStatus = 0;
    if (p_bInteractive) {
        // Ctrl-C ends the session like quit, so the channels stop and the root goes. No
        // SA_RESTART: the pending read returns.
        struct sigaction stAction = {};
        stAction.sa_handler = onInterrupt;
        // Installed only at the prompt; a script keeps the default SIGINT action.
        sigaction(SIGINT, &stAction, nullptr);
    }
    while (!m_bQuit && !g_bInterrupted) {
        if (p_bInteractive) {
            printf("luxtune> ");
            fflush(stdout);
        }
        // End of input, or a read cut short by the SIGINT handler, ends the loop; at the prompt a
        // newline moves past the unanswered prompt.
        if (getline(&szLine, &nCapacity, p_pInput) < 0) {
            if (p_bInteractive) printf("\n");
            break;
        }
        // One line may hold several commands. At the prompt a failure is only reported; in a
        // script it sets status 1 and quit, which also ends the rest of the line and any later
        // loop on this camera.
        for (const std::string& strCommand : simfmt::splitCommands(szLine)) {
            if (!execute(strCommand) && !p_bInteractive) {
                nStatus = 1;
                m_bQuit = true;
            }
            if (m_bQuit) break;
        }
    }
    free(szLine);
    return nStatus;
}

// ---- session state

void SimCamera::selectChannel(int p_nChannel) {
    // A device without modules still offers channel 1. Example: with 2 modules, channel 3 fails
    // with '(1 to 2)'.
    int nCount = std::max<int>(1, static_cast<int>(modules().size()));
    if (p_nChannel < 1 || p_nChannel > nCount) {
        throw CommandError("channel " + std::to_string(p_nChannel) +
                           " does not exist on this device (1 to " + std::to_string(nCount) + ")");
    }
    m_nChannel = p_nChannel;
}

int SimCamera::channelArg(const std::vector<std::string>& p_vecArgs, size_t p_nIndex) const {
    // Without that argument the selected channel answers; a given one is bounded to 1..64 here,
    // and start checks it against the modules.
    if (p_vecArgs.size() <= p_nIndex) return m_nChannel;
    return static_cast<int>(simfmt::parseNumber(p_vecArgs[p_nIndex], 1, 64));
}

SimCamera::DeviceFacts SimCamera::device() const {
    DeviceFacts stFacts;
    SystemInfoParser::parseMachineInfo(kMachineInfo, stFacts.objInfo);
    std::ifstream objInfo(hostPath(kMachineInfo));
    std::ostringstream objText;
    objText << objInfo.rdbuf();
    // The description comes from the file's raw text read through hostPath; a file that cannot be
    // read gives an empty description.
    stFacts.strDescription = leadingComment(objText.str());
    stFacts.strName = "custom";
    // The name stays 'custom' unless a variant matches on device type, hardware model and hardware
    // code; the loop does not stop at a match, so among several the last in sorted order wins.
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
    // The error_code form makes a missing /variants folder yield no names instead of throwing;
    // only entries holding a machineinfo.ini count.
    for (const fs::directory_entry& objEntry : fs::directory_iterator(hostPath("/variants"), ec)) {
        if (fs::exists(objEntry.path() / "machineinfo.ini"))
            vecNames.push_back(objEntry.path().filename().string());
    }
    // Sorted, so useDevice's error message and device()'s match order come out the same on every
    // run.
    std::sort(vecNames.begin(), vecNames.end());
    return vecNames;
}

void SimCamera::useDevice(const std::string& p_strName) {
    // Scheme files made for one device would be read as another's.
    if (m_bEverStarted) throw CommandError("the device can only be chosen before the first init");
    std::vector<std::string> vecNames = deviceNames();
    if (std::find(vecNames.begin(), vecNames.end(), p_strName) == vecNames.end()) {
        std::string strKnown;
        for (const std::string& strName : vecNames)
            strKnown += (strKnown.empty() ? "" : ", ") + strName;
        throw CommandError("unknown device '" + p_strName + "' (" + strKnown + ")");
    }
    if (!m_pRoot->useVariant(p_strName))
        throw CommandError("cannot use the device '" + p_strName + "'");
}

std::vector<ModuleConfigure> SimCamera::modules() const {
    MachineInfo objInfo;
    SystemInfoParser::parseMachineInfo(kMachineInfo, objInfo);
    std::vector<ModuleConfigure> vecModules;
    // Modules are chosen by the machine information's hardware model and code, so the list follows
    // the variant in use.
    ModuleConfigureParser::parse(kModuleConfig, objInfo.getHardwareModel(),
                                 objInfo.getHardwareCode(), vecModules);
    return vecModules;
}

ISensorController& SimCamera::start(int p_nChannel) {
    // A running channel is refused rather than replaced, so its controller is never destroyed
    // without uinit.
    if (isRunning(p_nChannel))
        throw CommandError("channel " + std::to_string(p_nChannel) + " is already running");
    std::vector<ModuleConfigure> vecModules = modules();
    if (p_nChannel < 1 || static_cast<size_t>(p_nChannel) > vecModules.size())
        throw CommandError("the device has no module for channel " + std::to_string(p_nChannel));
    // The channel ID and the shared video module are set before init. Channel n gets module n-1:
    // channel 2 on a two-module device gets vecModules[1].
    auto pController = std::make_unique<ISensorController>();
    pController->setChannelID(p_nChannel);
    pController->setVideoStreamModule(&m_objVideo);
    pController->init(vecModules[static_cast<size_t>(p_nChannel - 1)]);
    // Set after init whatever init did, so useDevice refuses from now on; the map owns the
    // controller and the reference stays valid until stop or shutdown erases it.
    m_bEverStarted = true;
    return *(m_mapControllers[p_nChannel] = std::move(pController));
}

void SimCamera::stop(int p_nChannel) {
    // running throws for a channel not started, so nothing is erased then; uinit runs before the
    // controller is destroyed.
    running(p_nChannel).uinit();
    m_mapControllers.erase(p_nChannel);
}

ISensorController& SimCamera::running(int p_nChannel) {
    auto it = m_mapControllers.find(p_nChannel);
    if (it == m_mapControllers.end())
        throw CommandError("channel " + std::to_string(p_nChannel) + " is not running (init it)");
    return *it->second;
}

std::vector<int> SimCamera::runningChannels() const {
    std::vector<int> vecChannels;
    for (const auto& [nChannel, pController] : m_mapControllers)
        vecChannels.push_back(nChannel);
    return vecChannels;
}

int SimCamera::cameraId(int p_nChannel) const {
    // A thermal device's controller is camera 2 whatever the channel; other devices use the
    // channel number itself.
    return device().objInfo.getDeviceType() == DeviceType::THERMAL_DEVICE ? 2 : p_nChannel;
}

bool SimCamera::thermalChannel(int p_nChannel) const {
    switch (device().objInfo.getDeviceType()) {
        case DeviceType::THERMAL_DEVICE:
        case DeviceType::THERMAL_DOUBLE_SENSOR_DEVICE:
        case DeviceType::THERMAL_DOUBLE_SENSOR_DOME_DEVICE:
        case DeviceType::THERMAL_IPDOME:
        case DeviceType::DOMECORE_THERMAL_DEVICE:
            // On these five types only camera 2 is thermal: every channel on THERMAL_DEVICE,
            // channel 2 on the others.
            return cameraId(p_nChannel) == 2;
        default:
            return false;
    }
}

u32 SimCamera::schemeCount(int p_nChannel) const {
    std::vector<ModuleConfigure> vecModules = modules();
    size_t nIndex = static_cast<size_t>(p_nChannel - 1);
    // A non-zero return means no max_scheme was read, and nCount is set back to the default rather
    // than left as the call made it. Example: max_scheme 6 gives 6; none, or a channel past the
    // modules, gives 4.
    u32 nCount = kDefaultSchemeCount;
    if (nIndex < vecModules.size() &&
        getDetailFieldTou32(vecModules[nIndex].getDetail().c_str(), "max_scheme", &nCount) != 0)
        nCount = kDefaultSchemeCount;
    return nCount;
}

u32 SimCamera::parseScheme(int p_nChannel, const std::string& p_strWord) const {
    u32 nFactory = schemeCount(p_nChannel);
    // The factory scheme's number equals the user scheme count, so numbers run 0 to that count
    // inclusive. Example: with 4, 'factory' and '4' both give 4 and '5' is out of range.
    if (p_strWord == "factory") return nFactory;
    return static_cast<u32>(simfmt::parseNumber(p_strWord, 0, nFactory));
}

int SimCamera::currentScheme(int p_nChannel) {
    int nScheme = -1;
    running(p_nChannel).getParamScheme(nScheme);
    return nScheme;
}

std::vector<KeyVal> SimCamera::schemeValues(int p_nChannel, u32 p_nScheme) {
    ISensorController& objController = running(p_nChannel);
    std::vector<KeyVal> vecValues;
    // Walks the sensor key table in order; keys the cache answers with a negative status are left
    // out, so the result may be shorter than the table.
    for (u32 i = 0; i < getSensorKeyCount(); ++i) {
        KeyVal stRec{getSensorKeyInfo(i)->nKey, 0};
        if (objController.getKeyValFromCache(p_nScheme, stRec.key, stRec.value) >= 0)
            vecValues.push_back(stRec);
    }
    return vecValues;
}
