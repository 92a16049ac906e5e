# The free space of the drive cannot be read: the run ends with status 1
# through the ordinary close-down, so the log gets its trailer and the JSON
# report is written, with that status.
source "$(dirname "$0")/lib.sh"
fuse_drive

echo "statfs_eio" > "$WORK/faults"
(cd "$WORK" && env -u TERM "$BIN" --batch -D"$WORK/fuse" -S1 -T1 -Lrun.log --json=r.json \
    </dev/null >"$WORK/out" 2>"$WORK/err")
status=$?
check "status 1" test "$status" = 1
check "the reason is shown" grep -qF "Error in getdfree() call" "$WORK/out" "$WORK/err"
check "log closed with its trailer" grep -qF "[End of report]" "$WORK/run.log"
check "JSON report with the status" grep -qE '"exit_status": 1' "$WORK/r.json"
check "no test file made" test ! -e "$WORK/backing/Quorvane.tst"
finish
