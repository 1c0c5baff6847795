#!/usr/bin/env bash
# Load runs of reefdash-rankd over loopback with wrk, the server and the load generator pinned to
# different cores (taskset). Against a SQLite store of 10^6 players: "101" only, the mixed run
# (90 % "101", 10 % signed "100"), and "101" while 300 slow and 2,000 idle connections are held;
# the pressure runs, where one client from an address of its own posts "101" one after the other
# while 64 connections flood /healthz, while 10,400 idle connections from 52 addresses are held,
# while 300 idle connections are held from the client's own address (a NAT), and while one
# address reconnects in a loop; the fixed-reply ceiling before and after; the disk's fdatasync
# latency; the log (WAL) size after the mixed run; with redis-server installed, the mixed run on
# Redis and Redis's memory per player. Prints requests/s, p50, p99, the ratios to the ceiling and
# whether the goals were met.
# RANKD_BENCH_SECONDS (default 10), RANKD_BENCH_PLAYERS (default 1000000),
# RANKD_BENCH_CONNECTIONS (default 64) and RANKD_BENCH_REDIS=0 shorten it; RANKD_BENCH_SERVER
# names another server binary to measure (an older build, for a comparison). On a machine shared
# with other work, RANKD_BENCH_SERVER_CPUS and RANKD_BENCH_GEN_CPUS (taskset lists, e.g. 0-3 and
# 4-7) keep the server and the load generator on the cores given.
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=build-release/bin
SERVER=${RANKD_BENCH_SERVER:-$BIN/reefdash-rankd}
SECONDS_PER_RUN=${RANKD_BENCH_SECONDS:-10}
PLAYERS=${RANKD_BENCH_PLAYERS:-1000000}
CONNECTIONS=${RANKD_BENCH_CONNECTIONS:-64}

for tool in wrk curl taskset; do
  command -v "$tool" >/dev/null || { echo "rankd_http: $tool is not installed (scripts/setup)"; exit 1; }
done
for b in reefdash-rankd rankd-benchtool; do
  [ -x "$BIN/$b" ] || { echo "rankd_http: $BIN/$b is missing (build the release preset)"; exit 1; }
done

# The server gets the first cores, the load generator the others. The server picks its own number
# of I/O threads from the cores it may use (leaving the store's writer and checkpoints theirs);
# RANKD_BENCH_THREADS sets it instead.
cores=$(nproc)
if [ "$cores" -ge 8 ]; then server_cores=4; elif [ "$cores" -ge 4 ]; then server_cores=2; else server_cores=1; fi
server_cpus="0-$((server_cores - 1))"
if [ "$cores" -gt "$server_cores" ]; then
  gen_cpus="$server_cores-$((cores - 1))"
  wrk_threads=$((cores - server_cores)); [ "$wrk_threads" -gt 8 ] && wrk_threads=8
  shared=""
else
  gen_cpus="0-$((cores - 1))"; wrk_threads=1
  shared=" (one core: server and generator share it, figures are not comparable)"
fi
if [ -n "${RANKD_BENCH_SERVER_CPUS:-}" ] || [ -n "${RANKD_BENCH_GEN_CPUS:-}" ]; then
  # Cores named by the caller: as many threads as cores listed (a list like 0-3,8 counts 5).
  count_cpus() { taskset -c "$1" nproc; }
  server_cpus=${RANKD_BENCH_SERVER_CPUS:-$server_cpus}
  gen_cpus=${RANKD_BENCH_GEN_CPUS:-$gen_cpus}
  wrk_threads=$(count_cpus "$gen_cpus"); [ "$wrk_threads" -gt 8 ] && wrk_threads=8
  shared=""
fi
thread_args=()
[ -n "${RANKD_BENCH_THREADS:-}" ] && thread_args=(--threads "$RANKD_BENCH_THREADS")
echo "rankd_http: server on cpus $server_cpus, wrk on cpus $gen_cpus ($wrk_threads threads)$shared"

work=$(mktemp -d)
server_pid=""
redis_pid=""
holder_pid=""
load_pid=""
cleanup() {
  for p in "$holder_pid" "$load_pid" "$server_pid" "$redis_pid"; do
    if [ -n "$p" ]; then kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; fi
  done
  rm -rf "$work"
}
trap cleanup EXIT

# Starts the server with the given extra arguments; sets server_pid and port.
start_server() {
  rm -f "$work/port"
  taskset -c "$server_cpus" "$SERVER" --listen 127.0.0.1:0 --port-file "$work/port" \
    "${thread_args[@]}" --rate-per-address 1000000000/1 --rate-per-player 1000000/1 "$@" \
    >"$work/server.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 1 600); do
    if [ -s "$work/port" ] && curl -sf "http://127.0.0.1:$(sed -n 1p "$work/port")/healthz" >/dev/null; then
      port=$(sed -n 1p "$work/port")
      admin_port=$(sed -n 2p "$work/port")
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
rss_kib() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
# One wrk run with the given file of submissions; prints its RESULT line with wrk's CPU use and a
# note when the generator ran out of CPU (then the figure is the generator's, not the server's).
run_wrk() {
  local out cpu
  TIMEFORMAT='%U %S %R'
  { time taskset -c "$gen_cpus" wrk -t "$wrk_threads" -c "$CONNECTIONS" -d "${SECONDS_PER_RUN}s" --latency \
      -s bench/rankd_mixed.lua "http://127.0.0.1:$port/reefDash/reefDash.php" -- \
      "$work/rank.txt" "$1" "$wrk_threads" >"$work/wrk.out"; } 2>"$work/wrk.time"
  out=$(grep '^RESULT' "$work/wrk.out")
  cpu=$(awk -v t="$wrk_threads" '{ printf "%.2f", ($1 + $2) / $3 / t }' "$work/wrk.time")
  if awk -v c="$cpu" 'BEGIN { exit !(c >= 0.9) }'; then
    echo "$out wrk_cpu=$cpu GENERATOR-BOUND"
  else
    echo "$out wrk_cpu=$cpu"
  fi
}
field() { sed -n "s/.* $1=\([0-9.]*\).*/\1/p" <<<"$2"; }
# One legitimate client from address $1 for the length of a run, while the load in the
# background (started by the caller) goes on; prints its PROBE line.
run_probe() {
  taskset -c "$gen_cpus" "$BIN/rankd-benchtool" probe --port "$port" --source "$1" \
    --bodies "$work/rank.txt" --seconds "$SECONDS_PER_RUN"
}
# Runs "$@" in the background on the generator's cores; sets load_pid.
start_load() {
  taskset -c "$gen_cpus" "$@" >"$work/load.out" 2>&1 &
  load_pid=$!
}
stop_load() {
  kill "$load_pid" 2>/dev/null || true; wait "$load_pid" 2>/dev/null || true; load_pid=""
}

echo "rankd_http: populating $PLAYERS players"
"$BIN/rankd-benchtool" populate --store "sqlite:$work/rank.db" --players "$PLAYERS"
"$BIN/rankd-benchtool" bodies --cmd 101 --players "$PLAYERS" --count 100000 --out "$work/rank.txt"
# Enough single-use signed submissions for 10 % of a fast run.
"$BIN/rankd-benchtool" bodies --cmd 100 --count $((SECONDS_PER_RUN * 30000)) --out "$work/submit.txt"
: >"$work/none.txt"
fsync=$("$BIN/rankd-benchtool" fsync --dir "$work" --count 2000)

# The machine may be shared: the ceiling is measured before and after the store runs and averaged.
start_server --ceiling
echo "rankd_http: the server runs $(grep -o '[0-9]* I/O threads' "$work/server.log" | head -1)"
ceiling_before=$(run_wrk "$work/none.txt")
stop_server

start_server --store "sqlite:$work/rank.db"
reads=$(run_wrk "$work/none.txt")
mixed=$(run_wrk "$work/submit.txt")
wal_bytes=$(stat -c %s "$work/rank.db-wal" 2>/dev/null || echo 0)
curl -s "http://127.0.0.1:$admin_port/metrics" >"$work/metrics.txt"
metrics=$(<"$work/metrics.txt" \
  grep -E '^rankd_(requests_total\{cmd="10|players)|duration_seconds_(bucket\{cmd="10[01]",le="(0.001|0.005|0.025|0.1|\+Inf)"|sum\{cmd="10)' || true)

# The mixed run's p99 as the server saw it, from the histogram of replies written (bucket bounds:
# an upper bound): for all requests, and for each command. wrk's own percentiles are corrected for
# the requests a stalled connection did not send (a reply late by S ms counts as about S divided
# by the mean round trip late replies), so a few long stalls weigh far more there.
server_p99=$(awk '
  /^rankd_reply_duration_seconds_bucket\{cmd="10[01]"/ {
    match($0, /cmd="[0-9]+"/); c = substr($0, RSTART + 5, 3)
    match($0, /le="[^"]+"/); le = substr($0, RSTART + 4, RLENGTH - 5)
    n[c, le] = $2; all[le] += $2; if (!(le in seen)) { seen[le] = 1; order[++k] = le }
  }
  function p99(get,   i, total) {
    total = get["+Inf"]
    for (i = 1; i <= k; i++) if (get[order[i]] >= 0.99 * total) return order[i] == "+Inf" ? "over 1 s" : order[i] * 1000 " ms"
  }
  END {
    for (i = 1; i <= k; i++) { a[order[i]] = n["100", order[i]]; b[order[i]] = n["101", order[i]] }
    printf "all <= %s, \"100\" <= %s, \"101\" <= %s", p99(all), p99(a), p99(b)
  }' "$work/metrics.txt")

# "101" while slow and idle connections are held; resident memory against the idle server's.
rss_idle=$(rss_kib "$server_pid")
taskset -c "$gen_cpus" "$BIN/rankd-benchtool" hold --port "$port" --idle 2000 --slow 300 \
  --seconds $((SECONDS_PER_RUN + 4)) >"$work/hold.out" &
holder_pid=$!
sleep 2
rss_held_max=0
( while kill -0 "$holder_pid" 2>/dev/null; do rss_kib "$server_pid"; sleep 0.5; done ) >"$work/rss.txt" &
sampler=$!
held=$(run_wrk "$work/none.txt")
wait "$holder_pid" || true; holder_pid=""
wait "$sampler" || true
rss_held_max=$(sort -n "$work/rss.txt" | tail -1)
hold_line=$(cat "$work/hold.out")

# Pressure: a /healthz flood, idle connections from many addresses and from the client's own,
# and a reconnect loop, each against one client posting "101" from an address of its own.
start_load wrk -t "$wrk_threads" -c 64 -d "$((SECONDS_PER_RUN + 2))s" "http://127.0.0.1:$port/healthz"
sleep 1
probe_health=$(run_probe 127.0.5.1)
stop_load
hold_args=(--port "$port" --slow 0 --seconds $((SECONDS_PER_RUN + 8)))
start_load "$BIN/rankd-benchtool" hold "${hold_args[@]}" --idle 10400 --per-address 200
sleep 5
probe_idle=$(run_probe 127.0.5.2)
stop_load
start_load "$BIN/rankd-benchtool" hold "${hold_args[@]}" --idle 300 --source 127.0.5.3
sleep 2
probe_nat=$(run_probe 127.0.5.3)
stop_load
start_load "$BIN/rankd-benchtool" churn --port "$port" --source 127.0.5.4 --seconds $((SECONDS_PER_RUN + 2))
sleep 1
probe_churn=$(run_probe 127.0.5.5)
stop_load
stop_server

start_server --ceiling
ceiling_after=$(run_wrk "$work/none.txt")
stop_server

redis_line=""
redis_memory=""
if [ "${RANKD_BENCH_REDIS:-1}" = 1 ] && command -v redis-server >/dev/null; then
  mkdir -p "$work/redis"
  for redis_port in $(shuf -i 20000-60000 -n 10); do
    taskset -c "$gen_cpus" redis-server --port "$redis_port" --bind 127.0.0.1 --save "" --appendonly yes \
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
  mem_before=$(redis-cli -p "$redis_port" info memory | sed -n 's/^used_memory:\([0-9]*\).*/\1/p')
  "$BIN/rankd-benchtool" populate --store "redis://127.0.0.1:$redis_port/bench" --players "$PLAYERS"
  mem_after=$(redis-cli -p "$redis_port" info memory | sed -n 's/^used_memory:\([0-9]*\).*/\1/p')
  redis_memory=$(awk -v a="$mem_before" -v b="$mem_after" -v n="$PLAYERS" \
    'BEGIN { printf "%.0f MB for %d players, %.0f bytes per player", (b - a) / 1e6, n, (b - a) / n }')
  "$BIN/rankd-benchtool" bodies --cmd 100 --count $((SECONDS_PER_RUN * 30000)) --out "$work/submit.txt"
  start_server --store "redis://127.0.0.1:$redis_port/bench"
  redis_line=$(run_wrk "$work/submit.txt")
  stop_server
fi

echo "ceiling   (fixed reply, before):       $ceiling_before"
echo "ceiling   (fixed reply, after):        $ceiling_after"
echo "reads     (\"101\" only, SQLite):        $reads"
echo "mixed     (90/10, SQLite):             $mixed"
echo "mixed     server-side reply p99:       $server_p99"
echo "held      (\"101\", slow+idle held):     $held"
echo "holder:   $hold_line"
echo "probe     (\"101\", /healthz flood):    $probe_health"
echo "probe     (\"101\", 10,400 idle held):  $probe_idle"
echo "probe     (\"101\", 300 idle, own NAT): $probe_nat"
echo "probe     (\"101\", reconnect loop):    $probe_churn"
[ -z "$redis_line" ] || echo "mixed     (90/10, Redis AOF always):   $redis_line"
[ -z "$redis_memory" ] || echo "redis memory: $redis_memory"
echo "disk:     $fsync"
echo "$metrics"
awk -v c1="$(field rps "$ceiling_before")" -v c2="$(field rps "$ceiling_after")" \
    -v r="$(field rps "$reads")" -v rp99="$(field p99_us "$reads")" \
    -v m="$(field rps "$mixed")" -v mp99="$(field p99_us "$mixed")" -v mp50="$(field p50_us "$mixed")" \
    -v hp99="$(field p99_us "$held")" -v fp99="$(field p99_us "$fsync")" \
    -v idle="$rss_idle" -v heldmax="$rss_held_max" -v wal="$wal_bytes" \
    -v hh50="$(field p50_us "$probe_health")" -v hh99="$(field p99_us "$probe_health")" \
    -v pf="$(( $(field failed "$probe_idle") + $(field failed "$probe_nat") + $(field failed "$probe_churn") ))" \
    -v pi50="$(field p50_us "$probe_idle")" -v pn50="$(field p50_us "$probe_nat")" \
    -v pc50="$(field p50_us "$probe_churn")" 'BEGIN {
  c = (c1 + c2) / 2
  printf "rankd_http: ceiling %.0f req/s\n", c
  # Each goal with its own verdict: a ratio to the ceiling and a latency bound say different things.
  printf "rankd_http: reads %.0f req/s = %.2f of ceiling (goal >= 0.8: %s), p99 %.2f ms (goal <= 2 ms: %s)\n",
         r, r / c, (r / c >= 0.8 ? "met" : "missed"), rp99 / 1000, (rp99 <= 2000 ? "met" : "missed")
  printf "rankd_http: mixed %.0f req/s = %.2f of ceiling (goal >= 0.6: %s), p50 %.2f ms, p99 %.2f ms; fdatasync p99 %.2f ms (goal p99 <= fdatasync p99 + 2 ms: %s)\n",
         m, m / c, (m / c >= 0.6 ? "met" : "missed"), mp50 / 1000, mp99 / 1000, fp99 / 1000, (mp99 <= fp99 + 2000 ? "met" : "missed")
  printf "rankd_http: held p99 %.2f ms, resident %.1f MB idle, %.1f MB at most while held, +%.1f MB (goal <= 5 ms, <= +64 MB: %s)\n",
         hp99 / 1000, idle / 1024, heldmax / 1024, (heldmax - idle) / 1024,
         (hp99 <= 5000 && (heldmax - idle) <= 65536 ? "met" : "missed")
  printf "rankd_http: /healthz flood: other client p50 %.2f ms, p99 %.2f ms (goal <= 2 ms, <= 10 ms: %s)\n",
         hh50 / 1000, hh99 / 1000, (hh50 <= 2000 && hh99 <= 10000 ? "met" : "missed")
  m50 = pi50; if (pn50 > m50) m50 = pn50; if (pc50 > m50) m50 = pc50
  printf "rankd_http: connection pressure: %d failed, p50 idle %.2f / NAT %.2f / reconnect %.2f ms (goal 0 failed, <= 5 ms: %s)\n",
         pf, pi50 / 1000, pn50 / 1000, pc50 / 1000, (pf == 0 && m50 <= 5000 ? "met" : "missed")
  printf "rankd_http: WAL after the mixed run %.1f MB (goal <= 64 MB: %s)\n", wal / 1048576, (wal <= 67108864 ? "met" : "missed")
}'
