# A terminal that cannot place the cursor is refused like a missing one:
# a message on standard error, status 1, and no file made.
source "$(dirname "$0")/lib.sh"

tmux -u new-session -d -s "$SESSION" -x 80 -y 25 \
    "cd '$WORK' && TERM=dumb '$BIN' -D'$WORK' -Lrun.log; echo \$? > '$WORK/status'; sleep 600"
status=$(wait_exit 10)
check "status 1" test "$status" = 1
check "the reason is shown" bash -c "tmux capture-pane -p -t '$SESSION' | grep -qF 'needs a terminal that can place the cursor'"
check "no file made" test ! -e "$WORK/run.log"
finish
