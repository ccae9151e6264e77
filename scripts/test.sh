#!/usr/bin/env bash
# SPDX-FileCopyrightText: the Zelvane authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up a fresh Debian 12 machine, then builds and runs every test: the normal build, once more
# under AddressSanitizer and UndefinedBehaviorSanitizer, and the tests of the program's threads
# (label tsan) under ThreadSanitizer. Any failure or sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=${JOBS:-$(nproc)}
run_suite() {
    local dir=$1 sanitize=$2
    shift 2
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVANE_SANITIZE="$sanitize"
    cmake --build "$dir" -j"$jobs"
    (cd "$dir" && ctest --output-on-failure --timeout 300 "$@")
}

echo "== format"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target check-format

echo "== licence and copyright of every file"
reuse lint

echo "== tests"
run_suite build ""

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
# Not the soak run: AddressSanitizer's quarantine holds freed memory back by design, so resident
# memory grows however the program behaves.
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1} \
UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
    run_suite build-asan "address;undefined" -LE soak

# The threaded timer, the tone queue, the audio output playing to a private sound server, a signal
# while they run, several later starts at once and the D-Bus paths.
echo "== threads under ThreadSanitizer"
TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1} \
    run_suite build-tsan "thread" -L tsan

echo "All tests passed."
