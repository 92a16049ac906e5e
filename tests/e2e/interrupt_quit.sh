# Ctrl-\ (SIGQUIT) ends the run like Ctrl-C: status 131, the scratch files
# removed, the log closed with its trailer, the terminal restored.
source "$(dirname "$0")/lib.sh"

start_without_user_tests -D"$WORK" -S2 -T1 -Lrun.log -C
wait_for "Gathering information about environment" 60
keys 'C-\'
status=$(wait_exit 10)
check "status 131" test "$status" = 131
check "test file removed" test ! -e "$WORK/Quorvane.tst"
check "cache fill file removed" test ! -e "$WORK/Cachfill.qvx"
check "log closed with its trailer" grep -qF "[End of report]" "$WORK/run.log"
check_terminal_and_sanitizers
finish
