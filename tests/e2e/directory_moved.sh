# The run holds the directory under test open and makes and removes its
# scratch files relative to it. Renamed during the run, the directory keeps
# none of them; replaced by another directory of its name (the first moved
# away or removed), the run fails with status 1, says why on standard error
# and in the log, and makes nothing in the new one.
source "$(dirname "$0")/lib.sh"
cd "$WORK" || exit 1

# start_run: a batch run on $WORK/sub, until its first cache fill file stands.
start_run() {
    mkdir "$WORK/sub"
    "$BIN" --batch -D"$WORK/sub" -S1 -T1 -F1 -L"$WORK/run.log" --json="$WORK/r.json" > out 2> err &
    run_pid=$!
    for ((i = 0; i < 600; i++)); do [ -e "$WORK/sub/Cachfill.qvx" ] && return 0; sleep 0.1; done
    echo "FAIL: no cache fill file"
    failures=$((failures + 1))
}

# Renamed: the fills go on in the directory under its new name; at the end
# (a SIGTERM, once the next phase has made its fill there) nothing is left.
start_run
mv "$WORK/sub" "$WORK/moved"
for ((i = 0; i < 600; i++)); do grep -q "^quorvane: FAT latency" err && break; sleep 0.1; done
for ((i = 0; i < 100; i++)); do [ -e "$WORK/moved/Cachfill.qvx" ] && break; sleep 0.1; done
check "renamed: the next fill made in the directory under its new name" test -e "$WORK/moved/Cachfill.qvx"
kill -TERM "$run_pid"
wait "$run_pid"
check "renamed: status 143 after SIGTERM" test "$?" = 143
check "renamed: nothing left in the directory" test -z "$(ls -A "$WORK/moved")"
check "renamed: no directory made under the old name" test ! -e "$WORK/sub"
check "renamed: every measurement flushed" python3 -c "
import json, sys
sys.exit(0 if json.load(open('$WORK/r.json'))['cache_not_flushed'] == [] else 1)"
check "renamed: no replacement said" bash -c "! grep -q 'replaced' '$WORK/err' '$WORK/run.log'"
rm -rf "$WORK/moved" "$WORK/run.log" "$WORK/r.json"

REPLACED="the test directory $WORK/sub was replaced by another of its name during the run: nothing is made in the new one, and the run ends"
# replaced HOW: the run ends at its next fill with 1 and leaves the new
# directory as the user made it.
replaced() {
    echo mine > "$WORK/mine.txt"
    mkdir "$WORK/sub"
    mv "$WORK/mine.txt" "$WORK/sub/mine.txt"
    wait "$run_pid"
    check "$1: status 1" test "$?" = 1
    check "$1: said on standard error" grep -qxF "quorvane: $REPLACED" err
    check "$1: said in a line of the log" grep -qxF "$REPLACED" run.log
    check "$1: the log has its trailer" grep -q "^Benchmark stopped on " run.log
    check "$1: the new directory untouched" test "$(ls -A "$WORK/sub")" = mine.txt
    check "$1: the user's file as it was" test "$(cat "$WORK/sub/mine.txt")" = mine
    check "$1: the JSON report has the status" python3 -c "
import json, sys
sys.exit(0 if json.load(open('$WORK/r.json'))['exit_status'] == 1 else 1)"
    rm -rf "$WORK/sub" "$WORK/run.log" "$WORK/r.json"
}

# Moved away and another made under its name: the old one keeps nothing either.
start_run
mv "$WORK/sub" "$WORK/old"
replaced "moved away"
check "moved away: nothing left in the old directory" test -z "$(ls -A "$WORK/old")"
rm -rf "$WORK/old"

# Removed and made again.
start_run
rm -rf "$WORK/sub"
replaced "removed"
check "no other file made" test "$(ls -A "$WORK" | sort | tr '\n' ' ')" = "err out "
finish
