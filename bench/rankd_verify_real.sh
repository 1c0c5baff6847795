#!/usr/bin/env bash
# The verified ranking with the game's own verifier (rankd_verify_bench on real replays):
#   - RUNS autopilot sessions of the release game, each a profile of its own and a seed of its
#     own, let go of the fish after GIVE_UP seconds; each session's best run is one replay;
#     (REPLAYS=DIR takes the replays of DIR instead, KEEP=DIR keeps the recorded ones there);
#   - what one verification of them costs (CPU of the release game's --verify, the median);
#   - the time from each upload's answer until its best is ranked, at 50 uploads a second with
#     WORKERS (4) verifier processes running the release game's --verify (p50, p99; goal p99 <= 2 s);
#   - "101" through the service alone and while four workers verify the longest of those runs
#     without pause (the pool must not take the ranking's time).
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${RUNS:-150}
GIVE_UP=${GIVE_UP:-25}
PARALLEL=${PARALLEL:-4}
. bench/support/release-game
bench=build-release/bin/rankd_verify_bench
if [ ! -x "$bench" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release -j "${JOBS:-4}" --target rankd_verify_bench
fi
key=000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f
WORKERS=${WORKERS:-4}
mkdir -p "$work/replays"
play() {  # session number
  local dir="$work/s$1"
  mkdir -p "$dir"
  "$bin" --headless --autopilot 1 --seed "$((1000 + $1))" --give-up "$GIVE_UP" --set prefs.path="$dir/prefs.bin" \
    --set prefs.key=$key --set ranking.serverUrl=http://127.0.0.1:9/x --set window.width=320 \
    --set window.height=180 >/dev/null 2>&1 || true
  [ -f "$dir/replays/best.rdr" ] && cp "$dir/replays/best.rdr" "$work/replays/$1.rdr"
  rm -rf "$dir"
}
export -f play
export bin work key GIVE_UP
if [ -n "${REPLAYS:-}" ]; then
  cp "$REPLAYS"/*.rdr "$work/replays/"
else
  echo "recording $RUNS runs ($PARALLEL at once)..."
  seq "$RUNS" | xargs -P "$PARALLEL" -I{} bash -c 'play {}'
  if [ -n "${KEEP:-}" ]; then mkdir -p "$KEEP" && cp "$work/replays"/*.rdr "$KEEP/"; fi
fi
n=$(ls "$work/replays" | wc -l)
longest=$(ls -S "$work/replays" | head -1)
echo "$n replays, $(du -sk "$work/replays" | cut -f1) KiB; the largest: $(stat -c %s "$work/replays/$longest") bytes"
for f in $(ls "$work/replays" | head -9); do
  /usr/bin/time -f "%U %S" -o "$work/time" "$bin" --verify "$work/replays/$f" >/dev/null 2>&1 || true
  awk '{print $1 + $2}' "$work/time"
done | sort -n | awk '{a[NR] = $1} END {printf "verify CPU per run: %.3f s (median of %d)\n", a[int((NR + 1) / 2)], NR}'
REEF_BENCH_WORKERS="$WORKERS" REEF_BENCH_VERIFIER="$bin" REEF_BENCH_REPLAYS="$work/replays" REEF_BENCH_REPLAY="$work/replays/$longest" \
  "$bench" --benchmark_filter='UploadToRanking|RankWhileVerifying'
