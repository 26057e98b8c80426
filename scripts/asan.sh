#!/usr/bin/env bash
# Builds the program and its tests with the address and behaviour sanitizers
# into build-asan/ (or $TESSARO_ASAN_DIR) and runs the whole suite there: a read
# of freed memory (a window whose parts are destroyed in the wrong order), a leak
# that the code under test makes, or undefined behaviour stops the test program
# with a report and the test fails. Not part of CI: a cold build takes long (see
# README).
#
#   bash scripts/asan.sh                 # the whole suite
#   bash scripts/asan.sh <ctest regex>   # some tests only
#
# The office helper is built without the dynamic-type check (see its
# CMakeLists.txt). Leaks that lie wholly inside libraries built without the
# sanitizer are suppressed in scripts/asan.supp, each with the reason.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TESSARO_ASAN_DIR:-$root/build-asan}
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-3}
tests=${CTEST_PARALLEL_LEVEL:-$(nproc)}
regex=${1:-}

sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="$sanitize -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitize" >/dev/null
cmake --build "$build" --parallel "$jobs"

# A report makes the test program exit with 66: ctest counts it failed.
# detect_stack_use_after_return: a signal handler left connected to a local
# object of a returned function is found as such, not as a stray write.
export ASAN_OPTIONS="detect_leaks=1 detect_stack_use_after_return=1 exitcode=66 ${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$root/scripts/asan.supp print_suppressions=0 ${LSAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1 exitcode=66 ${UBSAN_OPTIONS:-}"
cd "$build"
args=(--output-on-failure -j"$tests" --timeout 1200)
[[ -n $regex ]] && args+=(-R "$regex")
QT_QPA_PLATFORM=offscreen ctest "${args[@]}"
