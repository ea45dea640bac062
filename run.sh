#!/usr/bin/env bash
# Installs what is missing, builds, and runs the game: a window where a display exists, otherwise
# the headless offline game playing its demo script. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps
scripts/build build
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/bin/game "$@"
fi
exec build/bin/game --headless --script assets/scripts/demo.json "$@"
