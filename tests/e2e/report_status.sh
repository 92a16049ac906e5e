# The JSON report's exit_status is the status the process ends with, also
# for the endings whose code is beyond eight bits: 304 (the test file was not
# created) ends with 48, 308 (test file and fill file do not fit) with 52.
source "$(dirname "$0")/lib.sh"

tmpfs_drive "$WORK/small" 6m
cd "$WORK" || exit 1

# ending STATUS MESSAGE ARGS...: a batch run on the 6 MB tmpfs.
ending() {
    local want=$1 said=$2; shift 2
    rm -f r.json
    "$BIN" --batch -D"$WORK/small" -T1 --json=r.json "$@" > out 2> err
    local status=$?
    check "$said: status $want" test "$status" = "$want"
    check "$said: said" grep -qxF "quorvane: $said" err
    check "$said: the report's status is the process's" python3 -c "
import json, sys
sys.exit(0 if json.load(open('r.json'))['exit_status'] == $want else 1)"
    check "$said: scratch files removed" test -z "$(ls -A small)"
}
ending 48 "Could not create the test file" -S8
ending 52 "There is not enough free space on the specified volume" -S4 -F4

# --compare names the same status when it leaves the run out.
"$BIN" --compare r.json > out 2> err
check "--compare: the run left out with the status it ended with" grep -qF "ended with status 52" err
finish
