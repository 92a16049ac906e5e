# Every drive letter is named where it is chosen: --drives lists each with
# its free space, filesystem and mount point; the drive prompt's list says
# how to see that; a batch run given a letter says which directory it is
# before anything is made. A bare letter that is also a name in the start
# directory is refused, naming both readings and how to write each.
source "$(dirname "$0")/lib.sh"

cd "$WORK" || exit 1
mkdir c m
touch f

"$BIN" --drives > drives.txt 2> err
check "--drives: status 0, nothing on standard error" test $? = 0 -a ! -s err
check "--drives: the heading" test "$(head -1 drives.txt)" = "Drive  Free space   Filesystem  Mount point"
root_type=$(awk '$2 == "/" { t = $3 } END { print t }' /proc/self/mounts)
# Drive C's current directory is the start directory when that lies on the
# root filesystem, else the root.
c_dir=/
[ "$(stat -c %m "$WORK")" = / ] && c_dir=$WORK
check "--drives: C: is the root filesystem" grep -qE "^C: +[0-9.]+ [KMGTP]iB +$root_type +/$" drives.txt
check "--drives: C:'s free space as statvfs says" python3 -c "
import re, shutil, sys
line = next(l for l in open('drives.txt') if l.startswith('C:'))
m = re.match(r'C: +([0-9.]+) ([KMGTP])iB', line)
shown = float(m.group(1)) * 1024 ** ('KMGTP'.index(m.group(2)) + 1)
free = shutil.disk_usage('$c_dir').free
sys.exit(0 if abs(shown - free) <= max(free * 0.05, 2 ** 30) else 1)"
check "--drives: the current drive and its directory" grep -qxE "The current drive is [C-Z]:, its directory $WORK\." \
    <(tail -1 drives.txt)

# A batch run given a letter says where it is first; -L naming the test
# file by the same letter then refuses the run before anything is made.
"$BIN" --batch -DC -S1 -T1 -LC:Quorvane.tst > out 2> err
check "-DC: refused as the log names the test file (51)" test $? = 51
check "-DC: said which directory and filesystem, before anything else" \
    grep -qxE "quorvane: drive C: is $c_dir \($root_type, [0-9.]+ [KMGTP]iB free\)" <(head -1 err)
check "-DC: nothing made" test "$(ls -A | sort | tr '\n' ' ')" = "c drives.txt err f m out "

# A letter that is also a name here: refused in a batch run with 2 ...
while IFS='|' read -r value said; do
    "$BIN" --batch -D"$value" -S1 -T1 -Lrun.log > out 2> err
    check "-D$value: status 2" test $? = 2
    check "-D$value: both readings named" test "$(cat err)" = "quorvane: -D$value: $said"
    check "-D$value: nothing made" test "$(ls -A | sort | tr '\n' ' ')" = "c drives.txt err f m out "
done <<CASES
m|both drive M: and the directory ./m here: write -DM: for the drive, -D./m for the directory
f|both drive F: and the file ./f here: write -DF: for the drive
CASES
# ... while the letter with its colon is the drive.
"$BIN" --batch -DC: -S1 -T1 -LC:Quorvane.tst > out 2> err
check "-DC: with a directory c here: the drive" grep -qE "^quorvane: drive C: is " err

# ... and in a terminal run as a rejected argument: the error line, the
# error box, the help screen, status 0, nothing made.
start -Dm -C -Lrun.log
wait_for "Error : -Dm: drive M: or the directory ./m? Write -DM: or -D./m" 10
wait_for "Error in parameter(s)"
keys x
wait_for "Summary of Quorvane commands"
keys x
check "terminal -Dm: status 0" test "$(wait_exit 10)" = 0
check "terminal -Dm: nothing made" test "$(ls -A | sort | tr '\n' ' ')" = "c drives.txt err f m out status stty "
check_terminal_and_sanitizers
next_run

# The drive prompt's list says where the mapping is.
start -C
wait_for "Do you want to send output to a log file ?" 15
keys n
wait_for "Do you want to run user-defined tests?" 15
keys n
wait_for "Which mount each letter is: quorvane --drives" 15
check "the line follows the drive list" bash -c "tmux capture-pane -p -t '$SESSION' | grep -A1 'Current volume is' | grep -qF 'Which mount each letter is: quorvane --drives'"
break_at_drive_prompt
check_terminal_and_sanitizers
finish
