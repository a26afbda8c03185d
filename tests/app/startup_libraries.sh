#!/bin/sh
# The libraries the window loads before its first frame are those it links: none of
# Qt Network or Qt Print Support, nor what they alone bring (Kerberos, CUPS). The
# program's modules link them and are loaded on first use; each finds all it links.
# Usage: startup_libraries.sh <cheheng> <cheheng-beacon.so> <cheheng-print.so>
set -eu
program=$1 beacon=$2 print=$3
linked=$(ldd "$program")
for lib in libQt6Network libQt6PrintSupport libcups libgssapi_krb5 libkrb5; do
  if printf '%s\n' "$linked" | grep -q "$lib"; then
    echo "$program links $lib, which then loads before the first frame" >&2
    exit 1
  fi
done
ldd "$beacon" | grep -q libQt6Network || { echo "$beacon does not link Qt Network" >&2; exit 1; }
ldd "$print" | grep -q libQt6PrintSupport || { echo "$print does not link Qt Print Support" >&2; exit 1; }
if ldd "$beacon" "$print" | grep 'not found' >&2; then exit 1; fi
echo "startup_libraries: $(printf '%s\n' "$linked" | grep -c .) libraries at start, the modules apart"
