# make install: a stripped program, the man page and the JSON report's schema
# under the prefix, in DESTDIR; make uninstall takes them all away again.
source "$(dirname "$0")/lib.sh"

SRC=$(readlink -f "$(dirname "$0")/../..")
BUILD=$(dirname "$BIN")
DEST="$WORK/dest"
make -s -C "$SRC" install BUILD="$BUILD" DESTDIR="$DEST" PREFIX=/usr > "$WORK/install.out" 2>&1
check "make install succeeds" test $? = 0
check "the program is installed" test -x "$DEST/usr/bin/quorvane"
check "the program is stripped (no symbol table)" bash -c "! readelf -S '$DEST/usr/bin/quorvane' | grep -qE '\\.symtab|\\.debug_info'"
check "the installed program runs" bash -c "'$DEST/usr/bin/quorvane' --version | grep -qF 'Quorvane '"
check "the man page is installed" cmp -s "$SRC/docs/quorvane.1" "$DEST/usr/share/man/man1/quorvane.1"
check "the schema is installed" cmp -s "$SRC/docs/report.schema.json" "$DEST/usr/share/quorvane/report.schema.json"
check "the man page names the schema's place" grep -qF 'share/quorvane/report.schema.json' "$DEST/usr/share/man/man1/quorvane.1"
make -s -C "$SRC" uninstall DESTDIR="$DEST" PREFIX=/usr > "$WORK/uninstall.out" 2>&1
check "make uninstall leaves no file" test -z "$(find "$DEST" -type f)"
[ "$failures" -eq 0 ] || cat "$WORK/install.out" "$WORK/uninstall.out"
finish
