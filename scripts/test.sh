#!/usr/bin/env bash
# Installs what is missing, checks that every include keeps to the layers and
# that every shared name stays declared (scripts/interfaces.txt),
# then builds and runs every test twice:
#   1. build/test: Debug with AddressSanitizer and UndefinedBehaviorSanitizer
#      (any sanitizer report fails);
#   2. build/test-opt: the optimised build the game ships (RelWithDebInfo),
#      without sanitizers, so a fault that only the optimiser shows fails too.
# and then the tests of the threaded parts (label "threads") a third time:
#   3. build/tsan: only those tests, under ThreadSanitizer.
# Tests that draw run with Mesa's software OpenGL, each share of them on a
# virtual X server of its own (tests/support/own_display.sh).
# Each build and each test run prints its wall-clock and CPU time.
# Arguments go to both ctest runs (for example -L gl, or -R util).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
# MT7_JOBS caps the parallel jobs on a shared machine.
jobs="${MT7_JOBS:-$(nproc)}"
# Tests that draw or drive the menus wait on the frame loop and the mouse
# thread much of the time: twice as many tests as cores keep the cores busy
# (on two cores the drawing tests' pass took half the time).
test_jobs=$((jobs * 2))

"$top/scripts/deps.sh"
# A compiler cache kept between runs (scripts/ccache.sh): a second
# run, or a fresh clone in another folder, compiles only what changed.
# MT7_CCACHE=0 builds without it.
# shellcheck source=ccache.sh
. "$top/scripts/ccache.sh"
# The layers first: an include against them fails the run before any build.
python3 "$top/scripts/check_layers.py" "$top"
# So does a name the subsystems share that its header no longer declares.
python3 "$top/scripts/check_interfaces.py" "$top"
# So does a helper that could take another file's place in a unity build.
python3 "$top/scripts/check_unity.py" "$top"

# Runs a command and prints how long it took, under a label.
timed() {
  local label="$1"
  shift
  local TIMEFORMAT="== $label: %0R s wall, %0U s user, %0S s sys"
  time "$@"
}

build() {
  local dir="$1"
  shift
  cmake -S "$top" -B "$dir" -DMT7_TESTS=ON "${launcher[@]}" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

# A second configure of a built tree must leave the build with nothing to do:
# no build rule, flag, link line or generated source may be written anew
# (a cache variable that flips between runs would rebuild everything it
# reaches on every configure). CMake rewrites such a file only when its
# content changes, so any of them newer than the mark is a change.
check_reconfigure() {
  local dir="$1"
  local mark="$dir/CMakeFiles/reconfigure.mark"
  touch "$mark"
  sleep 1
  cmake -S "$top" -B "$dir" >/dev/null
  local changed
  changed="$(find "$dir" -newer "$mark" -type f \( -name flags.make -o -name build.make -o -name link.txt \
    -o -name '*.rsp' -o -path '*/Unity/*' \) | head -20)"
  rm -f "$mark"
  if [ -n "$changed" ]; then
    echo "== a second configure changed the build:"
    echo "$changed"
    return 1
  fi
}

# Under a heavily loaded machine the leak checker's tracer now and then
# crashes as an OpenGL program exits (Mesa's threads are still winding down);
# when only OpenGL programs failed, they get one more run. Any other failure
# stands.
run_tests() {
  local dir="$1" known="$2"
  shift 2
  cd "$dir"
  # CTest starts the dearest entries first when it knows their times; a
  # clean clone has none, and a long drawing program started last would
  # run alone on one core at the end. Each pass has its own file of the
  # seconds its entries took (regenerate them with
  # tests/support/entry_costs.sh when the suite changes much): the
  # sanitizer weighs on some entries far more than on others (the layout
  # check's many generator runs, for one, cost it twelve times their
  # optimised time), and the optimised pass's order would start those late.
  local costs="$dir/Testing/Temporary/CTestCostData.txt"
  if [ ! -s "$costs" ]; then
    mkdir -p "$(dirname "$costs")"
    cp "$known" "$costs"
  fi
  if ctest --output-on-failure -j "$test_jobs" "$@"; then
    cd "$top"
    return 0
  fi
  local failed="$dir/Testing/Temporary/LastTestsFailed.log"
  if [ -s "$failed" ] && ! grep -qEv '_gl(_[0-9]+of[0-9]+)?$' "$failed"; then
    echo "== only OpenGL programs failed; running them once more"
    ctest --output-on-failure --rerun-failed || return 1
    cd "$top"
    return 0
  fi
  return 1
}

# clear_shadow_mmap_threshold: Mesa's software driver takes a fresh block
# of a megabyte or so for its vertices again and again while a scene draws;
# the sanitizer maps each such block anew (its allocator keeps none), and by
# default also maps its shadow afresh to clear it, a system call and a flush
# of every core's page tables each time. Clearing the shadow with memset
# instead (any size below 1 GiB) checks exactly the same; five drawing
# tests run side by side with and without it took an eighth less system
# time (16.5 s to 14.4 s). The games the play-throughs start inherit the
# options.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:detect_leaks=1:suppressions=$top/tests/asan.supp"
ASAN_OPTIONS+=":clear_shadow_mmap_threshold=1073741824"
export LSAN_OPTIONS="suppressions=$top/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null

# Debug with line tables only (-g1): a sanitizer's report still names each
# frame's function, file and line, and the game's units compile about a
# fifth faster than with full debugging information. -O1, as the sanitizers
# advise: unoptimised, our own drawing and terrain code was close to half
# the processor time of a drawing test under them; with it the sanitizer
# pass takes about a fifth less, for some two fifths more compiling on a
# cold cache. Assertions stay on (no NDEBUG).
timed "sanitizer build" build "$top/build/test" -DCMAKE_BUILD_TYPE=Debug -DMT7_SANITIZE=ON \
  "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1"
timed "second configure" check_reconfigure "$top/build/test"
timed "sanitizer tests" run_tests "$top/build/test" "$top/tests/ctest_costs_sanitizer.txt" "$@"

# The flags of RelWithDebInfo without -g: GCC makes the same code with or
# without debugging information, and the build takes a third less time.
# Its tests read the data tree the sanitizer build made (the same sources
# through the same tools; no test writes into it) rather than having every
# data tool run a second time; so it builds only the tools its tests start.
timed "optimised build" build "$top/build/test-opt" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMT7_SANITIZE=OFF \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" \
  "-DMT7_DATA_FROM=$top/build/test"
timed "optimised tests" run_tests "$top/build/test-opt" "$top/tests/ctest_costs.txt" "$@"

# The threaded parts under ThreadSanitizer: a build of only their tests (the
# network library, lobby server and relay; the front end's mouse thread and
# load screen; the game session's keep-alive and loading threads). Its
# runtime wants a fixed address layout on kernels with many random bits, so
# they run with address randomisation off. Line tables (-g1) are all a
# report's stacks need, and the front end and simulation libraries, built a
# third time here, compile faster without the full debugging information.
thread_build() {
  local dir="$1"
  cmake -S "$top" -B "$dir" -DMT7_TESTS=ON "${launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMT7_TSAN=ON \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1" >/dev/null
  cmake --build "$dir" -j "$jobs" --target thread_tests
}
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$top/tests/tsan.supp"
timed "thread build" thread_build "$top/build/tsan"
timed "thread tests" setarch "$(uname -m)" -R bash -c 'cd "$1" && ctest --output-on-failure -j "$2" -L threads' _ \
  "$top/build/tsan" "$test_jobs"
ccache_report
echo "== all passes: $SECONDS s wall"
