// SPDX-License-Identifier: Apache-2.0
// Commands that inject faults into the stand-ins and show them.
#include <climits>

#include "cli/Commands.h"
#include "ia_ioctrl.h"
#include "ops/KeyNames.h"
#include "ops/Operations.h"
#include "session/Words.h"

namespace {

// Indexed by option number: optionArg reads entries 0 to IA_CMD_OPT_GET_EXEC_STATUS, so the names
// must stay in that numbering's order.
constexpr const char* kOptionNames[] = {"set", "get", "range", "correct", "exec-status"};
// The highest disk operation a power cut can be armed at; powercut rejects numbers outside 1 to
// this.
constexpr long long kMaxOperation = 1000000;

// An ISP command: "any", a number, or a key (whose command it is).
int commandArg(const std::string& p_strWord) {
    // "any" gives -1 and a number is taken as it stands (0 to INT_MAX). Any other word must name a
    // key with a nonzero ISP command, where 0 means the key is never sent.
    if (p_strWord == "any") return -1;
    if (simfmt::isNumber(p_strWord))
        return static_cast<int>(simfmt::parseNumber(p_strWord, 0, INT_MAX));
    const SensorKeyInfo* pInfo = findSensorKeyById(simkeys::parseKey(p_strWord));
    if (!pInfo || pInfo->nCmd == 0)
        throw RequestError("'" + p_strWord + "' is never sent to the ISP");
    return static_cast<int>(pInfo->nCmd);
}

int optionArg(const std::string& p_strWord) {
    // Returns the option's index in kOptionNames, or -1 for "any"; for example, "get" gives 1.
    if (p_strWord == "any") return -1;
    for (int i = 0; i <= IA_CMD_OPT_GET_EXEC_STATUS; ++i) {
        if (p_strWord == kOptionNames[i]) return i;
    }
    throw RequestError("unknown option '" + p_strWord +
                       "' (set, get, range, correct, exec-status, any)");
}

std::string faultText(const FaultReport& r) {
    std::string strText;
    for (const IspFault& f : r.isp) {
        // A negative command is the wildcard and is shown as "any command".
        std::string strCmd = f.cmd < 0 ? "any command" : "command " + simkeys::commandLabel(f.cmd);
        strText += "ISP " + strCmd + ", option " + f.option + ": answers " +
                   std::to_string(f.status) + "\n";
    }
    if (r.isp.empty()) strText += "ISP: no injected status\n";
    strText += "disk " + r.disk + "\n";
    // A cut that has happened outranks an armed one; powercutAt 0 means none is armed.
    if (r.powercut) {
        strText += "power cut: the power has failed (powercut off restores it)\n";
    } else if (r.powercutAt) {
        strText += "power cut armed at disk operation " + std::to_string(r.powercutAt) + " (" +
                   std::to_string(r.diskOperations) + " so far)\n";
    } else {
        strText += "power cut: none armed\n";
    }
    // An empty unreadable text means no path is blocked.
    return strText + (r.unreadable.empty()
                          ? "every file can be read\n"
                          : "files whose path holds '" + r.unreadable + "' cannot be read\n");
}

// The faults in force: a command that changed them only acts, and -q prints nothing for it.
Reply faultReply(const FaultReport& r, bool p_bActed) {
    return p_bActed ? actionOf(r, faultText(r)) : replyOf(r, faultText(r));
}

Reply cmdFail(SimCamera& p_objCamera, const SimArgs& p_vecArgs) {
    // A single word must be "clear". Each injected fault is then set back to status 0, with its
    // option word turned back into a number ("any" into -1) so that failIsp addresses the same
    // entry.
    if (p_vecArgs.size() == 1) {
        if (p_vecArgs[0] != "clear") throw RequestError("usage: fail <cmd> [option] <status>");
        for (const IspFault& f : simops::faults(p_objCamera).isp)
            simops::failIsp(p_objCamera, f.cmd, f.option == "any" ? -1 : optionArg(f.option), 0);
        // The faults are read again after clearing, so the reply shows what remains.
        return faultReply(simops::faults(p_objCamera), true);
    }
    // Two words are the command and the status, with option any; three put the option between
    // them. For example, "fail any get -1" gives command -1, option 1 and status -1.
    int nOption = p_vecArgs.size() == 3 ? optionArg(p_vecArgs[1]) : -1;
    int nStatus = static_cast<int>(simfmt::parseNumber(p_vecArgs.back(), INT_MIN, INT_MAX));
    return faultReply(simops::failIsp(p_objCamera, commandArg(p_vecArgs[0]), nOption, nStatus),
                      true);
}

Reply cmdDisk(SimCamera& p_objCamera, const SimArgs& p_vecArgs) {
    // With no word it only shows the faults. A word is passed as given and is checked by
    // simops::setDisk.
    if (p_vecArgs.empty()) return faultReply(simops::faults(p_objCamera), false);
    return faultReply(simops::setDisk(p_objCamera, p_vecArgs[0]), true);
}

Reply cmdPowerCut(SimCamera& p_objCamera, const SimArgs& p_vecArgs) {
    if (p_vecArgs.empty()) return faultReply(simops::faults(p_objCamera), false);
    if (p_vecArgs[0] == "off") {
        // "off" takes no outcome; it disarms the cut with operation 0 and an empty outcome.
        if (p_vecArgs.size() > 1) throw RequestError("usage: powercut off");
        return faultReply(simops::powerCut(p_objCamera, 0, ""), true);
    }
    // For example, "powercut 3 torn" arms the cut at the third disk operation from now with torn
    // data. Without an outcome word, the empty text is passed.
    int nAt = static_cast<int>(simfmt::parseNumber(p_vecArgs[0], 1, kMaxOperation));
    return faultReply(simops::powerCut(p_objCamera, nAt, p_vecArgs.size() > 1 ? p_vecArgs[1] : ""),
                      true);
}

Reply cmdUnreadable(SimCamera& p_objCamera, const SimArgs& p_vecArgs) {
    if (p_vecArgs.empty()) return faultReply(simops::faults(p_objCamera), false);
    // "off" becomes the empty text, which blocks no path.
    return faultReply(simops::setUnreadable(p_objCamera, p_vecArgs[0] == "off" ? "" : p_vecArgs[0]),
                      true);
}

Reply cmdFaults(SimCamera& p_objCamera, const SimArgs& p_vecArgs) {
    if (p_vecArgs.empty()) return faultReply(simops::faults(p_objCamera), false);
    // Any word but "clear" is a usage error.
    if (p_vecArgs[0] != "clear") throw RequestError("usage: faults [clear]");
    return faultReply(simops::clearFaults(p_objCamera), true);
}

}  // namespace

std::vector<SimCommand> faultCommands() {
    return {
        {"fail", "fail <cmd> [option] <status>", 1, 3,
         "make ISP calls answer a status (0 or fail clear: no longer)",
         "The command is a key (its ISP command is used), a number or any; the option is set, "
         "get, range, correct, exec-status or any.\n  fail brightness set -5\n  fail any get -1\n"
         "  fail clear",
         cmdFail},
        {"disk", "disk [full|ro|ok]", 0, 1, "make the disk full, read-only, or healthy again", "",
         cmdDisk},
        {"powercut", "powercut [<n> [outcome]|off]", 0, 2,
         "cut the power at the n-th disk operation from now",
         "The outcome is what unsynced data becomes: lost (the default), kept, empty or torn. "
         "After the cut every file operation fails until powercut off.\n  powercut 3; flush",
         cmdPowerCut},
        {"unreadable", "unreadable [<path part>|off]", 0, 1,
         "files whose path holds the text cannot be read", "  unreadable sensor1_0.cfg",
         cmdUnreadable},
        {"faults", "faults [clear]", 0, 1, "show every injected fault, or clear them all", "",
         cmdFaults},
    };
}
