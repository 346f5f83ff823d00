#!/usr/bin/env python3
"""Fails when the folders of src/ include each other in a cycle.

The folders are the top-level folders of src/ and the subfolders of src/commands
(the command groups). Every `#include "..."` of a file in one folder that names a file
in another adds an edge from the first folder to the second; a cycle among those edges
means two floors lean on each other. Prints each cycle found (one path through it) and
exits 1. --graph prints the edges with the files that make them; --floors prints each
folder's floor (one above the highest folder it includes) and what it includes.
"""
import argparse
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
SPLIT_FOLDERS = {"commands"}


def folder_of(relative: pathlib.PurePosixPath) -> str | None:
    """The folder a path below src/ belongs to, or None for a file directly in src/."""
    parts = relative.parts
    if len(parts) < 2:
        return None
    if parts[0] in SPLIT_FOLDERS and len(parts) > 2:
        return f"{parts[0]}/{parts[1]}"
    return parts[0]


def folder_graph(src: pathlib.Path) -> dict[str, dict[str, list[str]]]:
    """Edges folder -> folder, each with the files whose includes make it."""
    edges: dict[str, dict[str, list[str]]] = {}
    for path in sorted(src.rglob("*")):
        if path.suffix not in {".hpp", ".cpp", ".h"} or not path.is_file():
            continue
        relative = pathlib.PurePosixPath(path.relative_to(src).as_posix())
        source = folder_of(relative)
        if source is None:
            continue
        edges.setdefault(source, {})
        for name in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            target_path = pathlib.PurePosixPath(name)
            if not (src / target_path).is_file():
                continue  # generated files and anything outside src/
            target = folder_of(target_path)
            if target is None or target == source:
                continue
            edges[source].setdefault(target, []).append(f"{relative} -> {name}")
    return edges


def strongly_connected(edges: dict[str, dict[str, list[str]]]) -> list[list[str]]:
    """Tarjan's components with more than one folder, each sorted."""
    index: dict[str, int] = {}
    low: dict[str, int] = {}
    stack: list[str] = []
    on_stack: set[str] = set()
    found: list[list[str]] = []

    def visit(node: str) -> None:
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for nxt in sorted(edges.get(node, {})):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            component = []
            while True:
                top = stack.pop()
                on_stack.discard(top)
                component.append(top)
                if top == node:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    for node in sorted(edges):
        if node not in index:
            visit(node)
    return found


def cycle_through(component: list[str], edges: dict[str, dict[str, list[str]]]) -> list[str]:
    """One shortest cycle from the component's first folder back to itself."""
    members = set(component)
    start = component[0]
    paths = {start: [start]}
    queue = [start]
    while queue:
        node = queue.pop(0)
        for nxt in sorted(edges.get(node, {})):
            if nxt not in members:
                continue
            if nxt == start:
                return paths[node] + [start]
            if nxt not in paths:
                paths[nxt] = paths[node] + [nxt]
                queue.append(nxt)
    return component


def floors(edges: dict[str, dict[str, list[str]]]) -> dict[str, int]:
    """Floor 0 includes no other folder; any other folder stands one above the highest
    folder it includes. Only meaningful without cycles."""
    level: dict[str, int] = {}

    def floor_of(node: str, seen: frozenset[str]) -> int:
        if node not in level:
            below = [floor_of(n, seen | {node}) for n in edges.get(node, {}) if n not in seen]
            level[node] = 1 + max(below) if below else 0
        return level[node]

    for node in edges:
        floor_of(node, frozenset())
    return level


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--src", default=pathlib.Path(__file__).resolve().parent.parent / "src",
                        type=pathlib.Path)
    parser.add_argument("--graph", action="store_true", help="print every edge and its files")
    parser.add_argument("--floors", action="store_true", help="print the folders floor by floor")
    args = parser.parse_args()

    edges = folder_graph(args.src)
    if args.graph:
        for source in sorted(edges):
            for target in sorted(edges[source]):
                files = edges[source][target]
                print(f"{source} -> {target} ({len(files)})")
                for line in files:
                    print(f"    {line}")

    if args.floors:
        level = floors(edges)
        for node in sorted(level, key=lambda n: (-level[n], n)):
            print(f"{level[node]:2} {node}: {', '.join(sorted(edges.get(node, {}))) or '-'}")

    components = strongly_connected(edges)
    for component in components:
        cycle = cycle_through(component, edges)
        print(f"folder cycle: {' -> '.join(cycle)}", file=sys.stderr)
        for source, target in zip(cycle, cycle[1:]):
            print(f"  {source} -> {target}: {edges[source][target][0]}", file=sys.stderr)
        if len(component) > len(cycle) - 1:
            print(f"  (all folders of this cycle: {', '.join(component)})", file=sys.stderr)
    return 1 if components else 0


if __name__ == "__main__":
    sys.exit(main())
