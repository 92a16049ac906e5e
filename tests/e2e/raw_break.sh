# A break in the raw suite: answered N the run ends with 0; answered Y it goes
# on, and the summary shows no raw chart and saves nothing.
source "$(dirname "$0")/lib.sh"

break_raw_suite() {  # answer
    wait_for "Do you want to run user-defined tests?" 15 || return
    keys n
    wait_for "Raw Access Tests" 120 || return
    keys Escape
    wait_for "User break - this test is invalid" 30 || return
    keys x
    wait_for "Continue with the next test suite? (Y/N)" 10 || return
    keys "$1"
}

start -D"$WORK" -S4 -T1 -Lrun.log -C
break_raw_suite n
status=$(wait_exit 15)
check "N ends the run with 0" test "$status" = 0
check "cancellation in the log" grep -qF "RAW ACCESS TEST CANCELLED - USER BREAK" "$WORK/run.log"
tmux kill-session -t "$SESSION"
rm -f "$WORK/status"

start -D"$WORK" -S4 -T1 -Lrun.log -C -RRUN2
break_raw_suite y
wait_for "Press Return To Exit Quorvane" 300
s=$(screen)
check "no raw chart" bash -c '! grep -qF "Raw performance results" <<<"$1"' _ "$s"
check "application chart" grep -qF "Application level performance results" <<<"$s"
keys Enter
status=$(wait_exit 15)
check "status 0" test "$status" = 0
check "nothing saved" test ! -e "$WORK/RUN2.DAT"
finish
