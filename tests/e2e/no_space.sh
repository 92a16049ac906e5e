# Test file and cache fill file not fitting on a small tmpfs: 308, seen as 52.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/small"
if ! mount -t tmpfs -o size=6m tmpfs "$WORK/small" 2>/dev/null; then
    echo "skipped: cannot mount a tmpfs here"
    exit 77
fi
trap 'tmux kill-session -t "$SESSION" 2>/dev/null; umount "$WORK/small"; rm -rf "$WORK"' EXIT
start -D"$WORK/small" -S4 -F4 -Lrun.log -C
wait_for "Do you want to run user-defined tests?" 15
keys n
wait_for "There is not enough free space on the specified volume" 60
keys x
status=$(wait_exit 10)
check "status 52 (308)" test "$status" = 52
check "test file removed" test ! -e "$WORK/small/Quorvane.tst"
finish
