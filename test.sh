#!/usr/bin/env bash
# Runs the test suite: installs and builds through setup.sh, then every CTest test
# (services such as MariaDB are started and stopped by CTest fixtures).
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh --no-run
BUILD_DIR=${TV_BUILD_DIR:-build}
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)" --timeout 900
