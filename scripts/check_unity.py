#!/usr/bin/env python3
"""Checks that the files of each unity-built target can share a unit safely.

The game's libraries and the test programs are unity builds
(cmake/Mt7Sources.cmake): neighbouring .cpp files are compiled as one unit,
so each file sees the file-scope names of the files before it. Most clashes
then fail to compile; one does not: two files that each define an
internal-linkage function (static, or in an anonymous namespace) of the same
name but different parameters compile fine, and a call in the second file
may pick the first file's overload. This check lists every internal function
name that more than one file of one target defines, and fails when there is
one. Give such helpers names of their own (or wrap the file's helpers in a
namespace named for the file). It fails too on a using-directive outside any
function and any named namespace: the files after it in the unit would see
that namespace's names, and their calls could resolve to them.

A file that #defines a macro without #undef-ing it, or before an #include,
is compiled alone (CMake sees to that), so it is left out here too.

The targets are read the way CMake builds them: the foundation (util/,
math3d/, less the simulation-only files), the simulation, the front end, the
host library, and one program per folder of tests/.

Usage: check_unity.py [SOURCE_ROOT] [--list FILE...]. With --list, prints
the internal functions each FILE defines (for checking the parser).
"""
import os
import re
import sys

SIM_DIRS = ["render", "models", "terrain",
            "gameobjs", "gameobjs/world", "gameobjs/entity", "gameobjs/vehicles", "gameobjs/weapons",
            "dynamics", "effects",
            "aisystem", "aisystem/brain", "aisystem/squad", "aisystem/script",
            "cockpit", "sound", "simnet"]
SHELL_DIRS = ["common/core", "common/widgets", "ldl", "installer",
              "shell", "shell/data", "shell/screens", "shell/actions", "shell/netshell"]

TOKEN = re.compile(r"""
    (?P<ws>\s+)
  | (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<string>[uUL8]*R"(?P<delim>[^(\s]*)\(.*?\)(?P=delim)"|[uUL8]*"(?:\\.|[^"\\\n])*"|[uUL8]*'(?:\\.|[^'\\\n])*')
  | (?P<name>[A-Za-z_][A-Za-z0-9_]*)
  | (?P<number>\.?[0-9](?:[eEpP][+-]|[A-Za-z0-9_.'])*)
  | (?P<punct>::|->|.)
""", re.VERBOSE | re.DOTALL)

CLASS_KEYS = {"class", "struct", "union", "enum"}


def strip_preprocessor(text):
    """Drops preprocessor lines (with their continuations)."""
    out = []
    continued = False
    for line in text.splitlines():
        if continued or line.lstrip().startswith("#"):
            continued = line.endswith("\\")
            out.append("")
            continue
        out.append(line)
    return "\n".join(out)


def tokens(text):
    for m in TOKEN.finditer(strip_preprocessor(text)):
        kind = m.lastgroup
        if kind in ("ws", "comment"):
            continue
        yield '""' if kind == "string" else m.group(0)


def function_name(statement):
    """The name a namespace-scope statement that opens a brace defines as a
    free (unqualified) function, or None."""
    # Drop template headers ("template <class T>"), whose "class" is no
    # class definition.
    plain = []
    depth = 0
    for i, t in enumerate(statement):
        if t == "<" and depth == 0 and i > 0 and statement[i - 1] == "template":
            depth = 1
        elif depth:
            depth += t.count("<") - t.count(">")
        elif t != "template":
            plain.append(t)
    statement = plain
    if any(t in CLASS_KEYS for t in statement):
        return None
    parens = 0          # inside decltype( ... ) in the return type
    for i, t in enumerate(statement):
        if parens:
            parens += (t == "(") - (t == ")")
            continue
        if t == "(" and i > 0 and statement[i - 1] == "decltype":
            parens = 1
            continue
        if t == "=":
            return None  # a variable with an initialiser (a lambda, an array)
        if t == "(":
            if i == 0 or not re.match(r"[A-Za-z_]", statement[i - 1]):
                return None
            if i >= 2 and statement[i - 2] in ("::", "operator", "~"):
                return None  # a member, an operator, a destructor
            if "operator" in statement[:i]:
                return None
            return statement[i - 1]
    return None


def scan(text):
    """What a source file declares at namespace scope that its unit's later
    files would see: the names of the internal-linkage functions it defines
    (static ones, and any in an anonymous namespace), and its using-directives
    (which make a namespace's names visible to every later file)."""
    found = []
    directives = []
    stack = []          # 'anon', a namespace's name, or 'block' for each open brace
    statement = []
    for t in tokens(text):
        if stack and stack[-1] == "block":
            if t == "{":
                stack.append("block")
            elif t == "}":
                stack.pop()
            continue
        if t == "{":
            if statement[:1] == ["namespace"] or statement[:2] == ["inline", "namespace"]:
                named = [s for s in statement if re.match(r"[A-Za-z_]", s) and s not in ("namespace", "inline")]
                stack.append("::".join(named) if named else "anon")
            elif statement[:2] == ["extern", '""']:
                stack.append("extern")
            else:
                name = function_name(statement)
                # (A name in capitals is a macro that expands to a definition,
                # such as a test's.)
                if name and not name.isupper() and ("anon" in stack or "static" in statement):
                    # Named by the namespaces it lives in: a file wrapped in
                    # a namespace of its own does not share its helpers.
                    where = [s for s in stack if s not in ("anon", "extern")]
                    found.append("::".join(where + [name]))
                stack.append("block")
            statement = []
        elif t == "}":
            if stack:
                stack.pop()
            statement = []
        elif t == ";":
            # (Inside a namespace of the file's own, it stays there.)
            if statement[:2] == ["using", "namespace"] and all(s in ("anon", "extern") for s in stack):
                directives.append("".join(statement[2:]))
            statement = []
        else:
            statement.append(t)
    return found, directives


def internal_functions(text):
    return scan(text)[0]


def leaks_macro(text):
    """True when the file #defines a macro that it never #undefs, or #defines
    one before an #include: such a file is compiled alone."""
    defined = False
    for line in text.splitlines():
        m = re.match(r"\s*#\s*(define|include)\s*([A-Za-z_][A-Za-z0-9_]*)?", line)
        if not m:
            continue
        if m.group(1) == "include":
            if defined:
                return True
            continue
        if re.search(r"^\s*#\s*ifndef\s+" + re.escape(m.group(2)) + r"\b", text, re.MULTILINE):
            continue  # a default under "#ifndef NAME", which the build normally gives
        defined = True
        if not re.search(r"^\s*#\s*undef\s+" + re.escape(m.group(2)) + r"\b", text, re.MULTILINE):
            return True
    return False


def sim_only_foundation_files(root):
    text = open(os.path.join(root, "cmake", "Mt7Sources.cmake"), encoding="utf-8").read()
    match = re.search(r"set\(MT7_SIM_ONLY_FOUNDATION_FILES\s+([^)]*)\)", text)
    if not match:
        sys.exit("check_unity: no MT7_SIM_ONLY_FOUNDATION_FILES list in cmake/Mt7Sources.cmake")
    return {line.split("#", 1)[0].strip() for line in match.group(1).splitlines()} - {""}


def sources(root, folder, suffix=".cpp"):
    path = os.path.join(root, folder)
    if not os.path.isdir(path):
        return []
    return sorted(os.path.join(folder, f) for f in os.listdir(path)
                  if f.endswith(suffix) or (suffix == ".cpp" and f.endswith(".c")))


def targets(root):
    """Each unity-built target's sources, as paths from the root."""
    sim_only = sim_only_foundation_files(root)
    foundation = [f for d in ("util", "math3d") for f in sources(root, d)]
    result = {
        "foundation": [f for f in foundation if f not in sim_only],
        "sim": sorted(sim_only) + [f for d in SIM_DIRS for f in sources(root, d)],
        "shell": [f for d in SHELL_DIRS for f in sources(root, d)],
        "host": sources(root, "host"),
    }
    for dirpath, _, files in sorted(os.walk(os.path.join(root, "tests"))):
        rel = os.path.relpath(dirpath, root)
        for kind, keep in (("", lambda f: not f.endswith("_gl_test.cpp")),
                           ("_gl", lambda f: f.endswith("_gl_test.cpp"))):
            tests = sorted(os.path.join(rel, f) for f in files if f.endswith("_test.cpp") and keep(f))
            if tests:
                result[rel + kind] = tests
    return result


def main(argv):
    args = argv[1:]
    if "--list" in args:
        at = args.index("--list")
        for path in args[at + 1:]:
            print(path + ": " + " ".join(sorted(set(internal_functions(open(path, encoding="utf-8").read())))))
        return 0
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), ".."))
    clashes = 0
    for target, files in targets(root).items():
        owners = {}
        for rel in files:
            text = open(os.path.join(root, rel), encoding="utf-8", errors="replace").read()
            if leaks_macro(text):
                continue
            functions, directives = scan(text)
            for name in set(functions):
                owners.setdefault(name, []).append(rel)
            for used in directives:
                clashes += 1
                print(f"{target}: {rel} has 'using namespace {used}' outside any function: "
                      "the files after it in its unit would see that namespace; name what it uses")
        for name, where in sorted(owners.items()):
            if len(where) > 1:
                clashes += 1
                print(f"{target}: internal function {name} is defined in {len(where)} files: {' '.join(where)}")
    if clashes:
        print(f"check_unity: {clashes} fault(s) for unity builds; give each file's helpers names of its own")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
