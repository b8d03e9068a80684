#!/usr/bin/env bash
# Kill test: the settings writer (tests/kill/write_loop.h) writes Settei.ini in a tight loop and is
# killed hard (SIGKILL) at a random moment, again and again. After every kill the file must be whole:
# exactly the bytes the writer would make for the values of its last finished write, or of the write
# it was doing (never a mix, a torn value, a truncation or an empty file), and beside it at most the
# one temporary file of the write that was cut off. A last clean write must leave no temporary file.
#
#   bash tests/kill/kill_test.sh [--wine] [KILLS] [RESULTS.md]
#     native (default): build/native/tests/settings_writer, the POSIX file services
#     --wine: build/win64/bench/win32/settings_writer.exe under Wine, the Win32 file services
#   KILLS defaults to 200. With RESULTS.md the figures are also written there.
set -uo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
mode=native
if [ "${1:-}" = --wine ]; then mode=wine; shift; fi
kills=${1:-200}
results=${2:-}

work=$(mktemp -d "${TMPDIR:-/tmp}/quillmark-kill.XXXXXX")
snapshots=$work/snapshots
mkdir -p "$snapshots"

if [ "$mode" = native ]; then
    writer=$root/build/native/tests/settings_writer
    [ -x "$writer" ] || { echo "build the native preset first" >&2; exit 1; }
    data=$work/data
    mkdir -p "$data"
    target=$data/Settei.ini
    start_writer() { "$writer" "$1" "$target" >"$2" 2>&1 & writer_pid=$!; }
    # the writer starts in about a millisecond; a write takes about as long (it is flushed to disk)
    delay_ms() { echo $((RANDOM % 40 + 1)); }
    trap 'rm -rf "$work"' EXIT
else
    exe=$root/build/win64/bench/win32/settings_writer.exe
    [ -f "$exe" ] || { echo "build the win64 preset first" >&2; exit 1; }
    . "$root/tests/e2e/lib.sh"
    e2e_init "$work/e2e"
    start_display || exit 1
    make_template || exit 1
    new_prefix kill || exit 1
    trap 'kill "${writer_pid:-0}" 2>/dev/null; remove_prefix; stop_display; rm -rf "$work"' EXIT
    data=$WINEPREFIX/drive_c/killtest
    mkdir -p "$data"
    cp "$exe" "$WINEPREFIX/drive_c/settings_writer.exe"
    target=$data/Settei.ini
    # keep Wine's own processes up, so that a run starts in a few hundred milliseconds
    "$E2E_WINESERVER" -p
    "$E2E_WINE64" cmd /c exit >/dev/null 2>&1
    start_writer() {
        "$E2E_WINE64" 'C:\settings_writer.exe' "$1" 'C:\killtest\Settei.ini' >"$2" 2>&1 &
        writer_pid=$!
    }
    # Wine takes 150-400 ms to start the writer; kill it before, while and well after it writes
    delay_ms() { echo $((RANDOM % 900 + 100)); }
fi

start_writer init "$work/init.log"
wait "$writer_pid" || { echo "the writer could not write the first values:"; cat "$work/init.log"; exit 1; }
cp "$target" "$snapshots/0.ini"

t0=$(date +%s)
for i in $(seq 1 "$kills"); do
    start_writer loop "$snapshots/$i.log"
    sleep "$(awk -v m="$(delay_ms)" 'BEGIN { printf "%.3f", m / 1000 }')"
    kill -KILL "$writer_pid" 2>/dev/null
    wait "$writer_pid" 2>/dev/null
    if [ -e "$target" ]; then cp "$target" "$snapshots/$i.ini"; else : >"$snapshots/$i.missing"; fi
    ls -A "$data" >"$snapshots/$i.list"
done
t1=$(date +%s)

# a last clean run over the file as the kills left it: it writes the first values and ends normally
start_writer init "$work/final.log"
wait "$writer_pid" || { echo "the last clean run failed:"; cat "$work/final.log"; }
cp "$target" "$snapshots/final.ini"
ls -A "$data" >"$snapshots/final.list"

python3 - "$snapshots" "$kills" "$mode" "$((t1 - t0))" "${results:-}" <<'PY'
import os, sys

folder, kills, mode, seconds, results = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), sys.argv[5]
# The entries in the writer's order: section, key, first value, second value (tests/kill/write_loop.h).
entries = [("TimeTenmetu", "Enable", 1, 0), ("TimeTenmetu", "Time", 30, 600), ("KeyTenmetu", "Enable", 1, 0),
           ("KeyTenmetu", "Key", 1, 11), ("GetLength", "ONKey", 2, 10), ("GetLength", "OFFKey", 3, -7),
           ("UseMoveLength", "Enable", 0, 1)]
temp_names = {".Settei.ini.tmp", "Settei.ini.tmp"}

def render(values):
    out, section = [], None
    for (sec, key, _, _), value in zip(entries, values):
        if sec != section:
            if section is not None: out.append("")
            out.append(f"[{sec}]")
            section = sec
        out.append(f"{key}={value}")
    return ("\r\n".join(out) + "\r\n").encode()

def after(values, round_, index):
    values = list(values)
    values[index] = entries[index][3] if round_ % 2 == 0 else entries[index][2]
    return values

def next_write(last):
    if last is None: return (0, 0)
    round_, index = last
    return (round_, index + 1) if index + 1 < len(entries) else (round_ + 1, 0)

failures, stats = [], {"finished": 0, "cut": 0, "temp": 0, "idle": 0, "refused": 0}
values = [e[2] for e in entries]
if open(os.path.join(folder, "0.ini"), "rb").read() != render(values):
    failures.append("the first values were not written as expected")
for i in range(1, kills + 1):
    log = open(os.path.join(folder, f"{i}.log"), errors="replace").read()
    last = None
    for line in log.split("\n")[:-1]:     # a last line without its newline was cut off
        parts = line.split()
        if parts and parts[0] == "refused":
            stats["refused"] += 1
            continue
        if len(parts) == 2 and parts[0].isdigit():
            last = (int(parts[0]), int(parts[1]))
            values = after(values, *last)
    if last is None: stats["idle"] += 1
    if os.path.exists(os.path.join(folder, f"{i}.missing")):
        failures.append(f"kill {i}: Settei.ini is missing")
        continue
    data = open(os.path.join(folder, f"{i}.ini"), "rb").read()
    candidate = after(values, *next_write(last))
    if data == render(values):
        stats["finished"] += 1
    elif data == render(candidate):
        stats["cut"] += 1
        values = candidate
    else:
        failures.append(f"kill {i}: the file is neither the old nor the new content: {data[:200]!r}")
        break
    listing = open(os.path.join(folder, f"{i}.list")).read().split()
    extra = [n for n in listing if n != "Settei.ini"]
    if any(n not in temp_names for n in extra) or len(extra) > 1:
        failures.append(f"kill {i}: other files beside Settei.ini: {extra}")
    stats["temp"] += bool(extra)
final = open(os.path.join(folder, "final.list")).read().split()
if final != ["Settei.ini"]:
    failures.append(f"after a last clean run the folder holds {final}")
if open(os.path.join(folder, "final.ini"), "rb").read() != render([e[2] for e in entries]):
    failures.append("the last clean run did not leave the first values")

summary = (f"| {mode} | {kills} | {seconds} s | {kills - stats['idle']} | {stats['finished']} | {stats['cut']} | "
           f"{stats['temp']} | {stats['refused']} | {len(failures)} |")
print("| writer | kills | time | kills during writing | file as after the last finished write | "
      "file as after the cut-off write | stale temporary file after the kill | refused writes | failures |")
print("|---|---|---|---|---|---|---|---|---|")
print(summary)
for f in failures: print("FAIL:", f)
if results:
    with open(results, "a") as out: out.write(summary + "\n")
sys.exit(1 if failures else 0)
PY
