// SPDX-License-Identifier: Apache-2.0
// The settings server's JSON API: each route names the operation of the simulated camera it
// runs and how it shares the camera with requests running beside it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ops/Operations.h"
#include "ops/Results.h"
#include "session/Camera.h"

namespace webapi {

// How a request shares the session with the requests running beside it. Reads and changes of
// the controllers share it (the controllers' own locks order them); changes of the session
// itself (channels, device, day/night, faults, clock, tick) have it alone. A route's handler
// gives the whole answer, a change's with the ISP calls and video notifications made while it
// ran (see changeAnswer).
enum class Access {
    kShared,
    kAlone,
    // POST /api/run, which waits while the scheduler threads make their passes: planRun, then
    // startRun sharing the session, then the plan's wait holding nothing (the connection set
    // aside), then finishRun sharing it again, whose answer is the change's. Holding the
    // session through the wait would keep every request that runs alone waiting behind it.
    // Its handler does all three at once, for a caller that can hold the session throughout.
    kRun,
};

struct Call {
    SimCamera& camera;
    int& channels;                  // the device's channel count, kept by the server
    std::vector<std::string> args;  // the path's captures
    const std::string& body;
    const std::multimap<std::string, std::string>& query;
};

using Handler = Json (*)(Call&);

struct Route {
    const char* method;
    const char* pattern;  // a path, "{name}" standing for one segment (as OpenAPI writes it)
    Access access;
    Handler handler;

    // Whether the path is this route's; the segments the names stood for go to p_vecArgs.
    bool matches(const std::string& p_strPath, std::vector<std::string>& p_vecArgs) const;
};

// Every route, in the order they are tried; GET /api lists them.
const std::vector<Route>& routes();

// Where the API's OpenAPI document is served.
constexpr const char* kOpenApiPath = "/api/openapi.json";

// Where the ISP call log and the video notification log stood when a change began.
struct ChangeMark {
    size_t isp = 0;
    size_t video = 0;
};
ChangeMark markChange(SimCamera& p_objCamera);
// {"result", "isp", "ispNext", "ispMore", "video", "videoNext", "videoMore"}: what was logged
// since the mark, at most a page (simops::kTracePage) of each; when more is waiting, the rest
// is read through GET /api/trace from the cursors ispNext and videoNext.
Json changeAnswer(SimCamera& p_objCamera, const ChangeMark& p_stMark, Json p_objResult);

// A run as POST /api/run asks for it: the simulated seconds, and the real seconds to wait
// between startRun and finishRun.
struct RunPlan {
    long long seconds = 0;
    double wait = 0;
};
// The most real time one run request waits: a longer run is sent as several.
constexpr double kMaxRunWait = 10;
// The request's run; HttpError 400 (naming the most seconds accepted) when the body asks for
// none or for one whose wait would pass kMaxRunWait.
RunPlan planRun(Call& p_stCall);
struct RunInProgress {
    RunPlan plan;
    ChangeMark mark;
    simops::RunStart start;
};
// Each with the session shared; finishRun answers as a change does.
RunInProgress startRun(SimCamera& p_objCamera, const RunPlan& p_stPlan);
Json finishRun(SimCamera& p_objCamera, const RunInProgress& p_stRun);

// The session as the page first needs it: every channel of the device started.
void startChannels(SimCamera& p_objCamera);

}  // namespace webapi
