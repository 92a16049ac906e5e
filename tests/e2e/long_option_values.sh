# Long options as getopt_long takes them: a value after "=" or as the next
# argument, for the run's --json and for --compare's options alike; one
# without its value is refused with status 2, saying both ways to write it.
# --help names every option, --compare's among them.
source "$(dirname "$0")/lib.sh"
GOLDEN=$(readlink -f "$(dirname "$0")/../golden/run")

cd "$WORK" || exit 1
cp "$GOLDEN/BATCH.DAT" "$GOLDEN/TERM.DAT" .

# --compare: each option in both spellings gives the same output.
while IFS='|' read -r joined apart; do
    "$BIN" --compare $joined BATCH.DAT TERM.DAT > joined.out 2> joined.err
    joined_status=$?
    "$BIN" --compare $apart BATCH.DAT TERM.DAT > apart.out 2> apart.err
    apart_status=$?
    check "$apart: status 0 as $joined" test "$apart_status" = 0 -a "$joined_status" = 0
    check "$apart: the output of $joined" cmp -s joined.out apart.out
    check "$apart: nothing on standard error" test ! -s apart.err
done <<CASES
--format=csv|--format csv
--width=0|--width 0
--group=BATCH.DAT,TERM.DAT|--group BATCH.DAT,TERM.DAT
--svg=runs.svg|--svg runs.svg
CASES
"$BIN" --compare --format csv BATCH.DAT > apart.out
check "--format csv: CSV" grep -q '^figure,unit,column,' apart.out
check "--svg runs.svg: the chart" grep -q '<svg' runs.svg

"$BIN" --compare BATCH.DAT --width > out 2> err
check "--width without a value: status 2" test $? = 2
check "--width without a value: said" grep -qxF "quorvane: --width needs a value: --width=VALUE or --width VALUE" err
"$BIN" --batch -D. -S1 -T1 --json > out 2> err
check "--json without a name: status 2" test $? = 2
check "--json without a name: said" \
    grep -qxF "quorvane: --json needs the name of the report: --json=FILE or --json FILE" err
check "--json without a name: nothing made" test -z "$(ls -A | grep -v '^\(BATCH.DAT\|TERM.DAT\|runs.svg\|.*\.out\|.*\.err\|out\|err\)$')"

"$BIN" --help > help.txt
for option in --width --format --svg --group --drives --json; do
    check "--help lists $option" grep -qE "^ +$option[= ]" help.txt
done

# A terminal run takes "--json FILE" too: a rejected -D writes the report
# of a run that measured nothing, under the name given apart.
start -D"$WORK/none" -C --json r.json
wait_for "Error : -D$WORK/none: no such directory" 10
keys x
wait_for "Summary of Quorvane commands"
keys x
check "terminal run: status 0" test "$(wait_exit 10)" = 0
check "terminal run: --json r.json wrote r.json" python3 -c "
import json, sys
r = json.load(open('$WORK/r.json'))
sys.exit(0 if r['exit_status'] == 0 and r['suites']['raw'] == 'not run' else 1)"
check_terminal_and_sanitizers
finish
