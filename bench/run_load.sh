#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Puts 10, 100 and 250 clients in turn on a fresh chat server and prints a table of what the
# server managed: relayed lines per second, latency, missing lines and the server's memory.
#
# usage: bench/run_load.sh [build-dir]     (default: ../build-bench beside bench/)
# The build dir must hold Tarquand and bench/chat_load; this script builds nothing.
# Environment: CLIENT_COUNTS ("10 100 250"), BROWSERS ("0": for each client count, a run for each
# of these numbers of its clients that connect as browsers over a WebSocket on the server's web
# port 8080; counts above the client count are skipped), RATE (5 lines/s per client),
# RUN_SECONDS (20), LOAD_OPTIONS (further chat_load options, e.g. --quick-ack or --timeline).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build-bench}" && pwd)
server_program=$build/Tarquand
load_program=$build/bench/chat_load
client_counts=${CLIENT_COUNTS:-"10 100 250"}
browser_counts=${BROWSERS:-0}
rate=${RATE:-5}
run_seconds=${RUN_SECONDS:-20}
read -r -a load_options <<<"${LOAD_OPTIONS:-}"
port=1024
web_port=8080

for program in "$server_program" "$load_program"; do
    [[ -x $program ]] || { echo "run_load: $program is missing; build first" >&2; exit 2; }
done

logs=$(mktemp -d /tmp/chat_load.XXXXXX)
server_pid=

stop_server() {
    [[ -n $server_pid ]] || return 0
    local pid=$server_pid status=0
    server_pid=
    kill -0 "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null || true; return 0; }
    kill -TERM "$pid" 2>/dev/null || true
    # The server closes its window and exits by itself; it is killed only if it hangs.
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        echo "run_load: server $pid ignored SIGTERM, killing it" >&2
        kill -KILL "$pid" 2>/dev/null || true
    fi
    wait "$pid" 2>/dev/null || status=$?
    [[ $status -eq 0 ]] || echo "run_load: server exited with status $status" >&2
}
trap stop_server EXIT
trap 'exit 130' INT TERM

port_taken() { ss -ltn "sport = :$1" | grep -q LISTEN; }
port_ours() { ss -ltnp "sport = :$1" | grep -q "pid=$server_pid,"; }

# The ports are shared with the test suite: wait for them, never take them from anyone.
wait_for_free_ports() {
    for _ in $(seq 600); do
        port_taken $port || port_taken $web_port || return 0
        sleep 0.5
    done
    echo "run_load: port $port or $web_port stayed in use for 5 minutes" >&2
    return 1
}

start_server() {
    local log=$1
    for _ in $(seq 5); do
        wait_for_free_ports
        QT_QPA_PLATFORM=offscreen "$server_program" >"$log" 2>&1 &
        server_pid=$!
        for _ in $(seq 100); do
            port_ours $port && port_ours $web_port && return 0
            kill -0 "$server_pid" 2>/dev/null || break
            sleep 0.1
        done
        # Someone else took the port first, or the server failed: try again later.
        stop_server
        sleep 2
    done
    echo "run_load: the server did not come to listen on ports $port and $web_port" >&2
    return 1
}

status_kib() { awk -v key="$1:" '$1 == key { print $2 }' "/proc/$server_pid/status"; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$server_pid/stat"; }
field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<"$2"; }

ticks_per_second=$(getconf CLK_TCK)
rows=()
runs=()
for clients in $client_counts; do
    for browsers in $browser_counts; do
        ((browsers > clients)) || runs+=("$clients $browsers")
    done
done
for pair in "${runs[@]}"; do
    read -r clients browsers <<<"$pair"
    run="$clients-$browsers"
    start_server "$logs/server-$run.log"
    # Other work on the machine shares the cores; its load is part of every figure.
    load=$(cut -d' ' -f1 /proc/loadavg)
    echo "== $clients clients ($browsers browsers), $rate lines/s each, $run_seconds s," \
        "load average $load"
    sleep 0.5
    rss_before=$(status_kib VmRSS)
    ticks_before=$(cpu_ticks)
    timeout $((run_seconds + 180)) "$load_program" --clients "$clients" --browsers "$browsers" \
        --rate "$rate" --seconds "$run_seconds" "${load_options[@]}" | tee "$logs/load-$run.log"
    ticks_after=$(cpu_ticks)
    rss_after=$(status_kib VmRSS)
    hwm=$(status_kib VmHWM)
    stop_server
    result=$(grep '^RESULT ' "$logs/load-$run.log")
    cpu=$(awk -v t=$((ticks_after - ticks_before)) -v hz="$ticks_per_second" \
        'BEGIN { printf "%.1f", t / hz }')
    rows+=("$(printf '%7s %5s %9s %9s %9s %8s %8s %8s %8s/%-8s %-8s %6s %6s %7s %7s %7s %6s %6s %5s %17s' \
        "$clients" "$browsers" "$(field sent "$result")" "$(field per_s "$result")" \
        "$(field offered_per_s "$result")" "$(field p50_ms "$result")" \
        "$(field p99_ms "$result")" "$(field missing "$result")" \
        "$(field first_ms "$result")" "$(field last_ms "$result")" "$(field trend "$result")" \
        "$(field glued_pct "$result")" "$(field server_glued_pct "$result")" \
        $((rss_before / 1024)) $((rss_after / 1024)) $((hwm / 1024)) "$cpu" "$(field tool_cpu_s "$result")" "$load" \
        "$(field to_web_p50_ms "$result")/$(field to_web_p99_ms "$result")")")
done

echo
echo "Server: Tarquand (offscreen), $rate lines/s per client for $run_seconds s; logs in $logs"
printf '%7s %5s %9s %9s %9s %8s %8s %8s %17s %-8s %6s %6s %7s %7s %7s %6s %6s %5s %17s\n' \
    clients web sent 'deliv/s' 'offer/s' 'p50 ms' 'p99 ms' missing 'p50 1st/3rd ms' trend \
    'glued%' 'relay%' 'RSS0 MB' 'RSS1 MB' 'HWM MB' 'CPU s' 'tool s' load 'to web p50/p99'
printf '%s\n' "${rows[@]}"
