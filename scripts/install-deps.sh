#!/usr/bin/env bash
# Installs the Debian 12 packages the project is built, tested and shown with, when
# any is missing:
#   install-deps.sh            the Linux programs, their tests and the demo
#   install-deps.sh windows    and the cross build for Windows with its tests under Wine
# Only the server's programs are installed (mariadb-server-core), not the system
# service: the tests and the demo start their own throwaway server. The locales the
# command line's tests write in (zh_CN.UTF-8, zh_CN.GB18030, en_US.ISO-8859-1) are
# generated when missing. openssl makes the certificates of the tests' servers that
# offer TLS, and libssl-dev the key of their scripted MySQL 8.0 server.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config ccache clang-format
  libmariadb-dev libcli11-dev nlohmann-json3-dev libfmt-dev libgtest-dev gettext
  mariadb-server-core mariadb-client
  openssl libssl-dev
  qt6-base-dev xvfb xauth xdotool x11-utils xclip openbox fonts-noto-cjk imagemagick
  locales
)
case ${1:-} in
  "") ;;
  # dpkg-dev unpacks the sources Connector/C and Qt are built from; Qt's host tools
  # (moc, uic, rcc) come with qt6-base-dev.
  # fonts-wine brings the Marlett font Wine draws a window's caption buttons with.
  windows) packages+=(g++-mingw-w64-x86-64-posix dpkg-dev wine wine64 fonts-wine) ;;
  *) echo "install-deps: unknown group '$1' (windows)" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}" >&2
  "${sudo[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# locales holds the definitions and charmaps, but Debian generates only the locales
# named in /etc/locale.gen. `locale -a` lists a locale with its charset in lower case
# without dashes (zh_CN.gb18030).
available=$(locale -a)
for name in zh_CN.UTF-8 zh_CN.GB18030 en_US.ISO-8859-1; do
  language=${name%%.*} charset=${name#*.}
  listed=${charset,,}
  grep -qxF "$language.${listed//-/}" <<<"$available" && continue
  echo "install-deps: generating the locale $name" >&2
  "${sudo[@]}" localedef -i "$language" -f "$charset" "$name"
done
