# Escape while the test file is created: message 102, status 102, no file left.
source "$(dirname "$0")/lib.sh"

start -D"$WORK" -S1024 -Lrun.log -C
wait_for "Do you want to run user-defined tests?" 15
keys n
wait_for "megabyte testfile" 20
keys Escape
wait_for "User break - all tests cancelled" 20
check "termination line" grep -qF "Quorvane terminated with error code 102" <<<"$(screen)"
keys x
status=$(wait_exit 10)
check "status 102" test "$status" = 102
check "test file removed" test ! -e "$WORK/Quorvane.tst"
check "log ends with one trailer" test "$(grep -c '\[End of report\]' "$WORK/run.log")" = 1
finish
