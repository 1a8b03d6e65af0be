#!/usr/bin/env python3
"""Renders a measured run (the JSON bench/report.py writes) into docs/performance.md,
docs/performance.svg (the parsers) and docs/performance-growth.svg (time and memory against
the size of a CSV export).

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
    growth = data.get("growth")
    if growth and "rows" in growth:
        growth["rows"] = {(size, n): row for size, n, row in growth["rows"]}
        growth["copy_floor"] = {int(size): row
                                for size, row in (growth.get("copy_floor") or {}).items()}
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



def all_cores_note(cores):
    """What the rows for all cores ran: the tool's default `--jobs`."""
    readers = cores - 1 if cores >= 3 else cores
    return (f"For all {cores} cores the tool runs with its default `--jobs` (no option given): "
            f"{readers} threads read, beside the one that feeds them and the one that writes.")


def csv_row(csv, program, n):
    row = csv["rows"].get((program, n), {})
    return None if "error" in row or "wall" not in row else row["wall"]


def ceiling_goal(what, ours, ceiling):
    """The goal of all cores against K independent --jobs 1 processes on 1/K pieces."""
    k = ceiling.get("processes", "K")
    goal = (f"{what} on all cores ≤ 1.05 × {k} independent `--jobs 1` processes on 1/{k} of "
            "the file each, started together (same rounds)")
    if not ours or "wall" not in ceiling:
        return (goal, "not measured: " + ceiling.get("error", "no row"), False, "")
    r = ours / ceiling["wall"]
    return (goal, f"{r:.2f} × ({ours:.3f} s against {ceiling['wall']:.3f} s)", r <= 1.05,
            f"{(r / 1.05 - 1) * 100:.0f} % over")


def cores_goals(tool, csv, growth=None):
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
            why = (csv["rows"].get(("duckdb", cores)) or csv["rows"].get(("duckdb", 1)) or
                   {}).get("error", "no row")
            goals.append(("`eurox read --csv` on all cores ≤ 0.5 × DuckDB on all cores",
                          "not measured: " + why, False, ""))
        if ours_one and duck_one:
            r = ours_one / duck_one
            goals.append(("`eurox read --csv --jobs 1` ≤ 0.6 × DuckDB on one thread",
                          f"{r:.2f} × ({ours_one:.3f} s against {duck_one:.3f} s)", r <= 0.6,
                          f"{(r / 0.6 - 1) * 100:.0f} % over"))
        if ours_all and pandas_time:
            r = pandas_time / ours_all
            goals.append(("`eurox read --csv` on all cores ≥ 10 × faster than pandas",
                          f"{r:.1f} × faster", r >= 10, f"{(1 - r / 10) * 100:.0f} % short"))
        floor = (csv.get("copy_floor") or {}).get("wall")
        if ours_all and floor:
            r = ours_all / floor
            goals.append(("`eurox read --csv` on all cores ≤ 1.3 × `cat FILE > OUT` (same file, "
                          "rounds of its own)",
                          f"{r:.2f} × ({ours_all:.3f} s against {floor:.3f} s)",
                          r <= 1.3, f"{(r / 1.3 - 1) * 100:.0f} % over"))
        if csv.get("ceiling"):
            goals.append(ceiling_goal("`eurox read --csv`", ours_all, csv["ceiling"]))
        goals.append(("CSV output on all cores byte-identical to --jobs 1 (this file; every "
                      "mode and N in `tests/tool/jobs_tests.cpp`)",
                      "identical" if csv["same_output"] else "**differs**", csv["same_output"],
                      ""))
    if tool and tool.get("jobs"):
        floors = tool.get("copy_floor") or {}
        ceilings = tool.get("ceiling") or {}
        for corpus, rows in tool["jobs"].items():
            top = max(rows)
            if corpus in ceilings:
                goals.append(ceiling_goal(f"line mode, {corpus},", rows[top]["wall"],
                                          ceilings[corpus]))
            else:
                # A run from before the ceiling was measured: the fixed goal it had.
                speed_up = rows[1]["wall"] / rows[top]["wall"]
                goals.append((f"line mode on all {top} cores ≥ 10 × --jobs 1, {corpus}",
                              f"{speed_up:.1f} × ({rows[top]['wall']:.3f} s against "
                              f"{rows[1]['wall']:.3f} s)", speed_up >= 10,
                              f"{(1 - speed_up / 10) * 100:.0f} % short"))
            floor = (floors.get(corpus) or {}).get("wall")
            if floor:
                r = rows[top]["wall"] / floor
                goals.append((f"line mode on all {top} cores ≤ 1.5 × `cat FILE > OUT`, {corpus}",
                              f"{r:.2f} × ({rows[top]['wall']:.3f} s against {floor:.3f} s)",
                              r <= 1.5, f"{(r / 1.5 - 1) * 100:.0f} % over"))
        own = tool["jobs"]["the tool's corpus"]
        top = max(own)
        large = tool["sizes"][1]
        small = tool["rows"][("eurox read (UTF-8 input)", tool["sizes"][0])]["max_rss_kib"]
        goals.append(("memory bounded by the block size and the jobs, not by the file",
                      f"max RSS {small / 1024:.1f} MiB with --jobs 1 on {tool['sizes'][0]:,} lines "
                      f"and {own[1]['max_rss_kib'] / 1024:.1f} MiB on {large:,}; "
                      f"{own[top]['max_rss_kib'] / 1024:.1f} MiB with --jobs {top}",
                      own[1]["max_rss_kib"] <= 1.1 * small, "grows with the file"))
    if growth and "rows" in growth:
        floors = growth.get("copy_floor") or {}
        cores = growth["cores"]
        for size, most in ((10**4, 2.0), (10**7, 1.4)):
            row, floor = growth["rows"].get((size, cores)), (floors.get(size) or {}).get("wall")
            if row is None or floor is None:
                continue
            r = row["wall"] / floor
            goals.append((f"`eurox read --csv` on all cores on a {size_label(size)} export ≤ "
                          f"{most:g} × `cat FILE > OUT`",
                          f"{r:.2f} × ({row['wall'] * 1e3:.1f} ms against {floor * 1e3:.1f} ms)",
                          r <= most, f"{(r / most - 1) * 100:.0f} % over"))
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
    load = run.get("load") or {"start": context.get("load_avg", [])}

    def averages(key):
        return ", ".join(f"{x:.1f}" for x in load[key]) if load.get(key) else "?"

    later = "".join(f", {when} {averages(key)}" for key, when in (
        ("csv", "before the CSV peers"), ("growth", "before the growth runs"),
        ("end", "at the end")) if key in load)
    return [
        f"Run of {run['when']}: {run['machine']}, {context.get('num_cpus', '?')} CPUs at "
        f"{context.get('mhz_per_cpu', '?')} MHz, load average (1, 5, 15 minutes) at the start "
        f"{averages('start')}{later}; the project built "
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
    goals += cores_goals(tool, csv, data.get("growth"))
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


CSV_LABELS = {
    "eurox": lambda v: "`eurox read --csv --header --columns Betrag,Saldo`",
    "duckdb": lambda v: f"DuckDB {v} (`@duckdb/node-api`): `read_csv(all_varchar)`, "
                        "`replace()` twice and a cast per amount, `COPY` to CSV",
    "polars": lambda v: f"Polars {v} (`nodejs-polars`): `readCSV` all as text, "
                        "`str.replaceAll` twice and a cast to Float64 per amount, `writeCSV`",
    "readr": lambda v: f"readr {v} (R): `read_delim` with `locale(decimal_mark = \",\", "
                       "grouping_mark = \".\")`, `col_number()` for the amounts, `write_delim`",
    "data.table": lambda v: f"data.table {v} (R): `fread` all as character, `gsub` twice and "
                            "`as.numeric` per amount, `fwrite`",
    "pandas": lambda v: f"pandas {v}: `read_csv(sep=';', decimal=',', thousands='.')` and "
                        "`to_csv`",
    "miller": lambda v: f"Miller {v}: `mlr --csv --fs ';' put`, `gsub` twice, `float` and "
                        "`fmtnum` per amount",
    "awk": lambda v: f"{v or 'awk'}: the one-liner `awk -F';' -v OFS=';'`, `gsub` and `sub` on "
                     "fields 4 and 5 (splits at every ';', also one in a quoted memo)",
}

INCLUDES = {"process": "whole run", "inside": "inside"}


def count(value):
    return "–" if value is None else f"{value:,}"


def csv_versions(csv):
    return csv.get("versions") or {"duckdb": csv.get("duckdb"), "pandas": csv.get("pandas")}


def csv_label(csv, program):
    make = CSV_LABELS.get(program)
    version = csv_versions(csv).get(program) or ""
    return make(version).replace("  ", " ") if make else program


@needs("csv")
def block_csv(data, csv, add):
    cores = csv["cores"]
    amounts = len(csv.get("amount_columns", ["Betrag", "Saldo"]))
    add(f"One generated bank export of {csv['records']:,} records ({csv['bytes'] / 1e6:.0f} MB; "
        f"`{csv['header']}`, two European amounts, every 50th memo cell quoted with a ';' and "
        "doubled quotes inside), the amounts converted and the file written back as CSV, in "
        "input order, to a file. Each program on one thread and, where it has threads, on all "
        f"{cores} cores: `--jobs`, DuckDB's `threads` setting, `POLARS_MAX_THREADS`, readr's "
        "`num_threads`, data.table's `setDTthreads`; pandas has one. *Wall s* is what *Includes* "
        "says: for the tool the *whole run* of the command (process start-up included); for the "
        "others the time from the read to the end of the write, timed *inside* their process "
        "by the peer's script in `bench/peers/` (Node's or R's start-up, the imports or "
        "`library()` and DuckDB's instance left out). *Whole run s* is every program's process "
        "from start to exit, start-up and imports included, and *Max RSS* its peak (GNU time). "
        f"Median of {csv.get('runs', data['run']['tool_runs'])} runs, taken in rounds: one run "
        "of every row per round, in a shuffled order, so that a change of the machine's load "
        "falls on all rows alike. The first run's output of each row is checked by "
        "`bench/csv_compare.py`: *Amounts not nearest* counts the "
        f"output amounts (of {csv['records'] * amounts:,}) that are not the double nearest the "
        "input cell's decimal text (both read with Python's correctly rounded `float()`, the "
        "input with '.' dropped and ',' made '.'); *Bytes changed* counts the bytes inserted, "
        "deleted or replaced outside the amount columns, every other cell compared as raw "
        "text, quotes included, with the input's, record by record.")
    add("")
    add(all_cores_note(cores))
    add("")
    add("| Program | Threads | Wall s | Includes | Whole run s | Max RSS MiB | × eurox on all "
        "cores | Amounts not nearest | Bytes changed outside the amounts |")
    add("|---|---:|---:|---|---:|---:|---:|---:|---:|")
    ours_all = csv_row(csv, "eurox", cores)
    for (program, n), row in csv["rows"].items():
        threads = f"{n} (all cores)" if n == cores and n > 1 else str(n)
        label = csv_label(csv, program)
        if "error" in row:
            add(f"| {label} | – | not measured: {row['error']} | | | | | | |")
            continue
        times = f"{row['wall'] / ours_all:.2f}" if ours_all else "–"
        rss = row.get("max_rss_kib")
        add(f"| {label} | {threads} | {row['wall']:.3f} | "
            f"{INCLUDES.get(row.get('includes'), '?')} | {fmt(row.get('process_wall'), 3)} | "
            f"{'–' if rss is None else f'{rss / 1024:.1f}'} | {times} | "
            f"{count(row.get('amounts_not_nearest'))} | {count(row.get('changed_bytes'))} |")
    ceiling = csv.get("ceiling") or {}
    if "wall" in ceiling:
        add("")
        add(f"The ceiling, in the same rounds: {ceiling.get('processes', '?')} independent "
            "`eurox read --csv --header --jobs 1` processes, each on its own piece of the export "
            f"(its header and 1/K of the records), started together: {ceiling['wall']:.3f} s"
            + (f"; the tool on all cores takes {ours_all / ceiling['wall']:.2f} × that."
               if ours_all else "."))
    floor = (csv.get("copy_floor") or {}).get("wall")
    if floor:
        add("")
        add(f"The copy floor, `cat FILE > OUT` of the same export to the same place, in rounds "
            f"of its own: {floor:.3f} s"
            + (f"; the tool on all cores takes {ours_all / floor:.2f} × that." if ours_all else "."))


def size_of_row(growth, row):
    """The size asked for that made `row` (its file holds whole records up to it)."""
    return next((size for (size, _), other in growth["rows"].items() if other is row), None)


def growth_series(growth):
    """{jobs: [(bytes, row), ...] by size}."""
    series = {}
    for (size, n), row in sorted(growth["rows"].items()):
        series.setdefault(n, []).append((row["bytes"], row))
    return series


def affine_fit(points):
    """(a, b) of the line t = a + b × size that fits the (size, t) points with the least sum
    of squared relative errors: a start-up part and a part proportional to the size."""
    weights = [1 / t ** 2 for _, t in points]
    total = sum(weights)
    sx = sum(w * x for w, (x, _) in zip(weights, points))
    sy = sum(w * t for w, (_, t) in zip(weights, points))
    sxx = sum(w * x * x for w, (x, _) in zip(weights, points))
    sxy = sum(w * x * t for w, (x, t) in zip(weights, points))
    slope = (total * sxy - sx * sy) / (total * sxx - sx * sx)
    return (sy - slope * sx) / total, slope


def size_label(size):
    for unit, scale in (("GB", 1e9), ("MB", 1e6), ("kB", 1e3)):
        if size >= scale * 0.99:
            return f"{size / scale:.3g} {unit}"
    return f"{size} B"


@needs("growth")
def block_growth(data, growth, add):
    cores = growth["cores"]
    small = sorted({row["runs"] for row in growth["rows"].values() if row["bytes"] <= 1e8})
    large = sorted({row["runs"] for row in growth["rows"].values() if row["bytes"] > 1e8})
    runs = " or ".join(map(str, small)) + (
        f" runs ({' or '.join(map(str, large))} above 100 MB)" if large else " runs")
    add(f"`{growth['command']} --jobs N FILE`, N = 1 and {cores} (all cores: the default, "
        "without `--jobs`), on exports of "
        + ", ".join(size_label(s) for s in growth["sizes"])
        + f": the header and the first {growth['block_bytes'] / 1e6:.0f} MB of records of the "
        "generator above, repeated up to the size in whole records. Output to a file; each "
        "file is read through just before each run, so that the run reads it from the page "
        f"cache. Median wall and CPU time of {runs}, taken in rounds: one run of every size "
        "and job count per round, in a shuffled order, so that a change of the machine's load "
        "falls on all sizes alike. Peak RSS is the largest of the runs (GNU time). *× cat* is "
        "the wall time against `cat FILE > OUT` of the same file, timed in rounds of its own.")
    for skip in growth.get("skipped", []):
        add("")
        add(f"Skipped: {size_label(skip['bytes'])}, {skip['reason']}.")
    add("")
    add("| Size | Records | Jobs | Wall s | CPU s | MB/s | ns per record | × cat | Max RSS MiB |")
    add("|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    series = growth_series(growth)
    floors = growth.get("copy_floor") or {}
    for n, points in series.items():
        jobs = f"{n} (all cores)" if n == cores and n > 1 else str(n)
        for size, row in points:
            floor = (floors.get(row["bytes"]) or floors.get(size_of_row(growth, row)) or
                     {}).get("wall")
            add(f"| {size_label(size)} | {row['records']:,} | {jobs} | {row['wall']:.4f} | "
                f"{row['cpu']:.3f} | {size / 1e6 / row['wall']:.0f} | "
                f"{row['wall'] / row['records'] * 1e9:.0f} | "
                f"{fmt(row['wall'] / floor, 2) if floor else '–'} | "
                f"{row['max_rss_kib'] / 1024:.1f} |")
    add("")
    for n, points in series.items():
        if len(points) < 3:
            continue
        start, per_byte = affine_fit([(size, row["wall"]) for size, row in points])
        off = [(size, row["wall"] / (start + per_byte * size) - 1) for size, row in points]
        worst = max(abs(d) for _, d in off)
        rss = [row["max_rss_kib"] / 1024 for _, row in points]
        large = [r for (size, _), r in zip(points, rss) if size >= 0.99e8] or rss[1:]
        flat = max(large) <= 1.1 * min(large) + 1
        add(f"- **--jobs {n}.** Time: the line that fits all sizes best (least squares of the "
            f"relative errors) is {start:.3f} s + {per_byte * 1e9:.2f} s per GB; the sizes are "
            + ", ".join(f"{size_label(size)} {d * 100:+.0f} %" for size, d in off)
            + f" off it: {'linear' if worst <= 0.15 else '**not linear**'} in size (within "
            f"15 % or not). Memory: peak RSS {rss[0]:.1f} MiB on {size_label(points[0][0])}, "
            f"{min(large):.1f} to {max(large):.1f} MiB from 100 MB on: "
            f"{'flat' if flat else '**grows with the file**'}.")


def write_growth_svg(growth, path):
    """Wall time (log-log) and peak RSS against the export's size, one line per job count."""
    if not growth or "rows" not in growth or not growth["rows"]:
        return
    series = growth_series(growth)
    cores = growth["cores"]
    colours = ["#1f6feb", "#2da44e", "#8250df"]
    width, height, top, bottom = 900, 400, 56, 330
    panels = [(70, 420), (520, 870)]
    sizes = [size for points in series.values() for size, _ in points]
    walls = [row["wall"] for points in series.values() for _, row in points]
    rss = [row["max_rss_kib"] / 1024 for points in series.values() for _, row in points]
    lo_x, hi_x = math.log10(min(sizes)) - 0.1, math.log10(max(sizes)) + 0.1
    lo_t = math.floor(math.log10(min(walls)))
    hi_t = math.ceil(math.log10(max(walls)))
    hi_t = hi_t + 1 if hi_t == lo_t else hi_t
    hi_m = max(rss) * 1.2

    def x_of(panel, size):
        left, right = panels[panel]
        return left + (right - left) * (math.log10(size) - lo_x) / (hi_x - lo_x)

    def y_time(seconds):
        return bottom - (bottom - top) * (math.log10(seconds) - lo_t) / (hi_t - lo_t)

    def y_rss(mib):
        return bottom - (bottom - top) * mib / hi_m

    parts = [
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
        f'viewBox="0 0 {width} {height}" font-family="sans-serif" font-size="13">',
        f'<rect width="{width}" height="{height}" fill="#ffffff"/>',
        f'<text x="{panels[0][0]}" y="22" font-size="15" font-weight="bold">'
        'eurox read --csv against the size of the export</text>',
        f'<text x="{panels[0][0]}" y="44" fill="#555">wall s, log axes; dashed: '
        'fitted start-up + time per byte</text>',
        f'<text x="{panels[1][0]}" y="44" fill="#555">peak RSS MiB, logarithmic size axis</text>',
    ]
    for panel in (0, 1):
        left, right = panels[panel]
        parts.append(f'<line x1="{left}" y1="{bottom}" x2="{right}" y2="{bottom}" '
                     'stroke="#444"/>')
        parts.append(f'<line x1="{left}" y1="{top}" x2="{left}" y2="{bottom}" stroke="#444"/>')
        exponent = math.ceil(lo_x)
        while exponent <= hi_x:
            x = x_of(panel, 10 ** exponent)
            parts.append(f'<line x1="{x:.1f}" y1="{top}" x2="{x:.1f}" y2="{bottom}" '
                         'stroke="#d0d7de"/>')
            parts.append(f'<text x="{x:.1f}" y="{bottom + 16}" text-anchor="middle" '
                         f'fill="#555">{size_label(10 ** exponent)}</text>')
            exponent += 1
        largest = max(sizes)
        if abs(math.log10(largest) - round(math.log10(largest))) > 0.1:
            parts.append(f'<text x="{x_of(panel, largest):.1f}" y="{bottom + 16}" '
                         f'text-anchor="middle" fill="#555">{size_label(largest)}</text>')
    for exponent in range(lo_t, hi_t + 1):
        y = y_time(10 ** exponent)
        parts.append(f'<line x1="{panels[0][0]}" y1="{y:.1f}" x2="{panels[0][1]}" y2="{y:.1f}" '
                     'stroke="#d0d7de"/>')
        parts.append(f'<text x="{panels[0][0] - 6}" y="{y + 4:.1f}" text-anchor="end" '
                     f'fill="#555">{10 ** exponent:g}</text>')
    step = 10 ** math.floor(math.log10(hi_m / 2))
    step *= 5 if hi_m / step > 25 else 2 if hi_m / step > 10 else 1
    tick = 0.0
    while tick <= hi_m:
        y = y_rss(tick)
        parts.append(f'<line x1="{panels[1][0]}" y1="{y:.1f}" x2="{panels[1][1]}" y2="{y:.1f}" '
                     'stroke="#d0d7de"/>')
        parts.append(f'<text x="{panels[1][0] - 6}" y="{y + 4:.1f}" text-anchor="end" '
                     f'fill="#555">{tick:g}</text>')
        tick += step
    for i, (n, points) in enumerate(series.items()):
        colour = colours[i % len(colours)]
        if len(points) >= 2:
            start, per_byte = affine_fit([(size, row["wall"]) for size, row in points])
            steps = [points[0][0] * (points[-1][0] / points[0][0]) ** (k / 40)
                     for k in range(41)]
            line = [(x_of(0, s), start + per_byte * s) for s in steps]
            parts.append('<polyline fill="none" stroke="' + colour + '" stroke-dasharray="5,4" '
                         'stroke-width="1" points="' + " ".join(
                             f"{x:.1f},{y_time(t):.1f}" for x, t in line if t > 0) + '"/>')
        for panel, y_of, value in ((0, y_time, lambda r: r["wall"]),
                                   (1, y_rss, lambda r: r["max_rss_kib"] / 1024)):
            parts.append('<polyline fill="none" stroke="' + colour + '" stroke-width="2" '
                         'points="' + " ".join(f"{x_of(panel, s):.1f},{y_of(value(r)):.1f}"
                                               for s, r in points) + '"/>')
            for s, r in points:
                parts.append(f'<circle cx="{x_of(panel, s):.1f}" cy="{y_of(value(r)):.1f}" '
                             f'r="3.5" fill="{colour}"/>')
            last_size, last = points[-1]
            note = f"{last['wall']:.2f} s" if panel == 0 else \
                f"{last['max_rss_kib'] / 1024:.1f} MiB"
            parts.append(f'<text x="{x_of(panel, last_size) - 8:.1f}" '
                         f'y="{y_of(value(last)) + (16 if i else -8):.1f}" text-anchor="end" '
                         f'fill="{colour}">{note}</text>')
        label = f"--jobs {n}" + (" (all cores)" if n == cores and n > 1 else "")
        parts.append(f'<rect x="{panels[0][0] + 10}" y="{top + 8 + i * 20}" width="14" '
                     f'height="4" fill="{colour}"/>')
        parts.append(f'<text x="{panels[0][0] + 30}" y="{top + 14 + i * 20}">{label}</text>')
    parts.append(f'<text x="{panels[0][0]}" y="{bottom + 40}" fill="#555">output to '
                 '/dev/null, input from the page cache; details in performance.md</text>')
    parts.append("</svg>")
    path.write_text("\n".join(parts) + "\n")


def growth_chart_path(markdown_path):
    return markdown_path.with_name(markdown_path.stem + "-growth.svg")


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
        "Median wall and CPU time, output to a file, in rounds: one run of every job count "
        "and of the ceiling per round, in a shuffled order, each file read into the page cache "
        "just before its run. " + all_cores_note(data["run"]["cores"]))
    ceilings = tool.get("ceiling") or {}
    if ceilings:
        add("")
        add("The ceiling, the machine's own for that many readers: K independent `eurox read "
            "--jobs 1` processes, each on its own 1/K of the file (cut at line ends), started "
            "together, timed from the first start to the last exit: " +
            "; ".join(f"{corpus} {row['wall']:.3f} s ({row.get('processes', '?')} processes)"
                      for corpus, row in ceilings.items() if "wall" in row) + ".")
    floors = tool.get("copy_floor") or {}
    if floors:
        add("")
        add("The copy floor, `cat FILE > OUT` of the same file, in rounds of its own (beside "
            "the tool's runs their writeback slowed it): " +
            "; ".join(f"{corpus} {row['wall']:.3f} s" for corpus, row in floors.items()
                      if "wall" in row) + ".")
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
    "growth": block_growth,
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
    write_growth_svg(data.get("growth"), growth_chart_path(markdown_path))
    return text


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("json", type=Path, help="the run bench/report.py wrote")
    parser.add_argument("--output", type=Path, default=ROOT / "docs" / "performance.md",
                        help="the Markdown file whose blocks are replaced (the chart goes "
                             "beside it)")
    args = parser.parse_args()
    render(json.loads(args.json.read_text()), args.output)
    print(f"[render] wrote {args.output}, {args.output.with_suffix('.svg')} and "
          f"{growth_chart_path(args.output)}", file=sys.stderr)


if __name__ == "__main__":
    main()
