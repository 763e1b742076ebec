#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs each libFuzzer harness for a short, fixed number of inputs from its seed corpus, when
# clang with libFuzzer is there; builds them into the given folder (default build-fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build-fuzz}"
runtime="$(clang++ -print-runtime-dir 2>/dev/null || true)"
if [ ! -f "$runtime/libclang_rt.fuzzer-$(uname -m).a" ]; then
    echo "No clang with libFuzzer: the harnesses run only on their seed corpora (CTest)."
    exit 0
fi
scripts/build-fuzz.sh "$build"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for source in fuzz/fuzz_*.cpp; do
    harness="$(basename "$source" .cpp)"
    mkdir -p "$work/$harness"
    if ! "$build/fuzz/$harness" -runs=20000 -max_total_time=8 -seed=1 -dict="fuzz/$harness.dict" \
        -artifact_prefix="$build/" "$work/$harness" "fuzz/corpus/$harness" >"$work/log" 2>&1; then
        cat "$work/log"
        echo "$harness: finding, kept in $build/ (crash-*, leak-*, timeout-*)" >&2
        exit 1
    fi
    echo "$harness: $(grep -Eo '#[0-9]+[[:space:]]+DONE.*' "$work/log" | tail -1)"
done
