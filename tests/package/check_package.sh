#!/usr/bin/env bash
# Checks a built Debian package of the program: unpacked into an empty root (dpkg -x),
# it holds exactly the expected paths with the expected kinds and modes, its control
# data names the project's version and the packages holding the libraries the
# programs link and what they load at run time, the menu entry passes
# desktop-file-validate and names a program and an icon the package has, the icons
# are whole PNG and SVG files of their sizes, and the installed cheheng-route runs.
#   tests/package/check_package.sh build-package/cheheng_<version>_<arch>.deb
# (the package in the build directory it was made in); scripts/package.sh runs it on
# the package it makes.
set -euo pipefail
deb=$(realpath "$1")
cd "$(dirname "$0")/../.."
scripts/setup.sh desktop-file-utils librsvg2-bin >/dev/null

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failures=0
fail() {
  echo "check_package: $*" >&2
  failures=$((failures + 1))
}

help_name=澈衡测量综合程序帮助文件.txt
# The marker of an installed copy (CHEHENG_INSTALLED_MARKER): the window keeps its
# record in each user's data directory, not in /usr/lib/cheheng.
marker_name=installed.txt
programs=(cheheng)
[[ -f cli/CMakeLists.txt ]] && programs+=(cheheng-route)
# The program's own modules beside it, loaded on first use (app/program_module.h).
modules=(cheheng-beacon.so cheheng-print.so)
sizes=(16 22 24 32 48 64 128 256)

# Every path of the package, with its kind: d directory, f file (mode 644), x program
# (mode 755), l link (to where it points).
expected=$(
  {
    for d in usr usr/bin usr/lib usr/lib/cheheng usr/share usr/share/applications \
      usr/share/icons usr/share/icons/hicolor usr/share/icons/hicolor/scalable \
      usr/share/icons/hicolor/scalable/apps; do echo "d ./$d"; done
    for p in "${programs[@]}"; do
      echo "x ./usr/lib/cheheng/$p"
      echo "l ./usr/bin/$p -> ../lib/cheheng/$p"
    done
    for m in "${modules[@]}"; do echo "f ./usr/lib/cheheng/$m"; done
    echo "f ./usr/lib/cheheng/$help_name"
    echo "f ./usr/lib/cheheng/$marker_name"
    echo "f ./usr/share/applications/cheheng.desktop"
    echo "f ./usr/share/icons/hicolor/scalable/apps/cheheng.svg"
    for s in "${sizes[@]}"; do
      echo "d ./usr/share/icons/hicolor/${s}x$s"
      echo "d ./usr/share/icons/hicolor/${s}x$s/apps"
      echo "f ./usr/share/icons/hicolor/${s}x$s/apps/cheheng.png"
    done
  } | LC_ALL=C sort
)

dpkg -x "$deb" "$root"
actual=$(
  cd "$root"
  find . -mindepth 1 -printf '%y %m %p -> %l\n' | while read -r kind mode path _ target; do
    case "$kind:$mode" in
      d:755) echo "d $path" ;;
      f:644) echo "f $path" ;;
      f:755) echo "x $path" ;;
      l:*) echo "l $path -> $target" ;;
      *) echo "? $path (kind $kind, mode $mode)" ;;
    esac
  done | LC_ALL=C sort
)
if [[ "$actual" != "$expected" ]]; then
  fail "the package's paths differ from those expected (< expected, > in the package):"
  diff <(echo "$expected") <(echo "$actual") | grep '^[<>]' >&2 || true
fi
if dpkg-deb -c "$deb" | awk '$2 != "root/root"' | grep .; then
  fail "paths above are not owned by root"
fi
for p in "${programs[@]}"; do
  [[ "$(realpath "$root/usr/bin/$p")" == "$root/usr/lib/cheheng/$p" ]] ||
    fail "usr/bin/$p does not lead to usr/lib/cheheng/$p"
done
cmp -s "$root/usr/lib/cheheng/$help_name" "app/help/$help_name" ||
  fail "the installed help file is not app/help/$help_name"
cmp -s "$root/usr/lib/cheheng/$marker_name" packaging/installed.txt ||
  fail "the installed $marker_name is not packaging/installed.txt"

# The control data: the project's version, this machine's architecture, the
# libraries found by dpkg-shlibdeps and what the programs load at run time; each
# package named must be one the archive knows.
field() { dpkg-deb -f "$deb" "$1"; }
# The project's version as the build beside the package has it.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$(dirname "$deb")/CMakeCache.txt" 2>/dev/null || true)
[[ "$(field Package)" == cheheng ]] || fail "Package is '$(field Package)'"
[[ -n "$version" && "$(field Version)" == "$version" ]] ||
  fail "Version is '$(field Version)', the project's is '$version'"
[[ "$(field Architecture)" == "$(dpkg --print-architecture)" ]] ||
  fail "Architecture is '$(field Architecture)'"
names() { tr ',|' '\n\n' | sed 's/(.*)//; s/ //g' | grep .; }
depends=$(field Depends | names)
# The packages that hold the libraries the programs name (their NEEDED entries,
# found where the loader finds them, /usr merged or not), looked up in this
# machine's package database; and what the programs load at run time.
owner() {
  local path
  for path in "$1" "/usr$1" "${1#/usr}" "$(realpath "$1")"; do
    dpkg -S "$path" 2>/dev/null | sed -n '1s/:.*//p' | grep . && return
  done
  return 1
}
needed=(qt6-qpa-plugins qt6-translations-l10n fonts-noto-cjk)
for p in "${programs[@]}" "${modules[@]}"; do
  bin=$root/usr/lib/cheheng/$p
  loaded=$(ldd "$bin")
  for lib in $(objdump -p "$bin" | awk '$1 == "NEEDED" { print $2 }'); do
    # ldd names a library as "lib => path", and the loader by its path alone
    # ("/lib64/ld-linux-x86-64.so.2 (0x…)"), which a program names where it uses
    # the loader's own symbols (__tls_get_addr).
    path=$(awk -v lib="$lib" '$1 == lib && $2 == "=>" { print $3; exit }
      $1 ~ /^\// && (n = split($1, part, "/")) && part[n] == lib { print $1; exit }' <<<"$loaded")
    if [[ "$path" == /* ]] && package=$(owner "$path"); then
      needed+=("$package")
    else
      fail "$p needs $lib, which no installed package holds ($path)"
    fi
  done
done
for n in $(printf '%s\n' "${needed[@]}" | sort -u); do
  grep -qxF "$n" <<<"$depends" || fail "Depends lacks $n: $(field Depends)"
done
for name in $depends $(field Recommends | names); do
  apt-cache show --no-all-versions "$name" >/dev/null 2>&1 || fail "no Debian package is called $name"
done

# The menu entry.
desktop=$root/usr/share/applications/cheheng.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate refuses cheheng.desktop"
key() { sed -n "s/^$1=//p" "$desktop"; }
[[ "$(key Name)" == 澈衡测量综合程序 && "$(key 'Name\[zh_CN\]')" == 澈衡测量综合程序 ]] ||
  fail "the menu entry's name is '$(key Name)' / '$(key 'Name\[zh_CN\]')'"
[[ "$(key Exec)" == cheheng && -x "$root/usr/bin/cheheng" ]] || fail "Exec '$(key Exec)' is not usr/bin/cheheng"
[[ "$(key Icon)" == cheheng ]] || fail "Icon is '$(key Icon)', the icons are cheheng.png and cheheng.svg"
[[ "$(key Terminal)" == false ]] || fail "Terminal is '$(key Terminal)'"

# The icons: each PNG whole and of its directory's size, the SVG a square drawing
# that renders.
for s in "${sizes[@]}"; do
  tests/package/check_icon.py "$root/usr/share/icons/hicolor/${s}x$s/apps/cheheng.png" "$s" ||
    fail "the ${s}x$s icon"
done
svg=$root/usr/share/icons/hicolor/scalable/apps/cheheng.svg
tests/package/check_icon.py "$svg" || fail "the SVG icon"
rsvg-convert --width 48 --height 48 --output "$root/rendered.png" "$svg" &&
  tests/package/check_icon.py "$root/rendered.png" 48 || fail "the SVG icon does not render"

# The programs and their modules: every library they link is on this machine; the command-line tool
# answers --help. (The window has no way to end by itself, so it is not started.)
for p in "${programs[@]}" "${modules[@]}"; do
  if ldd "$root/usr/lib/cheheng/$p" | grep 'not found'; then fail "$p links libraries not found"; fi
done
if [[ " ${programs[*]} " == *" cheheng-route "* ]]; then
  if ! out=$(timeout 10 "$root/usr/bin/cheheng-route" --help 2>&1) || [[ "$out" != *cheheng-route* ]]; then
    fail "the installed cheheng-route --help fails: $out"
  fi
fi

if [[ $failures -gt 0 ]]; then
  echo "check_package: $failures check(s) failed for $deb" >&2
  exit 1
fi
echo "check_package: $deb holds what it should (${#programs[@]} program(s), ${#sizes[@]} PNG icons and the SVG)"
