#!/usr/bin/env bash
# Installs what is missing, checks that every include keeps to the layers,
# builds everything with AddressSanitizer and UndefinedBehaviorSanitizer, and
# runs every test (those that draw under a virtual X server with Mesa's
# software OpenGL). Any sanitizer report fails.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$top/build/test"

"$top/scripts/deps.sh"
# The layers first: an include against them fails the run before any build.
python3 "$top/scripts/check_layers.py" "$top"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DMT7_SANITIZE=ON -DMT7_TESTS=ON >/dev/null
cmake --build "$build" -j "$(nproc)"

export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:detect_leaks=1:suppressions=$top/tests/asan.supp"
export LSAN_OPTIONS="suppressions=$top/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
cd "$build"
xvfb-run -a -s "-screen 0 1024x768x24" ctest --output-on-failure -j "$(nproc)" "$@"
