// SPDX-License-Identifier: Apache-2.0
// The bash completion of luxtune-sim: options and their values, program modes and command
// names, key names for the commands that take keys, command and topic names after help, device
// names, and the words a command's usage lists for its first argument (switching on|off).
#include <sstream>

#include "SensorKeys.h"
#include "cli/Commands.h"
#include "cli/Completion.h"
#include "cli/Options.h"
#include "cli/docs/Docs.h"
#include "ops/KeyNames.h"
#include "session/Words.h"

namespace simdocs {

namespace {

// The script itself: the word lists come first, as shell variables.
constexpr const char* kCompletionBody = R"SH(
# The command the word belongs to is the first word after the options, or after a ";".
_luxtune_sim() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    [[ $prev == = ]] && ((COMP_CWORD > 1)) && prev=${COMP_WORDS[COMP_CWORD - 2]}
    if [[ " $_luxtune_sim_valued " == *" $prev "* ]]; then
        case $prev in
            --device) COMPREPLY=($(compgen -W "$_luxtune_sim_devices" -- "$cur")) ;;
            --root) COMPREPLY=($(compgen -d -- "$cur")) ;;
            --lib-output) COMPREPLY=($(compgen -W "stderr null stdout" -- "$cur") $(compgen -f -- "$cur")) ;;
            -c) COMPREPLY=() ;;
            *) COMPREPLY=($(compgen -f -- "$cur")) ;;
        esac
        return
    fi
    local i word command= skip=
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ -n $skip ]]; then
            [[ $word == = ]] || skip=
            continue
        fi
        if [[ $word == *";"* ]]; then
            command=
        elif [[ -z $command && " $_luxtune_sim_valued " == *" $word "* ]]; then
            skip=1
        elif [[ -z $command && $word != -* ]]; then
            command=$word
        fi
    done
    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "$_luxtune_sim_options" -- "$cur"))
        else
            COMPREPLY=($(compgen -W "$_luxtune_sim_commands $_luxtune_sim_modes" -- "$cur"))
        fi
        return
    fi
    if [[ $command == passwd && $cur == -* ]]; then
        COMPREPLY=($(compgen -W "--onvif" -- "$cur"))
    elif [[ $command == passwd ]]; then
        COMPREPLY=($(compgen -f -- "$cur"))
    elif [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "--json -q --quiet" -- "$cur"))
    elif [[ $command == help ]]; then
        COMPREPLY=($(compgen -W "$_luxtune_sim_commands $_luxtune_sim_topics" -- "$cur"))
    elif [[ $command == device ]]; then
        COMPREPLY=($(compgen -W "$_luxtune_sim_devices" -- "$cur"))
    elif [[ " $_luxtune_sim_key_commands " == *" $command "* ]]; then
        # Several keys in one word: brightness,con
        local before=
        [[ $cur == *,* ]] && before=${cur%,*},
        COMPREPLY=($(compgen -P "$before" -W "$_luxtune_sim_keys" -- "${cur##*,}"))
    else
        COMPREPLY=($(compgen -W "$(_luxtune_sim_choices "$command")" -- "$cur"))
    fi
}
complete -F _luxtune_sim luxtune-sim
)SH";

// The words for a single-quoted shell list: any word that could break out of it is left out.
std::string words(const std::vector<std::string>& p_vecWords) {
    // Each word is kept only if it consists entirely of the characters below. A word that fails is
    // dropped whole, not escaped. For example, "KEY_WHITE_SWITCH" and "max_shutter" pass, but a
    // word holding a space or a quote is dropped.
    std::vector<std::string> vecSafe;
    for (const std::string& strWord : p_vecWords) {
        if (strWord.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                      "0123456789_-.") == std::string::npos)
            vecSafe.push_back(strWord);
    }
    return simfmt::joined(vecSafe, " ");
}

}  // namespace

// Builds the script from the program's own usage text, its command table, its help topics, its
// sensor key table and the device names in p_stFacts. The completion therefore follows whatever
// those list.
std::string bashCompletion(const DocFacts& p_stFacts) {
    UsageText stUsage = readUsage(kSimUsage);
    // "-c" starts out in the valued list because the script must skip the word after it. It is
    // also added to the options below, so it completes as an option too.
    std::vector<std::string> vecOptions, vecValued = {"-c"}, vecCommands, vecKeyCommands, vecKeys;
    for (const UsageOption& stOption : stUsage.vecOptions) {
        vecOptions.insert(vecOptions.end(), stOption.vecNames.begin(), stOption.vecNames.end());
        // An option that names a value goes into the valued list, so the script completes that
        // value instead of a command.
        if (!stOption.strValue.empty())
            vecValued.insert(vecValued.end(), stOption.vecNames.begin(), stOption.vecNames.end());
    }
    vecOptions.push_back("-c");
    std::string strChoices;  // the case arms of _luxtune_sim_choices
    // Each command becomes a completable name. Commands whose first argument is a key or keys get
    // key completion. Commands whose first argument is a fixed choice get a case arm listing those
    // words, for example "switching) echo 'on off' ;;" for a choice of on and off.
    for (const SimCommand& stCommand : simCommands()) {
        vecCommands.push_back(stCommand.szName);
        simcomplete::CommandWords stWords =
            simcomplete::describeCommand(stCommand.szName, stCommand.szUsage);
        if (stWords.eArgument == simcomplete::Argument::kKey ||
            stWords.eArgument == simcomplete::Argument::kKeys)
            vecKeyCommands.push_back(stCommand.szName);
        if (stWords.eArgument == simcomplete::Argument::kChoice)
            strChoices += "        " + words({stCommand.szName}) + ") echo '" +
                          words(stWords.vecChoices) + "' ;;\n";
    }
    std::vector<std::string> vecTopics;
    for (const HelpTopic& stTopic : helpTopics())
        vecTopics.push_back(stTopic.szName);
    // Short names come first, then the table's full names, so both forms of each key complete. An
    // example is max_shutter beside its KEY_ name.
    for (u32 i = 0; i < getSensorKeyCount(); ++i)
        vecKeys.push_back(simkeys::shortName(*getSensorKeyInfo(i)));
    for (u32 i = 0; i < getSensorKeyCount(); ++i)
        vecKeys.push_back(getSensorKeyInfo(i)->szName);
    std::ostringstream objOut;
    // The variables are written before kCompletionBody because the function reads them when it
    // runs. Their single quotes are what words() guards.
    objOut << "# bash completion for luxtune-sim, written by luxtune-sim --bash-completion\n"
           << "_luxtune_sim_options='" << words(vecOptions) << "'\n"
           << "_luxtune_sim_valued='" << words(vecValued) << "'\n"
           << "_luxtune_sim_modes='" << words(stUsage.vecModes) << "'\n"
           << "_luxtune_sim_commands='" << words(vecCommands) << "'\n"
           << "_luxtune_sim_key_commands='" << words(vecKeyCommands) << "'\n"
           << "_luxtune_sim_devices='" << words(p_stFacts.vecDevices) << "'\n"
           << "_luxtune_sim_keys='" << words(vecKeys) << "'\n"
           << "_luxtune_sim_topics='" << words(vecTopics) << "'\n"
           << "# The words a command's first argument is one of.\n"
           << "_luxtune_sim_choices() {\n    case $1 in\n"
           << strChoices << "    esac\n}\n"
           << kCompletionBody;
    return objOut.str();
}

}  // namespace simdocs
