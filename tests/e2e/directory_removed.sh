# The directory under test removed while the run goes on: the cache fill
# file cannot be made, so the measurement after it may have been served from
# the caches. It is marked in the JSON report and counted on standard error;
# the run stopped by SIGTERM says so, with the signal, and ends with 143.
source "$(dirname "$0")/lib.sh"

mkdir "$WORK/dir"
cd "$WORK" || exit 1
"$BIN" --batch -D"$WORK/dir" -S1 -T1 -F1 -Lrun.log --json=r.json > out 2> err &
run_pid=$!
# Once the test file is open for the measurements, its directory goes.
for ((i = 0; i < 600; i++)); do grep -q "^quorvane: read cache$" err && break; sleep 0.1; done
rm -rf "$WORK/dir"
for ((i = 0; i < 600; i++)); do grep -q "^Could not open cache file$" err && break; sleep 0.1; done
kill -TERM "$run_pid"
wait "$run_pid"
status=$?
check "status 143 after SIGTERM" test "$status" = 143
check "the failed flush said as the screen says it" grep -qx "Could not open cache file" err
check "the interruption said with its signal" grep -qx "quorvane: interrupted by SIGTERM (signal 15)" err
check "the unflushed measurement counted" grep -qx \
    "quorvane: cache not flushed before 1 measurement (the cache fill file could not be made): its figures may come from the drive's caches" err
check "the interruption comes before the last line" bash -c \
    "grep -n . '$WORK/err' | grep -A100 'interrupted by SIGTERM' | tail -1 | grep -q 'the run took'"
check "the JSON report marks the read rate and names the signal" python3 -c "
import json, sys
r = json.load(open('$WORK/r.json'))
ok = (r['cache_not_flushed'] == [{'measurement': 'Read transfer rate', 'figure': '/read_rate_bytes_per_second'}]
      and r['interrupted'] == {'signal': 15, 'name': 'SIGTERM'} and r['exit_status'] == 143)
sys.exit(0 if ok else 1)"
if [ -n "${JSON_CHECK:-}" ]; then check "the report keeps to its schema" "$JSON_CHECK" "$WORK/r.json"; fi
check "the log ends with its trailer" grep -q "^Benchmark stopped on " run.log
check "the report text on standard output" grep -qx "\[Start of report\]" out
check "no other file made" test "$(ls -A "$WORK" | sort | tr '\n' ' ')" = "err out r.json run.log "
finish
