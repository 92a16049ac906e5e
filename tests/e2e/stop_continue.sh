# Stops of a batch run on a tmpfs drive, sent inside its application suite:
# a SIGCONT alone, to a program that was not stopped, marks nothing and
# leaves nothing out; SIGSTOP and SIGTSTP, each followed by SIGCONT, mark the
# measurements that held them "stopped", with the stopped time left out.
source "$(dirname "$0")/lib.sh"

# signals RUN KIND: five times, KIND (or nothing) for a second, then SIGCONT.
signals() {
    local run=$1 kind=$2 k
    until grep -q "^quorvane:   application suite" "$WORK/$run.err" 2>/dev/null; do
        kill -0 "$(cat "$WORK/$run.pid")" 2>/dev/null || return
        sleep 0.2
    done
    for ((k = 0; k < 5; k++)); do
        sleep 1.5
        [ "$kind" = CONT ] || kill -"$kind" "$(cat "$WORK/$run.pid")" 2>/dev/null || return
        sleep 1
        kill -CONT "$(cat "$WORK/$run.pid")" 2>/dev/null || return
    done
}

# Each run in a process group of its own beside this script's, so that the
# group is not orphaned and SIGTSTP's default stops it, as in a shell.
set -m
for run in cont stop tstp; do
    tmpfs_drive "$WORK/$run" 16m
    (cd "$WORK/$run" && exec "$BIN" --batch -D"$WORK/$run" -S2 -T1 --json="$WORK/$run.json" > "$WORK/$run.out" \
        2> "$WORK/$run.err") &
    echo $! > "$WORK/$run.pid"
done
set +m
signals cont CONT &
signals stop STOP &
signals tstp TSTP &
for run in cont stop tstp; do
    wait "$(cat "$WORK/$run.pid")"
    echo $? > "$WORK/$run.status"
done
wait

for run in cont stop tstp; do check "the $run run ends with status 0" grep -qx 0 "$WORK/$run.status"; done
check "a SIGCONT alone marks no measurement or probe stopped, and leaves nothing out" /usr/bin/python3 -c "
import json
r = json.load(open('$WORK/cont.json'))
times = [row[k + '_access_times'] for row in r['raw'] for k in ('read', 'write')]
times += [a['access_times'] for a in r['applications']] + list(r['fat_access_times'].values())
for t in times:
    assert t['disturbance']['stops'] == 0 and t['disturbance']['stopped_seconds'] == 0, t['disturbance']
    assert 'stopped' not in [m['cause'] for m in t['time_line']['marks']], t['time_line']
for line in r['probe_time_lines'].values():
    assert 'stopped' not in [m['cause'] for m in line['marks']], line"
check "a SIGCONT alone: no stop on standard error" bash -c "! grep -q stopped '$WORK/cont.err'"
for run in stop tstp; do
    check "SIG${run^^} then SIGCONT: a mix marked stopped, its second left out" /usr/bin/python3 -c "
import json
r = json.load(open('$WORK/$run.json'))
stopped = [a['access_times'] for a in r['applications']
           if 'stopped' in [m['cause'] for m in a['access_times']['time_line']['marks']]]
assert stopped, [a['access_times']['time_line'] for a in r['applications']]
assert all(t['disturbance']['stopped_seconds'] >= 0.9 for t in stopped), [t['disturbance'] for t in stopped]"
    check "SIG${run^^} then SIGCONT: counted on standard error" grep -qE "measurements marked \(.*stopped [0-9]" "$WORK/$run.err"
done
finish
