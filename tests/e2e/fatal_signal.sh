# A fatal signal from outside (SIGSEGV, SIGABRT) ends the run with the
# signal's own status, and still gives the terminal back (its modes and its
# title) and removes the test file and the cache fill file.
source "$(dirname "$0")/lib.sh"

title() { tmux display -p -t "$SESSION" '#{pane_title}'; }
# The program runs as the wrapper's process (exec), whose number it leaves.
REAL_BIN=$BIN
BIN="$WORK/wrapper"
printf '#!/bin/bash\nulimit -c 0\necho $$ > "%s/pid"\nexec "%s" "$@"\n' "$WORK" "$REAL_BIN" > "$BIN"
chmod +x "$BIN"
mkdir "$WORK/dir"

# wait_for_file NAME SECONDS: until the test directory holds the file.
wait_for_file() {
    for ((i = 0; i < $2 * 10; i++)); do
        [ -e "$WORK/dir/$1" ] && return 0
        sleep 0.1
    done
    echo "FAIL: $1 never appeared"
    failures=$((failures + 1))
}

check_terminal_given_back() {  # check_terminal_given_back SIGNAL TITLE_BEFORE
    check "$1: status 128 + the signal" test "$(wait_exit 20)" = "$2"
    for mode in icanon echo icrnl onlcr; do
        check "$1: $mode on again" grep -qE "(^| )$mode( |$)" "$WORK/stty"
    done
    check "$1: the title given back" test "$(title)" = "$3"
    check "$1: no scratch file left" test -z "$(ls -A "$WORK/dir")"
}

# SIGSEGV while the test file is made.
start -D"$WORK/dir" -S64 -T1 -Lrun.log -C
before=$(title)
wait_for "Do you want to run user-defined tests?" 15
keys n
for ((i = 0; i < 300; i++)); do title | grep -q '^Quorvane: creating the test file' && break; sleep 0.1; done
wait_for_file Quorvane.tst 30
kill -SEGV "$(cat "$WORK/pid")"
check_terminal_given_back SIGSEGV 139 "$before"

# SIGABRT once the cache fill file is there too.
next_run
start -D"$WORK/dir" -S1 -T1 -F1 -Lrun.log -C
before=$(title)
wait_for "Do you want to run user-defined tests?" 15
keys n
wait_for_file Cachfill.qvx 60
kill -ABRT "$(cat "$WORK/pid")"
check_terminal_given_back SIGABRT 134 "$before"

# The same without a terminal: a batch run.
for sig in SEGV ABRT; do
    "$BIN" --batch -D"$WORK/dir" -S1 -T1 -F1 > "$WORK/out" 2> "$WORK/err" &
    run_pid=$!
    wait_for_file Cachfill.qvx 60
    kill -"$sig" "$run_pid"
    wait "$run_pid"
    status=$?
    check "batch SIG$sig: status 128 + the signal" test "$status" = $((128 + $(kill -l "$sig")))
    check "batch SIG$sig: no scratch file left" test -z "$(ls -A "$WORK/dir")"
done
check "no sanitizer report" bash -c "! ls '$WORK'/asan* '$WORK'/ubsan* >/dev/null 2>&1"
finish
