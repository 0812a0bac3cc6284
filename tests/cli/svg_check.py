#!/usr/bin/env python3
"""A real short run with --json and --svg: the SVG parses as XML, each of the
eight scores is in the element of its name with the JSON's value as its title
and the page's figure as its text, and the comment comes back as given."""
import json
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

CLI = sys.argv[1]
NS = "{http://www.w3.org/2000/svg}"
COMMENT = 'Tom & "Jerry" <b>ünï 日本</b> \'x\''
failures = []


def figure(score):
    """The page's figure of a score (sysinfo::ScoreFigure)."""
    if score > 100000:
        return "99999"
    if score >= 1000:
        return str(int(score))
    if score < 10:
        return f"{score:.3f}"
    if score < 100:
        return f"{score:.2f}"
    return f"{score:.1f}"


with tempfile.TemporaryDirectory() as folder, tempfile.TemporaryDirectory() as data:
    svg = os.path.join(folder, "result.svg")
    run = subprocess.run(
        [CLI, "--test", "all", "--size", "8", "--passes", "1", "--pass-ms", "100", "--json",
         "--dir", folder, "--svg", svg, "--comment", COMMENT],
        capture_output=True, text=True, timeout=120,
        # The run's history goes into a temporary folder, not the user's.
        env=dict(os.environ, XDG_DATA_HOME=data))
    if run.returncode != 0:
        sys.exit(f"vqx-cli failed: {run.stderr}")
    result = json.loads(run.stdout)
    root = ET.parse(svg).getroot()
    groups = {g.get("id"): g for g in root.iter(NS + "g")}
    for name, score in result["scores"].items():
        g = groups.get(name)
        if g is None:
            failures.append(f"no element {name}")
            continue
        title = g.find(NS + "title").text
        value = float(title.split()[0])
        if abs(value - score) > 0.0005:
            failures.append(f"{name}: {title} against the JSON's {score}")
        texts = [t.text for t in g.iter(NS + "text")]
        if texts != [figure(value)]:
            failures.append(f"{name}: shows {texts}, the page would show {figure(value)}")
        if score <= 0:
            failures.append(f"{name}: no score from a real run ({score})")
    def shown(group):
        return "".join(t.text or "" for t in groups[group].iter(NS + "text"))

    comment = shown("Comment")
    if comment != COMMENT:
        failures.append(f"comment {comment!r}")
    drive = shown("TestDrive")
    if drive != result["capacity"]:
        failures.append(f"drive {drive!r} against {result['capacity']!r}")
    if sorted(os.listdir(folder)) != ["result.svg"]:
        failures.append(f"left in the folder: {os.listdir(folder)}")

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
