#!/usr/bin/env bash
# Prints the game's performance figures on this machine, under a virtual X
# server at 640 x 480: the front end's start to its main menu and the launch
# of the first campaign mission (from the scripted play-through, the real
# program on the built data tree), and the load, frames (1 000, split into
# simulation and drawing) and peak memory of the first campaign mission and
# of the demo mission (the simulation's entry point in a benchmark). Builds
# what it needs in build/figures (or $MT7_FIGURES_BUILD), optimised as the
# tests' second build is (its cache serves).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${MT7_FIGURES_BUILD:-$top/build/figures}"
# shellcheck source=ccache.sh
. "$top/scripts/ccache.sh"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMT7_SANITIZE=OFF -DMT7_TESTS=ON -DMT7_BENCH=ON \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" \
  "${launcher[@]}" >/dev/null
cmake --build "$build" -j "${MT7_JOBS:-3}" --target bench_mission_frames test_play_gl >/dev/null

export SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
x() { xvfb-run -a -s "-screen 0 1024x768x24" "$@"; }

echo "== the front end and a campaign launch (the real program, step times)"
MT7_PLAY_TIMES=1 x "$build/bin/test_play_gl" --gtest_filter='PlayThrough.FirstCampaign*' |
  awk '/^play / { step[++n] = $0; ms[n] = $(NF-1) }
       END {
         # start and the main menu drawn; the launch click and the wait
         # for the simulation; the wait for the mission drawn (its load).
         for (i = 1; i <= n; ++i) {
           if (step[i] ~ /start :/ && !menu) { menu = ms[i] + ms[i+1]; }
           if (step[i] ~ /wait log:/ && !started) { started = i; launch = ms[i-1] + ms[i] }
           if (step[i] ~ /shot world:/ && !world) { world = ms[i] }
         }
         printf "front end start to main menu: %d ms\n", menu
         printf "launch click to the simulation started: %d ms\n", launch
         printf "simulation started to the mission drawn: %d ms\n", world
         printf "launch click to the first game frame: %d ms\n", launch + world
       }'

# The campaign mission flies without the squad the front end would bring
# (no squad file of ours): its frames miss the squadmates' share.
for mission in c1ridge.wld demo.wld; do
  echo "== $mission (simulation entry point, 1000 frames; times in ms, peak memory in MiB)"
  MT7_BENCH_MISSION="$mission" MT7_DATA="$build/data" x "$build/bin/bench_mission_frames" \
    --benchmark_counters_tabular=true
done
