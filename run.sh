#!/usr/bin/env bash
# Builds the client and runs it on the bundled sample solution.
# On a desktop (DISPLAY or WAYLAND_DISPLAY set) and without OV_RUN_SCRIPT, it
# opens the sample in a window. Otherwise it runs headless: what the user does
# comes from a run script (OV_RUN_SCRIPT; by default the one that writes a
# picture of the solution's window to build/window.png and then closes the
# window); windows opened and closed are printed (OV_LOG_WINDOWS), and so is
# where the picture went.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/build.sh
if [[ -z "${OV_RUN_SCRIPT:-}" && ( -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ) ]]; then
    exec build/bin/orvel "$@"
fi
[[ -n "${OV_RUN_SCRIPT:-}" ]] || echo "run.sh: no display; running headless with samples/runs/open-and-close.txt"
export OV_LOG_WINDOWS="${OV_LOG_WINDOWS-1}"
export OV_RUN_SCRIPT="${OV_RUN_SCRIPT-$PWD/samples/runs/open-and-close.txt}"
# Web viewers render their pages on a display: without one, an X server of
# the run's own (Xvfb) lends it one; the program itself stays headless.
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]] && command -v xvfb-run >/dev/null; then
    exec xvfb-run -a build/bin/orvel "$@"
fi
exec build/bin/orvel "$@"
