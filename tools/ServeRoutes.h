// The settings server's JSON API: each route names the operation of the simulated camera it
// runs and how it shares the camera with requests running beside it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "SimCamera.h"
#include "SimResults.h"

namespace webapi {

// Reads and controller changes share the session (the controllers' own locks order them);
// changes of the session itself (channels, device, faults, clock) run alone. A change answers
// with the ISP calls and video notifications made while it ran.
enum class Access { kRead, kChange, kAlone, kAloneChange };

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
    const char* pattern;  // a path, "*" standing for one segment
    Access access;
    Handler handler;

    // Whether the path is this route's; the segments "*" stood for go to p_vecArgs.
    bool matches(const std::string& p_strPath, std::vector<std::string>& p_vecArgs) const;
};

const std::vector<Route>& routes();
// The session as the page first needs it: every channel of the device started.
void startChannels(SimCamera& p_objCamera);

}  // namespace webapi
