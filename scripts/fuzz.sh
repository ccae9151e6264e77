#!/usr/bin/env bash
# SPDX-FileCopyrightText: the Zelvane authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer programs of fuzz/ with clang, AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs each for FUZZ_SECONDS (default 60) from its seeds in fuzz/<target>/corpus. A broken rule,
# a crash or a sanitizer report fails the run and leaves the input in
# build-fuzz/artifacts/<target>/: once the fault is fixed, keep that input in
# fuzz/<target>/regressions/, which the normal test suite replays (tst_fuzzinputs). What the
# fuzzers find on the way goes to build-fuzz/corpus/<target>, never into the repository.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

seconds=${FUZZ_SECONDS:-60}
jobs=${JOBS:-$(nproc)}
targets=(profilefile datetimetext alarmfiles)

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DZELVANE_FUZZ=ON -DZELVANE_BUILD_TESTS=OFF
cmake --build build-fuzz -j"$jobs" --target "${targets[@]/#/fuzz_}"

# The targets write their files many times a second: into memory where the machine allows it.
scratch=$(mktemp -d /dev/shm/zelvane-fuzz.XXXXXX 2>/dev/null || mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failed=()
for target in "${targets[@]}"; do
    mkdir -p "build-fuzz/corpus/$target" "build-fuzz/artifacts/$target" build-fuzz/logs
    log="build-fuzz/logs/$target.log"
    # New inputs go to the first folder; the seeds and the kept inputs are read only.
    corpora=("build-fuzz/corpus/$target" "fuzz/$target/corpus")
    [ -d "fuzz/$target/regressions" ] && corpora+=("fuzz/$target/regressions")
    # The alarm files take inputs up to 1 MiB, and one that takes over a second is a failure.
    limits=(-timeout=25)
    [ "$target" = alarmfiles ] && limits=(-timeout=1 -max_len=1048576 -len_control=0)
    echo "== fuzz_$target for $seconds s"
    if TMPDIR="$scratch" build-fuzz/fuzz/"fuzz_$target" -max_total_time="$seconds" \
        -dict="fuzz/$target/dict" "${limits[@]}" -artifact_prefix="build-fuzz/artifacts/$target/" \
        -print_final_stats=1 "${corpora[@]}" >"$log" 2>&1; then
        grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)|stat::number_of_executed_units|stat::average_exec_per_sec' \
            "$log" || true
    else
        failed+=("$target")
        tail -n 60 "$log"
        ls -l "build-fuzz/artifacts/$target/"
    fi
done

if [ ${#failed[@]} -ne 0 ]; then
    echo "Fuzzing failed: ${failed[*]}"
    exit 1
fi
echo "Fuzzing found nothing."
