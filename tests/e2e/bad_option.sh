# A rejected option: the error line, the error box with the bell, then the
# help screen, and status 0.
source "$(dirname "$0")/lib.sh"

start -Zfoo
wait_for "Error : Unknown argument -Zfoo" 10
wait_for "Error in parameter(s)"
s=$(screen)
check "error box frame" grep -qF "╔═ Error ═══════════════╗" <<<"$s"
check "error box prompt" grep -qF "╚═ Press Any Key ═══════╝" <<<"$s"
check "bell rang" test "$(tmux display-message -p -t "$SESSION" '#{window_bell_flag}')" = 1
keys x
wait_for "Summary of Quorvane commands"
keys x
status=$(wait_exit)
check "status 0" test "$status" = 0
finish
