# Ctrl-C ends the run in order: status 130 and a usable terminal.
source "$(dirname "$0")/lib.sh"

start
wait_for "Made by the Quorvane Authors"
keys C-c
status=$(wait_exit)
check "status 130" test "$status" = 130
check "terminal back in cooked mode" grep -qE '(^| )icanon( |$)' "$WORK/stty"
check "echo on again" grep -qE '(^| )echo( |$)' "$WORK/stty"
check "screen cleared of the desktop" bash -c '! tmux capture-pane -p -t "$1" | grep -qF "░░░"' _ "$SESSION"
finish
