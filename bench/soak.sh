#!/usr/bin/env bash
# Soak: the autopilot plays many runs in one headless release process (a fresh profile), while
# the process's resident size is sampled after each run. Reports the runs, the median survival,
# the longest frame, and the resident size after the first run and after the last; fails when
# the game fails or the resident size grows beyond noise (more than 4 MiB and 5 %).
#   RUNS (1000)    runs to play        DT (0.05)  seconds per frame of the manual clock
#   SIZE (320x180) offscreen size      SEED (1)   the bot's seed
#   GIVE_UP (45)   seconds of a run after which the bot lets go (0: it plays every run out, which
#                  takes hours for 1,000 runs: the bot outlasts most areas' variety by far)
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${RUNS:-1000}
DT=${DT:-0.05}
SIZE=${SIZE:-320x180}
SEED=${SEED:-1}
GIVE_UP=${GIVE_UP:-45}
bin=build-release/bin/reefdash
if [ ! -x "$bin" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release -j "${JOBS:-4}" --target reefdash
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
log=$work/soak.log
samples=$work/rss
: >"$samples"

started=$(date +%s)
XDG_DATA_HOME=$work "$bin" --headless --autopilot "$RUNS" --dt "$DT" --seed "$SEED" --give-up "$GIVE_UP" \
  --set "window.width=${SIZE%x*}" --set "window.height=${SIZE#*x}" --log-file "$log" >/dev/null 2>&1 &
pid=$!

# After each finished run: the runs so far and the resident size (KiB).
seen=0
while kill -0 "$pid" 2>/dev/null; do
  runs=$(grep -c "Autopilot run " "$log" 2>/dev/null || true)
  if [ "${runs:-0}" -gt "$seen" ]; then
    rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
    [ -n "$rss" ] && echo "$runs $rss" >>"$samples"
    seen=$runs
    if [ $((seen % 50)) -eq 0 ]; then echo "soak: $seen runs, resident $((rss / 1024)) MiB" >&2; fi
  fi
  sleep 0.2
done
status=0
wait "$pid" || status=$?
elapsed=$(( $(date +%s) - started ))

summary=$(grep -o "Autopilot: .*" "$log" | tail -1 || true)
grep -E "\[error\]" "$log" | head -20 >&2 || true
first=$(head -1 "$samples")
last=$(tail -1 "$samples")
peak=$(sort -k2 -n "$samples" | tail -1)
echo "soak: ${summary:-no summary (the game stopped early)}"
echo "soak: $RUNS runs asked, dt $DT s, ${SIZE}, seed $SEED, let go after ${GIVE_UP} s, ${elapsed} s of wall time, exit status $status"
echo "soak: resident after run ${first% *}: $(( ${first#* } / 1024 )) MiB; after run ${last% *}: $(( ${last#* } / 1024 )) MiB; peak $(( ${peak#* } / 1024 )) MiB (after run ${peak% *})"
[ "$status" -eq 0 ] || exit 1
case "$summary" in "Autopilot: $RUNS runs,"*) ;; *) exit 1 ;; esac
growth=$(( ${last#* } - ${first#* } ))
if [ "$growth" -gt 4096 ] && [ "$growth" -gt $(( ${first#* } / 20 )) ]; then
  echo "soak: the resident size grew by $((growth / 1024)) MiB" >&2
  exit 1
fi
