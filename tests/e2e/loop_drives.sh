# Real filesystems on loop devices made here: ext4, xfs, btrfs and ext4 on
# 4096-byte sectors. For each, the heading's filesystem, device and unit
# against the mount table and the unit each filesystem takes to the device
# as it is (ext4 512 on 512-byte sectors, 4096 on 4096-byte ones, xfs 512,
# btrfs 4096: its smaller direct reads go through the page cache), the
# transfers the run made (strace): the unit's probe before the test file,
# in whole units after it; and every read of the test file reaching the
# device (its read count in /sys/block grows by at least one per read). Only
# the first phases run: the run ends once the raw suite has made a hundred
# small reads.
source "$(dirname "$0")/lib.sh"

for tool in losetup strace mkfs.ext4 mkfs.xfs mkfs.btrfs; do
    command -v $tool >/dev/null || { echo "skipped: $tool is not installed (tools/setup test)"; exit 77; }
done
loops=()
mounts=()
cleanup_loops() {
    for m in "${mounts[@]}"; do umount "$m" 2>/dev/null; done
    for l in "${loops[@]}"; do losetup -d "$l" 2>/dev/null; done
}
at_exit cleanup_loops
truncate -s 64M "$WORK/probe.img"
probe=$(losetup -f --show "$WORK/probe.img" 2>/dev/null) || { echo "skipped: no loop devices here"; exit 77; }
losetup -d "$probe"

# statx's direct-I/O offset alignment of a file (0 where not stated) and its block size.
statx_unit() {
    /usr/bin/python3 - "$1" <<'PY'
import ctypes, struct, sys
libc = ctypes.CDLL(None, use_errno=True)
buf = ctypes.create_string_buffer(256)
if libc.statx(-100, sys.argv[1].encode(), 0, 0x2000 | 0x7ff, buf) != 0:
    sys.exit(1)
mask, blksize = struct.unpack_from("II", buf, 0)
offset_align = struct.unpack_from("I", buf, 156)[0] if mask & 0x2000 else 0
print(offset_align, blksize)
PY
}

# one_drive NAME SIZE UNIT LOSETUP-OPTIONS MKFS...: makes, mounts and tests one drive.
one_drive() {
    local name=$1 size=$2 want=$3 lo_opts=$4; shift 4
    local img="$WORK/$name.img" mnt="$WORK/$name"
    truncate -s "$size" "$img"
    local dev
    dev=$(losetup -f --show $lo_opts "$img") || { check "$name: loop device" false; return; }
    loops+=("$dev")
    "$@" "$dev" >/dev/null 2>&1 || { check "$name: mkfs" false; return; }
    mkdir -p "$mnt"
    mount "$dev" "$mnt" || { check "$name: mount" false; return; }
    mounts+=("$mnt")
    local fstype
    fstype=$(findmnt -n -o FSTYPE "$mnt")
    local stat=/sys/block/${dev#/dev/}/stat
    local reads_before
    reads_before=$(awk '{print $1}' "$stat")
    # The program notes its own process number (exec keeps it) for the end.
    (cd "$WORK" && exec strace -f -y -qq -e trace=pread64,pwrite64 -o "$WORK/$name.trace" \
        bash -c 'echo $$ > "$0.pid"; exec "$@"' "$WORK/$name" \
        "$BIN" --batch -D"$mnt" -S1 -T1 -L"$WORK/$name.log" > /dev/null 2>&1) &
    local run=$!
    local small="^[0-9]+ +pread64\([0-9]+<[^>]*Quorvane\.tst>, .*, ([0-9]{1,4}|[12][0-9]{4}|3[01][0-9]{3}|32[0-6][0-9]{2}|327[0-5][0-9]), [0-9]+\) = "
    for ((i = 0; i < 900; i++)); do
        [ "$(grep -cE "$small" "$WORK/$name.trace" 2>/dev/null || true)" -ge 100 ] 2>/dev/null && break
        kill -0 $run 2>/dev/null || break
        sleep 0.1
    done
    # The program itself ends (cleaning up as on any SIGTERM), then strace.
    [ -s "$WORK/$name.pid" ] && kill -TERM "$(cat "$WORK/$name.pid")" 2>/dev/null
    wait $run
    check "$name: scratch files removed" test ! -e "$mnt/Quorvane.tst"
    local reads_after
    reads_after=$(awk '{print $1}' "$stat")

    local heading unit stated blksize sector
    heading=$(grep -F "Host directory :" "$WORK/$name.log")
    echo "$name: $heading"
    unit=$(sed -n 's/^.*, \([0-9]*\)-byte unit)$/\1/p' <<< "$heading")
    touch "$mnt/statx-probe"
    read -r stated blksize < <(statx_unit "$mnt/statx-probe")
    sector=$(cat /sys/block/${dev#/dev/}/queue/logical_block_size)
    check "$name: the heading's filesystem is $fstype" grep -qF "($fstype on $dev, direct I/O," <<< "$heading"
    check "$name: unit $unit is $want (statx states ${stated:-0}, block size $blksize, sector $sector)" \
        test "$unit" = "$want"
    # The test file's transfers: length, offset, result. Where statx states no
    # unit, the probe comes first, in the test file's place before the file
    # is made: one page written, then each candidate read and written until
    # one reaches the device as it is; the creation starts with 16 KB at 0.
    local all probe transfers
    all=$(grep -E "^[0-9]+ +p(read|write)64\([0-9]+<[^>]*Quorvane\.tst>" "$WORK/$name.trace" |
        sed -E 's/.* (p(read|write)64)\(.*, ([0-9]+), ([0-9]+)\) = (-?[0-9]+).*/\1 \3 \4 \5/')
    probe=$(awk '$1 == "pwrite64" && $2 == 16384 && $3 == 0 { exit } { print }' <<< "$all")
    transfers=$(awk 'seen || ($1 == "pwrite64" && $2 == 16384 && $3 == 0) { seen = 1; print $2, $3 }' <<< "$all")
    echo "$name: the probe's transfers (call:length=result):" \
        $( [ -n "$probe" ] && awk '{ print $1 ":" $2 "=" $4 }' <<< "$probe" || echo none)
    if [ "${stated:-0}" = 0 ]; then
        check "$name: the probe ends on a read and a write of the unit that reach the device" \
            test "$(tail -2 <<< "$probe" | awk -v u="$unit" '$2 == u && $4 == u' | wc -l)" = 2
        check "$name: the probe tried the smaller candidates first" \
            test "$(awk '$1 == "pread64" { print $2 }' <<< "$probe" | tr '\n' ' ')" = \
                "$(for c in 512 1024 2048 4096; do [ "$c" -le "$unit" ] && printf '%s ' $c; done)"
    else
        check "$name: no probe where statx states the unit" test -z "$probe"
    fi
    check "$name: small reads made" test "$(grep -cE "$small" "$WORK/$name.trace")" -ge 100
    check "$name: every transfer in whole units" test -z "$(awk -v u="${unit:-1}" '$1 % u || $2 % u' <<< "$transfers")"
    local preads
    preads=$(grep -cE "^[0-9]+ +pread64\([0-9]+<[^>]*Quorvane\.tst>" "$WORK/$name.trace")
    echo "$name: $preads reads of the test file, $((reads_after - reads_before)) reads by $dev"
    check "$name: every read reached the device" test $((reads_after - reads_before)) -ge "$preads"
}

one_drive ext4 64M 512 "" mkfs.ext4 -q -F
one_drive ext4-4k 64M 4096 "--sector-size 4096" mkfs.ext4 -q -F
one_drive xfs 300M 512 "" mkfs.xfs -q -f
one_drive btrfs 128M 4096 "" mkfs.btrfs -q -f

# An overlay with its upper directory on the ext4 drive: the test file lies
# there, and the heading names that drive's device, not "overlay".
mkdir -p "$WORK/lower" "$WORK/ext4/upper" "$WORK/ext4/work" "$WORK/ovl"
if mount -t overlay overlay -o lowerdir="$WORK/lower",upperdir="$WORK/ext4/upper",workdir="$WORK/ext4/work" \
    "$WORK/ovl" 2>/dev/null; then
    mounts=("$WORK/ovl" "${mounts[@]}")
    (cd "$WORK" && exec "$BIN" --batch -D"$WORK/ovl" -S1 -T1 -L"$WORK/ovl.log" > /dev/null 2>&1) &
    run=$!
    for ((i = 0; i < 300; i++)); do
        grep -qF "Host directory :" "$WORK/ovl.log" 2>/dev/null && break
        sleep 0.1
    done
    kill -TERM $run 2>/dev/null
    wait $run
    grep -F "Host directory :" "$WORK/ovl.log"
    check "overlay: the heading names the upper directory's device" \
        grep -qF "(overlay on ${loops[0]}, " "$WORK/ovl.log"
else
    echo "overlay: skipped, cannot mount an overlay here"
fi
finish
