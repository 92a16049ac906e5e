# A JSON report or a log whose place cannot take the file is found out at
# the start by what the write would do, for every user (root passes a check
# of the permission bits, not a directory the filesystem will not write):
# the JSON report, the log and the results data file are refused before
# anything is written.
source "$(dirname "$0")/lib.sh"

cd "$WORK" || exit 1
mkdir -p data start
printf 'my results\n' > start/res.dat

# Places no user can make a file in: the JSON report is refused with 2 and
# the reason, before the drive is touched.
# (The reason is the filesystem's: root and other users may hear either.)
reason="(No such file or directory|Permission denied)"
for name in /proc/qv.json /proc/version /sys/kernel/qv.json; do
    (cd start && "$BIN" --batch -D../data -S1 -T1 --json="$name" > ../out 2> ../err)
    status=$?
    check "--json=$name: status 2" test "$status" = 2
    check "--json=$name: said with the reason" grep -qxE "quorvane: cannot write the JSON report to $name: $reason" err
    check "--json=$name: nothing else said" test "$(wc -l < err)" = 1
    check "--json=$name: no report, nothing made" test ! -s out -a -z "$(ls -A data)"
done

# A log or a results data file there is refused the same way, before the
# drive is touched, whatever else the command has.
for option in "-L/proc/qv.log|the log to /proc/qv.log" "-R/proc/qv|the results data file to /proc/qv.DAT"; do
    IFS='|' read -r arg said <<< "$option"
    (cd start && "$BIN" --batch -D../data -S1 -T1 -Rres.dat "$arg" --json=res.dat > ../out 2> ../err)
    status=$?
    check "$arg: status 2" test "$status" = 2
    check "$arg: said with the reason, and nothing else" grep -qxE "quorvane: cannot write $said: $reason" err
    check "$arg: one line" test "$(wc -l < err)" = 1
    check "$arg: nothing made, the results file kept" \
        test -z "$(ls -A data)" -a "$(ls start)" = res.dat -a "$(cat start/res.dat)" = "my results"
done

# The check makes its probe beside the name and leaves nothing there.
mkdir start/out
(cd start && "$BIN" --batch -D../data -S1 -T1 -Lout/run.log --json=out/r.json -Rres.dat -Ures.dat > ../out 2> ../err)
check "usable places: the run goes as far as its refusal (2)" test $? = 2 -a "$(grep -c "Could not open" err)" = 0
check "probes beside a usable log and JSON place leave nothing" test -z "$(ls -A start/out)"
finish
