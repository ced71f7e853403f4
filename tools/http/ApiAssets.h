// SPDX-License-Identifier: Apache-2.0
// The API's own description, built into the program (generated from tools/api): the OpenAPI
// document GET /api/openapi.json answers.
#pragma once

#include "http/WebAssets.h"

extern const WebAsset kApiAssets[];
extern const size_t kApiAssetCount;
