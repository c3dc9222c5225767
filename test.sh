#!/usr/bin/env bash
# Builds the project and runs every test; exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")"
# Before the build, since it reads only the sources: no include or link may climb
# against the order of the libraries, beyond those the baseline still allows.
python3 scripts/include-graph.py --check --baseline scripts/upward-includes.txt
./scripts/build.sh
jobs=$(nproc 2>/dev/null || echo 2)
ctest --test-dir build --output-on-failure -j "$jobs" "$@"
