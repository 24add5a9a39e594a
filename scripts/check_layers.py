#!/usr/bin/env python3
"""Checks that every #include in the tree runs the way the layers allow.

The floors, lowest first:
  host/                      the platform library; includes only itself.
  util/, math3d/             the foundation, built into both deliverables;
                             includes the host and itself. The simulation's
                             mesh and animation readers that live here (the
                             files cmake/Mt7Sources.cmake lists as
                             simulation-only) belong to the engine.
  render/, models/           the engine; never includes the game.
  terrain/ ... simnet/       the game; the simulation's top.
  common/, ldl/, shell/,     the front end; beside the simulation, never
  installer/                 including it, and never included by it.

Tests, tools and benchmarks link one deliverable: a file there never
includes both sides, those of a simulation folder never include the front
end and those of a front-end folder never include the simulation, and the
host's own tests include only the host.

Usage: check_layers.py [SOURCE_ROOT]. Prints each include against the rules
and exits 1 when there is one.
"""
import os
import re
import sys

HOST = {"host"}
FOUNDATION = {"util", "math3d"}
ENGINE = {"render", "models"}
GAME = {"terrain", "gameobjs", "dynamics", "effects", "aisystem", "cockpit", "sound", "simnet"}
FRONT = {"common", "ldl", "shell", "installer"}
SIM = ENGINE | GAME
SUPPORT = {"tests", "tools", "bench"}
PROJECT = HOST | FOUNDATION | SIM | FRONT | SUPPORT

SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cc", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')


def sim_only_foundation_units(root):
    """The util/ and math3d/ units built into the simulation only, as
    extension-less paths (a unit's header counts with its source)."""
    path = os.path.join(root, "cmake", "Mt7Sources.cmake")
    text = open(path, encoding="utf-8").read()
    match = re.search(r"set\(MT7_SIM_ONLY_FOUNDATION_FILES\s+([^)]*)\)", text)
    if not match:
        sys.exit(f"check_layers: no MT7_SIM_ONLY_FOUNDATION_FILES list in {path}")
    units = set()
    for line in match.group(1).splitlines():
        line = line.split("#", 1)[0].strip()
        if line:
            units.add(os.path.splitext(line)[0])
    return units


def allowed_for_source(path, sim_only):
    """The folders a file of a deliverable (or of the host) may include."""
    top = path.split("/", 1)[0]
    if top in HOST:
        return HOST, "the host includes only itself"
    if top in FOUNDATION:
        if os.path.splitext(path)[0] in sim_only:
            return HOST | FOUNDATION | ENGINE, "the engine never includes the game or the front end"
        return HOST | FOUNDATION, "the foundation (built into both deliverables) includes only the host and itself"
    if top in ENGINE:
        return HOST | FOUNDATION | ENGINE, "the engine never includes the game or the front end"
    if top in GAME:
        return HOST | FOUNDATION | SIM, "the simulation never includes the front end"
    if top in FRONT:
        return HOST | FOUNDATION | FRONT, "the front end never includes the simulation"
    return None, ""


def side_of_support(path):
    """For tests, tools and benchmarks: the side a file is built with, or
    None when it may serve either (but never both at once)."""
    parts = path.split("/")
    if parts[0] == "tests" and len(parts) > 2:
        if parts[1] in FRONT:
            return "front"
        if parts[1] in HOST:
            return "host"
        if parts[1] in FOUNDATION | SIM:
            return "sim"
        return None
    if parts[0] in ("tools", "bench") and len(parts) > 1:
        if parts[1] == "shell":
            return "front"
        if parts[1] == "lib":
            return None
        return "sim"
    return None


def check_support(path, targets):
    """Problems of a test, tool or benchmark file: (line, target, rule)."""
    side = side_of_support(path)
    problems = []
    sim_lines = [(n, t) for n, t in targets if t in SIM]
    front_lines = [(n, t) for n, t in targets if t in FRONT]
    if side == "host":
        for n, t in targets:
            if t not in HOST | {"tests"}:
                problems.append((n, t, "the host's tests include only the host"))
    elif side == "sim":
        for n, t in front_lines:
            problems.append((n, t, "a test, tool or benchmark of the simulation never includes the front end"))
    elif side == "front":
        for n, t in sim_lines:
            problems.append((n, t, "a test, tool or benchmark of the front end never includes the simulation"))
    elif sim_lines and front_lines:
        for n, t in front_lines:
            problems.append((n, t, "a shared test helper serves one side: it includes the simulation too"))
    return problems


def includes_of(full_path, rel_path):
    """(line number, top folder) of every project include of a file; an
    include without a folder names a file beside the includer."""
    found = []
    own = rel_path.split("/", 1)[0]
    with open(full_path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            name = match.group(1)
            top = name.split("/", 1)[0] if "/" in name else own
            if top in PROJECT:
                found.append((number, top))
    return found


def source_files(root):
    for top in sorted(PROJECT):
        base = os.path.join(root, top)
        for folder, dirs, files in os.walk(base):
            dirs[:] = sorted(d for d in dirs if not d.startswith("."))
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    full = os.path.join(folder, name)
                    yield full, os.path.relpath(full, root).replace(os.sep, "/")


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    sim_only = sim_only_foundation_units(root)
    problems = []
    checked = 0
    for full, rel in source_files(root):
        checked += 1
        targets = includes_of(full, rel)
        if rel.split("/", 1)[0] in SUPPORT:
            for n, t, rule in check_support(rel, targets):
                problems.append(f"{rel}:{n}: includes {t}/: {rule}")
            continue
        allowed, rule = allowed_for_source(rel, sim_only)
        for n, t in targets:
            if t not in allowed:
                problems.append(f"{rel}:{n}: includes {t}/: {rule}")
    for p in problems:
        print(p)
    if problems:
        print(f"check_layers: {len(problems)} include(s) against the layers in {checked} files")
        return 1
    print(f"check_layers: {checked} files, every include runs the way the layers allow")
    return 0


if __name__ == "__main__":
    sys.exit(main())
