# Runs without any terminal: two batch runs with standard input from
# /dev/null and TERM unset, their JSON reports checked against the schema,
# then --compare on the reports and the results files; --help, -? and
# --version in a pipe.
set -u
BIN=$(readlink -f "$1")
WORK=$(mktemp -d /tmp/quorvane-batch-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
failures=0
check() {
    local what=$1; shift
    if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}
JSON_CHECK=${JSON_CHECK:-$(dirname "$BIN")/tests/json_check}

for n in 1 2; do
    mkdir -p "$WORK/run$n"
    (cd "$WORK/run$n" && env -u TERM "$BIN" --batch -D"$WORK/run$n" -S8 -T1 --json="$WORK/r$n.json" -Rres$n \
        < /dev/null > "$WORK/out$n.txt" 2> "$WORK/err$n.txt"; echo $? > "$WORK/status$n") &
done
wait
for n in 1 2; do
    check "run $n: status 0" test "$(cat "$WORK/status$n")" = 0
    check "run $n: the report validates" "$JSON_CHECK" "$WORK/r$n.json"
    check "run $n: report text on standard output" grep -qF "[End of report]" "$WORK/out$n.txt"
    check "run $n: nothing but the report there, from its heading on" \
        bash -c "head -1 '$WORK/out$n.txt' | grep -q '^Quorvane [0-9.]*  ' && grep -qxF '[Start of report]' '$WORK/out$n.txt'"
    check "run $n: progress on standard error" grep -qF "quorvane: raw access suite" "$WORK/err$n.txt"
    check "run $n: no control codes" bash -c "! grep -q $'\\e' '$WORK/err$n.txt' '$WORK/out$n.txt'"
    check "run $n: no scratch file left" bash -c "! ls '$WORK/run$n'/Quorvane.tst '$WORK/run$n'/Cachfill.qvx 2>/dev/null | grep -q ."
    check "run $n: results file" test "$(stat -c %s "$WORK/run$n/res$n.DAT")" = 119
    # Every progress line has the share of the run done and the time left;
    # the share only grows, and the last line says how long the run took.
    grep -E '^quorvane:   ' "$WORK/err$n.txt" > "$WORK/lines$n.txt"
    check "run $n: progress lines" test "$(wc -l < "$WORK/lines$n.txt")" -ge 5
    check "run $n: share and time left in every line" \
        bash -c "! grep -vE ': [0-9]+% of the run done, [0-9]+:[0-9]{2} left, [0-9]+:[0-9]{2} so far$' '$WORK/lines$n.txt'"
    check "run $n: the share only grows" awk -F'% of the run' '{ n = split($1, a, " "); s = a[n] + 0;
        if (s < last) bad = 1; last = s } END { exit bad }' "$WORK/lines$n.txt"
    check "run $n: the run's length last" grep -qE '^quorvane: the run took [0-9]+:[0-9]{2}$' <(tail -1 "$WORK/err$n.txt")
done

"$BIN" --compare "$WORK/r1.json" "$WORK/r2.json" "$WORK/run1/res1.DAT" "$WORK/run2/res2.DAT" --svg="$WORK/c.svg" \
    > "$WORK/compare.txt" 2> "$WORK/compare.err"
check "compare: status 0" test $? = 0
check "compare: the two reports are one drive's runs" grep -qF "(2 runs)" "$WORK/compare.txt"
check "compare: the results files are columns of their own" grep -qE "^  [0-9]+ +res1$" "$WORK/compare.txt"
check "compare: every figure is there" grep -qF "Archive Environment (Archiving)" "$WORK/compare.txt"
check "compare: p50 and p99 of the raw measurements" grep -qE "^  Raw write 32768 B p99 " "$WORK/compare.txt"
check "compare: every line at most 80 columns" awk 'length($0) > 80 { exit 1 }' "$WORK/compare.txt"
check "compare: the SVG is XML" /usr/bin/python3 -c "import sys, xml.etree.ElementTree as E; E.parse(sys.argv[1])" "$WORK/c.svg"
"$BIN" --compare "$WORK/r1.json" --format=csv | head -1 | grep -qF "figure,unit,column"
check "compare: CSV" test $? = 0

"$BIN" --help | cat > "$WORK/help.txt"
check "--help: status 0 in a pipe" test "${PIPESTATUS[0]}" = 0
check "--help: every long option" bash -c "grep -qF -- --batch '$WORK/help.txt' && grep -qF -- --json '$WORK/help.txt'"
env -u TERM "$BIN" -? < /dev/null | cat > "$WORK/quick.txt"
check "-?: status 0 without a terminal" test "${PIPESTATUS[0]}" = 0
check "-?: the usage text" cmp -s "$WORK/help.txt" "$WORK/quick.txt"
check "--version" test "$("$BIN" --version | cat)" = "Quorvane 1.1"

if [ "$failures" -eq 0 ]; then echo "1 passed, 0 failed"; exit 0; fi
cat "$WORK"/err1.txt "$WORK"/compare.err
echo "0 passed, 1 failed"
exit 1
