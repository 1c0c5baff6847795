#!/usr/bin/env bash
# Load run of reefdash-rankd over loopback with wrk: a fixed-length mixed run (90 % "101", 10 %
# signed "100") at 64 connections against a SQLite store of 10^6 players, then the same run
# against the server's fixed-reply mode as the ceiling. Prints requests/s, p50, p99 and the ratio.
# RANKD_BENCH_SECONDS (default 10) and RANKD_BENCH_PLAYERS (default 1000000) shorten it;
# RANKD_BENCH_REDIS=1 adds the mixed run against a Redis store (AOF, appendfsync always).
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=build-release/bin
SECONDS_PER_RUN=${RANKD_BENCH_SECONDS:-10}
PLAYERS=${RANKD_BENCH_PLAYERS:-1000000}
CONNECTIONS=64
WRK_THREADS=4

for tool in wrk curl; do
  command -v "$tool" >/dev/null || { echo "rankd_http: $tool is not installed (scripts/setup)"; exit 1; }
done
for b in reefdash-rankd rankd-benchtool; do
  [ -x "$BIN/$b" ] || { echo "rankd_http: $BIN/$b is missing (build the release preset)"; exit 1; }
done

work=$(mktemp -d)
server_pid=""
redis_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  if [ -n "$redis_pid" ]; then kill "$redis_pid" 2>/dev/null || true; wait "$redis_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Starts the server with the given extra arguments; sets server_pid and port.
start_server() {
  rm -f "$work/port"
  "$BIN/reefdash-rankd" --listen 127.0.0.1:0 --port-file "$work/port" --threads 256 \
    --rate-per-address 1000000000/1 --rate-per-player 1000000/1 "$@" >"$work/server.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 1 600); do
    if [ -s "$work/port" ] && curl -sf "http://127.0.0.1:$(cat "$work/port")/healthz" >/dev/null; then
      port=$(cat "$work/port")
      return 0
    fi
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "rankd_http: server did not start"; cat "$work/server.log"; exit 1
}
stop_server() {
  kill "$server_pid"; wait "$server_pid" || true; server_pid=""
}
run_wrk() {
  wrk -t "$WRK_THREADS" -c "$CONNECTIONS" -d "${SECONDS_PER_RUN}s" --latency -s bench/rankd_mixed.lua \
    "http://127.0.0.1:$port/reefDash/reefDash.php" -- "$work/rank.txt" "$1" "$WRK_THREADS" \
    | grep '^RESULT'
}
field() { sed -n "s/.* $1=\([0-9.]*\).*/\1/p" <<<"$2"; }

echo "rankd_http: populating $PLAYERS players"
"$BIN/rankd-benchtool" populate --store "sqlite:$work/rank.db" --players "$PLAYERS"
"$BIN/rankd-benchtool" bodies --cmd 101 --players "$PLAYERS" --count 100000 --out "$work/rank.txt"
# Enough single-use signed submissions for 10 % of a fast run.
"$BIN/rankd-benchtool" bodies --cmd 100 --count $((SECONDS_PER_RUN * 20000)) --out "$work/submit.txt"

: >"$work/none.txt"

# The machine may be shared: the ceiling is measured before and after the store runs and averaged.
start_server --ceiling
ceiling_before=$(run_wrk "$work/submit.txt")
stop_server

start_server --store "sqlite:$work/rank.db"
mixed=$(run_wrk "$work/submit.txt")
metrics=$(curl -s "http://127.0.0.1:$port/metrics" |
  grep -E '^rankd_(requests_total|players)|duration_seconds_bucket.*cmd="10[01]",le="0.00(1|5)"' || true)
# The same server with "101" only: what the durable commits of "100" add to the tail.
readonly_run=$(run_wrk "$work/none.txt")
stop_server

start_server --ceiling
ceiling_after=$(run_wrk "$work/submit.txt")
stop_server

redis_line=""
if [ "${RANKD_BENCH_REDIS:-0}" = 1 ] && command -v redis-server >/dev/null; then
  mkdir -p "$work/redis"
  for redis_port in $(shuf -i 20000-60000 -n 10); do
    redis-server --port "$redis_port" --bind 127.0.0.1 --save "" --appendonly yes \
      --appendfsync always --dir "$work/redis" --daemonize no >"$work/redis.log" 2>&1 &
    redis_pid=$!
    for _ in $(seq 1 50); do
      redis-cli -p "$redis_port" ping >/dev/null 2>&1 && break
      sleep 0.1
    done
    if kill -0 "$redis_pid" 2>/dev/null && redis-cli -p "$redis_port" ping >/dev/null 2>&1; then break; fi
    wait "$redis_pid" 2>/dev/null || true; redis_pid=""
  done
  [ -n "$redis_pid" ] || { echo "rankd_http: redis-server did not start"; exit 1; }
  "$BIN/rankd-benchtool" populate --store "redis://127.0.0.1:$redis_port/bench" --players "$PLAYERS"
  "$BIN/rankd-benchtool" bodies --cmd 100 --count $((SECONDS_PER_RUN * 20000)) --out "$work/submit.txt"
  start_server --store "redis://127.0.0.1:$redis_port/bench"
  redis_line=$(run_wrk "$work/submit.txt")
  stop_server
fi

echo "mixed     (SQLite, $PLAYERS players): $mixed"
[ -z "$redis_line" ] || echo "mixed     (Redis AOF, $PLAYERS players): $redis_line"
echo "read-only (\"101\" only, same store):  $readonly_run"
echo "ceiling   (fixed reply, before):      $ceiling_before"
echo "ceiling   (fixed reply, after):       $ceiling_after"
echo "$metrics"
awk -v m="$(field rps "$mixed")" -v c1="$(field rps "$ceiling_before")" -v c2="$(field rps "$ceiling_after")" \
    -v p50="$(field p50_us "$mixed")" -v p99="$(field p99_us "$mixed")" \
    -v rp99="$(field p99_us "$readonly_run")" 'BEGIN {
  c = (c1 + c2) / 2
  printf "rankd_http: %.0f req/s, p50 %.2f ms, p99 %.2f ms, %.2f of the fixed-reply ceiling (%.0f req/s)\n",
         m, p50 / 1000, p99 / 1000, m / c, c
  printf "rankd_http: read-only p99 %.2f ms\n", rp99 / 1000
  printf "rankd_http: goals >= 0.50 of ceiling: %s, p99 <= 5 ms: %s\n",
         (m / c >= 0.5 ? "met" : "missed"), (p99 <= 5000 ? "met" : "missed")
}'
