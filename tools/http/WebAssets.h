// SPDX-License-Identifier: Apache-2.0
// The settings page's files, built into the program (generated from tools/web).
#pragma once

#include <cstddef>

struct WebAsset {
    const char* name;  // the file name, such as "app.js"
    const unsigned char* data;
    size_t size;
};

extern const WebAsset kWebAssets[];
extern const size_t kWebAssetCount;
