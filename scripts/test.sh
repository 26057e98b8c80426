#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh" --tests
bash "$root/scripts/build.sh"
build=${TESSARO_BUILD_DIR:-$root/build}
cd "$build"
ctest --output-on-failure --timeout 600 -j"$(nproc)"
