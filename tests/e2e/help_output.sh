# --help, --version and the help option without a terminal print to standard
# output; when that output is lost (a full disk, a closed descriptor) they
# end with 1 and say so, as the run and --compare do.
source "$(dirname "$0")/lib.sh"

cd "$WORK" || exit 1
"$BIN" --help > help.txt 2> err
check "--help to a file: status 0, nothing on standard error" test $? = 0 -a ! -s err
check "--help to a file: the usage" grep -q "^Usage: quorvane" help.txt
"$BIN" --version > version.txt 2> err
check "--version to a file: status 0, one line" test $? = 0 -a "$(cat version.txt)" = "Quorvane 1.1" -a ! -s err

for command in "--help" "--version" "-?"; do
    for target in full closed; do
        case $target in
        full) "$BIN" $command < /dev/null > /dev/full 2> err; status=$?
              reason="No space left on device" ;;
        closed) "$BIN" $command < /dev/null >&- 2> err; status=$?
                reason="Bad file descriptor" ;;
        esac
        check "$command to a $target standard output: status 1" test "$status" = 1
        check "$command to a $target standard output: said" test "$(cat err)" = "quorvane: write error: $reason"
    done
done
check "nothing made" test "$(ls)" = "err
help.txt
version.txt"
finish
