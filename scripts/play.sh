#!/usr/bin/env bash
# Installs what is missing, builds the game and runs it on our own demo data.
# Without a display it runs under a virtual X server (nothing to see: the
# front end waits at its main menu until the process is stopped).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$top/build/release"

"$top/scripts/deps.sh"
# Through the compiler cache the test script uses (scripts/ccache.sh), and
# with the optimised test build's flags, so that either run compiles only
# what the other has not.
# shellcheck source=ccache.sh
. "$top/scripts/ccache.sh"
cmake -S "$top" -B "$build" -DMT7_TESTS=OFF "${launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" >/dev/null
# MT7_JOBS lowers the parallel jobs on a shared or small machine.
cmake --build "$build" -j "${MT7_JOBS:-$(nproc)}"

export MT7_DATA="$build/data"
mkdir -p "$MT7_DATA"
if [ -n "${DISPLAY:-}" ]; then
  exec "$build/bin/mt7" "$@"
else
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$build/bin/mt7" "$@"
fi
