# The help screen: 15 lines with exact frame glyphs, a shadow, a key ends it
# with status 0, and the terminal is usable afterwards.
source "$(dirname "$0")/lib.sh"

start -?
wait_for "Summary of Quorvane commands"
s=$(screen)
check "top line of the table" grep -qF " ╒═════╤════════════════════════╤════════════════╤══════════════════════╕" <<<"$s"
check "size row with ½" grep -qF " │  S  │ Test file size in MB   │ -S64           │ ½ of free diskspace  │" <<<"$s"
check "bottom line of the table" grep -qF " └─────┴────────────────────────┴────────────────┴──────────────────────┘" <<<"$s"
check "window frame and title" grep -qF "░░┌─ Quorvane Quick Help ──" <<<"$s"
check "prompt on the bottom frame" grep -qF "░░└───────────────────────────── Press Any Key ──" <<<"$s"
check "banner" grep -qF "     Quorvane 1.1                Copyright" <<<"$s"
check "fifteen table and text lines" test "$(sed -n 6,20p <<<"$s" | grep -c '^░░│')" -eq 15
# The shadow: grey on black right of the frame.
check "shadow right of the window" grep -qF $'│\e[37m\e[40m░' <<<"$(screen_colours)"
keys x
status=$(wait_exit)
check "status 0 after a key" test "$status" = 0
check "terminal back in cooked mode" grep -qE '(^| )icanon( |$)' "$WORK/stty"
check "echo on again" grep -qE '(^| )echo( |$)' "$WORK/stty"
finish
