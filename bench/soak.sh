#!/usr/bin/env bash
# Soak: the autopilot plays many runs in one headless release process (a fresh profile).
# Reports the runs, the median survival, the longest frame, and the resident size in the menu at
# the start and after the last run (the game logs both), with the size sampled after the tenth
# run (pools and caches warm) and the peak of the samples after each run; fails when the game
# fails or the resident size grows from the tenth run to the end beyond noise (more than 4 MiB
# and 5 %).
#   RUNS (1000)      runs to play        DT (0.05)   seconds per frame of the manual clock
#   SIZE (320x180)   offscreen size      SEED (1)    the bot's seed
#   GIVE_UP (20)     seconds of a run after which the bot lets go (0: it plays every run out,
#                    which takes many hours for 1,000 runs: it seldom crashes by itself)
#   BIN (build-release/bin/reefdash)     the game to play
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${RUNS:-1000}
DT=${DT:-0.05}
SIZE=${SIZE:-320x180}
SEED=${SEED:-1}
GIVE_UP=${GIVE_UP:-20}
. bench/support/release-game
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
    [ $((seen % 100)) -eq 0 ] && [ -n "$rss" ] && echo "soak: $seen runs, resident $((rss / 1024)) MiB" >&2
  fi
  sleep 0.2
done
status=0
wait "$pid" || status=$?
elapsed=$(($(date +%s) - started))

summary=$(grep -o "Autopilot: [0-9]* runs, median.*" "$log" | tail -1 || true)
grep "\[error\]" "$log" | head -20 >&2 || true
start=$(grep -o "resident size [0-9-]* MiB in the menu\|answers from frame [0-9]*, resident size [0-9-]* MiB" "$log" | head -1 | grep -o "resident size [0-9-]*" | grep -o "[0-9-]*$" || true)
end=$(grep -o "Autopilot: resident size [0-9-]* MiB after" "$log" | tail -1 | grep -o "[0-9-]* MiB" | grep -o "[0-9-]*" || true)
[ -s "$samples" ] || echo "0 0" >"$samples"
peak=$(sort -k2 -n "$samples" | tail -1)
warm=$(awk -v n=10 '$1 >= n {print; exit}' "$samples")
[ -n "$warm" ] || warm=$(tail -1 "$samples")
echo "soak: ${summary:-no summary (the game stopped early)}"
echo "soak: $RUNS runs asked, dt $DT s, $SIZE, seed $SEED, let go after $GIVE_UP s; ${elapsed} s of wall time, exit status $status"
echo "soak: resident size in the menu at the start ${start:-?} MiB, after run ${warm% *} $((${warm#* } / 1024)) MiB, after the last run ${end:-?} MiB, peak $((${peak#* } / 1024)) MiB (after run ${peak% *})"
[ "$status" -eq 0 ] || exit 1
case "$summary" in "Autopilot: $RUNS runs,"*) ;; *) exit 1 ;; esac
if [ -n "$end" ]; then
  base=$((${warm#* } / 1024))
  growth=$((end - base))
  if [ "$growth" -gt 4 ] && [ $((growth * 20)) -gt "$base" ]; then
    echo "soak: the resident size grew by $growth MiB" >&2
    exit 1
  fi
fi
# The session kept its last and best runs beside the profile: each verifies to its claim.
for kept in "$work"/reefdash/replays/last.rdr "$work"/reefdash/replays/best.rdr; do
  [ -f "$kept" ] || continue
  verdict=$("$bin" --verify "$kept" 2>/dev/null || true)
  echo "soak: $(basename "$kept"): $verdict"
  case "$verdict" in *'"verdict":"matches"'*) ;; *) exit 1 ;; esac
done
