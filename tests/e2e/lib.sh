# Helpers for end-to-end runs of the real binary in a tmux terminal.
# Each script sources this with the binary as $1.
set -u
BIN=$(readlink -f "$1")
WORK=$(mktemp -d /tmp/quorvane-e2e-XXXXXX)
SESSION="qv$$"
export LC_ALL=C.UTF-8
export TERM=${TERM:-xterm-256color}  # CI may run without one; tmux clients need it
failures=0

cleanup() {
    tmux kill-session -t "$SESSION" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

# start ARGS...: runs the binary in a new 80x25 terminal inside $WORK; the
# exit status lands in $WORK/status, the terminal modes afterwards in $WORK/stty.
start() {
    local cmd="cd '$WORK' && '$BIN' $*; echo \$? > '$WORK/status'; stty -a > '$WORK/stty'; sleep 600"
    tmux -u new-session -d -s "$SESSION" -x 80 -y 25 "$cmd"
}

screen() { tmux capture-pane -p -t "$SESSION"; }
screen_colours() { tmux capture-pane -p -e -t "$SESSION"; }
keys() { tmux send-keys -t "$SESSION" "$@"; }

# wait_for TEXT [SECONDS]: until the screen shows the text.
wait_for() {
    local limit=$(( ${2:-10} * 10 ))
    for ((i = 0; i < limit; i++)); do
        screen | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    echo "FAIL: screen never showed: $1"
    screen
    failures=$((failures + 1))
    return 1
}

# wait_exit [SECONDS]: until the program has ended; prints its status.
wait_exit() {
    local limit=$(( ${1:-10} * 10 ))
    for ((i = 0; i < limit; i++)); do
        [ -s "$WORK/status" ] && { cat "$WORK/status"; return 0; }
        sleep 0.1
    done
    echo "timeout"
}

check() {  # check DESCRIPTION COMMAND...
    local what=$1; shift
    if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}

finish() {
    if [ "$failures" -eq 0 ]; then echo "1 passed, 0 failed"; exit 0; fi
    echo "0 passed, 1 failed"
    exit 1
}
