#!/usr/bin/env python3
"""Tests of cmake/check_layers.py: the tree passes; an include or a link that goes up a layer,
planted in a temporary copy of the tree, fails with its file and line.

    check_layers_test.py [ROOT]
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
SCRIPT = os.path.join(ROOT, "cmake", "check_layers.py")
sys.path.insert(0, os.path.dirname(SCRIPT))
import check_layers  # noqa: E402


def run_check(root):
    return subprocess.run([sys.executable, SCRIPT, "--root", root], capture_output=True, text=True)


class TreeCopy:
    """The table and the folders it names, copied into a temporary folder."""

    def __enter__(self):
        self.dir = tempfile.mkdtemp(prefix="check_layers_")
        os.makedirs(os.path.join(self.dir, "cmake"))
        shutil.copy(os.path.join(ROOT, "cmake", "layers.txt"), os.path.join(self.dir, "cmake"))
        _, rules = check_layers.read_table(os.path.join(ROOT, "cmake", "layers.txt"))
        for folder in check_layers.table_folders(rules):
            if os.path.isdir(os.path.join(ROOT, folder)) and not os.path.exists(os.path.join(self.dir, folder)):
                shutil.copytree(os.path.join(ROOT, folder), os.path.join(self.dir, folder))
        return self

    def __exit__(self, *exc):
        shutil.rmtree(self.dir)

    def plant(self, relpath, line):
        """Adds an include line after the first line of a file (created when absent)."""
        path = os.path.join(self.dir, relpath)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        text = ["", ""]
        if os.path.exists(path):
            with open(path, encoding="utf-8") as source:
                text = source.read().split("\n", 1)
        with open(path, "w", encoding="utf-8") as out:
            out.write(text[0] + "\n" + line + "\n" + (text[1] if len(text) > 1 else ""))


class CheckLayersTest(unittest.TestCase):
    def test_the_tree_keeps_its_layers(self):
        result = run_check(ROOT)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("none goes up a layer", result.stdout)

    def test_an_upward_include_fails_with_its_file_and_line(self):
        cases = [
            # (file, planted include, expected message)
            ("PX_Files/PX_String.cpp", '#include "PlexarFrame/core/PX_AudioMan.h"',
             "PX_Files/PX_String.cpp:2: includes PlexarFrame/core/PX_AudioMan.h of px_core, a layer above px_foundation"),
            # A relative name resolves from the including file's folder, into a higher layer.
            ("PlexarFrame/runtime/PX_STD.cpp", '#include "../params/PX_ParaMan.h"',
             "PlexarFrame/runtime/PX_STD.cpp:2: includes PlexarFrame/params/PX_ParaMan.h of px_core, a layer above px_foundation"),
            # Angle brackets, spaces after '#', and a header including up.
            ("PlexarFrame/script/PX_Symbol.h", "#  include <Marlo/PX_Marlo.h>",
             "PlexarFrame/script/PX_Symbol.h:2: includes Marlo/PX_Marlo.h of px_product, a layer above px_script"),
            # A name found only through a table folder's include directory.
            ("ObjectLibrary/PX_SampleDelay.cpp", '#include "PX_MarloDsp.h"',
             "ObjectLibrary/PX_SampleDelay.cpp:2: includes Marlo/PX_MarloDsp.h of px_product, a layer above px_core"),
            # A sub-folder of a folder that feeds a higher layer, and a new file of a future layer.
            ("platform/PX_Timer.h", '#include "PlexarFrame/runtime/PX_Random.h"',
             "platform/PX_Timer.h:2: includes PlexarFrame/runtime/PX_Random.h of px_foundation, a layer above px_platform"),
            ("Marlo/PX_MarloNew.cpp", '#include "PX_View/core/PX_ViewMan.h"',
             "Marlo/PX_MarloNew.cpp:2: includes PX_View/core/PX_ViewMan.h of px_gui, a layer above px_product"),
            # A module's own file is above every layer.
            ("PX_VST3/PX_VST3_Processor.cpp", '#include "module/PX_VST3_Module.h"',
             "PX_VST3/PX_VST3_Processor.cpp:2: includes PX_VST3/module/PX_VST3_Module.h of no layer, a layer above px_adapters"),
        ]
        for relpath, include, expected in cases:
            with self.subTest(relpath=relpath), TreeCopy() as tree:
                tree.plant("PX_VST3/module/PX_VST3_Module.h", "#pragma once")  # a module's header to include
                tree.plant(relpath, include)
                result = run_check(tree.dir)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertEqual(result.stdout.splitlines()[0], expected)
                self.assertIn("check_layers: 1 found going up a layer", result.stdout)

    def test_includes_of_the_own_layer_and_below_pass(self):
        with TreeCopy() as tree:
            tree.plant("PX_VST3/module/PX_VST3_Module.cpp", '#include "PX_View/core/PX_ViewMan.h"')  # a module's own file
            tree.plant("PlexarFrame/runtime/PX_Types.cpp", '#include "PX_Files/PX_String.h"')  # foundation, other folder
            tree.plant("PlexarFrame/script/PX_MachineOp.cpp", '#include "PlexarFrame/runtime/PX_Random.h"')  # script -> foundation
            tree.plant("PX_View/controls/PX_NewControl.h", '#include "Marlo/PX_Marlo.h"')  # gui -> product
            tree.plant("PX_Files/PX_String.cpp", "#include <vector>")  # outside the tree
            tree.plant("PX_Files/PX_String.cpp", '// #include "PlexarFrame/core/PX_AudioMan.h"')  # not an include
            result = run_check(tree.dir)
            self.assertEqual(result.returncode, 0, result.stdout)

    def test_the_table_names_folders_only(self):
        _, rules = check_layers.read_table(os.path.join(ROOT, "cmake", "layers.txt"))
        self.assertEqual([path for path, _ in rules if not path.endswith("/")], [])

    def test_the_longest_path_of_the_table_decides(self):
        layers, rules = check_layers.read_table(os.path.join(ROOT, "cmake", "layers.txt"))
        self.assertEqual(layers[:5], ["px_platform", "px_foundation", "px_script", "px_core", "px_product"])
        cases = {
            "platform/PX_Cpu_linux.cpp": "px_platform",
            "PlexarFrame/runtime/PX_STD_Log.cpp": "px_foundation",
            "PlexarFrame/runtime/PX_ObjectHost.h": "px_foundation",
            "PX_Files/sub/PX_New.cpp": "px_foundation",
            "PlexarFrame/script/PX_MachineCompiler_Expr.cpp": "px_script",
            "PlexarFrame/script/PXM_ObjectAccessor.h": "px_script",
            "PlexarFrame/core/PX_AudioMan.cpp": "px_core",
            "PlexarFrame/params/PX_New.h": "px_core",
            "ObjectLibrary/PX_MIDIAssign.cpp": "px_core",
            "PlexarFrame/presets/PX_PresetCategories.cpp": "px_presets",
            "PX_View/render/PX_Context.cpp": "px_rendering",
            "PX_View/core/PX_ViewMan.h": "px_gui",
            "PX_VST3/module/PX_VST3_Module.cpp": "-",
            "PX_VST3/PX_VST3_Processor.cpp": "px_adapters",
            "PX_VST3/editor/PX_VST3_ViewInterface.cpp": "px_gui",
            "PX_View/controls/PX_View_Knob.cpp": "px_gui",
            "tests/core/main.cpp": None,
        }
        for relpath, layer in cases.items():
            with self.subTest(relpath=relpath):
                self.assertEqual(check_layers.layer_of(relpath, rules), layer)

    def test_a_symbol_defined_only_above_is_an_upward_link(self):
        layers = ["px_foundation", "px_script", "px_core"]
        nm = {
            "px_foundation": "lib.a[a.o]:\n_Z5printv T 0 10\n_Z4corev U\n_Z4weakv w\n_Z6sharedv U\n",
            "px_script": "lib.a[b.o]:\n_Z6sharedv T 0 10\n_Z5printv U\n_Z6inlinev W 0 4\n",
            "px_core": "lib.a[c.o]:\n_Z4corev T 0 10\n_Z6sharedv T 0 8\n_Z6inlinev U\n_Z6systemv U\n",
        }
        symbols = {layer: check_layers.parse_nm(text) for layer, text in nm.items()}
        self.assertEqual(symbols["px_foundation"], ({"_Z5printv"}, {"_Z4corev", "_Z6sharedv"}))
        self.assertEqual(
            check_layers.check_symbols(layers, symbols),
            ["px_foundation needs core(), defined only in px_core",
             "px_foundation needs shared(), defined only in px_script"])
        # The lowest layer's needs met at its own level, nothing goes up.
        symbols["px_foundation"] = check_layers.parse_nm("_Z5printv T 0 10\n_Z6systemv U\n")
        self.assertEqual(check_layers.check_symbols(layers, symbols), [])


if __name__ == "__main__":
    unittest.main(verbosity=1)
