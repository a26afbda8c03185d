#!/bin/sh
# The executable as a script meets it: its output, its error stream and its exit
# statuses. Arguments: the cheheng-route executable and the fixtures directory;
# CHEHENG_EMULATOR names what runs it on a cross-build (Wine).
set -u
bin=$1
run() { ${CHEHENG_EMULATOR:-} "$bin" "$@"; }
fixtures=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "$1" >&2
    exit 1
}

run info --jd "$fixtures/circle_jd.csv" >"$work/out" 2>"$work/err" || fail "info: exit status $?"
grep -q '^ZY,JD1,4999.9986,880.0086,0.0000,0.000000$' "$work/out" || fail "info: no ZY row"
[ -s "$work/err" ] && fail "info: unexpected error output"

printf 'K5+100 5\nK9+000\n' | run at --jd "$fixtures/circle_jd.csv" >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 1 ] || fail "at: exit status $status, not 1"
grep -q '^5100.0000,5.0000,976.5323,21.2382,' "$work/out" || fail "at: the answered row is missing"
grep -q '^第 2 行：' "$work/err" || fail "at: the refused row's line is not named"

# Rows from a pipe are answered in blocks: every one of many rows comes out, in
# the order of the rows, and a refused row among them is still told by its line.
awk 'BEGIN { for (i = 0; i < 3000; ++i) print (i == 1500 ? "K9+000" : 4200 + (i * 37) % 1800 " 2.5") }' >"$work/rows"
run at --jd "$fixtures/circle_jd.csv" <"$work/rows" 2>"$work/err" | cat >"$work/out"
[ "$(wc -l <"$work/out")" -eq 3000 ] || fail "at, many rows: not one line a row answered"
awk 'NR != 1501 { printf "%.4f,2.5000\n", $1 }' "$work/rows" >"$work/expected"
tail -n +2 "$work/out" | cut -d, -f1,2 | cmp -s - "$work/expected" || fail "at, many rows: rows lost or out of order"
[ "$(wc -l <"$work/err")" -eq 1 ] && grep -q '^第 1501 行：' "$work/err" || fail "at, many rows: the refused row is not told"

run info --jd "$fixtures/overlapping_jd.csv" >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 2 ] || fail "refused route: exit status $status, not 2"
grep -q 'overlapping_jd.csv' "$work/err" || fail "refused route: the file is not named"

run stakes --jd "$fixtures/circle_jd.csv" --from K4+980 --to K5+000 --keypoints --offsets -7.5 \
    >"$work/out" 2>"$work/err" || fail "stakes: exit status $?"
grep -q '^K4+999.999-L7.5,4999.9986,-7.5000,880.0086,-7.5000,,0.000000,ZY$' "$work/out" || fail "stakes: no ZY side stake"
[ "$(wc -l <"$work/out")" -eq 7 ] || fail "stakes: not one line a stake"

run stakes --jd "$fixtures/circle_jd.csv" --format xlsx -o "$work/stakes.xlsx" >"$work/out" 2>"$work/err" ||
    fail "stakes --format xlsx: exit status $?"
[ "$(head -c 2 "$work/stakes.xlsx")" = "PK" ] || fail "stakes --format xlsx: no workbook written"
[ -s "$work/out" ] && fail "stakes --format xlsx: output besides the file"

run convert --jd "$fixtures/circle_jd.csv" "$work/route.xlsx" >"$work/out" 2>"$work/err" ||
    fail "convert: exit status $?"
run info "$work/route.xlsx" >"$work/out" 2>"$work/err" || fail "info of the converted workbook: exit status $?"
grep -q '^ZY,JD1,4999.9986,880.0086,0.0000,0.000000$' "$work/out" || fail "info of the converted workbook: no ZY row"

run --help >"$work/out" || fail "--help: exit status $?"
grep -q '^用法：cheheng-route' "$work/out" || fail "--help: no usage line"
exit 0
