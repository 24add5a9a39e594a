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

Inside the front end the UI library (common/, ldl/) never includes the
shell, save the shell's string type shell/astring.h that the library's
records carry. common/ and shell/ keep their files in sub-folders by
subsystem (FRONT_SUBFOLDERS): common/ holds none at its top, and a
sub-folder outside the list is reported, so a new unit finds its room.

Tools and benchmarks link one deliverable: those of the simulation never
include the front end and those of the front end (tools/shell/,
bench/shell/) never include the simulation; both take shared fixtures from
tests/support/ only, never from a test folder or from tools/. The units
tools/lib/ shares with the tests use only the host and the foundation. The
host's own tests include only the host. Other tests may include what they
test on either side (a test may check that both sides agree on a shared
layout).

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
UI_LIBRARY = {"common", "ldl"}
SHELL_STRING = "shell/astring.h"
# The sub-folders of common/ and shell/; None stands for files at the top.
FRONT_SUBFOLDERS = {
    "common": {"core", "widgets"},
    "shell": {None, "data", "screens", "actions", "netshell", "netfunc"},
}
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


def front_problems(path, found):
    """Problems of a front-end file: its room, and the UI library's includes
    of the shell: (line, message)."""
    parts = path.split("/")
    problems = []
    rooms = FRONT_SUBFOLDERS.get(parts[0])
    if rooms is not None:
        room = parts[1] if len(parts) > 2 else None
        if room not in rooms:
            where = f"{parts[0]}/{room}/" if room else f"the top of {parts[0]}/"
            problems.append((0, f"lies in {where}: {parts[0]}/ keeps its files in "
                                + ", ".join(f"{parts[0]}/{r}/" for r in sorted(r for r in rooms if r))))
    if parts[0] in UI_LIBRARY:
        for n, t, name in found:
            if t == "shell" and name != SHELL_STRING:
                problems.append((n, f"includes {name}: the UI library never includes the shell "
                                    f"(save its string type {SHELL_STRING})"))
    return problems


def side_of_support(path):
    """For tools and benchmarks: the deliverable a file is built with, or
    None for the units tools/lib/ shares with the tests."""
    parts = path.split("/")
    if len(parts) < 2 or parts[1] == "lib":
        return None
    return "front" if parts[1] == "shell" else "sim"


def check_support(path, targets, names):
    """Problems of a test, tool or benchmark file: (line, target, rule)."""
    parts = path.split("/")
    problems = []
    if parts[0] == "tests":
        if len(parts) > 2 and parts[1] in HOST:
            for n, t in targets:
                if t not in HOST | {"tests"}:
                    problems.append((n, t, "the host's tests include only the host"))
        return problems
    side = side_of_support(path)
    for (n, t), name in zip(targets, names):
        if parts[0] == "tools" and side is None and t not in HOST | FOUNDATION | {"tools"}:
            problems.append((n, t, "the units tools/lib/ shares with the tests use nothing of either side"))
        elif side == "sim" and t in FRONT:
            problems.append((n, t, "a tool or benchmark of the simulation never includes the front end"))
        elif side == "front" and t in SIM:
            problems.append((n, t, "a tool or benchmark of the front end never includes the simulation"))
        elif t == "tests" and not name.startswith("tests/support/"):
            problems.append((n, t, "tools and benchmarks take shared fixtures from tests/support/ only"))
        elif parts[0] == "bench" and t == "tools":
            problems.append((n, t, "benchmarks take shared fixtures from tests/support/, not from tools/"))
    return problems


def includes_of(full_path, rel_path):
    """(line number, top folder, path) of every project include of a file; an
    include without a folder, or one starting with a dot, names a file
    beside the includer."""
    found = []
    own = rel_path.split("/", 1)[0]
    with open(full_path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            name = match.group(1)
            if name.startswith("."):
                name = os.path.normpath(os.path.join(os.path.dirname(rel_path), name)).replace(os.sep, "/")
            top = name.split("/", 1)[0] if "/" in name else own
            if top in PROJECT:
                found.append((number, top, name))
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
        found = includes_of(full, rel)
        targets = [(n, t) for n, t, _ in found]
        if rel.split("/", 1)[0] in SUPPORT:
            for n, t, rule in check_support(rel, targets, [name for _, _, name in found]):
                problems.append(f"{rel}:{n}: includes {t}/: {rule}")
            continue
        for n, message in front_problems(rel, found):
            problems.append(f"{rel}:{n}: {message}")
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
