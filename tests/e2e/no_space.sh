# Test file and cache fill file not fitting on a small tmpfs: 308, seen as 52.
# Thirty more tmpfs mounted before it put it beyond the last drive letter,
# as on a machine with many mounts: it must still be the drive tested.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/small"
if ! mount -t tmpfs -o size=6m tmpfs "$WORK/small" 2>/dev/null; then
    echo "skipped: cannot mount a tmpfs here"
    exit 77
fi
umount "$WORK/small"
many=()
at_exit 'umount "$WORK/small" "${many[@]}" 2>/dev/null'
for i in $(seq 1 30); do
    mkdir -p "$WORK/many/m$i"
    mount -t tmpfs -o size=64k tmpfs "$WORK/many/m$i" && many+=("$WORK/many/m$i")
done
mount -t tmpfs -o size=6m tmpfs "$WORK/small"
check "more than 24 mounts" test "$(wc -l < /proc/self/mounts)" -gt 24
start -D"$WORK/small" -S4 -F4 -Lrun.log -C
wait_for "Do you want to run user-defined tests?" 15
keys n
wait_for "There is not enough free space on the specified volume" 60
# The memory line is a result; the heading's lines after it stay in the
# Progress window, the one active before it (cleared since), never in the
# Result window (rows 15 to 22).
result_rows=$(screen | sed -n '16,23p')
check "memory line: in the Result window" grep -qF "tmpfs: memory, not a drive" <<< "$result_rows"
check "no results file: not said in the Result window" bash -c '! grep -qF "Results will not be reported" <<< "$1"' _ "$result_rows"
keys x
status=$(wait_exit 10)
check "status 52 (308)" test "$status" = 52
check "the heading names the tmpfs" grep -qF "(tmpfs on memory" "$WORK/run.log"
check "said to be memory" grep -qF "tmpfs: memory, not a drive" "$WORK/run.log"
check "test file removed" test ! -e "$WORK/small/Quorvane.tst"

# A script hears it too: on standard error and in the JSON report's warnings.
(cd "$WORK" && "$BIN" --batch -D"$WORK/small" -S4 -F4 --json="$WORK/run.json" > /dev/null 2> "$WORK/err")
check "batch: said on standard error" grep -qF "quorvane: tmpfs: memory, not a drive" "$WORK/err"
check "batch: in the JSON warnings" /usr/bin/python3 -c '
import json, sys
r = json.load(open(sys.argv[1]))
sys.exit(not ("tmpfs: memory, not a drive" in r["warnings"] and r["drive"]["device"] == "memory"))' "$WORK/run.json"
finish
