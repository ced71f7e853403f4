// SPDX-License-Identifier: Apache-2.0
// The stand-ins and the library's globals as a fresh process has them, for the tests and the
// fuzz targets.
#pragma once

// No ISP state, no pauses, no shell commands seen, a healthy disk, the debug level read again
// from the current root, and no channel or key waiting for the scheduler. The clock is left as
// it is.
void resetStandIns();
