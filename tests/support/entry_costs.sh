#!/usr/bin/env bash
# Prints what each CTest entry of a built tree costs: CPU (user and system,
# the entry's processes and their children: the program, its virtual display,
# the processes it starts) and wall-clock seconds, dearest first, and the
# totals. On a machine others load too, user CPU is the figure to trust.
#   entry_costs.sh BUILD_DIR [REGEX]    (JOBS entries at once, default 2)
# Run it with the environment scripts/test.sh sets for that tree. A failing
# entry's output is kept in ${TMPDIR:-/tmp}/mt7-costs-NAME.log.
set -euo pipefail
dir="$(cd "$1" && pwd)"
regex="${2:-.}"
work="$(mktemp -d "${TMPDIR:-/tmp}/mt7-costs.XXXXXX")"
trap 'rm -rf "$work"' EXIT

cd "$dir"
ctest -N -R "$regex" | sed -n 's/^ *Test *#[0-9]*: //p' >"$work/names"

run_one() {
  local name="$1" work="$2"
  local log="$work/log.$name" status=ok
  if ! /usr/bin/time -f "%U %S %e" -o "$work/time.$name" \
    ctest --output-on-failure -R "^${name}\$" >"$log" 2>&1; then
    status=FAILED
  fi
  grep -q "100% tests passed" "$log" || status=FAILED
  if [ "$status" = FAILED ]; then
    cp "$log" "${TMPDIR:-/tmp}/mt7-costs-$name.log"
  fi
  echo "$name $(cat "$work/time.$name") $status" >>"$work/rows"
}
export -f run_one
: >"$work/rows"
xargs -P "${JOBS:-2}" -I{} bash -c 'run_one "$@"' _ {} "$work" <"$work/names"

printf '%-44s %8s %8s %8s %8s  %s\n' entry user sys cpu wall status
sort -k2,2 -g -r "$work/rows" | awk '{
    printf "%-44s %8.1f %8.1f %8.1f %8.1f  %s\n", $1, $2, $3, $2 + $3, $4, $5
    u += $2; s += $3; w += $4
  } END { printf "%-44s %8.1f %8.1f %8.1f %8.1f\n", "total", u, s, u + s, w }'
