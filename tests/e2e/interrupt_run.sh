# Ctrl-C in the middle of the measurements: status 130, the scratch files
# removed, the log closed with its trailer, the terminal restored.
source "$(dirname "$0")/lib.sh"

start -D"$WORK" -S8 -T1 -Lrun.log -C
wait_for "Do you want to run user-defined tests?" 15
keys n
wait_for "Checking : FAT read latency" 300
check "test file exists during the run" test -e "$WORK/Quorvane.tst"
keys C-c
status=$(wait_exit 10)
check "status 130" test "$status" = 130
check "test file removed" test ! -e "$WORK/Quorvane.tst"
check "cache fill file removed" test ! -e "$WORK/Cachfill.qvx"
check "log closed with its trailer" grep -qF "[End of report]" "$WORK/run.log"
check "terminal back in cooked mode" grep -qE '(^| )icanon( |$)' "$WORK/stty"
finish
