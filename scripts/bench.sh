#!/usr/bin/env bash
# Installs what is missing (Google Benchmark besides what the build needs), builds
# and runs every benchmark, headless. Each prints its figures as ratios of two
# measurements taken in the same run, interleaved, so that a load on the machine
# falls on both sides alike. Arguments go to every benchmark program, for example
#   scripts/bench.sh --benchmark_repetitions=15
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh libbenchmark-dev
# A build directory of its own, so that the benchmark setting never sticks in build/.
dir=build-bench
scripts/build.sh "$dir" -DCHEHENG_BUILD_BENCH=ON -DCHEHENG_BUILD_TESTS=OFF
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

# The record workbook's peer: the first interpreter that imports openpyxl.
python=
for candidate in /usr/bin/python3 python3; do
  if "$candidate" -c 'import openpyxl' 2>/dev/null; then python=$candidate; break; fi
done
[[ -n "$python" ]] || { echo "No Python here imports openpyxl (scripts/setup.sh installs python3-openpyxl)." >&2; exit 1; }

echo "== 1. Geometry per point against as many sines and cosines"
"$dir"/bin/bench_geometry "$@"
echo "== 2. One result appended to the result log"
"$dir"/bin/bench_log "$@"
echo "== 3. The record workbook against openpyxl"
"$dir"/bin/bench_record --python="$python" "$@"
echo "== 4. Start-up against an empty Qt window"
"$dir"/bin/bench_startup "$@"
echo "== 5. Road model queries on 1,000 elements against 10"
"$dir"/bin/bench_route "$@"
echo "== 5b. locate on 10⁶ one-metre elements against 10 elements"
"$dir"/bin/bench_locate "$@"
echo "== 6. A stake list of 10^5 stations against writing its rows, and its memory"
"$dir"/bin/bench_stakes "$@"
echo "== 7. A frame of the route window's plan (1,000 elements, 10^4 stakes) against its bare polyline; with 10^6 stakes against 10^4"
"$dir"/bin/bench_plan_view "$@"
echo "== 8. A station lookup with 10^4 station equations against one"
"$dir"/bin/bench_stationing "$@"
echo "== 9. Streamed queries of 10^6 rows through cheheng-route against a floor in C"
"$dir"/bin/bench_streamed_query "$@"
echo "== 10. A stake workbook of 10^6 stations against 10^5 (peak memory), and of 10^5 against openpyxl's write-only mode"
"$dir"/bin/bench_stake_workbook --python="$python" "$@"
echo "== 11. LandXML import of 10^4 and 10^5 elements against pugixml loading and walking the same file"
"$dir"/bin/bench_landxml "$@"
