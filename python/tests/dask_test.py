#!/usr/bin/python3
"""The reading on a cluster: dask.dataframe.read_csv of several bank exports, every column
as text, and morvanel.to_numeric over each partition's amount columns on a
distributed.LocalCluster of two worker processes, as docs/python.md shows it; the amounts
are those `eurox read` gives for the same files, bit for bit, in file and record order."""

import tempfile
import unittest
from pathlib import Path

import dask.dataframe as dd
import numpy as np
from distributed import Client, LocalCluster

import morvanel
from eurox_runs import TRICKY_FIELDS, run_json
from report import write_bank_export

AMOUNTS = ["Betrag", "Saldo"]


def read_amounts(partition):
    """One partition's amounts, read as the tool reads them; the rest as it stood."""
    return partition.assign(**{name: morvanel.to_numeric(partition[name]) for name in AMOUNTS})


class OnACluster(unittest.TestCase):
    def test_partitions_read_on_two_workers_give_the_tools_amounts(self):
        with tempfile.TemporaryDirectory() as folder:
            files = []
            for n in range(3):
                path = Path(folder) / f"export-{n}.csv"
                write_bank_export(path, 40_000, seed=n)
                # A few refusals and missing amounts among them.
                lines = path.read_text(encoding="utf-8").splitlines(keepends=True)
                for i, field in enumerate(TRICKY_FIELDS):
                    at = 1 + (i * 7919) % (len(lines) - 1)
                    if '"' not in lines[at] and ";" not in field:
                        cells = lines[at].split(";")
                        cells[3] = field
                        lines[at] = ";".join(cells)
                path.write_text("".join(lines), encoding="utf-8")
                files.append(path)
            expected = np.array(
                [np.nan if o["value"] is None else float(o["value"])
                 for path in files
                 for o in run_json("--csv", "--header", "--columns", ",".join(AMOUNTS),
                                   str(path))]).reshape(-1, 2)

            with LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                              dashboard_address=None) as cluster, Client(cluster) as client:
                frame = dd.read_csv([str(p) for p in files], sep=";", dtype=str,
                                    keep_default_na=False, blocksize=1_000_000)
                self.assertGreater(frame.npartitions, len(files))
                meta = frame._meta.assign(**{name: np.float64() for name in AMOUNTS})
                result = frame.map_partitions(read_amounts, meta=meta).compute()
                self.assertEqual(len(client.scheduler_info()["workers"]), 2)

        self.assertEqual(list(result.dtypes[AMOUNTS]), [np.float64, np.float64])
        got = result[AMOUNTS].to_numpy()
        self.assertEqual(got.shape, expected.shape)
        self.assertTrue(np.isnan(got).any())
        np.testing.assert_array_equal(got.view(np.uint64), expected.view(np.uint64))


if __name__ == "__main__":
    unittest.main()
