#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with ctest.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps
scripts/build build
cd build
ctest --output-on-failure -j "${JOBS:-$(nproc)}" --timeout 600 "$@"
