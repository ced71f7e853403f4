// SPDX-License-Identifier: Apache-2.0
// Controls of the simulated ISP control library, for tests and the simulated camera. None of
// this exists on the device.
//
// The model keeps, per ISP channel, the last value set for each command and answers a read
// with it (or with the profile's value, or 0). The dynamic commands, their ranges and the value
// correction come from an ISP profile or from setDynamic. A profile is a text file of lines:
//   dynamic <cmd> default=<n> [type=<n>] [items=<a,b,...>] [min=<n>] [max=<n>]
//           [enforce=accept|clamp|refuse]   (this command's own rule, see enforce)
//   value <cmd> <n>          (what a read answers until the command is set)
//   version <text>           (the camera version text, command 2496)
//   enforce accept|clamp|refuse [<status>]
//                            (what a set outside a dynamic command's range or items meets:
//                            kept as given (the default), clamped into the range (a value
//                            outside the items becomes the default, as the correction answers),
//                            or refused with the status, -1 unless given)
//   lens zoom|focus min=<n> max=<n> step=<n>
//                            (the lens: zoom in and out (1569, 1570) move the zoom position
//                            (1568) by one step, focus near and far (1553, 1554) the focus
//                            position (1552); both stay within their ends, and a position set
//                            beyond an end meets the enforce rule)
// with "#" starting a comment. When LUXTUNE_ISP_PROFILE names a file it is loaded at the first
// call; otherwise "/mnt/mtd/isp/isp_profile.conf" under LUXTUNE_ROOT, when present.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ia_ioctrl.h"

namespace iasim {

struct Call {
    int channel;
    int cmd;
    int option;
    u32 value;               // the value word handed over on a set, answered on a read
    std::vector<u32> words;  // the whole record for the commands that carry one
    int status = 0;          // what the call answered
    u32 kept = 0;            // a set: the value word the ISP kept (differs when clamped)
};

struct Range {
    int param_type = 0;
    int default_val = 0;
    int min_val = 0;
    int max_val = 0;
    std::vector<int> items;
};

enum class Enforce { accept, clamp, refuse };

struct Lens {
    int min_pos;
    int max_pos;
    int step;
};
// The commands that move the lens or set its position.
constexpr int kZoomPosition = 1568;
constexpr int kZoomIn = 1569;
constexpr int kZoomOut = 1570;
constexpr int kFocusPosition = 1552;
constexpr int kFocusNear = 1553;
constexpr int kFocusFar = 1554;
constexpr Lens kZoomLens{16384, 31424, 1024};
constexpr Lens kFocusLens{0, 4000, 100};

// An injected status: every call of cmd (-1: any) with option (-1: any) answers status.
struct InjectedStatus {
    int cmd;
    int option;
    int status;
};

// Forgets values, log, statuses and dynamic commands; the profile is looked for again.
void reset();

// The log holds the latest kCallLogLimit to twice that many calls.
constexpr size_t kCallLogLimit = size_t{1} << 16;
std::vector<Call> calls();
void clearCalls();
// Calls logged since the start, cleared or dropped ones included: a reader's cursor.
size_t callsLogged();
// The calls still held that were logged at or after the cursor, which moves past them.
std::vector<Call> callsSince(size_t& p_nCursor);
// At most p_nMax of them, copying only those; p_bMore tells whether more were held after them.
std::vector<Call> callsSince(size_t& p_nCursor, size_t p_nMax, bool& p_bMore);

// While one lives, the calls of its thread are served but not logged: the simulated camera's
// own look-ups stay out of the trace of what the host's operations sent.
class Unrecorded {
  public:
    Unrecorded();
    ~Unrecorded();
    Unrecorded(const Unrecorded&) = delete;
    Unrecorded& operator=(const Unrecorded&) = delete;

  private:
    bool m_bWas;
};

// Makes every call of cmd with option return status (-1 for cmd or option: any); 0 clears.
void setStatus(int p_nCmd, int p_nOption, int p_nStatus);
std::vector<InjectedStatus> injectedStatuses();

void setValue(int p_nChannel, int p_nCmd, u32 p_nValue);
bool getValue(int p_nChannel, int p_nCmd, u32& p_nValue);
void setDnState(int p_nChannel, int p_nState);  // command 153
void setExecStatus(int p_nCmd, int p_nStatus);  // what option 4 answers for cmd
void setVersionText(const std::string& p_strText);

void setDynamic(int p_nCmd, const Range& p_objRange);
// The dynamic commands in the order the ISP lists them, with their ranges (looked up, not
// called: nothing is logged).
std::vector<std::pair<int, Range>> dynamicCommands();
// Like setDynamic, these replace what a profile would have said. setEnforce sets the rule of
// every command without one of its own.
void setEnforce(Enforce p_eEnforce, int p_nRefuseStatus = -1);
Enforce enforce();
void setLens(int p_nPositionCmd, const Lens& p_stLens);  // 1568 zoom or 1552 focus
// Makes the ISP claim these counts in its dynamic-command list and range answers (-1: the true
// count), as a faulty ISP might; the records themselves are never written past their room.
void setClaimedCounts(int p_nCmdCnt, int p_nItemsCnt);
void clearDynamic();

// Calls of p_nCmd wait inside the ISP until releaseCalls (-1: no command is held), as a slow
// ISP would keep its caller; heldCalls tells how many are waiting.
void holdCalls(int p_nCmd);
void releaseCalls();
int heldCalls();
bool loadProfile(const std::string& p_strPath);  // a path on this machine

}  // namespace iasim
