// SPDX-License-Identifier: Apache-2.0
// Simulated ISP control library: a per-channel model of the ISP behind ia_ioctrl_v2.
#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "IaSim.h"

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

std::map<int, iasim::Lens> defaultLenses() {
    return {{kZoomPosition, iasim::kZoomLens}, {kFocusPosition, iasim::kFocusLens}};
}

thread_local bool t_bUnrecorded = false;

struct Model {
    std::mutex mutex;
    bool bProfileLooked = false;
    std::vector<iasim::Call> vecCalls;
    size_t nDropped = 0;  // calls logged once but no longer held (cleared or past the cap)
    std::map<std::pair<int, int>, int> mapStatus;               // (cmd, option) -> status
    std::map<std::pair<int, int>, std::vector<u32>> mapValues;  // (channel, cmd) -> words
    std::map<int, u32> mapProfileValues;
    std::map<int, int> mapExecStatus;
    std::vector<int> vecDynamicOrder;
    std::map<int, iasim::Range> mapDynamic;
    std::string strVersion = "LUXSIM-ISP-1.0";
    int nClaimedCmdCnt = -1;
    int nClaimedItemsCnt = -1;
    iasim::Enforce eEnforce = iasim::Enforce::accept;
    std::map<int, iasim::Enforce> mapEnforce;  // commands whose profile line chose their own
    int nRefuseStatus = -1;
    std::map<int, iasim::Lens> mapLens = defaultLenses();
};

// Held calls wait here, outside the model's lock, so that other calls go on meanwhile.
struct Gate {
    std::mutex mutex;
    std::condition_variable released;
    int nHeldCmd = -1;
    int nWaiting = 0;
};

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

std::string devicePath(const std::string& p_strPath) {
    const char* szRoot = getenv("LUXTUNE_ROOT");
    return (szRoot && *szRoot) ? std::string(szRoot) + p_strPath : p_strPath;
}

bool fileExists(const std::string& p_strPath) {
    struct stat st;
    return stat(p_strPath.c_str(), &st) == 0;
}

std::vector<int> parseList(const std::string& p_strText) {
    std::vector<int> vec;
    std::stringstream in(p_strText);
    std::string strItem;
    while (std::getline(in, strItem, ',')) {
        if (!strItem.empty()) vec.push_back(atoi(strItem.c_str()));
    }
    return vec;
}

void addDynamic(Model& m, int p_nCmd, const iasim::Range& p_objRange) {
    if (!m.mapDynamic.count(p_nCmd)) m.vecDynamicOrder.push_back(p_nCmd);
    m.mapDynamic[p_nCmd] = p_objRange;
}

// The fields of a profile line, "name=value" each (other words are ignored).
std::map<std::string, std::string> lineFields(std::istringstream& p_objWords) {
    std::map<std::string, std::string> mapFields;
    std::string strField;
    while (p_objWords >> strField) {
        size_t nEq = strField.find('=');
        if (nEq != std::string::npos) mapFields[strField.substr(0, nEq)] = strField.substr(nEq + 1);
    }
    return mapFields;
}

int fieldOr(const std::map<std::string, std::string>& p_mapFields, const char* p_szName,
            int p_nDefault) {
    auto it = p_mapFields.find(p_szName);
    return it == p_mapFields.end() ? p_nDefault : atoi(it->second.c_str());
}

bool enforceMode(const std::string& p_strWord, iasim::Enforce& p_eMode) {
    if (p_strWord == "accept") p_eMode = iasim::Enforce::accept;
    if (p_strWord == "clamp") p_eMode = iasim::Enforce::clamp;
    if (p_strWord == "refuse") p_eMode = iasim::Enforce::refuse;
    return p_strWord == "accept" || p_strWord == "clamp" || p_strWord == "refuse";
}

void readDynamicLine(Model& m, int p_nCmd, std::istringstream& p_objWords) {
    std::map<std::string, std::string> mapFields = lineFields(p_objWords);
    iasim::Range objRange;
    objRange.default_val = fieldOr(mapFields, "default", 0);
    objRange.param_type = fieldOr(mapFields, "type", 0);
    objRange.min_val = fieldOr(mapFields, "min", 0);
    objRange.max_val = fieldOr(mapFields, "max", 0);
    if (mapFields.count("items")) objRange.items = parseList(mapFields["items"]);
    addDynamic(m, p_nCmd, objRange);
    iasim::Enforce eOwn = iasim::Enforce::accept;
    if (mapFields.count("enforce") && enforceMode(mapFields["enforce"], eOwn))
        m.mapEnforce[p_nCmd] = eOwn;
}

void readEnforceLine(Model& m, std::istringstream& p_objWords) {
    std::string strMode;
    p_objWords >> strMode;
    int nStatus = -1;
    if (!(p_objWords >> nStatus)) nStatus = -1;
    if (enforceMode(strMode, m.eEnforce)) m.nRefuseStatus = nStatus;
}

void readLensLine(Model& m, std::istringstream& p_objWords) {
    std::string strPart;
    p_objWords >> strPart;
    int nCmd = strPart == "zoom" ? kZoomPosition : strPart == "focus" ? kFocusPosition : 0;
    if (nCmd == 0) return;
    std::map<std::string, std::string> mapFields = lineFields(p_objWords);
    iasim::Lens& stLens = m.mapLens[nCmd];
    stLens.min_pos = fieldOr(mapFields, "min", stLens.min_pos);
    stLens.max_pos = fieldOr(mapFields, "max", stLens.max_pos);
    stLens.step = fieldOr(mapFields, "step", stLens.step);
}

// One line of a profile, its comment already cut.
void readProfileLine(Model& m, const std::string& p_strLine) {
    std::istringstream words(p_strLine);
    std::string strKind;
    int nCmd = 0;
    if (!(words >> strKind)) return;
    if (strKind == "version") {
        std::getline(words >> std::ws, m.strVersion);
    } else if (strKind == "enforce") {
        readEnforceLine(m, words);
    } else if (strKind == "lens") {
        readLensLine(m, words);
    } else if (!(words >> nCmd)) {
        return;
    } else if (strKind == "value") {
        long nValue = 0;
        words >> nValue;
        m.mapProfileValues[nCmd] = static_cast<u32>(nValue);
    } else if (strKind == "dynamic") {
        readDynamicLine(m, nCmd, words);
    }
}

bool loadProfileLocked(Model& m, const std::string& p_strPath) {
    std::ifstream in(p_strPath);
    if (!in) return false;
    std::string strLine;
    while (std::getline(in, strLine)) {
        size_t nHash = strLine.find('#');
        if (nHash != std::string::npos) strLine.erase(nHash);
        readProfileLine(m, strLine);
    }
    return true;
}

void lookForProfile(Model& m) {
    if (m.bProfileLooked) return;
    m.bProfileLooked = true;
    const char* szProfile = getenv("LUXTUNE_ISP_PROFILE");
    if (szProfile && *szProfile) {
        loadProfileLocked(m, szProfile);
        return;
    }
    const char* szRoot = getenv("LUXTUNE_ROOT");
    std::string strPath = devicePath("/mnt/mtd/isp/isp_profile.conf");
    if (szRoot && *szRoot && fileExists(strPath)) loadProfileLocked(m, strPath);
}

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

void dropCalls(Model& m) {
    m.nDropped += m.vecCalls.size();
    m.vecCalls.clear();
}

}  // namespace

extern "C" int ia_ioctrl_v2(int channel, ia_cmd_e cmd, int option, void* data) {
    passGate(static_cast<int>(cmd));
    Model& m = model();
    std::lock_guard<std::mutex> lock(m.mutex);
    lookForProfile(m);
    iasim::Call call{channel, static_cast<int>(cmd), option, 0, {}};
    if (data) checkRoom(data, ia_cmd_data_size(call.cmd, option), call.cmd, option);
    if (option == IA_CMD_OPT_SET) recordSet(call, data);
    int nStatus = injectedStatus(m, call.cmd, option);
    if (nStatus == 0) nStatus = data ? serve(m, call, data) : -1;
    call.status = nStatus;
    if (!t_bUnrecorded) logCall(m, call);
    return nStatus;
}

namespace iasim {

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
    m.mapLens = defaultLenses();
}

std::vector<Call> calls() {
    std::lock_guard<std::mutex> lock(model().mutex);
    return model().vecCalls;
}

void clearCalls() {
    std::lock_guard<std::mutex> lock(model().mutex);
    dropCalls(model());
}

size_t callsLogged() {
    std::lock_guard<std::mutex> lock(model().mutex);
    return model().nDropped + model().vecCalls.size();
}

std::vector<Call> callsSince(size_t& p_nCursor) {
    bool bMore = false;
    return callsSince(p_nCursor, SIZE_MAX, bMore);
}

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

Unrecorded::Unrecorded() : m_bWas(t_bUnrecorded) {
    t_bUnrecorded = true;
}

Unrecorded::~Unrecorded() {
    t_bUnrecorded = m_bWas;
}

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

void setValue(int p_nChannel, int p_nCmd, u32 p_nValue) {
    std::lock_guard<std::mutex> lock(model().mutex);
    model().mapValues[{p_nChannel, p_nCmd}] = {p_nValue};
}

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

void setDynamic(int p_nCmd, const Range& p_objRange) {
    std::lock_guard<std::mutex> lock(model().mutex);
    model().bProfileLooked = true;
    addDynamic(model(), p_nCmd, p_objRange);
}

std::vector<std::pair<int, Range>> dynamicCommands() {
    std::lock_guard<std::mutex> lock(model().mutex);
    lookForProfile(model());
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
    lookForProfile(model());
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
    return loadProfileLocked(model(), p_strPath);
}

void holdCalls(int p_nCmd) {
    std::lock_guard<std::mutex> lock(gate().mutex);
    gate().nHeldCmd = p_nCmd;
}

void releaseCalls() {
    {
        std::lock_guard<std::mutex> lock(gate().mutex);
        gate().nHeldCmd = -1;
    }
    gate().released.notify_all();
}

int heldCalls() {
    std::lock_guard<std::mutex> lock(gate().mutex);
    return gate().nWaiting;
}

}  // namespace iasim
