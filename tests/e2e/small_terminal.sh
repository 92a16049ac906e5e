# A terminal smaller than 80 x 25: the notice says what ends the wait, and
# nothing is made while it lasts. Escape ends the program with status 1, a
# resize to 80 x 25 goes on to the greeting, Ctrl-C ends it as always.
source "$(dirname "$0")/lib.sh"

# start_small ARGS...: as start, in a 60 x 20 terminal.
start_small() {
    local cmd="cd '$WORK' && '$BIN' $*; echo \$? > '$WORK/status'; stty -a > '$WORK/stty'; sleep 600"
    tmux -u new-session -d -s "$SESSION" -x 60 -y 20 "$cmd"
    tmux set-option -t "$SESSION" window-size manual
}
nothing_made() { test "$(ls -A "$WORK" | sort | tr '\n' ' ')" = "$1"; }

start_small -S1 -T1 -C -Lrun.log --json=r.json
wait_for "This one is 60 x 20." 10
wait_for "Enlarge it to go on, or press Escape to end."
keys Enter
sleep 0.5
check "Enter does not end the wait" test ! -e "$WORK/status"
check "nothing made while it waits" nothing_made ""
keys Escape
check "status 1 after Escape" test "$(wait_exit 10)" = 1
check "said on the terminal" bash -c "tmux capture-pane -p -J -t '$SESSION' | grep -qx 'quorvane: needs a terminal of at least 80 x 25: ended by Escape'"
check "nothing made after it" nothing_made "status stty "
check_terminal_and_sanitizers
next_run

start_small -S1 -T1 -C -Lrun.log
wait_for "Enlarge it to go on, or press Escape to end." 10
tmux resize-window -t "$SESSION" -x 70 -y 25
wait_for "This one is 70 x 25."
tmux resize-window -t "$SESSION" -x 80 -y 25
wait_for "Do you want to run user-defined tests?" 15
check "the greeting's screen drawn" bash -c "tmux capture-pane -p -t '$SESSION' | grep -q 'Quorvane 1.1'"
keys C-c
check "status 130 after Ctrl-C" test "$(wait_exit 10)" = 130
check "the log made once the terminal was usable" test -e "$WORK/run.log"
check_terminal_and_sanitizers
next_run
rm -f "$WORK/run.log"

start_small -S1 -T1 -C -Lrun.log
wait_for "Enlarge it to go on, or press Escape to end." 10
keys C-c
check "status 130 after Ctrl-C at the notice" test "$(wait_exit 10)" = 130
check "nothing made" nothing_made "status stty "
finish
