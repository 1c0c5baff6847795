#!/usr/bin/env bash
# The verified ranking with the game's own verifier (rankd_verify_bench on real replays):
#   - RUNS autopilot sessions of the release game, each a profile of its own and a seed of its
#     own, let go of the fish after GIVE_UP seconds; each session's best run is one replay;
#   - the time from each upload's answer until its best is ranked, at 50 uploads a second with
#     four verifier workers running the release game's --verify (p50, p99; goal p99 <= 2 s);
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
echo "recording $RUNS runs ($PARALLEL at once)..."
seq "$RUNS" | xargs -P "$PARALLEL" -I{} bash -c 'play {}'
n=$(ls "$work/replays" | wc -l)
longest=$(ls -S "$work/replays" | head -1)
echo "$n replays, $(du -sk "$work/replays" | cut -f1) KiB; the largest: $(stat -c %s "$work/replays/$longest") bytes"
REEF_BENCH_VERIFIER="$bin" REEF_BENCH_REPLAYS="$work/replays" REEF_BENCH_REPLAY="$work/replays/$longest" \
  "$bench" --benchmark_filter='UploadToRanking|RankWhileVerifying'
