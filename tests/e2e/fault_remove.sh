# A scratch file that cannot be removed at the end (its filesystem gone
# read-only) is said with the reason, not passed over, and its directory's
# name (here with an escape byte) as text.
source "$(dirname "$0")/lib.sh"
fuse_drive

echo "rofs Quorvane.tst" > "$WORK/faults"
dir=$'sub\e]2;x'
mkdir "$WORK/fuse/$dir"
cd "$WORK" || exit 1
"$BIN" --batch -D"$WORK/fuse/$dir" -S1 -T1 > out 2> err &
run_pid=$!
for ((i = 0; i < 300; i++)); do [ -e "$WORK/backing/$dir/Quorvane.tst" ] && break; sleep 0.1; done
kill -TERM "$run_pid"
wait "$run_pid"
status=$?
check "status 143 after SIGTERM" test "$status" = 143
check "the file left behind is said with the reason" \
    grep -qE "^quorvane: the scratch file .*/sub\\\\x1B\]2;x/Quorvane\.tst could not be removed: Read-only file system$" err
check "no escape byte on standard error" bash -c "! grep -q \$'\\e' err"
check "it is indeed still there" test -e "$WORK/backing/$dir/Quorvane.tst"
finish
