# Breaks typed in a real terminal: Escape in the raw suite answered Y goes
# on with the next suite; Escape there answered N ends the run with 0, each
# cancellation in the log and no results file saved. (What the summary then
# shows, and N in the raw suite, the simulated machine's runs show.)
source "$(dirname "$0")/lib.sh"

# break_suite SCREEN ANSWER: Escape once the screen shows SCREEN, then ANSWER
# to the question whether to go on.
break_suite() {
    wait_for "$1" 300 || return
    keys Escape
    wait_for "User break - this test is invalid" 30 || return
    keys x
    wait_for "Continue with the next test suite? (Y/N)" 10 || return
    keys "$2"
}

start_without_user_tests -D"$WORK" -S1 -T1 -Lrun.log -C -RRUN2
break_suite "Raw Access Tests" y
break_suite "Executing : Workstation Environment" n
status=$(wait_exit 15)
check "N ends the run with 0" test "$status" = 0
check "the raw suite's cancellation in the log" grep -qF "RAW ACCESS TEST CANCELLED - USER BREAK" "$WORK/run.log"
check "Y went on with the application suite" grep -qF "APPLICATION LEVEL TESTS CANCELLED - USER BREAK" "$WORK/run.log"
check "nothing saved" test ! -e "$WORK/RUN2.DAT"
check_terminal_and_sanitizers
finish
