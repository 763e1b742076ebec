#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A class of 30 chatting (chat_load, 5 lines/s each) beside the students who try things
# (hostile_class.py), one fresh server per row, printed side by side: the class alone; beside one
# TCP streamer; beside one browser streamer (WebSocket on the web port); beside five TCP streamers
# from five addresses; beside 500 slow connections from one address, with the limit per address
# off (0) and at its default (40). For each row the class's latency, missing lines and trend, the
# server's CPU, and the streamers' own rate relayed to a reader and whether every byte arrived.
#
# usage: unshare -n sh -c 'ip link set lo up && bench/run_hostile.sh [build-dir]'
# The private network namespace keeps ports 1024 and 8080 to itself. The build dir must hold
# Tarquand and bench/chat_load (default: ../build-bench beside bench/).
# Environment: RUN_SECONDS (20), RUNS (row names, default "alone tcp web five slow0 slow40"),
# SERVER_KEYS (further key=value words for the section [Server] of every row's Chat.ini, e.g.
# MaxBytesPerSecond=65536), FRAME_BYTES (1024: the browser streamer's frame size), STREAM_DRAIN
# (90: seconds the reader waits at most for the streamers' last bytes once they stop; a share
# lets the bytes held in the kernel's buffers in slowly).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build-bench}" && pwd)
seconds=${RUN_SECONDS:-20}
read -r -a server_keys <<<"${SERVER_KEYS:-}"
logs=$(mktemp -d /tmp/chat_hostile.XXXXXX)
server_pid=
hostile_pid=

for program in "$build/Tarquand" "$build/bench/chat_load"; do
    [[ -x $program ]] || { echo "run_hostile: $program is missing; build first" >&2; exit 2; }
done

stop() {
    for pid in $hostile_pid $server_pid; do
        kill -TERM "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    hostile_pid=
    server_pid=
}
trap stop EXIT
trap 'exit 130' INT TERM

listening() { ss -ltn "sport = :$1" | grep -q LISTEN; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$server_pid/stat"; }
field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<"$2"; }

# row name: limit per address, hostile_class.py options
row_options() {
    case $1 in
    alone) echo "40" ;;
    tcp) echo "40 --slow 0 --streamers 1" ;;
    web) echo "40 --slow 0 --streamers 0 --browser-streamers 1" ;;
    five) echo "40 --slow 0 --streamers 5" ;;
    slow0) echo "0 --slow 500 --streamers 0" ;;
    slow40) echo "40 --slow 500 --streamers 0" ;;
    *) echo "run_hostile: unknown row $1" >&2; return 1 ;;
    esac
}

rows=()
for run in ${RUNS:-alone tcp web five slow0 slow40}; do
    read -r limit hostile <<<"$(row_options "$run")"
    read -r -a hostile <<<"${hostile:-}"
    folder="$logs/$run"
    mkdir -p "$folder"
    cp "$build/Tarquand" "$folder/"
    {
        printf '[Server]\nMaxClientsPerAddress=%s\n' "$limit"
        for key in "${server_keys[@]}"; do printf '%s\n' "$key"; done
    } >"$folder/Chat.ini"
    for _ in $(seq 600); do
        listening 1024 || listening 8080 || break
        sleep 0.5
    done
    (cd "$folder" && QT_QPA_PLATFORM=offscreen exec ./Tarquand >console.log 2>&1) &
    server_pid=$!
    for _ in $(seq 100); do
        listening 1024 && listening 8080 && break
        sleep 0.1
    done
    if ((${#hostile[@]})); then
        # The class joins while the hostile ones wait; they start a few seconds later and last
        # the class's whole run.
        python3 "$here/hostile_class.py" --delay 5 --seconds $((seconds + 10)) \
            --drain "${STREAM_DRAIN:-90}" \
            --frame-bytes "${FRAME_BYTES:-1024}" "${hostile[@]}" >"$folder/hostile.log" 2>&1 &
        hostile_pid=$!
        # 500 connects from one address take a while when each one is served and listed.
        for _ in $(seq 1800); do
            grep -qs '^connected' "$folder/hostile.log" && break
            kill -0 "$hostile_pid" 2>/dev/null || break
            sleep 0.1
        done
    fi
    # Other work on the machine shares the two cores; its load is part of every figure.
    load=$(cut -d' ' -f1 /proc/loadavg)
    ticks_before=$(cpu_ticks)
    # A class that cannot even join in time is a figure too.
    timeout $((seconds + 120)) "$build/bench/chat_load" --clients 30 --rate 5 \
        --seconds "$seconds" --timeline >"$folder/load.log" 2>&1 || true
    ticks_after=$(cpu_ticks)
    [[ -z $hostile_pid ]] || wait "$hostile_pid" || true
    hostile_pid=
    stop
    result=$(grep '^RESULT ' "$folder/load.log" || echo " per_s=(class-not-taken-in-time)")
    hostile_result=$(grep '^RESULT ' "$folder/hostile.log" 2>/dev/null || echo " ")
    cpu=$(awk -v t=$((ticks_after - ticks_before)) -v hz="$(getconf CLK_TCK)" \
        'BEGIN { printf "%.1f", t / hz }')
    stream=-
    if [[ $(field streamers "$hostile_result") =~ ^[1-9] ]]; then
        stream="sent $(field sent_kib_s "$hostile_result") relayed $(field relayed_kib_s "$hostile_result")"
        stream+=" in_order=$(field in_order "$hostile_result") complete=$(field complete "$hostile_result")"
        stream+=" dropped=$(field dropped "$hostile_result") late_kib=$(field not_arrived_kib "$hostile_result")"
    fi
    slow=-
    if [[ ${hostile[*]:-} == *"--slow 500"* ]]; then
        slow="$(field slow_kept "$hostile_result") kept, $(field slow_refused "$hostile_result") refused"
    fi
    rows+=("$(printf '%-7s %5s %8s %8s %8s %8s %-8s %6s %5s  %-22s %s' "$run" "$limit" \
        "$(field per_s "$result")" "$(field p50_ms "$result")" "$(field p99_ms "$result")" \
        "$(field missing "$result")" "$(field trend "$result")" "$cpu" "$load" "$slow" "$stream")")
done

echo "A class of 30, 5 lines/s each for $seconds s; [Server] keys: limit ${server_keys[*]:-}"
echo "logs in $logs"
printf '%-7s %5s %8s %8s %8s %8s %-8s %6s %5s  %-22s %s\n' row limit 'deliv/s' 'p50 ms' \
    'p99 ms' missing trend 'CPU s' load 'slow connections' 'streamers KiB/s (each)'
printf '%s\n' "${rows[@]}"
