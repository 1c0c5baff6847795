#!/usr/bin/env bash
# What verifying a recorded run costs, on one core of the release game:
#   - the autopilot plays one run of about three minutes at 60 frames a second (it lets go
#     after GIVE_UP seconds) and one of a few seconds, each kept as a replay;
#   - `reefdash --verify` re-runs each (simulation only); the CPU time (user + system) of each,
#     the start-up's share (the short run's), and the long run's CPU seconds per second of play
#     with and without the start-up. Goal: a three-minute run verifies in at most 0.3 s of CPU.
set -euo pipefail
cd "$(dirname "$0")/.."
GIVE_UP=${GIVE_UP:-178}
TRIES=${TRIES:-3}
. bench/support/release-game
key=000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f
record() {  # folder, give-up seconds
  "$bin" --headless --autopilot 1 --seed 3 --give-up "$2" --set prefs.path="$1/prefs.bin" --set prefs.key=$key \
    --set ranking.serverUrl=http://127.0.0.1:9/x --set window.width=320 --set window.height=180 >/dev/null 2>&1
  echo "$1/replays/last.rdr"
}
cpu() {  # replay file → "cpu-seconds run-seconds", the least CPU of TRIES verifications
  local best="" secs="" t out
  for _ in $(seq "$TRIES"); do
    out=$(/usr/bin/time -f "cpu %U %S" -o "$work/time" taskset -c 0 "$bin" --verify "$1" 2>/dev/null) || true
    echo "$out" | grep -q '"verdict":"matches"' || { echo "verify did not match: $out" >&2; exit 1; }
    secs=$(echo "$out" | python3 -c 'import json,sys; print(json.load(sys.stdin)["result"]["seconds"])')
    t=$(awk '/^cpu/ {print $2 + $3}' "$work/time")
    if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN {exit !(a < b)}'; then best=$t; fi
  done
  echo "$best $secs"
}
mkdir -p "$work/long" "$work/short"
long=$(record "$work/long" "$GIVE_UP")
short=$(record "$work/short" 4)
read -r lc ls < <(cpu "$long")
read -r sc ss < <(cpu "$short")
bytes=$(stat -c %s "$long")
awk -v lc="$lc" -v ls="$ls" -v sc="$sc" -v ss="$ss" -v bytes="$bytes" 'BEGIN {
  printf "replay of a %d s run: %d bytes\n", ls, bytes
  printf "verify CPU: %.3f s for the %d s run, %.3f s for a %d s run (mostly start-up)\n", lc, ls, sc, ss
  printf "CPU per second of play: %.4f with start-up, %.4f without\n", lc / ls, (lc - sc) / (ls - ss)
  printf "a 180 s run: %.3f s of CPU with start-up, %.3f s without (goal 0.3 s)\n", lc / ls * 180, (lc - sc) / (ls - ss) * 180
}'
