# No output of a command replaces another file of the same command, by any
# name: for a batch run and for --compare, each output named against each
# other file by its plain name, through "..", a hard link, a symbolic link to
# the existing file and one to a file not there yet. Every case is refused
# before anything is written, with its status and a message naming both, and
# leaves every file byte for byte as it was.
source "$(dirname "$0")/lib.sh"

cd "$WORK" || exit 1
mkdir -p start/sub data

# The user's files of a run, as they are before each case.
fresh_files() {
    rm -rf start/* data/*
    mkdir start/sub
    printf 'my log\n' > start/run.log
    printf 'my results\n' > start/res.dat
    printf '{"mine": true}\n' > start/r.json
    printf '%%mail\n100 R 0 512\n' > start/tc.qvx
}

# snapshot: every name with its kind, link target and contents.
snapshot() {
    find start data -printf '%p %y %l\n' | sort
    find start data -type f -exec sha256sum {} + | sort
}

# The option that names each file of a run; the test and fill files have
# fixed names in the tested directory.
option_for() {
    case $1 in
    L) echo "-L$2" ;; R) echo "-R$2" ;; U) echo "-U$2" ;; J) echo "--json=$2" ;;
    esac
}
plain_name() {
    case $1 in
    L) echo run.log ;; R) echo res.dat ;; U) echo tc.qvx ;; J) echo r.json ;;
    T) echo ../data/Quorvane.tst ;; F) echo ../data/Cachfill.qvx ;;
    esac
}
role() {
    case $1 in
    L) echo "the log file" ;; R) echo "the results file" ;; U) echo "the test-case file" ;;
    J) echo "the JSON report" ;; T) echo "the test file" ;; F) echo "the cache fill file" ;;
    esac
}

# other_name HOW TARGET (relative to start/): another name of the target,
# made in start/ as needed.
other_name() {
    local how=$1 target=$2
    case $how in
    plain) echo "$target" ;;
    dotdot) echo "sub/../$target" ;;
    hard) ln "start/$target" start/alias.x && echo alias.x ;;
    symlink | dangling) ln -s "$target" start/alias.x && echo alias.x ;;
    esac
}

# run_case OUT OTHER HOW: the output OUT named another way (HOW) to the file
# OTHER names plainly.
run_case() {
    local out=$1 other=$2 how=$3
    fresh_files
    local target; target=$(plain_name "$other")
    # The test and fill files are there as leftovers, except for a link to a
    # file not there yet (then the other file is not there either).
    case $other in T | F) [ "$how" = dangling ] || printf 'leftover\n' > "start/$target" ;; esac
    [ "$how" = dangling ] && rm -f "start/$target"
    local name; name=$(other_name "$how" "$target")
    local args=(-D../data -S1 -T1 "$(option_for "$out" "$name")")
    case $other in T | F) ;; *) args+=("$(option_for "$other" "$target")") ;; esac
    local before; before=$(snapshot)
    (cd start && "$BIN" --batch "${args[@]}" > ../out 2> ../err)
    local status=$?
    local what="run: $(role "$out") by $how against $(role "$other")"
    local shown=$name
    [ "$out" = J ] && shown="$WORK/start/$name"
    case $out$other in
    [LRU][TF])
        check "$what: status 51" test "$status" = 51
        check "$what: said" grep -qF "quorvane: $name is the test file or the cache fill file: choose another" err ;;
    *)
        check "$what: status 2" test "$status" = 2
        local said="quorvane: $(role "$out") $shown is $(role "$other") of this run, "
        # Two outputs: the one written last is said to replace the other.
        [ "$out$other" = LR ] || [ "$out$other" = LJ ] || [ "$out$other" = RJ ] &&
            said="quorvane: $(role "$other") $([ "$other" = J ] && echo "$WORK/start/")$target is $(role "$out") of this run, $name: "
        check "$what: said" grep -qF "$said" err ;;
    esac
    check "$what: no report" test ! -s out
    check "$what: every file as it was" test "$before" = "$(snapshot)"
}

for pair in LR LJ RJ LU RU JU LT LF RT RF JT JF UT UF; do
    for how in plain dotdot hard symlink dangling; do
        # A test-case file that is not there is not read: nothing to replace.
        [ "${pair:1}" = U ] || [ "${pair:0:1}" = U ] && [ "$how" = dangling ] && continue
        run_case "${pair:0:1}" "${pair:1}" "$how"
    done
done

# --compare: the chart against each file compared and against its own parts.
rm -rf start/* data/*
cd start || exit 1
python3 - <<'EOF'
import json, struct
def results(n):
    raw = b"OIS" + (b"disk %d" % n).ljust(20, b"\0")
    for v in (40.0 + n, 2.0, 50.0, 1.5, 0.0, 0.0) + tuple(100.0 + 10 * k for k in range(6)):
        raw += struct.pack("<d", v)
    return raw
for n in range(13):
    open("d%d.dat" % n, "wb").write(results(n))
EOF
mkdir sub
compare_case() {
    local target=$1 how=$2 chart=$3
    rm -f alias.x
    [ "$how" = dangling ] && rm -f "$target"
    local name; name=$(cd .. && other_name "$how" "$target")
    [ -n "$chart" ] || chart=$name
    local before; before=$(cd .. && snapshot)
    "$BIN" --compare d0.dat d1.dat --svg="$chart" > ../out 2> ../err
    local status=$?
    local what="compare: the chart by $how against $target"
    check "$what: status 2" test "$status" = 2
    check "$what: said" grep -qF "quorvane: the chart $chart is the file compared d1.dat: choose another --svg name" ../err
    check "$what: no table" test ! -s ../out
    check "$what: every file as it was" test "$before" = "$(cd .. && snapshot)"
}
for how in plain dotdot hard symlink; do compare_case d1.dat "$how" ""; done

# Thirteen files make two charts, x.svg and x-2.svg: the second part must
# not be a file compared nor the first part.
parts_case() {
    local what=$1 said=$2
    local before; before=$(cd .. && snapshot)
    "$BIN" --compare d*.dat --svg=x.svg > ../out 2> ../err
    local status=$?
    check "compare: $what: status 2" test "$status" = 2
    check "compare: $what: said" grep -qF "$said" ../err
    check "compare: $what: every file as it was" test "$before" = "$(cd .. && snapshot)"
    rm -f x.svg x-2.svg
}
ln -s d5.dat x-2.svg
parts_case "second part a link to a file compared" "quorvane: the chart x-2.svg is the file compared d5.dat: choose another --svg name"
ln d7.dat x-2.svg
parts_case "second part a hard link to a file compared" "quorvane: the chart x-2.svg is the file compared d7.dat: choose another --svg name"
ln -s x.svg x-2.svg
parts_case "second part a link to the first, not there yet" "quorvane: the chart x-2.svg is the chart x.svg: choose another --svg name"
printf 'old chart\n' > x.svg
ln -s sub/../x.svg x-2.svg
parts_case "second part a link to the first" "quorvane: the chart x-2.svg is the chart x.svg: choose another --svg name"

# Names apart: both parts are written beside the files compared.
inputs=$(sha256sum d*.dat)
"$BIN" --compare d*.dat --svg=x.svg > ../out 2> ../err
check "compare: two parts written" test "$?" = 0 -a -s x.svg -a -s x-2.svg
check "compare: the files compared as they were" test "$inputs" = "$(sha256sum d*.dat)"
finish
