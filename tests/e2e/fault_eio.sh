# Every access fails from the raw suite on: the figures read "failed", no
# results file is written, the log stays small, and the run ends with status 1.
source "$(dirname "$0")/lib.sh"
fuse_drive

start_without_user_tests -D"$WORK/fuse" -S2 -T1 -Lrun.log -C -RFAILED
wait_for "Raw Access Tests" 300
echo "eio Quorvane.tst" > "$WORK/faults"
for ((i = 0; i < 600; i++)); do
    [ -s "$WORK/status" ] && break
    screen | grep -qE "Press [Rr]eturn|Press Any Key" && keys Enter
    sleep 0.5
done
status=$(wait_exit 10)
check "status 1" test "$status" = 1
check "raw rows read failed" grep -qE "^Read +failed +failed +failed +failed" "$WORK/run.log"
check "mixes read failed" grep -qF "failed, " "$WORK/run.log"
check "no mix figure" bash -c "! grep -qF 'I/O operations per sec.' '$WORK/run.log'"
check "no results file" test ! -e "$WORK/FAILED.DAT"
check "log stays small" test "$(stat -c %s "$WORK/run.log")" -lt 65536
check "log closed with its trailer" grep -qF "[End of report]" "$WORK/run.log"
check "scratch files removed" bash -c "! ls '$WORK'/backing/Quorvane.tst '$WORK'/backing/Cachfill.qvx 2>/dev/null"
check_terminal_and_sanitizers
finish
