# A plain start: the greeting ends at a key at once, or by itself after five
# seconds, without keeping a processor busy; then the two windows open.
source "$(dirname "$0")/lib.sh"

start
wait_for "Made by the Quorvane Authors"
check "product line" grep -qF "Quorvane 1.1" <<<"$(screen)"
keys x
wait_for "Progress" 2
tmux kill-session -t "$SESSION"
rm -f "$WORK/status"

# Untouched: the greeting stays about five seconds; the CPU time of the
# process (calibration, greeting, windows, prompts) stays far below the wall time.
cmd="cd '$WORK' && TIMEFORMAT='%U %S %R'; { time '$BIN' ; } 2> '$WORK/time'; echo \$? > '$WORK/status'; sleep 600"
tmux -u new-session -d -s "$SESSION" -x 80 -y 25 "$cmd"
wait_for "Made by the Quorvane Authors"
sleep 3
check "greeting still there after 3 s" grep -qF "Made by the Quorvane Authors" <<<"$(screen)"
# Past the greeting: no log, no user tests, then Escape at the drive prompt.
wait_for "Do you want to send output to a log file ?" 10
keys n
wait_for "Do you want to run user-defined tests?" 5
keys n
wait_for "Enter which volume to test" 5
keys Escape
wait_for "User break - all tests cancelled" 5
keys x
status=$(wait_exit 15)
read -r user sys real < "$WORK/time"
echo "cpu: user $user sys $sys real $real"
check "ran at least five seconds" awk -v r="$real" 'BEGIN { exit !(r >= 5.0) }'
check "under 0.5 s of processor time" awk -v u="$user" -v s="$sys" 'BEGIN { exit !(u + s < 0.5) }'
check "status 102 after the break" test "$status" = 102
finish
