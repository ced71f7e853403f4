// SPDX-License-Identifier: Apache-2.0
// Simulated ISP control library, model part: serves ia_ioctrl_v2 calls from the per-channel
// model of the ISP and logs them.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "IaModel.h"

#if defined(__SANITIZE_ADDRESS__)
#define IASIM_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define IASIM_ASAN 1
#endif
#endif
#ifdef IASIM_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

using iasim::kFocusFar;
using iasim::kFocusNear;
using iasim::kFocusPosition;
using iasim::kZoomIn;
using iasim::kZoomOut;
using iasim::kZoomPosition;
using iasim::detail::Model;

// A caller's buffer shorter than what the command carries is the caller's fault: under
// AddressSanitizer it is caught here, before anything is touched, with the command named. Every
// build then reads or writes exactly the declared size, so other memory checkers see it too.
void checkRoom(const void* p_pData, size_t p_nSize, int p_nCmd, int p_nOption) {
#ifdef IASIM_ASAN
    if (p_nSize && __asan_region_is_poisoned(const_cast<void*>(p_pData), p_nSize)) {
        fprintf(stderr,
                "ia_ioctrl_v2: command %d option %d carries %zu bytes; the caller's buffer is "
                "shorter\n",
                p_nCmd, p_nOption, p_nSize);
        abort();
    }
#else
    (void)p_pData, (void)p_nSize, (void)p_nCmd, (void)p_nOption;
#endif
}

u32 readValue(Model& m, int p_nChannel, int p_nCmd) {
    auto it = m.mapValues.find({p_nChannel, p_nCmd});
    if (it != m.mapValues.end() && !it->second.empty()) return it->second[0];
    auto itProfile = m.mapProfileValues.find(p_nCmd);
    if (itProfile != m.mapProfileValues.end()) return itProfile->second;
    auto itDyn = m.mapDynamic.find(p_nCmd);
    return itDyn != m.mapDynamic.end() ? static_cast<u32>(itDyn->second.default_val) : 0;
}

u32 correctValue(const Model& m, int p_nCmd, u32 p_nValue) {
    auto it = m.mapDynamic.find(p_nCmd);
    if (it == m.mapDynamic.end()) return p_nValue;
    const iasim::Range& r = it->second;
    int nValue = static_cast<int>(p_nValue);
    if (r.param_type == 0 && !r.items.empty()) {
        for (int nItem : r.items) {
            if (nItem == nValue) return p_nValue;
        }
        return static_cast<u32>(r.default_val);
    }
    if (r.min_val < r.max_val) {
        if (nValue < r.min_val) nValue = r.min_val;
        if (nValue > r.max_val) nValue = r.max_val;
    }
    return static_cast<u32>(nValue);
}

int injectedStatus(const Model& m, int p_nCmd, int p_nOption) {
    const std::pair<int, int> keys[] = {
        {p_nCmd, p_nOption}, {p_nCmd, -1}, {-1, p_nOption}, {-1, -1}};
    for (const auto& key : keys) {
        auto it = m.mapStatus.find(key);
        if (it != m.mapStatus.end()) return it->second;
    }
    return 0;
}

void fillCmdList(const Model& m, dnaCmdList* p_pList) {
    memset(p_pList, 0, sizeof *p_pList);
    for (int nCmd : m.vecDynamicOrder) {
        if (p_pList->cmd_cnt >= IA_DNA_CMD_MAX) break;
        p_pList->cmd_list[p_pList->cmd_cnt++] = nCmd;
    }
    if (m.nClaimedCmdCnt >= 0) p_pList->cmd_cnt = m.nClaimedCmdCnt;
}

void fillRange(const Model& m, int p_nCmd, ia_dynamic_params_attr_st* p_pAttr) {
    auto it = m.mapDynamic.find(p_nCmd);
    if (it == m.mapDynamic.end()) return;
    const iasim::Range& r = it->second;
    p_pAttr->param_type = r.param_type;
    p_pAttr->default_val = r.default_val;
    p_pAttr->min_val = r.min_val;
    p_pAttr->max_val = r.max_val;
    p_pAttr->items_cnt = 0;
    for (int nItem : r.items) {
        if (p_pAttr->items_cnt >= IA_DNA_ITEM_MAX) break;
        p_pAttr->item[p_pAttr->items_cnt++] = nItem;
    }
    if (m.nClaimedItemsCnt >= 0) p_pAttr->items_cnt = m.nClaimedItemsCnt;
}

// What a set hands over (the declared size), logged whether or not the ISP then accepts it.
void recordSet(iasim::Call& call, const void* p_pData) {
    size_t nSize = ia_cmd_data_size(call.cmd, call.option);
    if (nSize == 0 || !p_pData) return;
    std::vector<u32> vecWords((nSize + sizeof(u32) - 1) / sizeof(u32), 0);
    memcpy(vecWords.data(), p_pData, nSize);
    call.words = vecWords;
    call.value = vecWords[0];
}

u32 clampToLens(const iasim::Lens& p_stLens, long long p_nPosition) {
    if (p_nPosition < p_stLens.min_pos) return static_cast<u32>(p_stLens.min_pos);
    if (p_nPosition > p_stLens.max_pos) return static_cast<u32>(p_stLens.max_pos);
    return static_cast<u32>(p_nPosition);
}

// The value a set may keep under the enforce rule, in p_nValue; false when the ISP refuses it.
bool admitted(const Model& m, int p_nCmd, u32& p_nValue) {
    auto itLens = m.mapLens.find(p_nCmd);
    u32 nPermitted = itLens != m.mapLens.end()
                         ? clampToLens(itLens->second, static_cast<s32>(p_nValue))
                         : correctValue(m, p_nCmd, p_nValue);
    auto itOwn = m.mapEnforce.find(p_nCmd);
    iasim::Enforce eRule = itOwn != m.mapEnforce.end() ? itOwn->second : m.eEnforce;
    if (nPermitted == p_nValue || eRule == iasim::Enforce::accept) return true;
    if (eRule == iasim::Enforce::refuse) return false;
    p_nValue = nPermitted;
    return true;
}

// Zoom and focus moves take their position one step towards the end they name.
void moveLens(Model& m, const iasim::Call& call) {
    int nPositionCmd = 0, nDirection = 0;
    if (call.cmd == kZoomIn || call.cmd == kZoomOut) {
        nPositionCmd = kZoomPosition;
        nDirection = call.cmd == kZoomIn ? 1 : -1;
    } else if (call.cmd == kFocusNear || call.cmd == kFocusFar) {
        nPositionCmd = kFocusPosition;
        nDirection = call.cmd == kFocusFar ? 1 : -1;
    } else {
        return;
    }
    const iasim::Lens& stLens = m.mapLens[nPositionCmd];
    long long nNow = static_cast<s32>(readValue(m, call.channel, nPositionCmd));
    m.mapValues[{call.channel, nPositionCmd}] = {
        clampToLens(stLens, nNow + nDirection * static_cast<long long>(stLens.step))};
}

int doSet(Model& m, iasim::Call& call) {
    if (call.words.empty()) return 0;
    if (call.words.size() == 1 && !admitted(m, call.cmd, call.words[0])) return m.nRefuseStatus;
    call.kept = call.words[0];
    m.mapValues[{call.channel, call.cmd}] = call.words;
    moveLens(m, call);
    return 0;
}

// Writes a read's answer: exactly the declared size, from the stored words (zero beyond them).
void answer(void* p_pData, size_t p_nSize, const std::vector<u32>& p_vecWords) {
    std::vector<u32> vecOut((p_nSize + sizeof(u32) - 1) / sizeof(u32), 0);
    for (size_t i = 0; i < vecOut.size() && i < p_vecWords.size(); ++i)
        vecOut[i] = p_vecWords[i];
    memcpy(p_pData, vecOut.data(), p_nSize);
}

// The field of a day/night record that its command names: a one-word read of the command
// answers that field of the record its last set stored.
size_t fieldOf(int p_nCmd) {
    switch (p_nCmd) {
        case IA_CMD_DN_N2D_THR:
        case IA_CMD_DN_D2N_MIN:
            return 1;
        case IA_CMD_DN_SENSITIVITY:
        case IA_CMD_DN_N2D_HOUR:
            return 2;
        case IA_CMD_DN_N2D_MIN:
            return 3;
        default:
            return 0;
    }
}

std::vector<u32> storedWords(Model& m, int p_nChannel, int p_nCmd, size_t p_nSize) {
    auto it = m.mapValues.find({p_nChannel, p_nCmd});
    if (it == m.mapValues.end() || it->second.empty()) return {readValue(m, p_nChannel, p_nCmd)};
    const std::vector<u32>& vecStored = it->second;
    size_t nField = fieldOf(p_nCmd);
    if (p_nSize <= sizeof(u32) && vecStored.size() > nField) return {vecStored[nField]};
    return vecStored;
}

void doGet(Model& m, iasim::Call& call, void* p_pData) {
    size_t nSize = ia_cmd_data_size(call.cmd, call.option);
    if (call.cmd == IA_CMD_DYNAMIC_PARAMS_CMDS_GET) {
        fillCmdList(m, static_cast<dnaCmdList*>(p_pData));
        call.value = static_cast<u32>(static_cast<dnaCmdList*>(p_pData)->cmd_cnt);
    } else if (call.cmd == IA_CMD_CAMERA_VERSION) {
        memset(p_pData, 0, nSize);
        snprintf(static_cast<char*>(p_pData), nSize, "%s", m.strVersion.c_str());
    } else if (call.cmd == IA_CMD_SENSOR_CHECK) {
        ia_sensor_check_st* pCheck = static_cast<ia_sensor_check_st*>(p_pData);
        pCheck->result = static_cast<s32>(readValue(m, call.channel, call.cmd));
        call.words.assign(reinterpret_cast<u32*>(pCheck), reinterpret_cast<u32*>(pCheck) + 4);
        call.value = static_cast<u32>(pCheck->result);
    } else if (call.cmd == IA_CMD_HEAT_STATUS) {
        call.value = readValue(m, call.channel, call.cmd);
        *static_cast<bool*>(p_pData) = call.value != 0;
    } else if (nSize > 0) {
        std::vector<u32> vecWords = storedWords(m, call.channel, call.cmd, nSize);
        answer(p_pData, nSize, vecWords);
        call.value = vecWords[0];
    }
}

// Corrects the value at the start of the data in place, reading and writing no more than the
// command carries (a narrower value, such as a one-byte flag, only its own bytes).
void doCorrect(const Model& m, iasim::Call& call, void* p_pData) {
    size_t nBytes = std::min<size_t>(ia_cmd_data_size(call.cmd, call.option), sizeof(u32));
    if (nBytes == 0) return;
    u32 nValue = 0;
    memcpy(&nValue, p_pData, nBytes);
    nValue = correctValue(m, call.cmd, nValue);
    memcpy(p_pData, &nValue, nBytes);
    call.value = 0;
    memcpy(&call.value, &nValue, nBytes);
}

int serve(Model& m, iasim::Call& call, void* p_pData) {
    switch (call.option) {
        case IA_CMD_OPT_SET:
            return doSet(m, call);
        case IA_CMD_OPT_GET:
            doGet(m, call, p_pData);
            return 0;
        case IA_CMD_OPT_GET_PARAM_RNAGE:
            fillRange(m, call.cmd, static_cast<ia_dynamic_params_attr_st*>(p_pData));
            return 0;
        case IA_CMD_OPT_CORRECT_PARAM:
            doCorrect(m, call, p_pData);
            return 0;
        case IA_CMD_OPT_GET_EXEC_STATUS: {
            auto it = m.mapExecStatus.find(call.cmd);
            call.value = it == m.mapExecStatus.end() ? 0 : static_cast<u32>(it->second);
            memcpy(p_pData, &call.value, sizeof call.value);
            return 0;
        }
        default:
            return -1;
    }
}

// A camera left running polls the ISP on every scheduler pass: the log keeps the latest calls
// only, dropping the older half at a time so that logging stays cheap.
void logCall(Model& m, const iasim::Call& p_stCall) {
    if (m.vecCalls.size() >= 2 * iasim::kCallLogLimit) {
        m.vecCalls.erase(m.vecCalls.begin(),
                         m.vecCalls.begin() + static_cast<std::ptrdiff_t>(iasim::kCallLogLimit));
        m.nDropped += iasim::kCallLogLimit;
    }
    m.vecCalls.push_back(p_stCall);
}

}  // namespace

namespace iasim {
namespace detail {

thread_local bool t_bUnrecorded = false;

std::map<int, iasim::Lens> defaultLenses() {
    return {{kZoomPosition, iasim::kZoomLens}, {kFocusPosition, iasim::kFocusLens}};
}

Gate& gate() {
    static Gate* s_pGate = new Gate;
    return *s_pGate;
}

void passGate(int p_nCmd) {
    Gate& g = gate();
    std::unique_lock<std::mutex> lock(g.mutex);
    if (g.nHeldCmd < 0 || g.nHeldCmd != p_nCmd) return;
    ++g.nWaiting;
    g.released.wait(lock, [&] { return g.nHeldCmd != p_nCmd; });
    --g.nWaiting;
}

Model& model() {
    static Model* s_pModel = new Model;  // never destroyed: calls may come during exit
    return *s_pModel;
}

void dropCalls(Model& m) {
    m.nDropped += m.vecCalls.size();
    m.vecCalls.clear();
}

}  // namespace detail
}  // namespace iasim

extern "C" int ia_ioctrl_v2(int channel, ia_cmd_e cmd, int option, void* data) {
    iasim::detail::passGate(static_cast<int>(cmd));
    Model& m = iasim::detail::model();
    std::lock_guard<std::mutex> lock(m.mutex);
    iasim::detail::lookForProfile(m);
    iasim::Call call{channel, static_cast<int>(cmd), option, 0, {}};
    if (data) checkRoom(data, ia_cmd_data_size(call.cmd, option), call.cmd, option);
    if (option == IA_CMD_OPT_SET) recordSet(call, data);
    int nStatus = injectedStatus(m, call.cmd, option);
    if (nStatus == 0) nStatus = data ? serve(m, call, data) : -1;
    call.status = nStatus;
    if (!iasim::detail::t_bUnrecorded) logCall(m, call);
    return nStatus;
}
