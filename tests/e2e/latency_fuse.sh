# Access times on a FUSE drive that waits a known time per access: from the
# raw suite on, 19 of every 20 reads and writes of the test file wait 2 ms
# and one waits 20 ms. Each raw measurement's percentiles are those waits
# plus the FUSE layer's own cost (about 0.1 ms at p50 and 0.3 ms at p99 on
# this project's machine by fio, more on a loaded one), never less; the
# --latency section of the report lists them all. A batch run, no terminal.
source "$(dirname "$0")/lib.sh"
fuse_drive

(cd "$WORK" && "$BIN" --batch -D"$WORK/fuse" -S2 -T1 --latency --json="$WORK/r.json" < /dev/null \
    > "$WORK/out.txt" 2> "$WORK/err.txt"; echo $? > "$WORK/status") &
for ((i = 0; i < 1800; i++)); do
    grep -qF "quorvane: raw access suite" "$WORK/err.txt" 2>/dev/null && break
    sleep 0.1
done
echo "delay Quorvane.tst 2x19 20" > "$WORK/faults"
status=$(wait_exit 600)
check "status 0" test "$status" = 0
check "the report validates" "${JSON_CHECK:-$(dirname "$BIN")/tests/json_check}" "$WORK/r.json"
check "the section in the report" grep -qF "Access time distribution (milliseconds)" "$WORK/out.txt"
# 64-byte writes move a 512-byte unit each way: two waits per access; left out.
check "percentiles are the waits" /usr/bin/python3 - "$WORK/r.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))
ok = True
for row in r["raw"]:
    for kind in ("read", "write"):
        if row["record_bytes"] == 64 and kind == "write":
            continue
        t = row[kind + "_access_times"]
        got = {p: t[p + "_seconds"] * 1000 for p in ("min", "p50", "p90", "p99", "max")}
        want = {"min": 2.0, "p50": 2.0, "p90": 2.0, "p99": 20.0}
        # The layer's cost is a fraction of a millisecond; a loaded machine gets a margin.
        bad = [p for p, w in want.items() if not w <= got[p] <= w + (1.5 if w < 10 else 5.0)]
        if bad or got["max"] < 20.0:
            ok = False
            print("FAIL:", row["record_bytes"], kind, got, bad)
sys.exit(0 if ok else 1)
PY
check "no scratch file left" bash -c "! ls '$WORK'/backing/Quorvane.tst '$WORK'/backing/Cachfill.qvx 2>/dev/null"
[ "$failures" -eq 0 ] || tail -30 "$WORK/err.txt"
finish
