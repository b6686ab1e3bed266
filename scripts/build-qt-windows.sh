#!/usr/bin/env bash
# Builds a static, release, minimal Qt 6 (Core, Gui, Widgets, the Windows and
# offscreen platform plugins, and the test library for the window's tests) for 64-bit
# Windows with mingw-w64, from Debian's own source package `qt6-base`, and prints the
# folder it is installed in.
# Qt's host tools (moc, uic, rcc) are Debian's own (qt6-base-dev-tools), so the source
# is taken at exactly their version; scripts/patches/qt-*.patch are applied to it. The
# result is cached outside the source tree, keyed by that version, the target and a
# hash of the configure options, the patches and the toolchain; a cached build needs no
# network and costs nothing. A build from nothing takes about a quarter of an hour on
# two cores; progress is printed meanwhile.
# Everything but that folder's name goes to stderr.
set -euo pipefail

project=$(cd "$(dirname "$0")/.." && pwd)
source "$project/scripts/debian-source.sh"

if ! version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools 2>/dev/null) || [ -z "$version" ]; then
  echo "build-qt-windows: Qt's host tools are missing: install Debian's qt6-base-dev-tools" \
       "(bash scripts/install-deps.sh windows)" >&2
  exit 1
fi
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)

options=(
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/$multiarch/cmake
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF
  -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_icu=OFF -DFEATURE_zstd=OFF
  -DFEATURE_jpeg=OFF -DFEATURE_pkg_config=OFF
  # The window's tests run on the offscreen platform, which draws text with FreeType.
  -DFEATURE_testlib=ON -DFEATURE_freetype=ON
  -DFEATURE_system_freetype=OFF -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF
  -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_png=OFF
  # FEATURE_opengl alone leaves dynamic GL on, which the Windows plugin fails to build.
  -DFEATURE_opengl=OFF -DINPUT_opengl=no -DFEATURE_vulkan=OFF
  # Direct2D itself carries the DirectWrite font database the Windows plugin needs;
  # only its extra plugin is left out.
  -DFEATURE_direct2d1_1=OFF
  # Debian's source has no wintab.
  -DFEATURE_tabletevent=OFF
  # Each function in a section of its own, so that the programs' linker drops what they
  # never call; and optimized for size, since what little the window computes is not
  # where its time goes.
  "-DCMAKE_C_FLAGS=-ffunction-sections -fdata-sections"
  "-DCMAKE_CXX_FLAGS=-ffunction-sections -fdata-sections"
  -DFEATURE_optimize_size=ON
  # What neither the window nor its message boxes use. Each widget left in is linked
  # whole, through the style, the accessibility interfaces and QApplication.
  # Kept: labels, line edits (with their context menu), push buttons, the plain text
  # edit and its scroll bars, dialogs, message boxes, the Windows, Windows Vista and
  # Fusion styles, animations (the Vista style's), accessibility, the clipboard,
  # translations, the XPM reader (the icon) and PNG; and what the Vista style cannot
  # be built without: tool buttons and bars, tabs, spin boxes, group boxes, main
  # windows and item views.
  -DFEATURE_style_stylesheet=OFF -DFEATURE_completer=OFF -DFEATURE_columnview=OFF
  -DFEATURE_listwidget=OFF -DFEATURE_treewidget=OFF -DFEATURE_tablewidget=OFF
  -DFEATURE_datawidgetmapper=OFF
  -DFEATURE_commandlinkbutton=OFF -DFEATURE_datetimeedit=OFF -DFEATURE_calendarwidget=OFF
  -DFEATURE_textbrowser=OFF -DFEATURE_splashscreen=OFF
  -DFEATURE_splitter=OFF -DFEATURE_formlayout=OFF -DFEATURE_lcdnumber=OFF
  -DFEATURE_radiobutton=OFF -DFEATURE_combobox=OFF -DFEATURE_fontcombobox=OFF
  -DFEATURE_toolbox=OFF -DFEATURE_buttongroup=OFF
  -DFEATURE_dockwidget=OFF -DFEATURE_mdiarea=OFF
  -DFEATURE_statusbar=OFF -DFEATURE_menubar=OFF
  -DFEATURE_progressbar=OFF -DFEATURE_dial=OFF -DFEATURE_scroller=OFF
  -DFEATURE_graphicsview=OFF -DFEATURE_graphicseffect=OFF -DFEATURE_syntaxhighlighter=OFF
  -DFEATURE_rubberband=OFF -DFEATURE_statustip=OFF -DFEATURE_sizegrip=OFF
  -DFEATURE_keysequenceedit=OFF -DFEATURE_colordialog=OFF -DFEATURE_filedialog=OFF
  -DFEATURE_fontdialog=OFF -DFEATURE_progressdialog=OFF -DFEATURE_inputdialog=OFF
  -DFEATURE_errormessage=OFF -DFEATURE_wizard=OFF -DFEATURE_undoview=OFF
  -DFEATURE_whatsthis=OFF -DFEATURE_systemtrayicon=OFF -DFEATURE_movie=OFF
  -DFEATURE_pdf=OFF -DFEATURE_picture=OFF -DFEATURE_textmarkdownreader=OFF
  -DFEATURE_textmarkdownwriter=OFF -DFEATURE_textodfwriter=OFF
  -DFEATURE_standarditemmodel=OFF -DFEATURE_filesystemmodel=OFF
  -DFEATURE_imageformat_ppm=OFF -DFEATURE_imageformat_xbm=OFF -DFEATURE_imageformat_jpeg=OFF
  -DFEATURE_gif=OFF -DFEATURE_ico=OFF
  -DFEATURE_mimetype=OFF -DFEATURE_sharedmemory=OFF -DFEATURE_systemsemaphore=OFF
  -DFEATURE_process=OFF -DFEATURE_commandlineparser=OFF -DFEATURE_filesystemwatcher=OFF
  -DFEATURE_proxymodel=OFF -DFEATURE_stringlistmodel=OFF
  -DFEATURE_jalalicalendar=OFF -DFEATURE_hijricalendar=OFF -DFEATURE_islamiccivilcalendar=OFF
)
# Mends of Qt's source (see each file's head): the Windows platform probes the graphics
# card for OpenGL surfaces only, the font database creates the fonts a window asks for
# rather than every installed one, and Qt builds without the widgets left out above.
patches=("$project"/scripts/patches/qt-*.patch)
toolchain=$project/cmake/toolchains/$triple.cmake
key=$({ printf '%s\n' "${options[@]}"; cat "$toolchain" "${patches[@]}"; } | sha256sum | cut -c1-12)
home=$cache_root/qt/${version#*:}-$triple-$key
prefix=$home/qt

if [ -f "$home/complete" ]; then
  echo "$prefix"
  exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Adds the deb-src entries apt-get source needs where the machine has none.
available_source_versions qt6-base >/dev/null
fetch_source qt6-base "$version" "$work/source" || {
  echo "build-qt-windows: Qt's source must match the host tools (qt6-base-dev-tools $version)" >&2
  exit 1
}
for patch_file in "${patches[@]}"; do
  patch -d "$work/source" -p1 --forward <"$patch_file" >&2
done

# The installed Qt remembers its own folder and the toolchain's path, so both live in
# the cache folder for good.
rm -rf "$home"
mkdir -p "$home"
cp "$toolchain" "$home/toolchain.cmake"

echo "build-qt-windows: configuring Qt $version for $triple (log: $home/build.log)" >&2
log=$home/build.log
# Prints ninja's progress every few per cent, and the log's end when a step fails.
run_logged() {
  if ! "$@" 2>&1 | tee -a "$log" | awk '
      match($0, /^\[[0-9]+\/[0-9]+\]/) {
        split(substr($0, 2, RLENGTH - 2), n, "/")
        percent = int(100 * n[1] / n[2])
        if (percent >= shown + 5) { shown = percent; printf "build-qt-windows: %d%% (%d of %d)\n", percent, n[1], n[2]; fflush() }
      }' >&2; then
    tail -n 40 "$log" >&2
    echo "build-qt-windows: '$*' failed; the whole log is $log" >&2
    exit 1
  fi
}
run_logged cmake -S "$work/source" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$home/toolchain.cmake" -DCMAKE_INSTALL_PREFIX="$prefix" "${options[@]}"
echo "build-qt-windows: building (about 13 minutes on two cores from nothing)" >&2
run_logged cmake --build "$work/build"
run_logged cmake --install "$work/build"
touch "$home/complete"
echo "build-qt-windows: Qt installed in $prefix" >&2
echo "$prefix"
