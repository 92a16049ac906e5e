# A FUSE drive of known figures: an LRU read cache of 256 KB (hits at 16 MB/s,
# 4 ms a block, well clear of the FUSE layer's own jitter) in front of a
# 1 MB/s medium. The probe finds the cache at the method's own bounds (so
# opening the measuring stream must not read the file and disturb the cached
# tail), and the heading and the JSON report state the unit in which the
# measuring stream really moves its records.
source "$(dirname "$0")/lib.sh"

fuse_drive --rate 1048576 --read-cache 262144 --cache-rate 16777216 --transfers "$WORK/transfers"
# Until the read-cache verdict and the raw suite's first records, which are
# smaller than any unit.
small_reads() { grep -E '^read [0-9]+ [0-9]+ Quorvane.tst$' "$WORK/transfers" 2>/dev/null | awk '$3 < 32768'; }
one_run() {
    rm -f "$WORK/run.log" "$WORK/run.json"
    : > "$WORK/transfers"
    (cd "$WORK" && exec "$BIN" --batch -D"$WORK/fuse" -S1 -T1 -L"$WORK/run.log" --json="$WORK/run.json" \
        > "$WORK/out" 2> "$WORK/err") &
    local run=$!
    for ((i = 0; i < 600; i++)); do
        grep -qF "Read cache size" "$WORK/run.log" 2>/dev/null && [ "$(small_reads | wc -l)" -ge 20 ] && break
        kill -0 $run 2>/dev/null || break
        sleep 0.1
    done
    kill -TERM $run 2>/dev/null
    wait $run
    grep -F "Read cache size" "$WORK/run.log"
}
one_run
check "read cache found at the method's bounds" \
    grep -qF "Read cache size          : between 256.0 KB and 320.0 KB" "$WORK/run.log"
unit=$(sed -n 's/^.*Host directory : .*, \([0-9]*\)-byte unit).*$/\1/p' "$WORK/run.log")
json_unit=$(/usr/bin/python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["drive"]["direct_io_unit_bytes"])' \
    "$WORK/run.json" 2>/dev/null)
echo "heading unit: ${unit:-none}, JSON unit: ${json_unit:-none}, small reads: $(small_reads | awk '{print $3}' | sort -u | tr '\n' ' ')"
check "the heading states a unit" test -n "$unit"
check "the JSON states the heading's unit" test "$json_unit" = "$unit"
check "records moved in that unit" test -n "$(small_reads | head -1)"
check "no transfer smaller than the unit or off it" test -z "$(small_reads | awk -v u="${unit:-1}" '$3 % u || $2 % u')"
check "no line about a different measuring stream" bash -c "! grep -qF 'Measuring stream:' '$WORK/run.log'"
[ "$failures" -eq 0 ] || { cat "$WORK/run.log"; grep "^read" "$WORK/transfers" | head -12; }
finish
