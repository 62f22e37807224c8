#!/usr/bin/env python3
"""Include cycles between the program's units.

A unit is a header and its sources (foo.h, foo.cpp, foo_*.cpp sharing the class), named by the
header. An include line joins the including unit to the included one; a strongly connected
component of more than one unit is a cycle. The layers' include roots make every cycle one layer's.

  include_cycles.py                 lists every cycle, largest first
  include_cycles.py --max N         also fails when a cycle has more than N units
"""
import argparse
import os
import re
import sys

ROOTS = ["ui/pc", "platform"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def sources(top):
    for root in ROOTS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(top, root)):
            dirnames[:] = [d for d in dirnames if d not in ("build", ".git")]
            for name in filenames:
                if name.endswith((".h", ".cpp")):
                    yield os.path.relpath(os.path.join(dirpath, name), top)


def unit_of(path, headers):
    """The header a file belongs to: itself, its .h, or the longest header prefix (foo_part.cpp)."""
    if path.endswith(".h"):
        return path
    stem = path[:-4]
    while True:
        if stem + ".h" in headers:
            return stem + ".h"
        if "_" not in os.path.basename(stem):
            return None
        stem = stem.rsplit("_", 1)[0]


def resolve(include, including, headers, by_suffix):
    local = os.path.normpath(os.path.join(os.path.dirname(including), include))
    if local in headers:
        return local
    for root in ROOTS:
        candidate = os.path.normpath(os.path.join(root, include))
        if candidate in headers:
            return candidate
    matches = by_suffix.get(include, [])
    return matches[0] if len(matches) == 1 else None


def graph(top):
    files = list(sources(top))
    headers = {f for f in files if f.endswith(".h")}
    by_suffix = {}
    for h in headers:
        parts = h.split("/")
        for i in range(len(parts)):
            by_suffix.setdefault("/".join(parts[i:]), []).append(h)
    edges = {h: set() for h in headers}
    for f in files:
        unit = unit_of(f, headers)
        if unit is None:
            continue
        with open(os.path.join(top, f), encoding="utf-8", errors="replace") as handle:
            for include in INCLUDE.findall(handle.read()):
                target = resolve(include, f, headers, by_suffix)
                if target and target != unit:
                    edges[unit].add(target)
    return edges


def components(edges):
    index, low, on_stack, stack, result = {}, {}, set(), [], []
    counter = [0]
    for start in sorted(edges):
        if start in index:
            continue
        work = [(start, iter(sorted(edges[start])))]
        index[start] = low[start] = counter[0]
        counter[0] += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter[0]
                    counter[0] += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(edges[child]))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.append(member)
                    if member == node:
                        break
                if len(group) > 1:
                    result.append(sorted(group))
    return sorted(result, key=len, reverse=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--max", type=int, help="fail on a cycle of more units than this")
    parser.add_argument("--top", default=os.path.join(os.path.dirname(__file__), ".."))
    args = parser.parse_args()
    cycles = components(graph(os.path.abspath(args.top)))
    for group in cycles:
        print(f"{len(group)} units: " + " ".join(g[:-2] for g in group))
    if not cycles:
        print("no include cycles")
    if args.max is not None and cycles and len(cycles[0]) > args.max:
        print(f"include_cycles: a cycle of {len(cycles[0])} units, more than {args.max}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
