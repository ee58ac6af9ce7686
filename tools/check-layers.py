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
add_dependencies. Generator expressions in links are read for the targets they name ("$<BUILD_INTERFACE:core>").

Widget libraries form a layer of their own: Qt Widgets (linked as Qt6::Widgets, Qt::Widgets,
or included as any header of QtWidgets, <QWidget>, <QtWidgets/QDialog>, ...) and the tree's
libraries listed in WIDGETS may be used only by libraries listed in WIDGETS, never by a model
or core library, nor by the tests of one.

Edges of test programs and their helpers (*_test.cpp, *TestSupport*.h, the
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
    "querybuilder": ["qbdesigner"],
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

# The libraries that hold windows, and the only ones that may use Qt Widgets or one another.
WIDGETS = [
    "platform/gui", "forms", "wizard", "wizard/app", "qbdesigner/controls", "qbdesigner/widgets",
    "qbdesigner/dialogs/*", "qbdesigner/demo", "scheduler/agent", "scheduler/taskdialog", "bench", "bench/*",
]
# The name the check gives the Qt Widgets library.
QT_WIDGETS = "Qt Widgets"
QT_WIDGETS_TARGET = re.compile(r"^Qt(?:6|5|\$\{QT_VERSION_MAJOR\})?::Widgets(?:Private)?$")
# Headers of Qt Widgets where no Qt headers are installed; the installed folder adds the rest.
QT_WIDGETS_HEADERS = {
    "QtWidgets", "QAbstractButton", "QAbstractItemView", "QAbstractScrollArea", "QAction", "QApplication",
    "QBoxLayout", "QCheckBox", "QComboBox", "QDialog", "QDialogButtonBox", "QFileDialog", "QFormLayout", "QFrame",
    "QGridLayout", "QGroupBox", "QHBoxLayout", "QHeaderView", "QLabel", "QLayout", "QLineEdit", "QListWidget",
    "QMainWindow", "QMenu", "QMenuBar", "QMessageBox", "QPlainTextEdit", "QProgressBar", "QPushButton",
    "QRadioButton", "QScrollArea", "QSpinBox", "QSplitter", "QStackedWidget", "QStatusBar", "QStyle",
    "QSystemTrayIcon", "QTabWidget", "QTableWidget", "QTextEdit", "QToolBar", "QToolButton", "QTreeView",
    "QTreeWidget", "QVBoxLayout", "QWidget",
}
QT_INCLUDE_DIRS = ["/usr/include/x86_64-linux-gnu/qt6", "/usr/include/aarch64-linux-gnu/qt6", "/usr/include/qt6"]

SOURCE_EXT = (".cpp", ".h", ".hpp", ".c", ".inc", ".ipp", ".inl", ".tpp", ".cc", ".cxx", ".hh", ".hxx")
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


def is_widget_library(unit):
    return unit == QT_WIDGETS or any(matches(p, unit) for p in WIDGETS)


def qt_widgets_headers():
    names = set(QT_WIDGETS_HEADERS)
    for d in QT_INCLUDE_DIRS:
        folder = os.path.join(d, "QtWidgets")
        if os.path.isdir(folder):
            names.update(os.listdir(folder))
    return names


def is_qt_widgets_header(inc, names):
    parts = inc.replace("\\", "/").split("/")
    if parts[0] == "QtWidgets":
        return True
    return len(parts) == 1 and parts[0] in names


def link_names(word):
    """The target names in one word of a link list: the word itself, or for a generator
    expression every name inside it ("$<$<CONFIG:Debug>:core>" gives core among others)."""
    if "$<" not in word:
        return [word]
    return re.findall(r"[A-Za-z_][A-Za-z0-9_.+-]*(?:::[A-Za-z0-9_.+-]+)*", word.replace("$<", " ").replace(">", " "))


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
    widget_headers = qt_widgets_headers()

    for f in files:
        if not f.endswith(SOURCE_EXT):
            continue
        with open(os.path.join(root, f), errors="replace") as h:
            text = h.read()
        for quoted, angled in INCLUDE.findall(text):
            inc = quoted or angled
            found = found_in_tree(inc, bool(quoted))
            if not found:
                if is_qt_widgets_header(inc, widget_headers):
                    edges[(lib[f], QT_WIDGETS, is_test_file(f))].append(f"{f} includes {inc}")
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
            for word in words[1:]:
                if word.isupper():
                    section, test = word, word == "TEST_DEPS"
                elif section in ("DEPS", "TEST_DEPS"):
                    for w in link_names(word):
                        if QT_WIDGETS_TARGET.match(w):
                            edges[(lib[f], QT_WIDGETS, test)].append(f"{f} links {w}")
                        elif w in owner and owner[w] != lib[f]:
                            edges[(lib[f], owner[w], test)].append(f"{f} links {w}")
        elif cmd in ("target_link_libraries", "add_dependencies") and words:
            test = words[0].endswith("_tests") or "test" in words[0]
            for word in words[1:]:
                for w in link_names(word):
                    if QT_WIDGETS_TARGET.match(w):
                        edges[(lib[f], QT_WIDGETS, test)].append(f"{f}: {words[0]} links {w}")
                    elif w in owner and owner[w] != lib[f]:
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
    widget_bad = []
    for (a, b, test), ex in sorted(edges.items()):
        if is_widget_library(b) and not is_widget_library(a):
            widget_bad.append(f"{a} -> {b}{' (in a test)' if test else ''}: {len(ex)} uses, e.g. {ex[0]}")
            continue
        if b == QT_WIDGETS:
            continue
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
    if widget_bad:
        print("Libraries without windows that use Qt Widgets or a widget library (WIDGETS in tools/check-layers.py):")
        for b in widget_bad:
            print("  " + b)
    if bad or inner_bad or widget_bad:
        return 1
    print("folder layers: every include and link runs along an allowed edge")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
