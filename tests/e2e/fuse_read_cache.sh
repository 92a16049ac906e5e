# A FUSE drive of known figures, mounted direct_io as many FUSE and network
# filesystems are (no page cache, its files cannot be mapped): one head at
# 5 ms an access and 4 MB/s, an LRU read cache of 256 KB in front of it (hits
# at 16 MB/s, 4 ms a block: well clear of the FUSE layer's own jitter, which
# at a real cache's 400 MB/s would be most of a hit's time). The probe's
# first read is the test file's last block, so nothing before it (opening
# the measuring stream least of all) has read the file and disturbed the
# cached tail; the verdict is never above the method's bounds of the cache;
# and the heading and the JSON report state the unit in which the measuring
# stream really moves its records.
source "$(dirname "$0")/lib.sh"

fuse_drive --direct-io --access-ms 5 --rate 4194304 --read-cache 262144 --cache-rate 16777216 \
    --transfers "$WORK/transfers"
# Until the read-cache verdict and the raw suite's first records, which are
# smaller than any unit.
small_reads() { grep -E '^read [0-9]+ [0-9]+ Quorvane.tst$' "$WORK/transfers" 2>/dev/null | awk '$3 < 32768'; }
(cd "$WORK" && exec "$BIN" --batch -D"$WORK/fuse" -S1 -T1 -L"$WORK/run.log" --json="$WORK/run.json" \
    > "$WORK/out" 2> "$WORK/err") &
run=$!
for ((i = 0; i < 600; i++)); do
    grep -qF "Read cache size" "$WORK/run.log" 2>/dev/null && [ "$(small_reads | wc -l)" -ge 20 ] && break
    kill -0 $run 2>/dev/null || break
    sleep 0.1
done
kill -TERM $run 2>/dev/null
wait $run
verdict=$(grep -F "Read cache size" "$WORK/run.log")
echo "$verdict"
# Waits for a processor are left out of the time line; a block that is slow
# only by the time still taken from it is set aside for the next, one block
# wider (256 to 384 KB). A stall the record cannot see can only make cache hits
# look like the cache's end, and so the verdict smaller; where the bounds
# fall exactly is the simulated drive's to show.
# (A record moves in pieces of at most 32 KB.)
# The unit's probe reads in the file's place before the file is made; the
# creation's first write of 16 KB ends it.
first_read=$(awk '$1 == "write" && $3 == 16384 { made = 1 } made && $1 == "read" && $4 == "Quorvane.tst" { print; exit }' \
    "$WORK/transfers")
check "the probe's first read is the file's last block" test "$first_read" = "read $((1048576 - 65536)) 32768 Quorvane.tst"
check "a read cache found, no larger than the drive's" \
    bash -c "grep -qE 'Read cache size          : (between [0-9.]+ KB and|about) ([0-9]|[0-9][0-9]|[0-2][0-9][0-9]|3[0-7][0-9]|38[0-4])\.[0-9] KB$' <<<\"\$1\"" _ "$verdict"
unit=$(sed -n 's/^.*Host directory : .*, \([0-9]*\)-byte unit).*$/\1/p' "$WORK/run.log")
json_unit=$(/usr/bin/python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["drive"]["direct_io_unit_bytes"])' \
    "$WORK/run.json" 2>/dev/null)
echo "heading unit: ${unit:-none}, JSON unit: ${json_unit:-none}, small reads: $(small_reads | awk '{print $3}' | sort -u | tr '\n' ' ')"
check "the heading states a unit" test -n "$unit"
check "the JSON states the heading's unit" test "$json_unit" = "$unit"
check "records moved in that unit" test -n "$(small_reads | head -1)"
check "no transfer smaller than the unit or off it" test -z "$(small_reads | awk -v u="${unit:-1}" '$3 % u || $2 % u')"
check "no line about a different measuring stream" bash -c "! grep -qF 'Measuring stream:' '$WORK/run.log'"
# A FUSE drive states no unit; mounted direct_io it has no pages to ask
# about, and takes 512-byte direct transfers as they are: the probe, in the
# test file's place before the file is made, ends there, and no file of its
# own ever appears on the drive.
probe=$(awk '$1 == "write" && $3 == 16384 { exit } $1 != "create" { print $1, $3 }' "$WORK/transfers" | tr '\n' ' ')
echo "the probe's transfers: $probe"
check "the unit on FUSE is 512" test "$unit" = 512
check "the probe wrote a page, then read and wrote 512 bytes" test "$probe" = "write 4096 read 512 write 512 "
check "no file made on the drive but the scratch files" \
    test -z "$(awk '$1 == "create" { print $2 }' "$WORK/transfers" | grep -vxE 'Quorvane.tst|Cachfill.qvx')"
[ "$failures" -eq 0 ] || { cat "$WORK/run.log"; grep "^read" "$WORK/transfers" | head -12; }
finish
