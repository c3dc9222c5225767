#!/usr/bin/env bash
# Builds the client and runs it on the bundled sample solution.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/build.sh
exec build/bin/orvel "$@"
