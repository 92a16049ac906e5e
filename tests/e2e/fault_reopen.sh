# The test file cannot be reopened after its creation: message 305 through
# the normal end, not a crash; terminal restored, log closed with its trailer.
source "$(dirname "$0")/lib.sh"
fuse_drive

echo "fail_open Quorvane.tst" > "$WORK/faults"
start_without_user_tests -D"$WORK/fuse" -S2 -T1 -Lrun.log -C
wait_for "Could not access the test file" 60
keys x
status=$(wait_exit 10)
check "status 49 (305)" test "$status" = 49
check "test file removed" test ! -e "$WORK/backing/Quorvane.tst"
check "log closed with its trailer" grep -qF "[End of report]" "$WORK/run.log"
check "heading names the mode and unit the test file got" grep -qE "\(fuse on .*, direct I/O, [0-9]+-byte unit\)" "$WORK/run.log"
check_terminal_and_sanitizers
finish
