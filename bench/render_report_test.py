#!/usr/bin/env python3
"""The renderer replaces the generated blocks of docs/performance.md and nothing else, fills
every one of them from a run (a table row for each measured CSV and growth row), writes both
charts, and refuses a file that lacks a block's markers.

    python3 bench/render_report_test.py   (CTest: bench.render_report)
"""

import json
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent
RUN = HERE / "testdata" / "quick_run.json"
BLOCK = re.compile(r"^<!-- report:(\w+) -->\n(.*?)^<!-- /report:\1 -->$", re.DOTALL | re.MULTILINE)


def hand_written(text):
    return BLOCK.sub(lambda m: f"<!-- block {m.group(1)} -->", text)


def render(markdown):
    return subprocess.run([sys.executable, str(HERE / "render_report.py"), str(RUN),
                           "--output", str(markdown)], capture_output=True, text=True)


def main():
    sys.path.insert(0, str(HERE))
    import render_report
    failures = []
    with tempfile.TemporaryDirectory() as temp:
        markdown = Path(temp) / "performance.md"
        shutil.copy(ROOT / "docs" / "performance.md", markdown)
        before = markdown.read_text()
        done = render(markdown)
        after = markdown.read_text()
        if done.returncode != 0:
            failures.append(f"render failed: {done.stderr}")
        if hand_written(after) != hand_written(before):
            failures.append("text outside the blocks changed")
        blocks = dict(BLOCK.findall(after))
        if set(blocks) != set(render_report.BLOCKS):
            failures.append(f"blocks {sorted(blocks)} against {sorted(render_report.BLOCKS)}")
        for name, body in blocks.items():
            if not body.strip() or "Not measured" in body:
                failures.append(f"block {name} not filled from the run")
        goals = render_report.goals_of(render_report.from_json(json.loads(RUN.read_text())))
        verdicts = re.findall(r"^\| .* \| (met|\*\*missed\*\*)", blocks.get("goals", ""),
                              re.MULTILINE)
        if len(verdicts) != len(goals) or len(goals) < 16:
            failures.append(f"{len(verdicts)} goal rows with a verdict for {len(goals)} goals")
        run = render_report.from_json(json.loads(RUN.read_text()))
        for name, part in (("csv", "csv"), ("growth", "growth")):
            rows = re.findall(r"^\| .*\d \|$", blocks.get(name, ""), re.MULTILINE)
            if len(rows) != len(run[part]["rows"]):
                failures.append(f"{len(rows)} table rows in block {name} for "
                                f"{len(run[part]['rows'])} measured rows")
        for chart in (markdown.with_suffix(".svg"), render_report.growth_chart_path(markdown)):
            if not chart.exists() or not chart.read_text().startswith("<svg"):
                failures.append(f"no chart {chart.name}")

        markdown.write_text(before.replace("<!-- /report:jobs -->\n", ""))
        refused = render(markdown)
        if refused.returncode == 0 or "jobs" not in refused.stderr:
            failures.append("a missing marker was not refused by name")
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
