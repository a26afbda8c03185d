#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: once as built for users,
# once more under AddressSanitizer and UndefinedBehaviorSanitizer. Needs no display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
# Every test has a time limit (also set on each test by the build): a test that
# waits for ever fails the run within it.
timeout=120
# CI sets CHEHENG_WERROR=1: a warning then fails the build.
werror=-DCHEHENG_WERROR=${CHEHENG_WERROR:-0}

scripts/build.sh build "$werror"
ctest --test-dir build --output-on-failure --timeout "$timeout" -j "$jobs"

scripts/build.sh build-asan -DCHEHENG_SANITIZE=ON "$werror"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure --timeout "$timeout" -j "$jobs"
