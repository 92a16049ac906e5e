# -M -?: the help screen in the monochrome scheme (white on light grey).
source "$(dirname "$0")/lib.sh"

start -M -?
wait_for "Summary of Quorvane commands"
c=$(screen_colours)
check "window in white on light grey" grep -qF $'\e[47m' <<<"$c"
check "no blue desktop" bash -c '! grep -qF $'"'"'\e[44m'"'"' <<<"$1"' _ "$c"
keys x
check "status 0" test "$(wait_exit)" = 0
finish
