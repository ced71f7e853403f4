// SPDX-License-Identifier: Apache-2.0
#include "session/Memo.h"

#include <fstream>

#include "session/Style.h"

// Any parse or type failure below returns false, but fields already assigned before the failure
// keep their new values.
bool loadMemo(const std::string& p_strPath, SimCamera::Memo& p_stMemo) {
    std::ifstream objIn(p_strPath);
    if (!objIn) return false;
    // With exceptions turned off, text that is not JSON parses to a discarded value, which is not
    // an object, so it is rejected here instead of throwing.
    Json objMemo = Json::parse(objIn, nullptr, false);
    if (!objMemo.is_object()) return false;
    try {
        p_stMemo.bRealClock = objMemo.value("realClock", true);
        p_stMemo.nHour = objMemo.value("hour", 0);
        p_stMemo.nMinute = objMemo.value("minute", 0);
        p_stMemo.nChannel = objMemo.value("channel", 1);
        // at() throws when "dayNight" is absent, so a memo without that key is rejected as a
        // whole; stoi throws on a non-numeric key and get<int> on a non-integer value.
        const Json& objDayNight = objMemo.at("dayNight");
        for (auto it = objDayNight.begin(); it != objDayNight.end(); ++it)
            p_stMemo.mapDayNight[std::stoi(it.key())] = it.value().get<int>();
    } catch (const std::exception&) {
        return false;  // a memo edited by hand into nonsense is ignored
    }
    return true;
}

void saveMemo(const std::string& p_strPath, const SimCamera::Memo& p_stMemo) {
    // Starting from an explicit object writes an empty map as {} rather than null.
    Json objDayNight = Json::object();
    // JSON keys are strings, so channel 3 is stored under "3", which loadMemo turns back into a
    // number with stoi.
    for (const auto& [nChannel, nState] : p_stMemo.mapDayNight)
        objDayNight[std::to_string(nChannel)] = nState;
    Json objMemo = {{"realClock", p_stMemo.bRealClock},
                    {"hour", p_stMemo.nHour},
                    {"minute", p_stMemo.nMinute},
                    {"channel", p_stMemo.nChannel},
                    {"dayNight", objDayNight}};
    // The stream is a temporary, so it is closed and flushed at the end of this statement.
    std::ofstream(p_strPath) << objMemo.dump(2) << "\n";
}
