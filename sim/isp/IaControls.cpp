// SPDX-License-Identifier: Apache-2.0
// ISP stand-in, controls part: what tests set and read (IaSim.h): faults, values, ranges, the
// enforce rule, lenses, the call log and held calls.
#include <algorithm>
#include <cstdint>

#include "IaModel.h"

namespace iasim {

using detail::dropCalls;
using detail::gate;
using detail::model;
using detail::Model;
using detail::t_bUnrecorded;

// Held calls are released first, outside the model's lock, so that threads waiting at the gate can
// go on and then queue for the model. Clearing bProfileLooked makes the next call or look-up load
// the profile again. dropCalls adds the forgotten calls to nDropped rather than resetting it, so
// cursors from callsLogged stay valid across a reset.
void reset() {
    releaseCalls();
    Model& m = model();
    std::lock_guard<std::mutex> lock(m.mutex);
    m.bProfileLooked = false;
    dropCalls(m);
    m.mapStatus.clear();
    m.mapValues.clear();
    m.mapProfileValues.clear();
    m.mapExecStatus.clear();
    m.vecDynamicOrder.clear();
    m.mapDynamic.clear();
    m.strVersion = "LUXSIM-ISP-1.0";
    m.nClaimedCmdCnt = -1;
    m.nClaimedItemsCnt = -1;
    m.eEnforce = Enforce::accept;
    m.mapEnforce.clear();
    m.nRefuseStatus = -1;
    m.mapLens = detail::defaultLenses();
}

std::vector<Call> calls() {
    std::lock_guard<std::mutex> lock(model().mutex);
    return model().vecCalls;
}

void clearCalls() {
    std::lock_guard<std::mutex> lock(model().mutex);
    dropCalls(model());
}

// The sum only grows, because clearing and trimming move calls into nDropped, so it can serve as a
// cursor for callsSince.
size_t callsLogged() {
    std::lock_guard<std::mutex> lock(model().mutex);
    return model().nDropped + model().vecCalls.size();
}

std::vector<Call> callsSince(size_t& p_nCursor) {
    bool bMore = false;
    return callsSince(p_nCursor, SIZE_MAX, bMore);
}

// A cursor behind nDropped starts at the first held call, and one past the end yields nothing.
// Example: with nDropped 100, 50 held, cursor 120 and p_nMax 10, nFirst is 20 and nEnd is 30, so
// the cursor becomes 130 and p_bMore is true.
std::vector<Call> callsSince(size_t& p_nCursor, size_t p_nMax, bool& p_bMore) {
    Model& m = model();
    std::lock_guard<std::mutex> lock(m.mutex);
    size_t nHeld = m.vecCalls.size();
    size_t nFirst = std::min(p_nCursor > m.nDropped ? p_nCursor - m.nDropped : 0, nHeld);
    size_t nEnd = nFirst + std::min(p_nMax, nHeld - nFirst);
    p_nCursor = m.nDropped + nEnd;
    p_bMore = nEnd < nHeld;
    return std::vector<Call>(m.vecCalls.begin() + static_cast<std::ptrdiff_t>(nFirst),
                             m.vecCalls.begin() + static_cast<std::ptrdiff_t>(nEnd));
}

// The previous flag is saved so that nested Unrecorded scopes restore the outer state rather than
// turning logging back on early.
Unrecorded::Unrecorded() : m_bWas(t_bUnrecorded) {
    t_bUnrecorded = true;
}

Unrecorded::~Unrecorded() {
    t_bUnrecorded = m_bWas;
}

// A status of 0 erases the entry, because injectedStatus treats a missing key as 0 and
// ia_ioctrl_v2 then serves the call normally.
void setStatus(int p_nCmd, int p_nOption, int p_nStatus) {
    std::lock_guard<std::mutex> lock(model().mutex);
    if (p_nStatus == 0) {
        model().mapStatus.erase({p_nCmd, p_nOption});
    } else {
        model().mapStatus[{p_nCmd, p_nOption}] = p_nStatus;
    }
}

std::vector<InjectedStatus> injectedStatuses() {
    std::lock_guard<std::mutex> lock(model().mutex);
    std::vector<InjectedStatus> vecStatuses;
    for (const auto& [key, nStatus] : model().mapStatus)
        vecStatuses.push_back({key.first, key.second, nStatus});
    return vecStatuses;
}

// This replaces any multi-word record that an earlier set stored for the command with a single
// word.
void setValue(int p_nChannel, int p_nCmd, u32 p_nValue) {
    std::lock_guard<std::mutex> lock(model().mutex);
    model().mapValues[{p_nChannel, p_nCmd}] = {p_nValue};
}

// Only values that a set or setValue stored are seen here; profile values and dynamic defaults are
// not, so the result is false until one is stored.
bool getValue(int p_nChannel, int p_nCmd, u32& p_nValue) {
    std::lock_guard<std::mutex> lock(model().mutex);
    auto it = model().mapValues.find({p_nChannel, p_nCmd});
    if (it == model().mapValues.end() || it->second.empty()) return false;
    p_nValue = it->second[0];
    return true;
}

void setDnState(int p_nChannel, int p_nState) {
    setValue(p_nChannel, IA_CMD_DN_STATE, static_cast<u32>(p_nState));
}

void setExecStatus(int p_nCmd, int p_nStatus) {
    std::lock_guard<std::mutex> lock(model().mutex);
    model().mapExecStatus[p_nCmd] = p_nStatus;
}

void setVersionText(const std::string& p_strText) {
    std::lock_guard<std::mutex> lock(model().mutex);
    model().strVersion = p_strText;
}

// Marking the profile as looked-for keeps a later first call from loading a profile over this
// range.
void setDynamic(int p_nCmd, const Range& p_objRange) {
    std::lock_guard<std::mutex> lock(model().mutex);
    model().bProfileLooked = true;
    detail::addDynamic(model(), p_nCmd, p_objRange);
}

// The profile is loaded here if no call has loaded it yet. Every command in vecDynamicOrder was
// also entered in mapDynamic by addDynamic, so the operator[] never inserts.
std::vector<std::pair<int, Range>> dynamicCommands() {
    std::lock_guard<std::mutex> lock(model().mutex);
    detail::lookForProfile(model());
    std::vector<std::pair<int, Range>> vecCommands;
    for (int nCmd : model().vecDynamicOrder)
        vecCommands.emplace_back(nCmd, model().mapDynamic[nCmd]);
    return vecCommands;
}

void setEnforce(Enforce p_eEnforce, int p_nRefuseStatus) {
    std::lock_guard<std::mutex> lock(model().mutex);
    model().bProfileLooked = true;
    model().eEnforce = p_eEnforce;
    model().nRefuseStatus = p_nRefuseStatus;
}

Enforce enforce() {
    std::lock_guard<std::mutex> lock(model().mutex);
    detail::lookForProfile(model());
    return model().eEnforce;
}

void setLens(int p_nPositionCmd, const Lens& p_stLens) {
    std::lock_guard<std::mutex> lock(model().mutex);
    model().bProfileLooked = true;
    model().mapLens[p_nPositionCmd] = p_stLens;
}

void setClaimedCounts(int p_nCmdCnt, int p_nItemsCnt) {
    std::lock_guard<std::mutex> lock(model().mutex);
    model().nClaimedCmdCnt = p_nCmdCnt;
    model().nClaimedItemsCnt = p_nItemsCnt;
}

// Per-command enforce rules are also dropped, so the global eEnforce then governs every command.
void clearDynamic() {
    std::lock_guard<std::mutex> lock(model().mutex);
    model().bProfileLooked = true;
    model().vecDynamicOrder.clear();
    model().mapDynamic.clear();
    model().mapEnforce.clear();
}

bool loadProfile(const std::string& p_strPath) {
    std::lock_guard<std::mutex> lock(model().mutex);
    model().bProfileLooked = true;
    return detail::loadProfileLocked(model(), p_strPath);
}

void holdCalls(int p_nCmd) {
    std::lock_guard<std::mutex> lock(gate().mutex);
    gate().nHeldCmd = p_nCmd;
}

// nHeldCmd is reset under the gate lock and the waiters are notified after it is released. Each
// waiter rechecks its predicate, so no wake-up is lost.
void releaseCalls() {
    {
        std::lock_guard<std::mutex> lock(gate().mutex);
        gate().nHeldCmd = -1;
    }
    gate().released.notify_all();
}

// This counts threads currently blocked inside passGate, not calls that have already passed.
int heldCalls() {
    std::lock_guard<std::mutex> lock(gate().mutex);
    return gate().nWaiting;
}

}  // namespace iasim
