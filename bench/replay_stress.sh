#!/usr/bin/env bash
# Determinism under stress: SESSIONS autopilot sessions of RUNS runs each (default 40 × 5) of
# the release game, mixing the player (bot, human), the frame rate (30, 60, 144 frames a second)
# and steady or irregular steps (--dt-jitter 0.5), with runs let go after GIVE_UP seconds (over
# the 20 s that earn a revive, so some runs are revived). Every replay a session keeps (the last
# run and the best) is verified by `reefdash --verify` in a fresh process at the default step,
# and the live run's per-frame trace is compared with its playback's, so a mismatch names the
# first frame where the two part. Prints the counts and each mismatch; exit 1 when there is one.
# JOBS sessions run at once (default 4); LOGS=DIR keeps every session's folder.
set -euo pipefail
cd "$(dirname "$0")/.."
SESSIONS=${SESSIONS:-40}
RUNS=${RUNS:-5}
GIVE_UP=${GIVE_UP:-30}
SEED=${SEED:-1}
JOBS=${JOBS:-4}
. bench/support/release-game
out=${LOGS:-$work}
mkdir -p "$out"
key=000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f

# The frames of the last run of `live` (a session's trace) and of `played` (its playback's), up to
# the playback's last crash: "same N", or where they first differ.
compare_traces() {
  python3 - "$1" "$2" <<'EOF'
import sys
def runs(path):
    out = []
    for line in open(path):
        if line.startswith('run seed'):
            out.append((line.split()[2], []))
        elif out:
            out[-1][1].append(line.rstrip('\n'))
    return out
live, played = runs(sys.argv[1]), runs(sys.argv[2])
if not played:
    sys.exit('no trace of the playback')
seed, p = played[-1]
same = [lines for s, lines in live if s == seed]
if not same:
    sys.exit('no live run of seed ' + seed)
l = same[-1]
ends = [i for i, line in enumerate(p) if ' game over' in line]
end = ends[-1] + 1 if ends else len(p)
for i, (a, b) in enumerate(zip(l, p[:end])):
    if a != b:
        sys.exit('first difference: live "%s", played "%s"' % (a, b))
print('same', end)
EOF
}

session() {  # index → "ok|bad RUNS REVIVES REPLAYS MISMATCHES [what differed]"
  set -o pipefail
  local i=$1 players=(bot human) dts=(0.0333333 0.0166667 0.0069444)
  local player=${players[$((i % 2))]} dt=${dts[$(((i / 2) % 3))]} jitter=0
  [ $(((i / 6) % 2)) -eq 1 ] && jitter=0.5
  local d="$out/$i" seed=$((SEED * 1000 + i)) bad="" replays=0 mismatches=0
  mkdir -p "$d"
  "$bin" --headless --autopilot "$RUNS" --seed "$seed" --player "$player" --dt "$dt" --dt-jitter "$jitter" \
    --give-up "$GIVE_UP" --set prefs.path="$d/prefs.bin" --set prefs.key=$key --set ranking.serverUrl=http://127.0.0.1:9/x \
    --set window.width=320 --set window.height=180 --set replay.trace="$d/live.trace" >"$d/session.log" 2>&1 ||
    bad="the session failed;"
  for kept in last best; do
    [ -f "$d/replays/$kept.rdr" ] || continue
    replays=$((replays + 1))
    local v
    v=$("$bin" --verify "$d/replays/$kept.rdr" --set replay.trace="$d/$kept.trace" 2>/dev/null) || true
    echo "$v" | grep -q '"verdict":"matches"' || { bad="$bad $kept: $v;"; mismatches=$((mismatches + 1)); }
  done
  local c
  if [ -f "$d/live.trace" ] && [ -f "$d/last.trace" ]; then
    c=$(compare_traces "$d/live.trace" "$d/last.trace" 2>&1 | tr '\n' ' ') || bad="$bad last run's trace: $c;"
  elif [ -f "$d/replays/last.rdr" ]; then
    bad="$bad no trace of the last run;"
  fi
  local runs overs
  runs=$(grep -c "Autopilot run " "$d/session.log" || true)
  overs=$(grep -c "Run over: " "$d/session.log" || true)
  if [ -n "$bad" ]; then
    echo "bad $runs $((overs - runs)) $replays $mismatches session $i (seed $seed, $player, dt $dt, jitter $jitter):$bad"
  else
    echo "ok $runs $((overs - runs)) $replays 0"
  fi
}
export -f session compare_traces
export bin out key RUNS GIVE_UP SEED

results=$(seq 0 $((SESSIONS - 1)) | xargs -P "$JOBS" -I{} bash -c 'session {}')
echo "$results" | grep '^bad' || true
echo "$results" | awk -v sessions="$SESSIONS" '
  { runs += $2; revives += $3; replays += $4; mismatches += $5 }
  /^bad/ { bad++ }
  END {
    printf "replay stress: %d sessions (bot and human; 30, 60, 144 fps; steady and irregular steps), %d runs, %d revived\n", sessions, runs, revives
    printf "replays verified: %d, mismatches %d; sessions with any difference (a replay or the trace): %d (goal 0)\n", replays, mismatches, bad
    exit bad > 0
  }'
