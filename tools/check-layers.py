#!/usr/bin/env python3
"""Fails when a top-level folder includes a header of, or links a CMake target of, another
top-level folder along an edge that is not in ALLOWED below, or when one library inside a
top-level folder uses another of the same folder along an edge that INNER does not list; the
folders then stay in layers and no two of them use each other.

  tools/check-layers.py [SOURCE_DIR]      (default: the folder above tools/)
  tools/check-layers.py --edges           prints the edges found, with a count and an example
  tools/check-layers.py --edges --inner   the same, between libraries (inner edges too)

An include is read as written ("X.h" or <X.h>) and found by its file name anywhere in the tree
(file names are unique; generated headers, system and library headers are not in the tree and
count for nothing; an include in angle brackets counts only when the path it names is a file
of the tree). A file belongs to the library of the nearest folder above it that holds a
CMakeLists.txt; a target to the library of the folder whose CMakeLists.txt defines it. A link is a
target named in DEPS or TEST_DEPS of tv_subsystem/tv_dialect, in target_link_libraries or in
add_dependencies. Edges of test programs and their helpers (*_test.cpp, *TestSupport*.h, the
folders named tests/ and testsupport/, TEST_DEPS, targets ending in _tests) are checked
against ALLOWED plus TEST_ONLY: a test program is a leaf, so it may reach a layer above the
code it tests (a dialect's catalogue test reads a real server over the ODBC provider).
"""
import os
import re
import sys
from collections import defaultdict

# Lower layers first. bench/, fuzz/ and tools/ sit on top and may use any layer they list.
ALLOWED = {
    "platform": [],
    "core": ["platform"],
    "querybuilder": ["platform"],
    "engine": ["core", "platform", "querybuilder"],
    "mysql": ["engine", "core", "platform"],
    "mssql": ["engine", "core", "platform"],
    "forms": ["core", "platform"],
    "qbdesigner": ["querybuilder", "engine", "platform"],
    "comserver": ["mysql", "engine", "core", "platform"],
    "wizard": ["forms", "qbdesigner", "querybuilder", "mysql", "engine", "core", "platform"],
    # The scheduler loads the automation library at run time: it links its interface only.
    "scheduler": ["forms", "comserver", "core", "platform"],
    "tools": ["mysql", "engine", "querybuilder", "core", "platform"],
    "fuzz": ["tools", "querybuilder", "platform"],
    "bench": ["wizard", "comserver", "tools", "mysql", "engine", "querybuilder", "core", "platform", "testsupport"],
    "testsupport": ["platform"],
    "cmake": [],
}
# Further edges for test programs and their helpers only.
TEST_ONLY = {
    "querybuilder": ["qbdesigner", "engine"],
    "qbdesigner": [],
    "scheduler": ["mysql"],
    # The wizard's page tests run the saved projects with the console runner.
    "wizard": ["comserver"],
}
EVERY_TEST_MAY_USE = ["testsupport"]

# The libraries inside a top-level folder, lower ones first, each with the libraries of the
# same folder it may use. A key or an entry ending in /* stands for every library below that
# folder; an exact key wins over a pattern. A top-level folder not named here has no rule for
# its inner edges.
INNER = {
    "platform": {"platform": [], "platform/gui": ["platform"]},
    # The engine reads Access files through the reader program, a process of its own that it
    # has built beside it; the program speaks the protocol of the engine's header.
    "engine": {"engine": ["engine/mdbread"], "engine/mdbread": ["engine"]},
    "querybuilder": {
        "querybuilder/core": [],
        # The recognisers the generator writes run on the core's parser framework.
        "querybuilder/grammar": ["querybuilder/core"],
        "querybuilder/testsupport": ["querybuilder/core"],
        "querybuilder/dialects/*": ["querybuilder/core"],
        "querybuilder/dialects/firebird": ["querybuilder/core", "querybuilder/dialects/interbase"],
        "querybuilder/dialects/universal": ["querybuilder/core", "querybuilder/dialects/sql92"],
        "querybuilder/dialects/db2": ["querybuilder/core", "querybuilder/dialects/sql92"],
    },
    "qbdesigner": {
        "qbdesigner/model": [],
        "qbdesigner/controls": ["qbdesigner/model"],
        "qbdesigner/odbc": ["qbdesigner/model"],
        "qbdesigner/widgets": ["qbdesigner/model", "qbdesigner/controls"],
        "qbdesigner/dialogs/*": ["qbdesigner/model", "qbdesigner/controls", "qbdesigner/widgets"],
        "qbdesigner/demo": ["qbdesigner/model", "qbdesigner/controls", "qbdesigner/widgets", "qbdesigner/odbc",
                            "qbdesigner/dialogs/*"],
    },
    "comserver": {
        "comserver": [],
        "comserver/com": ["comserver"],
        "comserver/capp": ["comserver"],
        "comserver/comhost": ["comserver", "comserver/com"],
    },
    "wizard": {"wizard/models": [], "wizard": ["wizard/models"], "wizard/app": ["wizard", "wizard/models"]},
    "scheduler": {
        "scheduler/core": [],
        # The bus helpers of the service program and the agent: who calls, stop signals.
        "scheduler/service/bus": [],
        "scheduler/service": ["scheduler/core"],
        "scheduler/service/server": ["scheduler/service", "scheduler/service/bus", "scheduler/core"],
        "scheduler/agent": ["scheduler/service", "scheduler/service/bus", "scheduler/core"],
        "scheduler/taskdialog": ["scheduler/agent", "scheduler/service", "scheduler/core"],
    },
}
# Further inner edges for test programs and their helpers only.
INNER_TEST_ONLY = {
    # The catalogue tests of the query model read a real server over the ODBC provider.
    "qbdesigner/model": ["qbdesigner/odbc"],
    "querybuilder/core": ["querybuilder/testsupport", "querybuilder/dialects/sql92"],
    "querybuilder/grammar": ["querybuilder/testsupport"],
    "querybuilder/grammar/tests": ["querybuilder/core"],
    "querybuilder/testsupport": ["querybuilder/dialects/sql92"],
    # A dialect's tests compare it with the dialects it was made from.
    "querybuilder/dialects/*": ["querybuilder/testsupport", "querybuilder/dialects/*"],
    # The agent's and Plannock's tests run a real scheduler service.
    "scheduler/agent": ["scheduler/service/server"],
    "scheduler/taskdialog": ["scheduler/service/server"],
    # The console runner's and the automation library's tests run the console program.
    "comserver": ["comserver/capp"],
    "comserver/*": ["comserver/capp"],
}

SOURCE_EXT = (".cpp", ".h", ".hpp", ".c", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s+(?:"([^"]+)"|<([^>]+)>)', re.M)


def walk(root):
    for d, dirs, files in os.walk(root):
        rel = os.path.relpath(d, root)
        dirs[:] = sorted(x for x in dirs if not x.startswith(".") and not (rel == "." and x.startswith("build")))
        for f in sorted(files):
            yield os.path.normpath(os.path.join(rel, f))


def top(path):
    return path.split(os.sep)[0]


def is_test_file(path):
    name = os.path.basename(path)
    parts = path.split(os.sep)
    return (name.endswith("_test.cpp") or re.search(r"Test[A-Z]", name) is not None or "tests" in parts[:-1]
            or "testsupport" in parts[:-1])


def library_of(path, libraries):
    """The folder of the nearest CMake library above path, else its top-level folder."""
    d = os.path.dirname(path)
    while d:
        if d in libraries:
            return d
        d = os.path.dirname(d)
    return top(path)


def matches(pattern, unit):
    return unit == pattern or (pattern.endswith("/*") and unit.startswith(pattern[:-1]))


def rule(table, unit):
    """The entry of table for unit: its exact key, else the first pattern that covers it."""
    if unit in table:
        return table[unit]
    return next((v for k, v in table.items() if matches(k, unit)), None)


def inner_allowed(a, b, test):
    table = INNER.get(top(a))
    if table is None:
        return True
    allowed = list(rule(table, a) or [])
    if test:
        allowed += rule(INNER_TEST_ONLY, a) or []
    return any(matches(p, b) for p in allowed)


def cmake_calls(text):
    """(command, argument text) of every call in a CMake file, comments removed."""
    text = re.sub(r"#[^\n]*", "", text)
    for m in re.finditer(r"\b([A-Za-z_]+)\s*\(", text):
        depth, i = 1, m.end()
        while i < len(text) and depth:
            depth += {"(": 1, ")": -1}.get(text[i], 0)
            i += 1
        yield m.group(1).lower(), text[m.end():i - 1]


def main(argv):
    show = "--edges" in argv
    args = [a for a in argv if not a.startswith("--")]
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), ".."))
    files = [f for f in walk(root) if os.sep in f]
    by_name = defaultdict(list)
    for f in files:
        by_name[os.path.basename(f)].append(f)
    libraries = {os.path.dirname(f) for f in files if os.path.basename(f) == "CMakeLists.txt"}
    lib = {f: library_of(f, libraries) for f in files}

    def found_in_tree(inc, quoted):
        found = by_name.get(os.path.basename(inc))
        if found and not quoted:
            # <X.h> names a header of the tree only by a path that one of its files ends in.
            found = [c for c in found if c == inc or c.endswith(os.sep + inc)]
        return found

    edges = defaultdict(list)  # (from, to, test) -> examples

    for f in files:
        if not f.endswith(SOURCE_EXT):
            continue
        with open(os.path.join(root, f), errors="replace") as h:
            text = h.read()
        for quoted, angled in INCLUDE.findall(text):
            inc = quoted or angled
            found = found_in_tree(inc, bool(quoted))
            if not found:
                continue
            target = found[0] if len(found) == 1 else next((c for c in found if lib[c] == lib[f]),
                                                         next((c for c in found if top(c) == top(f)), found[0]))
            if lib[target] != lib[f]:
                edges[(lib[f], lib[target], is_test_file(f))].append(f"{f} includes {inc}")

    # CMake targets and the folders that define them.
    owner = {}
    calls = []
    for f in files:
        name = os.path.basename(f)
        if name != "CMakeLists.txt" and not name.endswith(".cmake"):
            continue
        with open(os.path.join(root, f), errors="replace") as h:
            for cmd, body in cmake_calls(h.read()):
                words = body.split()
                calls.append((f, cmd, words))
                if not words or "$" in words[0]:
                    continue
                if cmd in ("tv_subsystem", "add_library", "add_executable"):
                    owner[words[0]] = lib[f]
                    owner[words[0] + "_tests"] = lib[f]
                elif cmd == "tv_dialect":
                    owner["dialect_" + words[0]] = lib[f]
                    owner["dialect_" + words[0] + "_tests"] = lib[f]
    for f, cmd, words in calls:
        if cmd in ("tv_subsystem", "tv_dialect"):
            section, test = None, False
            for w in words[1:]:
                if w.isupper():
                    section, test = w, w == "TEST_DEPS"
                elif section in ("DEPS", "TEST_DEPS") and w in owner and owner[w] != lib[f]:
                    edges[(lib[f], owner[w], test)].append(f"{f} links {w}")
        elif cmd in ("target_link_libraries", "add_dependencies") and words:
            test = words[0].endswith("_tests") or "test" in words[0]
            for w in words[1:]:
                if w in owner and owner[w] != lib[f]:
                    edges[(lib[f], owner[w], test)].append(f"{f}: {words[0]} links {w}")

    if show:
        merged = defaultdict(list)
        for (a, b, test), ex in edges.items():
            if top(a) != top(b) or "--inner" in argv:
                merged[(a if "--inner" in argv else top(a), b if "--inner" in argv else top(b))].append((test, ex))
        for (a, b), kinds in sorted(merged.items()):
            n = sum(len(ex) for _, ex in kinds)
            only_tests = all(test for test, _ in kinds)
            print(f"{a} -> {b}{'  (tests only)' if only_tests else ''}  {n}, e.g. {kinds[0][1][0]}")
        return 0

    bad = []
    inner_bad = []
    for (a, b, test), ex in sorted(edges.items()):
        if top(a) == top(b):
            if not inner_allowed(a, b, test):
                inner_bad.append(f"{a} -> {b}{' (in a test)' if test else ''}: {len(ex)} uses, e.g. {ex[0]}")
            continue
        allowed = list(ALLOWED.get(top(a), []))
        if test:
            allowed += TEST_ONLY.get(top(a), []) + EVERY_TEST_MAY_USE
        if top(b) not in allowed:
            bad.append(f"{a} -> {b}{' (in a test)' if test else ''}: {len(ex)} uses, e.g. {ex[0]}")
    unknown = sorted({top(f) for f in files if f.endswith(SOURCE_EXT)} - set(ALLOWED))
    for u in unknown:
        bad.append(f"{u}/ is a folder the list of layers does not name")
    if bad:
        print("Edges between top-level folders that the layers do not allow (tools/check-layers.py):")
        for b in bad:
            print("  " + b)
    if inner_bad:
        print("Edges between the libraries of one top-level folder that its layers do not allow"
              " (INNER in tools/check-layers.py):")
        for b in inner_bad:
            print("  " + b)
    if bad or inner_bad:
        return 1
    print("folder layers: every include and link runs along an allowed edge")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
