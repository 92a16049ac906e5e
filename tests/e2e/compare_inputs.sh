# --compare on files it did not write: a directory, /dev/zero and a FIFO
# without a writer named and left out; control characters and bytes that are
# no UTF-8 shown safely in every format; standard output that fails (a full
# disk, a closed descriptor, a reader gone); --group names that match no
# input; the SVG parsed as XML, its panels, bars and values checked against
# the JSON table of the same comparison; and repeated runs with access times:
# the table within 80 columns, p50 and p99 with their spread, a figure only
# some runs have, and the disturbed mark in every format.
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
check "the report's table, a mix by both its names" grep -qF "Workstation Environment (CAD / CAM)" out.txt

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
assert all(len(r) == 18 for r in rows), [r for r in rows if len(r) != 18]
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
def time_text(ms):  # a time (in ms) with three significant digits in the unit that fits it
    if ms == 0:
        return "0"
    for unit, scale in (("ns", 1e-6), ("us", 1e-3), ("ms", 1.0), ("s", 1e3)):
        x = ms / scale
        if x < 999.5 or unit == "s":
            return ("%.0f" if x >= 99.95 else "%.1f" if x >= 9.995 else "%.2f") % x + " " + unit
assert table["columns"] == ["ext4 on /dev/sdb (3 runs)", "res (\x1b[2J\ufffdt\u00e9,\"x\")"], table["columns"]
assert table["left_out"] == [{"file": "killed (ext4 on /dev/sdb)", "reason": "ended with status 130"}], table["left_out"]
texts = {e.get("class"): e.text for e in svg.iter(NS + "text") if e.get("class") in ("drives", "dates", "left-out")}
assert texts["left-out"] == "Left out of the medians: killed (ext4 on /dev/sdb), ended with status 130", texts
assert texts["drives"] == "Drives: ext4 on /dev/sdb; results data files", texts
assert texts["dates"] == "Runs from 2026-12-21 to 2026-12-23; results data files carry no date", texts
panels = svg.findall(NS + "g")
headings = [p.find(NS + "text").text.replace(" (logarithmic axis)", "") for p in panels]
assert headings == ["Accesses and operations per second: higher is better",
                    "Transfer rates in MiB/s: higher is better", "Times: lower is better"], headings
units = {"Accesses and operations per second: higher is better": ("accesses/s", "I/O per s"),
         "Transfer rates in MiB/s: higher is better": ("MiB/s",), "Times: lower is better": ("ms",)}
# A time's row names no unit: its figure has one.
rows = {r["figure"] + ("" if r["unit"] == "ms" else " (" + r["unit"] + ")"): r for r in table["rows"] if r["unit"]}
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
            figure = time_text(cell["median"]) if rows[label]["unit"] == "ms" else number(cell["median"])
            assert values[at].startswith(figure), (at, values[at], figure)
            marks = values[at][len(figure):].split()
            assert (marks == ["!"]) == (cell["repeatable"] is False), (at, values[at])
            if cell["median"] == 0:
                assert float(bars[at].get("width")) == 0, at
assert seen == len(rows), (seen, len(rows))
EOF

# Three runs of one drive with access times: the 512-byte reads of the second
# disturbed, a write access rate that only the first has, read caches that
# disagree at length; beside them two results files.
$PY - <<'EOF'
import json
def times(ms, disturbed=False):
    return {"count": 100, "p50_seconds": ms / 1000.0, "p99_seconds": 4 * ms / 1000.0, "disturbed": disturbed}
def report(n, scale):
    r = json.load(open("r1.json"))
    r["schema_version"] = 2
    r["raw_overhead"]["write_accesses_per_second"] = 50.0 if n == 1 else None
    for row in r["raw"]:
        row["read_access_times"] = times(3.0 * scale, disturbed=(n == 2 and row["record_bytes"] == 512))
        row["write_access_times"] = times(5.0 * scale)
    r["read_cache"] = {"verdict": "between", "lower_bytes": 1, "upper_bytes": 2,
                       "text": ["between 320.0 KB and 384.0 KB", "about 2.1 MB", "between 320.0 KB and 384.0 KB"][n - 1]}
    return r
for n, scale in enumerate((1.0, 1.5, 1.1), 1):
    json.dump(report(n, scale), open("t%d.json" % n, "w"))
EOF
cp res.DAT res2.DAT
"$BIN" --compare t1.json t2.json t3.json r1.json res.DAT res2.DAT > wide.txt 2> err.txt
check "access times: status 0" test $? = 0
check "every line at most 80 columns" $PY -c "
import sys
lines = open(sys.argv[1], encoding='utf-8').read().split('\n')
assert max(len(l) for l in lines) <= 80, [l for l in lines if len(l) > 80]
assert len(lines) > 40" wide.txt
check "columns named by number with a key" grep -qE '^  1   ext4 on /dev/sdb, report schema 2 \(3 runs\)$' wide.txt
check "p50 and p99 with their spread over the runs" bash -c "
grep -qE '^  Raw read 512 B p50 +3\.30 ms \[3\.00-4\.50\] x1\.50 ! ~' wide.txt &&
grep -qE '^  Raw write 8192 B p99 +22\.0 ms \[20\.0-30\.0\] x1\.50 !' wide.txt"
check "a figure of one run in three said so" grep -qE '^  Raw write +50\.00 in 1 of 3 runs( |$)' wide.txt
check "the disagreeing verdicts below the table" grep -qE '^    1   disagree: between 320\.0 KB and 384\.0 KB \(2 runs\); about 2\.1 MB' wide.txt
check "the reference as the summary shows the drive" grep -qE '^  Workstation Environment \(CAD / CAM\) .* 13\.14 \(1: 7\.61x\)$' wide.txt
"$BIN" --compare t1.json t2.json t3.json --format=csv > t.csv
check "CSV: n of m runs, not repeatable, the disturbed mark" $PY -c "
import csv, sys
rows = {(r['figure'], r['unit']): r for r in csv.DictReader(open(sys.argv[1])) if r['column'] != 'reference'}
w = rows[('Raw write', 'accesses/s')]
assert (w['runs'], w['of_runs'], w['repeatable'], w['disturbed']) == ('1', '3', '', 'no'), w
p = rows[('Raw read 512 B p50', 'ms')]
assert (p['runs'], p['repeatable'], p['disturbed'], p['median']) == ('3', 'no', 'yes', '3.3000000000000003'), p
assert rows[('Raw read 64 B p50', 'ms')]['disturbed'] == 'no'
assert rows[('Workstation Environment (CAD / CAM)', 'I/O per s')]['ratio_to_reference'].startswith('7.61')" t.csv
"$BIN" --compare t1.json t2.json t3.json --format=json --svg=t.svg > t.json
check "JSON: n of m runs never repeatable, the disturbed mark" $PY -c "
import json, sys
rows = {r['key']: r for r in json.load(open(sys.argv[1]))['rows']}
w = rows['raw_write_accesses']['cells'][0]
assert (w['runs'], w['of_runs'], w['repeatable'], w['disturbed']) == (1, 3, None, False), w
p = rows['p99_read_512']['cells'][0]
assert (p['runs'], p['repeatable'], p['disturbed']) == (3, False, True) and abs(p['median'] - 13.2) < 1e-9, p
assert rows['time_read_512']['cells'][0]['disturbed'] is True" t.json
check "SVG: the marks at the values, a disturbed bar pale" $PY -c "
import sys, xml.etree.ElementTree as E
NS = '{http://www.w3.org/2000/svg}'
svg = E.parse(sys.argv[1]).getroot()
value = {e.get('data-figure'): e.text for e in svg.iter(NS + 'text') if e.get('class') == 'value'}
bar = {e.get('data-figure'): e for e in svg.iter(NS + 'rect') if e.get('class') == 'bar'}
assert value['p50_read_512'] == '3.30 ms ! ~1/3', value['p50_read_512']
assert value['raw_write_accesses'] == '50.00 in 1 of 3 runs', value['raw_write_accesses']
assert bar['p50_read_512'].get('data-disturbed') == 'yes' and bar['p50_read_64'].get('data-disturbed') is None
legend = [e.text for e in svg.iter(NS + 'text') if e.get('class') == 'legend']
assert any(t.startswith('~ after a value') for t in legend) and any(t.startswith('in n of m runs') for t in legend), legend" t.svg
"$BIN" --compare t1.json t2.json t3.json r1.json res.DAT --width=0 > one.txt
check "--width=0: one table however wide" bash -c "test \$(grep -c '^ *1  *2  *3  *R\$' one.txt) = 1 && awk 'length(\$0) > 80 { n++ } END { exit !n }' one.txt"
"$BIN" --compare t1.json --width=59 > out.txt 2> err.txt
check "--width under 60: status 2, said" bash -c "test $? = 2 && grep -qF 'quorvane: --width is 0' err.txt && test ! -s out.txt"

if [ "$failures" -eq 0 ]; then echo "1 passed, 0 failed"; exit 0; fi
echo "0 passed, 1 failed"
exit 1
