# A whole batch run whose results file cannot be written (its relative name
# is too long with the start directory) and whose standard output is a full
# disk: each loss is said on standard error and the run ends with 1; the log
# names the results file whole; a test-case name in Latin-1 reaches the
# JSON report as valid UTF-8.
source "$(dirname "$0")/lib.sh"

cd "$WORK" || exit 1
mkdir -p data start
printf '%%Caf\xe9\n100 R 0 512\n' > start/cases.qvx
name=$(printf 'r%.0s' $(seq 60))
(cd start && exec "$BIN" --batch -D../data -S1 -T1 -Lrun.log -Ucases.qvx -R"$name" --json=r.json) > /dev/full 2> err
status=$?
check "status 1" test "$status" = 1
check "the results file's loss said" grep -qF "Quorvane: the results file $name was not written: the name with its directory is longer than 79 characters" err
check "the lost standard output said" grep -qF "quorvane: write error: No space left on device" err
check "the log names the results file whole" grep -qxF "Report file is $name" start/run.log
check "no results file" bash -c "! ls start/r*.DAT data/r*.DAT 2>/dev/null"
check "the JSON report: exit status 1, the Latin-1 name as valid UTF-8" python3 -c "
import json, sys
r = json.load(open('start/r.json', encoding='utf-8'))
sys.exit(0 if r['exit_status'] == 1 and r['user_cases'][0]['name'] == 'Caf\ufffd' else 1)"
check "scratch files removed" test -z "$(ls -A data)"
finish
