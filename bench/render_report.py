#!/usr/bin/env python3
"""Renders a measured run (the JSON bench/report.py writes) into docs/performance.md and
docs/performance.svg.

    python3 bench/render_report.py build/default/performance.json

Only the generated blocks of the Markdown file are replaced: each stands between
`<!-- report:NAME -->` and `<!-- /report:NAME -->` lines. Everything outside them is written
by hand (what the benchmarks do, the analysis, what was tuned) and is left as it is. A block
the file has no markers for is an error that names it, so that no number goes missing.

Python standard library only.
"""

import argparse
import json
import math
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

# Benchmark name -> (row label, short label for the chart)
PARSERS = [
    ("eurox_read", "(1) eurox_read: morvanel.so through the simulated host", "eurox_read"),
    ("standard_numeric_read", "(2) standard_numeric_read alone, on the cleaned texts",
     "standard_numeric_read"),
    ("from_chars_plain", "(3) std::from_chars on the plain form (floor)", "from_chars"),
    ("icu_lenient", "(4a) ICU NumberFormat de_DE, lenient", "ICU lenient"),
    ("icu_default", "(4b) ICU NumberFormat de_DE, default", "ICU default"),
    ("num_get_de_DE", "(4c) std::num_get, de_DE locale", "num_get de_DE"),
    ("strtod_l_de_DE", "(4d) strtod_l, newlocale de_DE", "strtod_l de_DE"),
    ("hand_cleanup_from_chars", "(4e) hand clean-up + from_chars", "hand clean-up"),
]


def fmt(value, digits=1):
    return "–" if value is None else f"{value:.{digits}f}"


def ratio(results, a, b):
    if a not in results or b not in results:
        return None
    if "error" in results[a] or "error" in results[b]:
        return None
    return results[a]["ns_per_field"] / results[b]["ns_per_field"]


def verdict(ok):
    return "met" if ok else "**missed**"


def from_json(data):
    """The measured run with the keys JSON cannot hold as they were: (label, count) pairs for
    the rows, job counts as numbers."""
    tool, csv = data.get("tool"), data.get("csv")
    if tool and "rows" in tool:
        tool["rows"] = {(label, n): row for label, n, row in tool["rows"]}
        if tool.get("jobs"):
            tool["jobs"] = {corpus: {int(n): row for n, row in rows.items()}
                            for corpus, rows in tool["jobs"].items()}
    if csv and "rows" in csv:
        csv["rows"] = {(program, n): row for program, n, row in csv["rows"]}
    return data


def write_svg(results, path):
    """Horizontal bars of ns per field on a logarithmic axis, one per parser."""
    bars = [(short, results[name]) for name, _, short in PARSERS
            if name in results and "error" not in results[name]]
    if not bars:
        return
    floor = results.get("from_chars_plain", {}).get("ns_per_field")
    width, left, right, bar_height, gap, top = 900, 170, 270, 22, 10, 48
    height = top + len(bars) * (bar_height + gap) + 46
    values = [row["ns_per_field"] for _, row in bars]
    low = 10 ** math.floor(math.log10(min(values)))
    high = max(values) * 1.15
    span = width - left - right

    def x_of(value):
        return left + span * (math.log10(value) - math.log10(low)) / \
            (math.log10(high) - math.log10(low))

    colours = {"eurox_read": "#1f6feb", "standard_numeric_read": "#58a6ff",
               "from_chars": "#2da44e"}
    parts = [
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
        f'viewBox="0 0 {width} {height}" font-family="sans-serif" font-size="13">',
        f'<rect width="{width}" height="{height}" fill="#ffffff"/>',
        f'<text x="{left}" y="22" font-size="15" font-weight="bold">'
        'ns per field, median CPU time, logarithmic axis (shorter is faster)</text>',
    ]
    axis_bottom = top + len(bars) * (bar_height + gap)
    tick = low
    while tick <= high:
        x = x_of(tick)
        parts.append(f'<line x1="{x:.1f}" y1="{top - 8}" x2="{x:.1f}" y2="{axis_bottom}" '
                     'stroke="#d0d7de" stroke-width="1"/>')
        parts.append(f'<text x="{x:.1f}" y="{axis_bottom + 16}" text-anchor="middle" '
                     f'fill="#555">{tick:g} ns</text>')
        tick *= 10
    for i, (label, row) in enumerate(bars):
        value = row["ns_per_field"]
        y = top + i * (bar_height + gap)
        end_x = max(left + 1.0, x_of(value))
        colour = colours.get(label, "#8c959f")
        note = f"{value:.1f} ns"
        if floor:
            note += f", {value / floor:.2f} × floor"
        if row.get("accepted") is not None and row["accepted"] < 1:
            note += f", accepts {row['accepted'] * 100:.0f} %"
        parts.append(f'<text x="{left - 8}" y="{y + bar_height * 0.7:.1f}" '
                     f'text-anchor="end">{label}</text>')
        parts.append(f'<rect x="{left}" y="{y}" width="{end_x - left:.1f}" '
                     f'height="{bar_height}" fill="{colour}"/>')
        parts.append(f'<text x="{end_x + 6:.1f}" y="{y + bar_height * 0.7:.1f}">{note}</text>')
    parts.append(f'<line x1="{left}" y1="{top - 8}" x2="{left}" y2="{axis_bottom}" '
                 'stroke="#444" stroke-width="1"/>')
    fields = bars[0][1]["fields"]
    parts.append(f'<text x="{left}" y="{axis_bottom + 36}" fill="#555">the same '
                 f'{int(fields):,} fields for every parser; details in performance.md</text>')
    parts.append("</svg>")
    path.write_text("\n".join(parts) + "\n")



def csv_row(csv, program, n):
    row = csv["rows"].get((program, n), {})
    return None if "error" in row or "wall" not in row else row["wall"]


def cores_goals(tool, csv):
    """The goals of running on every core, as (goal, measured, met, gap) rows."""
    goals = []
    if csv and "rows" in csv:
        cores = csv["cores"]
        ours_all, ours_one = csv_row(csv, "eurox", cores), csv_row(csv, "eurox", 1)
        duck_all, duck_one = csv_row(csv, "duckdb", cores), csv_row(csv, "duckdb", 1)
        pandas_time = csv_row(csv, "pandas", 1)
        if ours_all and duck_all:
            r = ours_all / duck_all
            goals.append((f"`eurox read --csv` on all cores ≤ 0.5 × DuckDB on all cores",
                          f"{r:.2f} × ({ours_all:.3f} s against {duck_all:.3f} s)", r <= 0.5,
                          f"{(r / 0.5 - 1) * 100:.0f} % over"))
        else:
            goals.append(("`eurox read --csv` on all cores ≤ 0.5 × DuckDB on all cores",
                          "not measured: " + csv["rows"][("duckdb", cores)].get("error", "?"),
                          False, ""))
        if ours_one and duck_one:
            r = ours_one / duck_one
            goals.append(("`eurox read --csv --jobs 1` ≤ 0.6 × DuckDB on one thread",
                          f"{r:.2f} × ({ours_one:.3f} s against {duck_one:.3f} s)", r <= 0.6,
                          f"{(r / 0.6 - 1) * 100:.0f} % over"))
        if ours_all and pandas_time:
            r = pandas_time / ours_all
            goals.append(("`eurox read --csv` on all cores ≥ 10 × faster than pandas",
                          f"{r:.1f} × faster", r >= 10, f"{(1 - r / 10) * 100:.0f} % short"))
        goals.append((f"CSV output of --jobs {cores} byte-identical to --jobs 1 (this file; every "
                      "mode and N in `tests/tool/jobs_tests.cpp`)",
                      "identical" if csv["same_output"] else "**differs**", csv["same_output"],
                      ""))
    if tool and tool.get("jobs"):
        for corpus, rows in tool["jobs"].items():
            top = max(rows)
            speed_up = rows[1]["wall"] / rows[top]["wall"]
            goals.append((f"line mode on all {top} cores ≥ 8 × --jobs 1, {corpus}",
                          f"{speed_up:.1f} × ({rows[top]['wall']:.3f} s against "
                          f"{rows[1]['wall']:.3f} s)", speed_up >= 8,
                          f"{(1 - speed_up / 8) * 100:.0f} % short"))
        own = tool["jobs"]["the tool's corpus"]
        top = max(own)
        large = tool["sizes"][1]
        small = tool["rows"][("eurox read (UTF-8 input)", tool["sizes"][0])]["max_rss_kib"]
        goals.append(("memory bounded by the block size and the jobs, not by the file",
                      f"max RSS {small / 1024:.1f} MiB with --jobs 1 on {tool['sizes'][0]:,} lines "
                      f"and {own[1]['max_rss_kib'] / 1024:.1f} MiB on {large:,}; "
                      f"{own[top]['max_rss_kib'] / 1024:.1f} MiB with --jobs {top}",
                      own[1]["max_rss_kib"] <= 1.1 * small, "grows with the file"))
    return goals


def needs(part):
    """A block made from data[part] by make(data, part, add), or one line that says why that
    part was not measured."""
    def wrap(make):
        def block(data):
            measured = data.get(part)
            if not measured or "error" in measured:
                return [f"Not measured: {measured.get('error') if measured else 'not run'}."]
            lines = []
            make(data, measured, lines.append)
            return lines
        return block
    return wrap


def block_run(data):
    run = data["run"]
    context = data["parsers"]["context"]
    load = context.get("load_avg", [])
    return [
        f"Run of {run['when']}: {run['machine']}, {context.get('num_cpus', '?')} CPUs at "
        f"{context.get('mhz_per_cpu', '?')} MHz, load average at the start "
        f"{', '.join(f'{x:.1f}' for x in load) if load else '?'}; the project built "
        f"{run['build_type']} in `{run['build']}` (Google Benchmark's own library is a "
        f"{context.get('library_build_type', '?')} build, but one timed iteration is a whole "
        "pass over the corpus in the benchmarks' own code). The machine is shared and noisy: "
        f"compare ratios, not absolute times. The report took {run['elapsed'] / 60:.1f} "
        "minutes." + (f" {run['locale_note']}" if run.get("locale_note") else "")]


def block_parsers(data):
    r = data["parsers"]["results"]
    lines = []
    add = lines.append
    fields = next((v["fields"] for v in r.values() if "fields" in v), 0)
    add(f"One corpus of {int(fields):,} fields (seed fixed in `bench/corpus.hpp`, generated at "
        "benchmark time) in WINDOWS-1252: plain integers, grouped amounts with two decimals, a "
        "euro sign (0x80) in front, also followed by a blank, leading blanks, negatives with "
        "'-' and with parentheses, percentages, 13 to 15 significant digits, zeros; and the same "
        "numbers in plain C form for the floor. ns per field is the median CPU time of "
        f"{data['run']['repetitions']} repetitions (randomly interleaved) divided by the fields; "
        "*accepted* is the share of the fields for which the parser gave a value and consumed "
        "the whole field; *identical* the share of those values that are bit-identical to "
        "`std::from_chars` on the plain form.")
    add("")
    add("| Parser | ns per field | × floor (3) | accepted | identical |")
    add("|---|---:|---:|---:|---:|")
    for name, label, _ in PARSERS:
        if name not in r:
            add(f"| {label} | not built | | | |")
            continue
        if "error" in r[name]:
            add(f"| {label} | skipped: {r[name]['error']} | | | |")
            continue
        row = r[name]
        add(f"| {label} | {row['ns_per_field']:.1f} | {fmt(ratio(r, name, 'from_chars_plain'), 2)} "
            f"| {row['accepted']:.3f} | {row['identical']:.3f} |")
    return lines


def block_parts(data):
    r = data["parsers"]["results"]
    if not all("ns_per_field" in r.get(name, {})
               for name in ("registry_lookup", "eurox_read", "standard_numeric_read")):
        return ["Not measured: (1), (2) or the lookup alone did not run."]
    whole = r["eurox_read"]["ns_per_field"]
    host_read = r["standard_numeric_read"]["ns_per_field"]
    one_lookup = r["registry_lookup"]["ns_per_field"]
    rest = whole - host_read - one_lookup
    return [
        "| Part of (1) | ns per field | Share |",
        "|---|---:|---:|",
        f"| host `standard_numeric_read`, as in (2) | {host_read:.1f} | "
        f"{host_read / whole * 100:.0f} % |",
        f"| host `registry_lookup` of the euro state, alone (one per field) | "
        f"{one_lookup:.1f} | {one_lookup / whole * 100:.0f} % |",
        f"| the module's own work and its service calls (the rest) | {rest:.1f} | "
        f"{rest / whole * 100:.0f} % |",
        f"| (1) in all | {whole:.1f} | 100 % |",
    ]


def goals_of(data):
    """Every goal as (goal, measured, met, gap)."""
    r = data["parsers"]["results"]
    tool, csv, callgrind = data.get("tool"), data.get("csv"), data["callgrind"]
    r12 = ratio(r, "eurox_read", "standard_numeric_read")
    r23 = ratio(r, "standard_numeric_read", "from_chars_plain")
    r13 = ratio(r, "eurox_read", "from_chars_plain")
    icu = ratio(r, "icu_lenient", "eurox_read")
    one = r.get("eurox_read", {})
    two = r.get("standard_numeric_read", {})
    goals = []
    if r12 is not None:
        goals.append(("module's own cost: (1) ≤ 1.3 × (2)", f"{r12:.2f} ×", r12 <= 1.3,
                      f"{(r12 / 1.3 - 1) * 100:.0f} % over"))
    if one:
        allocs = one.get("allocs_per_field")
        lookups = one.get("max_lookups")
        reads = one.get("max_numeric_reads")
        calls = one.get("max_host_calls")
        ok = allocs == 0 and lookups is not None and lookups <= 1 and reads <= 2
        goals.append(("a field allocates nothing, one registry lookup, at most two host calls",
                      f"{allocs:g} allocations per field; at most {lookups:g} registry lookup, "
                      f"{reads:g} numeric read, {calls:g} host service calls in all per field",
                      ok, ""))
    if r23 is not None:
        ok = r23 <= 1.25 and two.get("identical") == 1
        goals.append(("host no straw man: (2) ≤ 1.25 × (3), correctly rounded",
                      f"{r23:.2f} ×, identical {two.get('identical'):.3f}", ok,
                      f"{(r23 / 1.25 - 1) * 100:.0f} % over"))
    if icu is not None:
        goals.append(("(1) at least 15 × faster than ICU lenient",
                      f"{icu:.1f} × faster (ICU accepts {r['icu_lenient']['accepted']:.3f})",
                      icu >= 15, f"{(1 - icu / 15) * 100:.0f} % short"))
    if tool and "rows" in tool:
        large, small = tool["sizes"][1], tool["sizes"][0]
        t = tool["rows"][("eurox read (UTF-8 input)", large)]
        p = tool["rows"][("plain_lines (from_chars, to_chars)", large)]
        tr = t["wall"] / p["wall"]
        goals.append((f"eurox read on {large:,} lines within 2 × plain_lines",
                      f"{tr:.2f} × (wall time; output identical: "
                      f"{'yes' if tool['same_output'] else 'NO'})", tr <= 2.0,
                      f"{(tr / 2 - 1) * 100:.0f} % over"))
        s = tool["rows"][("eurox read (UTF-8 input)", small)]
        grow = t["max_rss_kib"] / s["max_rss_kib"]
        goals.append(("eurox read peak memory independent of the file's size",
                      f"max RSS {s['max_rss_kib'] / 1024:.1f} MiB for {small:,} lines, "
                      f"{t['max_rss_kib'] / 1024:.1f} MiB for {large:,} lines ({grow:.2f} ×)",
                      grow <= 1.1, "grows with the file"))
    # The hot path against the hand-written clean-up, and its own instructions.
    r1e = ratio(r, "eurox_read", "hand_cleanup_from_chars")
    if r1e is not None:
        goals.append(("exact and still fast: (1) ≤ (4e) hand clean-up + from_chars",
                      f"{r1e:.2f} × (4e) ((4e) accepts "
                      f"{r['hand_cleanup_from_chars']['accepted']:.3f})", r1e <= 1.0,
                      f"{(r1e - 1) * 100:.0f} % over"))
    if "error" not in callgrind:
        pf = callgrind["per_field"]
        own_i = pf["eurox_read"] - pf["registry_lookup"] - pf["standard_numeric_read"]
        goals.append(("the module's own instructions per field (callgrind) ≤ 130",
                      f"{own_i:.0f}", own_i <= 130, f"{(own_i / 130 - 1) * 100:.0f} % over"))
    if r13 is not None:
        ok = r13 <= 1.9 and one.get("accepted") == 1 and one.get("identical") == 1
        goals.append(("end to end: (1) ≤ 1.9 × (3), every field with the floor's value",
                      f"{r13:.2f} ×, accepted {one.get('accepted'):.3f}, identical "
                      f"{one.get('identical'):.3f}", ok, f"{(r13 / 1.9 - 1) * 100:.0f} % over"))
    goals += cores_goals(tool, csv)
    return goals


def block_goals(data):
    lines = ["| Goal | Measured | Verdict |", "|---|---|---|"]
    for goal, measured, ok, gap in goals_of(data):
        lines.append(f"| {goal} | {measured} | "
                     f"{verdict(ok)}{'' if ok or not gap else ' (' + gap + ')'} |")
    return lines


def block_budget(data):
    """The goals' allowances against what the run measured, as arithmetic only."""
    r = data["parsers"]["results"]
    whole = r.get("eurox_read", {}).get("ns_per_field")
    host_read = r.get("standard_numeric_read", {}).get("ns_per_field")
    floor = r.get("from_chars_plain", {}).get("ns_per_field")
    lookup_ns = r.get("registry_lookup", {}).get("ns_per_field")
    lines = []
    add = lines.append
    if None not in (whole, host_read, floor, lookup_ns):
        own = whole - host_read - lookup_ns
        add(f"- **Module's own cost.** (1) − (2) = {whole - host_read:.1f} ns per field; the goal "
            f"allows 0.3 × (2) = {0.3 * host_read:.1f} ns. The one host `registry_lookup` per "
            f"field alone takes {lookup_ns:.1f} ns ({lookup_ns / (0.3 * host_read):.1f} × the "
            f"whole allowance); the module's own code and its two service stubs take the "
            f"remaining {own:.1f} ns.")
        add(f"- **End to end.** (1) ≤ 1.9 × (3) allows {1.9 * floor:.1f} ns; the host's reader "
            f"alone takes {host_read:.1f} ns, which leaves {1.9 * floor - host_read:.1f} ns for "
            f"the lookup and the module together against {whole - host_read:.1f} ns measured. "
            "The 15 × ICU goal asks for "
            + (f"{r['icu_lenient']['ns_per_field'] / 15:.1f} ns per field"
               if "ns_per_field" in r.get("icu_lenient", {}) else "–") + ".")
    callgrind = data["callgrind"]
    if "error" not in callgrind:
        pf = callgrind["per_field"]
        own_i = pf["eurox_read"] - pf["registry_lookup"] - pf["standard_numeric_read"]
        add(f"- **Profile** (callgrind, below): of {pf['eurox_read']:.0f} instructions per field "
            f"in `eurox_read`, the host's numeric read takes {pf['standard_numeric_read']:.0f} "
            f"({pf['from_chars']:.0f} of them in `std::from_chars`), the host's registry lookup "
            f"{pf['registry_lookup']:.0f}, and the module {own_i:.0f}.")
    return lines or ["Not measured."]


@needs("callgrind")
def block_callgrind(data, callgrind, add):
    pf = callgrind["per_field"]
    module_own = pf["eurox_read"] - pf["registry_lookup"] - pf["standard_numeric_read"]
    host_read_own = pf["standard_numeric_read"] - pf["from_chars"]
    add(f"`valgrind --tool=callgrind --toggle-collect=<function> read_fields "
        f"{callgrind['fields']}`: the first {callgrind['fields']:,} fields of the same corpus, "
        "read once each through the module as in (1); instructions counted only while the "
        "named function is on the stack (inclusive), divided by the fields.")
    add("")
    add("| Inside | Instructions per field | Share of (1) |")
    add("|---|---:|---:|")
    whole = pf["eurox_read"]
    add(f"| `eurox_read`, inclusive: path (1) | {whole:.0f} | 100 % |")
    add(f"| host `registry_lookup` (the one lookup of the euro state) | "
        f"{pf['registry_lookup']:.0f} | {pf['registry_lookup'] / whole * 100:.0f} % |")
    add(f"| host `standard_numeric_read`, inclusive | {pf['standard_numeric_read']:.0f} | "
        f"{pf['standard_numeric_read'] / whole * 100:.0f} % |")
    add(f"| of which `std::from_chars` | {pf['from_chars']:.0f} | "
        f"{pf['from_chars'] / whole * 100:.0f} % |")
    add(f"| host numeric read without `from_chars` | {host_read_own:.0f} | "
        f"{host_read_own / whole * 100:.0f} % |")
    add(f"| the module's own code (the rest) | {module_own:.0f} | "
        f"{module_own / whole * 100:.0f} % |")
    add("")
    add("Functions inside `eurox_read` by their own (exclusive) instructions per field:")
    add("")
    add("| Function | Instructions per field |")
    add("|---|---:|")
    for name, count in callgrind["top"]:
        add(f"| `{name}` | {count:.1f} |")
    add("")
    add("Allocating functions called inside `eurox_read`: "
        + (", ".join(f"`{n}`" for n in callgrind["allocating"]) or "none") + ".")


@needs("csv")
def block_csv(data, csv, add):
    cores = csv["cores"]
    add(f"One generated bank export of {csv['records']:,} records ({csv['bytes'] / 1e6:.0f} MB; "
        f"`{csv['header']}`, two European amounts, every 50th memo cell quoted with a ';' and "
        "doubled quotes inside), the amounts converted and the file written back as CSV, in "
        "input order, to a file. The tool's times are whole runs of the command; DuckDB's and "
        "pandas' are the query or the read and write alone, timed inside Node and Python, "
        "without start-up and imports. Median of the runs.")
    add("")
    add("| Program | Threads | Wall s | × eurox on all cores |")
    add("|---|---:|---:|---:|")
    ours_all = csv_row(csv, "eurox", cores)
    labels = {
        "eurox": "`eurox read --csv --header --columns Betrag,Saldo`",
        "duckdb": ("DuckDB " + (csv["duckdb"] or "") + " (`@duckdb/node-api`): `read_csv(all_varchar)`, "
                   "`replace()` and a cast per amount, `COPY` to CSV"),
        "pandas": ("pandas " + (csv["pandas"] or "") + ": `read_csv(sep=';', decimal=',', "
                   "thousands='.')` and `to_csv`"),
    }
    for (program, n), row in csv["rows"].items():
        threads = f"{n} (all cores)" if n == cores and n > 1 else str(n)
        if "error" in row:
            add(f"| {labels[program]} | {threads} | not measured: {row['error']} | |")
            continue
        times = f"{row['wall'] / ours_all:.2f}" if ours_all else "–"
        add(f"| {labels[program]} | {threads} | {row['wall']:.3f} | {times} |")


@needs("tool")
def block_files(data, tool, add):
    add(f"Files written by `make_corpus` into a temporary folder (the same generator and "
        f"seed; European form in UTF-8, the tool's default input, or in WINDOWS-1252; the "
        f"plain form for `plain_lines`), output to /dev/null, `--quiet`, the tool with "
        f"`--jobs 1`, on one thread like `plain_lines`. Median of {data['run']['tool_runs']} "
        "runs; max RSS from GNU time (`/usr/bin/time -f %M`), or from VmHWM where it is "
        "missing. `plain_lines` reads the plain file line by line with `std::getline`, converts "
        "with `std::from_chars` and prints with `std::to_chars`. On the first file the tool's "
        "output and `plain_lines`' output are "
        f"{'byte for byte the same' if tool['same_output'] else '**not** the same'}.")
    add("")
    add("| Program | Lines | Wall s | CPU s | ns per line | × plain_lines | Max RSS MiB |")
    add("|---|---:|---:|---:|---:|---:|---:|")
    for count in tool["sizes"]:
        base = tool["rows"][("plain_lines (from_chars, to_chars)", count)]
        for (label, n), row in tool["rows"].items():
            if n != count:
                continue
            add(f"| {label} | {count:,} | {row['wall']:.2f} | {row['cpu']:.2f} | "
                f"{row['wall'] / count * 1e9:.0f} | {row['wall'] / base['wall']:.2f} | "
                f"{row['max_rss_kib'] / 1024:.1f} |")


@needs("tool")
def block_jobs(data, tool, add):
    add(f"On the {tool['sizes'][1]:,}-line UTF-8 file, and on the same file with every 33rd "
        "field made one the reader refuses (\"(\" around it: about 3 % refused, a message each). "
        "Median wall and CPU time, output to /dev/null.")
    add("")
    add("| Jobs | Corpus | Wall s | CPU s | Speed-up over --jobs 1 | Max RSS MiB |")
    add("|---:|---|---:|---:|---:|---:|")
    all_cores = data["run"]["cores"]
    for corpus, rows in tool["jobs"].items():
        one_job = rows[1]["wall"]
        for n, row in sorted(rows.items()):
            label = f"{n} (all cores)" if n == all_cores else str(n)
            add(f"| {label} | {corpus} | {row['wall']:.3f} | {row['cpu']:.2f} | "
                f"{one_job / row['wall']:.2f} | {row['max_rss_kib'] / 1024:.1f} |")


def block_command(data):
    run = data["run"]
    prefix = f"MORVANEL_BENCH_FIELDS={run['fields']} "
    if run.get("locale_note") and "LOCPATH" in run["locale_note"]:
        prefix += "LOCPATH=<temporary>/locales "
    return ["```sh", prefix + " ".join(data["parsers"]["command"]), "```"]


BLOCKS = {
    "run": block_run,
    "parsers": block_parsers,
    "parts": block_parts,
    "goals": block_goals,
    "budget": block_budget,
    "callgrind": block_callgrind,
    "csv": block_csv,
    "files": block_files,
    "jobs": block_jobs,
    "command": block_command,
}


def substitute(text, blocks):
    """`text` with each block's lines between its markers; the names of the missing ones."""
    missing = []
    for name, lines in blocks.items():
        pattern = re.compile(rf"^(<!-- report:{name} -->\n).*?^(<!-- /report:{name} -->)$",
                             re.DOTALL | re.MULTILINE)
        if pattern.search(text) is None:
            missing.append(name)
            continue
        body = "\n".join(lines) + "\n"
        text = pattern.sub(lambda m: m.group(1) + body + m.group(2), text, count=1)
    return text, missing


def render(data, markdown_path):
    """Replaces the generated blocks of `markdown_path` and writes the chart beside it."""
    data = from_json(data)
    blocks = {name: make(data) for name, make in BLOCKS.items()}
    text, missing = substitute(markdown_path.read_text(), blocks)
    if missing:
        sys.exit(f"{markdown_path} has no markers for the blocks {', '.join(missing)}: add "
                 "'<!-- report:NAME -->' and '<!-- /report:NAME -->' lines where each belongs")
    markdown_path.write_text(text)
    write_svg(data["parsers"]["results"], markdown_path.with_suffix(".svg"))
    return text


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("json", type=Path, help="the run bench/report.py wrote")
    parser.add_argument("--output", type=Path, default=ROOT / "docs" / "performance.md",
                        help="the Markdown file whose blocks are replaced (the chart goes "
                             "beside it)")
    args = parser.parse_args()
    render(json.loads(args.json.read_text()), args.output)
    print(f"[render] wrote {args.output} and {args.output.with_suffix('.svg')}", file=sys.stderr)


if __name__ == "__main__":
    main()
