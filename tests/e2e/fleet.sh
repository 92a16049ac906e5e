# The fleet playbook on an inventory of two hosts that are this machine
# (local connections, a directory each): both run a batch benchmark, the
# reports are fetched to the controller and compared, and the comparison
# holds both runs as one drive's.
source "$(dirname "$0")/lib.sh"

command -v ansible-playbook >/dev/null || { echo "skipped: no ansible-playbook here"; exit 77; }
playbook="$(dirname "$0")/../../tools/fleet/benchmark.yml"
mkdir -p "$WORK/node1" "$WORK/node2" "$WORK/reports" "$WORK/ansible" "$WORK/hosttmp"
cat > "$WORK/inventory.ini" <<INVENTORY
[fleet]
node1 ansible_connection=local quorvane_directory=$WORK/node1
node2 ansible_connection=local quorvane_directory=$WORK/node2

[all:vars]
ansible_python_interpreter=/usr/bin/python3
quorvane_binary=$BIN
quorvane_compare_binary=$BIN
quorvane_size_mb=1
quorvane_minutes=1
quorvane_poll_seconds=1
quorvane_reports=$WORK/reports
INVENTORY
# A stale report of an earlier run of node2 must not stand in for its new one.
echo '{}' > "$WORK/reports/node2.json"

TMPDIR="$WORK/hosttmp" ANSIBLE_LOCAL_TEMP="$WORK/ansible" ANSIBLE_REMOTE_TEMP="$WORK/ansible" ANSIBLE_NOCOLOR=1 \
    ANSIBLE_HOME="$WORK/ansible" ansible-playbook -i "$WORK/inventory.ini" "$playbook" > "$WORK/play.txt" 2>&1
check "the playbook ends with 0" test $? = 0
check "both hosts ran and nothing failed" grep -qE '^node1 +: ok=[0-9]+ +changed=[0-9]+ +unreachable=0 +failed=0' "$WORK/play.txt"
check "node2 too" grep -qE '^node2 +: ok=[0-9]+ +changed=[0-9]+ +unreachable=0 +failed=0' "$WORK/play.txt"
for node in node1 node2; do
    check "$node: its report fetched and valid" "${JSON_CHECK:-$(dirname "$BIN")/tests/json_check}" "$WORK/reports/$node.json"
    check "$node: its run tested its own directory" python3 -c "
import json, sys
r = json.load(open('$WORK/reports/$node.json'))
sys.exit(0 if r['drive']['host_directory'] == '$WORK/$node' and r['exit_status'] == 0 else 1)"
    check "$node: no scratch file left" test -z "$(ls -A "$WORK/$node")"
done
check "the comparison kept" test -s "$WORK/reports/compare.txt"
check "the comparison holds both runs in one column" grep -qF "(2 runs)" "$WORK/reports/compare.txt"
check "no run left out" bash -c "! grep -qF 'Left out' '$WORK/reports/compare.txt'"
check "the comparison shown by the playbook" grep -qF "Archiving" "$WORK/play.txt"
check "the hosts' run directories removed" test -z "$(ls -A "$WORK/hosttmp")"
[ "$failures" -eq 0 ] || cat "$WORK/play.txt"
finish
