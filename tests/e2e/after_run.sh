# Nothing a terminal run found is lost when its full screen goes: without a
# log the normal screen gets the report as the log would hold it; with one,
# the summary's figures (those of the JSON report) and the full path of every
# file written. A results data file saved at the summary (S) is named there
# with its full path.
source "$(dirname "$0")/lib.sh"

tmpfs_drive "$WORK/small" 6m
# The normal screen after the run, lines joined where the terminal wrapped them.
after() { tmux capture-pane -p -J -S -200 -t "$SESSION"; }

# No log, and a run that ends early (308): the report so far, with its trailer.
start -D"$WORK/small" -S4 -F4 -T1 -C --json=r.json
wait_for "Do you want to send output to a log file ?" 15
keys n
wait_for "Do you want to run user-defined tests?" 15
keys n
wait_for "There is not enough free space on the specified volume" 60
keys x
check "no log: status 52" test "$(wait_exit 20)" = 52
after > "$WORK/no_log.txt"
order_ok=1
pos=0
for part in "Benchmark run on" "Testing volume : " "Host directory : $WORK/small (tmpfs" "[Start of report]" \
    "Deferred-write cache size:" "Read cache size          :" "[End of report]" "Benchmark stopped on" \
    "quorvane: the JSON report: $WORK/r.json"; do
    line=$(grep -nF -- "$part" "$WORK/no_log.txt" | head -1 | cut -d: -f1)
    if [ -z "$line" ] || [ "$line" -lt "$pos" ]; then echo "out of order or missing: $part"; order_ok=0; fi
    pos=${line:-$pos}
done
check "no log: the report on the normal screen, in order, then the JSON report's path" test "$order_ok" = 1
check_terminal_and_sanitizers
next_run
rm -f "$WORK/r.json"

# A whole run with a log, saving the results at the summary with S.
start -D"$WORK/small" -S1 -T1 -C -Lrun.log --json=r.json
wait_for "Do you want to run user-defined tests?" 15
keys n
wait_for "Press Return For Application Level Performance" 400 || finish
keys s
wait_for "Enter filename for report datafile" 10
keys mine Enter
wait_for "Enter test description" 10
keys "my disk" Enter
wait_for "The test data have been saved" 10
keys x
wait_for "Press Return For Application Level Performance" 10
keys Enter
wait_for "Press Return To Exit Quorvane" 10
keys Enter
check "with a log: status 0" test "$(wait_exit 20)" = 0
after > "$WORK/with_log.txt"
check "with a log: the results data file written" test "$(stat -c %s "$WORK/mine.DAT")" = 119
check "with a log: no report text on the normal screen" bash -c "! grep -qF '[Start of report]' '$WORK/with_log.txt'"
# The figures are the JSON report's, in the summary's order, then the paths.
python3 - "$WORK" > "$WORK/expected.txt" <<'PY'
import json, sys
work = sys.argv[1]
r = json.load(open(work + "/r.json"))
MiB = 1048576
def rate(v, f):
    return "N/A" if not v or v <= 0 else f % v
o = r["raw_overhead"]
print("quorvane: raw performance: read %s accesses/s, %s MiB/s; write %s accesses/s, %s MiB/s" % (
    rate(o["read_accesses_per_second"], "%.1f"), rate(r["read_rate_bytes_per_second"] / MiB, "%.2f"),
    rate(o["write_accesses_per_second"], "%.1f"), rate(r["write_rate_bytes_per_second"] / MiB, "%.2f")))
short = ["CAD / CAM", "Transact.", "Multimedia", "DB Query", "Logging", "Archiving"]
print("quorvane: application level, I/O operations per second: " + ", ".join(
    "%s %s" % (n, rate(a["io_per_second"], "%.1f")) for n, a in zip(short, r["applications"])))
print("quorvane: the log: %s/run.log" % work)
print("quorvane: the results data file: %s/mine.DAT" % work)
print("quorvane: the JSON report: %s/r.json" % work)
PY
check "with a log: the summary's figures and every file's full path" \
    bash -c "grep -A4 -F 'quorvane: raw performance:' '$WORK/with_log.txt' | diff '$WORK/expected.txt' -"
check_terminal_and_sanitizers
finish
