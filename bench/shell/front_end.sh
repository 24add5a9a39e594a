#!/usr/bin/env bash
# The front end's benchmark figures, measured on the real program under a
# virtual display by the play-through driver (tests/play):
#   idle.play    the share of a core the game takes idle at the main menu and
#                at a briefing ("cpu" lines);
#   launch.play  launch click to the mission drawn, for a binary world (the
#                "shot world" step's time), and the world's load alone (the
#                simulation's "took ... ms to load" line).
# Needs a built test tree: BUILD (default build/test-opt, the optimised
# build; build/test works too, with the sanitizers' cost in the figures).
set -euo pipefail
top="$(cd "$(dirname "$0")/../.." && pwd)"
build="${BUILD:-$top/build/test-opt}"
export SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
export ASAN_OPTIONS="detect_leaks=0:suppressions=$top/tests/asan.supp"
for script in idle launch; do
  MT7_PLAY_TIMES=1 MT7_PLAY_SCRIPT="$top/bench/shell/$script.play" \
    "$top/tests/support/own_display.sh" "$build/bin/test_play_gl" \
    --gtest_filter=PlayThrough.ScriptNamedByTheEnvironment | grep -E '^play .*(cpu:|shot world)|to load'
done
