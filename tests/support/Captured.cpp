// SPDX-License-Identifier: Apache-2.0
#include "Captured.h"

#include <cstdio>

namespace {

// GoogleTest captures one stream at a time: an inner capture ends the outer one, keeps its text
// here and starts it again afterwards.
int g_nDepth = 0;
std::string g_strText;

std::string endCapture(size_t p_nStart) {
    g_strText += testing::internal::GetCapturedStdout();
    std::string strMine = g_strText.substr(p_nStart);
    if (--g_nDepth > 0) {
        testing::internal::CaptureStdout();
    } else {
        g_strText.clear();
    }
    return strMine;
}

}  // namespace

std::string captured(const std::function<void()>& p_fn) {
    if (g_nDepth > 0) g_strText += testing::internal::GetCapturedStdout();
    size_t nStart = g_strText.size();
    bool bFailedBefore = testing::Test::HasFailure();
    testing::internal::CaptureStdout();
    ++g_nDepth;
    try {
        p_fn();
    } catch (...) {
        endCapture(nStart);
        throw;
    }
    std::string strText = endCapture(nStart);
    // GoogleTest printed the failure into the capture: show it.
    if (g_nDepth == 0 && !bFailedBefore && testing::Test::HasFailure())
        printf("Output captured around a failed check:\n%s\n", strText.c_str());
    return strText;
}
