#!/usr/bin/env bash
# Builds MariaDB Connector/C for 64-bit Windows with mingw-w64, from Debian's own
# source package `mariadb` (its libmariadb/ folder), and prints the folder it is
# installed in.
# Only the client library, every plugin it keeps linked in: the program links it
# statically and needs no DLL. TLS, and the RSA exchange of caching_sha2_password's
# full login, come from Windows itself (Schannel and its CryptoAPI), not from a
# bundled TLS library. The result is cached outside the source tree,
# one folder per source version and target; a cached build needs no network.
# Everything but that folder's name goes to stderr.
set -euo pipefail

project=$(cd "$(dirname "$0")/.." && pwd)
source "$project/scripts/debian-source.sh"
cache=$cache_root/connector-c

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Three mends of Connector/C's Schannel TLS: its non-blocking calls, which bound the
# programs' waits, read and write a connection's raw bytes where TLS is on (the patch
# sends them through the TLS layer, whose waits then go through the socket's own and
# MARIADB_OPT_IO_WAIT); a failed handshake goes on to use the context it did not make
# (the patch ends it there, with its error); and that error's text, the system's, is
# taken for a format (the patch gives it as a string).
patch_file=$project/scripts/patches/connector-c-schannel.patch

# Builds the source in $1 into the folder $2; any failure ends the script.
build() {
  local source=$1 prefix=$2 build=$work/build
  patch -d "$source" -p1 --forward <"$patch_file" >&2
  # The dialog plugin would ask for a password on the console, so it is left out; a
  # clear-text password has no place on a connection without TLS.
  cmake -S "$source/libmariadb" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$project/cmake/toolchains/$triple.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix.partial" \
    -DWITH_SSL=SCHANNEL -DWITH_CURL=OFF -DWITH_UNIT_TESTS=OFF \
    -DCLIENT_PLUGIN_CLIENT_ED25519=STATIC -DCLIENT_PLUGIN_CACHING_SHA2_PASSWORD=STATIC \
    -DCLIENT_PLUGIN_PVIO_SHMEM=STATIC \
    -DCLIENT_PLUGIN_DIALOG=OFF -DCLIENT_PLUGIN_MYSQL_CLEAR_PASSWORD=OFF \
    -DCLIENT_PLUGIN_SHA256_PASSWORD=OFF -DCLIENT_PLUGIN_AUTH_GSSAPI_CLIENT=OFF >&2
  cmake --build "$build" >&2
  rm -rf "$prefix.partial"
  cmake --install "$build" >&2
  # Only the static library is ever linked.
  rm -f "$prefix.partial"/lib/mariadb/*.dll "$prefix.partial"/lib/mariadb/*.dll.a
  rm -rf "$prefix"
  mv "$prefix.partial" "$prefix"
}

versions=$(available_source_versions mariadb)
cached() { [ -f "$1/lib/mariadb/libmariadbclient.a" ]; }
# Named by the TLS backend and the patch too, so that a build without either is never
# taken for one.
patch_key=$(sha256sum "$patch_file" | cut -c1-8)
prefix_of() { echo "$cache/${1#*:}-$triple-schannel-$patch_key"; }

# The newest build in the cache; else the newest version whose source can be had.
for version in $versions; do
  if cached "$(prefix_of "$version")"; then
    prefix_of "$version"
    exit 0
  fi
done
for version in $versions; do
  fetch_source mariadb "$version" "$work/source" || continue
  echo "build-connector-windows: building Connector/C from mariadb $version for $triple" >&2
  build "$work/source" "$(prefix_of "$version")"
  prefix_of "$version"
  exit 0
done
echo "build-connector-windows: no source of mariadb could be fetched (tried:" $versions")" >&2
exit 1
