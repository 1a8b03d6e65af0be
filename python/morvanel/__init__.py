"""European-style numbers (``1.234,56``, ``€12,50``, ``(99,95)``, ``1.234,56-``) read into
float64 by the morvanel module, through the same simulated host and field stage as
``eurox read``: the same readings, the same values bit for bit, the same refusals.

    >>> import morvanel
    >>> morvanel.to_numeric(["1.234,56", "€12,50", "(99,95)", "370.00", ""])
    array([1234.56,   12.5 ,  -99.95,     nan,     nan])

``to_numeric`` reads a list, tuple, NumPy array or pandas Series of texts; ``read_csv``
reads a CSV file into a pandas DataFrame with the tool's CSV stages. Both take the tool's
options under its names (``--input-encoding`` is ``input_encoding=``), and read large
inputs on every core, each thread with a host and a copy of the module of its own.

The module is ``module=``, else ``$EUROX_MODULE``, else ``lib/morvanel.so`` in this
package's folder (where the build puts it), else the morvanel Debian package's, which
python3-morvanel depends on: ``/usr/lib/morvanel/morvanel.so``, found from this package's
``/usr/lib/python3/dist-packages/morvanel/`` as ``../../../morvanel/morvanel.so``.
"""

import os
import re
import tempfile
import warnings

import numpy as np

from . import _morvanel
from ._morvanel import InputError, ModuleError, OptionError

__all__ = ["to_numeric", "read_csv", "OptionError", "InputError", "ModuleError", "READINGS"]

# The tool's readings: checked (its default), lenient (--lenient), strict (--strict).
READINGS = ("checked", "lenient", "strict")
NOTATIONS = ("european", "dot")
_ERRORS = {"coerce": 0, "raise": 1, "report": 2}

# The tool's options that both functions take, and those of read_csv alone.
_FIELD_OPTIONS = {"width", "decimals", "check_limits", "encoding", "input_encoding", "option",
                  "module", "cut_long_fields", "jobs"}
_CSV_OPTIONS = {"delimiter", "header", "header_search", "sign_column", "binary"}


def _module_path(module):
    if module is not None:
        return os.fspath(module)
    chosen = os.environ.get("EUROX_MODULE")
    if chosen:
        return chosen
    package = os.path.dirname(os.path.abspath(__file__))
    copy = os.path.join(package, "lib", "morvanel.so")
    if os.path.exists(copy):
        return copy
    # Installed: lib/python3/dist-packages/morvanel/ beside lib/morvanel/, wherever the
    # packages were unpacked.
    return os.path.normpath(os.path.join(package, "..", "..", "..", "morvanel", "morvanel.so"))


def _texts(name, value):
    """A text or an iterable of texts, as a list of str."""
    if isinstance(value, str):
        return [value]
    texts = list(value)
    for text in texts:
        if not isinstance(text, str):
            raise TypeError(f"{name}= wants texts, not {text!r}")
    return texts


def _host_options(option):
    """option= as the tool's --option NAME=VALUE: a mapping, a text or texts."""
    if option is None:
        return None
    if hasattr(option, "items"):
        return [f"{name}={value}" for name, value in option.items()]
    return _texts("option", option)


def _options(function, allowed, reading, notation, currency, na, options):
    unknown = sorted(set(options) - allowed)
    if unknown:
        raise TypeError(f"{function}() got an unexpected keyword argument {unknown[0]!r}")
    if reading not in READINGS:
        raise ValueError(f"reading={reading!r}: one of {', '.join(map(repr, READINGS))}")
    if notation not in NOTATIONS:
        raise ValueError(f"notation={notation!r}: one of {', '.join(map(repr, NOTATIONS))}")
    chosen = dict(options)
    chosen["reading"] = reading
    chosen["notation"] = notation
    # As the tool's --currency: codes, one or several; the euro sign and EUR
    # are read without one.
    chosen["currency"] = None if currency is None else _texts("currency", currency)
    chosen["na"] = _texts("na", na)
    chosen["option"] = _host_options(chosen.get("option"))
    chosen["module"] = _module_path(chosen.get("module"))
    # The ranges the tool's command line takes.
    for name, low, high in (("width", -2**31, 2**31 - 1), ("decimals", -2**31, 2**31 - 1),
                            ("jobs", 1, 1024), ("header_search", 1, 1_000_000)):
        value = chosen.get(name)
        if value is None:
            continue
        if isinstance(value, bool) or not isinstance(value, (int, np.integer)):
            raise TypeError(f"{name}= wants a whole number, not {value!r}")
        if not low <= value <= high:
            raise ValueError(f"{name}={value}: from {low} to {high}")
        chosen[name] = int(value)
    if chosen.get("jobs", 0) > _morvanel.MOST_JOBS:
        warnings.warn(f"morvanel: jobs={chosen['jobs']}: reading on {_morvanel.MOST_JOBS} "
                      "threads, the most that each have a host of their own", RuntimeWarning,
                      stacklevel=3)
        chosen["jobs"] = _morvanel.MOST_JOBS
    for name in ("encoding", "input_encoding", "delimiter", "sign_column"):
        if chosen.get(name) is not None and not isinstance(chosen[name], str):
            raise TypeError(f"{name}= wants a text, not {chosen[name]!r}")
    return chosen


_TOOL_OPTION = re.compile(r"--([a-z][a-z-]*)")


def _python_option(match):
    name = match.group(1)
    if name in ("lenient", "strict"):
        return f"reading='{name}'"
    if name == "csv":
        return "read_csv"
    if name == "binary":
        return "binary=True"
    return name.replace("-", "_")


def _call(function, *arguments):
    """Calls into the extension, its complaints named by this package's option names."""
    try:
        return function(*arguments)
    except (OptionError, InputError) as error:
        raise type(error)(_TOOL_OPTION.sub(_python_option, str(error))) from None


def _warn_shared(why):
    if why:
        warnings.warn(f"morvanel: threads read through one shared host, more slowly: {why}",
                      RuntimeWarning, stacklevel=3)


def _status_text(status):
    return None if status is None else f"0x{status:08X}"


def _is_series(values):
    return type(values).__module__.split(".")[0] == "pandas" and hasattr(values, "index") \
        and getattr(values, "ndim", 0) == 1 and not hasattr(values, "levels")


def _cells(values):
    """What the extension reads: a list, tuple or one-dimensional contiguous array."""
    if isinstance(values, (list, tuple)):
        return values
    if isinstance(values, np.ndarray):
        if values.ndim != 1:
            raise TypeError(f"to_numeric reads one dimension, not an array of shape "
                            f"{values.shape}")
        if values.dtype.kind not in "OUS":
            values = values.astype(object)
        return np.ascontiguousarray(values)
    if type(values).__module__.split(".")[0] == "pandas":
        if getattr(values, "ndim", 1) != 1:
            raise TypeError(f"to_numeric reads one column, not a {type(values).__name__}")
        # Missing cells (None, NaN, pd.NA) are None; str stays str.
        if values.dtype == object:
            return values.to_numpy()
        return values.to_numpy(dtype=object, na_value=None)
    return list(values)


def to_numeric(values, *, reading="checked", notation="european", currency=None, na=(),
               errors="coerce", **options):
    """Reads each text of ``values`` as the tool reads a field: a float64 array of as many
    values (a Series for a Series, with its index and name), NaN for a missing value (an
    empty text, a placeholder named in ``na``, None, NaN, pd.NA) and for a refused text.

    reading   'checked' (the tool's default: a text the module would misread, such as
              '370.00' or '31.12.2024', is refused; '1.234,56-', '12,50 EUR' and no-break
              spaces between digit groups are read as meant), 'lenient' (the module's reading
              as it stands) or 'strict' (plain European numbers only)
    na        texts that stand for no value ('-', 'n/a'): missing, not refused
    errors    'coerce': a refused text is NaN; 'raise': ValueError at the first refused text,
              with its position and reason; 'report': (values, report), the report a
              DataFrame of the refused texts: position (and index for a Series), raw,
              status (as --json writes it, None for a refusal of the checks) and reason
    notation  'european' ('1.234,56') or 'dot' ('1,234.56', "1'234.56"), as --notation
    currency  None (the euro sign and EUR), or an ISO 4217 code or codes ('SEK',
              ['CHF', 'EUR']) whose signs are taken off as --currency takes them

    The tool's other options under their names: width, decimals, check_limits, encoding
    (the host's), input_encoding (of bytes cells; str cells are text already), option
    (a mapping or 'NAME=VALUE' texts), module, cut_long_fields, jobs (threads; default
    every core, at most 15).
    """
    if errors not in _ERRORS:
        raise ValueError(f"errors={errors!r}: one of 'coerce', 'raise', 'report'")
    chosen = _options("to_numeric", _FIELD_OPTIONS, reading, notation, currency, na, options)
    series = _is_series(values)
    read, refusals, why = _call(_morvanel.read_texts, _cells(values), chosen, _ERRORS[errors])
    _warn_shared(why)
    cells = values if series or isinstance(values, (list, tuple, np.ndarray)) else None
    if errors == "raise" and refusals:
        position, status, reason = refusals[0]
        where = f"position {position}"
        if series:
            where += f" (index {values.index[position]!r})"
        shown = "" if cells is None else f" {_cell(cells, series, position)!r}"
        code = "" if status is None else f" (status {_status_text(status)})"
        raise ValueError(f"{where}:{shown} refused: {reason}{code}")
    if series:
        import pandas as pd
        read = pd.Series(read, index=values.index, name=values.name)
    if errors != "report":
        return read
    return read, _report(values, cells, series, refusals)


def _cell(cells, series, position):
    return cells.iloc[position] if series else cells[position]


def _report(values, cells, series, refusals):
    import pandas as pd
    columns = {"position": np.array([r[0] for r in refusals], dtype=np.int64)}
    if series:
        columns["index"] = values.index[columns["position"]]
    columns["raw"] = [None if cells is None else _cell(cells, series, r[0]) for r in refusals]
    columns["status"] = [_status_text(r[1]) for r in refusals]
    columns["reason"] = [r[2] for r in refusals]
    return pd.DataFrame(columns)


def _open_input(path_or_file, chosen):
    """A descriptor of the input, which the caller closes, and its name for messages."""
    if isinstance(path_or_file, (str, bytes, os.PathLike)):
        name = os.fsdecode(path_or_file)
        try:
            return os.open(path_or_file, os.O_RDONLY | getattr(os, "O_CLOEXEC", 0)), name
        except OSError as error:
            raise OSError(error.errno, f"{name}: {error.strerror}") from None
    if not hasattr(path_or_file, "read"):
        raise TypeError("read_csv reads a path or a file object")
    name = str(getattr(path_or_file, "name", "<file>"))
    content = path_or_file.read()
    if isinstance(content, str):
        # Text already: its bytes are UTF-8 here, whatever the file was.
        content = content.encode("utf-8", "surrogateescape")
        chosen["input_encoding"] = "UTF-8"
    spool = tempfile.TemporaryFile()
    try:
        spool.write(content)
        spool.flush()
        # The copy of the descriptor shares its offset: read from the start.
        spool.seek(0)
        return os.dup(spool.fileno()), name
    finally:
        spool.close()


def _column_texts(columns):
    if columns is None:
        raise ValueError("read_csv needs columns=: the columns to read as numbers, by header "
                         "name or number from 1, ranges such as '4-' (finding them by their "
                         "cells is still to come)")
    if isinstance(columns, (str, int)):
        columns = [columns]
    texts = []
    for column in columns:
        if isinstance(column, bool) or not isinstance(column, (str, int)):
            raise TypeError(f"columns= wants header names and numbers from 1, not {column!r}")
        texts.append(str(column))
    return texts


def read_csv(path_or_file, *, columns=None, header=True, reading="checked",
             notation="european", currency=None, na=(), errors="coerce", **options):
    """Reads a CSV file (a path, or a file object) into a pandas DataFrame with the tool's
    CSV stages, as ``eurox read --csv`` reads it: gzip and zstd, byte order marks and UTF-16
    (input_encoding= otherwise, default UTF-8), the delimiter found (or delimiter=), the
    header found as the first record that holds every named column (header_search=
    records looked through, 100) with the lines above it left out, quoted cells as RFC 4180.

    columns   the columns read as float64: header names, numbers from 1 and ranges
              ('4-19', '4-' to the last), as --columns; every other column stays the text
              it held, as str (no type guessing: '0201' stays '0201'; a cell a record lacks
              is None)
    header    True: the frame's columns are named by the header's cells (a record with more
              cells than the header adds columns named by their number); False: no header,
              the columns named by their numbers from 1
    reading, na, errors, notation, currency   as to_numeric; a report's rows give the row,
              column, line, raw text, status and reason; a record with another count of
              cells than the header (empty cells at the end aside) is not read, its chosen
              cells refused, as the tool keeps it

    Also sign_column ('Soll/Haben=S': the amounts of a record marked S negated), binary,
    and to_numeric's options (width, decimals, encoding, option, module, jobs, ...). A
    quote the input ends inside of raises InputError: the input after it cannot be read.
    """
    if errors not in _ERRORS:
        raise ValueError(f"errors={errors!r}: one of 'coerce', 'raise', 'report'")
    import pandas as pd
    options = dict(options, header=bool(header), columns=_column_texts(columns))
    chosen = _options("read_csv", _FIELD_OPTIONS | _CSV_OPTIONS | {"header", "columns"},
                      reading, notation, currency, na, options)
    fd, name = _open_input(path_or_file, chosen)
    try:
        frame = _call(_morvanel.read_csv, fd, name, chosen)
    finally:
        os.close(fd)
    _warn_shared(frame["why_no_own_hosts"])
    if frame["unclosed_quote_line"] is not None:
        raise InputError(f"{name}: quote opened on line {frame['unclosed_quote_line']} is not "
                         "closed before the end of the input; the input after it cannot be "
                         "read")
    names = list(frame["names"])
    width = len(frame["columns"])
    labels = names + list(range(len(names) + 1, width + 1))
    data = pd.DataFrame(dict(enumerate(frame["columns"])), index=pd.RangeIndex(frame["rows"]))
    data.columns = labels[:width]
    refusals = frame["refusals"]
    if errors == "raise" and refusals:
        row, column, line, status, reason, raw = refusals[0]
        code = "" if status is None else f" (status {_status_text(status)})"
        raise ValueError(f"{name}:{line}: column {labels[column]!r}, row {row}: {raw!r} "
                         f"refused: {reason}{code}")
    if errors != "report":
        return data
    report = pd.DataFrame({
        "row": np.array([r[0] for r in refusals], dtype=np.int64),
        "column": [labels[r[1]] for r in refusals],
        "line": np.array([r[2] for r in refusals], dtype=np.int64),
        "raw": [r[5] for r in refusals],
        "status": [_status_text(r[3]) for r in refusals],
        "reason": [r[4] for r in refusals],
    })
    return data, report
