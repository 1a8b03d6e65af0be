#!/usr/bin/python3
"""read_csv as a Python function: a frame of the chosen columns as float64 and every other
column as the text it held, from a path or a file object, compressed or not; the records
the tool keeps unread refused in the report; an input the tool refuses as a whole refused
with the tool's words."""

import gzip
import io
import math
import tempfile
import unittest
from pathlib import Path

import numpy as np

import morvanel
from eurox_runs import SOURCE_DIR

BANK = SOURCE_DIR / "examples" / "bank_export.csv"
AMOUNTS = ["Betrag", "Saldo nach Buchung"]


class Frames(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def write(self, name, content):
        path = Path(self.dir.name) / name
        path.write_bytes(content if isinstance(content, bytes) else content.encode("utf-8"))
        return path

    def test_lines_above_the_header_are_left_out_and_text_stays_text(self):
        frame = morvanel.read_csv(BANK, columns=AMOUNTS)
        self.assertEqual(list(frame.columns),
                         ["Buchungstag", "Verwendungszweck", "Betrag", "Saldo nach Buchung"])
        self.assertEqual(list(frame["Betrag"]), [-850.0, 1200.0, -4.8])
        self.assertEqual(list(frame["Verwendungszweck"]),
                         ["Miete Januar; Wohnung 3", "Gutschrift", 'Karte "Bäckerei"'])
        path = self.write("codes.csv", "Kunde;Betrag\n0201;1,5\n007;2,5\n")
        self.assertEqual(list(morvanel.read_csv(path, columns="Betrag")["Kunde"]),
                         ["0201", "007"])

    def test_a_file_object_reads_as_its_path(self):
        expected = morvanel.read_csv(BANK, columns=AMOUNTS)
        with open(BANK, "rb") as binary:
            self.assertTrue(morvanel.read_csv(binary, columns=AMOUNTS).equals(expected))
        with open(BANK, encoding="utf-8") as text:
            self.assertTrue(morvanel.read_csv(text, columns=AMOUNTS).equals(expected))
        packed = io.BytesIO(gzip.compress(BANK.read_bytes()))
        self.assertTrue(morvanel.read_csv(packed, columns=AMOUNTS).equals(expected))

    def test_an_encoding_not_named_is_found_as_the_tool_finds_it(self):
        path = self.write("cz.csv", "Datum;Částka\nPříjem;1.234,56\nVýdaj;-12,50\n"
                          .encode("cp1250"))
        frame = morvanel.read_csv(path, columns="Částka")
        self.assertEqual(list(frame["Datum"]), ["Příjem", "Výdaj"])
        self.assertEqual(list(frame["Částka"]), [1234.56, -12.5])

    def test_without_a_header_columns_are_numbers(self):
        path = self.write("plain.csv", "a;1,5\nb;2,5;x\n")
        frame = morvanel.read_csv(path, columns=[2], header=False)
        self.assertEqual(list(frame.columns), [1, 2, 3])
        self.assertEqual(list(frame[2]), [1.5, 2.5])
        self.assertEqual(list(frame[3]), [None, "x"])

    def test_records_the_tool_keeps_unread_are_refused(self):
        path = self.write("counts.csv",
                          "Text;Betrag\nok;1,5\nshort\ntoo;2,5;long\nsigned;-3\nlast;4,5\n")
        frame, report = morvanel.read_csv(path, columns="Betrag", errors="report")
        self.assertEqual(list(frame.columns), ["Text", "Betrag", 3])
        self.assertEqual(frame["Betrag"][0], 1.5)
        self.assertTrue(math.isnan(frame["Betrag"][2]))
        self.assertEqual(frame[3][2], "long")
        self.assertEqual(frame["Betrag"][4], 4.5)
        refused = report.set_index("line")
        # A record that ends before the chosen column is refused as one
        # longer than the header is.
        for line, raw in ((3, ""), (4, "2,5")):
            self.assertEqual(refused["reason"][line],
                             "record with another count of cells than the header")
            self.assertEqual(refused["raw"][line], raw)
        self.assertEqual(len(report), 2)

    def test_a_sign_column_negates_its_records(self):
        path = self.write("signed.csv", "Betrag;S/H\n1,5;S\n2,5;H\n-3,5;S\n")
        frame, report = morvanel.read_csv(path, columns="Betrag", sign_column="S/H=S",
                                          errors="report")
        self.assertEqual(list(frame["Betrag"][:2]), [-1.5, 2.5])
        self.assertEqual(list(report["reason"]),
                         ["amount with a sign of its own in a signed record"])

    def test_errors_raise_names_file_line_column_and_reason(self):
        path = self.write("bad.csv", "Text;Betrag\nok;1,5\nbad;370.00\n")
        with self.assertRaisesRegex(ValueError,
                                    r"bad\.csv:3: column 'Betrag', row 1: '370\.00' refused"):
            morvanel.read_csv(path, columns="Betrag", errors="raise")

    def test_an_input_refused_as_a_whole_is_said_as_the_tool_says_it(self):
        cases = [
            ("noheader.csv", "a;b\n1;2\n", {"columns": "Betrag"}, "no record among the first"),
            ("binary.csv", b"\x00\x01\x02" * 100, {"columns": "1", "header": False},
             "binary=True"),
            ("open.csv", 'Text;Betrag\n"open;1,5\n', {"columns": "Betrag"},
             "quote opened on line 2 is not closed"),
        ]
        for name, content, options, message in cases:
            with self.subTest(file=name):
                with self.assertRaises(morvanel.InputError) as raised:
                    morvanel.read_csv(self.write(name, content), **options)
                self.assertIn(message, str(raised.exception))
        with self.assertRaisesRegex(ValueError, "needs columns="):
            morvanel.read_csv(BANK)
        with self.assertRaisesRegex(morvanel.OptionError, "names need header"):
            morvanel.read_csv(BANK, columns="Betrag", header=False)
        with self.assertRaises(FileNotFoundError):
            morvanel.read_csv(Path(self.dir.name) / "missing.csv", columns="1")

    def test_an_empty_input_is_an_empty_frame(self):
        frame = morvanel.read_csv(self.write("empty.csv", ""), columns="1", header=False)
        self.assertEqual(frame.shape, (0, 0))

    def test_columns_read_are_float64_on_every_thread_count(self):
        rows = "".join(f"{i};{i},5\n" for i in range(200_000))
        path = self.write("large.csv", "n;Betrag\n" + rows)
        frames = [morvanel.read_csv(path, columns="Betrag", jobs=jobs) for jobs in (1, 4)]
        self.assertEqual(frames[0]["Betrag"].dtype, np.float64)
        self.assertTrue(frames[0].equals(frames[1]))
        self.assertEqual(frames[1]["Betrag"][199_999], 199_999.5)
        self.assertEqual(frames[1]["n"][123_456], "123456")


if __name__ == "__main__":
    unittest.main()
