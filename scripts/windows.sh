#!/usr/bin/env bash
# The program for 64-bit Windows, made on Debian: Qt, libzip, pugixml, GeographicLib
# and GoogleTest built with MinGW-w64 from Debian's own source packages (zlib from
# Debian's libz-mingw-w64-dev), the program built against them, its tests run under
# Wine, a folder that runs on Windows, a portable zip and an NSIS installer.
#
#   scripts/windows.sh [--no-tests] [BUILD_DIR]      (default build-windows)
#
# The libraries are built once per version into ~/.cache/cheheng-windows/
# (CHEHENG_WINDOWS_CACHE overrides it) and reused when present. The results:
# BUILD_DIR/dist/澈衡测量综合程序/ (the folder), BUILD_DIR/cheheng-<version>-windows-x64.zip
# and BUILD_DIR/cheheng-<version>-windows-x64-setup.exe.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

run_tests=1
if [[ "${1:-}" == "--no-tests" ]]; then
  run_tests=0
  shift
fi
build=${1:-build-windows}
[[ "$build" = /* ]] || build="$root/$build"

cache=${CHEHENG_WINDOWS_CACHE:-$HOME/.cache/cheheng-windows}
jobs=$(nproc)
((jobs > 8)) && jobs=8
triple=x86_64-w64-mingw32
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
log() { printf '[windows %(%H:%M:%S)T] %s\n' -1 "$*" >&2; }

# --- what the build needs from Debian ---------------------------------------------
apt_sources=/etc/apt/sources.list.d/cheheng-deb-src.sources
if ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  # apt-get source needs the source suites of the binary ones.
  log "adding Debian's source suites ($apt_sources)"
  suites=$(. /etc/os-release && echo "$VERSION_CODENAME $VERSION_CODENAME-updates")
  as_root=()
  [[ $(id -u) -eq 0 ]] || as_root=(sudo)
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$suites" | "${as_root[@]}" tee "$apt_sources" >/dev/null
  "${as_root[@]}" apt-get update -qq
fi
scripts/setup.sh g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
  mingw-w64-x86-64-dev libz-mingw-w64-dev qt6-base-dev-tools qt6-translations-l10n \
  wine wine64 nsis dpkg-dev ninja-build zip unzip xvfb openbox xdotool imagemagick

src_version() { apt-cache showsrc "$1" | awk '/^Version:/ { print $2; exit }'; }
installed_version() { dpkg-query -W -f='${Version}' "$1"; }

# The source of package $1 at version $2, unpacked with Debian's patches applied, in $cache/src.
debian_source() {
  local pkg=$1 version=$2 dir="$cache/src/$1-$2"
  if [[ ! -f "$dir/.unpacked" ]]; then
    log "fetching the source of $pkg $version"
    rm -rf "$dir"
    mkdir -p "$cache/src/dl-$pkg"
    (cd "$cache/src/dl-$pkg" && apt-get source --download-only -qq "$pkg=$version") >"$dir.log" 2>&1 &&
      dpkg-source -x "$cache/src/dl-$pkg/${pkg}_${version#*:}.dsc" "$dir" >>"$dir.log" 2>&1 ||
      { cat "$dir.log" >&2; return 1; }
    rm -rf "$cache/src/dl-$pkg" "$cache/src/${pkg}_"*.orig*
    touch "$dir/.unpacked"
  fi
  printf '%s' "$dir"
}

# --- the libraries, each once per version -----------------------------------------
# Qt's version is the host tools' (a cross-build of Qt needs its own version's moc,
# rcc and uic from the host).
qt_version=$(installed_version qt6-base-dev-tools)
qt_prefix="$cache/qtbase-$qt_version"
libzip_version=$(src_version libzip)
libzip_prefix="$cache/libzip-$libzip_version"
pugixml_version=$(src_version pugixml)
pugixml_prefix="$cache/pugixml-$pugixml_version"
geographiclib_version=$(src_version geographiclib)
geographiclib_prefix="$cache/geographiclib-$geographiclib_version"
gtest_version=$(src_version googletest)
gtest_prefix="$cache/googletest-$gtest_version"
prefixes=("$qt_prefix" "$libzip_prefix" "$pugixml_prefix" "$geographiclib_prefix" "$gtest_prefix")
CHEHENG_WINDOWS_PREFIXES=$(
  IFS=:
  echo "${prefixes[*]}"
)
export CHEHENG_WINDOWS_PREFIXES

# Builds the CMake project in $2 into prefix $1 for Windows, with the options that follow.
cmake_library() {
  local prefix=$1 source=$2
  shift 2
  local work="$cache/build/$(basename "$prefix")"
  rm -rf "$work" "$prefix"
  mkdir -p "$cache/build"
  cmake -S "$source" -B "$work" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >"$work.log" 2>&1 ||
    { tail -40 "$work.log"; return 1; }
  cmake --build "$work" -j"$jobs" >>"$work.log" 2>&1 || { tail -40 "$work.log"; return 1; }
  cmake --install "$work" >>"$work.log" 2>&1 || { tail -40 "$work.log"; return 1; }
  rm -rf "$work" "$source" "$source.log" # the source is fetched again when needed
  touch "$prefix/.built"
}

if [[ ! -f "$qt_prefix/.built" ]]; then
  log "building Qt $qt_version for Windows (a few minutes on 8 cores; log: $cache/build/$(basename "$qt_prefix").log)"
  qt_source=$(debian_source qt6-base "$qt_version")
  # Debian's source has the Wintab header removed: tablet events left out. Only the
  # modules and features the program uses; no OpenGL, D-Bus, SQL or SSL.
  cmake_library "$qt_prefix" "$qt_source" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_QMAKE_TARGET_MKSPEC=win32-g++ -DBUILD_SHARED_LIBS=ON \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_tabletevent=OFF -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_dbus=OFF \
    -DFEATURE_sql=OFF -DFEATURE_openssl=OFF -DFEATURE_zstd=OFF -DFEATURE_system_zlib=ON \
    -DFEATURE_vulkan=OFF -DFEATURE_concurrent=OFF
fi

if [[ ! -f "$libzip_prefix/.built" ]]; then
  log "building libzip $libzip_version for Windows"
  cmake_library "$libzip_prefix" "$(debian_source libzip "$libzip_version")" \
    -DBUILD_SHARED_LIBS=ON -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
    -DENABLE_GNUTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF \
    -DENABLE_WINDOWS_CRYPTO=ON -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF \
    -DBUILD_DOC=OFF
fi

if [[ ! -f "$pugixml_prefix/.built" ]]; then
  log "building pugixml $pugixml_version for Windows"
  cmake_library "$pugixml_prefix" "$(debian_source pugixml "$pugixml_version")" \
    -DBUILD_SHARED_LIBS=ON -DPUGIXML_BUILD_TESTS=OFF
fi

if [[ ! -f "$geographiclib_prefix/.built" ]]; then
  log "building GeographicLib $geographiclib_version for Windows"
  cmake_library "$geographiclib_prefix" "$(debian_source geographiclib "$geographiclib_version")" \
    -DBUILD_SHARED_LIBS=ON -DBUILD_DOCUMENTATION=OFF -DBUILD_MANPAGES=OFF -DBUILD_BOTH_LIBS=OFF \
    -DGEOGRAPHICLIB_DOCUMENTATION=OFF -DEXAMPLEDIR= -DCMAKE_CROSSCOMPILING_EMULATOR=
fi

if [[ ! -f "$gtest_prefix/.built" ]]; then
  log "building GoogleTest $gtest_version for Windows"
  # Static, as Debian ships it; its source is Debian's googletest package.
  cmake_library "$gtest_prefix" "$(debian_source googletest "$gtest_version")" \
    -DBUILD_SHARED_LIBS=OFF -Dgtest_disable_pthreads=OFF
fi

[[ "${CHEHENG_WINDOWS_PREFIX_ONLY:-}" == 1 ]] && exit 0 # the libraries only

# --- the program --------------------------------------------------------------------
version=$(sed -n 's/^project(cheheng VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
log "building the program $version for Windows in $build"
mkdir -p "$build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DCHEHENG_WERROR="${CHEHENG_WERROR:-OFF}" -DCHEHENG_BUILD_TESTS=$([[ $run_tests == 1 ]] && echo ON || echo OFF) \
  -DCHEHENG_QT_CHINESE=/usr/share/qt6/translations/qtbase_zh_CN.qm -DCMAKE_INSTALL_PREFIX="$build/install" \
  >"$build/configure-windows.log" 2>&1 || { tail -40 "$build/configure-windows.log"; exit 1; }
cmake --build "$build" -j"$jobs"

# Wine, in a prefix of the build's own; the tests through ctest (wine_run.sh).
export WINEPREFIX="$build/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
  log "making the Wine prefix $WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi
if [[ $run_tests == 1 ]]; then
  log "the tests under Wine"
  # One Wine server for all the test programs, kept up between them rather than
  # started and stopped as each first and last program comes and goes.
  wineserver -p
  status=0
  ctest --test-dir "$build" -j"$jobs" --timeout 300 --output-on-failure || status=$?
  wineserver -k || true
  ((status == 0)) || exit "$status"
fi

# --- the folder that runs on Windows --------------------------------------------------
dist="$build/dist/cheheng-$version"
log "laying out $dist"
rm -rf "$build/dist" "$build/install"
cmake --install "$build" --prefix "$build/install" >/dev/null
mkdir -p "$dist"
cp -r "$build/install/." "$dist/"
# The marker of an installed copy goes in with the installer only: a copy from the zip
# keeps its record beside itself, as a portable copy does.
rm -f "$dist/installed.txt"
qt_plugins=(platforms/qwindows.dll styles/qwindowsvistastyle.dll imageformats/qgif.dll
  imageformats/qico.dll imageformats/qjpeg.dll)
for plugin in "${qt_plugins[@]}"; do
  mkdir -p "$dist/$(dirname "$plugin")"
  cp "$qt_prefix/plugins/$plugin" "$dist/$plugin"
done
# The DLLs each executable imports, and theirs in turn, from the libraries built
# here and MinGW's runtime (Windows' own are left to Windows): no windeployqt here.
dll_dirs=("$qt_prefix/bin" "$libzip_prefix/bin" "$pugixml_prefix/bin" "$geographiclib_prefix/bin"
  "$(dirname "$($triple-g++-posix -print-file-name=libstdc++-6.dll)")" "/usr/$triple/lib")
# The program's own modules are loaded on first use, not imported: walked as well.
pending=("$dist"/*.exe "$dist"/cheheng-*.dll "${qt_plugins[@]/#/$dist/}")
while ((${#pending[@]})); do
  file=${pending[0]}
  pending=("${pending[@]:1}")
  for dll in $($triple-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p'); do
    [[ -e "$dist/$dll" ]] && continue
    for dir in "${dll_dirs[@]}"; do
      if [[ -f "$dir/$dll" ]]; then
        cp "$dir/$dll" "$dist/$dll"
        pending+=("$dist/$dll")
        break
      fi
    done
  done
done
$triple-strip --strip-unneeded "$dist"/*.exe "$dist"/*.dll "$dist"/*/*.dll
# The ranging pole as Windows' icon, from the drawings committed in packaging/icons.
convert packaging/icons/cheheng-{16,24,32,48,64,256}.png "$dist/cheheng.ico"

log "the portable zip"
zip_file="$build/cheheng-$version-windows-x64.zip"
rm -f "$zip_file"
(cd "$build/dist" && zip -qr9 "$zip_file" "cheheng-$version")

log "the installer"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSOURCE="$dist" \
  -DMARKER="$root/packaging/installed.txt" -DOUTFILE="$build/cheheng-$version-windows-x64-setup.exe" \
  packaging/windows/cheheng.nsi

if [[ $run_tests == 1 ]]; then
  log "the installed program under Wine on Xvfb"
  tests/windows/installed_program_test.sh "$build/cheheng-$version-windows-x64-setup.exe" "$zip_file" \
    "$build/installed-test"
fi
log "done: $build/cheheng-$version-windows-x64-setup.exe, $zip_file"
