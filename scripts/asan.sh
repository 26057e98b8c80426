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
# intercept_tls_get_addr=0: this runtime (GCC 12) takes the bounds of a
# thread's block of dynamic thread-local storage (that of the embedded database
# engine, a plugin the client library loads) from the 16 bytes before it when
# the block starts 16 bytes into a page; under the sanitizer those bytes are its
# own allocation header ("glibc >=2.19 suspected; tls={0x30000043b
# 0x2800001102}" at verbosity=2). When that thread is alive at exit (the main
# thread always is), the leak check scans the bogus range and dies after every
# test of the program has passed ("DTLS 10 at 0x00000000013a-0x00280000123c",
# then "Tracer caught signal 11 ... LeakSanitizer has encountered a fatal
# error"; google/sanitizers#1322). Where the block lands depends on the heap's
# layout: the same eight database tests failed so on every run under ctest and
# passed when run by hand. Without the guess no test fails so, and no leak
# report comes in the suite from the blocks no longer scanned.
# Every report goes to a file of its own in $build/sanitizer-reports, also those
# of the processes whose status no test reads (the office helper, a program a
# test starts and stops): any report there fails the run, and all are shown.
reports=$build/sanitizer-reports
rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS="detect_leaks=1 detect_stack_use_after_return=1 intercept_tls_get_addr=0 exitcode=66 log_path=$reports/report ${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$root/scripts/asan.supp print_suppressions=0 ${LSAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1 exitcode=66 log_path=$reports/report ${UBSAN_OPTIONS:-}"
cd "$build"
args=(--output-on-failure -j"$tests" --timeout 1200)
[[ -n $regex ]] && args+=(-R "$regex")
status=0
QT_QPA_PLATFORM=offscreen ctest "${args[@]}" || status=$?
shopt -s nullglob
files=("$reports"/report.*)
for f in "${files[@]}"; do
  echo "==== $f"
  cat "$f"
done
if ((${#files[@]})); then
  echo "asan.sh: ${#files[@]} sanitizer report(s) in $reports" >&2
  status=1
fi
exit "$status"
