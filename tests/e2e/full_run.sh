# A complete run on a real directory: the log's sections in order with one
# trailer, both charts, an automatic results file, and no scratch file left.
# The directory is a 12 MB tmpfs where one can be mounted, so that the 4 MB
# test file and a 7 MB cache fill fill the drive that holds the log and the
# results file too: both stay whole.
source "$(dirname "$0")/lib.sh"

if mount -t tmpfs -o size=12m tmpfs "$WORK" 2>/dev/null; then
    at_exit 'cd /; umount "$WORK"'
    fill=-F7
else
    echo "no tmpfs here: the run's drive is not full"
    fill=
fi

cat > "$WORK/cases.qvx" <<'CASES'
# two good cases and a bad one
%Small reads
100 R 0 4096
%Bad mix
50 W 0 512
%Updates
50 U 0 8192 50 R 50 8192
CASES

start -D"$WORK" -S4 -T1 $fill -Lrun.log -C -RRUN1 -Ucases.qvx
wait_for "Press Return For Application Level Performance" 400 || finish
screen > "$WORK/raw_chart.txt"
check "raw chart legend" grep -qF "This drive compared to IBM PS/2 model 95 native" "$WORK/raw_chart.txt"
check "raw chart heading" grep -qF "Raw performance results" "$WORK/raw_chart.txt"
check "results file written before the chart" test "$(stat -c %s "$WORK/RUN1.DAT" 2>/dev/null)" = 119
keys Enter
wait_for "Press Return To Exit Quorvane" 10
screen > "$WORK/app_chart.txt"
check "application chart" grep -qF "Application level performance results in I/O operations per second." "$WORK/app_chart.txt"
check "short names" grep -qF "CAD / CAM  Transact.  Multimedia  DB Query   Logging   Archiving" "$WORK/app_chart.txt"
keys Enter
status=$(wait_exit 10)
check "status 0" test "$status" = 0

log="$WORK/run.log"
order_ok=1
pos=0
for part in "Benchmark run on" "Testing volume : " "Host directory : $WORK" "Report file is RUN1" "[Start of report]" \
    "Deferred-write cache size:" "Read cache size          :" "FAT read latency  =" "FAT write latency =" \
    "Raw Performance Summary (in milliseconds)" "Application Level Performance" "Archive Environment" \
    "User Defined Test Cases" "Small reads" "Bad mix : Cancelled" "Updates" "[End of report]"; do
    line=$(grep -nF -- "$part" "$log" | head -1 | cut -d: -f1)
    if [ -z "$line" ] || [ "$line" -lt "$pos" ]; then echo "out of order or missing: $part"; order_ok=0; fi
    pos=${line:-$pos}
done
check "log sections in order" test "$order_ok" = 1
check "one trailer" test "$(grep -c '\[End of report\]' "$log")" = 1
check "results file starts with OIS" test "$(head -c 3 "$WORK/RUN1.DAT")" = OIS
check "description RUN1" test "$(dd if="$WORK/RUN1.DAT" bs=1 skip=3 count=4 2>/dev/null)" = RUN1
check "test file removed" test ! -e "$WORK/Quorvane.tst"
check "cache fill file removed" test ! -e "$WORK/Cachfill.qvx"
check_terminal_and_sanitizers
[ -n "${QUORVANE_E2E_KEEP:-}" ] && cp "$log" "$WORK/raw_chart.txt" "$WORK/app_chart.txt" "$QUORVANE_E2E_KEEP/" 2>/dev/null
finish
