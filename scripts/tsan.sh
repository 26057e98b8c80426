#!/usr/bin/env bash
# Builds the server-loss tests with the thread sanitizer into build-tsan/ (or
# $TESSARO_TSAN_DIR) and runs them: the database layer's watchdog thread works
# beside the window thread there (a frozen server, a broken-off call, a new
# attachment), so a data race between the two shows up as a sanitizer report and
# a failed run. Not part of CI: a cold build takes long (see README, Limits).
#
#   bash scripts/tsan.sh                 # the default tests below
#   bash scripts/tsan.sh <ctest regex>   # other tests of the same targets
#
# Reports that lie wholly inside the client library or Qt (both built without the
# sanitizer, so it sees their memory only through the calls it intercepts) are
# suppressed in scripts/tsan.supp, each with the reason.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TESSARO_TSAN_DIR:-$root/build-tsan}
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-3}
targets=(platform_db_test_server core_test_ServerLoss passport_test_SectionServerLoss)
regex=${1:-'ServerTest\.|ServerLossTest\.|SectionServerLossTest\.'}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build "$build" --parallel "$jobs" --target "${targets[@]}"

# die_after_fork=0: the tests start the Firebird server and client tools as
# processes of their own (fork and exec at once) after threads have started.
export TSAN_OPTIONS="suppressions=$root/scripts/tsan.supp halt_on_error=0 exitcode=66 die_after_fork=0 ${TSAN_OPTIONS:-}"
cd "$build"
# A sanitizer report makes the test program exit with 66: ctest counts it failed.
QT_QPA_PLATFORM=offscreen ctest -R "$regex" --output-on-failure -j1 --timeout 1200
