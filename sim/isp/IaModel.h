// SPDX-License-Identifier: Apache-2.0
// The ISP stand-in's state, shared by its three parts: the profile (IaProfile.cpp) fills it, the
// model (IaModel.cpp) serves ia_ioctrl_v2 calls from it, and the test controls (IaControls.cpp)
// set and read it. Internal to the stand-in; tests reach it through IaSim.h.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "IaSim.h"

namespace iasim {
namespace detail {

// Set on a thread while an Unrecorded lives there: its calls are served but not logged.
extern thread_local bool t_bUnrecorded;

std::map<int, Lens> defaultLenses();

// The ISP's state: what the profile and the test controls set, and the log of calls.
struct Model {
    std::mutex mutex;
    bool bProfileLooked = false;
    std::vector<Call> vecCalls;
    size_t nDropped = 0;  // calls logged once but no longer held (cleared or past the cap)
    std::map<std::pair<int, int>, int> mapStatus;               // (cmd, option) -> status
    std::map<std::pair<int, int>, std::vector<u32>> mapValues;  // (channel, cmd) -> words
    std::map<int, u32> mapProfileValues;
    std::map<int, int> mapExecStatus;
    std::vector<int> vecDynamicOrder;
    std::map<int, Range> mapDynamic;
    std::string strVersion = "LUXSIM-ISP-1.0";
    int nClaimedCmdCnt = -1;
    int nClaimedItemsCnt = -1;
    Enforce eEnforce = Enforce::accept;
    std::map<int, Enforce> mapEnforce;  // commands whose profile line chose their own
    int nRefuseStatus = -1;
    std::map<int, Lens> mapLens = defaultLenses();
};

// Held calls wait here, outside the model's lock, so that other calls go on meanwhile.
struct Gate {
    std::mutex mutex;
    std::condition_variable released;
    int nHeldCmd = -1;
    int nWaiting = 0;
};

// The one model of the process (never destroyed: calls may come during exit); hold its mutex.
Model& model();
// The gate a held command waits at.
Gate& gate();
// Waits while p_nCmd is held (holdCalls), outside the model's lock.
void passGate(int p_nCmd);
// Forgets the held calls (counted as dropped, so that cursors stay valid).
void dropCalls(Model& m);

// Profile (the model's lock held): a dynamic command added or replaced, keeping first-seen order.
void addDynamic(Model& m, int p_nCmd, const Range& p_objRange);
// Reads a profile file into the model; false when it cannot be opened.
bool loadProfileLocked(Model& m, const std::string& p_strPath);
// Loads the profile once: LUXTUNE_ISP_PROFILE, else the device tree's isp_profile.conf.
void lookForProfile(Model& m);

}  // namespace detail
}  // namespace iasim
