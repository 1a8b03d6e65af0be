#!/usr/bin/env python3
"""Runs the benchmarks, writes the measured run as JSON, and renders it into the generated
blocks of docs/performance.md and into docs/performance.svg (bench/render_report.py).

    cmake --preset default && cmake --build --preset default
    scripts/install-bench-deps.sh          # the peers of part 5 (the report runs it too)
    python3 bench/report.py                # full run, about fifteen minutes
    python3 bench/report.py --quick        # smaller corpus and files, to try the script
    python3 bench/report.py --measure-only # the JSON only (build/default/performance.json)
    python3 bench/render_report.py build/default/performance.json   # render it later

The prose of docs/performance.md around the blocks is written by hand and kept.

Parts of the report:
  1. eurox_bench: ns per field of every parser on the same corpus (medians of
     repeated runs, randomly interleaved), with the accepted and identical
     counters;
  2. eurox read on 1 M and 10 M line files against plain_lines, with max RSS;
  3. eurox read --jobs N for 1, 2, 4, ... all cores, on the corpus and on one
     with refused fields, beside the machine's own parallel ceiling: K independent
     --jobs 1 processes on 1/K pieces of the file, started together, in the same
     rounds; the copy floor (`cat FILE > OUT`) in rounds of its own;
  4. callgrind instruction counts per field of the product path (read_fields);
  5. eurox read --csv with --jobs 1 and all cores against DuckDB, Polars (the
     pinned Node packages of bench/peers, installed by npm into the build
     directory), readr, data.table (Debian's R), pandas (Debian's
     python3-pandas), Miller (Debian's miller) and an awk one-liner on one
     generated bank export, each on one thread and on all cores where it has
     threads, with the independent-process ceiling as in 3; every output is
     checked by bench/csv_compare.py (amounts not the double nearest the input's
     text, bytes changed outside the amounts);
  6. growth: eurox read --csv with --jobs 1 and all cores on exports of 10 KB,
     1 MB, 10 MB, 100 MB, 1 GB and 5 GB (a size is skipped when the disk has too
     little room), wall time and peak RSS against size, each beside `cat` of the
     same file in rounds of its own.

Every timed run finds its input in the page cache: it is read just before the run (this
machine may page out a file unused for a minute).

Part 5 first runs scripts/install-bench-deps.sh, which installs what is missing
(apt-get for Debian's packages, npm ci for the Node ones); a peer it could not
install gets a row that says why.

The script itself uses the Python standard library only. Ratios are taken between medians of
one run; absolute times on a shared machine say little.
"""

import argparse
import json
import os
import platform
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time
from datetime import datetime, timezone
from pathlib import Path

import csv_compare
import render_report

ROOT = Path(__file__).resolve().parent.parent

GERMAN_LOCALE_NAMES = ["de_DE.UTF-8", "de_DE.utf8", "de_DE@euro", "de_DE.ISO-8859-15",
                       "de_DE.ISO-8859-1", "de_DE"]


def log(message):
    print(f"[report] {message}", file=sys.stderr, flush=True)


# ---------------------------------------------------------------------------
# German locale: the installed one, or one compiled into a private LOCPATH.

def german_locale_installed():
    import locale
    saved = locale.setlocale(locale.LC_NUMERIC)
    try:
        for name in GERMAN_LOCALE_NAMES:
            try:
                locale.setlocale(locale.LC_NUMERIC, name)
                return name
            except locale.Error:
                continue
        return None
    finally:
        locale.setlocale(locale.LC_NUMERIC, saved)


def private_german_locale(work):
    """Compiles de_DE.UTF-8 from the system's locale sources into work/locales.

    Nothing is installed: the benchmark sees it through LOCPATH only."""
    localedef = shutil.which("localedef")
    if localedef is None:
        return None, "No German locale is installed, and there is no localedef to compile one."
    target = work / "locales"
    target.mkdir(exist_ok=True)
    result = subprocess.run([localedef, "-i", "de_DE", "-f", "UTF-8", str(target / "de_DE.UTF-8")],
                            capture_output=True, text=True)
    if not (target / "de_DE.UTF-8" / "LC_NUMERIC").exists():
        return None, ("No German locale is installed, and localedef could not compile one: "
                      + (result.stderr.strip().splitlines() or ["no message"])[-1])
    return target, ("No German locale is installed on this machine: the script compiled "
                    "de_DE.UTF-8 from the system's locale sources with localedef into a "
                    "temporary LOCPATH for this run; nothing was installed.")


# ---------------------------------------------------------------------------
# 1. eurox_bench

def run_parsers(bin_dir, work, args, env):
    out = work / "parsers.json"
    command = [str(bin_dir / "eurox_bench"),
               f"--benchmark_repetitions={args.repetitions}",
               "--benchmark_enable_random_interleaving=true",
               f"--benchmark_min_time={args.min_time}",
               "--benchmark_report_aggregates_only=true",
               f"--benchmark_out={out}", "--benchmark_out_format=json"]
    log(" ".join(command))
    subprocess.run(command, check=True, env=env, stdout=subprocess.DEVNULL)
    data = json.loads(out.read_text())
    results = {}
    for entry in data["benchmarks"]:
        name = entry.get("run_name", entry["name"])
        base = name.split("/")[0]
        if entry.get("error_occurred"):
            results[base] = {"error": entry.get("error_message", "skipped")}
            continue
        if entry.get("aggregate_name") != "median":
            continue
        scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[entry.get("time_unit", "ns")]
        fields = entry["fields"]
        results[base] = {
            "ns_per_field": entry["cpu_time"] * scale / fields,
            "real_ns_per_field": entry["real_time"] * scale / fields,
            "fields": fields,
            "accepted": entry.get("accepted"),
            "identical": entry.get("identical"),
            "allocs_per_field": entry.get("allocs_per_field"),
            "max_lookups": entry.get("max_lookups"),
            "max_numeric_reads": entry.get("max_numeric_reads"),
            "max_host_calls": entry.get("max_host_calls"),
        }
    return results, data.get("context", {}), command


# ---------------------------------------------------------------------------
# 2. and 3. the tool on files

GNU_TIME = "/usr/bin/time"


def run_measured(command, stdout_path=os.devnull, env=None):
    """Runs a command; returns (wall seconds, cpu seconds, max RSS in KiB, exit code).

    A child forked from this Python process starts out with the interpreter's
    pages, and its max RSS keeps them across exec. So the peak is taken from
    GNU time, which forks the program from its own small image, or else from
    the program's VmHWM in /proc, read until it exits."""
    use_time = os.access(GNU_TIME, os.X_OK)
    with open(stdout_path, "wb") as sink, tempfile.TemporaryFile() as errors, \
            tempfile.NamedTemporaryFile("r", suffix=".rss") as rss_file:
        full = [GNU_TIME, "-f", "%M", "-o", rss_file.name, *command] if use_time else command
        start = time.perf_counter()
        process = subprocess.Popen(full, stdin=subprocess.DEVNULL, stdout=sink, stderr=errors,
                                   env=env)
        peak = 0
        while True:
            pid, status, usage = os.wait4(process.pid, 0 if use_time else os.WNOHANG)
            if pid != 0:
                break
            try:
                found = re.search(r"VmHWM:\s+(\d+)",
                                  Path(f"/proc/{process.pid}/status").read_text())
                peak = max(peak, int(found.group(1))) if found else peak
            except OSError:
                pass
            time.sleep(0.005)
        wall = time.perf_counter() - start
        code = os.waitstatus_to_exitcode(status)
        process.returncode = code
        cpu = usage.ru_utime + usage.ru_stime
        if use_time:
            numbers = re.findall(r"^\d+$", rss_file.read(), re.MULTILINE)
            peak = int(numbers[-1]) if numbers else 0
        if code != 0:
            errors.seek(0)
            log(errors.read().decode(errors="replace")[-2000:])
    return wall, cpu, peak, code


def median(values):
    ordered = sorted(values)
    middle = len(ordered) // 2
    if len(ordered) % 2:
        return ordered[middle]
    return (ordered[middle - 1] + ordered[middle]) / 2


def timed(command, runs):
    walls, cpus, rss = [], [], []
    for _ in range(runs):
        wall, cpu, peak, code = run_measured(command)
        if code != 0:
            raise RuntimeError(f"{' '.join(command)} exited with {code}")
        walls.append(wall)
        cpus.append(cpu)
        rss.append(peak)
    return {"wall": median(walls), "cpu": median(cpus), "max_rss_kib": max(rss)}


def make_file(bin_dir, path, lines, *flags):
    subprocess.run([str(bin_dir / "make_corpus"), str(lines), *flags, "--output", str(path)],
                   check=True)


def run_tool(bin_dir, work, args):
    eurox = bin_dir / "eurox"
    if not eurox.exists():
        return {"error": f"{eurox} not built"}
    sizes = [args.small_lines, args.large_lines]
    files = {}
    for lines in sizes:
        for form, flags in (("utf8", []), ("windows1252", ["--windows-1252"]),
                            ("plain", ["--plain"])):
            path = work / f"{form}_{lines}.txt"
            make_file(bin_dir, path, lines, *flags)
            files[(form, lines)] = path
    log(f"tool files written to {work}")

    # The tool's output must be the plain program's, line for line.
    check_lines = sizes[0]
    tool_out, plain_out = work / "tool.out", work / "plain.out"
    one_thread = ["--jobs", "1"]
    run_measured([str(eurox), "read", "--quiet", *one_thread, str(files[("utf8", check_lines)])],
                 stdout_path=tool_out)
    run_measured([str(bin_dir / "plain_lines"), str(files[("plain", check_lines)])],
                 stdout_path=plain_out)
    same_output = tool_out.read_bytes() == plain_out.read_bytes()
    tool_out.unlink()
    plain_out.unlink()

    # The rows against plain_lines read on one thread like it.
    sequential = one_thread
    rows = {}
    for lines in sizes:
        log(f"eurox read and plain_lines on {lines} lines, {args.tool_runs} runs each")
        rows[("eurox read (UTF-8 input)", lines)] = timed(
            [str(eurox), "read", "--quiet", *sequential, str(files[("utf8", lines)])],
            args.tool_runs)
        rows[("eurox read --input-encoding WINDOWS-1252", lines)] = timed(
            [str(eurox), "read", "--quiet", *sequential, "--input-encoding", "WINDOWS-1252",
             str(files[("windows1252", lines)])], args.tool_runs)
        rows[("plain_lines (from_chars, to_chars)", lines)] = timed(
            [str(bin_dir / "plain_lines"), str(files[("plain", lines)])], args.tool_runs)

    jobs, floors, ceilings = run_jobs(eurox, files[("utf8", args.large_lines)], work, args)
    for path in files.values():
        path.unlink()
    return {"rows": rows, "sizes": sizes, "same_output": same_output, "jobs": jobs,
            "copy_floor": floors, "ceiling": ceilings}


# ---------------------------------------------------------------------------
# 4. callgrind

CALLGRIND_SCOPES = [
    ("eurox_read", "morvanel::eurox_read*"),
    ("registry_lookup", "hostsim::*entry<*registry_lookup>::call*"),
    ("standard_numeric_read", "hostsim::*entry<*standard_numeric_read>::call*"),
    ("from_chars", "std::from_chars*"),
]


def callgrind_total(valgrind, bin_dir, work, toggle, fields):
    out = work / "callgrind.out"
    subprocess.run([valgrind, "--tool=callgrind", f"--callgrind-out-file={out}",
                    f"--toggle-collect={toggle}", str(bin_dir / "read_fields"), str(fields)],
                   check=True, capture_output=True)
    annotate = subprocess.run(["callgrind_annotate", "--inclusive=no", "--auto=no", str(out)],
                              capture_output=True, text=True, check=True).stdout
    out.unlink()
    total = None
    functions = []
    for line in annotate.splitlines():
        match = re.match(r"\s*([\d,]+)\s+(?:\([^)]*\)\s+)?(.*)$", line)
        if not match:
            continue
        count = int(match.group(1).replace(",", ""))
        what = match.group(2)
        if "PROGRAM TOTALS" in what:
            total = count
        elif ":" in what:
            functions.append((count, what))
    return total, functions


def function_name(entry):
    # "file:function (123x) [object]" -> "function"
    entry = re.sub(r"\s+\[[^\]]*\]$", "", entry)
    entry = re.sub(r"\s+\([\d,]+x\)$", "", entry)
    return entry.split(":", 1)[1] if ":" in entry.split("(")[0] else entry


def run_callgrind(bin_dir, work, fields):
    valgrind = shutil.which("valgrind")
    if valgrind is None or shutil.which("callgrind_annotate") is None:
        return {"error": "valgrind or callgrind_annotate not found"}
    totals = {}
    top = []
    for name, toggle in CALLGRIND_SCOPES:
        log(f"callgrind, inside {toggle}")
        total, functions = callgrind_total(valgrind, bin_dir, work, toggle, fields)
        totals[name] = (total or 0) / fields
        if name == "eurox_read":
            merged = {}
            for count, entry in functions:
                key = function_name(entry)
                merged[key] = merged.get(key, 0) + count
            top = sorted(merged.items(), key=lambda item: -item[1])
    allocating = [name for name, _ in top
                  if re.search(r"\bmalloc\b|\bcalloc\b|\brealloc\b|operator new", name)]
    return {"per_field": totals, "top": [(n, c / fields) for n, c in top[:14]],
            "allocating": allocating, "fields": fields}


# ---------------------------------------------------------------------------
# 5. The tool on all cores: line mode's speed-up, and CSV against DuckDB and pandas

def jobs_flag(n):
    """`--jobs n`, or nothing for all cores: the tool's default, which leaves one core (from
    three on) or two (from eight on) to the threads that feed and write."""
    return [] if n == (os.cpu_count() or 1) and n > 1 else ["--jobs", str(n)]


def job_counts():
    """1, 2, 4, ... and all cores."""
    cores = os.cpu_count() or 1
    counts, n = [], 1
    while n < cores:
        counts.append(n)
        n *= 2
    return counts + [cores]


def write_refused_corpus(source, path, every=33):
    """The corpus with every `every`-th field made one the reader refuses (about 3 %)."""
    with open(source, "rb") as lines, open(path, "wb") as out:
        for number, line in enumerate(lines, 1):
            out.write(b"(" + line.rstrip(b"\n") + b"(\n" if number % every == 0 else line)


def ceiling_readers(cores):
    """How many threads read on all cores by default: the K of the ceiling."""
    return cores - 1 if cores >= 3 else cores


def run_jobs(eurox, path, work, args):
    """Line mode on 1, 2, 4, ... and all cores, and the independent-process ceiling, in
    rounds of a shuffled order; then `cat FILE > OUT` of the same files, the copy floor, in
    rounds of its own (the peers' writeback slowed it). Every run writes to a file."""
    refused = work / "refused_lines.txt"
    write_refused_corpus(path, refused)
    out = work / "jobs.out"
    corpora = (("the tool's corpus", path), ("with refused fields", refused))
    readers = ceiling_readers(os.cpu_count() or 1)
    series, floor_series, pieces = {}, {}, []
    for corpus, file in corpora:
        for n in job_counts():
            series[(corpus, n)] = Series([str(eurox), "read", "--quiet", *jobs_flag(n),
                                          str(file)], inputs=[file])
        cut = split_into_pieces(file, readers, work)
        pieces += cut
        series[(corpus, "ceiling")] = CeilingSeries(
            lambda piece: [str(eurox), "read", "--quiet", "--jobs", "1", str(piece)], cut)
        floor_series[(corpus, "cat")] = Series(["cat", str(file)], inputs=[file])

    def one_run(key, number):
        log(f"line mode round {number + 1}: {key[0]}, {key[1]}")
        (series.get(key) or floor_series[key]).run(out, ok_codes=(0, 1))
        out.unlink(missing_ok=True)

    interleaved(series, {key: args.tool_runs for key in series}, one_run)
    interleaved(floor_series, {key: args.tool_runs for key in floor_series}, one_run)
    results, floors, ceilings = {}, {}, {}
    for corpus, _ in corpora:
        results[corpus] = {n: series[(corpus, n)].row() for n in job_counts()}
        floors[corpus] = floor_series[(corpus, "cat")].row()
        ceilings[corpus] = dict(series[(corpus, "ceiling")].row(), processes=readers)
    refused.unlink()
    for piece in pieces:
        piece.unlink()
    return results, floors, ceilings


def timed_any(command, runs, ok_codes=(0,), stdout_path=os.devnull):
    """timed(), for a program whose exit status may say that fields were refused."""
    walls, cpus, rss = [], [], []
    for _ in range(runs):
        wall, cpu, peak, code = run_measured(command, stdout_path=stdout_path)
        if code not in ok_codes:
            raise RuntimeError(f"{' '.join(command)} exited with {code}")
        walls.append(wall)
        cpus.append(cpu)
        rss.append(peak)
    return {"wall": median(walls), "cpu": median(cpus), "max_rss_kib": max(rss)}


BANK_HEADER = "Buchungstag;Valuta;Verwendungszweck;Betrag;Saldo"


def european(cents):
    sign = "-" if cents < 0 else ""
    euros, rest = divmod(abs(cents), 100)
    return f"{sign}{euros:,}".replace(",", ".") + f",{rest:02d}"


def write_bank_export(path, records, seed=20241231):
    """A bank export: five columns, two European amounts, every 50th memo cell
    quoted with a ';' and doubled quotes inside."""
    import random
    rng = random.Random(seed)
    balance = 1_234_567
    with open(path, "w", encoding="utf-8", newline="") as out:
        out.write(BANK_HEADER + "\n")
        for i in range(records):
            day = f"{1 + i % 28:02d}.{1 + i % 12:02d}.2024"
            amount = rng.randint(-250_000, 250_000)
            balance += amount
            memo = (f'"Überweisung; Ref ""R-{i}"" Miete"' if i % 50 == 49
                    else f"Karte Markt {i % 997}")
            out.write(f"{day};{day};{memo};{european(amount)};{european(balance)}\n")


AMOUNT_COLUMNS = ["Betrag", "Saldo"]
PEERS_DIR = Path(__file__).resolve().parent / "peers"
INSTALL_PEERS = ROOT / "scripts" / "install-bench-deps.sh"


def install_peers(build):
    """Runs scripts/install-bench-deps.sh for the Node packages' folder in the build
    directory: (folder, the script's complaints)."""
    folder = build / "bench-peers"
    log(f"{INSTALL_PEERS.relative_to(ROOT)} {folder}")
    result = subprocess.run(["bash", str(INSTALL_PEERS), str(folder)], capture_output=True,
                            text=True)
    problems = [line.split(":", 1)[1].strip() for line in result.stderr.splitlines()
                if line.startswith("install-bench-deps:")]
    if result.returncode != 0 and not problems:
        problems = [(result.stderr.strip().splitlines() or ["it failed"])[-1]]
    return folder, problems


def probe(command, env=None):
    """The last line a probe printed, or (None, why it failed)."""
    if shutil.which(command[0]) is None:
        return None, f"`{command[0]}` is not installed"
    result = subprocess.run(command, capture_output=True, text=True, env=env)
    if result.returncode != 0:
        lines = result.stderr.strip().splitlines() or ["the probe failed"]
        # Node ends its report with its version; the error is the line that names one.
        return None, next((line.strip() for line in lines if "Error" in line), lines[-1])
    return (result.stdout.strip().splitlines() or ["?"])[-1], None


def csv_peers(node_folder, problems, cores):
    """Every peer as (program, version or None, [(threads, command, environment)], why not).

    The peers' own scripts are in bench/peers; each prints the seconds from its read to the
    end of its write."""
    node_env = dict(os.environ, NODE_PATH=str(node_folder / "node_modules"))
    installed = "" if not problems else " (scripts/install-bench-deps.sh: " + \
        "; ".join(problems) + ")"
    peers = []
    counts = (1, cores)

    def add(program, version, why, runs):
        peers.append((program, version, runs if version else [], None if version else
                      (why or "?") + installed))

    version, why = probe(["node", "-e", "require('@duckdb/node-api'); console.log("
                          "require('@duckdb/node-api/package.json').version)"], node_env)
    add("duckdb", version, why,
        [(n, ["node", str(PEERS_DIR / "duckdb.js"), str(n)], node_env) for n in counts])
    version, why = probe(["node", "-e", "require('nodejs-polars'); console.log("
                          "require('nodejs-polars/package.json').version)"], node_env)
    add("polars", version, why,
        [(n, ["node", str(PEERS_DIR / "polars.js")], dict(node_env, POLARS_MAX_THREADS=str(n)))
         for n in counts])
    for program, package, script in (("readr", "readr", "readr.R"),
                                     ("data.table", "data.table", "datatable.R")):
        version, why = probe(["Rscript", "-e", f"suppressPackageStartupMessages(library("
                              f"{package})); cat(as.character(packageVersion('{package}')), "
                              "'\\n')"])
        add(program, version, why,
            [(n, ["Rscript", str(PEERS_DIR / script), str(n)], None) for n in counts])
    # Debian's python3-pandas belongs to Debian's interpreter, whichever runs this script.
    python = "/usr/bin/python3" if os.access("/usr/bin/python3", os.X_OK) else sys.executable
    version, why = probe([python, "-c", "import pandas; print(pandas.__version__)"])
    add("pandas", version, why, [(1, [python, str(PEERS_DIR / "pandas_run.py")], None)])
    return peers


# What a user of the shell would write. Miller reads the CSV and requotes what needs it; the
# awk one-liner splits at every ';', also inside a quoted memo, and so converts the wrong
# cells of those records.
MILLER_CONVERT = "; ".join(
    f'${column} = fmtnum(float(gsub(gsub(${column}, "\\.", ""), ",", ".")), "%.2f")'
    for column in ("Betrag", "Saldo"))
AWK_CONVERT = ('NR > 1 { for (i = 4; i <= 5; i++) { gsub(/\./, "", $i); sub(/,/, ".", $i) } } '
               '1')


def shell_peers():
    """Miller and awk as (program, version or None, command before the input, why not); each
    writes its output on standard output."""
    peers = []
    version, why = probe(["mlr", "--version"])
    peers.append(("miller", version and version.split()[-1],
                  ["mlr", "--csv", "--fs", ";", "put", MILLER_CONVERT], why))
    awk = shutil.which("awk")
    version, why = (None, "`awk` is not installed") if awk is None else (None, None)
    if awk is not None:
        # mawk says its version to -W version, gawk to --version; the first line names it.
        for flag in ("-W", "--version"):
            shown = subprocess.run([awk, flag, "version"] if flag == "-W" else [awk, flag],
                                   capture_output=True, text=True, stdin=subprocess.DEVNULL)
            if shown.returncode == 0 and shown.stdout.strip():
                version = " ".join(shown.stdout.split()[:2])
                break
        version = version or "awk"
    peers.append(("awk", version, ["awk", "-F", ";", "-v", "OFS=;", AWK_CONVERT], why))
    return peers


def read_into_cache(paths):
    """Reads every file through once, so that the run after finds it in the page cache."""
    for path in paths:
        with open(path, "rb") as data:
            while data.read(1 << 20):
                pass


def run_together(commands, stdout_paths, env=None):
    """Starts every command at once and waits for them all: (wall seconds from the first
    start to the last exit, their cpu seconds together, the largest max RSS in KiB, the
    first exit code that is not 0, else 0)."""
    use_time = os.access(GNU_TIME, os.X_OK)
    with tempfile.TemporaryDirectory() as temp:
        sinks = [open(path, "wb") for path in stdout_paths]
        rss_files = [Path(temp) / f"{i}.rss" for i in range(len(commands))]
        try:
            start = time.perf_counter()
            processes = [subprocess.Popen(
                [GNU_TIME, "-f", "%M", "-o", str(rss), *command] if use_time else command,
                stdin=subprocess.DEVNULL, stdout=sink, stderr=subprocess.DEVNULL, env=env)
                for command, sink, rss in zip(commands, sinks, rss_files)]
            cpu, code = 0.0, 0
            for process in processes:
                _, status, usage = os.wait4(process.pid, 0)
                process.returncode = os.waitstatus_to_exitcode(status)
                cpu += usage.ru_utime + usage.ru_stime
                code = code or process.returncode
            wall = time.perf_counter() - start
        finally:
            for sink in sinks:
                sink.close()
        peak = 0
        for rss in rss_files:
            numbers = re.findall(r"^\d+$", rss.read_text(), re.MULTILINE) if rss.exists() else []
            peak = max(peak, int(numbers[-1]) if numbers else 0)
    return wall, cpu, peak, code


def split_into_pieces(path, pieces, folder, header=False):
    """`path` cut at line ends into `pieces` files of about the same size in `folder`, each
    with the first line when `header`: the inputs of the independent-process ceiling."""
    data = Path(path).read_bytes()
    head = b""
    if header:
        end = data.index(b"\n") + 1
        head, data = data[:end], data[end:]
    out, start = [], 0
    for number in range(pieces):
        end = len(data) if number == pieces - 1 else \
            data.find(b"\n", max(start, len(data) * (number + 1) // pieces)) + 1 or len(data)
        piece = Path(folder) / f"{Path(path).stem}.piece{number}{Path(path).suffix}"
        piece.write_bytes(head + data[start:end])
        out.append(piece)
        start = end
    return out


class Series:
    """The runs of one command, each run once per round of an interleaved measurement; its
    inputs are read into the page cache before each run."""

    def __init__(self, command, env=None, inner=False, inputs=()):
        self.command, self.env, self.inner, self.inputs = command, env, inner, list(inputs)
        self.walls, self.cpus, self.rss, self.inside = [], [], [], []
        self.error = None

    def measure(self, stdout_path):
        return run_measured(self.command, stdout_path=stdout_path, env=self.env)

    def run(self, stdout_path, ok_codes=(0,)):
        """One run; with `inner` the command prints the seconds it measured inside its
        process to `stdout_path` and writes its output itself."""
        read_into_cache(self.inputs)
        wall, cpu, peak, code = self.measure(stdout_path)
        if code not in ok_codes:
            message = ""
            if self.inner and Path(stdout_path).exists():
                message = Path(stdout_path).read_text(errors="replace").strip()[-300:]
            self.error = f"exited with {code}" + (f": {message}" if message else "")
            return False
        self.walls.append(wall)
        self.cpus.append(cpu)
        self.rss.append(peak)
        if self.inner:
            self.inside.append(
                json.loads(Path(stdout_path).read_text().strip().splitlines()[-1])["seconds"])
        return True

    def row(self):
        if self.error is not None:
            return {"error": self.error}
        return {"wall": median(self.inside) if self.inner else median(self.walls),
                "includes": "inside" if self.inner else "process",
                "process_wall": median(self.walls), "cpu": median(self.cpus),
                "max_rss_kib": max(self.rss), "runs": len(self.walls)}


class CeilingSeries(Series):
    """K independent `--jobs 1` processes, each on its own piece of the input (1/K of it),
    started together: the machine's own parallel ceiling for K readers, with no scheduling
    of the tool's between them. Each writes its own output file beside the one named."""

    def __init__(self, command_of_piece, pieces, env=None):
        super().__init__([], env=env, inputs=pieces)
        self.commands = [command_of_piece(piece) for piece in pieces]

    def measure(self, stdout_path):
        outs = [f"{stdout_path}.{i}" for i in range(len(self.commands))]
        try:
            return run_together(self.commands, outs, env=self.env)
        finally:
            for out in outs:
                Path(out).unlink(missing_ok=True)


def interleaved(series, runs, one_run, seed=20241231):
    """Runs every series `runs[key]` times, one run of each per round in a shuffled order,
    so that a change of the machine's load falls on all of them alike. `one_run(key, round)`
    makes one run of series[key]."""
    order = random.Random(seed)
    for number in range(max(runs.values(), default=0)):
        keys = [key for key in series if number < runs[key] and series[key].error is None]
        order.shuffle(keys)
        for key in keys:
            one_run(key, number)


def run_csv(bin_dir, work, args):
    eurox = bin_dir / "eurox"
    if not eurox.exists():
        return {"error": f"{eurox} not built"}
    export_path = work / "bank.csv"
    write_bank_export(export_path, args.csv_records)
    export = csv_compare.Input(export_path, AMOUNT_COLUMNS)
    out = work / "bank.out.csv"
    seconds = work / "bank.seconds"
    cores = os.cpu_count() or 1
    base = [str(eurox), "read", "--quiet", "--csv", "--header", "--columns",
            ",".join(AMOUNT_COLUMNS)]
    series = {("eurox", n): Series([*base, *jobs_flag(n), str(export_path)],
                                   inputs=[export_path])
              for n in (1, cores)}
    readers = ceiling_readers(cores)
    pieces = split_into_pieces(export_path, readers, work, header=True)
    ceiling = CeilingSeries(lambda piece: [*base, "--jobs", "1", str(piece)], pieces)
    series[("ceiling", readers)] = ceiling
    # The copy floor: the same file copied to the same place, in rounds of its own.
    floor_series = {("cat", 1): Series(["cat", str(export_path)], inputs=[export_path])}
    node_folder, problems = install_peers(args.build)
    versions = {"eurox": None}
    missing = {}
    for program, version, runs, why in csv_peers(node_folder, problems, cores):
        versions[program] = version
        if why is not None:
            log(f"{program}: not measured: {why}")
            missing[(program, 1)] = {"error": why}
        for n, command, env in runs:
            series[(program, n)] = Series([*command, str(export_path), str(out)], env=env,
                                          inner=True, inputs=[export_path])
    for program, version, command, why in shell_peers():
        versions[program] = version
        if why is not None:
            log(f"{program}: not measured: {why}")
            missing[(program, 1)] = {"error": why}
            continue
        series[(program, 1)] = Series([*command, str(export_path)], inputs=[export_path])
    checks = {}

    def one_run(key, number):
        program, n = key
        log(f"CSV round {number + 1}: {program}, {n} thread{'s' if n > 1 else ''}")
        measured = series.get(key) or floor_series[key]
        done = measured.run(seconds if measured.inner else out)
        # The first run's output of each row is the one checked.
        if done and number == 0 and program not in ("cat", "ceiling"):
            checks[key] = export.compare(out)
            if program == "eurox":
                out.rename(work / f"bank.{n}.csv")
        out.unlink(missing_ok=True)

    interleaved(series, {key: args.tool_runs for key in series}, one_run)
    interleaved(floor_series, {key: args.tool_runs for key in floor_series}, one_run)
    same = all((work / f"bank.{n}.csv").exists() for n in (1, cores)) and \
        (work / "bank.1.csv").read_bytes() == (work / f"bank.{cores}.csv").read_bytes()
    floor = floor_series[("cat", 1)].row()
    ceiling_row = dict(series.pop(("ceiling", readers)).row(), processes=readers)
    for piece in pieces:
        piece.unlink()
    rows = {}
    for key, measured in series.items():
        rows[key] = dict(measured.row(), **checks.get(key, {}))
    rows.update(missing)
    order = ["eurox", "duckdb", "polars", "readr", "data.table", "pandas", "miller", "awk"]
    rows = dict(sorted(rows.items(), key=lambda item: (order.index(item[0][0]), item[0][1])))
    size = export_path.stat().st_size
    for path in work.glob("bank*"):
        path.unlink()
    return {"rows": rows, "cores": cores, "records": args.csv_records, "bytes": size,
            "same_output": same, "versions": versions, "header": BANK_HEADER,
            "amount_columns": AMOUNT_COLUMNS, "runs": args.tool_runs, "copy_floor": floor,
            "ceiling": ceiling_row}


# ---------------------------------------------------------------------------
# 6. Growth: eurox read --csv from a megabyte to gigabytes

# Bank exports are mostly small: 10 KB, 1 MB and 10 MB beside the large ones.
GROWTH_SIZES = [10**4, 10**6, 10**7, 10**8, 10**9, 5 * 10**9]
GROWTH_BLOCK = 10**8


def write_export_of_size(block, path, size):
    """The header and whole records of `block` (an export) repeated up to `size` bytes:
    (bytes written, records)."""
    data = block.read_bytes()
    header_end = data.index(b"\n") + 1
    header, body = data[:header_end], data[header_end:]
    records = 0
    with open(path, "wb") as out:
        out.write(header)
        left = size - len(header)
        while left >= len(body):
            out.write(body)
            left -= len(body)
            records += body.count(b"\n")
        cut = body.rfind(b"\n", 0, left) + 1
        out.write(body[:cut])
        records += body.count(b"\n", 0, cut)
    return path.stat().st_size, records


def run_growth(bin_dir, work, args):
    eurox = bin_dir / "eurox"
    if not eurox.exists():
        return {"error": f"{eurox} not built"}
    cores = os.cpu_count() or 1
    block = work / "growth_block.csv"
    # About 58 bytes a record.
    write_bank_export(block, min(max(args.growth_sizes), GROWTH_BLOCK) // 58 + 1)
    command = [str(eurox), "read", "--quiet", "--csv", "--header", "--columns",
               ",".join(AMOUNT_COLUMNS)]
    files, skipped = {}, []
    for size in sorted(args.growth_sizes):
        free = shutil.disk_usage(work).free
        # The file, and a margin for whatever else the machine writes meanwhile.
        if free < size + 2 * 10**9:
            reason = (f"`df` shows {free / 1e9:.1f} GB free in {work.parent}, the file needs "
                      f"{size / 1e9:.1f} GB and a 2 GB margin")
            log(f"growth: {size:,} bytes skipped: {reason}")
            skipped.append({"bytes": size, "reason": reason})
            continue
        path = work / f"growth_{size}.csv"
        files[size] = (path, *write_export_of_size(block, path, size))
        log(f"growth: {files[size][1]:,} bytes written")
    block.unlink()
    # Each file is read just before each run (Series), so that the run finds it in the page
    # cache; the output goes to a file, as `cat`'s does.
    series = {(size, n): Series([*command, *jobs_flag(n), str(path)], inputs=[path])
              for size, (path, _, _) in files.items() for n in (1, cores)}
    floor_series = {(size, "cat"): Series(["cat", str(path)], inputs=[path])
                    for size, (path, _, _) in files.items()}
    runs = {key: args.tool_runs if key[0] <= 10**8 else args.growth_large_runs
            for key in [*series, *floor_series]}
    out = work / "growth.out"

    def one_run(key, number):
        size, n = key
        log(f"growth round {number + 1}: {'cat' if n == 'cat' else f'--jobs {n}'} on "
            f"{files[size][1]:,} bytes")
        (series.get(key) or floor_series[key]).run(out)
        out.unlink(missing_ok=True)

    interleaved(series, runs, one_run)
    # The copy floor in rounds of its own.
    interleaved(floor_series, runs, one_run)
    rows = {}
    for (size, n), measured in sorted(series.items()):
        rows[(size, n)] = dict(measured.row(), bytes=files[size][1], records=files[size][2])
    floors = {size: floor_series[(size, "cat")].row() for size in files}
    for path, _, _ in files.values():
        path.unlink()
    return {"rows": rows, "cores": cores, "sizes": args.growth_sizes, "skipped": skipped,
            "copy_floor": floors,
            "command": "eurox read --quiet --csv --header --columns " + ",".join(AMOUNT_COLUMNS),
            "block_bytes": GROWTH_BLOCK}


# ---------------------------------------------------------------------------
# The measured run as JSON, for bench/render_report.py

def json_ready(part):
    """`part` with its (label, count) row keys as lists and its job counts as text keys."""
    if not part or "rows" not in part:
        return part
    out = dict(part, rows=[[label, n, row] for (label, n), row in part["rows"].items()])
    if part.get("jobs"):
        out["jobs"] = {corpus: {str(n): row for n, row in rows.items()}
                       for corpus, rows in part["jobs"].items()}
    if isinstance(part.get("copy_floor"), dict) and all(
            isinstance(size, int) for size in part["copy_floor"]):
        out["copy_floor"] = {str(size): row for size, row in part["copy_floor"].items()}
    return out


def build_type(build):
    cache = build / "CMakeCache.txt"
    if cache.exists():
        found = re.search(r"^CMAKE_BUILD_TYPE:\w+=(.*)$", cache.read_text(), re.MULTILINE)
        if found:
            return found.group(1)
    return "?"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", type=Path, default=ROOT / "build" / "default",
                        help="build directory (default: build/default)")
    parser.add_argument("--repetitions", type=int, default=15)
    parser.add_argument("--min-time", type=float, default=0.5)
    parser.add_argument("--fields", type=int, default=1_000_000, help="corpus size")
    parser.add_argument("--small-lines", type=int, default=1_000_000)
    parser.add_argument("--large-lines", type=int, default=10_000_000)
    parser.add_argument("--tool-runs", type=int, default=5)
    parser.add_argument("--callgrind-fields", type=int, default=100_000)
    parser.add_argument("--csv-records", type=int, default=1_000_000,
                        help="records of the generated bank export")
    parser.add_argument("--growth-sizes", type=lambda text: [int(float(x)) for x in
                                                             text.split(",")],
                        default=GROWTH_SIZES,
                        help="bytes of the exports of the growth runs, comma-separated "
                             "(default: 1e4,1e6,1e7,1e8,1e9,5e9)")
    parser.add_argument("--growth-large-runs", type=int, default=3,
                        help="runs of each growth size above 100 MB")
    parser.add_argument("--quick", action="store_true",
                        help="200 000 fields, 100 000 and 1 000 000 lines, 3 repetitions, "
                             "200 000 records, growth up to 100 MB")
    parser.add_argument("--output", type=Path, default=ROOT / "docs" / "performance.md",
                        help="the Markdown file whose generated blocks are replaced")
    parser.add_argument("--json", type=Path,
                        help="where the measured run goes (default: performance.json in the "
                             "build directory)")
    parser.add_argument("--measure-only", action="store_true",
                        help="write the JSON only; bench/render_report.py renders it later")
    args = parser.parse_args()
    if args.json is None:
        args.json = args.build.resolve() / "performance.json"
    if args.quick:
        args.fields, args.small_lines, args.large_lines = 200_000, 100_000, 1_000_000
        args.repetitions, args.min_time, args.callgrind_fields = 3, 0.2, 20_000
        args.csv_records = 200_000
        args.growth_sizes = [10**4, 10**6, 10**7, 10**8]
    args.build = args.build.resolve()
    bin_dir = args.build / "bin"
    for program in ("eurox_bench", "make_corpus", "plain_lines", "read_fields"):
        if not (bin_dir / program).exists():
            sys.exit(f"{bin_dir / program} is missing: build the benchmarks first "
                     "(cmake --preset default && cmake --build --preset default)")

    started = time.perf_counter()
    load = {"start": os.getloadavg()}
    with tempfile.TemporaryDirectory(prefix="morvanel-perf-") as temp:
        work = Path(temp)
        env = dict(os.environ, MORVANEL_BENCH_FIELDS=str(args.fields))
        locale_note = None
        installed = german_locale_installed()
        if installed is None:
            locpath, locale_note = private_german_locale(work)
            if locpath is not None:
                env["LOCPATH"] = str(locpath)
        else:
            locale_note = f"German locale used: {installed}."

        parsers, context, command = run_parsers(bin_dir, work, args, env)
        callgrind = run_callgrind(bin_dir, work, args.callgrind_fields)
        tool = run_tool(bin_dir, work, args)
        load["csv"] = os.getloadavg()
        csv = run_csv(bin_dir, work, args)
        load["growth"] = os.getloadavg()
        growth = run_growth(bin_dir, work, args)
        load["end"] = os.getloadavg()

    elapsed = time.perf_counter() - started
    build = args.build.relative_to(ROOT) if args.build.is_relative_to(ROOT) else args.build
    shown = [re.sub(r"^--benchmark_out=.*", "--benchmark_out=parsers.json", str(part))
             .replace(str(ROOT) + "/", "") for part in command]
    run = {"when": datetime.now(timezone.utc).strftime("%Y-%m-%d %H:%M UTC"),
           "machine": platform.machine(), "cores": os.cpu_count() or 1,
           "build": str(build), "build_type": build_type(args.build), "elapsed": elapsed,
           "repetitions": args.repetitions, "tool_runs": args.tool_runs, "fields": args.fields,
           "locale_note": locale_note, "load": load}
    data = {"run": run,
            "parsers": {"results": parsers, "context": context, "command": shown},
            "callgrind": callgrind, "tool": json_ready(tool), "csv": json_ready(csv),
            "growth": json_ready(growth)}
    args.json.parent.mkdir(parents=True, exist_ok=True)
    args.json.write_text(json.dumps(data, indent=1) + "\n")
    log(f"wrote {args.json}")
    if not args.measure_only:
        render_report.render(json.loads(args.json.read_text()), args.output)
        log(f"wrote {args.output} and {args.output.with_suffix('.svg')}")

if __name__ == "__main__":
    main()
