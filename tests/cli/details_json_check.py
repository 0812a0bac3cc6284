#!/usr/bin/env python3
"""A real short run of every test on both queued backends: the JSON's latency
percentiles are in order, and each result's timeline adds up to what its
passes moved (the best pass's slices give its score); the table's p99 and
the percentiles after the report (--report --details)."""
import datetime
import json
import os
import socket
import subprocess
import sys
import tempfile

CLI = sys.argv[1]
PASSES = 2
BLOCK = {"SequentialRead": 1 << 20, "SequentialWrite": 1 << 20,
         "RandomRead512KB": 512 << 10, "RandomWrite512KB": 512 << 10}
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


for backend in ("uring", "threads"):
    with tempfile.TemporaryDirectory() as folder:
        # The runs' history goes into the run's own temporary folder.
        env = dict(os.environ, VQX_ASYNC=backend, XDG_DATA_HOME=os.path.join(folder, "data"))
        run = subprocess.run(
            [CLI, "--test", "all", "--size", "16", "--passes", str(PASSES), "--pass-ms", "300",
             "--json", "--dir", folder], env=env, capture_output=True, text=True, timeout=120)
        if run.returncode != 0:
            sys.exit(f"vqx-cli failed ({backend}): {run.stderr}")
        result = json.loads(run.stdout)
        # The backend the queued test really used, forced here; who ran it and when.
        check(result.get("backend") == {"uring": "io_uring"}.get(backend, backend),
              f"{backend}: backend {result.get('backend')}")
        check(result.get("host") == socket.gethostname(), f"host {result.get('host')}")
        started = datetime.datetime.strptime(result.get("started_at", ""), "%Y-%m-%dT%H:%M:%SZ")
        age = datetime.datetime.utcnow() - started
        check(datetime.timedelta(0) <= age < datetime.timedelta(minutes=2), f"started_at {started}")
        check(result.get("version") == "3.0", f"version {result.get('version')}")
        details = result["details"]
        for name, score in result["scores"].items():
            where = f"{backend} {name}"
            d = details.get(name)
            check(d is not None, f"{where}: no details")
            if d is None:
                continue
            lat = d.get("latency_ns")
            if "4KB" in name:
                check(lat is not None, f"{where}: no latency")
                if lat:
                    order = [lat[k] for k in ("min", "p50", "p90", "p99", "p99.9", "max")]
                    check(order == sorted(order) and order[0] > 0, f"{where}: {lat}")
                    check(lat["min"] <= lat["mean"] <= lat["max"], f"{where}: mean {lat}")
            else:
                check(lat is None, f"{where}: latency for a large block")
            slices = d["timeline"]
            passes = sorted({s["pass"] for s in slices})
            check(passes == list(range(PASSES + 1)), f"{where}: passes {passes}")
            for s in slices:
                # Each rate over its slice's own length; no slice too short
                # to mean anything but a pass's only one.
                if s["us"] > 0:
                    check(abs(s["mbps"] - s["bytes"] / s["us"]) < 0.01, f"{where}: {s}")
                check(abs(s["ms"] - s["us"] / 1000) <= 1, f"{where}: ms and us: {s}")
                alone = sum(1 for o in slices if o["pass"] == s["pass"]) == 1
                check(s["us"] >= 50000 or alone, f"{where}: a short slice {s}")
            block = BLOCK.get(name, 4096)
            best = [s for s in slices if s["pass"] == d["best_pass"]]
            moved = sum(s["bytes"] for s in best)
            ms = sum(s["us"] for s in best) / 1000
            check(moved > 0 and moved % block == 0, f"{where}: {moved} bytes")
            # The score's own time runs from the timer's start to the close,
            # read a few microseconds apart from the slices' ends.
            if ms > 0:
                rate = moved / ms / 1000
                check(abs(rate - score) <= 0.03 * score, f"{where}: slices {rate} vs {score}")
            times = [s["t_ms"] for s in slices]
            check(times == sorted(times), f"{where}: times out of order")

        table = subprocess.run(
            [CLI, "--test", "4k", "--size", "8", "--passes", "1", "--pass-ms", "200",
             "--dir", folder], env=env, capture_output=True, text=True, timeout=60)
        row = [l for l in table.stdout.splitlines() if l.startswith("Random 4KB QD1")]
        check(table.returncode == 0 and row and len(row[0].split()) >= 9 and
              all(float(x) > 0 for x in row[0].split()[-2:]), f"{backend} table: {table.stdout}")

        report = subprocess.run(
            [CLI, "--test", "4kqd32", "--size", "8", "--passes", "1", "--pass-ms", "200",
             "--report", "--details", "--dir", folder], env=env, capture_output=True, text=True,
            timeout=60)
        lines = report.stdout.splitlines()
        head = [i for i, l in enumerate(lines) if l.startswith("Latency of the 4 KB requests")]
        check(report.returncode == 0 and len(head) == 1, f"{backend} report: {report.stdout}")
        if head:
            rows = lines[head[0] + 2:]
            check([r.split()[3] for r in rows] == ["Read", "Write"], f"{backend} rows: {rows}")
            for r in rows:
                figures = [float(x) for x in r.split()[4:]]
                check(figures[:6] == sorted(figures[:6]) and figures[0] > 0, f"{backend}: {r}")
            # The report itself stays as it is: its 19 lines come first.
            check(head[0] >= 19 and lines[head[0] - 1] == "", f"{backend} report: {lines[:22]}")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("details of both backends as expected")
