#!/usr/bin/env python3
"""Tests of check-layers.py on a copy of the source tree: the tree as it is passes, and each
include or link that runs up a layer, injected into the copy, fails the check with a line that
names the edge.

  tools/check-layers_test.py [SOURCE_DIR]   (default: the folder above tools/)
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, ".."))
CHECK = os.path.join(HERE, "check-layers.py")

class Append(str):
    """Text added at the end of the file that is there."""


# (what the row covers, file written into the copy, its text, the line the check must print)
UPWARD = [
    ("top level: core includes an engine header", "core/Injected.cpp", '#include "BaseImportEngine.h"\n',
     "core -> engine"),
    ("the wizard's models include a window header", "wizard/models/Injected.cpp", '#include "WizardF.h"\n',
     "wizard/models -> wizard:"),
    ("the query builder core includes a dialect, in angle brackets", "querybuilder/core/Injected.h",
     "#include <zqMYSQLSynProvider.h>\n", "querybuilder/core -> querybuilder/dialects/mysql"),
    ("the query model includes a widget", "qbdesigner/model/Injected.h", '#include "zqQBWidget.h"\n',
     "qbdesigner/model -> qbdesigner/widgets"),
    ("the query model includes a control", "qbdesigner/model/Injected.cpp", '#include "zqQBControlWidgets.h"\n',
     "qbdesigner/model -> qbdesigner/controls"),
    ("the scheduler core includes the service", "scheduler/core/Injected.cpp", '#include "SchedulerEngine.h"\n',
     "scheduler/core -> scheduler/service:"),
    ("the scheduler service includes the agent", "scheduler/service/Injected.cpp", '#include "AgentEngine.h"\n',
     "scheduler/service -> scheduler/agent"),
    ("the scheduler service includes its program's server", "scheduler/service/Injected.h",
     '#include "SchedulerCOMServer.h"\n', "scheduler/service -> scheduler/service/server"),
    ("the agent includes the service program's server", "scheduler/agent/Injected.cpp",
     '#include "SchedulerCOMServer.h"\n', "scheduler/agent -> scheduler/service/server"),
    ("a dialect includes another it is not made from", "querybuilder/dialects/mysql/Injected.cpp",
     '#include "zqPGSQLSynProvider.h"\n', "querybuilder/dialects/mysql -> querybuilder/dialects/postgresql"),
    ("the wizard's models link the wizard", "wizard/models/CMakeLists.txt", None, "wizard/models -> wizard:"),
    ("a header of a core library in an .ipp file", "core/Injected.ipp", '#include "BaseImportEngine.h"\n',
     "core -> engine"),
    ("the wizard's models link the wizard through a generator expression", "wizard/models/CMakeLists.txt",
     Append("target_link_libraries(wizard_models PRIVATE $<$<CONFIG:Debug>:wizard>)"), "wizard/models -> wizard:"),
    # Widget libraries: Qt Widgets and the tree's libraries with windows.
    ("a model library links Qt Widgets", "wizard/models/CMakeLists.txt",
     Append("target_link_libraries(wizard_models PRIVATE Qt6::Widgets)"), "wizard/models -> Qt Widgets"),
    ("a core library links Qt Widgets among its DEPS", "core/CMakeLists.txt",
     Append("tv_subsystem(injected_core DEPS platform Qt::Widgets)"), "core -> Qt Widgets"),
    ("a model library links Qt Widgets through a generator expression", "qbdesigner/model/CMakeLists.txt",
     Append("target_link_libraries(querybuilder_model PUBLIC $<BUILD_INTERFACE:Qt6::Widgets>)"),
     "qbdesigner/model -> Qt Widgets"),
    ("the query model includes <QWidget>", "qbdesigner/model/Injected.h", "#include <QWidget>\n",
     "qbdesigner/model -> Qt Widgets"),
    ("the wizard's models include a widget header by its module path", "wizard/models/Injected.cpp",
     "#include <QtWidgets/QDialog>\n", "wizard/models -> Qt Widgets"),
    ("the wizard's models include the whole module, in quotes", "wizard/models/Injected.ipp", '#include "QtWidgets"\n',
     "wizard/models -> Qt Widgets"),
    ("a test of the wizard's models includes a widget header", "wizard/models/Injected_test.cpp",
     "#include <QTreeWidget>\n", "wizard/models -> Qt Widgets (in a test)"),
    ("the wizard's models include a header of the forms library", "wizard/models/Injected.h",
     '#include "APLinkLabel.h"\n', "wizard/models -> forms"),
    ("the engine includes a widget header", "engine/Injected.cpp", "#include <QApplication>\n",
     "engine -> Qt Widgets"),
]

# Injections that the check must let pass.
ALLOWED = [
    ("a window includes its model", "wizard/Injected.cpp", '#include "WizardModel.h"\n'),
    ("an angle-bracket include of a library header", "querybuilder/core/Injected.cpp",
     "#include <string>\n#include <sql.h>\n#include <QtCore/QString>\n"),
    ("a test of the query model reads a catalogue over ODBC", "qbdesigner/model/Injected_test.cpp",
     '#include "zqOdbcMetadataProvider.h"\n'),
    ("a window includes Qt Widgets", "wizard/Injected.cpp", "#include <QWidget>\n#include <QtWidgets/QDialog>\n"),
    ("a model library includes Qt Core", "wizard/models/Injected.cpp", "#include <QString>\n#include <QtCore/QDate>\n"),
    ("a widget library links Qt Widgets through a generator expression", "forms/CMakeLists.txt",
     Append("target_link_libraries(forms PRIVATE $<BUILD_INTERFACE:Qt6::Widgets>)")),
]


def copy_tree(dest):
    def ignore(d, names):
        top = os.path.relpath(d, ROOT) == "."
        return [n for n in names if n.startswith(".") or (top and n.startswith("build"))]

    shutil.copytree(ROOT, dest, ignore=ignore)


class CheckLayers(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="check-layers-")
        cls.tree = os.path.join(cls.tmp, "src")
        copy_tree(cls.tree)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def run_check(self):
        r = subprocess.run([sys.executable, CHECK, self.tree], capture_output=True, text=True)
        return r.returncode, r.stdout + r.stderr

    def inject(self, path, text):
        full = os.path.join(self.tree, path)
        old = None
        if os.path.exists(full):
            with open(full) as h:
                old = h.read()
        with open(full, "w") as h:
            if text is None:
                text = Append("target_link_libraries(wizard_models PRIVATE wizard)")
            h.write(old + "\n" + text + "\n" if isinstance(text, Append) else text)

        def undo():
            if old is None:
                os.remove(full)
            else:
                with open(full, "w") as h:
                    h.write(old)

        self.addCleanup(undo)

    def test_the_tree_as_it_is_passes(self):
        rc, out = self.run_check()
        self.assertEqual(rc, 0, out)

    def test_an_upward_edge_fails_naming_it(self):
        for name, path, text, expected in UPWARD:
            with self.subTest(name):
                self.inject(path, text)
                rc, out = self.run_check()
                self.assertEqual(rc, 1, out)
                self.assertIn(expected, out)
                self.doCleanups()

    def test_edges_along_the_layers_pass(self):
        for name, path, text in ALLOWED:
            with self.subTest(name):
                self.inject(path, text)
                rc, out = self.run_check()
                self.assertEqual(rc, 0, out)
                self.doCleanups()


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
