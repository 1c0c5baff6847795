#!/usr/bin/env bash
# Players: how long runs last for three players the autopilot models, each on a fresh profile in
# its own headless release process (run side by side): idle (never steers), a human with a
# 0.25 s reaction and a human with 0.18 s (they steer only from what the picture shows, after
# their reaction time, with a finger's aim and speed). Prints per player the median and the
# 10th / 90th percentiles of the run times, the share of unfair deaths (the obstacle that hit
# was not in sight for the reaction time) and how much of the picture passed obstacles covered,
# then whether the course meets its goals: idle median ≤ 6 s; human 0.25 s median 20–40 s with
# at least one run in ten ≥ 60 s; human 0.18 s median ≥ 60 s; no unfair deaths; two runs open
# the same way (the same area, laid out the same way round) at most one time in five. Then, per
# player, the share of the obstacles' contrast measurements ahead of the fish that reach 3:1, by
# fog mood, with the obstacle that reaches it least in each, and for the human models where
# they died: by time band of the run and by area.
#   RUNS (50)        runs per player     SEED (1)    the autopilot's seed
#   SIZE (640x360)   offscreen size      DT (1/60)   seconds per frame of the manual clock
#   GIVE_UP (600)    seconds of a run after which a player lets go
#   BIN (build-release/bin/reefdash)     the game to play
#   LOGS (none)      a folder that keeps each player's log (LOGS/idle-0.25.log, ...) for reading
# Arguments go to the game (for example --set assets.root=DIR to measure another course).
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${RUNS:-50}
SEED=${SEED:-1}
SIZE=${SIZE:-640x360}
DT=${DT:-0.0166666667}
GIVE_UP=${GIVE_UP:-600}
. bench/support/release-game
players=("idle 0.25" "human 0.25" "human 0.18")
pids=()
for i in "${!players[@]}"; do
  read -r player reaction <<<"${players[$i]}"
  mkdir -p "$work/$i"
  XDG_DATA_HOME=$work/$i "$bin" --headless --autopilot "$RUNS" --dt "$DT" --seed "$SEED" --give-up "$GIVE_UP" \
    --player "$player" --reaction "$reaction" --set "window.width=${SIZE%x*}" --set "window.height=${SIZE#*x}" \
    --log-file "$work/$i/log" "$@" >/dev/null 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
if [ -n "${LOGS:-}" ]; then
  mkdir -p "$LOGS"
  for i in "${!players[@]}"; do
    read -r player reaction <<<"${players[$i]}"
    cp "$work/$i/log" "$LOGS/$player-$reaction.log"
  done
fi

# The run times of a log, one per line.
times() { grep -o "Autopilot run [0-9]*: [0-9]* s" "$1" | awk '{print $4}'; }
# Median, 10th and 90th percentile (nearest rank) of the numbers on stdin.
stats() {
  sort -n | awk '{v[NR] = $1} END {
    if (NR == 0) { print "0 0 0 0"; exit }
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    p10 = int(0.1 * NR + 0.999999); if (p10 < 1) p10 = 1
    p90 = int(0.9 * NR + 0.999999); if (p90 < 1) p90 = 1
    n60 = 0; for (i = 1; i <= NR; ++i) if (v[i] >= 60) ++n60
    print m, v[p10], v[p90], n60 / NR }'
}
printf '%-12s %5s %7s %6s %6s %7s %9s %12s %10s %9s\n' player runs median p10 p90 "≥60 s" unfair "cover mean" "cover max" contrast
declare -A median share60 unfair
for i in "${!players[@]}"; do
  read -r player reaction <<<"${players[$i]}"
  log=$work/$i/log
  name=$player; [ "$player" = human ] && name="human $reaction"
  grep "\[error\]" "$log" | head -5 >&2 || true
  read -r m p10 p90 s60 <<<"$(times "$log" | stats)"
  runs=$(times "$log" | wc -l)
  line=$(grep -o "unfair deaths [0-9]* of [0-9]*; passed obstacles cover [0-9.]* % of the picture on average, [0-9.]* % at most; the fish covered in [0-9]* of [0-9]* frames; the lowest contrast of an obstacle ahead [0-9.]*" "$log" | tail -1 || true)
  read -r bad deaths mean max covered frames contrast <<<"$(echo "$line" | grep -o "[0-9][0-9.]*" | tr '\n' ' ')"
  printf '%-12s %5s %7s %6s %6s %6.0f%% %4s/%-4s %11s%% %9s%% %7s:1  fish covered in %s of %s frames\n' \
    "$name" "$runs" "$m" "$p10" "$p90" "$(awk -v s="$s60" 'BEGIN {print 100 * s}')" "${bad:-?}" "${deaths:-?}" \
    "${mean:-?}" "${max:-?}" "${contrast:-?}" "${covered:-?}" "${frames:-?}"
  median[$name]=$m
  share60[$name]=$s60
  unfair[$name]=${bad:-1}
done

# How often two runs open the same way: of all pairs of runs, the share that opened with the same
# area laid out the same way (five areas, each as laid out or mirrored, picked uniformly make it
# 0.10; 50 runs measure it to about ±0.03).
alike() { { grep -o "Autopilot opening [0-9]*: .*" "$1" || true; } | sed 's/^[^:]*: //' | sort | uniq -c |
  awk '{n += $1; a += $1 * ($1 - 1)} END {print (n > 1 ? a / (n * (n - 1)) : 0)}'; }
declare -A openAlike
for i in "${!players[@]}"; do
  read -r player reaction <<<"${players[$i]}"
  name=$player; [ "$player" = human ] && name="human $reaction"
  openAlike[$name]=$(alike "$work/$i/log")
  hidden=$(grep -o "an obstacle at the fish's depth hidden by the fish in [0-9]* frames" "$work/$i/log" | tail -1 | grep -o "[0-9]*" || true)
  printf '%-12s an obstacle at its depth hidden by the fish in %s frames\n' "$name" "${hidden:-?}"
  printf '%-12s two runs open alike %.0f %% of the time; contrast ≥ 3:1 ahead: %s\n' "$name" \
    "$(awk -v a="${openAlike[$name]}" 'BEGIN {print 100 * a}')" \
    "$(grep -o "Autopilot contrast of the obstacles ahead by fog mood: .*" "$work/$i/log" | tail -1 | sed 's/.*fog mood: //')"
done

# Where the human models die: by time band of the run and by area, most deaths first (how the
# danger grows as the pool does).
for i in "${!players[@]}"; do
  read -r player reaction <<<"${players[$i]}"
  [ "$player" = human ] || continue
  deaths=$({ grep -o "Autopilot death [0-9]*: .* of [A-Za-z0-9_]* (.* at [0-9]* s" "$work/$i/log" || true; })
  printf '%-12s deaths by time band: %s\n' "human $reaction" "$(echo "$deaths" | awk 'NF {
      t = $NF + 0; if ($NF == "s") t = $(NF - 1) + 0
      b = t < 30 ? 1 : t < 60 ? 2 : t < 90 ? 3 : 4; ++n[b] }
    END { printf "0–30 s %d, 30–60 s %d, 60–90 s %d, 90+ s %d", n[1], n[2], n[3], n[4] }')"
  printf '%-12s deaths by area: %s\n' "human $reaction" "$(echo "$deaths" | sed -n 's/.* of \([A-Za-z0-9_]*\) (.*/\1/p' |
    sort | uniq -c | sort -k1,1nr -k2 | awk '{printf "%s%s %d", (NR > 1 ? ", " : ""), $2, $1}')"
done

goal() { if awk "BEGIN {exit !($2)}"; then echo "goal met:    $1"; else echo "goal missed: $1"; fi; }
goal "idle median ≤ 6 s (${median[idle]} s)" "${median[idle]} <= 6"
goal "human 0.25 s median 20–40 s (${median[human 0.25]} s)" "${median[human 0.25]} >= 20 && ${median[human 0.25]} <= 40"
goal "human 0.25 s: at least one run in ten ≥ 60 s" "${share60[human 0.25]} >= 0.1"
goal "human 0.18 s median ≥ 60 s (${median[human 0.18]} s)" "${median[human 0.18]} >= 60"
goal "no unfair deaths" "${unfair[human 0.25]} + ${unfair[human 0.18]} == 0"
goal "two runs open alike one time in five at most (idle ${openAlike[idle]})" "${openAlike[idle]} <= 0.2"
exit $status
