# What a batch run writes: standard output is the whole report, its heading
# included, exactly as the -L log; -q leaves only the warnings on standard
# error; a -S above the largest test file is said; -? prints the help before
# any refusal; the help fits 80 columns.
source "$(dirname "$0")/lib.sh"

tmpfs_drive "$WORK/mem" 64m

# run_until NAME ARGS...: a -S1 -T1 batch run on the tmpfs, stopped (SIGTERM)
# once its log holds the first FAT latency; its outputs are $WORK/NAME.*.
run_until() {
    local name=$1; shift
    (cd "$WORK" && exec "$BIN" --batch -D"$WORK/mem" -S1 -T1 -L"$WORK/$name.log" "$@" \
        > "$WORK/$name.out" 2> "$WORK/$name.err") &
    local run=$!
    for ((i = 0; i < 1200; i++)); do
        grep -qF "FAT read latency" "$WORK/$name.log" 2>/dev/null && break
        kill -0 $run 2>/dev/null || break
        sleep 0.1
    done
    kill -TERM $run 2>/dev/null
    wait $run
    check "$name: status 143 after SIGTERM" test $? = 143
}

run_until plain
check "standard output is the log" cmp -s "$WORK/plain.out" "$WORK/plain.log"
for heading in $'\tTesting volume : ' $'\tHost directory : '"$WORK/mem (tmpfs on " $'\tTest file size : 1 megabytes.' \
    "[Start of report]" "FAT read latency" "[End of report]"; do
    check "standard output holds: $heading" grep -qF -- "$heading" "$WORK/plain.out"
done
check "the heading comes first" test "$(head -c 8 "$WORK/plain.out")" = "Quorvane"
check "progress lines without -q" grep -qE '^quorvane:   .*% of the run done, [0-9]+:[0-9]{2} left' "$WORK/plain.err"
check "phase lines without -q" grep -qxF "quorvane: read transfer rate" "$WORK/plain.err"

for quiet in -q --quiet; do
    run_until "quiet$quiet" "$quiet"
    err="$WORK/quiet$quiet.err"
    check "$quiet: standard output is the log" cmp -s "$WORK/quiet$quiet.out" "$WORK/quiet$quiet.log"
    check "$quiet: the warning is said" grep -qxF "quorvane: tmpfs: memory, not a drive" "$err"
    check "$quiet: no progress or phase line" bash -c "! grep -qE '% of the run done|^quorvane: (creating|read|FAT|the run took)' '$err'"
done

# -S: 1024 MB is the largest test file; more is said (the run on 64 MB
# then fails to make the file, as with -S1024).
for size in 1024 1025 2000; do
    (cd "$WORK" && "$BIN" --batch -D"$WORK/mem" -S$size -T1 -q > "$WORK/s.out" 2> "$WORK/s.err")
    if [ "$size" = 1024 ]; then
        check "-S1024 is not a warning" bash -c "! grep -qF 'largest test file' '$WORK/s.err'"
    else
        check "-S$size is said" grep -qxF "quorvane: -S$size is more than the largest test file: the test file is 1024 MiB" "$WORK/s.err"
    fi
    check "-S$size: a 1024 megabyte test file asked for" grep -qF $'\tTest file size : 1024 megabytes.' "$WORK/s.out"
done

"$BIN" --help > "$WORK/help.txt"
check "--help lines at most 80 columns" test "$(awk '{ if (length($0) > m) m = length($0) } END { print m }' "$WORK/help.txt")" -le 80
check "--help names -q and what MB means" bash -c "grep -qF -- '-q, --quiet' '$WORK/help.txt' && grep -qF 'MB and KB are 1,048,576 and 1,024 bytes' '$WORK/help.txt'"
for args in "--batch -?" "--batch -? -DB" "--batch -Q -?" "-? --batch --nosuch"; do
    "$BIN" $args > "$WORK/quick.txt" 2> "$WORK/quick.err"
    status=$?
    check "$args: status 0" test "$status" = 0
    check "$args: the help" cmp -s "$WORK/help.txt" "$WORK/quick.txt"
    check "$args: nothing on standard error" test ! -s "$WORK/quick.err"
done
finish
