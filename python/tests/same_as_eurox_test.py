#!/usr/bin/python3
"""The package reads what `eurox read` reads: on the tool's corpus with every kind of field
mixed in, and on CSV files (the examples, a bank export large enough for several threads,
gzip and UTF-16 copies of it), in every reading, each value bit for bit the tool's, each
refusal with the tool's status and reason, whatever the input's type and the threads."""

import gzip
import math
import random
import tempfile
import unittest
from pathlib import Path

import numpy as np
import pandas as pd

import morvanel
from eurox_runs import (PLACEHOLDERS, SOURCE_DIR, TRICKY_FIELDS, bits, corpus_lines,
                        run_json)
from report import write_bank_export

READINGS = {"checked": [], "lenient": ["--lenient"], "strict": ["--strict"]}


def expected_cells(objects):
    """(value bits or None, status, reason) per JSON object."""
    return [(None if o["value"] is None else bits(float(o["value"])), o.get("status"),
             o.get("reason")) for o in objects]


def read_cells(values, report):
    """The same for what to_numeric gave: its values and its report."""
    refused = {row.position: (row.status, row.reason) for row in report.itertuples()}
    return [(None if math.isnan(v) else bits(v), *refused.get(i, (None, None)))
            for i, v in enumerate(values)]


class ToNumericAsTheTool(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        rng = random.Random(33)
        lines = corpus_lines(120_000)
        # Every tricky field a few hundred times, among the corpus's.
        for _ in range(3000):
            lines.insert(rng.randrange(len(lines)), rng.choice(TRICKY_FIELDS))
        cls.lines = lines
        cls.stdin = "".join(line + "\n" for line in lines).encode("utf-8")

    def test_every_reading_gives_the_tools_values_and_refusals(self):
        for reading, flags in READINGS.items():
            for na in ([], PLACEHOLDERS):
                with self.subTest(reading=reading, na=na):
                    na_flags = [arg for text in na for arg in ("--na", text)]
                    expected = expected_cells(run_json(*flags, *na_flags, stdin=self.stdin))
                    self.assertEqual(len(expected), len(self.lines))
                    values, report = morvanel.to_numeric(self.lines, reading=reading, na=na,
                                                         errors="report")
                    got = read_cells(values, report)
                    mismatched = [(self.lines[i], e, g) for i, (e, g)
                                  in enumerate(zip(expected, got)) if e != g]
                    self.assertEqual(mismatched[:5], [])
                    self.assertTrue(any(status for _, status, _ in expected))

    def test_every_input_type_and_thread_count_reads_alike(self):
        expected_values, expected_report = morvanel.to_numeric(self.lines, jobs=1,
                                                               errors="report")
        series = pd.Series(self.lines, index=np.arange(len(self.lines)) * 3, name="Betrag")
        inputs = {
            "tuple": tuple(self.lines),
            "object array": np.array(self.lines, dtype=object),
            "str array": np.array(self.lines),
            "bytes array": np.array([line.encode("utf-8") for line in self.lines]),
            "Series": series,
            "string Series": series.astype("string"),
        }
        for name, values in inputs.items():
            for jobs in (1, 3, morvanel._morvanel.MOST_JOBS):
                with self.subTest(input=name, jobs=jobs):
                    got, report = morvanel.to_numeric(values, jobs=jobs, errors="report")
                    self.assertEqual(got.dtype, np.float64)
                    np.testing.assert_array_equal(np.asarray(got).view(np.uint64),
                                                  expected_values.view(np.uint64))
                    pd.testing.assert_frame_equal(
                        report[["position", "status", "reason"]],
                        expected_report[["position", "status", "reason"]])


def frame_as_cells(frame, report, column):
    refused = {row.row: (row.status, row.reason) for row in report.itertuples()
               if row.column == column}
    return [(None if math.isnan(v) else bits(v), *refused.get(i, (None, None)))
            for i, v in enumerate(frame[column])]


class ReadCsvAsTheTool(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        folder = Path(cls.dir.name)
        export = folder / "export.csv"
        # Several megabytes: read in stretches on several threads.
        write_bank_export(export, 60_000)
        rng = random.Random(7)
        lines = export.read_text(encoding="utf-8").splitlines(keepends=True)
        for _ in range(300):
            at = rng.randrange(1, len(lines))
            if '"' in lines[at]:
                continue
            cells = lines[at].split(";")
            cells[3] = rng.choice(TRICKY_FIELDS).replace(";", ",")
            lines[at] = ";".join(cells)
        export.write_text("".join(lines), encoding="utf-8")
        packed = folder / "export.csv.gz"
        packed.write_bytes(gzip.compress(export.read_bytes()))
        utf16 = folder / "export-utf16.csv"
        utf16.write_bytes(export.read_text(encoding="utf-8").encode("utf-16"))
        examples = SOURCE_DIR / "examples"
        cls.cases = [
            (export, ["Betrag", "Saldo"], {}),
            (packed, ["Betrag", "Saldo"], {}),
            (utf16, ["Betrag", "Saldo"], {}),
            (examples / "bank_export.csv", ["Betrag", "Saldo nach Buchung"], {}),
            (examples / "statistics.csv", ["2-"], {"na": ["-", ".", "x"]}),
            (examples / "prices.csv", ["price"], {}),
        ]

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def test_chosen_columns_hold_the_tools_values_and_refusals(self):
        for path, columns, options in self.cases:
            for reading, flags in READINGS.items():
                with self.subTest(file=path.name, reading=reading):
                    na_flags = [arg for text in options.get("na", []) for arg in ("--na", text)]
                    objects = run_json("--csv", "--header", "--columns", ",".join(columns),
                                       *flags, *na_flags, str(path))
                    frame, report = morvanel.read_csv(path, columns=columns, reading=reading,
                                                      errors="report", **options)
                    by_column = {}
                    for o in objects:
                        by_column.setdefault(o["column"], []).append(o)
                    self.assertTrue(by_column)
                    for number, cells in by_column.items():
                        name = frame.columns[number - 1]
                        self.assertEqual(frame[name].dtype, np.float64)
                        # Every record of these files has every column: one object a row.
                        self.assertEqual(frame_as_cells(frame, report, name),
                                         expected_cells(cells), name)

    def test_the_other_columns_hold_their_text(self):
        export = Path(self.dir.name) / "export.csv"
        frame = morvanel.read_csv(export, columns=["Betrag", "Saldo"])
        texts = pd.read_csv(export, sep=";", dtype=str, keep_default_na=False)
        pd.testing.assert_frame_equal(frame[["Buchungstag", "Valuta", "Verwendungszweck"]],
                                      texts[["Buchungstag", "Valuta", "Verwendungszweck"]])
        for name in ("export.csv.gz", "export-utf16.csv"):
            with self.subTest(file=name):
                pd.testing.assert_frame_equal(
                    morvanel.read_csv(Path(self.dir.name) / name, columns=["Betrag", "Saldo"]),
                    frame)


if __name__ == "__main__":
    unittest.main()
