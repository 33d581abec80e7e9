#!/usr/bin/env python3
"""The program's folders in layers: each includes only itself and the folders below it, and no
files include each other round in a cycle. Exits 1 and names each include that points up and each
cycle; prints nothing when all is well.

    platform  <-  core  <-  playback  <-  presets  <-  editor  <-  app  (and main.cpp)

A file and its header count as one unit (app/app.cpp and app/app.h), so a cycle is one unit of the
program (core/ and above) reaching back to itself through others' headers. tests/, bench/, fuzz/
and tools/ may use anything.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LAYERS = ["platform", "core", "playback", "presets", "editor", "app"]
# The platform's adapters are part of the bottom layer; each may use the model beneath them.
RANK = {name: rank for rank, name in enumerate(LAYERS)}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def layer_of(path):
    top = path.split("/", 1)[0]
    if top in RANK:
        return top
    return "app" if path == "main.cpp" else None


def sources():
    for top in LAYERS:
        for folder, _, files in os.walk(os.path.join(ROOT, top)):
            for f in files:
                if f.endswith((".cpp", ".h")):
                    yield os.path.relpath(os.path.join(folder, f), ROOT)
    yield "main.cpp"


def unit(path):
    return os.path.splitext(path)[0]


def main():
    problems = []
    graph = {}
    for path in sorted(sources()):
        with open(os.path.join(ROOT, path), encoding="utf-8") as f:
            text = f.read()
        here = layer_of(path)
        for target in INCLUDE.findall(text):
            there = layer_of(target)
            if there is None:
                continue
            if RANK[there] > RANK[here]:
                problems.append(f"{path}: includes {target}, which is above {here}/")
            if here != "platform" and unit(target) != unit(path):
                graph.setdefault(unit(path), set()).add(unit(target))

    # Strongly connected components (Tarjan), each of more than one unit a cycle.
    index, low, on_stack, stack, cycles = {}, {}, set(), [], []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                cycles.append(sorted(component))

    sys.setrecursionlimit(10000)
    for v in sorted(graph):
        if v not in index:
            visit(v)
    for c in cycles:
        problems.append("these files include each other in a cycle: " + ", ".join(c))

    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
