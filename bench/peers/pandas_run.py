"""pandas on the bank export: read_csv with the European marks, to_csv back.

python3 pandas_run.py INPUT OUTPUT; prints {"seconds": ...}, read and write alone."""
import json
import sys
import time

import pandas

started = time.perf_counter()
frame = pandas.read_csv(sys.argv[1], sep=";", decimal=",", thousands=".", dtype={
    "Buchungstag": str, "Valuta": str, "Verwendungszweck": str})
frame.to_csv(sys.argv[2], sep=";", index=False)
print(json.dumps({"seconds": time.perf_counter() - started}))
