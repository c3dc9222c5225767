#!/bin/sh
# Writes the link graph of the system's libraries, as CMake knows it, into docs/:
#   docs/subsystem-graph.dot  the src/ and platform/ libraries and the links between them
#   docs/subsystem-graph.txt  the same as a list: "lib -> the libraries it links"
# Run it from the project's root on a configured build folder:
#   scripts/subsystem-graph.sh [build]
# It asks CMake for its graph (cmake --graphviz) and keeps only the libraries built from
# src/ (ov_subsystem) and platform/ (ov_library); tests, programs and outside libraries
# are left out. Links that only the library's sources use (PRIVATE) are dotted in the dot
# file and in brackets in the list.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
[ -f "$build/CMakeCache.txt" ] || { echo "subsystem-graph: $build is not a configured build folder" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# CMake reads its graph options from the build folder; put them there only while it runs.
options="$build/CMakeGraphVizOptions.cmake"
[ ! -e "$options" ] || { echo "subsystem-graph: $options exists already; leaving it alone" >&2; exit 1; }
cat > "$options" <<'EOF'
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
set(GRAPHVIZ_EXECUTABLES FALSE)
EOF
status=0
cmake --graphviz="$work/all.dot" "$build" > "$work/cmake.log" 2>&1 || status=$?
rm -f "$options"
[ "$status" -eq 0 ] || { cat "$work/cmake.log" >&2; exit "$status"; }

python3 - "$root" "$work/all.dot" "$root/docs/subsystem-graph.dot" "$root/docs/subsystem-graph.txt" <<'EOF'
import os, re, sys

root, source, dot_out, list_out = sys.argv[1:]

def names(folder, function):
    """The library names that folder's CMakeLists.txt files give to function(...)."""
    found = {}
    call = re.compile(r"\b" + function + r"\(\s*([A-Za-z0-9_]+)")
    for dirpath, _, files in os.walk(os.path.join(root, folder)):
        if "CMakeLists.txt" in files:
            with open(os.path.join(dirpath, "CMakeLists.txt")) as fh:
                for m in call.finditer(fh.read()):
                    found[m.group(1)] = folder
    return found

kinds = names("src", "ov_subsystem")
kinds.update(names("platform", "ov_library"))

label_of = {}
edges = set()
node = re.compile(r'^\s*"(node\d+)"\s*\[\s*label\s*=\s*"([^"]+)"')
edge = re.compile(r'^\s*"(node\d+)"\s*->\s*"(node\d+)"(.*)$')
with open(source) as fh:
    lines = fh.readlines()
for line in lines:
    m = node.match(line)
    if m:
        label_of[m.group(1)] = m.group(2).replace("\\n", "")
for line in lines:
    m = edge.match(line)
    if not m:
        continue
    a, b = label_of.get(m.group(1)), label_of.get(m.group(2))
    if a in kinds and b in kinds:
        edges.add((a, b, "dotted" in m.group(3)))

libs = sorted(kinds, key=lambda n: (kinds[n], n))
with open(dot_out, "w") as out:
    out.write("// The link graph of the src/ and platform/ libraries, written by scripts/subsystem-graph.sh.\n")
    out.write("// Solid: the library's headers stand on the other (PUBLIC); dotted: only its sources call it.\n")
    out.write("digraph subsystems {\n  rankdir=BT;\n  node [shape=box];\n")
    for folder in ("src", "platform"):
        out.write(f'  subgraph "cluster_{folder}" {{\n    label="{folder}/";\n')
        for n in libs:
            if kinds[n] == folder:
                out.write(f'    "{n}";\n')
        out.write("  }\n")
    for a, b, private in sorted(edges):
        out.write(f'  "{a}" -> "{b}"' + (" [style=dotted]" if private else "") + ";\n")
    out.write("}\n")

with open(list_out, "w") as out:
    out.write("# Each library and the libraries it links ([private]), written by scripts/subsystem-graph.sh.\n")
    for n in libs:
        outs = sorted((b, p) for a, b, p in edges if a == n)
        text = " ".join(f"[{b}]" if p else b for b, p in outs)
        out.write(f"{kinds[n]}/{n} -> {text}\n".rstrip() + "\n")
EOF
echo "wrote docs/subsystem-graph.dot and docs/subsystem-graph.txt"
