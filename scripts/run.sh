#!/usr/bin/env bash
# Installs what is missing, builds the program, lays out its runtime folder
# (program, Tessaro.ini, data/, docs/, log/) and starts it there.
# The demo database data/Data.fdb and the dictionary data file data/DictPack.xml
# are put in place on the first run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" --target Tessaro
build=${TESSARO_BUILD_DIR:-$root/build}
rt=${TESSARO_RUNTIME_DIR:-$root/runtime}
mkdir -p "$rt/data" "$rt/docs" "$rt/log"
cp -f "$build/app/Tessaro" "$rt/Tessaro"
cp -f "$build/platform/office/helper/tessaro-office" "$rt/tessaro-office"
[ -f "$rt/Tessaro.ini" ] || cp "$root/db/Tessaro.ini" "$rt/Tessaro.ini"
cp -rf "$root/docs/." "$rt/docs/" 2>/dev/null || true
[ -f "$rt/data/DictPack.xml" ] || cp "$root/db/DictPack.xml" "$rt/data/DictPack.xml"
if [ ! -f "$rt/data/Data.fdb" ]; then
  bash "$root/db/create_db.sh" "$rt/data/Data.fdb"
fi
cd "$rt"
exec ./Tessaro
