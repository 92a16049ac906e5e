# What a terminal run leaves on the terminal after it is restored: the JSON
# report of --json=- and the line on a log that could not be opened (the
# specified box shown first, as before); a host directory whose name is not
# UTF-8 neither aborts the run nor leaves the terminal raw.
source "$(dirname "$0")/lib.sh"

whole_screen() { tmux capture-pane -p -J -S - -t "$SESSION"; }  # with what scrolled away, lines joined

start -S1 -T1 -C -L"$WORK/no/dir/x.log" --json=-
wait_for "No logging will be done this session" 15
keys x
wait_for "Do you want to run user-defined tests?" 15
keys n
break_at_drive_prompt
check "the log's failure stays on the terminal" grep -qF \
    "quorvane: the log file $WORK/no/dir/x.log could not be opened: No such file or directory" <<<"$(whole_screen)"
check "the JSON report is on the terminal after the display" grep -qF '"exit_status": 102' <<<"$(whole_screen)"
check "no log made" test ! -e "$WORK/no"
check_terminal_and_sanitizers
next_run

# A directory named with the byte 0xFF (reached through a link, so that the
# terminal's command line stays ASCII).
mkdir "$(printf '%s/d\xff' "$WORK")"
ln -s "$(printf '%s/d\xff' "$WORK")" "$WORK/link"
start_without_user_tests -D"$WORK/link" -S1 -T1 -C -Lrun.log --json=r.json
wait_for "Gathering information about environment" 60
keys C-c
status=$(wait_exit 20)
check "status 130 after Ctrl-C" test "$status" = 130
check "the JSON report names the directory as valid UTF-8" python3 -c "
import json, sys
r = json.load(open('$WORK/r.json', encoding='utf-8'))
sys.exit(0 if r['drive']['host_directory'] == '$WORK/d\ufffd' and r['exit_status'] == 130 else 1)"
check "scratch files removed" test -z "$(ls -A "$(printf '%s/d\xff' "$WORK")")"
check_terminal_and_sanitizers
finish
