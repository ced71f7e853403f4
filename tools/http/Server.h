// SPDX-License-Identifier: Apache-2.0
// `luxtune-sim serve`: the settings page the UI style describes, and the JSON API behind it,
// served over HTTP by the simulated camera.
#pragma once

#include <string>
#include <vector>

#include "session/Camera.h"

struct ServeSettings {
    std::string strAddress = "127.0.0.1";  // loopback unless the engineer says otherwise
    int nPort = 8080;                      // 0: any free port
    std::string strUsers;                  // the users file: every request then needs Digest
    std::string strTlsCert;                // PEM files: serve https
    std::string strTlsKey;
    std::string strAccessLog;                // a file, "-" for standard error, "" for none
    std::vector<std::string> vecAllowHosts;  // names the Host header may carry besides addresses
    unsigned nRequestDeadline = 10;          // seconds for a request to arrive whole
    unsigned nIdleTimeout = 5;               // seconds a keep-alive connection may stay silent
};

// The words after "serve". RequestError when they are not understood.
ServeSettings parseServeArgs(const std::vector<std::string>& p_vecArgs);
// Starts every channel, then serves until SIGINT or SIGTERM; the program's exit status (2 when
// the settings cannot be served safely, such as beyond loopback without a users file). The first
// line on the answers is "serving http://ADDR:PORT/" (https with TLS).
int serve(SimCamera& p_objCamera, const ServeSettings& p_stSettings);
