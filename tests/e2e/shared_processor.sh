# A processor shared with a busy process marks every measurement that ran on
# it, naming the cause with its figures: in the JSON report, in a warning
# line per measurement and in the count at the end on standard error.
source "$(dirname "$0")/lib.sh"

tmpfs_drive "$WORK/drive" 16m
cd "$WORK" || exit 1
# The last processor this test may use: under taskset, one of its own set,
# never a processor another run measures on.
CPU=$(/usr/bin/python3 -c 'import os; print(max(os.sched_getaffinity(0)))')
taskset -c "$CPU" bash -c 'while :; do :; done' &
BUSY=$!
at_exit "kill $BUSY 2>/dev/null"

taskset -c "$CPU" "$BIN" --batch -D"$WORK/drive" -S2 -T1 --json=r.json > out 2> err
check "the run ends with status 0" test $? = 0
check "the schema fits" python3 -c "
import json
r = json.load(open('r.json'))
assert r['schema_version'] == 4"
check "every raw measurement and mix marked: a shared processor, with its rate" python3 -c "
import json, re
r = json.load(open('r.json'))
times = [row[k + '_access_times'] for row in r['raw'] for k in ('read', 'write')]
times += [a['access_times'] for a in r['applications']]
for t in times:
    assert t['disturbed'], t['time_line']
    causes = {m['cause']: m['text'] for m in t['time_line']['marks']}
    text = causes['shared processor']
    assert re.fullmatch(r'shared processor: \d+ preemptions a second', text), text
    assert t['disturbance']['preemptions_per_second'] > t['disturbance']['preemption_bound_per_second'], t['disturbance']"
check "a warning line for a marked measurement" grep -qE "^quorvane: warning: Raw read 8192 B is marked: shared processor: [0-9]+ preemptions a second" err
check "the count of the marked measurements at the end" grep -qE "^quorvane: [0-9]+ of 21 measurements marked \(shared processor [0-9]+" err
finish
