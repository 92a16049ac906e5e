# Output that cannot be written is reported, never passed over: a log and a
# results file on a full tmpfs end the run with status 1 and a line that
# stays on the terminal, and no cut results file is left under its name.
source "$(dirname "$0")/lib.sh"

tmpfs_drive "$WORK/tiny" 4k

# answer_summaries: presses Return at every prompt until the run ends.
answer_summaries() {
    for ((i = 0; i < 600; i++)); do
        [ -s "$WORK/status" ] && return
        screen | grep -qE "Press Return|Press return" && keys Enter
        sleep 0.5
    done
}

# A file of somebody else's holds the tiny drive's only page.
head -c 3072 /dev/zero > "$WORK/tiny/other"
start_without_user_tests -D"$WORK" -S1 -T1 -L"$WORK/tiny/run.log" -R"$WORK/tiny/results" -C
answer_summaries
status=$(wait_exit 10)
check "status 1" test "$status" = 1
check "the log's failure stays on the terminal" bash -c "tmux capture-pane -p -t '$SESSION' | grep -qF 'quorvane: the log file'"
check "no results file under its name" test ! -e "$WORK/tiny/results.DAT"
check "no temporary left" bash -c "! ls '$WORK'/tiny/results.DAT.* >/dev/null 2>&1"
check "scratch files removed" test ! -e "$WORK/Quorvane.tst"
check "the other file untouched" test "$(stat -c %s "$WORK/tiny/other")" = 3072
check_terminal_and_sanitizers
finish
