# The test directory's lock: a directory that cannot be opened for its lock
# is tested all the same, but never silently: a warning in the log's host
# line, on standard error and in the JSON report. Where the lock works, a
# second run in the same directory is refused with 1 while the first holds it.
source "$(dirname "$0")/lib.sh"
fuse_drive

mkdir "$WORK/backing/t"
cd "$WORK" || exit 1
warning="the test directory could not be locked (Input/output error): another run there is not kept out"

# wait_line FILE LINE: until the file holds the line.
wait_line() {
    for ((i = 0; i < 600; i++)); do grep -qxF -- "$2" "$1" && return 0; sleep 0.1; done
    echo "FAIL: $1 never held: $2"
    failures=$((failures + 1))
}

echo "fail_opendir t" > "$WORK/faults"
"$BIN" --batch -D"$WORK/fuse/t" -S1 -T1 -Lrun.log --json=r.json > out 2> err &
run_pid=$!
wait_line err "quorvane: creating the test file"
kill -TERM "$run_pid"
wait "$run_pid"
check "status 143 after SIGTERM" test $? = 143
check "the warning on standard error" grep -qxF "quorvane: warning: $warning" err
check "the warning in the log's host line" grep -qE \
    "^	Host directory : $WORK/fuse/t \(fuse.* on .*; not locked: Input/output error\)$" run.log
check "the warning in the JSON report" python3 -c "
import json, sys
sys.exit(0 if '$warning' in json.load(open('$WORK/r.json'))['warnings'] else 1)"
check "scratch files removed" test -z "$(ls -A "$WORK/backing/t")"
rm -f out err run.log r.json

: > "$WORK/faults"
"$BIN" --batch -D"$WORK/fuse/t" -S1 -T1 -Lrun.log > out 2> err &
run_pid=$!
wait_line err "quorvane: creating the test file"
"$BIN" --batch -D"$WORK/fuse/t" -S1 -T1 -Lsecond.log --json=second.json > out2 2> err2
check "a second run beside a locked one: status 1" test $? = 1
check "said why" grep -qxF "quorvane: another run is testing $WORK/fuse/t: wait for it to end or choose another directory" err2
check "the second run made nothing" test ! -e second.log -a ! -e second.json
kill -TERM "$run_pid"
wait "$run_pid"
check "the locked run warned of nothing" bash -c "! grep -q 'could not be locked' '$WORK/err' '$WORK/run.log'"
finish
