// SPDX-License-Identifier: Apache-2.0
// What the operations of the simulated camera answer: plain records, each convertible to JSON,
// that a front end renders as text for people or hands over as JSON.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "SensorDef.h"
#include "session/Style.h"

// ---- keys and their permitted values

// What a key permits: "range" (min to max), "menu" (the entries) or nothing known ("").
struct Limits {
    std::string kind;
    int min = 0;
    int max = 0;
    std::vector<MenuEntry> entries;
    std::string source;  // "style" or "isp"
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Limits, kind, min, max, entries, source)

// What the ISP's profile says of a command: type 0 lists items, type 1 a range.
struct IspRange {
    bool listed = false;
    int type = 0;
    int defaultValue = 0;
    int min = 0;
    int max = 0;
    std::vector<int> items;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(IspRange, listed, type, defaultValue, min, max, items)

struct KeyRow {
    u32 id = 0;
    std::string name;
    std::string shortName;
    u32 command = 0;
    std::string handler;
    std::vector<std::string> traits;
    std::string type;  // range, menu, hidden, action, stored or value
    std::string label;
    Limits limits;
    int step = 0;  // a range's step (0: none, as for menus)
    // What the key is beside its values: action, cache-only, hidden and its traits, in words
    // without blanks (day-night-shared, range-query, ...).
    std::vector<std::string> flags;
    IspRange isp;
    Json factory;  // the factory scheme's value, or null
    Json schemes;  // each user scheme's value (null where it lacks the key), or null
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(KeyRow, id, name, shortName, command, handler, traits, type,
                                   label, limits, step, flags, isp, factory, schemes)

struct KeyListing {
    int channel = 0;
    bool running = false;
    int current = -1;
    u32 userSchemes = 0;
    std::vector<KeyRow> keys;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(KeyListing, channel, running, current, userSchemes, keys)

struct KeyValue {
    u32 key = 0;
    std::string name;
    int value = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(KeyValue, key, name, value)

struct KeyReading {
    u32 key = 0;
    std::string name;
    int value = 0;
    bool ok = false;
    Json label;  // the menu entry's label for the value, or null
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(KeyReading, key, name, value, ok, label)

struct GetReport {
    int channel = 0;
    int scheme = -1;
    std::vector<KeyReading> keys;
    std::vector<std::string> warnings;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(GetReport, channel, scheme, keys, warnings)

struct SetResult {
    u32 key = 0;
    std::string name;
    int value = 0;
    u32 command = 0;
    int status = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(SetResult, key, name, value, command, status)

// Keys set one after the other; the first refusal ends the run of them.
struct SetReport {
    int channel = 0;
    bool cache = true;
    std::vector<SetResult> keys;
    std::vector<std::string> warnings;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(SetReport, channel, cache, keys, warnings)

struct RestoreReport {
    u32 key = 0;
    std::string name;
    bool held = false;  // the current scheme holds the key
    int status = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(RestoreReport, key, name, held, status)

// ---- the text protocol and ranges

struct PairTextReport {
    std::string text;
    bool cache = true;
    std::vector<KeyValue> records;  // the groups as the library decodes them
    int status = 0;
    std::string failedKey;  // the key a negative status names
    std::vector<std::string> warnings;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(PairTextReport, text, cache, records, status, failedKey,
                                   warnings)

struct ListTextReport {
    std::string request;
    bool ok = false;
    std::string answer;
    std::vector<KeyValue> values;
    std::vector<std::string> warnings;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(ListTextReport, request, ok, answer, values, warnings)

struct ExportReport {
    std::string text;
    std::vector<KeyValue> values;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(ExportReport, text, values)

struct RangeReport {
    u32 key = 0;  // 0: a command of no key
    std::string name;
    u32 command = 0;
    bool hostQuery = false;     // the host's range query answers for this command
    bool hostAnswered = false;  // and it did
    int hostDefault = 0;
    std::string hostRange;
    IspRange isp;
    Limits style;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(RangeReport, key, name, command, hostQuery, hostAnswered,
                                   hostDefault, hostRange, isp, style)

struct RangeListing {
    std::vector<RangeReport> ranges;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(RangeListing, ranges)

// ---- device and channels

struct DeviceReport {
    std::string name;
    std::string description;
    int type = 0;
    std::string model;
    std::string code;
    int channels = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(DeviceReport, name, description, type, model, code, channels)

struct InitReport {
    int channel = 0;
    bool ok = false;
    int camera = 0;
    int ispChannel = 0;
    bool thermal = false;
    int moduleId = 0;
    std::string detail;
    std::string parameters;
    u32 sensorType = 0;
    size_t factoryKeys = 0;
    u32 userSchemes = 0;
    int scheme = -1;
    int mode = -1;           // the parameter mode: 1 while switching is on
    bool switching = false;  // the scheduler may switch schemes
    size_t ispCalls = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(InitReport, channel, ok, camera, ispChannel, thermal, moduleId,
                                   detail, parameters, sensorType, factoryKeys, userSchemes, scheme,
                                   mode, switching, ispCalls)

struct ChannelState {
    int channel = 0;
    bool running = false;
    int scheme = -1;
    int mode = -1;  // the parameter mode: 1 while switching is on
    bool switching = false;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(ChannelState, channel, running, scheme, mode, switching)

struct StatusReport {
    DeviceReport device;
    std::string root;
    bool persistentRoot = false;
    std::string libraryOutput;
    double msPerSecond = 0;
    std::string clock;
    bool realClock = true;
    int selected = 1;
    std::vector<ChannelState> channels;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(StatusReport, device, root, persistentRoot, libraryOutput,
                                   msPerSecond, clock, realClock, selected, channels)

// ---- schemes and the scheduler

struct SchemeReport {
    int channel = 0;
    int before = -1;
    int after = -1;
    bool ok = true;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(SchemeReport, channel, before, after, ok)

// Switching: whether the scheduler may switch schemes (the library's parameter mode, 1 for on).
struct ModeReport {
    int channel = 0;
    int mode = -1;
    bool switching = false;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(ModeReport, channel, mode, switching)

// Selection: how the scheduler chooses a scheme, from KEY_SCHEME_MODE of scheme 0.
struct SelectionReport {
    int channel = 0;
    int schemeMode = 0;     // KEY_SCHEME_MODE as scheme 0 holds it
    std::string selection;  // what the controller follows: "manual", "time", "day/night" or
                            // "time, else day/night"
    bool set = false;       // this command set it
    int status = 0;         // what the set answered
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(SelectionReport, channel, schemeMode, selection, set, status)

// flush's status for a scheme file the disk did not take (a library that does not tell answers
// 0 and leaves the file without the scheme).
constexpr int kFlushFileNotWritten = 508;

struct FlushReport {
    int channel = 0;
    int scheme = -1;
    int status = 0;
    bool hasFile = false;  // a user scheme: the factory scheme has no file
    bool written = false;  // the file holds the scheme now
    std::string file;      // its device path
    std::string cause;     // why the scheme was not saved, in a few words ("" when it was)
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(FlushReport, channel, scheme, status, hasFile, written, file,
                                   cause)

struct ReloadReport {
    int channel = 0;
    int scheme = -1;
    bool ok = false;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(ReloadReport, channel, scheme, ok)

struct SchemeTable {
    int channel = 0;
    u32 scheme = 0;
    bool factory = false;
    std::vector<KeyValue> values;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(SchemeTable, channel, scheme, factory, values)

// A user scheme's time window, read by position as the scheduler reads it.
struct WindowState {
    u32 scheme = 0;
    u32 start = 0;  // hour * 100 + minute
    u32 end = 0;
    bool valid = false;     // a window the scheduler can match at all
    bool holdsNow = false;  // the clock lies inside it
    std::string why;        // why it does or does not hold the clock
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(WindowState, scheme, start, end, valid, holdsNow, why)

struct ScheduleReport {
    int channel = 0;
    std::string clock;
    bool realClock = true;
    bool night = false;
    int mode = -1;           // the parameter mode: 0, switching off, the scheduler switches nothing
    bool switching = false;  // mode 1
    int schemeMode = 0;      // KEY_SCHEME_MODE of scheme 0
    std::string selection;   // "manual", "time", "day/night" or "time, else day/night"
    int current = -1;
    int wanted = -1;       // what the rule chooses now (-1: no rule)
    bool pending = false;  // the scheduler will switch on its next pass
    std::string rule;      // which rule chose, in words
    std::vector<WindowState> windows;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(ScheduleReport, channel, clock, realClock, night, mode,
                                   switching, schemeMode, selection, current, wanted, pending, rule,
                                   windows)

struct ClockReport {
    std::string time;
    bool real = true;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(ClockReport, time, real)

struct DayNightReport {
    int channel = 0;
    int ispChannel = 0;
    bool night = false;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(DayNightReport, channel, ispChannel, night)

struct SchemeChange {
    int channel = 0;
    int before = -1;
    int after = -1;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(SchemeChange, channel, before, after)

struct RunReport {
    long long seconds = 0;
    std::vector<SchemeChange> channels;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(RunReport, seconds, channels)

struct TickReport {
    long long passes = 0;
    SchemeChange change;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(TickReport, passes, change)

// ---- what the stand-ins received

struct TraceLine {
    int channel = 0;
    int cmd = 0;
    std::string name;  // the key sent with this command, or the ISP's name of it
    u32 key = 0;       // that key's id (0: no key)
    std::string option;
    u32 value = 0;
    std::vector<u32> words;  // a record's words
    int status = 0;
    u32 kept = 0;       // a set: what the ISP kept
    size_t repeat = 1;  // identical calls in a row
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(TraceLine, channel, cmd, name, key, option, value, words, status,
                                   kept, repeat)

struct TraceReport {
    std::vector<TraceLine> calls;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(TraceReport, calls)

// The isp command's answer: the calls logged from a cursor on (the mark, or --since), and the
// cursor past them.
struct TraceListing {
    size_t from = 0;
    size_t next = 0;
    std::vector<TraceLine> calls;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(TraceListing, from, next, calls)

// A followed trace: the calls as they came, for a time or until interrupted.
struct FollowReport {
    double seconds = 0;        // how long it followed (real time)
    bool interrupted = false;  // a signal ended it
    std::vector<TraceLine> calls;
    size_t dropped = 0;  // lines past what one answer holds
    size_t from = 0;     // the cursor it started at: isp --since FROM lists the same calls again
    size_t next = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(FollowReport, seconds, interrupted, calls, dropped, from, next)

// One page of the trace: what was logged at or after a cursor, the cursor past it, and whether
// more was waiting after it.
struct TracePage {
    std::vector<TraceLine> calls;
    size_t next = 0;
    bool more = false;
};

struct OptionUse {
    std::string option;
    size_t calls = 0;
    std::vector<std::string> commands;  // distinct, in the order first seen
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(OptionUse, option, calls, commands)

struct TraceSummary {
    size_t calls = 0;
    std::vector<int> channels;
    std::vector<OptionUse> options;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(TraceSummary, calls, channels, options)

struct Notification {
    int channel = 0;
    int key = 0;
    std::string name;
    int value = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Notification, channel, key, name, value)

struct VideoReport {
    std::vector<Notification> notifications;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(VideoReport, notifications)

struct VideoPage {
    std::vector<Notification> notifications;
    size_t next = 0;
    bool more = false;
};

struct StyleReport {
    int channel = 0;
    std::string text;  // empty when written to a file
    std::string file;
    size_t bytes = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(StyleReport, channel, text, file, bytes)

// ---- direct controls

// A lens move or read, and the position after it.
struct LensReport {
    std::string control;  // zoom or focus
    std::string action;   // "", in, out, far, near, or "to"
    int target = 0;       // "to": the position asked for
    bool ok = false;
    bool sent = false;    // the command reached the ISP
    bool locked = false;  // the lens lock is on (it holds lens commands back)
    int position = 0;
    int ratio = 0;  // zoom: the ratio times 1000
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(LensReport, control, action, target, ok, sent, locked, position,
                                   ratio)

struct IrisReport {
    std::string action;  // "", up, down or "to"
    int target = 0;
    bool ok = false;
    int code = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(IrisReport, action, target, ok, code)

struct ShutterReport {
    std::string action;  // "", up, down or "to"
    int target = 0;
    bool ok = false;
    bool inList = false;
    int index = -1;
    std::vector<int> list;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(ShutterReport, action, target, ok, inList, index, list)

struct LightReport {
    std::string light;  // "" when only shown
    int value = 0;
    bool ok = true;
    int ir = -1;
    int white = -1;
    int type = -1;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(LightReport, light, value, ok, ir, white, type)

struct LightTypeReport {
    int type = 0;
    bool ok = false;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(LightTypeReport, type, ok)

struct LensLockReport {
    bool on = false;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(LensLockReport, on)

struct VersionReport {
    std::string camera;
    bool ok = false;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(VersionReport, camera, ok)

// ---- faults

struct IspFault {
    int cmd = -1;  // -1: any
    std::string name;
    std::string option;
    int status = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(IspFault, cmd, name, option, status)

struct FaultReport {
    std::vector<IspFault> isp;
    std::string disk;        // ok, full or ro
    int powercutAt = 0;      // the disk operation a cut is armed at (0: none)
    bool powercut = false;   // the power has failed
    int diskOperations = 0;  // counted since the cut was armed
    std::string unreadable;  // the path part no file may be read through
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(FaultReport, isp, disk, powercutAt, powercut, diskOperations,
                                   unreadable)
