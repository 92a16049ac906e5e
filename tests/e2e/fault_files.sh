# Files the program did not make are never written or removed: a drive
# directory with a backslash in its name, a hard link under the test file's
# name, a log named like the test file, a FIFO as the test-case file, and a
# fill file left by somebody else.
source "$(dirname "$0")/lib.sh"

# A backslash in the directory's name is a character, not a separator.
mkdir -p "$WORK/x/y" "$WORK/x\\y"
echo victim > "$WORK/x/y/Quorvane.tst"
start_without_user_tests "-D'$WORK/x\\y'" -S1 -T1 -Lrun.log -C
wait_for "Gathering information about environment" 60
check "test file made in the named directory" test -e "$WORK/x\\y/Quorvane.tst"
keys C-c
status=$(wait_exit 10)
check "status 130 after Ctrl-C" test "$status" = 130
check "the other directory's file untouched" test "$(cat "$WORK/x/y/Quorvane.tst")" = victim
check "test file removed" test ! -e "$WORK/x\\y/Quorvane.tst"
check_terminal_and_sanitizers
next_run

# A hard link named Quorvane.tst and a fill file this run did not make.
mkdir -p "$WORK/d"
echo precious > "$WORK/victim"
ln "$WORK/victim" "$WORK/d/Quorvane.tst"
echo leftover > "$WORK/Cachfill.qvx"
start_without_user_tests -D"$WORK/d" -S1 -T1 -Lrun.log -C
wait_for "Gathering information about environment" 60
check "test file made" test -e "$WORK/d/Quorvane.tst"
keys C-c
status=$(wait_exit 20)
check "status 130 after Ctrl-C" test "$status" = 130
check "hard-linked file untouched" test "$(cat "$WORK/victim")" = precious
check "a fill file this run did not make stays" test "$(cat "$WORK/Cachfill.qvx")" = leftover
check "test file removed" test ! -e "$WORK/d/Quorvane.tst"
check "fill file removed" test ! -e "$WORK/d/Cachfill.qvx"
next_run

# -L naming the test file: refused before anything is written.
echo mine > "$WORK/d/Quorvane.tst"
start_without_user_tests -D"$WORK/d" -S1 -T1 -L"$WORK/d/Quorvane.tst" -C
wait_for "This name is the test file or the cache fill file" 30
keys x
status=$(wait_exit 10)
check "status 51 (307)" test "$status" = 51
check "the file in the log's place kept byte for byte" test "$(cat "$WORK/d/Quorvane.tst")" = mine
next_run

# A FIFO as the test-case file: said so, and the run does not hang.
mkfifo "$WORK/cases.qvx"
start -S1 -T1 -Lrun.log -C -U"$WORK/cases.qvx"
wait_for "not a regular file" 15
wait_for "Could not open the user defined test case file" 15
keys x
break_at_drive_prompt
check "log names the reason" grep -qF "not a regular file" "$WORK/run.log"
check_terminal_and_sanitizers
finish
