# A -D directory that does not exist or is not a directory is a rejected
# argument in a terminal run: the error line naming it, the
# error box, then the help screen, and status 0. No other drive is tested
# and nothing is made on a drive: no log, no scratch file. A batch run refuses it with 2.
source "$(dirname "$0")/lib.sh"

touch "$WORK/file"
while IFS='|' read -r directory said; do
    start -D"$directory" -S1 -T1 -C -Lrun.log --json=r.json
    wait_for "Error : -D$directory: $said" 10
    wait_for "Error in parameter(s)"
    check "-D$directory: no fallback to another drive" bash -c "! tmux capture-pane -p -t '$SESSION' | grep -q 'Could not access specified volume'"
    keys x
    wait_for "Summary of Quorvane commands"
    keys x
    check "-D$directory: status 0" test "$(wait_exit 10)" = 0
    # The JSON report is written as for every rejected command line: nothing measured.
    check "-D$directory: no log, no scratch file" test "$(ls -A "$WORK" | sort | tr '\n' ' ')" = "file r.json status stty "
    check "-D$directory: nothing measured" python3 -c "
import json, sys
r = json.load(open('$WORK/r.json'))
sys.exit(0 if r['exit_status'] == 0 and r['drive']['letter'] == '' and r['suites']['raw'] == 'not run' else 1)"
    rm "$WORK/r.json"
    check_terminal_and_sanitizers
    next_run
done <<CASES
$WORK/none|no such directory
$WORK/file|not a directory
CASES

cd "$WORK" || exit 1
"$BIN" --batch -D"$WORK/file" -S1 -T1 -Lrun.log --json=r.json > out 2> err
check "batch: status 2" test $? = 2
check "batch: said why" grep -qx "quorvane: -D$WORK/file is not a directory" err
check "batch: nothing made" test "$(ls -A "$WORK" | sort | tr '\n' ' ')" = "err file out "
finish
