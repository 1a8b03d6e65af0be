#!/usr/bin/python3
"""morvanel.to_numeric against the pandas way of reading European amounts, on the 2,000,000
amount strings (Betrag and Saldo) of a generated bank export of 1,000,000 records
(bench/report.py's write_bank_export), each method timed inside the process on the same
pandas Series of str: best and median of the rounds, and how many values are not the
double nearest the amount's text.

    bash scripts/run-sample.sh   # builds build/default/python
    PYTHONPATH=build/default/python /usr/bin/python3 bench/python_to_numeric.py [--records N]

A second table reads the same strings with one amount in 50 written as exports also write
them (a trailing minus, a euro sign in front, parentheses, EUR after it, thousands grouped
by a no-break space, a point before the cents as an English export writes it): what each
method gives for those, right, misread (another number than meant) or no value.
"""

import argparse
import os
import random
import statistics
import sys
import tempfile
import time
from pathlib import Path

import numpy as np
import pandas as pd

sys.path.insert(0, str(Path(__file__).resolve().parent))
import morvanel  # noqa: E402
from report import european, write_bank_export  # noqa: E402


def replace_chain(s):
    return s.str.replace(".", "", regex=False).str.replace(",", ".", regex=False).astype(float)


def replace_then_to_numeric(s):
    return pd.to_numeric(s.str.replace(".", "", regex=False).str.replace(",", ".", regex=False),
                         errors="coerce")


def methods(cores):
    return [
        ("`morvanel.to_numeric(s, jobs=1)`", 1, lambda s: morvanel.to_numeric(s, jobs=1)),
        (f"`morvanel.to_numeric(s)`", cores, morvanel.to_numeric),
        ("`s.str.replace('.', '').str.replace(',', '.').astype(float)`", 1, replace_chain),
        ("`pd.to_numeric(` the same replaces `, errors='coerce')`", 1, replace_then_to_numeric),
    ]


def amounts(records, folder):
    path = Path(folder) / "export.csv"
    write_bank_export(path, records)
    frame = pd.read_csv(path, sep=";", dtype=str, keep_default_na=False)
    return pd.concat([frame["Betrag"], frame["Saldo"]], ignore_index=True)


def cents_of(text):
    """The amount a plain European text means, in cents."""
    negative = text.startswith("-")
    whole, fraction = text.lstrip("-").split(",")
    cents = int(whole.replace(".", "")) * 100 + int(fraction)
    return -cents if negative else cents


# Forms exports write the same amount in, each with its cents.
FORMS = [
    ("trailing minus", lambda c: european(abs(c)) + "-", lambda c: -abs(c)),
    ("euro sign in front", lambda c: "€" + european(c), lambda c: c),
    ("parentheses", lambda c: "(" + european(abs(c)) + ")", lambda c: -abs(c)),
    ("EUR after it", lambda c: european(c) + " EUR", lambda c: c),
    ("no-break space groups", lambda c: european(c).replace(".", "\u00a0"), lambda c: c),
    ("a point before the cents", lambda c: european(c).replace(".", "").replace(",", "."),
     lambda c: c),
]


def nearest(cents):
    return np.array([c / 100 for c in cents], dtype=np.float64)


def time_method(function, s, rounds):
    times = []
    result = None
    for _ in range(rounds):
        start = time.perf_counter()
        try:
            result = function(s)
        except ValueError as error:
            return None, str(error).splitlines()[0], None
        times.append(time.perf_counter() - start)
    return np.asarray(result, dtype=np.float64), None, times


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--records", type=int, default=1_000_000)
    parser.add_argument("--rounds", type=int, default=7)
    args = parser.parse_args()
    cores = min(os.cpu_count() or 1, morvanel._morvanel.MOST_JOBS)
    with tempfile.TemporaryDirectory() as folder:
        s = amounts(args.records, folder)
    cents = [cents_of(text) for text in s]
    expected = nearest(cents)
    morvanel.to_numeric(s[:10])  # the hosts loaded, as in any session after its first call
    print(f"{len(s):,} amount strings; {os.cpu_count()} cores; load average "
          f"{os.getloadavg()[0]:.1f}\n")
    print("| Method | Threads | Best s | Median s | Values not the nearest double |")
    print("|---|---:|---:|---:|---:|")
    best = {}
    for name, threads, function in methods(cores):
        values, failed, times = time_method(function, s, args.rounds)
        if failed:
            print(f"| {name} | {threads} | failed: {failed} | | |")
            continue
        wrong = int(np.count_nonzero(values.view(np.uint64) != expected.view(np.uint64)))
        best[name] = min(times)
        print(f"| {name} | {threads} | {min(times):.3f} | {statistics.median(times):.3f} | "
              f"{wrong:,} |")
    names = list(best)
    chain = best.get(names[2]) if len(names) > 2 else None
    if chain:
        print(f"\nto_numeric against the replace chain: {chain / best[names[0]]:.1f} x on one "
              f"thread, {chain / best[names[1]]:.1f} x on {cores} threads")

    rng = random.Random(50)
    mixed = list(s)
    meant = list(cents)
    kinds = {}
    for i in range(0, len(mixed), 50):
        label, write, mean = FORMS[rng.randrange(len(FORMS))]
        mixed[i] = write(cents[i])
        meant[i] = mean(cents[i])
        kinds.setdefault(label, []).append(i)
    mixed = pd.Series(mixed)
    expected = nearest(meant)
    print("\nOne amount in 50 in another form (right / misread / no value):\n")
    print("| Method | " + " | ".join(label for label, _, _ in FORMS) + " | the other amounts |")
    print("|---|" + "---:|" * (len(FORMS) + 1))
    others = np.setdiff1d(np.arange(len(mixed)), np.concatenate(list(kinds.values())))
    for name, _, function in methods(cores)[1:]:
        values, failed, _ = time_method(function, mixed, 1)
        if failed:
            print(f"| {name} | stops: {failed}" + " |" * (len(FORMS) + 1))
            continue
        cells = []
        for label, _, _ in FORMS + [("the other amounts", None, None)]:
            at = others if label == "the other amounts" else np.array(kinds[label])
            got, want = values[at], expected[at]
            missing = np.isnan(got)
            right = np.count_nonzero(~missing & (got.view(np.uint64) == want.view(np.uint64)))
            cells.append(f"{right:,} / {np.count_nonzero(~missing) - right:,} / "
                         f"{np.count_nonzero(missing):,}")
        print(f"| {name} | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
