#!/usr/bin/env bash
# Builds the client and runs it, headless, on the bundled sample solution. What
# the user does comes from a run script (OV_RUN_SCRIPT; by default the one that
# closes the solution's window after a moment); windows opened and closed are
# printed (OV_LOG_WINDOWS).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/build.sh
export OV_LOG_WINDOWS="${OV_LOG_WINDOWS-1}"
export OV_RUN_SCRIPT="${OV_RUN_SCRIPT-$PWD/samples/runs/open-and-close.txt}"
exec build/bin/orvel "$@"
