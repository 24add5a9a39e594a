# Sourced by the scripts that build (test.sh, figures.sh) after $top is set:
# compiles through ccache when it is installed (scripts/deps.sh installs it)
# and MT7_CCACHE is not 0. Sets `launcher` to the CMake flags to configure
# with (empty without ccache; they also take a launcher out of a build folder
# an earlier run configured with one) and defines ccache_report, which prints
# this run's hits and misses.
launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER= -DCMAKE_C_COMPILER_LAUNCHER=)
ccache_report() { :; }
if [ "${MT7_CCACHE:-1}" != 0 ] && command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  # Paths under the clone's top are hashed relative to it, and the working
  # folder is left out of the hash (the Debug builds' line tables would put
  # it in): a fresh clone in another folder hits what this one compiled.
  export CCACHE_BASEDIR="$top" CCACHE_NOHASHDIR=1
  # The test programs include GoogleTest through a precompiled header, which
  # ccache serves only with these: the header is made anew in each build
  # folder (newer than ccache trusts by default), and its macros and time
  # stamps are out of ccache's sight. Neither the game nor its tests use
  # __DATE__ or __TIME__.
  export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
  # The cache's folder and cap, unless the user's environment or ccache's
  # configuration names them: under the home (ccache's own default folder
  # is), and at most about twice what two runs of the three builds fill
  # (the sanitizer build's objects take some 170 MB compressed). Setting
  # CCACHE_DIR would also move the configuration file ccache reads, so it
  # is set only where the default folder lies outside the home.
  ccache_config="$(ccache -p 2>/dev/null || true)"
  if [ -z "${CCACHE_DIR:-}" ] && grep -q '^(default) cache_dir = ' <<<"$ccache_config" &&
    ! grep -q "^(default) cache_dir = $HOME/" <<<"$ccache_config"; then
    export CCACHE_DIR="$HOME/.cache/ccache"
  fi
  if [ -z "${CCACHE_MAXSIZE:-}" ] && grep -q '^(default) max_size = ' <<<"$ccache_config"; then
    export CCACHE_MAXSIZE=2G
  fi
  unset ccache_config
  # This run's counts go to a log of their own (the cache's totals mix in
  # every other build on the machine).
  mkdir -p "$top/build"
  export CCACHE_STATSLOG="$top/build/ccache-stats.log"
  : >"$CCACHE_STATSLOG"
  ccache_report() {
    echo "== compiler cache (this run):"
    ccache --show-log-stats 2>/dev/null | grep -E 'Hits|Misses|Uncacheable' || true
  }
fi
