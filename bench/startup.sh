#!/usr/bin/env bash
# Start-up and memory of the release game, read from the autopilot's log lines:
#   - window build (under xvfb-run when there is no display): wall time from starting the
#     process to the menu's start button answering, median of TRIES;
#   - headless at 60 frames a second: frames from the first to the menu (Prepare) and to the
#     start button answering (the logo's 1.3 s overlaps the loading);
#   - headless: resident size once the menu answers and after RUNS runs (let go after 20 s).
set -euo pipefail
cd "$(dirname "$0")/.."
TRIES=${TRIES:-5}
RUNS=${RUNS:-100}
. bench/support/release-game
menu() { grep -o "Autopilot: the menu came at frame .*" "$1" | head -1 | sed 's/^Autopilot: //'; }
seconds() { sed -E 's/^\[([0-9:.]+)\].*/\1/' | awk -F: '{printf "%.3f", $1 * 3600 + $2 * 60 + $3}'; }

wrap=()
[ -n "${DISPLAY:-}" ] || wrap=(xvfb-run -a)
times=()
for i in $(seq "$TRIES"); do
  log=$work/window$i.log
  t0=$(date +%H:%M:%S.%N | cut -c1-12 | sed 's/^/[/; s/$/]/' | seconds)
  XDG_DATA_HOME=$work/w$i "${wrap[@]}" "$bin" --autopilot 1 --give-up 1 --log-file "$log" >/dev/null 2>&1 || true
  t1=$(grep -m1 "the menu came at frame" "$log" | seconds)
  times+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.2f", b - a}')")
done
median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}')
echo "startup: window: process start to the menu answering, median ${median} s of ${TRIES} (${times[*]} s)"
echo "startup: window: $(menu "$work/window1.log")"

log=$work/headless.log
XDG_DATA_HOME=$work/h "$bin" --headless --autopilot 1 --give-up 1 --log-file "$log" >/dev/null 2>&1
echo "startup: headless at 1/60 s a frame: $(menu "$log")"

log=$work/memory.log
XDG_DATA_HOME=$work/m "$bin" --headless --autopilot "$RUNS" --give-up 20 --dt 0.05 --set window.width=320 \
  --set window.height=180 --log-file "$log" >/dev/null 2>&1
echo "startup: headless: $(grep -o "Autopilot: resident size .*" "$log" | sed 's/^Autopilot: //') ($(grep -o "Autopilot: [0-9]* runs, median.*" "$log" | sed 's/^Autopilot: //'))"
