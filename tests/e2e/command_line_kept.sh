# A running benchmark shows its command line as it was given: ps and
# pgrep -f find it by its options, not by what the parse left of them.
source "$(dirname "$0")/lib.sh"

cd "$WORK" || exit 1
mkdir -p data
args=(--batch -D"$WORK/data" -S1 -T1 -V -L"$WORK/run.log" /F1 --json="$WORK/r.json")
"$BIN" "${args[@]}" > out 2> err &
run_pid=$!
for ((i = 0; i < 300; i++)); do
    [ -e data/Quorvane.tst ] && break
    sleep 0.1
done
check "the run is under way" test -e data/Quorvane.tst
check "its command line as given" test "$(tr '\0' '\n' < "/proc/$run_pid/cmdline")" = "$(printf '%s\n' "$BIN" "${args[@]}")"
check "ps shows it whole" test "$(ps -o args= -p "$run_pid")" = "$BIN ${args[*]}"
check "pgrep -f finds it by its options" bash -c "pgrep -f -- '-D$WORK/data -S1 -T1 -V -L$WORK/run.log /F1' | grep -qx $run_pid"
kill -TERM "$run_pid"
wait "$run_pid"
check "ended by SIGTERM: status 143" test $? = 143
check "the JSON report lists the options as given" python3 -c "
import json, sys
sys.exit(0 if json.load(open('r.json'))['options'] == sys.argv[1:] else 1)" "${args[@]}"
finish
