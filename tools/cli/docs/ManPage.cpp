// SPDX-License-Identifier: Apache-2.0
// luxtune-sim(1): the synopsis, options and exit statuses from the usage text, the commands
// from the command table.
#include <sstream>

#include "cli/Commands.h"
#include "cli/Options.h"
#include "cli/docs/Docs.h"
#include "session/Words.h"

namespace simdocs {

namespace {

// Text as roff reads it literally: backslashes escaped, no line read as a request, and in
// commands and options "\-" so that what is copied from the page is a plain hyphen.
std::string roff(const std::string& p_strText, bool p_bCode = false) {
    // Builds the text one character at a time. A backslash becomes roff's "\e" escape so that it
    // prints as a backslash instead of starting an escape sequence; for example, "a\b" becomes
    // "a\eb".
    std::string strOut;
    for (char c : p_strText) {
        if (c == '\\') {
            strOut += "\\e";
        } else if (c == '-' && p_bCode) {
            strOut += "\\-";
        } else {
            strOut += c;
        }
    }
    // roff reads a line that starts with "." or "'" as a request or macro. Putting the zero-width
    // "\&" in front makes it text; only the first character of the whole string is checked.
    if (!strOut.empty() && (strOut[0] == '.' || strOut[0] == '\'')) strOut.insert(0, "\\&");
    return strOut;
}

// Each synopsis line gets a paragraph (.PP) of its own so the lines stay apart. They are passed as
// code so that their hyphens are literal.
void writeSynopsis(std::ostream& p_objOut, const UsageText& p_stUsage) {
    p_objOut << ".SH SYNOPSIS\n";
    for (const std::string& strLine : p_stUsage.vecSynopsis)
        p_objOut << ".PP\n" << roff(strLine, true) << "\n";
}

// Writes four paragraphs in this order: fixed prose, the usage text's own description, the device
// variants joined with ", ", and the prompt's editing features.
void writeDescription(std::ostream& p_objOut, const UsageText& p_stUsage,
                      const DocFacts& p_stFacts) {
    p_objOut << ".SH DESCRIPTION\n"
             << roff(
                    "luxtune-sim runs real sensor controllers of libluxtune against stand-ins of "
                    "the ISP control library, the device framework and the video module, on a "
                    "copy of the sample device tree (by default a temporary working root, "
                    "removed at the end). Its commands read and set keys, switch and save "
                    "schemes, move the clock and the scheduler, drive the lens and inject "
                    "faults; every command also takes --json (its answer as one line of JSON) "
                    "and -q (bare values).")
             << "\n.PP\n"
             << roff(p_stUsage.strDescription) << "\n.PP\n"
             << roff("The device variants: " + simfmt::joined(p_stFacts.vecDevices, ", ") + ".")
             << "\n.PP\n"
             << roff(
                    "On a terminal, the prompt (luxtune-sim -) edits the line (emacs keys, or "
                    "what ~/.editrc says), keeps a history (Up and Down recall, Ctrl-R "
                    "searches) and completes with Tab: command names, key names (short names "
                    "such as brightness, table names such as KEY_BRIGHTNESS) and, after "
                    "\"key=\", the labels of the key's menu.")
             << "\n";
}

// Writes one tagged paragraph (.TP) per option. The tag line has the names in bold (\fB...\fR),
// then the value in italic if the option takes one; the line after it is the option's text. For
// example, names {"-q", "--quiet"} with no value give the tag "\fB\-q\fR, \fB\-\-quiet\fR".
void writeOptions(std::ostream& p_objOut, const UsageText& p_stUsage) {
    p_objOut << ".SH OPTIONS\n";
    for (const UsageOption& stOption : p_stUsage.vecOptions) {
        p_objOut << ".TP\n";
        // The "i ? ", " : """ test puts the separator before every name except the first.
        for (size_t i = 0; i < stOption.vecNames.size(); ++i)
            p_objOut << (i ? ", " : "") << "\\fB" << roff(stOption.vecNames[i], true) << "\\fR";
        if (!stOption.strValue.empty()) p_objOut << " \\fI" << roff(stOption.strValue) << "\\fR";
        p_objOut << "\n" << roff(stOption.strText) << "\n";
    }
}

// A command's help: its prose, then its examples (the lines indented by two blanks).
void writeHelp(std::ostream& p_objOut, const std::string& p_strHelp) {
    // Reads the help line by line. bExamples says whether the previous line was an example, so the
    // fill mode is switched only where prose and examples meet.
    std::istringstream objLines(p_strHelp);
    std::string strLine;
    bool bExamples = false;
    while (std::getline(objLines, strLine)) {
        bool bExample = strLine.rfind("  ", 0) == 0;
        // Entering examples starts an indented paragraph in no-fill mode (.IP, .nf) so their line
        // breaks are kept. Leaving them goes back to fill mode (.fi) and opens a new indented
        // paragraph for the prose.
        if (bExample != bExamples) p_objOut << (bExample ? ".IP\n.nf\n" : ".fi\n.IP\n");
        bExamples = bExample;
        // In no-fill mode the blanks that lead an example indent it below the prose.
        p_objOut << (bExample ? "    " + roff(strLine.substr(2), true) : roff(strLine)) << "\n";
    }
    // If the help ends on an example, no-fill mode would still be on. Turning it off here keeps
    // the next command's entry filled.
    if (bExamples) p_objOut << ".fi\n";
}

void writeCommands(std::ostream& p_objOut) {
    p_objOut << ".SH COMMANDS\n"
             << roff(
                    "Commands are separated by \";\" or by lines; \"#\" starts a comment. Keys "
                    "are named by table name (KEY_BRIGHTNESS), short name (brightness, any "
                    "case) or id.")
             << "\n";
    // Each command becomes a .TP entry: its usage in bold as code, its summary as the body, and,
    // when it has help, that help as an indented paragraph below.
    for (const SimCommand& stCommand : simCommands()) {
        p_objOut << ".TP\n\\fB" << roff(stCommand.szUsage, true) << "\\fR\n"
                 << roff(stCommand.szSummary) << "\n";
        // *szHelp tests the first character, so an empty C string gives no help block. szHelp must
        // not be null.
        if (*stCommand.szHelp) {
            p_objOut << ".IP\n";
            writeHelp(p_objOut, stCommand.szHelp);
        }
    }
}

// Only the exit statuses come from the usage text; the environment, files and see-also sections
// are fixed text. The "\-" inside the file names is written by hand because those strings do not
// pass through roff().
void writeClosing(std::ostream& p_objOut, const UsageText& p_stUsage) {
    p_objOut << ".SH EXIT STATUS\n"
             << roff(p_stUsage.strExitStatus) << "\n"
             << ".SH ENVIRONMENT\n"
             << ".TP\n.B NO_COLOR\n"
             << roff(
                    "When set and not empty, nothing is coloured. Colour is written only to a "
                    "terminal; the library's own colour sequences are left out of its output "
                    "unless that goes to a terminal too.")
             << "\n.TP\n.B LUXTUNE_DEVICE_TREE\n"
             << roff(
                    "The sample device tree to copy (by default the one installed beside the "
                    "program).")
             << "\n.TP\n.B XDG_STATE_HOME\n"
             << roff(
                    "When set, the prompt's history is kept in "
                    "$XDG_STATE_HOME/luxtune-sim/history.")
             << "\n.SH FILES\n.TP\n.I ~/.luxtune\\-sim_history\n"
             << roff("The prompt's history (the last 1000 lines).") << "\n"
             << ".TP\n.I luxtune\\-lib.log\n"
             << roff(
                    "In the working root: the library's own traces, unless --lib-output sends "
                    "them elsewhere.")
             << "\n.SH SEE ALSO\n.BR editrc (5)\n";
}

}  // namespace

std::string manPage(const DocFacts& p_stFacts) {
    // The usage text is parsed once and shared by the sections that draw on it. The order of the
    // write calls below is the order of the sections on the page.
    UsageText stUsage = readUsage(kSimUsage);
    std::ostringstream objOut;
    // .TH takes the title, the section, a date (empty here), the source line with LUXTUNE_VERSION
    // and the manual's name. The title's hyphen is written directly as "\-".
    objOut << ".TH LUXTUNE\\-SIM 1 \"\" \"luxtune " << LUXTUNE_VERSION << "\" \"User Commands\"\n"
           << ".SH NAME\nluxtune\\-sim \\- the simulated camera of libluxtune\n";
    writeSynopsis(objOut, stUsage);
    writeDescription(objOut, stUsage, p_stFacts);
    writeOptions(objOut, stUsage);
    writeCommands(objOut);
    writeClosing(objOut, stUsage);
    return objOut.str();
}

}  // namespace simdocs
