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
    which is where to look when breaking a back-edge;
  - with --check: every include and every CMake link (ov_subsystem's PUBLIC, PRIVATE
    and DEPS lists) that runs upward against the order of the libraries, grouped by
    edge, every circle of subsystems, every platform/ file that includes src/, and
    every file or library of the program (src/, platform/) that includes or links the
    test aids of platform/testing, and every test binary of a library outside the
    circles (tests/<its folder>) that links a library above it or the whole system;
    it exits 1 when there is any. The order is the picture at the top of
    docs/architecture.md, its rows from the top library down, read from there.
    --baseline FILE names offences still allowed, one "file: include" a line (a link
    is "src/<folder>/CMakeLists.txt: links <library>"); then only offences not in it
    fail, and entries no longer offending are listed, for --prune-baseline to drop.

Run it from anywhere:
  python3 scripts/include-graph.py [--edges A B] [--root DIR]
  python3 scripts/include-graph.py --check [--baseline FILE [--prune-baseline]]
"""

import argparse
import os
import re
import sys
from collections import defaultdict

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
# A row of the order's picture: the library's name, then its folder under src/.
ORDER_ROW = re.compile(r"^\s*([A-Za-z0-9_]+)\s+src/([A-Za-z0-9_/]+?)/?(\s|$)")
ORDER_START = "<!-- the order of the libraries"
SUBSYSTEM_CALL = re.compile(r"\bov_subsystem\(([^)]*)\)", re.S)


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


def read_order(root):
    """The libraries from the bottom up, as (library, folder) pairs, from the picture at
    the top of docs/architecture.md: the fenced block after the marker line, a row per
    library from the top one down."""
    path = os.path.join(root, "docs", "architecture.md")
    rows = []
    with open(path, encoding="utf-8") as fh:
        lines = fh.read().splitlines()
    try:
        start = next(i for i, line in enumerate(lines) if line.startswith(ORDER_START))
        fence = next(i for i in range(start + 1, len(lines)) if lines[i].startswith("```"))
    except StopIteration:
        sys.exit(f"include-graph: no picture of the order ({ORDER_START} ...) in {path}")
    for line in lines[fence + 1:]:
        if line.startswith("```"):
            break
        m = ORDER_ROW.match(line)
        if m:
            rows.append((m.group(1), m.group(2)))
    if not rows:
        sys.exit(f"include-graph: the picture of the order in {path} names no library")
    rows.reverse()
    return rows


def read_links(src, subsystem_dirs):
    """Each subsystem folder's library name and the names it links, from its CMakeLists.txt."""
    links = {}
    for d in subsystem_dirs:
        with open(os.path.join(src, d, "CMakeLists.txt"), encoding="utf-8") as fh:
            text = re.sub(r"#.*", "", fh.read())
        m = SUBSYSTEM_CALL.search(text)
        if not m:
            continue
        words = m.group(1).split()
        links[d] = (words[0], [w for w in words[1:] if w not in ("PUBLIC", "PRIVATE", "DEPS")])
    return links


def platform_includes_of_src(root, src):
    """(platform file, include) for every platform/ include that names a file of src/."""
    platform = os.path.join(root, "platform")
    found = []
    for dirpath, _, names in os.walk(platform):
        for n in sorted(names):
            if not n.endswith((".h", ".cpp")):
                continue
            path = os.path.join(dirpath, n)
            with open(path, encoding="utf-8", errors="replace") as fh:
                for line in fh:
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = m.group(1)
                    beside = os.path.join(dirpath, target)
                    if (os.path.isfile(os.path.join(src, target)) and not os.path.isfile(beside)
                            and not os.path.isfile(os.path.join(platform, target))):
                        found.append((os.path.relpath(path, root).replace(os.sep, "/"), target))
    return found


def test_aids_in_production(root):
    """Where the program's own code (src/, and platform/ outside its test aids) includes or
    links platform/testing, which only tests and tools may: (place, what) pairs."""
    found = []
    library = re.compile(r"\b(?:ov_subsystem|ov_library)\(([^)]*)\)", re.S)
    for top in ("src", "platform"):
        for dirpath, _, names in os.walk(os.path.join(root, top)):
            rel_dir = os.path.relpath(dirpath, root).replace(os.sep, "/")
            if rel_dir == "platform/testing" or rel_dir.startswith("platform/testing/"):
                continue
            for n in sorted(names):
                path = os.path.join(dirpath, n)
                rel = f"{rel_dir}/{n}"
                if n == "CMakeLists.txt":
                    with open(path, encoding="utf-8") as fh:
                        text = re.sub(r"#.*", "", fh.read())
                    for m in library.finditer(text):
                        if "testing" in m.group(1).split()[1:]:
                            found.append((rel, "links testing"))
                elif n.endswith((".h", ".cpp")):
                    with open(path, encoding="utf-8", errors="replace") as fh:
                        for line in fh:
                            m = INCLUDE.match(line)
                            if m and m.group(1).startswith("testing/"):
                                found.append((rel, m.group(1)))
    return found


# Test libraries that stand on the whole system, as the top library does.
WHOLE_SYSTEM = {"orvel_system", "app_fixture", "docwindow_fixture", "entry_fixture"}
TEST_CALL = re.compile(r"\bov_test\(([^)]*)\)", re.S)
TEST_KEYWORDS = {"SOURCES", "DEPS", "SHARDS", "ALONE"}


def test_links(root, folder):
    """(test binary, library) for each library an ov_test of tests/<folder>/CMakeLists.txt links."""
    path = os.path.join(root, "tests", folder, "CMakeLists.txt")
    if not os.path.isfile(path):
        return []
    with open(path, encoding="utf-8") as fh:
        text = re.sub(r"#.*", "", fh.read())
    found = []
    for m in TEST_CALL.finditer(text):
        words = m.group(1).split()
        part = None
        for w in words[1:]:
            if w in TEST_KEYWORDS:
                part = w
            elif part == "DEPS":
                found.append((words[0], w))
    return found


def check(root, src, subsystem_dirs, includes, owner, sub_edges, baseline_path, prune):
    """Prints every include and link that climbs, and every circle; returns the exit status."""
    order = read_order(root)
    rank = {folder: i for i, (_, folder) in enumerate(order)}
    folder_of = {name: folder for name, folder in order}
    problems = []

    unplaced = [d for d in subsystem_dirs if d not in rank]
    for d in unplaced:
        problems.append(f"src/{d} has a CMakeLists.txt but no row in the order (docs/architecture.md)")
    for name, folder in order:
        if folder not in subsystem_dirs:
            problems.append(f"the order names {name} (src/{folder}), which is no subsystem")

    # Each offence is (edge, entry): the edge "A -> B" it climbs, the entry as the baseline spells it.
    offences = []
    for f in sorted(includes):
        a = owner[f]
        for t in includes[f]:
            b = owner.get(t)
            if a and b and a != b and a in rank and b in rank and rank[b] > rank[a]:
                offences.append((f"{a} -> {b}", f"src/{f}: {t}"))
    for d, (name, linked) in sorted(read_links(src, subsystem_dirs).items()):
        for lib in linked:
            other = folder_of.get(lib)
            if d in rank and other in rank and rank[other] > rank[d]:
                offences.append((f"{d} -> {other} (CMake link)", f"src/{d}/CMakeLists.txt: links {lib}"))
    for f, t in platform_includes_of_src(root, src):
        problems.append(f"{f}: {t} (platform/ includes src/)")
    # A library outside every circle is tested on its own: its tests link it and what is below.
    in_circle = {d for c in strongly_connected(subsystem_dirs, sub_edges) if len(c) > 1 for d in c}
    top = len(order) - 1
    for name, folder in order:
        if folder in in_circle:
            continue
        for binary, lib in test_links(root, folder):
            above = rank[folder_of[lib]] if lib in folder_of else (top if lib in WHOLE_SYSTEM else -1)
            if above > rank[folder]:
                # A library that has just left the circle keeps its tests' links in the
                # baseline until its tests stand on their own.
                offences.append((f"tests of {folder} (link)",
                                 f"tests/{folder}/CMakeLists.txt: {binary} links {lib}"))
    for f, t in test_aids_in_production(root):
        problems.append(f"{f}: {t} (the program's code uses test aids; only tests and tools may)")

    allowed = set()
    if baseline_path:
        with open(baseline_path, encoding="utf-8") as fh:
            allowed = {line.strip() for line in fh if line.strip() and not line.startswith("#")}
    entries = {entry for _, entry in offences}
    new = [(edge, entry) for edge, entry in offences if entry not in allowed]
    stale = sorted(allowed - entries)

    circles = [c for c in strongly_connected(subsystem_dirs, sub_edges) if len(c) > 1]

    if new:
        by_edge = defaultdict(list)
        for edge, entry in new:
            by_edge[edge].append(entry)
        print(f"Upward against the order{' and not in the baseline' if baseline_path else ''}: {len(new)}")
        for edge in sorted(by_edge):
            print(f"  {edge} ({len(by_edge[edge])})")
            for entry in by_edge[edge]:
                print(f"    {entry}")
    for p in problems:
        print(p)
    if circles:
        print(f"Subsystem circles: {len(circles)}")
        for c in sorted(circles, key=len, reverse=True):
            print(f"  {len(c)}: {' '.join(c)}")
    if baseline_path:
        print(f"Baseline {os.path.relpath(baseline_path)}: {len(entries & allowed)} upward includes and links "
              f"still allowed, {len(stale)} no longer upward")
        if stale and prune:
            with open(baseline_path, encoding="utf-8") as fh:
                kept = [line for line in fh if line.strip() not in stale]
            with open(baseline_path, "w", encoding="utf-8") as fh:
                fh.writelines(kept)
            print(f"  dropped them from {os.path.relpath(baseline_path)}")
        elif stale:
            print("  (--prune-baseline drops them)")

    # With a baseline, a circle stands only on upward edges the baseline allows: every
    # circle has an edge that climbs, and a new one would be listed above.
    failed = bool(new or problems or (circles and not baseline_path))
    if not failed:
        print("include-graph: every include and link runs downward"
              + (" or is in the baseline" if baseline_path else ""))
    return 1 if failed else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."),
                        help="the project's root folder (default: the one above this script)")
    parser.add_argument("--edges", nargs=2, metavar=("FROM", "TO"),
                        help="list the includes from subsystem FROM into subsystem TO")
    parser.add_argument("--check", action="store_true",
                        help="fail when an include or link climbs against the order, or a circle stands")
    parser.add_argument("--baseline", metavar="FILE",
                        help="with --check: the upward includes and links still allowed")
    parser.add_argument("--prune-baseline", action="store_true",
                        help="with --baseline: drop the entries that no longer climb from FILE")
    args = parser.parse_args()
    if (args.baseline or args.prune_baseline) and not args.check:
        parser.error("--baseline and --prune-baseline go with --check")
    if args.prune_baseline and not args.baseline:
        parser.error("--prune-baseline needs --baseline")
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

    if args.check:
        sys.exit(check(os.path.abspath(args.root), src, subsystem_dirs, includes, owner, sub_edges,
                       args.baseline, args.prune_baseline))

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
