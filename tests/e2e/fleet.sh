# The fleet playbook on an inventory of hosts that are this machine (local
# connections, a directory each) with the controller's program copied to
# each: alpha and beta run a batch benchmark, their reports are fetched and
# compared in a column per host by its name; gamma's run is refused (its
# directory does not exist) and delta cannot be reached: both are named under
# the comparison with the reason, and the playbook fails. Reports and a
# comparison of an earlier run are gone before any host runs.
source "$(dirname "$0")/lib.sh"

command -v ansible-playbook >/dev/null || { echo "skipped: no ansible-playbook here"; exit 77; }
playbook="$(dirname "$0")/../../tools/fleet/benchmark.yml"
mkdir -p "$WORK/alpha" "$WORK/beta" "$WORK/reports" "$WORK/ansible" "$WORK/hosttmp"
cat > "$WORK/inventory.ini" <<INVENTORY
[fleet]
alpha ansible_connection=local quorvane_directory=$WORK/alpha
beta ansible_connection=local quorvane_directory=$WORK/beta
gamma ansible_connection=local quorvane_directory=$WORK/no-such-directory
delta ansible_host=127.0.0.1 ansible_port=9 ansible_ssh_common_args='-o ConnectTimeout=3 -o BatchMode=yes'

[all:vars]
ansible_python_interpreter=/usr/bin/python3
quorvane_program=$BIN
quorvane_size_mb=1
quorvane_minutes=1
quorvane_poll_seconds=1
quorvane_reports=$WORK/reports
INVENTORY
# What an earlier run left must not stand in for this one's.
echo '{}' > "$WORK/reports/gamma.json"
echo 'an earlier comparison' > "$WORK/reports/compare.txt"

TMPDIR="$WORK/hosttmp" ANSIBLE_LOCAL_TEMP="$WORK/ansible" ANSIBLE_REMOTE_TEMP="$WORK/ansible" ANSIBLE_NOCOLOR=1 \
    ANSIBLE_HOME="$WORK/ansible" ANSIBLE_HOST_KEY_CHECKING=False \
    ansible-playbook -i "$WORK/inventory.ini" "$playbook" > "$WORK/play.txt" 2>&1
check "the playbook fails: two hosts have no report" test $? != 0
for node in alpha beta; do
    check "$node: its report fetched and valid" "${JSON_CHECK:-$(dirname "$BIN")/tests/json_check}" "$WORK/reports/$node.json"
    check "$node: its run tested its own directory" python3 -c "
import json, sys
r = json.load(open('$WORK/reports/$node.json'))
sys.exit(0 if r['drive']['host_directory'] == '$WORK/$node' and r['exit_status'] == 0 else 1)"
    check "$node: no scratch file left" test -z "$(ls -A "$WORK/$node")"
done
compare="$WORK/reports/compare.txt"
check "no stale report of gamma" test ! -e "$WORK/reports/gamma.json"
check "the earlier comparison is gone" bash -c "! grep -qF 'an earlier comparison' '$compare'"
check "a column per host, by its name" bash -c "grep -qxF '  1   alpha' '$compare' && grep -qxF '  2   beta' '$compare'"
check "the hosts' runs not merged" bash -c "! grep -qF '(2 runs)' '$compare'"
check "gamma named with its run's status and reason" \
    grep -qE '^  gamma: its run ended with status 2: quorvane: .*no-such-directory' "$compare"
check "delta named as not reached" grep -qxF '  delta: could not be reached' "$compare"
check "the comparison shown by the playbook" grep -qF "Archiving" "$WORK/play.txt"
check "the hosts' run directories removed" test -z "$(ls -A "$WORK/hosttmp")"
[ "$failures" -eq 0 ] || { cat "$WORK/play.txt"; cat "$compare"; }
finish
