# Sourced by the Wine scripts beside it: the environment every Windows program
# of ours runs in, and the two steps that must come before the first of them.
#
# One prefix serves every build and test run of a user: TAVRINE_WINEPREFIX
# (default ~/.wine-tavrine). A WINEPREFIX of the caller's own is ignored on
# purpose, so that the tests never touch a prefix someone uses for real work.

: "${TAVRINE_WINEPREFIX:=${HOME:-/root}/.wine-tavrine}"
export WINEPREFIX=$TAVRINE_WINEPREFIX
export WINEARCH=win64
export WINEDEBUG=-all
# The programs see UTF-8 as the Unix side's encoding, whatever the caller's locale.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
# No prompt to install the .NET and HTML runtimes, no menu entries under ~/.local.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# The loader itself, not Debian's /usr/bin/wine wrapper: that one prints a hint
# about the missing 32-bit loader on standard error unless WINEDEBUG hides it,
# and tests compare standard error byte for byte.
export WINELOADER=${TAVRINE_WINELOADER:-/usr/lib/wine/wine64}
# The server itself: Debian's wrapper adds -p0 to every call.
export WINESERVER=${TAVRINE_WINESERVER:-/usr/lib/wine/wineserver64}
tavrine_wineserver=$WINESERVER

# The stamp names the Wine that made the prefix: after an upgrade of Wine the
# prefix is brought up to date once, under the lock, instead of by whichever
# test happens to start first.
tavrine_wine_stamp="$WINEPREFIX/.tavrine-prefix"

tavrine_wine_version() { "$WINELOADER" --version 2>/dev/null || echo unknown; }

# Makes (or updates) the prefix once. Concurrent callers, as CTest's parallel
# jobs are, wait on a lock beside the prefix; the fast path takes no lock.
tavrine_wine_prefix() {
  local version
  version=$(tavrine_wine_version)
  if [ -f "$tavrine_wine_stamp" ] && [ "$(cat "$tavrine_wine_stamp")" = "$version" ]; then
    return 0
  fi
  mkdir -p "$(dirname "$WINEPREFIX")"
  local lock
  exec {lock}>"$WINEPREFIX.lock"
  flock "$lock"
  if [ -f "$tavrine_wine_stamp" ] && [ "$(cat "$tavrine_wine_stamp")" = "$version" ]; then
    # Made by the caller that held the lock before us.
    exec {lock}>&-
    return 0
  fi
  if [ ! -f "$tavrine_wine_stamp" ]; then
    # A prefix without its stamp was left half made by an interrupted start.
    "$tavrine_wineserver" -k {lock}>&- 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    "$WINELOADER" wineboot -i </dev/null >/dev/null 2>&1 {lock}>&-
  elif [ "$(cat "$tavrine_wine_stamp")" != "$version" ]; then
    "$WINELOADER" wineboot -u </dev/null >/dev/null 2>&1 {lock}>&-
  fi
  # wineboot returns before the services it started have finished writing
  # the registry; the stamp is written once the server has gone.
  "$tavrine_wineserver" -w {lock}>&-
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "wine: could not make the prefix $WINEPREFIX" >&2
    exec {lock}>&-
    return 1
  fi
  echo "$version" > "$tavrine_wine_stamp"
  exec {lock}>&-
}

# Starts the prefix's server unless one runs, and the services it starts
# with the first program: a warm server makes a program start in a tenth of
# a second, a cold one in seconds. It stays for $1 seconds after its last
# client (none: until stopped).
#
# The server and those services keep the standard streams of the process
# that started them for as long as they run. Started from a test, they would
# hold the pipe CTest reads its output from, and CTest would wait on it until
# the server goes; so both start here on /dev/null, under the lock, before
# any program of ours. Neither may inherit the lock itself: a server holding
# it would keep every later caller waiting for as long as it runs.
tavrine_wine_server() {
  local linger=${1:-} lock status=0
  exec {lock}>"$WINEPREFIX.lock"
  flock "$lock"
  # Exit status 2: a server of this prefix is already running.
  "$tavrine_wineserver" "-p$linger" </dev/null >/dev/null 2>&1 {lock}>&- || status=$?
  if [ "$status" -eq 0 ]; then
    "$WINELOADER" cmd.exe /c exit 0 </dev/null >/dev/null 2>&1 {lock}>&- || status=$?
  elif [ "$status" -eq 2 ]; then
    status=0
  fi
  exec {lock}>&-
  return "$status"
}

tavrine_wine_server_stop() {
  "$tavrine_wineserver" -k 2>/dev/null || true
  "$tavrine_wineserver" -w 2>/dev/null || true
}
