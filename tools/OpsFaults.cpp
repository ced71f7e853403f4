// Faults injected into the stand-ins: ISP statuses, the disk's state, power cuts and files that
// cannot be read.
#include "IaSim.h"
#include "SimFormat.h"
#include "SimKeys.h"
#include "SimOps.h"
#include "ZqSim.h"

namespace simops {

namespace {

// Disk space passed to zqsim::setDiskSpace: 0 for a full disk, -1 for no limit.
constexpr long kFullDisk = 0;
constexpr long kUnlimitedDisk = -1;

zqsim::CutOutcome outcomeOf(const std::string& p_strOutcome) {
    zqsim::CutOutcome stOutcome;
    // An empty or "lost" outcome leaves CutOutcome as default-built.
    if (p_strOutcome.empty() || p_strOutcome == "lost") return stOutcome;
    if (p_strOutcome == "kept") {
        stOutcome.data = zqsim::UnsyncedData::kept;
    } else if (p_strOutcome == "empty") {
        stOutcome.data = zqsim::UnsyncedData::empty;
    } else if (p_strOutcome == "torn") {
        stOutcome.data = zqsim::UnsyncedData::torn;
        // A torn outcome tears exactly one block.
        stOutcome.tornBlocks = 1;
    } else {
        throw CommandError("unknown outcome '" + p_strOutcome + "' (lost, kept, empty, torn)");
    }
    return stOutcome;
}

}  // namespace

// Rebuilds the report from iasim's injected statuses and the camera's memo, and each setter below
// returns it.
FaultReport faults(SimCamera& p_objCamera) {
    FaultReport stReport;
    for (const iasim::InjectedStatus& stStatus : iasim::injectedStatuses()) {
        // A negative cmd or option is reported as "any".
        std::string strName = stStatus.cmd < 0 ? "any" : simkeys::commandName(stStatus.cmd);
        std::string strOption = stStatus.option < 0 ? "any" : optionName(stStatus.option);
        stReport.isp.push_back({stStatus.cmd, strName, strOption, stStatus.status});
    }
    const SimCamera::Memo& stMemo = p_objCamera.memo();
    stReport.disk = stMemo.strDisk;
    stReport.powercutAt = stMemo.nPowerCutAt;
    stReport.powercut = zqsim::powerCutHappened();
    // Disk operations are counted only while a cut is armed (nPowerCutAt non-zero), otherwise 0.
    stReport.diskOperations = stMemo.nPowerCutAt ? zqsim::diskOperations() : 0;
    stReport.unreadable = stMemo.strUnreadable;
    return stReport;
}

FaultReport failIsp(SimCamera& p_objCamera, int p_nCmd, int p_nOption, int p_nStatus) {
    iasim::setStatus(p_nCmd, p_nOption, p_nStatus);
    return faults(p_objCamera);
}

FaultReport setDisk(SimCamera& p_objCamera, const std::string& p_strState) {
    // Only ok, full and ro are accepted. "ok" restores unlimited space and a writable disk,
    // because both calls below always run.
    if (p_strState != "ok" && p_strState != "full" && p_strState != "ro")
        throw CommandError("unknown disk state '" + p_strState + "' (full, ro, ok)");
    zqsim::setDiskSpace(p_strState == "full" ? kFullDisk : kUnlimitedDisk);
    zqsim::setReadOnly(p_strState == "ro");
    p_objCamera.memo().strDisk = p_strState;
    return faults(p_objCamera);
}

FaultReport powerCut(SimCamera& p_objCamera, int p_nAt, const std::string& p_strOutcome) {
    // 0 disarms the cut; any other count arms one with the parsed outcome.
    if (p_nAt == 0) {
        zqsim::clearPowerCut();
    } else {
        zqsim::armPowerCut(p_nAt, outcomeOf(p_strOutcome));
    }
    p_objCamera.memo().nPowerCutAt = p_nAt;
    return faults(p_objCamera);
}

FaultReport setUnreadable(SimCamera& p_objCamera, const std::string& p_strPathPart) {
    zqsim::setUnreadable(p_strPathPart);
    p_objCamera.memo().strUnreadable = p_strPathPart;
    return faults(p_objCamera);
}

// Checks in this order: power cut, then read-only, then full. It returns "" when none applies.
std::string writeFaultCause(SimCamera& p_objCamera) {
    // A cut power fails every file operation after it, whatever the disk's state.
    if (zqsim::powerCutHappened()) return "power cut";
    const std::string& strDisk = p_objCamera.memo().strDisk;
    if (strDisk == "ro") return "read-only disk";
    if (strDisk == "full") return "disk full";
    return "";
}

FaultReport clearFaults(SimCamera& p_objCamera) {
    // Injected statuses are set back to 0 rather than removed.
    for (const iasim::InjectedStatus& stStatus : iasim::injectedStatuses())
        iasim::setStatus(stStatus.cmd, stStatus.option, 0);
    zqsim::clearFileFaults();
    SimCamera::Memo& stMemo = p_objCamera.memo();
    stMemo.strDisk = "ok";
    stMemo.nPowerCutAt = 0;
    stMemo.strUnreadable.clear();
    return faults(p_objCamera);
}

}  // namespace simops
