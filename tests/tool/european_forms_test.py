#!/usr/bin/python3
"""Every form ICU writes a number in for the locales of the EU's, the EEA's and
EFTA's languages (scripts/european_locales.py), read by eurox: random values in
the decimal, percent, currency (the euro, and the locale's own currency) and
accounting patterns. A form whose decimal mark is ',' is read to the double
nearest its text in the European notation, one whose mark is '.' in the dot
notation, and none is misread in the other: it is refused with its reason, but
for one mark before three digits ("1.234", "1,234"), which is a number in
both and is read as the notation chosen has it. A currency that --currency
does not name is refused with the option that reads it.

ICU (Debian's python3-icu) is the outside oracle: the forms are its, and the
value a form means is taken from its digits and its decimal mark alone.

Usage: european_forms_test.py EUROX"""

import random
import re
import subprocess
import sys
import unittest
from pathlib import Path

import icu

EUROX = sys.argv.pop(1)
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts"))
from european_locales import EUROPEAN_LOCALES  # noqa: E402

VALUES_PER_PATTERN = 60
SEED = 31
MINUS_SIGNS = "-\u2212"
# A number as the forms write it: digits, marks, and the blanks and
# apostrophes between digits.
NUMBER = re.compile(r"\d(?:[\d.,'\u2019\u00a0\u202f\u2009 ]*\d)?")
ONE_MARK_BEFORE_THREE_DIGITS = re.compile(r"[1-9]\d{0,2}[.,]\d{3}")


class Form:
    """One formatted number: the text, its locale and pattern, the decimal
    mark it is written with, the currency it names, and the value it means."""

    def __init__(self, text, locale, pattern, mark, currency):
        self.text = text
        self.where = "%s %s" % (locale, pattern)
        self.mark = mark
        self.currency = currency
        self.number = NUMBER.search(text).group(0)
        digits = "".join(c if c.isdigit() else "." if c == mark else "" for c in self.number)
        negative = "(" in text or any(c in text for c in MINUS_SIGNS)
        self.value = -float(digits) if negative else float(digits)
        # A number of both notations: one without '.' and ',' (nor an
        # apostrophe, which only the dot notation writes) is the same number
        # in both; one mark before three digits is a number in the other
        # notation too, but another.
        if not any(c in self.number for c in ".,'\u2019"):
            self.in_both, self.other_value = True, self.value
        elif ONE_MARK_BEFORE_THREE_DIGITS.fullmatch(self.number):
            swapped = "".join("." if c in ".," and c != mark else "" if c in ".," else c
                              for c in self.number)
            self.in_both = True
            self.other_value = -float(swapped) if negative else float(swapped)
        else:
            self.in_both, self.other_value = False, None


def formatters(locale):
    """(pattern, mark, currency, formatter) of the locale's patterns."""
    symbols = icu.DecimalFormatSymbols(locale)
    decimal = str(symbols.getSymbol(icu.DecimalFormatSymbols.kDecimalSeparatorSymbol))
    monetary = str(symbols.getSymbol(icu.DecimalFormatSymbols.kMonetarySeparatorSymbol))
    own = str(icu.NumberFormat.createCurrencyInstance(locale).getCurrency())
    base = icu.NumberFormatter.withLocale(locale)
    accounting = icu.UNumberSignDisplay.ACCOUNTING
    found = []
    for digits in range(4):
        found.append(("decimal/%d" % digits, decimal, None,
                      base.precision(icu.Precision.fixedFraction(digits))))
    for digits in range(3):
        found.append(("percent/%d" % digits, decimal, None,
                      base.unit(icu.MeasureUnit.createPercent())
                      .precision(icu.Precision.fixedFraction(digits))))
    for code in sorted({"EUR", own}):
        currency = base.unit(icu.CurrencyUnit(code))
        found.append(("currency " + code, monetary, code, currency))
        found.append(("accounting " + code, monetary, code, currency.sign(accounting)))
    return found


def make_forms():
    rng = random.Random(SEED)
    forms = []
    for name in EUROPEAN_LOCALES:
        locale = icu.Locale(name)
        patterns = formatters(locale)
        for pattern, mark, currency, formatter in patterns:
            for _ in range(VALUES_PER_PATTERN):
                value = rng.choice([-1, 1]) * 10 ** rng.uniform(-1, 7)
                text = str(formatter.formatDouble(value))
                form = Form(text, name, pattern, mark, currency)
                if form.value != 0:
                    forms.append(form)
    return forms


def run(forms, *options):
    """The tool's output line for each form, and its messages by line."""
    text = "".join(form.text + "\n" for form in forms)
    result = subprocess.run(
        [EUROX, "read", "--quiet", "--jobs", "2", "--max-messages", "0", "--refused", "refused",
         "--missing", "missing", *options],
        input=text.encode("utf-8"), capture_output=True)
    lines = result.stdout.decode("utf-8").split("\n")
    assert lines[-1] == "" and len(lines) == len(forms) + 1, result.stderr.decode()[-2000:]
    messages = {}
    for line in result.stderr.decode("utf-8").splitlines():
        found = re.match(r"<stdin>:(\d+): (.*)", line)
        if found:
            messages[int(found.group(1)) - 1] = found.group(2)
    return lines[:-1], messages, result.returncode


class EuropeanForms(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.forms = make_forms()
        cls.own_codes = sorted({f.currency for f in cls.forms if f.currency not in (None, "EUR")})
        cls.all_currencies = ["--currency", ",".join(["EUR"] + cls.own_codes)]

    def of(self, mark, own=None):
        """The forms of a decimal mark; of the locales' own currencies or not."""
        return [f for f in self.forms if f.mark == mark and
                (own is None or (f.currency not in (None, "EUR")) == own)]

    def expect_read(self, forms, *options):
        outputs, messages, status = run(forms, *options)
        wrong = [(f.where, f.text, out, messages.get(i)) for i, (f, out) in
                 enumerate(zip(forms, outputs)) if out in ("refused", "missing") or
                 float(out) != f.value]
        self.assertEqual(wrong[:10], [], "%d of %d forms not read as meant (%s)" %
                         (len(wrong), len(forms), " ".join(options)))
        self.assertEqual(status, 0)

    def expect_refused(self, forms, *options):
        """Refused, each with a message; a number of both notations read as
        the one chosen has it."""
        outputs, messages, status = run(forms, *options)
        wrong = []
        for i, (form, out) in enumerate(zip(forms, outputs)):
            if form.in_both:
                if out in ("refused", "missing") or float(out) != form.other_value:
                    wrong.append((form.where, form.text, out, "as the notation chosen has it"))
            elif out != "refused" or i not in messages:
                wrong.append((form.where, form.text, out, messages.get(i)))
        self.assertEqual(wrong[:10], [], "%d of %d forms not refused (%s)" %
                         (len(wrong), len(forms), " ".join(options)))
        self.assertEqual(status, 1 if any(not f.in_both for f in forms) else 0)
        return outputs, messages

    def test_there_are_forms_of_both_marks_and_many_currencies(self):
        self.assertGreater(len(self.of(",")), 10000)
        self.assertGreater(len(self.of(".")), 3000)
        self.assertTrue({"BGN", "CHF", "CZK", "DKK", "HUF", "ISK", "NOK", "PLN", "RON",
                         "SEK"} <= set(self.own_codes), self.own_codes)

    def test_comma_forms_read_in_the_european_notation(self):
        self.expect_read(self.of(",", own=False))
        self.expect_read(self.of(",", own=True), *self.all_currencies)

    def test_dot_forms_read_in_the_dot_notation(self):
        self.expect_read(self.of(".", own=False), "--notation", "dot")
        self.expect_read(self.of(".", own=True), "--notation", "dot", *self.all_currencies)

    def test_comma_forms_are_not_misread_in_the_dot_notation(self):
        self.expect_refused(self.of(","), "--notation", "dot", *self.all_currencies)

    def test_dot_forms_are_not_misread_in_the_european_notation(self):
        self.expect_refused(self.of("."), *self.all_currencies)

    def test_a_currency_not_named_is_refused_with_the_option_that_reads_it(self):
        for mark, options in ((",", ()), (".", ("--notation", "dot"))):
            forms = self.of(mark, own=True)
            outputs, messages, _ = run(forms, *options)
            wrong = [(f.where, f.text, out, messages.get(i)) for i, (f, out) in
                     enumerate(zip(forms, outputs))
                     if out != "refused" or not re.search(
                         r"--currency (\w+, )*(\w+ or )?%s\b" % f.currency, messages.get(i, ""))]
            self.assertEqual(wrong[:10], [], "%d of %d" % (len(wrong), len(forms)))


if __name__ == "__main__":
    unittest.main()
