"""What the tests compare the package with: `eurox read --json` on the same fields, and
the tool's corpora. The tool, the corpus maker and the sources come from the environment
ctest sets (EUROX, MAKE_CORPUS, MORVANEL_SOURCE_DIR)."""

import json
import os
import struct
import subprocess
import sys
from pathlib import Path

EUROX = os.environ["EUROX"]
MAKE_CORPUS = os.environ.get("MAKE_CORPUS")
SOURCE_DIR = Path(os.environ["MORVANEL_SOURCE_DIR"])
sys.path.insert(0, str(SOURCE_DIR / "bench"))

# Fields of every kind a reading tells apart: read, rewritten, misread by the module,
# refused by the checks, by the module and as too long, placeholders and blanks.
TRICKY_FIELDS = [
    "1.234,56", "-12,5", "(99,95)", "€7,5", "€ 12,50", "0", "-0", "370.00", "-5.00",
    "31.12.2024", "1,234.56", "1,234,567", "1.234,56-", "9,90-", "12,50 EUR", "EUR 12,50",
    "-123,45 €", "1\u00a0234,56", "1\u202f234,56", "x", "-", "n/a", ".", "$ 1.000", "1e5",
    "1E-3", "", "   ", "  3,14  ", "(5)", "++1", "12,5%", "1" * 40, "€", "0,5", "1.", "1.5",
    "0.123", "1234.567", "1.234.567,891", "12,345,6", "DM 5", "5 DM", "--5", "(-5)", "€€5",
]
PLACEHOLDERS = ["-", "n/a"]


def bits(number):
    return struct.unpack("<Q", struct.pack("<d", number))[0]


def run_json(*args, stdin=None):
    """The objects `eurox read --json` writes for its arguments."""
    done = subprocess.run([EUROX, "read", "--quiet", "--json", *args], input=stdin,
                          capture_output=True, check=False)
    if done.returncode not in (0, 1):
        raise AssertionError(f"eurox read {args}: exit {done.returncode}: "
                             f"{done.stderr.decode(errors='replace')[-2000:]}")
    return [json.loads(line) for line in done.stdout.decode("utf-8").splitlines()]


def corpus_lines(count, *extra):
    done = subprocess.run([MAKE_CORPUS, str(count), *extra], capture_output=True, check=True)
    return done.stdout.decode("utf-8").splitlines()
