#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for the given number of seconds
# (default 60): scripts/fuzz.sh [seconds] [target...]
# Each target starts from its committed seed corpus in fuzz/corpus/<target> and
# keeps what it finds in build-fuzz/corpus/<target>; a crash lands in
# build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
scripts/setup.sh clang-14 libclang-rt-14-dev
CXX=clang++-14 CC=clang-14 cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCHEHENG_FUZZ=ON -DCHEHENG_BUILD_APP=OFF -DCHEHENG_BUILD_TESTS=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)"

targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  for d in fuzz/corpus/*/; do targets+=("$(basename "$d")"); done
fi
mkdir -p build-fuzz/findings
for t in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$t"
  echo "== $t for ${seconds}s"
  "build-fuzz/bin/${t}_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="build-fuzz/findings/${t}-" "build-fuzz/corpus/$t" "fuzz/corpus/$t"
done
