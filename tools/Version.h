// SPDX-License-Identifier: Apache-2.0
// The version line of --version.
#pragma once

#include <string>

// The program's version and the library's parameter layout version.
std::string simVersionText();
