#!/usr/bin/python3
"""to_numeric as a Python function: what it takes and gives back, its three ways with a
refused text, and its options checked as the tool checks them, each complaint naming the
option by its Python name."""

import math
import os
import unittest
import warnings

import numpy as np
import pandas as pd

import morvanel


class WhatComesBack(unittest.TestCase):
    def test_a_series_keeps_its_index_and_name(self):
        series = pd.Series(["1.234,56", "x", None], index=["a", "b", "c"], name="Betrag")
        got = morvanel.to_numeric(series)
        self.assertIsInstance(got, pd.Series)
        self.assertEqual(list(got.index), ["a", "b", "c"])
        self.assertEqual(got.name, "Betrag")
        self.assertEqual(got.dtype, np.float64)
        self.assertEqual(got["a"], 1234.56)
        self.assertTrue(math.isnan(got["b"]) and math.isnan(got["c"]))

    def test_missing_cells_are_nan_without_a_refusal(self):
        cells = ["", "  ", None, float("nan"), "-", pd.NA]
        values, report = morvanel.to_numeric(pd.Series(cells, dtype=object), na=["-"],
                                             errors="report")
        self.assertTrue(np.isnan(values).all())
        self.assertEqual(len(report), 0)

    def test_cells_that_are_no_text_are_refused_by_position(self):
        for cells in (["1,5", 2.5], ["1,5", 3], np.array([1.5, 2.5])):
            with self.subTest(cells=cells), self.assertRaisesRegex(TypeError, "position"):
                morvanel.to_numeric(cells)
        with self.assertRaisesRegex(TypeError, "one dimension"):
            morvanel.to_numeric(np.array([["1"], ["2"]]))

    def test_bytes_are_read_in_the_input_encoding_and_str_as_text(self):
        self.assertEqual(morvanel.to_numeric([b"\xa412,50"], input_encoding="ISO-8859-15")[0],
                         12.5)
        self.assertEqual(morvanel.to_numeric(np.array(["€12,50"]))[0], 12.5)
        with self.assertRaisesRegex(TypeError, "a str is text already"):
            morvanel.to_numeric(["€12,50"], input_encoding="ISO-8859-15")
        with self.assertRaisesRegex(ValueError, "decode UTF-16"):
            morvanel.to_numeric([b"1"], input_encoding="UTF-16LE")


class RefusedTexts(unittest.TestCase):
    CELLS = ["1,5", "370.00", "x", "2,5"]

    def test_coerce_gives_nan(self):
        got = morvanel.to_numeric(self.CELLS)
        self.assertEqual(got[0], 1.5)
        self.assertTrue(math.isnan(got[1]) and math.isnan(got[2]))

    def test_raise_names_the_first_refused_text_and_its_reason(self):
        series = pd.Series(self.CELLS, index=[10, 20, 30, 40])
        with self.assertRaises(ValueError) as raised:
            morvanel.to_numeric(series, errors="raise")
        message = str(raised.exception)
        self.assertIn("position 1 (index 20)", message)
        self.assertIn("'370.00'", message)
        self.assertIn("decimal point", message)
        self.assertEqual(list(morvanel.to_numeric(["1,5"], errors="raise")), [1.5])

    def test_raise_stops_at_the_first_refusal_in_input_order_on_every_thread(self):
        # Cells the threads find without the interpreter (€ converted) and
        # those left to it (pd.NA) before and after the first refusal.
        cells = ["€1,5"] * 400_000
        cells[50_000] = pd.NA
        cells[123_457] = "370.00"
        cells[300_001] = "x"
        cells[350_000] = pd.NA
        with self.assertRaisesRegex(ValueError, "position 123457:"):
            morvanel.to_numeric(cells, errors="raise", jobs=8)
        cells[123_457] = "€2,5"
        values = morvanel.to_numeric(cells, jobs=8)
        self.assertEqual((values[123_457], values[399_999]), (2.5, 1.5))
        self.assertTrue(np.isnan(values[[50_000, 300_001, 350_000]]).all())

    def test_report_lists_every_refused_text(self):
        values, report = morvanel.to_numeric(pd.Series(self.CELLS, index=list("abcd")),
                                             errors="report")
        self.assertEqual(list(report.columns), ["position", "index", "raw", "status", "reason"])
        self.assertEqual(list(report["position"]), [1, 2])
        self.assertEqual(list(report["index"]), ["b", "c"])
        self.assertEqual(list(report["raw"]), ["370.00", "x"])
        # The checks' refusals have no status, the module's have one.
        self.assertIsNone(report["status"][0])
        self.assertRegex(report["status"][1], "^0x[0-9A-F]{8}$")
        self.assertEqual(report["reason"][1], "text is not a number")
        self.assertEqual(values[3], 2.5)

    def test_each_reading_is_the_tools(self):
        cells = ["370.00", "1.234,56-", "$ 1.000"]
        readings = {
            "checked": [math.nan, -1234.56, 1000.0],
            # The module reads a trailing minus as no sign.
            "lenient": [37000.0, 1234.56, 1000.0],
            "strict": [math.nan, math.nan, math.nan],
        }
        for reading, expected in readings.items():
            with self.subTest(reading=reading):
                np.testing.assert_array_equal(morvanel.to_numeric(cells, reading=reading),
                                              expected)


class Options(unittest.TestCase):
    def test_complaints_name_the_python_option(self):
        cases = [
            ({"width": -1}, "width below 0 needs check_limits"),
            ({"encoding": "KLINGON"}, "encoding: unknown encoding"),
            ({"na": ["  "]}, "na wants a text other than blanks"),
            ({"option": "NOEQUALS"}, "option wants NAME=VALUE"),
        ]
        for options, message in cases:
            with self.subTest(options=options):
                with self.assertRaises(morvanel.OptionError) as raised:
                    morvanel.to_numeric(["1"], **options)
                self.assertIn(message, str(raised.exception))
                self.assertNotIn("--", str(raised.exception))

    def test_what_is_not_offered_yet_is_refused_plainly(self):
        for options in ({"notation": "english"}, {"currency": "XYZ"}, {"reading": "loose"},
                        {"errors": "ignore"}, {"jobs": 0}, {"width": 2**40}):
            with self.subTest(options=options), self.assertRaises(ValueError):
                morvanel.to_numeric(["1"], **options)
        with self.assertRaisesRegex(TypeError, "unexpected keyword argument 'columns'"):
            morvanel.to_numeric(["1"], columns=["a"])

    def test_notation_and_currency_are_the_tools(self):
        dot = morvanel.to_numeric(["1'234.56", "12.5 %", "1.234,56"], notation="dot")
        self.assertEqual(list(dot[:2]), [1234.56, 12.5])
        self.assertTrue(np.isnan(dot[2]))
        kronor = morvanel.to_numeric(["2 500,00 kr", "12,50 \u20ac"], currency="SEK")
        self.assertEqual(kronor[0], 2500.0)
        self.assertTrue(np.isnan(kronor[1]))  # the euro was not named
        both = morvanel.to_numeric(["2 500,00 kr", "12,50 \u20ac"], currency=["SEK", "EUR"])
        self.assertEqual(list(both), [2500.0, 12.5])

    def test_host_options_and_the_width_reach_the_reader(self):
        # The width the host hands over cuts the field, as --width does.
        self.assertEqual(morvanel.to_numeric(["12345"], width=3)[0], 123.0)
        self.assertEqual(list(morvanel.to_numeric(["1,5"], option={"DEBUG": "EURO=A4"})), [1.5])

    def test_a_module_that_cannot_be_loaded_is_said(self):
        with self.assertRaises(morvanel.ModuleError):
            morvanel.to_numeric(["1"], module="/nonexistent/morvanel.so")
        previous = os.environ.get("EUROX_MODULE")
        os.environ["EUROX_MODULE"] = "/nonexistent/from-the-environment.so"
        try:
            with self.assertRaisesRegex(morvanel.ModuleError, "from-the-environment"):
                morvanel.to_numeric(["1"])
        finally:
            os.environ["EUROX_MODULE"] = previous or ""

    def test_no_warning_when_every_thread_has_a_host_of_its_own(self):
        with warnings.catch_warnings():
            warnings.simplefilter("error")
            morvanel.to_numeric(["1,5"] * 200_000, jobs=morvanel._morvanel.MOST_JOBS)


if __name__ == "__main__":
    unittest.main()
