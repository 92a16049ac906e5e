# Access times on a FUSE drive that waits a known time per access: from the
# raw suite on, 19 of every 20 reads and writes of the test file wait 2 ms
# and one waits 20 ms. Each raw measurement's percentiles are those waits
# plus the FUSE layer's own cost (about 0.1 ms at p50 and 0.3 ms at p99 on
# this project's machine by fio, more on a loaded one), never less; the
# --latency section of the report lists them all. A batch run, no terminal.
# Other work can only lengthen an access: the lower bounds hold always, the
# upper ones where the measurement's own record says nothing disturbed it and
# the FUSE daemon did not wait for a processor: the record covers the
# measuring thread and the machine as a whole, not a daemon whose own
# processors are taken while the machine's others are free.
# The drive is mounted direct_io: what the program moves reaches it as it is.
source "$(dirname "$0")/lib.sh"
fuse_drive --direct-io

# until_said TEXT: until the run's standard error says it (or the run ended).
until_said() {
    for ((i = 0; i < 3000; i++)); do
        grep -qF "$1" "$WORK/err.txt" 2>/dev/null && return
        kill -0 "$run" 2>/dev/null || return
        sleep 0.1
    done
}
# daemon_waits: the FUSE daemon's time waiting for a processor (ns) and its
# voluntary switches, summed over its threads; nothing where the kernel keeps
# no such record.
daemon_waits() {
    local delay=0 switches=0 task d n
    for task in /proc/$FUSE_PID/task/*; do
        read -r _ d _ < "$task/schedstat" 2>/dev/null || return
        n=$(awk '/^voluntary_ctxt_switches/ {print $2}' "$task/status" 2>/dev/null)
        delay=$((delay + d)) switches=$((switches + ${n:-0}))
    done
    echo "$delay $switches"
}
(cd "$WORK" && exec "$BIN" --batch -D"$WORK/fuse" -S2 -T1 --latency --json="$WORK/r.json" < /dev/null \
    > "$WORK/out.txt" 2> "$WORK/err.txt") &
run=$!
until_said "quorvane: raw access suite"
echo "delay Quorvane.tst 2x19 20" > "$WORK/faults"
waits_before=$(daemon_waits)
# The raw suite is all it takes; the run's end in order writes the section
# and the report.
until_said "quorvane: application suite"
waits_after=$(daemon_waits)
kill -TERM "$run"
wait "$run"
check "status 143 after SIGTERM" test $? = 143
check "the report validates" "${JSON_CHECK:-$(dirname "$BIN")/tests/json_check}" "$WORK/r.json"
check "the section in the report" grep -qF "Access time distribution (each time in ns, us, ms or s)" "$WORK/out.txt"
# A write smaller than the stream's unit (512 bytes here) reads and writes a
# whole unit: two waits per access. The waits are sleeps, so no figure falls below them.
check "percentiles are the waits" /usr/bin/python3 - "$WORK/r.json" "$waits_before" "$waits_after" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))
unit = r["drive"]["direct_io_unit_bytes"] or 1
ok = True
bounded = 0
# The daemon's waits for a processor over the raw suite, less 20 us a
# wake-up (as the program allows its own thread).
waited = None
if sys.argv[2] and sys.argv[3]:
    (delay0, switches0), (delay1, switches1) = (map(int, a.split()) for a in sys.argv[2:4])
    waited = max(0.0, (delay1 - delay0) * 1e-9 - (switches1 - switches0) * 20e-6)
# The tightest bound below is the 512-byte ratio's 10 % of a 2 ms wait: the
# daemon's waits move a median that far where they hold about half of one
# measurement's accesses 0.2 ms each, or less for the accesses the layer's
# jitter already put near it. Beyond a quarter of that the bounds are not
# the drive's to keep.
least = min(row[k + "_access_times"]["count"] for row in r["raw"] for k in ("read", "write"))
daemon_limit = least * 0.2e-3 / 4
daemon_free = waited is not None and waited < daemon_limit
print("the FUSE daemon waited %s for a processor (bounds checked below %.1f ms)"
      % ("an unknown time" if waited is None else "%.1f ms" % (waited * 1000), daemon_limit * 1000))
for row in r["raw"]:
    for kind in ("read", "write"):
        t = row[kind + "_access_times"]
        got = {p: t[p + "_seconds"] * 1000 for p in ("min", "p50", "p90", "p99", "max")}
        wait = 4.0 if kind == "write" and row["record_bytes"] % unit else 2.0
        bad = [p for p in ("min", "p50", "p90") if got[p] < wait]
        bad += [p for p in ("p99", "max") if got[p] < 20.0]
        if not t["disturbed"] and daemon_free:
            bounded += 1
            # Each access waits on the FUSE daemon too, whose delays the
            # record does not see: the fastest access bounds the layer's
            # cost, and the median is the short wait, not the long one.
            bad += [p for p in ("min",) if got[p] > wait + 1.5]
            bad += [p for p in ("p50",) if got[p] >= 20.0]
        if bad:
            ok = False
            print("FAIL:", row["record_bytes"], kind, got, bad, t["disturbance"])
    # A FUSE drive takes 512 bytes as they are: a 512-byte write waits once,
    # as a read does, and costs what the read costs (where neither
    # measurement's record says other work took from it, nor did the daemon wait).
    if row["record_bytes"] == 512:
        reads, writes = row["read_access_times"], row["write_access_times"]
        ratio = writes["p50_seconds"] / reads["p50_seconds"]
        print("512-byte writes against reads (p50): %.3f" % ratio)
        if daemon_free and not reads["disturbed"] and not writes["disturbed"] and not 0.9 <= ratio <= 1.1:
            ok = False
            print("FAIL: 512-byte writes are not within 10 % of 512-byte reads")
print("upper bounds checked on %d of %d measurements (the others disturbed or the daemon kept waiting)" % (bounded, 2 * len(r["raw"])))
sys.exit(0 if ok else 1)
PY
check "no scratch file left" bash -c "! ls '$WORK'/backing/Quorvane.tst '$WORK'/backing/Cachfill.qvx 2>/dev/null"
[ "$failures" -eq 0 ] || tail -30 "$WORK/err.txt"
finish
