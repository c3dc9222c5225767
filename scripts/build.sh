#!/usr/bin/env bash
# Configures (once) and builds the project into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
source scripts/ccache-env.sh
if [[ ! -f build/build.ninja ]]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${OV_BUILD_TYPE:-Debug}" \
        -DOV_LINE_TABLES_ONLY="${OV_LINE_TABLES_ONLY:-OFF}" \
        -DOV_PRECOMPILED_HEADERS="${OV_PRECOMPILED_HEADERS:-OFF}" "${ov_launcher[@]}"
fi
cmake --build build "$@"
