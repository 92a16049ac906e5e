# --compare on files it did not write: a directory, /dev/zero and a FIFO
# without a writer named and left out; control characters and bytes that are
# no UTF-8 shown safely in every format; standard output that fails (a full
# disk, a closed descriptor, a reader gone); --group names that match no
# input; and the SVG parsed as XML, its panels, bars and values checked
# against the JSON table of the same comparison.
set -u
BIN=$(readlink -f "$1")
WORK=$(mktemp -d /tmp/quorvane-compare-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
PY=/usr/bin/python3
failures=0
check() {
    local what=$1; shift
    if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}
cd "$WORK" || exit 1

# Three alike reports of one drive, one killed run, a results file whose
# description clears a terminal and is no UTF-8, a report with bytes that
# are no UTF-8 in its device and a user mix.
$PY - <<'EOF'
import json, struct
def report(scale, status=0, device="/dev/sdb", started="2026-12-20T08:00:00+00:00"):
    return {"version": "1.1", "started": started, "options": ["--batch", "-S8"],
            "drive": {"letter": "D", "host_directory": "/mnt/d", "filesystem": "ext4", "device": device,
                      "io_mode": "direct I/O", "direct_io_unit_bytes": 512},
            "test_file_bytes": 8388608, "duration_minutes": 1,
            "deferred_write_cache": {"verdict": "none", "lower_bytes": None, "upper_bytes": None, "text": "none detected."},
            "read_cache": None,
            "write_rate_bytes_per_second": 1.5 * 1048576 * scale, "read_rate_bytes_per_second": 2.0 * 1048576 * scale,
            "fat_read_latency_seconds": 0.0, "fat_write_latency_seconds": None,
            "raw": [{"record_bytes": s, "read_seconds": 0.004 * scale, "write_seconds": 0.005 * scale}
                    for s in (64, 512, 8192, 32768)],
            "raw_overhead": {"read_seconds": 0.025, "write_seconds": 0.02, "read_accesses_per_second": None,
                             "write_accesses_per_second": 50.0 * scale, "plausible": True},
            "applications": [{"name": "mix%d" % k, "io_per_second": (100.0 + 10 * k) * scale, "relative": 1.0}
                             for k in range(6)],
            "user_cases": [{"name": "mail", "io_per_second": 12.5 * scale, "cancelled": False, "reason": ""}],
            "warnings": [], "suites": {"raw": "complete", "applications": "complete", "user": "complete"},
            "exit_status": status}
for n, scale in enumerate((1.0, 1.1, 1.3), 1):
    json.dump(report(scale, started="2026-12-2%dT08:00:00+00:00" % n), open("r%d.json" % n, "w"))
json.dump(report(40.0, status=130), open("killed.json", "w"))
raw = b"OIS" + b"\x1b[2J\xe9t\xc3\xa9,\"x\"".ljust(20, b"\0")
for v in (40.0, 2.0, 50.0, 1.5, 0.0, 0.0) + tuple(100.0 + 10 * k for k in range(6)):
    raw += struct.pack("<d", v)
open("res.DAT", "wb").write(raw)
bad = json.dumps(report(2.0, device="/dev/sdX")).replace('"mail"', '"Caf\\u001b[31m"')
open("bytes.json", "wb").write(bad.encode().replace(b"/dev/sdX", b"/dev/sd\xff"))
EOF

# Only regular files are read: the rest is named with the reason, at once.
mkdir a_directory
mkfifo fifo
timeout 30 "$BIN" --compare r1.json a_directory /dev/zero fifo > out.txt 2> err.txt
check "not regular files: status 0 with the one report" test $? = 0
check "a directory named" grep -qF "a_directory left out: a directory, not a regular file" err.txt
check "/dev/zero named" grep -qF "/dev/zero left out: a character device, not a regular file" err.txt
check "a FIFO without a writer named, not waited for" grep -qF "fifo left out: a FIFO, not a regular file" err.txt
check "the report's table" grep -qF "CAD / CAM (I/O per s)" out.txt

# Texts from the files reach the terminal, CSV and JSON safely.
"$BIN" --compare res.DAT bytes.json > out.txt 2> err.txt
check "hostile texts: status 0" test $? = 0
check "text: no escape byte" bash -c "! grep -q $'\\e' out.txt"
check "text: the escape shown" grep -qF '\x1B[2J' out.txt
check "text: valid UTF-8" $PY -c "import sys; open(sys.argv[1], encoding='utf-8', errors='strict').read()" out.txt
"$BIN" --compare res.DAT bytes.json --format=csv > out.csv
check "CSV: no escape byte, the cell quoted" bash -c "! grep -q $'\\e' out.csv && grep -qF ',\"res (\\x1B[2J' out.csv"
check "CSV: parses, one column name per cell" $PY -c "
import csv, sys
rows = list(csv.reader(open(sys.argv[1], encoding='utf-8', errors='strict')))
assert all(len(r) == 11 for r in rows), [r for r in rows if len(r) != 11]
assert any(r[2].startswith('res (\\\\x1B[2J\ufffdt\u00e9,\"x\"') for r in rows)" out.csv
"$BIN" --compare res.DAT bytes.json --format=json --svg=hostile.svg > out.json
check "JSON: valid UTF-8 that parses, bytes replaced, the rest kept" $PY -c "
import json, sys
j = json.loads(open(sys.argv[1], 'rb').read().decode('utf-8', 'strict'))
assert j['columns'][0] == 'res (\x1b[2J\ufffdt\u00e9,\"x\")', j['columns']
assert any(r['figure'] == 'Caf\x1b[31m' for r in j['rows'])" out.json
check "SVG: well-formed XML, the drive's bytes replaced" $PY -c "
import sys, xml.etree.ElementTree as E
t = E.parse(sys.argv[1])
assert any('/dev/sd\ufffd' in (e.text or '') for e in t.iter('{http://www.w3.org/2000/svg}text'))" hostile.svg

# Standard output that fails: the reason on standard error, status 1; a
# reader gone ends the comparison as it ends cat (SIGPIPE, 141), or with the
# reason and 1 where SIGPIPE is ignored.
"$BIN" --compare r1.json > /dev/full 2> err.txt
check "/dev/full: status 1" test $? = 1
check "/dev/full: write error with its reason" grep -qF "quorvane: write error: No space left on device" err.txt
"$BIN" --compare r1.json >&- 2> err.txt
check "closed standard output: status 1" test $? = 1
check "closed standard output: write error with its reason" grep -qF "quorvane: write error: Bad file descriptor" err.txt
check "a reader gone: SIGPIPE, nothing said" $PY -c "
import os, signal, subprocess, sys
r, w = os.pipe(); os.close(r)
p = subprocess.run([sys.argv[1], '--compare', 'r1.json'], stdout=w, stderr=subprocess.PIPE)
assert p.returncode == -signal.SIGPIPE and p.stderr == b'', (p.returncode, p.stderr)
p = subprocess.run([sys.argv[1], '--compare', 'r1.json'], stdout=w, stderr=subprocess.PIPE,
                   preexec_fn=lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN))
assert p.returncode == 1 and b'write error: Broken pipe' in p.stderr, (p.returncode, p.stderr)" "$BIN"

# --group names are paths; one that matches no input is refused.
mkdir runs && cp r1.json r2.json runs/
"$BIN" --compare runs/r1.json "$WORK/runs/r2.json" res.DAT --group="$WORK/runs/r1.json,runs/./r2.json" > out.txt 2> err.txt
check "--group: paths written two ways match" bash -c "test $? = 0 && grep -qF 'r1+r2 (2 runs)' out.txt"
"$BIN" --compare runs/r1.json runs/r2.json --group=r1.json,runs/r2.json > out.txt 2> err.txt
check "--group: a name matching no input is status 2" test $? = 2
check "--group: and said" grep -qF "quorvane: --group names r1.json, which is none of the files compared" err.txt
check "--group: nothing printed" test ! -s out.txt

# The chart against the table: every panel, bar, value and missing figure.
"$BIN" --compare r1.json killed.json r2.json r3.json res.DAT --format=json --svg=c.svg > table.json 2> err.txt
check "chart: status 0" test $? = 0
check "chart: panels, bars, values and title match the table" $PY - c.svg table.json <<'EOF'
import json, sys, xml.etree.ElementTree as E
NS = "{http://www.w3.org/2000/svg}"
svg = E.parse(sys.argv[1]).getroot()
table = json.load(open(sys.argv[2]))
def number(v):  # as the table prints a figure
    f = "%.4e" if v >= 1e15 else "%.1f" if v >= 100 else "%.2f" if v >= 1 else "%.4f"
    return f % v
assert table["columns"] == ["ext4 on /dev/sdb (3 runs)", "res (\x1b[2J\ufffdt\u00e9,\"x\")"], table["columns"]
assert table["left_out"] == [{"file": "killed (ext4 on /dev/sdb)", "reason": "ended with status 130"}], table["left_out"]
texts = {e.get("class"): e.text for e in svg.iter(NS + "text") if e.get("class") in ("drives", "dates", "left-out")}
assert texts["left-out"] == "Left out of the medians: killed (ext4 on /dev/sdb), ended with status 130", texts
assert texts["drives"] == "Drives: ext4 on /dev/sdb; results data files", texts
assert texts["dates"] == "Runs from 2026-12-21 to 2026-12-23; results data files carry no date", texts
panels = svg.findall(NS + "g")
headings = [p.find(NS + "text").text for p in panels]
assert headings == ["Accesses and operations per second: higher is better",
                    "Transfer rates in MB/s: higher is better", "Times in ms: lower is better"], headings
units = {"Accesses and operations per second: higher is better": ("accesses/s", "I/O per s"),
         "Transfer rates in MB/s: higher is better": ("MB/s",), "Times in ms: lower is better": ("ms",)}
rows = {r["figure"] + " (" + r["unit"] + ")": r for r in table["rows"] if r["unit"]}
seen = 0
for panel, heading in zip(panels, headings):
    labels = [e.text for e in panel.iter(NS + "text") if e.get("class") == "figure"]
    assert labels == [k for k, r in rows.items() if r["unit"] in units[heading]], (heading, labels)
    seen += len(labels)
    bars = {(e.get("data-figure"), e.get("data-column")): e for e in panel.iter(NS + "rect") if e.get("class") == "bar"}
    values = {(e.get("data-figure"), e.get("data-column")): e.text for e in panel.iter(NS + "text") if e.get("class") == "value"}
    missing = {(e.get("data-figure"), e.get("data-column")) for e in panel.iter(NS + "text") if e.get("class") == "missing"}
    assert set(bars) == set(values) and not (set(bars) & missing)
    order = [k for k, r in rows.items() if r["unit"] in units[heading]]
    figure_keys = []
    for e in panel.iter():
        f = e.get("data-figure")
        if f and f not in figure_keys:
            figure_keys.append(f)
    assert len(figure_keys) == len(order), (figure_keys, order)
    for key, label in zip(figure_keys, order):
        for k, cell in enumerate(rows[label]["cells"]):
            at = (key, str(k))
            if cell is None:
                assert at in missing, at
                continue
            assert bars[at].get("data-value") == number(cell["median"]), (at, bars[at].get("data-value"), cell)
            shown = values[at].split(" ")
            assert shown[0] == number(cell["median"]) and (shown[1:] == ["!"]) == (not cell["repeatable"]), (at, values[at])
            if cell["median"] == 0:
                assert float(bars[at].get("width")) == 0, at
assert seen == len(rows), (seen, len(rows))
EOF

if [ "$failures" -eq 0 ]; then echo "1 passed, 0 failed"; exit 0; fi
echo "0 passed, 1 failed"
exit 1
