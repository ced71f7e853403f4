// SPDX-License-Identifier: Apache-2.0
// Faults injected into the stand-ins: ISP statuses, the disk's state, power cuts and files that
// cannot be read.
#include <algorithm>

#include "IaSim.h"
#include "ZqSim.h"
#include "ops/KeyNames.h"
#include "ops/Operations.h"
#include "session/Words.h"

namespace simops {

namespace {

// The values setDiskSpace takes for the two disk states: 0 bytes free for a full disk, -1 for no
// limit.
constexpr long kFullDisk = 0;
constexpr long kUnlimitedDisk = -1;

// Empty or "lost" keeps the default-constructed outcome, "torn" tears one block, and any other
// word is a RequestError that lists the accepted words.
zqsim::CutOutcome outcomeOf(const std::string& p_strOutcome) {
    zqsim::CutOutcome stOutcome;
    if (p_strOutcome.empty() || p_strOutcome == "lost") return stOutcome;
    if (p_strOutcome == "kept") {
        stOutcome.data = zqsim::UnsyncedData::kept;
    } else if (p_strOutcome == "empty") {
        stOutcome.data = zqsim::UnsyncedData::empty;
    } else if (p_strOutcome == "torn") {
        stOutcome.data = zqsim::UnsyncedData::torn;
        stOutcome.tornBlocks = 1;
    } else {
        throw RequestError("unknown outcome '" + p_strOutcome + "' (lost, kept, empty, torn)");
    }
    return stOutcome;
}

}  // namespace

// Every fault in force at once. A negative cmd or option in an ISP status means it matches any
// value and is shown as "any". The disk, power-cut and unreadable entries come from the camera's
// memo, and diskOperations is reported only while a cut is set (nPowerCutAt nonzero), otherwise 0.
FaultReport faults(SimCamera& p_objCamera) {
    FaultReport stReport;
    for (const iasim::InjectedStatus& stStatus : iasim::injectedStatuses()) {
        std::string strName = stStatus.cmd < 0 ? "any" : simkeys::commandName(stStatus.cmd);
        std::string strOption = stStatus.option < 0 ? "any" : optionName(stStatus.option);
        stReport.isp.push_back({stStatus.cmd, strName, strOption, stStatus.status});
    }
    const SimCamera::Memo& stMemo = p_objCamera.memo();
    stReport.disk = stMemo.strDisk;
    stReport.powercutAt = stMemo.nPowerCutAt;
    stReport.powercut = zqsim::powerCutHappened();
    stReport.diskOperations = stMemo.nPowerCutAt ? zqsim::diskOperations() : 0;
    stReport.unreadable = stMemo.strUnreadable;
    return stReport;
}

FaultReport failIsp(SimCamera& p_objCamera, int p_nCmd, int p_nOption, int p_nStatus) {
    iasim::setStatus(p_nCmd, p_nOption, p_nStatus);
    return faults(p_objCamera);
}

FaultReport setDisk(SimCamera& p_objCamera, const std::string& p_strState) {
    if (p_strState != "ok" && p_strState != "full" && p_strState != "ro")
        throw RequestError("unknown disk state '" + p_strState + "' (full, ro, ok)");
    // "ro" keeps unlimited space but turns read-only on; "full" sets the space to 0 and turns
    // read-only off; "ok" turns both off.
    zqsim::setDiskSpace(p_strState == "full" ? kFullDisk : kUnlimitedDisk);
    zqsim::setReadOnly(p_strState == "ro");
    p_objCamera.memo().strDisk = p_strState;
    return faults(p_objCamera);
}

// 0 clears any armed cut. Otherwise outcomeOf runs before the memo is written, so an unknown
// outcome word throws with the memo unchanged.
FaultReport powerCut(SimCamera& p_objCamera, int p_nAt, const std::string& p_strOutcome) {
    if (p_nAt == 0) {
        zqsim::clearPowerCut();
    } else {
        zqsim::armPowerCut(p_nAt, outcomeOf(p_strOutcome));
    }
    p_objCamera.memo().nPowerCutAt = p_nAt;
    p_objCamera.memo().strCutOutcome = p_strOutcome;
    return faults(p_objCamera);
}

FaultReport setUnreadable(SimCamera& p_objCamera, const std::string& p_strPathPart) {
    zqsim::setUnreadable(p_strPathPart);
    p_objCamera.memo().strUnreadable = p_strPathPart;
    return faults(p_objCamera);
}

// The cut is checked first and wins over the disk state; "" means no injected fault explains a
// failed write.
std::string writeFaultCause(SimCamera& p_objCamera) {
    // A cut power fails every file operation after it, whatever the disk's state.
    if (zqsim::powerCutHappened()) return "power cut";
    const std::string& strDisk = p_objCamera.memo().strDisk;
    if (strDisk == "ro") return "read-only disk";
    if (strDisk == "full") return "disk full";
    return "";
}

// Lifts every injected fault for the guard's lifetime, saving the ISP statuses so the destructor
// can put them back; the memo keeps the rest. Only a cut that is armed and has not yet happened is
// suspended, with the operations it still had left, at least 1: armed at 10 after 7 operations
// leaves 3, and after 12 operations it leaves 1.
FaultsAside::FaultsAside(SimCamera& p_objCamera)
    : m_objCamera(p_objCamera), m_vecStatuses(iasim::injectedStatuses()) {
    for (const iasim::InjectedStatus& stStatus : m_vecStatuses)
        iasim::setStatus(stStatus.cmd, stStatus.option, 0);
    zqsim::setDiskSpace(kUnlimitedDisk);
    zqsim::setReadOnly(false);
    zqsim::setUnreadable("");
    // A power that has failed stays failed: nothing starts on a dead disk.
    const SimCamera::Memo& stMemo = m_objCamera.memo();
    if (stMemo.nPowerCutAt > 0 && !zqsim::powerCutHappened()) {
        m_nCutLeft = std::max(1, stMemo.nPowerCutAt - zqsim::diskOperations());
        zqsim::clearPowerCut();
    }
}

// The disk and unreadable faults are rebuilt from the memo. A suspended cut is armed again with
// its remaining count, and the memo takes that count so faults() shows the new figure.
FaultsAside::~FaultsAside() {
    for (const iasim::InjectedStatus& stStatus : m_vecStatuses)
        iasim::setStatus(stStatus.cmd, stStatus.option, stStatus.status);
    SimCamera::Memo& stMemo = m_objCamera.memo();
    zqsim::setDiskSpace(stMemo.strDisk == "full" ? kFullDisk : kUnlimitedDisk);
    zqsim::setReadOnly(stMemo.strDisk == "ro");
    zqsim::setUnreadable(stMemo.strUnreadable);
    if (m_nCutLeft > 0) {
        // Counted again from here: the operations of the start were not the engineer's.
        zqsim::armPowerCut(m_nCutLeft, outcomeOf(stMemo.strCutOutcome));
        stMemo.nPowerCutAt = m_nCutLeft;
    }
}

// The injected ISP statuses are set to 0 rather than removed, and the memo returns to "ok" with no
// cut and no unreadable path.
FaultReport clearFaults(SimCamera& p_objCamera) {
    for (const iasim::InjectedStatus& stStatus : iasim::injectedStatuses())
        iasim::setStatus(stStatus.cmd, stStatus.option, 0);
    zqsim::clearFileFaults();
    SimCamera::Memo& stMemo = p_objCamera.memo();
    stMemo.strDisk = "ok";
    stMemo.nPowerCutAt = 0;
    stMemo.strCutOutcome.clear();
    stMemo.strUnreadable.clear();
    return faults(p_objCamera);
}

}  // namespace simops
