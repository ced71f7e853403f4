// SPDX-License-Identifier: Apache-2.0
// Operations on schemes: switching, the parameter mode, saving, reloading and resetting.
#include "ops/KeyNames.h"
#include "ops/Operations.h"
#include "session/Words.h"

namespace simops {

namespace {

// flush's statuses for a time window that cannot be saved.
constexpr int kWindowStartsLate = 505;
constexpr int kWindowEndsLate = 506;
constexpr int kWindowNotBeforeEnd = 507;

// Why a flush left the scheme unsaved, "" when it saved it (or the scheme has no file). A save
// the disk refused is named by the fault injected into it; the library's status alone (0 from
// a library that does not tell, 508 from one that does) cannot say which.
std::string flushCause(SimCamera& p_objCamera, const FlushReport& r) {
    switch (r.status) {
        case kWindowStartsLate:
            return "its window starts after 24:00";
        case kWindowEndsLate:
            return "its window ends after 24:00";
        case kWindowNotBeforeEnd:
            return "its window does not start before it ends";
        case 0:
            if (r.written || !r.hasFile) return "";
            break;
        case kFlushFileNotWritten:
            break;
        default:
            return "the controller refused it";
    }
    std::string strFault = writeFaultCause(p_objCamera);
    return strFault.empty() ? "the disk refused the write (see the library log)" : strFault;
}

}  // namespace

SchemeReport scheme(SimCamera& p_objCamera, int p_nChannel, std::optional<u32> p_optScheme) {
    SchemeReport stReport;
    stReport.channel = p_nChannel;
    stReport.before = p_objCamera.currentScheme(p_nChannel);
    if (p_optScheme)
        stReport.ok =
            p_objCamera.running(p_nChannel).setParamScheme(static_cast<int>(*p_optScheme));
    stReport.after = p_objCamera.currentScheme(p_nChannel);
    return stReport;
}

ModeReport mode(SimCamera& p_objCamera, int p_nChannel, std::optional<int> p_optMode) {
    ISensorController& objController = p_objCamera.running(p_nChannel);
    if (p_optMode) objController.setParamMode(*p_optMode);
    ModeReport stReport{p_nChannel, -1, false};
    objController.getParamMode(stReport.mode);
    stReport.switching = stReport.mode == 1;
    return stReport;
}

SelectionReport selection(SimCamera& p_objCamera, int p_nChannel, std::optional<int> p_optMode) {
    ISensorController& objController = p_objCamera.running(p_nChannel);
    SelectionReport stReport;
    stReport.channel = p_nChannel;
    if (p_optMode) {
        // The library takes KEY_SCHEME_MODE as the selection only while scheme 0 is current;
        // set in another scheme it is stored there and selects nothing.
        int nCurrent = p_objCamera.currentScheme(p_nChannel);
        if (nCurrent != 0)
            throw RequestError("the selection is KEY_SCHEME_MODE of scheme 0, and scheme " +
                               std::to_string(nCurrent) + " is current: switch to scheme 0 first");
        stReport.set = true;
        stReport.status = objController.setParameter(KEY_SCHEME_MODE, *p_optMode, true);
    }
    std::vector<KeyVal> vecScheme0 = p_objCamera.schemeRecords(p_nChannel, 0);
    for (const KeyVal& stRec : vecScheme0) {
        if (stRec.key == KEY_SCHEME_MODE) stReport.schemeMode = static_cast<int>(stRec.value);
    }
    stReport.selection = selectionOf(objController);
    return stReport;
}

FlushReport flush(SimCamera& p_objCamera, int p_nChannel) {
    FlushReport stReport;
    stReport.channel = p_nChannel;
    stReport.status = p_objCamera.running(p_nChannel).flush();
    stReport.scheme = p_objCamera.currentScheme(p_nChannel);
    stReport.hasFile = stReport.scheme >= 0 &&
                       static_cast<u32>(stReport.scheme) < p_objCamera.schemeCount(p_nChannel);
    if (stReport.hasFile) {
        u32 nScheme = static_cast<u32>(stReport.scheme);
        stReport.file = p_objCamera.schemeFile(p_nChannel, nScheme);
        stReport.written =
            stReport.status == 0 &&
            p_objCamera.fileHolds(stReport.file, p_objCamera.schemeRecords(p_nChannel, nScheme));
    }
    stReport.cause = flushCause(p_objCamera, stReport);
    return stReport;
}

ReloadReport reload(SimCamera& p_objCamera, int p_nChannel) {
    ReloadReport stReport;
    stReport.channel = p_nChannel;
    stReport.ok = p_objCamera.running(p_nChannel).resetToLastParameters();
    stReport.scheme = p_objCamera.currentScheme(p_nChannel);
    return stReport;
}

ReloadReport reset(SimCamera& p_objCamera, int p_nChannel) {
    ReloadReport stReport;
    stReport.channel = p_nChannel;
    stReport.ok = p_objCamera.running(p_nChannel).resetParameters();
    stReport.scheme = p_objCamera.currentScheme(p_nChannel);
    return stReport;
}

SchemeTable table(SimCamera& p_objCamera, int p_nChannel, std::optional<u32> p_optScheme) {
    int nCurrent = p_objCamera.currentScheme(p_nChannel);
    if (!p_optScheme && nCurrent < 0) throw RequestError("no scheme is current yet");
    SchemeTable stTable;
    stTable.channel = p_nChannel;
    stTable.scheme = p_optScheme ? *p_optScheme : static_cast<u32>(nCurrent);
    stTable.factory = stTable.scheme == p_objCamera.schemeCount(p_nChannel);
    for (const KeyVal& stRec : p_objCamera.schemeRecords(p_nChannel, stTable.scheme))
        stTable.values.push_back(
            {stRec.key, simkeys::keyName(stRec.key), static_cast<int>(stRec.value)});
    return stTable;
}

}  // namespace simops
