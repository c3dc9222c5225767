#!/usr/bin/env bash
# Builds the project with AddressSanitizer and UndefinedBehaviorSanitizer in a
# folder of its own (build-asan, or $OV_SANITIZE_DIR) and runs every test there;
# exits non-zero when anything fails. Extra arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
dir="${OV_SANITIZE_DIR:-build-asan}"
jobs=$(nproc 2>/dev/null || echo 2)

# The programs built during the build (the sample's builder) run sanitized too.
# A single allocation above 1 GB is a fault: nothing the program reads may ask for one.
export ASAN_OPTIONS="detect_leaks=1:max_allocation_size_mb=1024:allocator_may_return_null=0"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1"

source scripts/ccache-env.sh
if [[ ! -f "$dir/build.ninja" ]]; then
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOV_SANITIZE=ON \
        -DOV_PRECOMPILED_HEADERS="${OV_PRECOMPILED_HEADERS:-OFF}" "${ov_launcher[@]}"
fi
cmake --build "$dir" -j "$jobs"
ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@"
