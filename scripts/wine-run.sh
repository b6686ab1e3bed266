#!/usr/bin/env bash
# Runs a Windows program under Wine the way the tests do, and exits with its exit code:
#   wine-run.sh PROGRAM.exe [ARGUMENT...]
#   wine-run.sh --end-session
# With UNR_WINE_DESKTOP=WIDTHxHEIGHT the program runs on a Wine virtual desktop of
# that size, where Wine draws Windows' own window frames, as Windows does, instead of
# leaving them to the X window manager (the exit code is then the desktop's).
# With UNR_WINE_LOCALE=NAME, a Linux locale such as zh_CN.UTF-8, Wine runs in that
# locale instead of C.UTF-8 and gives its language to Windows programs as the user's
# interface language, as a Chinese Windows would.
# The Wine prefix is the project's own (made once, outside the source tree), Wine's
# debug chatter is off, it offers to install neither Mono nor Gecko, the locale is
# UTF-8, so that Chinese text in arguments and output crosses intact, and Wine's own
# interface fonts are replaced by one that has Chinese glyphs (Debian's
# fonts-noto-cjk), so that windows show Chinese as on a Chinese Windows.
set -euo pipefail

wine=$(command -v wine || true)
if [ -z "$wine" ]; then
  echo "wine-run: wine was not found; the Windows tests need Debian's wine and wine64 packages" \
       "(bash scripts/install-deps.sh windows)" >&2
  exit 127
fi

# Wine's desktop process takes the display of the first program of a wineserver
# session and keeps it for the whole session: a program shown on a display would show
# nothing while a program without one (a console test, say) holds the session. So
# programs run on a display have a prefix of their own. UNR_WINE_PREFIXES names another
# folder for both, for work trees whose tests must not meet.
prefixes=${UNR_WINE_PREFIXES:-${XDG_CACHE_HOME:-$HOME/.cache}/unique-no-repair}
# `wine-run.sh --end-session` ends the session that programs without a display share
# (below), at once instead of half a minute after the last of them.
if [ "${1:-}" = --end-session ]; then
  WINEPREFIX=$prefixes/wine64 wineserver -k 2>/dev/null || true
  exit 0
fi
prefix_name=wine64
[ -z "${DISPLAY:-}" ] || prefix_name=wine64-desktop
export WINEPREFIX=$prefixes/$prefix_name
locale=${UNR_WINE_LOCALE:-C.UTF-8}
# `locale` complains on stderr about a locale the system has not generated.
if [ -n "$(LC_ALL=$locale locale 2>&1 >/dev/null)" ]; then
  echo "wine-run: the locale $locale is missing (bash scripts/install-deps.sh generates zh_CN.UTF-8)" >&2
  exit 125
fi
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=' LC_ALL=$locale

# Marks a prefix whose making ended.
ready=$WINEPREFIX/.unique-no-repair-ready
make_prefix='
  set -e
  [ ! -f "$2" ] || exit 0
  [ -f "$WINEPREFIX/system.reg" ] || "$1" wineboot --init
  for face in Tahoma SimSun; do
    "$1" reg add "HKCU\Software\Wine\Fonts\Replacements" /v "$face" /d "Noto Sans CJK SC" /f
  done
  wineserver -w
  touch "$2"'
if [ ! -f "$ready" ]; then
  # Tests start in parallel: the first makes the prefix, the others wait for it.
  mkdir -p "$(dirname "$WINEPREFIX")"
  log=$WINEPREFIX.log
  if ! flock "$WINEPREFIX.lock" bash -c "$make_prefix" _ "$wine" "$ready" \
       >"$log" 2>&1; then
    echo "wine-run: Wine could not make its prefix $WINEPREFIX:" >&2
    cat "$log" >&2
    exit 125
  fi
fi

if [ -n "${DISPLAY:-}" ]; then
  # A session lingers for a few seconds after its last program, bound to a display
  # that may be gone by now (an earlier test's): wait for it to end, or end it.
  timeout 20 wineserver -w || wineserver -k || true
else
  # Wine ends a session a second or two after its last program. A program that starts
  # meanwhile waits for the end and a new session, about two and a half seconds, and
  # one that connects just as the server stops listening fails before its first line
  # ("wine client error:0: recvmsg: Connection reset by peer"). Programs without a
  # display follow one another here, as the tests run them, so their session waits
  # half a minute for the next. The session's own processes (services and the like)
  # keep the output of the program that started them open for as long as they run:
  # one without output starts them, so that no caller waits on a program's output for
  # the session's whole life. A server already running leaves both undone. (The lock
  # is flock's own: the server it starts must not inherit it.)
  flock -o "$WINEPREFIX.lock" bash -c '
    wineserver -p30 2>/dev/null || exit 0
    "$1" cmd.exe /c exit 0 </dev/null >/dev/null 2>&1 || true' _ "$wine"
fi
if [ -n "${UNR_WINE_DESKTOP:-}" ]; then
  exec "$wine" explorer "/desktop=unique-no-repair,$UNR_WINE_DESKTOP" "$@"
fi
exec "$wine" "$@"
