// SPDX-License-Identifier: Apache-2.0
// The tests' captured output: captures inside captures, as a fixture's helper run inside a
// test's own capture makes them.
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "Captured.h"

namespace {

// Each capture returns only what was printed while it ran, and that text is also passed on to
// every enclosing capture, so "c " turns up in all three strings and "a " only in the outer one.
TEST(CapturedOutput, NestedCapturesEachGetTheirOwnTextAndTheOuterOneAll) {
    std::string strInner, strInnermost;
    std::string strOuter = captured([&] {
        printf("a ");
        strInner = captured([&] {
            printf("b ");
            strInnermost = captured([] { printf("c "); });
            printf("d ");
        });
        printf("e\n");
    });
    EXPECT_EQ("c ", strInnermost);
    EXPECT_EQ("b c d ", strInner);
    EXPECT_EQ("a b c d e\n", strOuter);
    EXPECT_EQ("again", captured([] { printf("again"); })) << "no capture is left running";
}

// The throw leaves the innermost capture, which ends and passes "b " outward before EXPECT_THROW
// catches the exception; the next capture then starts clean and holds only its own "c ".
TEST(CapturedOutput, ExceptionEndsTheCaptureItLeaves) {
    std::string strInner;
    std::string strOuter = captured([&] {
        printf("a ");
        EXPECT_THROW(captured([] {
                         printf("b ");
                         throw std::runtime_error("thrown");
                     }),
                     std::runtime_error);
        strInner = captured([] { printf("c "); });
    });
    EXPECT_EQ("c ", strInner);
    EXPECT_EQ("a b c ", strOuter);
}

}  // namespace
