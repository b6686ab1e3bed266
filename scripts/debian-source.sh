# Sourced by the scripts that build a library for Windows from one of Debian's source
# packages: where their builds are cached, the deb-src entries apt-get source needs,
# and fetching and unpacking a source. Messages go to stderr; stdout is the caller's.

cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/unique-no-repair
triple=x86_64-w64-mingw32

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

# The versions of source package $1 that apt knows, newest first.
source_versions() {
  { apt-cache showsrc "$1" 2>/dev/null || true; } | sed -n 's/^Version: //p' | sort -urV
}

# apt-get source needs deb-src entries; where there are none, they are added as
# copies of the machine's own deb entries.
add_source_entries() {
  echo "debian-source: adding deb-src entries for the machine's deb entries" >&2
  local file one_line="" stanzas=""
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] && one_line+=$(sed -n 's/^deb\s/deb-src /p' "$file")$'\n'
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] && stanzas+=$(sed 's/^Types:.*/Types: deb-src/' "$file")$'\n\n'
  done
  local list=/etc/apt/sources.list.d/unique-no-repair-source
  [ -z "${one_line//$'\n'/}" ] || printf '%s' "$one_line" | "${sudo[@]}" tee "$list.list" >/dev/null
  [ -z "${stanzas//$'\n'/}" ] || printf '%s' "$stanzas" | "${sudo[@]}" tee "$list.sources" >/dev/null
  "${sudo[@]}" apt-get update -q >&2
}

# Like source_versions, adding the deb-src entries first when apt knows no source of
# package $1. Fails, naming the package, when there is still none.
available_source_versions() {
  local versions
  versions=$(source_versions "$1")
  if [ -z "$versions" ]; then
    add_source_entries
    versions=$(source_versions "$1")
  fi
  if [ -z "$versions" ]; then
    echo "debian-source: apt knows no source of $1 (is a deb-src entry for Debian's archive reachable?)" >&2
    return 1
  fi
  echo "$versions"
}

# Fetches source package $1 at version $2 and unpacks it into the new folder $3.
# Fails when that version's source cannot be had (a mirror may lack some).
fetch_source() {
  local package=$1 version=$2 target=$3 download
  download=$(mktemp -d)
  if ! (cd "$download" && apt-get source -q --download-only "$package=$version") >&2; then
    echo "debian-source: the source of $package $version could not be fetched" >&2
    rm -rf "$download"
    return 1
  fi
  local unpacked=0
  dpkg-source -x "$download/${package}_"*.dsc "$target" >&2 || unpacked=$?
  rm -rf "$download"
  return "$unpacked"
}
