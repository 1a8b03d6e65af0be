#!/usr/bin/python3
"""`eurox read --json` read back: every line is a JSON object, one per field
read and in input order, whose value is bit for bit the one the CSV and the
line output write for the same field; every --jobs gives the same bytes; and
pandas reads it as it is.

Usage: json_output_test.py EUROX"""

import csv
import io
import json
import math
import random
import struct
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

EUROX = sys.argv.pop(1)
csv.field_size_limit(sys.maxsize)

# Amounts, refusals, placeholders, empty and quoted cells, a cell longer than
# the tool holds, a quoted line break and a record the header's count of cells
# does not fit.
CELLS = ["1.234,56", "-12,5", "(99,95)", "€7,5", "0", "-0", "370.00", "x", "", "-",
         "1e5", "12,345,6", '"2,5"', '"a\nb"', '"1.000,5"', "1.234.567,891", "  3,14  "]


def run(*args, stdin=None):
    return subprocess.run([EUROX, "read", "--quiet", *args], input=stdin, capture_output=True)


def bits(number):
    return struct.unpack("<Q", struct.pack("<d", number))[0]


def json_lines(out):
    text = out.decode("utf-8")
    assert text == "" or text.endswith("\n"), text[-80:]
    objects = [json.loads(line) for line in text.splitlines()]
    for obj in objects:
        # A number with a point or an exponent: every reader takes a double.
        if obj.get("value") is not None and not isinstance(obj["value"], str):
            assert isinstance(obj["value"], float), obj
    return objects


def value_of(text):
    """The output's text for a cell: a float, or None for the missing text."""
    return None if text in ("", ".") else float(text)


class JsonOutput(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        rng = random.Random(5)
        rows = ["Datum;Betrag;Text;Saldo"]
        for i in range(30000):
            amount = rng.choice(CELLS)
            saldo = "%d.%03d,%02d" % (rng.randrange(1000), rng.randrange(1000), rng.randrange(100))
            if i == 17:
                rows.append("01.02.2024;" + "9" * 300000 + ";long;" + saldo)
            elif i % 997 == 5:
                rows.append("01.02.2024;" + amount + ";ragged;" + saldo + ";1;2")
            else:
                rows.append("01.02.2024;" + amount + ";t" + str(i) + ";" + saldo)
        cls.csv = Path(cls.dir.name, "export.csv")
        cls.csv.write_text("\n".join(rows) + "\n", encoding="utf-8")
        cls.lines = Path(cls.dir.name, "amounts.txt")
        cls.lines.write_text("\n".join(rng.choice(CELLS).strip('"') for _ in range(30000)) + "\n",
                             encoding="utf-8")

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def test_csv_values_equal_the_rewritten_cells(self):
        common = ["--csv", "--header", "--columns", "Betrag,Saldo", "--na", "-", str(self.csv)]
        rewritten = run("--jobs", "1", *common)
        objects = json_lines(run("--jobs", "1", "--json", *common).stdout)
        records = list(csv.reader(io.StringIO(rewritten.stdout.decode("utf-8"), newline=""),
                                  delimiter=";"))[1:]
        source = list(csv.reader(io.StringIO(self.csv.read_text(encoding="utf-8"), newline=""),
                                 delimiter=";"))[1:]
        expected = []
        for record, original in zip(records, source):
            for column in (2, 4):
                expected.append((column, record[column - 1], original[column - 1]))
        self.assertEqual(len(objects), len(expected))
        for obj, (column, written, raw) in zip(objects, expected):
            self.assertEqual(obj["column"], column)
            self.assertEqual(obj["file"], str(self.csv))
            if obj.get("length") is None:
                self.assertEqual(obj["raw"], raw)
            if obj["value"] is None:
                # Missing, or refused and then written back as it stood.
                self.assertTrue(written in ("", raw), (obj, written))
                if written != "":
                    self.assertIn("reason", obj)
            else:
                self.assertEqual(bits(obj["value"]), bits(float(written)), (obj, written))
                self.assertNotIn("reason", obj)

    def test_line_values_equal_the_line_output(self):
        lines = run("--jobs", "1", str(self.lines)).stdout.decode("utf-8").splitlines()
        objects = json_lines(run("--jobs", "1", "--json", str(self.lines)).stdout)
        self.assertEqual(len(objects), len(lines))
        for number, (obj, written) in enumerate(zip(objects, lines), start=1):
            self.assertEqual(obj["line"], number)
            self.assertNotIn("column", obj)
            value = value_of(written)
            if value is None:
                self.assertIsNone(obj["value"], obj)
            else:
                self.assertEqual(bits(obj["value"]), bits(value), (obj, written))

    def test_every_jobs_gives_the_same_bytes(self):
        for args in (["--json", str(self.lines)],
                     ["--json", "--csv", "--header", "--columns", "Betrag,Saldo", str(self.csv)]):
            one = run("--jobs", "1", *args)
            for jobs in ("2", "5"):
                many = run("--jobs", jobs, *args)
                self.assertEqual(many.stdout, one.stdout, args)
                self.assertEqual(many.stderr, one.stderr, args)
                self.assertEqual(many.returncode, one.returncode, args)

    def test_refusals_say_why_and_texts_are_escaped(self):
        r = run("--json", "--input-encoding", "ISO-8859-1",
                stdin="1,5\nq\"\\\t\x01\n\xb5 3\n".encode("latin-1"))
        objects = json_lines(r.stdout)
        self.assertEqual(objects[0], {"file": "<stdin>", "line": 1, "raw": "1,5", "value": 1.5})
        self.assertEqual(objects[1]["raw"], "q\"\\\t\x01")
        self.assertEqual(objects[1]["status"], "0x8000A008")
        self.assertEqual(objects[1]["reason"], "text is not a number")
        self.assertEqual(objects[2]["raw"], "\u00b5 3")
        self.assertEqual(r.returncode, 1)
        # The messages are JSON too: one per refusal, then the run's summary.
        said = json_lines(r.stderr)
        # The field as the text message shows it: invisible bytes spelled out.
        self.assertEqual(said[0]["field"], 'q"\\\\\\t<U+0001>')
        self.assertEqual({k: v for k, v in said[0].items() if k not in ("field", "hint")},
                         {"file": "<stdin>", "line": 2, "kind": "refused",
                          "status": "0x8000A008", "reason": "text is not a number"})
        self.assertIn("tab", said[0]["hint"])
        self.assertEqual(said[-1]["kind"], "note")
        self.assertTrue(said[-1]["message"].startswith("2 of 3 fields refused"), said[-1])

    def test_messages_are_json_lines_that_name_each_refusal(self):
        args = ["--csv", "--header", "--columns", "Betrag,Saldo", "--max-messages", "0",
                str(self.csv)]
        text = run(*args)
        said = json_lines(run("--json", *args).stderr)
        refusals = [s for s in said if s.get("kind") != "note"]
        lines = text.stderr.decode("utf-8").splitlines()
        self.assertEqual(len(refusals), len([l for l in lines if not l.startswith("eurox: ")]))
        self.assertEqual(len(said) - len(refusals), len(lines) - len(refusals))
        self.assertEqual({s["kind"] for s in refusals}, {"refused", "read_otherwise", "record"})
        for s in refusals:
            self.assertEqual(s["file"], str(self.csv))
            self.assertIn("reason", s)
            self.assertEqual("field" in s, s["kind"] != "record", s)
            self.assertEqual("column" in s, s["kind"] != "record", s)

    def test_utf16_input_gives_utf8_json(self):
        r = run("--json", "--csv", "--columns", "1", stdin="1,5;€\n".encode("utf-16"))
        self.assertEqual(json_lines(r.stdout),
                         [{"file": "<stdin>", "line": 1, "column": 1, "raw": "1,5", "value": 1.5}])

    def test_cannot_be_combined_with_the_texts_it_has_no_place_for(self):
        for option in (["--raw"], ["--missing", "NA"], ["--refused", "?"]):
            r = run("--json", *option, stdin=b"1,5\n")
            self.assertNotEqual(r.returncode, 0, option)
            self.assertIn(b"excludes", r.stderr, option)

    def test_pandas_reads_it(self):
        try:
            import pandas
        except ImportError:
            self.skipTest("pandas is not installed")
        out = run("--json", "--csv", "--header", "--columns", "Betrag,Saldo", str(self.csv)).stdout
        frame = pandas.read_json(io.BytesIO(out), lines=True)
        self.assertEqual(list(frame.columns[:5]), ["file", "line", "column", "raw", "value"])
        self.assertTrue(math.isclose(frame["value"].dropna().abs().sum(),
                                     sum(abs(o["value"]) for o in json_lines(out)
                                         if o["value"] is not None)))


if __name__ == "__main__":
    unittest.main()
