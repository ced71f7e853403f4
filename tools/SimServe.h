// `luxtune-sim serve`: the settings page the UI style describes, and the JSON API behind it,
// served over HTTP by the simulated camera.
#pragma once

#include <string>
#include <vector>

#include "SimCamera.h"

struct ServeSettings {
    std::string strAddress = "127.0.0.1";  // loopback unless the engineer says otherwise
    int nPort = 8080;                      // 0: any free port
};

// The words after "serve": [--listen ADDR:PORT]. CommandError when they are not understood.
ServeSettings parseServeArgs(const std::vector<std::string>& p_vecArgs);
// Starts every channel, then serves until SIGINT or SIGTERM; the program's exit status. The
// first line on the answers is "serving http://ADDR:PORT/".
int serve(SimCamera& p_objCamera, const ServeSettings& p_stSettings);
