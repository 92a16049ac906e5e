# Helpers for end-to-end runs of the real binary in a tmux terminal.
# Each script sources this with the binary as $1.
set -u
BIN=$(readlink -f "$1")
WORK=$(mktemp -d /tmp/quorvane-e2e-XXXXXX)
SESSION="qv$$"
# Each script has a tmux server of its own, its socket in a directory of its
# own beside $WORK (whose contents the scripts check), so that scripts run
# side by side and every tmux call here or in a script (also in a child
# shell) reaches that server alone; never the user's, even from inside tmux.
export TMUX_TMPDIR=$(mktemp -d /tmp/quorvane-tmux-XXXXXX)
unset TMUX
export LC_ALL=C.UTF-8
export TERM=${TERM:-xterm-256color}  # CI may run without one; tmux clients need it
failures=0
# The server stays up with no session: a session ended just before the next
# one starts would otherwise race the server's own exit ("server exited
# unexpectedly"). It starts without the user's tmux configuration.
tmux -f /dev/null start-server \; set-option -g exit-empty off

exit_steps=()
# at_exit COMMAND: a script's own clean-up (an unmount, say), run at exit
# after the terminal is closed and before $WORK goes.
at_exit() { exit_steps+=("$1"); }

cleanup() {
    tmux kill-server 2>/dev/null
    local step
    for step in "${exit_steps[@]}"; do eval "$step"; done
    rm -rf "$WORK" "$TMUX_TMPDIR"
}
trap cleanup EXIT

# start ARGS...: runs the binary in a new 80x25 terminal inside $WORK; the
# exit status lands in $WORK/status, the terminal modes afterwards in $WORK/stty.
start() {
    # Sanitizer reports (sanitizer build only) go to files that finish looks for.
    local san="ASAN_OPTIONS='${ASAN_OPTIONS:-}:log_path=$WORK/asan' UBSAN_OPTIONS='${UBSAN_OPTIONS:-}:log_path=$WORK/ubsan'"
    local cmd="cd '$WORK' && $san '$BIN' $*; echo \$? > '$WORK/status'; stty -a > '$WORK/stty'; sleep 600"
    tmux -u new-session -d -s "$SESSION" -x 80 -y 25 "$cmd"
}

screen() { tmux capture-pane -p -t "$SESSION"; }
screen_colours() { tmux capture-pane -p -e -t "$SESSION"; }
keys() { tmux send-keys -t "$SESSION" "$@"; }

# start_without_user_tests ARGS...: starts the run and answers No to the
# user-defined tests.
start_without_user_tests() {
    start "$@"
    wait_for "Do you want to run user-defined tests?" 15
    keys n
}

# break_at_drive_prompt: Escape at the drive prompt, a key for the break's
# message; the run then ends with 102 (checked).
break_at_drive_prompt() {
    wait_for "Enter which volume to test" 15
    keys Escape
    wait_for "User break - all tests cancelled" 15
    keys x
    check "status 102 after Escape" test "$(wait_exit 20)" = 102
}

# next_run: ends the terminal of the last run, for another in the same test.
next_run() {
    tmux kill-session -t "$SESSION" 2>/dev/null
    rm -f "$WORK/status" "$WORK/stty"
}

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

# fuse_drive [OPTIONS...]: a fault-injecting FUSE drive at $WORK/fuse (files
# in $WORK/backing); faults are lines of $WORK/faults, the options its
# figures (see faultfs.py). Skips the test where FUSE is not available.
fuse_drive() {
    if [ ! -c /dev/fuse ] || ! /usr/bin/python3 -c 'import fusepy' 2>/dev/null; then
        echo "skipped: no FUSE here (/dev/fuse and python3-fusepy)"
        exit 77
    fi
    mkdir -p "$WORK/backing" "$WORK/fuse"
    : > "$WORK/faults"
    /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/faultfs.py" "$WORK/backing" "$WORK/fuse" "$WORK/faults" \
        "$@" > "$WORK/faultfs.log" 2>&1 &
    FUSE_PID=$!
    for ((i = 0; i < 50; i++)); do
        mountpoint -q "$WORK/fuse" && break
        sleep 0.1
    done
    mountpoint -q "$WORK/fuse" || { echo "skipped: the FUSE drive did not mount"; exit 77; }
    at_exit 'umount -l "$WORK/fuse" 2>/dev/null; kill $FUSE_PID 2>/dev/null'
}

# tmpfs_drive DIR SIZE: a tmpfs of SIZE mounted at DIR (made if missing) and
# unmounted at the end; skips the test where no tmpfs can be mounted.
tmpfs_drive() {
    mkdir -p "$1"
    if ! mount -t tmpfs -o size="$2" tmpfs "$1" 2>/dev/null; then
        echo "skipped: cannot mount a tmpfs here"
        exit 77
    fi
    local step
    printf -v step 'umount %q 2>/dev/null' "$1"
    at_exit "$step"
}

# check_terminal_and_sanitizers: the terminal is back in cooked mode and the
# sanitizers (where built in) reported nothing.
check_terminal_and_sanitizers() {
    check "terminal back in cooked mode" grep -qE '(^| )icanon( |$)' "$WORK/stty"
    check "no sanitizer report" bash -c "! ls '$WORK'/asan* '$WORK'/ubsan* >/dev/null 2>&1"
}

finish() {
    if [ "$failures" -eq 0 ]; then echo "1 passed, 0 failed"; exit 0; fi
    echo "0 passed, 1 failed"
    exit 1
}
