// SPDX-License-Identifier: Apache-2.0
// A request that cannot be carried out as asked: a word that is not a number, a channel that is
// not running, a key that does not exist. The session and its operations throw it; each front end
// shows its text, the command line as the one-line error, the server in its refusal.
#pragma once

#include <stdexcept>

class RequestError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};
