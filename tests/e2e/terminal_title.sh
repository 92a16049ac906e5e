# While a terminal run measures, the terminal's title says the phase, the
# share done and the time left, and while it waits for an answer, that it
# does; every way out (a break, a signal, the end
# after a cancelled suite) gives the terminal its own title back. A terminal
# without a title gets none. The 80 x 25 screen is the same either way.
source "$(dirname "$0")/lib.sh"

title() { tmux display -p -t "$SESSION" '#{pane_title}'; }

# wait_for_title PATTERN SECONDS: until the title matches the extended regex.
wait_for_title() {
    for ((i = 0; i < $2 * 10; i++)); do
        title | grep -qE -- "$1" && return 0
        sleep 0.1
    done
    echo "FAIL: title never matched: $1 (it is: $(title))"
    failures=$((failures + 1))
    return 1
}

PROGRESS='^Quorvane: (creating the test file|read cache|read transfer rate|FAT latency, [a-z ]+, [1-4] of 4|raw access suite, [0-9]+-byte (reads|writes), [1-8] of 8): [0-9]{1,2}% done, [0-9]+:[0-5][0-9] left$'

# A break during the FAT latency: status 102, the title given back.
start -D"$WORK" -S1 -T1 -Lrun.log -C
before=$(title)
echo "title before the run: $before"
wait_for "Do you want to run user-defined tests?" 15
keys n
wait_for_title "$PROGRESS" 30
echo "title while measuring: $(title)"
wait_for_title '^Quorvane: FAT latency, reads in the first quarter, 1 of 4: [0-9]+% done, [0-9]+:[0-9]{2} left$' 90
first=$(title)
# The share grows and the time left shrinks from one title to the next.
wait_for_title '^Quorvane: FAT latency, reads in the last quarter, 2 of 4: ' 90
second=$(title)
echo "titles: $first / $second"
share() { sed -E 's/.*: ([0-9]+)% done.*/\1/' <<<"$1"; }
check "the share grows" test "$(share "$second")" -gt "$(share "$first")"
check "the screen keeps its frame" grep -qF "Progress" <<<"$(screen)"
keys Escape
wait_for "User break - all tests cancelled" 30
keys x
check "status 102 after the break" test "$(wait_exit 20)" = 102
check "the title given back after the break" test "$(title)" = "$before"

# Ctrl-C while the test file is made.
next_run
start -D"$WORK" -S64 -T1 -Lrun.log -C
before=$(title)
wait_for "Do you want to run user-defined tests?" 15
keys n
wait_for_title '^Quorvane: creating the test file: ' 30
keys C-c
check "status 130 after Ctrl-C" test "$(wait_exit 20)" = 130
check "the title given back after Ctrl-C" test "$(title)" = "$before"
check_terminal_and_sanitizers

# A run that ends with 0: the raw suite broken, No to the next suite.
next_run
start -D"$WORK" -S1 -T1 -Lrun.log -C
before=$(title)
wait_for "Do you want to run user-defined tests?" 15
keys n
wait_for "Raw Access Tests" 150
wait_for_title '^Quorvane: raw access suite, ' 20
keys Escape
wait_for "User break - this test is invalid" 30
keys x
wait_for "Continue with the next test suite? (Y/N)" 10
# While the question waits, the title says so, with the share done.
wait_for_title '^Quorvane: waiting for your answer \(raw access suite, [0-9]+-byte (reads|writes), [1-8] of 8: [0-9]+% done\)$' 10
keys n
check "status 0 at the end" test "$(wait_exit 20)" = 0
check "the title given back at the end" test "$(title)" = "$before"

# A terminal without a title (vt100): the title stays as it was.
next_run
tmux -u new-session -d -s "$SESSION" -x 80 -y 25 \
    "cd '$WORK' && TERM=vt100 '$BIN' -D'$WORK' -S64 -T1 -Lrun.log -C; echo \$? > '$WORK/status'; sleep 600"
before=$(title)
wait_for "Do you want to run user-defined tests?" 15
keys n
wait_for "megabyte testfile" 20
sleep 2
check "no title on vt100" test "$(title)" = "$before"
keys C-c
check "status 130 on vt100" test "$(wait_exit 20)" = 130
finish
