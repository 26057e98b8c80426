#!/usr/bin/env bash
# Installs what is missing, builds the program, lays out its runtime folder
# (program, Tessaro.ini, data/, docs/ with the user manual, log/, TemplateReports/;
# scripts/layout.sh)
# and starts it there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" --target Tessaro
rt=${TESSARO_RUNTIME_DIR:-$root/runtime}
bash "$root/scripts/layout.sh"
cd "$rt"
exec ./Tessaro
