#!/usr/bin/env python3
"""The program's folders in layers: each includes only itself and the folders below it, and no
files include each other round in a cycle. Exits 1 and names each include that points up and each
cycle; prints nothing when all is well.

    platform  <-  core  <-  playback  <-  presets  <-  editor  <-  app  <-  main.cpp
        ^
        +-- platform/sound, platform/qt (the adapters, each on the model alone)

The platform is three layers: its model (platform/), which nothing of the toolkit or the synthesiser
reaches, and the two adapters over it, the sound (platform/sound/) and the view (platform/qt/),
which do not see each other. The program sees the model; app/ sees the view too, and the program's
entry (main.cpp) everything.

Every include is read whatever its form: "quoted", <angle-bracketed>, or a relative path
("../presets/applet1.h"), and resolved to the file it names as the compiler finds it: a quoted name
beside the including file first, then from the top of the tree (the one include folder the build
gives); an angle-bracketed one from the top of the tree only. What resolves to no file of the tree
is a system header.

A file and its header count as one unit (app/app.cpp and app/app.h), so a cycle is one unit of the
program (core/ and above) reaching back to itself through others' headers. tests/, bench/, fuzz/
and tools/ may use anything.

usage: check_layers.py [--root DIR]   (the tree to check; the one this script lies in by default)
"""
import argparse
import os
import re
import sys

PROGRAM = ["core", "playback", "presets", "editor", "app"]
MODEL, SOUND, VIEW, ENTRY = "platform", "platform/sound", "platform/qt", "main.cpp"
RANK = {name: rank for rank, name in enumerate(PROGRAM)}
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)', re.M)


def layer_of(path):
    """The layer of a file given by its path from the top of the tree, or None (tests, tools)."""
    if path == ENTRY:
        return ENTRY
    for adapter in (SOUND, VIEW):
        if path.startswith(adapter + "/"):
            return adapter
    top = path.split("/", 1)[0]
    if top == MODEL or top in RANK:
        return top
    return None


def may_include(here, there):
    if here == ENTRY or here == there:
        return True
    if there == MODEL:
        return True  # every layer stands on the model
    if here in (SOUND, VIEW) or here == MODEL:
        return False  # the model sees no adapter, and the adapters not each other nor the program
    if there == VIEW:
        return here == "app"
    if there in RANK:
        return RANK[there] < RANK[here]
    return False  # the sound adapter, or the entry: main.cpp wires those in


def sources(root):
    for top in [MODEL] + PROGRAM:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for f in files:
                if f.endswith((".cpp", ".h")):
                    yield os.path.relpath(os.path.join(folder, f), root).replace(os.sep, "/")
    if os.path.exists(os.path.join(root, ENTRY)):
        yield ENTRY


def resolve(root, path, name, quoted):
    """The file of the tree an include names, from the top of the tree; None for a system header."""
    candidates = [os.path.join(os.path.dirname(path), name)] if quoted else []
    candidates.append(name)
    for c in candidates:
        full = os.path.normpath(os.path.join(root, c))
        inside = os.path.relpath(full, root)
        if not inside.startswith("..") and os.path.isfile(full):
            return inside.replace(os.sep, "/")
    return None


def unit(path):
    return os.path.splitext(path)[0]


def cycles_of(graph):
    """Strongly connected components (Tarjan) of more than one unit."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []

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
                found.append(sorted(component))

    sys.setrecursionlimit(10000)
    for v in sorted(graph):
        if v not in index:
            visit(v)
    return found


def check(root):
    problems = []
    graph = {}
    for path in sorted(sources(root)):
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        here = layer_of(path)
        for quoted, angled in INCLUDE.findall(text):
            written = quoted or angled
            target = resolve(root, path, written, bool(quoted))
            if target is None:
                continue
            there = layer_of(target)
            if there is None:
                problems.append(f"{path}: includes {written} ({target}), which no layer of the program may use")
                continue
            if not may_include(here, there):
                shown = written if written == target else f"{written} ({target})"
                problems.append(f"{path}: includes {shown}, which {here}/ may not see")
            if here in RANK and unit(target) != unit(path):
                graph.setdefault(unit(path), set()).add(unit(target))
    for c in cycles_of(graph):
        problems.append("these files include each other in a cycle: " + ", ".join(c))
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    problems = check(os.path.abspath(parser.parse_args().root))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
