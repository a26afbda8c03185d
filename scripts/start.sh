#!/usr/bin/env bash
# Installs what is missing, builds and starts 澈衡测量综合程序.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build
exec build/bin/cheheng
