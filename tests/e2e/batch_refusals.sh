# Batch runs that must not start, and runs ended by a signal: every refusal
# gives its status with the argument and the reason on standard error and
# leaves the user's files byte for byte and nothing else behind; two runs
# never share a directory; relative names mean the start directory; a
# failed standard output is said.
source "$(dirname "$0")/lib.sh"

cd "$WORK" || exit 1
mkdir -p data start
printf 'my log\n' > start/keep.log
printf 'my results\n' > start/res.dat
cp start/keep.log keep.orig
cp start/res.dat res.orig

# refused STATUS SAID ARGS...: the run ends with the status before anything
# is written: no report, no JSON, no file in data/ or start/ but the user's.
refused() {
    local want=$1 said=$2; shift 2
    (cd start && "$BIN" --batch "$@" > ../out 2> ../err)
    local status=$?
    check "$said: status $want" test "$status" = "$want"
    check "$said: said on standard error" grep -qF -- "$said" err
    check "$said: no report" test ! -s out
    check "$said: nothing made" test -z "$(ls -A data)" -a "$(ls -A start | tr '\n' ' ')" = "keep.log res.dat "
    check "$said: the user's files unchanged" bash -c "cmp -s start/keep.log keep.orig && cmp -s start/res.dat res.orig"
}
long=$(printf 'x%.0s' $(seq 4000))
refused 2 "quorvane: 16: not an option" -D../data -S 16 -T1 --json=r.json
refused 2 "quorvane: -S-5: not a whole number" -D../data -S-5 -T1 --json=r.json
refused 2 "quorvane: -S1G: not a whole number" -D../data -S1G -T1 --json=r.json
refused 2 "quorvane: -T0.5: not a whole number" -D../data -S1 -T0.5 --json=r.json
refused 2 "quorvane: -Q: unknown option" -D../data -S1 -Q --json=r.json
refused 2 "value longer than 79 characters" -D"$long" -S1 --json=r.json
refused 2 "quorvane: -DB: no such drive" -DB -S1 -T1 --json=r.json
refused 2 "quorvane: -Dnosuchdir is not a directory" -Dnosuchdir -S1 -T1 --json=r.json
refused 2 "is the log file of this run" -D../data -S1 -T1 -Lkeep.log --json=keep.log
refused 2 "is the results file of this run" -D../data -S1 -T1 -R"$WORK/start/res.dat" --json=res.dat
refused 2 "is the test file of this run" -D../data -S1 -T1 --json=../data/Quorvane.tst
refused 2 "is the cache fill file of this run" -D../data -S1 -T1 --json="$WORK/data/Cachfill.qvx"
# Outputs that cannot be written are found before anything is measured.
refused 2 "quorvane: cannot write the log to /dev/full: not a regular file" -D../data -S1 -T1 -L/dev/full
refused 2 "quorvane: cannot write the log to no/such/x.log: No such file or directory" -D../data -S1 -T1 -Lno/such/x.log
mkdir res.d
refused 2 "quorvane: cannot write the results data file to $WORK/res.d: not a regular file" -D../data -S1 -T1 -R"$WORK/res.d"
refused 2 "quorvane: cannot write the results data file to $WORK/start/no/such.DAT: No such file or directory" \
    -D../data -S1 -T1 -Rno/such

# -L naming the test file: refused (307) with nothing made in its place.
(cd start && "$BIN" --batch -D../data -S1 -T1 -L../data/Quorvane.tst > ../out 2> ../err)
check "log named like the test file: status 51" test $? = 51
check "log named like the test file: said" grep -qF "quorvane: ../data/Quorvane.tst is the test file or the cache fill file" err
check "log named like the test file: nothing left" test -z "$(ls -A data)"
# ... and a file of the user's under that name is not touched either.
printf 'mine\n' > data/Quorvane.tst
(cd start && "$BIN" --batch -D../data -S1 -T1 -L../data/Quorvane.tst > ../out 2> ../err)
check "over the user's file: status 51" test $? = 51
check "over the user's file: kept byte for byte" test "$(cat data/Quorvane.tst)" = mine
rm data/Quorvane.tst

# background DIR ARGS...: a batch run from start/ whose test file is being
# made in DIR. The run's heading first makes and removes a file of that name
# to learn the drive's I/O mode, so only a file there once the creation has
# begun is the test file.
background() {
    local dir=$1; shift
    (cd start && exec "$BIN" --batch "$@") > out 2> err &
    run_pid=$!
    for ((i = 0; i < 300; i++)); do
        [ -e "$dir/Quorvane.tst" ] && grep -q '^quorvane: creating the test file$' err && return 0
        kill -0 "$run_pid" 2>/dev/null || break
        sleep 0.1
    done
    echo "FAIL: the run never made its test file"; cat err
    failures=$((failures + 1))
}
# ended: SIGTERM to the background run; its status in $status.
ended() {
    kill -TERM "$run_pid"
    wait "$run_pid"
    status=$?
}

# Two runs in one directory: the second is refused before it touches anything.
background data -D../data -S1 -T1 --json=runs-a.json
inode=$(stat -c %i data/Quorvane.tst)
(cd start && "$BIN" --batch -D../data -S1 -T1 --json=b.json > ../out-b 2> ../err-b)
check "second run in the directory: status 1" test $? = 1
check "second run: says the directory is in use" grep -qF "another run is testing $WORK/data" err-b
check "second run: the first run's test file untouched" test "$(stat -c %i data/Quorvane.tst)" = "$inode"
check "second run: no JSON" test ! -e start/b.json
ended
check "first run ended by SIGTERM: status 143" test "$status" = 143
check "first run: its scratch files removed" test -z "$(ls -A data)"
rm -f start/runs-a.json

# Relative -D and --json mean the start directory, also when the run moved
# to the tested directory; bytes that are not UTF-8 reach the JSON replaced.
mkdir -p start/runs "$(printf 'data/sub\xff')"
background "$(printf 'data/sub\xff')" -D"$(printf '../data/sub\xff')" -S1 -T1 --json=runs/r.json
ended
check "relative names: status 143" test "$status" = 143
check "relative names: JSON in the start directory" test -s start/runs/r.json
check "relative names: nothing in the tested directory" test -z "$(ls -A "$(printf 'data/sub\xff')")"
check "relative names: JSON valid, the 0xFF byte replaced" python3 -c "
import json, sys
r = json.load(open('start/runs/r.json', encoding='utf-8'))
want = '$WORK/data/sub\ufffd'
sys.exit(0 if r['drive']['host_directory'] == want and r['exit_status'] == 143 else 1)"
rmdir "$(printf 'data/sub\xff')"
rm -rf start/runs

# A log that is a FIFO is refused as no regular file, never waited on.
mkfifo start/fifo
(cd start && timeout 60 "$BIN" --batch -D../data -S1 -T1 -Lfifo > ../out 2> ../err)
check "-Lfifo: status 2" test $? = 2
check "-Lfifo: said with the reason" test "$(cat err)" = "quorvane: cannot write the log to fifo: not a regular file"
check "-Lfifo: nothing made" test -z "$(ls -A data)"
# A test-case file that cannot be used is said with the reason (the run goes
# on; its end is then a failure).
for option in "-Ufifo|test-case file fifo|not a regular file" \
    "-Uno/such.qvx|test-case file no/such.qvx|No such file or directory"; do
    IFS='|' read -r arg what reason <<< "$option"
    background data -D../data -S1 -T1 "$arg"
    ended
    check "$arg: status 143 after SIGTERM" test "$status" = 143
    check "$arg: said with the reason" grep -qF "quorvane: the $what could not be opened: $reason" err
    check "$arg: scratch files removed" test -z "$(ls -A data)"
done
rm start/fifo

# A failed standard output is said: a full disk, a closed descriptor, a reader gone.
for target in full closed pipe; do
    case $target in
    full) (cd start && exec "$BIN" --batch -D../data -S1 -T1) > /dev/full 2> err & ;;
    closed) (cd start && exec "$BIN" --batch -D../data -S1 -T1) >&- 2> err & ;;
    pipe) mkfifo pipe; (cd start && exec "$BIN" --batch -D../data -S1 -T1) > pipe 2> err &
          exec 3< pipe; exec 3<&- ;;
    esac
    run_pid=$!
    for ((i = 0; i < 300; i++)); do [ -e data/Quorvane.tst ] && break; sleep 0.1; done
    ended
    check "standard output $target: status 143" test "$status" = 143
    check "standard output $target: write error said" grep -qE "quorvane: write error: (No space left on device|Bad file descriptor|Broken pipe)" err
    check "standard output $target: scratch files removed" test -z "$(ls -A data)"
    rm -f pipe
done
finish
