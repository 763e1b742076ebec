#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A class of 30 chatting (chat_load, 5 lines/s each) while one student streams without pause and
# one address opens 500 slow connections (hostile_class.py): the class's latency on a quiet
# server, with the slow connections alone ("slow") and with the streamer too ("hostile"), each
# against the limit per address switched off (0) and at its default (40). Each run has a fresh server from a folder of its own with its own Chat.ini.
#
# usage: unshare -n sh -c 'ip link set lo up && bench/run_hostile.sh [build-dir]'
# The private network namespace keeps port 1024 to itself. The build dir must hold Tarquand and
# bench/chat_load (default: ../build-bench beside bench/). Environment: RUN_SECONDS (20), RUNS
# (limit_kind words, default "40_quiet 0_slow 40_slow 0_hostile 40_hostile").
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build-bench}" && pwd)
seconds=${RUN_SECONDS:-20}
logs=$(mktemp -d /tmp/chat_hostile.XXXXXX)
server_pid=
hostile_pid=

stop() {
    for pid in $hostile_pid $server_pid; do
        kill -TERM "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    hostile_pid=
    server_pid=
}
trap stop EXIT

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$server_pid/stat"; }
field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<"$2"; }

rows=()
# limit per address, hostile students or not
for run in ${RUNS:-"40_quiet" "0_slow" "40_slow" "0_hostile" "40_hostile"}; do
    run=${run/_/ }
    read -r limit kind <<<"$run"
    folder="$logs/$limit-$kind"
    mkdir -p "$folder"
    cp "$build/Tarquand" "$folder/"
    printf '[Server]\nMaxClientsPerAddress=%s\n' "$limit" >"$folder/Chat.ini"
    (cd "$folder" && QT_QPA_PLATFORM=offscreen exec ./Tarquand >console.log 2>&1) &
    server_pid=$!
    for _ in $(seq 100); do
        ss -ltn 'sport = :1024' | grep -q LISTEN && break
        sleep 0.1
    done
    if [[ $kind != quiet ]]; then
        stream=()
        [[ $kind == hostile ]] || stream=(--no-stream)
        # The class joins while the hostile ones wait; they start a few seconds later.
        python3 "$here/hostile_class.py" --delay 5 --seconds $((seconds + 10)) "${stream[@]}" \
            >"$folder/hostile.log" &
        hostile_pid=$!
        # 500 connects from one address take a while when each one is served and listed.
        for _ in $(seq 1800); do
            grep -q '^connected' "$folder/hostile.log" && break
            sleep 0.1
        done
    fi
    load=$(cut -d' ' -f1 /proc/loadavg)
    ticks_before=$(cpu_ticks)
    # A class that cannot even join in time is a figure too.
    "$build/bench/chat_load" --clients 30 --rate 5 --seconds "$seconds" >"$folder/load.log" 2>&1 ||
        true
    ticks_after=$(cpu_ticks)
    [[ -z $hostile_pid ]] || wait "$hostile_pid"
    hostile_pid=
    stop
    result=$(grep '^RESULT ' "$folder/load.log" || echo " per_s=(class-not-taken-in-time)")
    cpu=$(awk -v t=$((ticks_after - ticks_before)) -v hz="$(getconf CLK_TCK)" \
        'BEGIN { printf "%.1f", t / hz }')
    slow=$(sed -n 's/^slow connections kept \([0-9]*\) of \([0-9]*\), refused with the line \([0-9]*\).*/\1 kept, \3 refused/p' \
        "$folder/hostile.log" 2>/dev/null || true)
    rows+=("$(printf '%5s %-8s %8s %8s %8s %8s %-8s %6s %5s  %s' "$limit" "$kind" \
        "$(field per_s "$result")" "$(field p50_ms "$result")" "$(field p99_ms "$result")" \
        "$(field missing "$result")" "$(field trend "$result")" "$cpu" "$load" "${slow:--}")")
done

echo "A class of 30, 5 lines/s each for $seconds s; logs in $logs"
printf '%5s %-8s %8s %8s %8s %8s %-8s %6s %5s  %s\n' limit run 'deliv/s' 'p50 ms' 'p99 ms' \
    missing trend 'CPU s' load 'slow connections'
printf '%s\n' "${rows[@]}"
