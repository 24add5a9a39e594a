#!/usr/bin/env python3
"""Checks that every name the subsystems share stays declared where the
others look for it.

scripts/interfaces.txt lists one name a line: a header path relative to the
source root, then the name:
  Free_Name            a function, global, constant, type or macro the
                       header declares outside any class;
  Class                (the same form) a class, struct, union or enum;
  Class::Member        a member that the class, or one of its bases,
                       declares;
and either may end in a parameter-type list, `Name(int, const char *)`,
which pins one overload (parameter names and defaults are left out).
Blank lines and lines starting with # are comments.

A header declares what its own code says once comments are stripped and our
declaration macros are expanded (a macro may be defined in the header or in
one it includes). A class is found in the header itself; its bases are
looked for there and in the headers it includes within the tree.

Usage: check_interfaces.py [SOURCE_ROOT] [LIST]. Prints each entry its
header lacks and exits 1 when there is one.
"""
import os
import re
import sys

IDENT = r"[A-Za-z_]\w*"
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
DEFINE = re.compile(r"^\s*#\s*define\s+(" + IDENT + r")(\(([^)]*)\))?((?:[^\n]*\\\n)*[^\n]*)", re.M)
CLASS_HEAD = re.compile(r"\b(?:class|struct|union)\s+(?:alignas\([^)]*\)\s*)?(" + IDENT + r")\b(?:\s+final)?\s*(:[^;{]*)?\{")
KEYWORDS = {"const", "volatile", "unsigned", "signed", "short", "long", "int", "char", "bool",
            "float", "double", "void", "struct", "class", "union", "enum"}


def strip_comments(text):
    """The code without comments or the contents of string literals."""
    pattern = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
    return pattern.sub(lambda m: '""' if m.group(0)[0] == '"' else (" " if m.group(0)[0] == "/" else "0"), text)


def split_top(text, sep=","):
    """Splits at separators outside brackets."""
    parts, depth, cur = [], 0, ""
    for ch in text:
        if ch in "([{<":
            depth += 1
        elif ch in ")]}>":
            depth -= 1
        if ch == sep and depth == 0:
            parts.append(cur)
            cur = ""
        else:
            cur += ch
    parts.append(cur)
    return [p.strip() for p in parts]


def matching(text, start, open_ch, close_ch):
    """Index just past the bracket that closes the one at start."""
    depth = 0
    for i in range(start, len(text)):
        if text[i] == open_ch:
            depth += 1
        elif text[i] == close_ch:
            depth -= 1
            if depth == 0:
                return i + 1
    return len(text)


def expand_macros(code, macros):
    """Expands each use of a function-like macro (one level deep twice, enough
    for a macro that declares through another)."""
    for _ in range(2):
        for name, (params, body) in macros.items():
            if params is None:
                continue
            out, pos = "", 0
            for m in re.finditer(r"\b" + name + r"\s*\(", code):
                if m.start() < pos:
                    continue
                end = matching(code, m.end() - 1, "(", ")")
                args = split_top(code[m.end():end - 1])
                text = body
                for p, a in zip(params, args):
                    text = re.sub(r"\b" + re.escape(p) + r"\b", a, text)
                out += code[pos:m.start()] + text.replace("##", "")
                pos = end
            code = out + code[pos:]
    return code


class Header:
    """One header's code: comments stripped, macros expanded."""

    def __init__(self, root, rel, cache):
        self.rel = rel
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            text = f.read()
        self.includes = []
        for inc in INCLUDE.findall(text):
            # A name without a folder, or starting with a dot, is beside the includer.
            if "/" not in inc or inc.startswith("."):
                inc = os.path.normpath(os.path.join(os.path.dirname(rel), inc)).replace(os.sep, "/")
            if os.path.isfile(os.path.join(root, inc)):
                self.includes.append(inc)
        raw = strip_comments(text)
        self.macros = {}
        for m in DEFINE.finditer(raw):
            params = [p.strip() for p in m.group(3).split(",") if p.strip()] if m.group(2) else None
            self.macros[m.group(1)] = (params, m.group(4).replace("\\\n", " "))
        self.raw = raw
        self.cache = cache
        self.root = root
        self._code = None

    def closure(self):
        """This header and every header it includes within the tree."""
        seen, todo = [], [self.rel]
        while todo:
            rel = todo.pop(0)
            if rel in seen:
                continue
            seen.append(rel)
            todo.extend(load(self.root, rel, self.cache).includes)
        return [load(self.root, rel, self.cache) for rel in seen]

    def code(self):
        if self._code is None:
            macros = {}
            for h in reversed(self.closure()):
                macros.update(h.macros)
            code = re.sub(r"^\s*#[^\n]*(?:\\\n[^\n]*)*", " ", self.raw, flags=re.M)
            self._code = expand_macros(code, macros)
        return self._code

    def classes(self):
        """{name: (bases, body)} of every class defined here, nested ones too."""
        found = {}
        code = self.code()
        for m in CLASS_HEAD.finditer(code):
            body = code[m.end():matching(code, m.end() - 1, "{", "}") - 1]
            bases = re.findall(r"(" + IDENT + r")\s*(?:<[^>]*>)?\s*(?:,|$)", (m.group(2) or ":")[1:].strip())
            found.setdefault(m.group(1), (bases, body))
        return found


def load(root, rel, cache):
    if rel not in cache:
        cache[rel] = Header(root, rel, cache)
    return cache[rel]


def flatten(body):
    """A scope's own declarations: nested blocks emptied, except enum bodies
    (their enumerators belong to the scope)."""
    out, pos = "", 0
    while True:
        i = body.find("{", pos)
        if i < 0:
            return out + body[pos:]
        end = matching(body, i, "{", "}")
        head = body[pos:i]
        keep = re.search(r"\benum\b[^;{}()]*$", head)
        out += head + ("{ " + flatten(body[i + 1:end - 1]) + " }" if keep else "{}")
        pos = end


def normalise_type(param):
    """A parameter's type as a token list: name and default left out."""
    param = param.split("=")[0].strip()
    param = re.sub(r"\[[^\]]*\]", "*", param)
    tokens = re.findall(r"\w+|::|[*&<>(),]", param)
    if len(tokens) > 1 and re.match(IDENT + "$", tokens[-1]) and tokens[-1] not in KEYWORDS \
            and not (tokens[-2] in ("::", "<", ",", "(")):
        tokens = tokens[:-1]
    return tokens


def signature(params):
    params = params.strip()
    if params in ("", "void"):
        return []
    return [normalise_type(p) for p in split_top(params)]


def declares(scope, name, params):
    """Whether the flattened scope declares name (with these parameter types
    when given)."""
    if params is None:
        if re.search(r"(?:\b(?:class|struct|union|enum(?:\s+class)?)\s+)" + name + r"\b\s*[:{]", scope):
            return True
        if re.search(r"\b(?:using\s+" + name + r"\s*=|typedef\b[^;]*\b" + name + r"\s*;)", scope):
            return True
        if re.search(r"[{,]\s*" + name + r"\s*[=,}]", scope):
            return True
    for m in re.finditer(r"(?<![\w~])" + re.escape(name) + r"\s*(\(|;|=|\[|,|\{|:)", scope):
        before = scope[:m.start()].rstrip()
        # A declared name follows a type, an access label or the end of the
        # previous declaration; a forward declaration, a call or a qualified
        # use declares nothing here.
        if before and not (before[-1] in "*&>~;{}:," or before[-1].isalnum() or before[-1] == "_"):
            continue
        if before.endswith("::") or re.search(r"\b(?:class|struct|union|enum|return|new|delete|sizeof)$", before):
            continue
        if params is None:
            return True
        if m.group(1) == "(":
            end = matching(scope, m.end() - 1, "(", ")")
            if signature(scope[m.end():end - 1]) == params:
                return True
    return False


def has_member(header, cls, member, params, seen=None):
    seen = seen or set()
    if cls in seen:
        return False
    seen.add(cls)
    for h in header.closure():
        found = h.classes().get(cls)
        if found:
            bases, body = found
            if declares(flatten(body), member, params):
                return True
            return any(has_member(header, base, member, params, seen) for base in bases)
    return False


def top_level(code):
    """The header's code outside class bodies (namespaces opened)."""
    code = re.sub(r"\bnamespace\s+" + IDENT + r"\s*\{", " ", code)
    code = re.sub(r'extern\s*""\s*\{', " ", code)
    out, pos = "", 0
    for m in CLASS_HEAD.finditer(code):
        if m.start() < pos:
            continue
        end = matching(code, m.end() - 1, "{", "}")
        out += code[pos:m.end()] + "}"
        pos = end
    return flatten(out + code[pos:])


def parse_entry(text):
    m = re.match(r"(" + IDENT + r")(?:::(~?" + IDENT + r"))?\s*(\((.*)\))?\s*$", text)
    if not m:
        return None
    params = signature(m.group(4)) if m.group(3) else None
    return m.group(1), m.group(2), params


def check(root, entries):
    """The problems of (line number, header, name) entries, as messages."""
    cache, problems = {}, []
    for number, rel, name in entries:
        parsed = parse_entry(name)
        if not parsed:
            problems.append(f"line {number}: cannot read the name {name!r}")
            continue
        if not os.path.isfile(os.path.join(root, rel)):
            problems.append(f"{rel}: no such header, for {name}")
            continue
        header = load(root, rel, cache)
        cls, member, params = parsed
        if member is None:
            if not declares(top_level(header.code()), cls, params):
                problems.append(f"{rel}: does not declare {name}")
        elif cls not in header.classes():
            problems.append(f"{rel}: does not define the class {cls}, for {name}")
        elif not has_member(header, cls, member, params):
            problems.append(f"{rel}: {cls} and its bases do not declare {name}")
    return problems


def read_list(path):
    entries = []
    with open(path, encoding="utf-8") as f:
        lines = f.readlines()
    for number, line in enumerate(lines, 1):
        line = line.strip()
        if line and not line.startswith("#"):
            rel, name = (line.split(None, 1) + [""])[:2]
            entries.append((number, rel, name.strip()))
    return entries


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    path = sys.argv[2] if len(sys.argv) > 2 else os.path.join(root, "scripts", "interfaces.txt")
    entries = read_list(path)
    problems = check(root, entries)
    for p in problems:
        print(p)
    if problems:
        print(f"check_interfaces: {len(problems)} of {len(entries)} names not declared")
        return 1
    print(f"check_interfaces: {len(entries)} names, each declared in its header")
    return 0


if __name__ == "__main__":
    sys.exit(main())
