#!/usr/bin/env python3
"""Reads the #include lines of src/ and prints who stands on whom.

A file belongs to the subsystem of the nearest folder above it that has its own
CMakeLists.txt (src/layout/render/boxes/X.cpp belongs to layout/render), which is
the static library it is built into. The script prints:

  - the subsystem graph: each subsystem and the subsystems its files include;
  - the circles among subsystems (strongly connected components of more than one);
  - the file-level circles: the sizes of the strongly connected components of the
    file graph (a header and its .cpp count as one node, since they stand or fall
    together), largest first, with the subsystems each one spans;
  - with --edges A B: the includes from subsystem A into subsystem B, file by file,
    which is where to look when breaking a back-edge.

Run it from anywhere: python3 scripts/include-graph.py [--edges A B] [--root DIR]
"""

import argparse
import os
import re
import sys
from collections import defaultdict

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def subsystem_of(rel_path, subsystem_dirs):
    """The longest subsystem folder that holds rel_path (a path under src/)."""
    best = None
    for d in subsystem_dirs:
        if rel_path == d or rel_path.startswith(d + "/"):
            if best is None or len(d) > len(best):
                best = d
    return best


def read_tree(src):
    subsystem_dirs = []
    files = []
    for dirpath, _, names in os.walk(src):
        rel_dir = os.path.relpath(dirpath, src)
        if rel_dir != "." and "CMakeLists.txt" in names:
            subsystem_dirs.append(rel_dir.replace(os.sep, "/"))
        for n in names:
            if n.endswith((".h", ".cpp")):
                files.append(os.path.relpath(os.path.join(dirpath, n), src).replace(os.sep, "/"))
    includes = {}
    for f in files:
        found = []
        with open(os.path.join(src, f), encoding="utf-8", errors="replace") as fh:
            for line in fh:
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = m.group(1)
                # Includes are rooted at src/; a name beside the file is tried as well.
                beside = os.path.normpath(os.path.join(os.path.dirname(f), target)).replace(os.sep, "/")
                if os.path.isfile(os.path.join(src, target)):
                    found.append(target)
                elif os.path.isfile(os.path.join(src, beside)):
                    found.append(beside)
                # Anything else is a platform layer or a library, outside this graph.
        includes[f] = found
    return sorted(subsystem_dirs), includes


def strongly_connected(nodes, edges):
    """Tarjan's algorithm without recursion; returns a list of components."""
    index = {}
    low = {}
    on_stack = set()
    stack = []
    components = []
    counter = 0
    for start in sorted(nodes):
        if start in index:
            continue
        work = [(start, iter(sorted(edges.get(start, ()))))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, it = work[-1]
            advanced = False
            for nxt in it:
                if nxt not in index:
                    index[nxt] = low[nxt] = counter
                    counter += 1
                    stack.append(nxt)
                    on_stack.add(nxt)
                    work.append((nxt, iter(sorted(edges.get(nxt, ())))))
                    advanced = True
                    break
                if nxt in on_stack:
                    low[node] = min(low[node], index[nxt])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                comp = []
                while True:
                    w = stack.pop()
                    on_stack.discard(w)
                    comp.append(w)
                    if w == node:
                        break
                components.append(sorted(comp))
    return components


def unit_of(path):
    """A header and its source file are one node of the file graph."""
    return os.path.splitext(path)[0]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."),
                        help="the project's root folder (default: the one above this script)")
    parser.add_argument("--edges", nargs=2, metavar=("FROM", "TO"),
                        help="list the includes from subsystem FROM into subsystem TO")
    args = parser.parse_args()
    src = os.path.join(os.path.abspath(args.root), "src")
    if not os.path.isdir(src):
        sys.exit(f"include-graph: no src/ folder under {args.root}")

    subsystem_dirs, includes = read_tree(src)
    owner = {f: subsystem_of(f, subsystem_dirs) for f in includes}
    loose = sorted(f for f, s in owner.items() if s is None)

    sub_edges = defaultdict(set)
    weight = defaultdict(int)
    file_edges = defaultdict(set)
    for f, targets in includes.items():
        a = owner[f]
        for t in targets:
            b = owner.get(t)
            if a and b and a != b:
                sub_edges[a].add(b)
                weight[(a, b)] += 1
            if unit_of(f) != unit_of(t):
                file_edges[unit_of(f)].add(unit_of(t))

    if args.edges:
        a, b = args.edges
        for f in sorted(includes):
            if owner[f] != a:
                continue
            for t in includes[f]:
                if owner.get(t) == b:
                    print(f"{f} -> {t}")
        return

    print("Subsystem graph (includes across subsystems, with their number):")
    for a in subsystem_dirs:
        outs = ", ".join(f"{b} ({weight[(a, b)]})" for b in sorted(sub_edges.get(a, ())))
        print(f"  {a} -> {outs if outs else '(none)'}")

    sub_sccs = [c for c in strongly_connected(subsystem_dirs, sub_edges) if len(c) > 1]
    print()
    print(f"Subsystem circles: {len(sub_sccs)}")
    for c in sorted(sub_sccs, key=len, reverse=True):
        print(f"  {len(c)}: {' '.join(c)}")

    units = {unit_of(f) for f in includes}
    file_sccs = [c for c in strongly_connected(units, file_edges) if len(c) > 1]
    file_sccs.sort(key=len, reverse=True)
    print()
    print(f"File circles: {len(file_sccs)}, files in them: {sum(len(c) for c in file_sccs)}")
    for c in file_sccs:
        spans = sorted({subsystem_of(u + '.h', subsystem_dirs) or subsystem_of(u + '.cpp', subsystem_dirs) or '?' for u in c})
        print(f"  {len(c)}: {' '.join(spans)}")

    if loose:
        print()
        print("Files in no subsystem: " + " ".join(loose))


if __name__ == "__main__":
    main()
