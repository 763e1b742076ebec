#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a fuzzing campaign: each libFuzzer harness in fuzz/ for the given number of seconds
# (default 600), or only the harnesses named, then prints executions and coverage per harness.
# New inputs go to fuzz-work/<harness>/ (not committed); findings to fuzz-work/findings/.
# FUZZ_RUNS=N also stops each harness after N inputs; FUZZ_BUILD_DIR names the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-600}"
shift || true
harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
    harnesses=(fuzz_comma_text fuzz_client_reading fuzz_settings_file fuzz_server_relay
               fuzz_send_queue)
fi
build="${FUZZ_BUILD_DIR:-build-fuzz}"
limits=(-max_total_time="$seconds")
if [ -n "${FUZZ_RUNS:-}" ]; then
    limits+=(-runs="$FUZZ_RUNS")
fi

scripts/install-deps.sh
scripts/build-fuzz.sh "$build"

# Speed over detail: no allocation stacks and a small quarantine. Run a finding again without
# these options for the full report.
export ASAN_OPTIONS="${ASAN_OPTIONS:-malloc_context_size=0:quarantine_size_mb=16}"
mkdir -p fuzz-work/findings
summary=()
for harness in "${harnesses[@]}"; do
    mkdir -p "fuzz-work/$harness"
    log="fuzz-work/$harness.log"
    echo "== $harness for ${seconds}s"
    status=0
    # Without the entropic schedule these harnesses run about twice as many inputs a second.
    nice -n 19 "$build/fuzz/$harness" "${limits[@]}" -print_final_stats=1 \
        -entropic=0 -dict="fuzz/$harness.dict" -artifact_prefix="fuzz-work/findings/$harness-" \
        "fuzz-work/$harness" "fuzz/corpus/$harness" >"$log" 2>&1 || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    coverage=$(grep -Eo 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -1)
    verdict="ok"
    [ "$status" -eq 0 ] || verdict="FINDING (see $log)"
    summary+=("$(printf '%-22s %12s execs %8s exec/s  %-20s %s' "$harness" "${runs:-?}" \
        "${speed:-?}" "${coverage:-?}" "$verdict")")
done

echo
printf '%s\n' "${summary[@]}"
! printf '%s\n' "${summary[@]}" | grep -q FINDING
