# A JSON report or a log whose place cannot take the file is found out at
# the start by what the write would do, for every user (root passes a check
# of the permission bits, not a directory the filesystem will not write):
# the JSON report is refused before anything is written, the log is said
# unusable before the run goes on.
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

# A log there is said unusable at once (the program's own message first), before a
# later refusal of the same command ends it.
(cd start && "$BIN" --batch -D../data -S1 -T1 -L/proc/qv.log -Rres.dat --json=res.dat > ../out 2> ../err)
status=$?
check "-L/proc/qv.log: the run refused later with 2" test "$status" = 2
check "-L/proc/qv.log: unusable at the open, the program's own message first" test "$(head -1 err)" = "quorvane: Could not open log file"
check "-L/proc/qv.log: the reason next" \
    bash -c "sed -n 2p err | grep -qxE 'Quorvane: the log file /proc/qv.log could not be opened: $reason'"
check "-L/proc/qv.log: nothing made, the results file kept" \
    test -z "$(ls -A data)" -a "$(ls start)" = res.dat -a "$(cat start/res.dat)" = "my results"

# The check makes its probe beside the name and leaves nothing there.
mkdir start/out
(cd start && "$BIN" --batch -D../data -S1 -T1 -Lout/run.log --json=out/r.json -Rres.dat -Ures.dat > ../out 2> ../err)
check "usable places: the run goes as far as its refusal (2)" test $? = 2 -a "$(grep -c "Could not open" err)" = 0
check "probes beside a usable log and JSON place leave nothing" test -z "$(ls -A start/out)"
finish
