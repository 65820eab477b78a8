#!/usr/bin/env bash
# Compares two runs of `busyday --autoplay --digest` (the desktop and the arm64 build, same seed and
# frame time). The story's outcome must be the same: every level's result and stored settings, and
# the summary's count. Times and positions may drift by what floating point does differently on the
# two processors (fused multiply-add in the libraries, their math functions): within TIME_TOLERANCE
# seconds of level time and POSITION_TOLERANCE metres for the mother and the car.
set -euo pipefail
TIME_TOLERANCE=${TIME_TOLERANCE:-0.5}
POSITION_TOLERANCE=${POSITION_TOLERANCE:-0.5}
[[ $# -eq 2 ]] || { echo "usage: $0 FIRST SECOND" >&2; exit 2; }

fields() {
  sed -nE 's/^digest level ([0-9]+): (completed|not completed), ([0-9.]+) s, frame ([0-9]+), mother (\(([^)]*)\)|none), car (\(([^)]*)\)|none), settings ?(.*)$/\1|\2|\3|\4|\6|\8|\9/p' "$1"
}
summary() { grep -E '^story: ' "$1" | sed -E 's/^story: ([0-9]+ of [0-9]+) levels.*/\1/'; }

paste -d'#' <(fields "$1") <(fields "$2") | awk -F'#' -v tt="$TIME_TOLERANCE" -v pt="$POSITION_TOLERANCE" '
function dist(a, b,   x, y, n, i, d, s) {
  if (a == "" || b == "") return (a == b) ? 0 : 1e9
  n = split(a, x, ","); split(b, y, ","); s = 0
  for (i = 1; i <= n; i++) { d = x[i] - y[i]; s += d * d }
  return sqrt(s)
}
function abs(v) { return v < 0 ? -v : v }
BEGIN { bad = 0; printf "%-6s %-11s %10s %10s %8s %9s %9s  %s\n", "level", "outcome", "time 1", "time 2", "frames", "mother m", "car m", "verdict" }
{
  if ($2 == "") { print "the second run has no digest for level " substr($1, 1, index($1, "|") - 1); bad = 1; next }
  split($1, a, "|"); split($2, b, "|")
  gsub(/ /, "", a[5]); gsub(/ /, "", a[6]); gsub(/ /, "", b[5]); gsub(/ /, "", b[6])
  why = ""
  if (a[1] != b[1]) why = why " level numbers differ;"
  if (a[2] != b[2]) why = why " outcome differs;"
  if (a[7] != b[7]) why = why " settings differ (" a[7] " / " b[7] ");"
  dt = abs(a[3] - b[3]); dm = dist(a[5], b[5]); dc = dist(a[6], b[6])
  if (dt > tt) why = why " level time apart by more than " tt " s;"
  if (dm > pt) why = why " the mother apart by more than " pt " m;"
  if (dc > pt) why = why " the car apart by more than " pt " m;"
  if (why != "") bad = 1
  printf "%-6s %-11s %10.3f %10.3f %+8d %9.3f %9.3f  %s\n", a[1], a[2], a[3], b[3], b[4] - a[4], dm, dc, why == "" ? "same" : "DIFFERENT:" why
}
END { exit bad }' || { echo "the two runs differ beyond the tolerances"; exit 1; }

first=$(summary "$1"); second=$(summary "$2")
[[ -n "$first" && "$first" == "$second" ]] || { echo "the story's outcome differs: '$first' / '$second'"; exit 1; }
echo "same story: $first levels completed, every level's outcome and settings equal, times within $TIME_TOLERANCE s, positions within $POSITION_TOLERANCE m"
