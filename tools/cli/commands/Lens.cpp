// SPDX-License-Identifier: Apache-2.0
// Commands for the named direct controls: lens, iris, shutter, lights, lens lock and version.
#include <climits>
#include <cstdio>

#include "cli/Commands.h"
#include "ops/Operations.h"
#include "session/Camera.h"
#include "session/Words.h"

namespace {

constexpr int kPerMille = 1000;
constexpr int kByte = 8;
constexpr int kByteMask = 0xFF;
constexpr size_t kCodeChars = 48;  // the longest description of an aperture code

// Accepts any value in the full int range. Range checks for a particular control are left to the
// operation that receives it.
int numberArg(const std::string& p_strWord) {
    return static_cast<int>(simfmt::parseNumber(p_strWord, INT_MIN, INT_MAX));
}

// The action a word names ("" for none, "to" for a number); RequestError for anything else.
std::string actionOf(const SimArgs& p_vecArgs, const char* p_szOne, const char* p_szOther,
                     int& p_nTarget) {
    // Returns one of the two action words unchanged when it matches. Otherwise the word is parsed
    // as a number into p_nTarget and "to" is returned. p_nTarget is left untouched in the other
    // cases, which is why every caller starts it at 0. For example "250" gives "to" with target
    // 250.
    if (p_vecArgs.empty()) return "";
    if (p_vecArgs[0] == p_szOne || p_vecArgs[0] == p_szOther) return p_vecArgs[0];
    p_nTarget = numberArg(p_vecArgs[0]);
    return "to";
}

// For example ("zoom", "to", "250") gives "zoom to 250" and ("zoom", "in", ...) gives "zoom in".
// The target is ignored unless the action is "to".
std::string actionText(const std::string& p_strControl, const std::string& p_strAction,
                       const std::string& p_strTarget) {
    return p_strControl + " " + (p_strAction == "to" ? "to " + p_strTarget : p_strAction);
}

// Only zoom reports a ratio, kept in thousandths. 2050 prints as ", ratio 2.050x" because %03d
// keeps the leading zero of the fraction.
std::string where(const LensReport& r) {
    std::string strText = "position " + std::to_string(r.position);
    if (r.control != "zoom") return strText;
    char szRatio[32];
    snprintf(szRatio, sizeof szRatio, ", ratio %d.%03dx", r.ratio / kPerMille, r.ratio % kPerMille);
    return strText + szRatio;
}

// A read answers the value (-q: bare); a move only acts.
Reply readOrActed(bool p_bRead, Reply p_stReply, const std::string& p_strBare) {
    p_stReply.optBare = p_bRead ? p_strBare + "\n" : "";
    return p_stReply;
}

// Takes one of three paths. An empty action is a read, which fails when the position could not be
// read. A failed move fails the reply. A move that succeeded but reports sent == false still
// succeeds but gains a warning; its wording depends on whether the lens lock was on.
Reply lensReply(const LensReport& r) {
    if (r.action.empty()) {
        Reply stReply = replyOf(r, r.control + " " + where(r) + (r.ok ? "\n" : " (failed)\n"));
        if (!r.ok) stReply.strFailure = "the " + r.control + " position could not be read";
        return readOrActed(true, stReply, std::to_string(r.position));
    }
    std::string strDone = actionText(r.control, r.action, std::to_string(r.target));
    if (!r.ok) {
        Reply stReply = actionOf(r, strDone + ": failed\n");
        stReply.strFailure = strDone + " failed";
        return stReply;
    }
    Reply stReply =
        actionOf(r, strDone + ": done" + (r.sent ? "" : ", but nothing reached the ISP") + ", " +
                        where(r) + "\n");
    if (!r.sent)
        stReply.vecWarnings.push_back(
            r.locked ? "the lens lock is on: the library answers done and sends nothing"
                     : "the library answered done without sending anything (no lens?)");
    return stReply;
}

// Prints the whole code in hex, then the high byte and low byte as hex digits on either side of
// the point. For example 0x208 gives "code 0x208 (F2.8)".
std::string irisCode(int p_nCode) {
    char szCode[kCodeChars];
    snprintf(szCode, sizeof szCode, "code 0x%X (F%X.%X)", static_cast<unsigned>(p_nCode),
             static_cast<unsigned>((p_nCode >> kByte) & kByteMask),
             static_cast<unsigned>(p_nCode & kByteMask));
    return szCode;
}

std::string listText(const std::vector<int>& p_vecList) {
    std::vector<std::string> vecWords;
    for (int nValue : p_vecList)
        vecWords.push_back(std::to_string(nValue));
    return "[" + simfmt::joined(vecWords, " ") + "]";
}

Reply failedUnless(bool p_bOk, Reply p_stReply, const std::string& p_strWhat) {
    if (!p_bOk) p_stReply.strFailure = p_strWhat + " failed";
    return p_stReply;
}

Reply cmdZoom(SimCamera& p_objCamera, const SimArgs& p_vecArgs) {
    int nTarget = 0;
    std::string strAction = actionOf(p_vecArgs, "in", "out", nTarget);
    return lensReply(simops::zoom(p_objCamera, p_objCamera.channel(), strAction, nTarget));
}

Reply cmdFocus(SimCamera& p_objCamera, const SimArgs& p_vecArgs) {
    int nTarget = 0;
    std::string strAction = actionOf(p_vecArgs, "far", "near", nTarget);
    return lensReply(simops::focus(p_objCamera, p_objCamera.channel(), strAction, nTarget));
}

// The target is shown in hex, like the code it sets. Bare output is the code as "0x..." so it can
// be fed back to "iris". A failed read also marks the reply as failed, through failedUnless.
Reply cmdIris(SimCamera& p_objCamera, const SimArgs& p_vecArgs) {
    int nTarget = 0;
    std::string strAction = actionOf(p_vecArgs, "up", "down", nTarget);
    IrisReport r = simops::iris(p_objCamera, p_objCamera.channel(), strAction, nTarget);
    char szTarget[16];
    snprintf(szTarget, sizeof szTarget, "0x%X", static_cast<unsigned>(nTarget));
    std::string strWhat = strAction.empty() ? "iris" : actionText("iris", strAction, szTarget);
    std::string strText = strAction.empty() ? "iris " + irisCode(r.code)
                                            : strWhat + (r.ok ? ": done, " + irisCode(r.code)
                                                              : std::string(": failed"));
    char szCode[16];
    snprintf(szCode, sizeof szCode, "0x%X", static_cast<unsigned>(r.code));
    return failedUnless(
        r.ok,
        readOrActed(strAction.empty(),
                    replyOf(r, strText + (strAction.empty() && !r.ok ? " (failed)\n" : "\n")),
                    szCode),
        strWhat);
}

// The index and list come back from both the read and the move. The text says whether the maximum
// shutter sits in the ISP's list or not. Bare output on a read is the index.
Reply cmdShutter(SimCamera& p_objCamera, const SimArgs& p_vecArgs) {
    int nTarget = 0;
    std::string strAction = actionOf(p_vecArgs, "up", "down", nTarget);
    ShutterReport r = simops::shutter(p_objCamera, p_objCamera.channel(), strAction, nTarget);
    std::string strWhere =
        r.inList ? "position " + std::to_string(r.index) + " of the ISP's list " + listText(r.list)
                 : "not in the ISP's list " + listText(r.list);
    if (strAction.empty())
        return failedUnless(r.ok,
                            readOrActed(true, replyOf(r, "maximum shutter at " + strWhere + "\n"),
                                        std::to_string(r.index)),
                            "reading the maximum shutter's position");
    std::string strWhat = actionText("shutter", strAction, std::to_string(nTarget));
    return failedUnless(
        r.ok, actionOf(r, strWhat + (r.ok ? ": done, " : ": failed, ") + strWhere + "\n"), strWhat);
}

// With no words the command only reads. Exactly one word is rejected because a light needs a
// value. A light name is checked before its value word is parsed. For example "light ir 1" prints
// "ir light switch 1: done" followed by the line with all three states.
Reply cmdLight(SimCamera& p_objCamera, const SimArgs& p_vecArgs) {
    if (p_vecArgs.size() == 1) throw RequestError("light needs a light and a value: light ir 1");
    std::string strLight = p_vecArgs.empty() ? "" : p_vecArgs[0];
    if (!strLight.empty() && strLight != "ir" && strLight != "white")
        throw RequestError("unknown light '" + strLight + "' (ir, white)");
    int nValue = strLight.empty() ? 0 : numberArg(p_vecArgs[1]);
    LightReport r = simops::light(p_objCamera, p_objCamera.channel(), strLight, nValue);
    std::string strWhat = strLight + " light switch " + std::to_string(nValue);
    std::string strText = strLight.empty() ? "" : strWhat + (r.ok ? ": done\n" : ": failed\n");
    strText += "ir switch " + std::to_string(r.ir) + ", white switch " + std::to_string(r.white) +
               ", light type " + std::to_string(r.type) + "\n";
    Reply stReply = strLight.empty() ? replyOf(r, strText) : actionOf(r, strText);
    return failedUnless(r.ok, stReply, strWhat);
}

// The type passed in comes straight from the number parsed. The "0 to 3" in the failure text
// matches the range given in the command's summary.
Reply cmdLightType(SimCamera& p_objCamera, const SimArgs& p_vecArgs) {
    LightTypeReport r =
        simops::lightType(p_objCamera, p_objCamera.channel(), numberArg(p_vecArgs[0]));
    std::string strWhat = "light type " + std::to_string(r.type);
    Reply stReply = actionOf(r, strWhat + (r.ok ? ": set\n" : ": refused\n"));
    if (!r.ok) stReply.strFailure = strWhat + " refused (0 to 3)";
    return stReply;
}

// optOn is empty for a read, which makes !optOn true, so only a read gets bare "on" or "off".
Reply cmdLensLock(SimCamera& p_objCamera, const SimArgs& p_vecArgs) {
    std::optional<bool> optOn;
    if (!p_vecArgs.empty()) {
        if (p_vecArgs[0] != "on" && p_vecArgs[0] != "off")
            throw RequestError("expected on or off, got '" + p_vecArgs[0] + "'");
        optOn = p_vecArgs[0] == "on";
    }
    LensLockReport r = simops::lensLock(p_objCamera, p_objCamera.channel(), optOn);
    return readOrActed(!optOn, replyOf(r, std::string("lens lock ") + (r.on ? "on\n" : "off\n")),
                       r.on ? "on" : "off");
}

// Bare output is the camera string even when the ISP gave no version. In that case it is the empty
// report field followed by a newline.
Reply cmdVersion(SimCamera& p_objCamera, const SimArgs&) {
    VersionReport r = simops::version(p_objCamera, p_objCamera.channel());
    Reply stReply =
        replyOf(r, r.ok ? "camera version " + r.camera + "\n" : "camera version: none\n");
    stReply.optBare = r.camera + "\n";
    if (!r.ok) stReply.strFailure = "the ISP gave no version";
    return stReply;
}

}  // namespace

// Registers the commands in this file with their usage, summaries and handlers. Each takes at most
// one word except light, whose two words are a light name and a value.
std::vector<SimCommand> lensCommands() {
    return {
        {"zoom", "zoom [in|out|position]", 0, 1, "show the zoom position and ratio, or move it",
         "Under the lens lock the library answers done and sends nothing: the command says so.",
         cmdZoom, Needs::kChannel},
        {"focus", "focus [far|near|position]", 0, 1, "show the focus position, or move it", "",
         cmdFocus, Needs::kChannel},
        {"iris", "iris [up|down|code]", 0, 1, "show the aperture code, or open, close or set it",
         "", cmdIris, Needs::kChannel},
        {"shutter", "shutter [up|down|index]", 0, 1,
         "the maximum shutter's position in the ISP's list", "", cmdShutter, Needs::kChannel},
        {"light", "light [ir|white] [0|1]", 0, 2, "show or switch a light (one at a time)", "",
         cmdLight, Needs::kChannel},
        {"lighttype", "lighttype <n>", 1, 1, "choose the light type (0 to 3)", "", cmdLightType,
         Needs::kChannel},
        {"lenslock", "lenslock [on|off]", 0, 1, "show or set the lens lock", "", cmdLensLock,
         Needs::kChannel},
        {"version", "version", 0, 0, "the camera version the ISP reports", "", cmdVersion,
         Needs::kChannel},
    };
}
