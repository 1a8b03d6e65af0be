#!/usr/bin/env python3
"""What a program that converted the amounts of a European CSV export changed in it.

    python3 bench/csv_compare.py INPUT OUTPUT Betrag,Saldo

Two counts, record by record, the columns found by their header names:

- amounts not nearest: output amount cells whose value is not the double nearest the input
  cell's European decimal text. The input text is normalised ('.' dropped, ',' made '.') and
  read with float(), which rounds correctly; so is the output cell (unquoted if it is quoted;
  any decimal or scientific form). An output cell that is no number, or missing, counts.
- bytes changed outside the amounts: every other cell compared as raw text, quotes included,
  with the input cell of the same column. A cell that differs counts the bytes inserted,
  deleted or replaced to make it from the input cell; a missing or extra cell or record
  counts all its bytes; a record ending that differs counts one byte. A program that quotes a
  cell that needed no quotes, drops needed quotes or doubles doubled quotes shows up here.

Records are lines: the exports compared hold no line break inside a quoted cell.

Python standard library only.
"""

import difflib
import math
import re
import sys
from pathlib import Path

NUMBER = re.compile(rb"[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?")


def split_cells(line, delimiter=b";"):
    """The raw cells of one record, quotes kept: a quote opens a quoted cell only as its
    first byte, a doubled quote inside stands for one, and the cell runs to the next
    delimiter after its closing quote."""
    if b'"' not in line:
        return line.split(delimiter)
    cells, start, size = [], 0, len(line)
    while True:
        at = start
        if at < size and line[at:at + 1] == b'"':
            at += 1
            while at < size:
                if line[at:at + 1] == b'"':
                    if line[at + 1:at + 2] == b'"':
                        at += 2
                        continue
                    at += 1
                    break
                at += 1
        end = line.find(delimiter, at)
        if end < 0:
            cells.append(line[start:])
            return cells
        cells.append(line[start:end])
        start = end + 1


def unquoted(cell):
    if len(cell) >= 2 and cell[:1] == b'"' and cell[-1:] == b'"':
        return cell[1:-1].replace(b'""', b'"')
    return cell


def european_value(cell):
    """The double nearest the European decimal text of `cell`, or None."""
    plain = unquoted(cell).replace(b".", b"").replace(b",", b".")
    return float(plain) if NUMBER.fullmatch(plain) else None


def output_value(cell):
    text = unquoted(cell)
    return float(text) if NUMBER.fullmatch(text) else None


def same_double(a, b):
    return a is not None and b is not None and a == b and \
        math.copysign(1.0, a) == math.copysign(1.0, b)


def changed_bytes(before, after):
    """The bytes inserted, deleted or replaced to make `after` out of `before`, in the
    alignment difflib finds (a replaced stretch counts its longer side)."""
    if before == after:
        return 0
    matcher = difflib.SequenceMatcher(None, before, after, autojunk=False)
    return sum(max(i2 - i1, j2 - j1) for tag, i1, i2, j1, j2 in matcher.get_opcodes()
               if tag != "equal")


def records(data):
    """(record, ending) pairs of a file's bytes; the ending is b"\\n", b"\\r\\n" or b""."""
    lines = data.split(b"\n")
    last = lines.pop()
    out = []
    for line in lines:
        if line.endswith(b"\r"):
            out.append((line[:-1], b"\r\n"))
        else:
            out.append((line, b"\n"))
    if last:
        out.append((last, b""))
    return out


class Input:
    """The input export, read once and compared with any number of outputs."""

    def __init__(self, path, amount_columns, delimiter=b";"):
        self.delimiter = delimiter
        self.records = [(split_cells(line, delimiter), end)
                        for line, end in records(Path(path).read_bytes())]
        self.names = [unquoted(cell) for cell in self.records[0][0]]
        wanted = [name.encode() for name in amount_columns]
        missing = [n.decode() for n in wanted if n not in self.names]
        if missing:
            raise ValueError(f"the input has no column {', '.join(missing)}")
        self.amounts = [self.names.index(name) for name in wanted]
        self.others = [i for i in range(len(self.names)) if i not in self.amounts]
        self.expected = [[european_value(cells[i]) if i < len(cells) else None
                          for i in self.amounts] for cells, _ in self.records[1:]]

    def compare(self, output_path):
        """{"records", "amounts_not_nearest", "changed_bytes", "changed_cells"} of an
        output against this input."""
        out = [(split_cells(line, self.delimiter), end)
               for line, end in records(Path(output_path).read_bytes())]
        if not out:
            return {"records": 0, "amounts_not_nearest": 2 * (len(self.records) - 1),
                    "changed_bytes": sum(len(c) for cells, _ in self.records for c in cells),
                    "changed_cells": sum(len(cells) for cells, _ in self.records)}
        names = [unquoted(cell) for cell in out[0][0]]
        where = {name: i for i, name in reversed(list(enumerate(names)))}
        amount_at = [where.get(self.names[i]) for i in self.amounts]
        other_at = [where.get(self.names[i]) for i in self.others]
        wrong = changed = cells_changed = 0

        # The header: each column's name as text, wherever the output has it.
        header_in, end_in = self.records[0]
        header_out, end_out = out[0]
        for cell, name in zip(header_in, self.names):
            step = changed_bytes(cell, header_out[where[name]]) if name in where else len(cell)
            changed += step
            cells_changed += step > 0
        extra = [cell for cell, name in zip(header_out, names) if name not in self.names]
        changed += sum(len(c) + 1 for c in extra)
        cells_changed += len(extra)
        changed += end_in != end_out

        for (cells, end), expected, (got, got_end) in zip(self.records[1:], self.expected,
                                                          out[1:]):
            for column, at in zip(self.others, other_at):
                before = cells[column] if column < len(cells) else b""
                after = got[at] if at is not None and at < len(got) else None
                step = len(before) if after is None else changed_bytes(before, after)
                changed += step
                cells_changed += step > 0
            for value, at in zip(expected, amount_at):
                cell = got[at] if at is not None and at < len(got) else None
                if cell is None or not same_double(value, output_value(cell)):
                    wrong += 1
            if len(got) > len(names):
                changed += sum(len(c) + 1 for c in got[len(names):])
                cells_changed += len(got) - len(names)
            changed += end != got_end

        # Records missing from the output, or added to it.
        for cells, _ in self.records[len(out):]:
            changed += sum(len(cells[i]) for i in self.others if i < len(cells)) + 1
            cells_changed += len(self.others)
            wrong += len(self.amounts)
        for cells, _ in out[len(self.records):]:
            changed += sum(len(c) for c in cells) + 1
            cells_changed += len(cells)
        return {"records": len(out) - 1, "amounts_not_nearest": wrong,
                "changed_bytes": changed, "changed_cells": cells_changed}


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__.splitlines()[2].strip())
    result = Input(sys.argv[1], sys.argv[3].split(",")).compare(sys.argv[2])
    print(result)


if __name__ == "__main__":
    main()
