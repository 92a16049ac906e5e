# A whole batch run whose standard output is a full disk: the loss is said on
# standard error and the run ends with 1; the log and the results file are
# written; a test-case name in Latin-1 reaches the JSON report as valid
# UTF-8. (A results file that could not be written is refused at the start.)
source "$(dirname "$0")/lib.sh"

cd "$WORK" || exit 1
mkdir -p data start
printf '%%Caf\xe9\n100 R 0 512\n' > start/cases.qvx
name=$(printf 'r%.0s' $(seq 40))
(cd start && exec "$BIN" --batch -D../data -S1 -T1 -Lrun.log -Ucases.qvx -R"$name" --json=r.json) > /dev/full 2> err
status=$?
check "status 1" test "$status" = 1
check "the lost standard output said" grep -qF "quorvane: write error: No space left on device" err
check "the log names the results file" grep -qxF "Report file is $name" start/run.log
check "the results file written" test "$(stat -c %s "start/$name.DAT")" = 119
check "the JSON report: exit status 1, the Latin-1 name as valid UTF-8" python3 -c "
import json, sys
r = json.load(open('start/r.json', encoding='utf-8'))
sys.exit(0 if r['exit_status'] == 1 and r['user_cases'][0]['name'] == 'Caf\ufffd' else 1)"
check "scratch files removed" test -z "$(ls -A data)"
finish
