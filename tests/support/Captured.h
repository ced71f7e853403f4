// SPDX-License-Identifier: Apache-2.0
// What the library prints on standard output, caught for checks with GoogleMock's string
// matchers: EXPECT_THAT(captured([&] { ... }), HasSubstr("~~~Assertion failed.")).
#pragma once

#include <gmock/gmock.h>

#include <functional>
#include <string>

// Runs p_fn and returns what it printed on standard output, which does not reach the terminal.
// A capture inside another one also returns its own text, which the outer one gets as well.
// When a check inside p_fn fails, the text is printed after all, with the failure in it.
std::string captured(const std::function<void()>& p_fn);
