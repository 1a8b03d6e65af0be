#!/usr/bin/env python3
"""The report's correctness counts: amounts not nearest the input's decimal text, and bytes
changed outside the amounts, on small exports with one fault each.

    python3 bench/csv_compare_test.py   (CTest: bench.csv_compare)
"""

import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import csv_compare  # noqa: E402

INPUT = (b'Tag;Text;Betrag;Saldo\n'
         b'01.01.2024;Karte;1.234,56;0,30\n'
         b'02.01.2024;"Miete; Ref ""R-1"" Mai";-2,50;1.000.000,10\n'
         b'03.01.2024;;0,00;12,00\n')

GOOD = (b'Tag;Text;Betrag;Saldo\n'
        b'01.01.2024;Karte;1234.56;0.3\n'
        b'02.01.2024;"Miete; Ref ""R-1"" Mai";-2.5;1000000.1\n'
        b'03.01.2024;;0;12\n')

# (what the output does, output, amounts not nearest, bytes changed outside the amounts)
CASES = [
    ("the shortest digits of every value", GOOD, 0, 0),
    ("scientific and padded forms, and a quoted amount",
     GOOD.replace(b"1234.56", b"1.23456e3").replace(b";12\n", b';"12.000"\n'), 0, 0),
    ("one value a unit in the last place off",
     GOOD.replace(b";0.3\n", b";0.30000000000000004\n"), 1, 0),
    ("a value written with too few digits", GOOD.replace(b"1234.56", b"1234.6"), 1, 0),
    ("an amount left European, one left empty",
     GOOD.replace(b"1234.56", b"1.234,56").replace(b";0;", b";;"), 2, 0),
    ("a negative zero for a zero", GOOD.replace(b";0;", b";-0;"), 1, 0),
    ("quotes around cells that needed none",
     GOOD.replace(b";Karte;", b';"Karte";').replace(b"03.01.2024", b'"03.01.2024"'), 0, 4),
    ("doubled quotes doubled again",
     GOOD.replace(b'""R-1""', b'""""R-1""""'), 0, 4),
    ("needed quotes dropped", GOOD.replace(b'"Miete; Ref ""R-1"" Mai"', b'Miete; Ref "R-1" Mai'),
     2, 29),
    ("CRLF record endings", GOOD.replace(b"\n", b"\r\n"), 0, 4),
    ("a memo changed", GOOD.replace(b"Karte", b"Kasse"), 0, 2),
    ("the last record missing", GOOD[:GOOD.rindex(b"03.01")], 2, len(b"03.01.2024") + 1),
    ("the amount columns first",
     b"Betrag;Saldo;Tag;Text\n1234.56;0.3;01.01.2024;Karte\n"
     b'-2.5;1000000.1;02.01.2024;"Miete; Ref ""R-1"" Mai"\n0;12;03.01.2024;\n', 0, 0),
]


def main():
    failures = []
    with tempfile.TemporaryDirectory() as temp:
        source = Path(temp) / "in.csv"
        source.write_bytes(INPUT)
        export = csv_compare.Input(source, ["Betrag", "Saldo"])
        for what, output, wrong, changed in CASES:
            target = Path(temp) / "out.csv"
            target.write_bytes(output)
            got = export.compare(target)
            if (got["amounts_not_nearest"], got["changed_bytes"]) != (wrong, changed):
                failures.append(f"{what}: {got['amounts_not_nearest']} amounts not nearest and "
                                f"{got['changed_bytes']} bytes changed, expected {wrong} and "
                                f"{changed}")
    cells = csv_compare.split_cells(b'a;"b;""c"";d";"";e"f;')
    if cells != [b"a", b'"b;""c"";d"', b'""', b'e"f', b""]:
        failures.append(f"cells {cells}")
    for failure in failures:
        print(failure)
    print(f"{len(CASES) + 1 - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
