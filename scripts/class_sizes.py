#!/usr/bin/env python3
"""Sizes of the program's classes, header plus sources.

A unit is a header and the sources of what it declares: foo.cpp and foo_*.cpp (named alike), and
any other source whose out-of-line definitions are mostly of a class that header declares, so a
class split over files of other names is still measured whole. Tests and benchmarks are programs of
cases, not classes, and are not measured.

  class_sizes.py                 lists the largest units
  class_sizes.py --max N         also fails on a unit over N lines that ALLOWED does not name
"""
import argparse
import collections
import os
import re
import subprocess
import sys

ROOTS = ["platform", "ui", "themes", "tools"]

# Units that may stay over the limit for now, each with the lines it may not grow past and why
# ("path/stem": (ceiling, "reason")). None now: every class is under the limit.
ALLOWED = {}

CLASS = re.compile(r"^\s*(?:class|struct)\s+(?:\w+_EXPORT\s+)?(\w+)\b(?:\s+final)?\s*(?::[^;{]*)?\{?\s*$", re.M)
DEFINITION = re.compile(r"^(?:[A-Za-z_][^;{}\n]*?[\s*&])?(\w+)::(?:~?\w+|operator\s*[^\s(]+)\s*\(", re.M)


def tracked(top):
    listed = subprocess.run(
        ["git", "ls-files", "--cached", "--others", "--exclude-standard", "--"]
        + [f"{root}/*.{ext}" for root in ROOTS for ext in ("h", "cpp")],
        cwd=top, check=True, capture_output=True, text=True).stdout.split()
    files = sorted({f for f in listed if os.path.exists(os.path.join(top, f))})
    if not files:
        sys.exit("class_sizes: no sources found")
    return files


def named_unit(path, headers):
    """The header a source is named after: its own .h, or the longest header prefix (foo_part.cpp)."""
    stem = path[:-4]
    while True:
        if stem + ".h" in headers:
            return stem + ".h"
        if "_" not in os.path.basename(stem):
            return None
        stem = stem.rsplit("_", 1)[0]


def declared_in(name, source, declarations):
    """The header declaring class `name` nearest to `source` (same folder first)."""
    candidates = declarations.get(name, [])
    if len(candidates) <= 1:
        return candidates[0] if candidates else None
    folder = os.path.dirname(source).split("/")

    def shared(header):
        parts = os.path.dirname(header).split("/")
        n = 0
        while n < min(len(parts), len(folder)) and parts[n] == folder[n]:
            n += 1
        return n

    best = max(shared(h) for h in candidates)
    nearest = [h for h in candidates if shared(h) == best]
    return nearest[0] if len(nearest) == 1 else None


def units(top):
    files = tracked(top)
    text = {}
    for f in files:
        with open(os.path.join(top, f), encoding="utf-8", errors="replace") as handle:
            text[f] = handle.read()
    headers = {f for f in files if f.endswith(".h")}
    declarations = collections.defaultdict(list)
    classes = collections.defaultdict(list)
    for h in sorted(headers):
        for name in CLASS.findall(text[h]):
            if h not in declarations[name]:
                declarations[name].append(h)
            if name not in classes[h]:
                classes[h].append(name)
    members = collections.defaultdict(list)
    for f in files:
        if f.endswith(".h"):
            members[f].append(f)
            continue
        named = named_unit(f, headers)
        defined = collections.Counter()
        for name in DEFINITION.findall(text[f]):
            header = declared_in(name, f, declarations)
            if header:
                defined[header] += 1
        unit = named
        if defined:
            header, count = defined.most_common(1)[0]
            if named is None or (header != named and count > defined.get(named, 0)):
                unit = header
        members[unit or f].append(f)
    sizes = []
    for unit, parts in members.items():
        lines = sum(text[p].count("\n") for p in parts)
        sizes.append((lines, unit, classes.get(unit, []), parts))
    return sorted(sizes, key=lambda s: (-s[0], s[1]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--max", type=int, help="fail on a unit of more lines than this")
    parser.add_argument("--list", type=int, default=10, help="how many of the largest units to print")
    parser.add_argument("--top", default=os.path.join(os.path.dirname(__file__), ".."))
    args = parser.parse_args()
    sizes = units(os.path.abspath(args.top))
    for lines, unit, names, parts in sizes[:args.list]:
        print(f"{lines:6d}  {unit[:-2] if unit.endswith('.h') else unit}  ({', '.join(names) or '-'};"
              f" {len(parts)} files)")
    if args.max is None:
        return 0
    status = 0
    for lines, unit, names, parts in sizes:
        stem = unit[:-2] if unit.endswith(".h") else unit
        allowed = ALLOWED.get(stem)
        if lines > args.max and (allowed is None or lines > allowed[0]):
            print(f"class_sizes: {stem} ({', '.join(names) or '-'}) has {lines} lines, more than "
                  f"{allowed[0] if allowed else args.max}: {' '.join(parts)}", file=sys.stderr)
            status = 1
    for stem, (ceiling, reason) in ALLOWED.items():
        if not any((u[:-2] if u.endswith(".h") else u) == stem and lines > args.max
                   for lines, u, _, _ in sizes):
            print(f"class_sizes: {stem} is allowed over {args.max} lines but is not; take it off ALLOWED",
                  file=sys.stderr)
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
