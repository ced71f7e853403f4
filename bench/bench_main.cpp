// SPDX-License-Identifier: Apache-2.0
// The benchmark program: the Google Benchmark table, then each operation's ratio to its floor
// and the memory figures.
#include "BenchSupport.h"

int main(int argc, char** argv) {
    bench::heapFigure();
    bench::allocationFigures();
    return bench::runAll(argc, argv);
}
