// SPDX-License-Identifier: Apache-2.0
// The guided run: what a firmware engineer would type to get to know the controller, each step
// introduced by one line and echoed as typed.
#include "cli/Guided.h"

#include <cstdio>
#include <string>

#include "session/Output.h"

namespace {

// Tour carries one flag shared by its steps: once a step ends with the wrong outcome, every later
// say, type and typeFailing does nothing, so the rest of the tour is skipped without further
// output and the final ok() check reports the failure.
class Tour {
  public:
    explicit Tour(SimShell& p_objShell) : m_objShell(p_objShell) {}

    void say(const char* p_szText) {
        // The blank line before each introduction sets it apart from the answer of the command
        // typed before it.
        if (m_bOk) fprintf(simout::answers(), "\n%s\n", p_szText);
    }
    // A step that fails ends the tour; its error has been printed.
    void type(const std::string& p_strCommand) {
        if (m_bOk) m_bOk = m_objShell.execute(p_strCommand) == SimShell::Outcome::kOk;
    }
    // A step shown for its failure: the tour goes on only when it fails as it should.
    void typeFailing(const std::string& p_strCommand, SimShell::Outcome p_eExpected) {
        // Success here means the outcome matches the expected one. If "set brightness=150" were
        // accepted (kOk instead of kFailed), the tour would stop there as a failure.
        if (m_bOk) m_bOk = m_objShell.execute(p_strCommand) == p_eExpected;
    }
    bool ok() const { return m_bOk; }

  private:
    SimShell& m_objShell;
    bool m_bOk = true;
};

// The ISP record is cleared before "init 1" so that "isp summary" shows only what init sent. On a
// dual device, channel 2 is started too, and then channel 1 is selected again so that the later
// steps act on channel 1.
void startChannels(Tour& p_objTour, bool p_bDual) {
    p_objTour.say(
        "init builds the style and the factory values, creates the scheme files, applies "
        "scheme 0 and starts the scheduler thread.");
    p_objTour.type("isp clear");
    p_objTour.type("init 1");
    p_objTour.say("What the ISP received during init:");
    p_objTour.type("isp summary");
    // A single-channel device has nothing more to start.
    if (!p_bDual) return;
    p_objTour.say("A dual-sensor device: channel 2 drives the thermal sensor.");
    p_objTour.type("init 2");
    p_objTour.type("channel 1");
}

void keysAndProtocol(Tour& p_objTour) {
    p_objTour.say(
        "A read is answered from the current scheme. A write goes to the ISP; WDR also tells the "
        "video module before and after. The style gives each key its range or menu.");
    // Both records are cleared so that the "isp" and "video" steps below show only what this get,
    // list and set produced.
    p_objTour.type("isp clear");
    p_objTour.type("video clear");
    p_objTour.type("get brightness");
    p_objTour.type("list wdr_mode");
    p_objTour.type("set wdr_mode=on");
    p_objTour.type("isp");
    p_objTour.type("video");
    p_objTour.say("The host's text protocol: pairs to write, a list to read.");
    p_objTour.type("setp (34,61)(2337,99)");
    p_objTour.type("getp (34,2337)");
    p_objTour.say(
        "The host's range query answers for the shutter limits; for brightness the ISP's own "
        "range is shown, and marked so.");
    p_objTour.type("range max_shutter");
    p_objTour.type("range brightness");
}

void errorAndFault(Tour& p_objTour) {
    p_objTour.say(
        "An error: 150 is outside the brightness range. The check warns, the ISP refuses, and a "
        "script would stop here with exit status 3.");
    // The error is the point of this step, so the tour goes on only when the command reports
    // kFailed.
    p_objTour.typeFailing("set brightness=150", SimShell::Outcome::kFailed);
    p_objTour.say("A fault: a read-only disk makes the save fail.");
    p_objTour.type("disk ro");
    p_objTour.typeFailing("flush", SimShell::Outcome::kFailed);
    // The disk is made writable again so the flush near the end of the tour can succeed.
    p_objTour.type("disk ok");
}

void schemes(Tour& p_objTour) {
    p_objTour.say("Scheme 1 still holds the factory values: switching sends only what differs.");
    // The record is cleared before switching so that "isp" lists only what the switch to scheme 1
    // sent.
    p_objTour.type("isp clear");
    p_objTour.type("scheme 1");
    p_objTour.type("isp");
    p_objTour.type("scheme 0");
    p_objTour.say(
        "Two settings decide how schemes change: switching (on here) lets the scheduler switch "
        "them, and the selection says how it chooses. Selection by day/night (KEY_SCHEME_MODE 2 "
        "in scheme 0) makes scheme 0 the day scheme and scheme 1 the night scheme. The "
        "scheduler reads the state once a simulated second and switches on its own.");
    p_objTour.type("switching");
    p_objTour.type("selection daynight");
    p_objTour.type("isp clear");
    p_objTour.type("daynight night");
    // Thirty simulated seconds give the scheduler many once-a-second reads in which to notice the
    // night state and switch on its own.
    p_objTour.type("run 30");
    p_objTour.type("scheme");
    p_objTour.type("isp");
    p_objTour.type("daynight day");
    p_objTour.type("run 30");
    p_objTour.type("scheme");
}

void timeWindows(Tour& p_objTour) {
    p_objTour.say(
        "Selection by time window (KEY_SCHEME_MODE 1) instead: each scheme's window, read by "
        "position in the scheme. Scheme "
        "1 gets 08:00 to 18:00 and scheme 0 a window that never matches; the others keep 00:00 "
        "to 24:00. The first window that holds the clock wins; schedule tells why.");
    p_objTour.type("set KEY_SCHEME_MODE 0");
    // Scheme 1's window is written while scheme 1 is current. Then scheme 0 is made current again,
    // and its end hour and the selection mode are set in one command.
    p_objTour.type("scheme 1");
    p_objTour.type("set KEY_SCHEME_START_HOUR=8,KEY_SCHEME_END_HOUR=18");
    p_objTour.type("scheme 0");
    // The clock is set one minute before scheme 1's window opens. The tick and schedule at 07:59
    // and again at 08:00 show both sides of that boundary.
    p_objTour.type("clock 07:59");
    p_objTour.type("set KEY_SCHEME_END_HOUR=0,KEY_SCHEME_MODE=1");
    p_objTour.type("tick");
    p_objTour.type("schedule");
    p_objTour.type("clock 08:00");
    p_objTour.type("tick");
    p_objTour.type("schedule");
}

}  // namespace

// Echo is turned on so that each step appears as typed before its answer. If "device" fails, the
// tour returns kExitError at once, before the device is inspected.
int runGuidedTour(SimCamera& p_objCamera, SimShell& p_objShell) {
    p_objShell.setEcho(true);
    Tour objTour(p_objShell);
    objTour.say("The device, as its machine information in the working root describes it.");
    objTour.type("device");
    if (!objTour.ok()) return kExitError;
    // Dual means more than one module, with a thermal sensor on channel 2 and none on channel 1.
    bool bDual = p_objCamera.modules().size() > 1 && p_objCamera.thermalChannel(2) &&
                 !p_objCamera.thermalChannel(1);
    startChannels(objTour, bDual);
    keysAndProtocol(objTour);
    errorAndFault(objTour);
    schemes(objTour);
    timeWindows(objTour);
    objTour.say("flush saves the current scheme to its file; uinit stops the channel.");
    objTour.type("flush");
    objTour.type("uinit 1");
    // Channel 2 was started only on a dual device, so it is stopped only then.
    if (bDual) objTour.type("uinit 2");
    objTour.say(
        "More: luxtune-sim help, luxtune-sim help <command>, luxtune-sim - (commands from "
        "standard input).");
    return objTour.ok() ? kExitOk : kExitError;
}
