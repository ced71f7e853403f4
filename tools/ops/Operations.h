// SPDX-License-Identifier: Apache-2.0
// The operations of the simulated camera: what the prompt's commands (and any other front end)
// ask of the session, each answering a record of ops/Results.h. They print nothing. A request
// that cannot be carried out as asked is a RequestError; what the library refuses is in the
// answer.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "IaSim.h"
#include "ops/Results.h"
#include "session/Camera.h"

namespace simops {

// ---- device and channels
DeviceReport device(SimCamera& p_objCamera, const std::string& p_strChoice);
InitReport init(SimCamera& p_objCamera, int p_nChannel);
ChannelState uinit(SimCamera& p_objCamera, int p_nChannel);
ChannelState channel(SimCamera& p_objCamera, std::optional<int> p_optChoice);
StatusReport status(SimCamera& p_objCamera);

// ---- keys
struct Assignment {
    u32 nKey;
    int nValue;
};
// Every key of the table with what the style, the ISP and the schemes say of it; the filter
// keeps the keys whose names hold it (any case).
KeyListing listKeys(SimCamera& p_objCamera, int p_nChannel, const std::string& p_strFilter);
GetReport getKeys(SimCamera& p_objCamera, int p_nChannel, const std::vector<u32>& p_vecKeys);
SetReport setKeys(SimCamera& p_objCamera, int p_nChannel,
                  const std::vector<Assignment>& p_vecAssignments, bool p_bCache);
RestoreReport restoreKey(SimCamera& p_objCamera, int p_nChannel, u32 p_nKey);
// A value word as typed: a number, or the label of one of the key's menu entries.
int parseValue(SimCamera& p_objCamera, int p_nChannel, u32 p_nKey, const std::string& p_strWord);

// ---- the text protocol and ranges
PairTextReport setPairText(SimCamera& p_objCamera, int p_nChannel, const std::string& p_strText,
                           bool p_bCache);
ListTextReport getListText(SimCamera& p_objCamera, int p_nChannel, const std::string& p_strText);
ExportReport exportScheme(SimCamera& p_objCamera, int p_nChannel);
RangeReport range(SimCamera& p_objCamera, int p_nChannel, u32 p_nKey);
// Every command the ISP lists, with its range.
RangeListing ranges(SimCamera& p_objCamera, int p_nChannel);

// ---- schemes
SchemeReport scheme(SimCamera& p_objCamera, int p_nChannel, std::optional<u32> p_optScheme);
// Switching: the library's parameter mode (1: the scheduler may switch schemes).
ModeReport mode(SimCamera& p_objCamera, int p_nChannel, std::optional<int> p_optMode);
// Selection: KEY_SCHEME_MODE of scheme 0 (0 manual, 1 by time window, 2 by day/night), set
// through the library while scheme 0 is current (RequestError otherwise).
SelectionReport selection(SimCamera& p_objCamera, int p_nChannel, std::optional<int> p_optMode);
FlushReport flush(SimCamera& p_objCamera, int p_nChannel);
ReloadReport reload(SimCamera& p_objCamera, int p_nChannel);
ReloadReport reset(SimCamera& p_objCamera, int p_nChannel);
SchemeTable table(SimCamera& p_objCamera, int p_nChannel, std::optional<u32> p_optScheme);

// ---- time and the scheduler
// What the controller follows now: "manual", "time", "day/night" or "time, else day/night".
std::string selectionOf(ISensorController& p_objController);
ScheduleReport schedule(SimCamera& p_objCamera, int p_nChannel);
ClockReport clock(SimCamera& p_objCamera);
ClockReport setClock(SimCamera& p_objCamera, int p_nHour, int p_nMinute);
ClockReport useRealClock(SimCamera& p_objCamera);
DayNightReport dayNight(SimCamera& p_objCamera, int p_nChannel, std::optional<bool> p_optNight);
// A run of p_nSeconds simulated seconds lets the scheduler threads make their passes for that
// long, which takes runWait(p_nSeconds) seconds of real time. A server runs it in three steps so
// that nothing holds the session while it waits: runBegin notes each running channel's scheme,
// the caller waits, and runEnd reports the schemes each channel went from and to (-1 for a
// channel that was not running at that end). run does the three in one.
struct RunStart {
    std::vector<int> channels;
    std::vector<int> schemes;
};
double runWait(long long p_nSeconds);
RunStart runBegin(SimCamera& p_objCamera);
RunReport runEnd(SimCamera& p_objCamera, const RunStart& p_stStart, long long p_nSeconds);
RunReport run(SimCamera& p_objCamera, long long p_nSeconds);
TickReport tick(SimCamera& p_objCamera, int p_nChannel, long long p_nPasses);

// ---- direct controls. An action "" only reads; "to" goes to the target.
LensReport zoom(SimCamera& p_objCamera, int p_nChannel, const std::string& p_strAction,
                int p_nTarget);
LensReport focus(SimCamera& p_objCamera, int p_nChannel, const std::string& p_strAction,
                 int p_nTarget);
IrisReport iris(SimCamera& p_objCamera, int p_nChannel, const std::string& p_strAction,
                int p_nTarget);
ShutterReport shutter(SimCamera& p_objCamera, int p_nChannel, const std::string& p_strAction,
                      int p_nTarget);
// p_strLight "" only reads; "ir" or "white" switches that light to p_nValue.
LightReport light(SimCamera& p_objCamera, int p_nChannel, const std::string& p_strLight,
                  int p_nValue);
LightTypeReport lightType(SimCamera& p_objCamera, int p_nChannel, int p_nType);
LensLockReport lensLock(SimCamera& p_objCamera, int p_nChannel, std::optional<bool> p_optOn);
VersionReport version(SimCamera& p_objCamera, int p_nChannel);

// ---- what the stand-ins received
// The most ISP calls, and the most video notifications, one page of the trace holds: however
// much the logs hold, a page copies little.
constexpr size_t kTracePage = 2000;
// Every call held that was logged at or after the cursor (0: every call held).
TraceListing ispTrace(size_t p_nFrom);
// At most p_nMax calls logged at or after the cursor (0: the first held), a run of identical
// ones as one line with its count.
TracePage ispTracePage(size_t p_nCursor, size_t p_nMax);
// A page of kTracePage calls; the cursor moves past it.
TraceReport ispTraceSince(size_t& p_nCursor);
TraceSummary ispSummary(size_t p_nFrom);
void clearIspTrace();
// The cursor past the last call logged (cleared and dropped ones count): where a mark goes.
size_t ispCallsLogged();
// Follows the calls logged from now on, for p_dSeconds of real time (0: until a signal asks the
// session to end), handing each to p_fnShow as it comes; a run of identical calls is handed
// over at its first call and again, with its count, when it ends.
FollowReport followIsp(double p_dSeconds, const std::function<void(const TraceLine&)>& p_fnShow);
// The notifications held that were logged at or after the cursor.
VideoReport videoTrace(SimCamera& p_objCamera, size_t p_nFrom);
// At most p_nMax notifications logged at or after the cursor (0: the first held).
VideoPage videoTracePage(SimCamera& p_objCamera, size_t p_nCursor, size_t p_nMax);
// A page of kTracePage notifications; the cursor moves past it.
VideoReport videoTraceSince(SimCamera& p_objCamera, size_t& p_nCursor);
void clearVideoTrace(SimCamera& p_objCamera);
// The ISP calls made while one lives that answered a status other than 0, in words: a library
// may pass over a refusal (and answer 0) where the engineer should hear of it.
class IspRefusals {
  public:
    IspRefusals();
    std::vector<std::string> found() const;

  private:
    size_t m_nFirst;
};
// The UI style, written to p_strFile unless it is empty.
StyleReport style(SimCamera& p_objCamera, int p_nChannel, const std::string& p_strFile);

// ---- faults
FaultReport faults(SimCamera& p_objCamera);
// Calls of the command (-1: any) with the option (-1: any) answer the status (0 clears).
FaultReport failIsp(SimCamera& p_objCamera, int p_nCmd, int p_nOption, int p_nStatus);
FaultReport setDisk(SimCamera& p_objCamera, const std::string& p_strState);
// The power fails at the p_nAt-th disk operation from now (0: no cut; the disk works again).
FaultReport powerCut(SimCamera& p_objCamera, int p_nAt, const std::string& p_strOutcome);
FaultReport setUnreadable(SimCamera& p_objCamera, const std::string& p_strPathPart);
FaultReport clearFaults(SimCamera& p_objCamera);
// While one lives, the injected faults are set aside: a channel the session starts on its own
// starts as on a healthy camera, and the faults apply to the engineer's own commands. An armed
// power cut counts its operations again from the end of the start; a power that has failed
// stays failed.
class FaultsAside {
  public:
    explicit FaultsAside(SimCamera& p_objCamera);
    ~FaultsAside();
    FaultsAside(const FaultsAside&) = delete;
    FaultsAside& operator=(const FaultsAside&) = delete;

  private:
    SimCamera& m_objCamera;
    std::vector<iasim::InjectedStatus> m_vecStatuses;
    int m_nCutLeft = 0;
};
// The injected fault that keeps a file from being written, in a few words ("power cut",
// "read-only disk", "disk full"), or "" when none is injected.
std::string writeFaultCause(SimCamera& p_objCamera);

// The option names of the ISP call ("set", "get", "range", "correct", "exec-status").
const char* optionName(int p_nOption);

}  // namespace simops
