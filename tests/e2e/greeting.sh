# A plain start: the greeting ends at a key, or by itself after five
# seconds, without keeping a processor busy; then the two windows open.
# (How soon after the key, and the five seconds exactly, the simulated
# machine's clock shows; a busy machine would only blur them here.)
source "$(dirname "$0")/lib.sh"

start
wait_for "Made by the Quorvane Authors"
check "product line" grep -qF "Quorvane 1.1" <<<"$(screen)"
keys x
wait_for "Progress"
next_run

# Untouched: the greeting goes by itself, not before five seconds; the CPU
# time of the process (calibration, greeting, windows, prompts) stays below a
# tenth of its own wall time, which other work can only lengthen.
cmd="cd '$WORK' && TIMEFORMAT='%U %S %R'; { time '$BIN' ; } 2> '$WORK/time'; echo \$? > '$WORK/status'; sleep 600"
tmux -u new-session -d -s "$SESSION" -x 80 -y 25 "$cmd"
wait_for "Made by the Quorvane Authors"
# Past the greeting: no log, no user tests, then Escape at the drive prompt.
wait_for "Do you want to send output to a log file ?" 15
keys n
wait_for "Do you want to run user-defined tests?" 15
keys n
wait_for "Enter which volume to test" 15
keys Escape
wait_for "User break - all tests cancelled" 15
keys x
status=$(wait_exit 15)
user="" sys="" real=""  # stay empty, and fail the checks, if the run never got here
read -r user sys real < "$WORK/time"
echo "cpu: user $user sys $sys real $real"
check "ran at least five seconds" awk -v r="$real" 'BEGIN { exit !(r >= 5.0) }'
check "under a tenth of a processor" awk -v u="$user" -v s="$sys" -v r="$real" 'BEGIN { exit !(u + s < r / 10) }'
check "status 102 after the break" test "$status" = 102
finish
