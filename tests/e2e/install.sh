# make install: a stripped program, the man page and the JSON report's schema
# under the prefix, in DESTDIR; make uninstall takes them all away again.
# A DESTDIR or PREFIX with a blank is one place: the files beside it that the
# blank would split off stay.
source "$(dirname "$0")/lib.sh"

SRC=$(readlink -f "$(dirname "$0")/../..")
BUILD=$(dirname "$BIN")

# install_and_uninstall WHAT DESTDIR PREFIX ROOT: ROOT is where the files land.
install_and_uninstall() {
    local what=$1 dest=$2 prefix=$3 root=$4
    make -s -C "$SRC" install BUILD="$BUILD" DESTDIR="$dest" PREFIX="$prefix" > "$WORK/install.out" 2>&1
    check "$what: make install succeeds" test $? = 0
    check "$what: the program is installed" test -x "$root/bin/quorvane"
    check "$what: the program is stripped (no symbol table)" \
        bash -c "! readelf -S '$root/bin/quorvane' | grep -qE '\\.symtab|\\.debug_info'"
    check "$what: the installed program runs" bash -c "'$root/bin/quorvane' --version | grep -qF 'Quorvane '"
    check "$what: the man page is installed" cmp -s "$SRC/docs/quorvane.1" "$root/share/man/man1/quorvane.1"
    check "$what: the schema is installed" cmp -s "$SRC/docs/report.schema.json" "$root/share/quorvane/report.schema.json"
    check "$what: the man page names the schema's place" \
        grep -qF 'share/quorvane/report.schema.json' "$root/share/man/man1/quorvane.1"
    make -s -C "$SRC" uninstall DESTDIR="$dest" PREFIX="$prefix" > "$WORK/uninstall.out" 2>&1
    check "$what: make uninstall succeeds" test $? = 0
    check "$what: make uninstall leaves no file" test -z "$(find "$root" -type f)"
    [ "$failures" -eq 0 ] || cat "$WORK/install.out" "$WORK/uninstall.out"
}

install_and_uninstall "DESTDIR" "$WORK/dest" /usr "$WORK/dest/usr"

# Blanks in both: "$WORK/dest dir" split at its blank would be "$WORK/dest",
# "$WORK/my app" would be "$WORK/my".
rm -rf "$WORK/dest"
echo "the user's" > "$WORK/dest"
echo "the user's" > "$WORK/my"
install_and_uninstall "blank in DESTDIR" "$WORK/dest dir" "/usr/my app" "$WORK/dest dir/usr/my app"
install_and_uninstall "blank in PREFIX" "" "$WORK/my app" "$WORK/my app"
check "the files beside them stay" test "$(cat "$WORK/dest" "$WORK/my")" = "the user's
the user's"
finish
