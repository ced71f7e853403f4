# SPDX-License-Identifier: Apache-2.0
# Short names for the build configurations of CMakePresets.json and the scripts: `make run` and
# `make test` are the README's two commands (scripts/run.sh, scripts/test.sh), `make asan` and
# `make tsan` run the suite under the sanitizers. Each target installs what is missing first.
JOBS ?= $(shell nproc)
export CMAKE_BUILD_PARALLEL_LEVEL := $(JOBS)
export CTEST_PARALLEL_LEVEL := $(JOBS)

.PHONY: all deps build run test asan tsan fuzz soak powercut bench cross lint docs clean

all: build

deps:
	@sh scripts/install-deps.sh

build: deps
	cmake --preset default
	cmake --build --preset default

run:
	sh scripts/run.sh

test:
	sh scripts/test.sh

asan: deps
	cmake --workflow --preset asan

tsan: deps
	cmake --workflow --preset tsan

# Each fuzz target for FUZZ_SECONDS (clang and its fuzzer runtime are installed when missing).
FUZZ_SECONDS ?= 60
fuzz:
	./scripts/fuzz.sh $(FUZZ_SECONDS)

# The concurrency soak for SOAK_SECONDS, then under ThreadSanitizer and AddressSanitizer, each
# round bounded in time, with a summary (scripts/soak.sh).
SOAK_SECONDS ?= 60
soak:
	./scripts/soak.sh $(SOAK_SECONDS)

# Power cuts at every step of the saves, and the damaged-device cases.
powercut: build
	ctest --preset default -R 'PowerCut|HostileEnv'

# Each operation against the least it could cost (Release build, no-op ISP), the memory figures
# and the stripped sizes. BENCH_ARGS go to Google Benchmark (e.g. --benchmark_min_time=0.01).
BENCH_ARGS ?=
bench: deps
	cmake --workflow --preset bench
	build-bench/bench/luxtune_bench $(BENCH_ARGS)
	./bench/sizes.sh build-bench

# Formatting of every source file and the library's clang-tidy checks.
lint:
	./scripts/lint.sh

# The API reference (Doxygen HTML in build/docs/html); fails on any warning.
docs:
	sh scripts/docs.sh

# Cross-build for AArch64 and run the whole suite under qemu-aarch64.
cross:
	./scripts/cross-test.sh

clean:
	rm -rf build build-asan build-tsan build-fuzz build-bench build-aarch64
