#!/usr/bin/env bash
# Start-up and memory of the release game, with the autopilot's "menu came / answers" line:
#   - window build (under xvfb-run when there is no display): wall time from starting the
#     process to the menu's start button answering, median of TRIES;
#   - headless at 60 frames a second: frames from the first to the menu (Prepare) and to the
#     start button answering (the logo's 1.3 s overlaps the loading);
#   - headless: resident size once the menu answers and after RUNS runs (let go after 20 s).
set -euo pipefail
cd "$(dirname "$0")/.."
TRIES=${TRIES:-5}
RUNS=${RUNS:-100}
bin=build-release/bin/reefdash
if [ ! -x "$bin" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release -j "${JOBS:-4}" --target reefdash
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ready() { grep -o "Autopilot: the menu came at frame .*" "$1" 2>/dev/null | head -1; }
stamp() { grep -m1 "the menu came at frame" "$1" | sed -E 's/^\[([0-9:.]+)\].*/\1/' | awk -F: '{print $1*3600 + $2*60 + $3}'; }

wrap=()
[ -n "${DISPLAY:-}" ] || wrap=(xvfb-run -a)
times=()
for i in $(seq "$TRIES"); do
  log=$work/window$i.log
  t0=$(date +%s.%N | awk '{printf "%.3f", ($1 % 86400)}')
  XDG_DATA_HOME=$work/w$i "${wrap[@]}" "$bin" --autopilot 1 --give-up 1 --log-file "$log" >/dev/null 2>&1 || true
  t1=$(stamp "$log")
  times+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.3f", b - a}')")
done
median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}')
echo "startup: window, process start to the menu answering: median ${median} s of ${TRIES} (${times[*]})"

log=$work/headless.log
XDG_DATA_HOME=$work/h "$bin" --headless --autopilot 1 --give-up 1 --log-file "$log" >/dev/null 2>&1
echo "startup: headless at 1/60 s a frame: $(ready "$log")"

log=$work/memory.log
XDG_DATA_HOME=$work/m "$bin" --headless --autopilot "$RUNS" --give-up 20 --dt 0.05 --set window.width=320 \
  --set window.height=180 --log-file "$log" >/dev/null 2>&1 &
pid=$!
rss() { awk '/^VmRSS/ {print int($2 / 1024)}' "/proc/$pid/status" 2>/dev/null || true; }
menu="" last=""
while kill -0 "$pid" 2>/dev/null; do
  [ -z "$menu" ] && [ -n "$(ready "$log")" ] && menu=$(rss)
  [ "$(grep -c "Autopilot run " "$log" 2>/dev/null || true)" -ge "$RUNS" ] && last=${last:-$(rss)}
  sleep 0.1
done
wait "$pid"
echo "startup: resident in the menu ${menu:-?} MiB, after ${RUNS} runs ${last:-?} MiB ($(grep -o "Autopilot: [0-9]* runs.*" "$log"))"
