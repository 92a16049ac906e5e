# Failures give their figures and the system's reason, on lines that begin
# with "quorvane:": a test file larger than the free space, a test file and
# cache fill file that do not fit together, a test file that cannot be made
# on a read-only filesystem; in a batch run on standard error, in a
# terminal run on the terminal once the full screen is gone.
source "$(dirname "$0")/lib.sh"

tmpfs_drive "$WORK/small" 6m
mkdir -p "$WORK/ro"
at_exit 'umount "$WORK/ro" 2>/dev/null'
mount -t tmpfs -o ro,size=1m tmpfs "$WORK/ro"
cd "$WORK" || exit 1

while IFS='|' read -r args want said; do
    "$BIN" --batch $args -T1 > out 2> err
    status=$?
    check "$args: status $want" test "$status" = "$want"
    check "$args: the figures or the reason said" grep -qxF "quorvane: $said" err
    check "$args: every line of standard error is the port's" bash -c '! grep -v "^quorvane: " err'
    check "$args: nothing left on the drive" test -z "$(ls -A small)$(ls -A ro)"
done <<CASES
-Dsmall -S8|48|the test file needs 8 MiB; the drive has 6 MiB free (6144 KiB)
-Dsmall -S4 -F4|52|the test file (4 MiB) and the cache fill file (4.0 MiB) need 8 MiB; the drive had 6 MiB free before the test file: -S2 or less fits
-Dro -S1|48|the test file $WORK/ro/Quorvane.tst could not be made: Read-only file system
CASES

# A terminal run says it on the normal screen after its dialogs.
start_without_user_tests -D"$WORK/small" -S8 -T1 -C -Lrun.log
wait_for "The test file size is too large" 20
keys x
wait_for "Could not create the test file" 10
keys x
check "terminal: status 48" test "$(wait_exit 10)" = 48
check "terminal: the figures on the normal screen" \
    bash -c "tmux capture-pane -p -J -t '$SESSION' | grep -qxF 'quorvane: the test file needs 8 MiB; the drive has 6 MiB free (6144 KiB)'"
check_terminal_and_sanitizers
next_run

# A results data file that cannot be written is refused before anything is
# measured, in a terminal run too.
rm -f run.log
start_without_user_tests -D"$WORK/small" -S1 -T1 -C -Lrun.log -R/proc/qv
check "terminal -R/proc/qv: status 2" test "$(wait_exit 20)" = 2
check "terminal -R/proc/qv: said why" bash -c "tmux capture-pane -p -J -t '$SESSION' | \
    grep -qxE 'quorvane: cannot write the results data file to /proc/qv.DAT: (No such file or directory|Permission denied)'"
check "terminal -R/proc/qv: nothing made" test -z "$(ls -A small)" -a ! -e run.log
check_terminal_and_sanitizers
finish
