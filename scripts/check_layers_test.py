#!/usr/bin/env python3
"""The layer check on small trees of its own: an include that points up fails it in every form an
include can take, and what the layers allow passes."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_layers.py")

# A tree in which every layer has a header and a source, and every include is allowed.
BASE = {
    "platform/model.h": "#pragma once\n#include <vector>\n",
    "platform/model.cpp": '#include "platform/model.h"\n',
    "platform/sound/out.h": '#include "platform/model.h"\n',
    "platform/qt/view.h": '#include "platform/model.h"\n#include <QWidget>\n',
    "core/c.h": '#include "platform/model.h"\n',
    "playback/e.h": '#include "core/c.h"\n',
    "presets/p.h": '#include "playback/e.h"\n',
    "presets/p.cpp": '#include "p.h"\n',
    "editor/u.h": '#include "presets/p.h"\n',
    "app/a.cpp": '#include "editor/u.h"\n#include "platform/qt/view.h"\n',
    "main.cpp": '#include "app/a.h"\n#include "platform/qt/view.h"\n#include "platform/sound/out.h"\n',
    "app/a.h": "#pragma once\n",
}


def run(extra):
    with tempfile.TemporaryDirectory() as root:
        for path, text in {**BASE, **extra}.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "a", encoding="utf-8") as f:
                f.write(text)
        done = subprocess.run([sys.executable, CHECK, "--root", root], capture_output=True, text=True)
        return done.returncode, done.stdout


class LayerCheck(unittest.TestCase):
    def test_a_tree_that_keeps_its_layers_passes(self):
        self.assertEqual(run({}), (0, ""))

    def test_an_upward_include_fails_in_every_form(self):
        cases = [
            ("quoted", {"core/c.cpp": '#include "presets/p.h"\n'}),
            ("angle-bracketed", {"core/c.cpp": "#include <presets/p.h>\n"}),
            ("relative", {"core/c.cpp": '#include "../presets/p.h"\n'}),
            ("relative, spaced", {"core/c.cpp": '#  include   "./../editor/u.h"\n'}),
            ("from a header", {"playback/e.h": '#include "../app/a.h"\n'}),
        ]
        for what, extra in cases:
            with self.subTest(what):
                code, out = run(extra)
                self.assertEqual(code, 1, out)
                self.assertIn("core/" if "core/c.cpp" in extra else "playback/", out)

    def test_the_platform_is_three_layers(self):
        cases = [
            ("the model includes the view", {"platform/window.cpp": '#include "platform/qt/view.h"\n'}, 1),
            ("the model includes the view, relatively", {"platform/window.cpp": '#include "qt/view.h"\n'}, 1),
            ("the model includes the sound", {"platform/model.cpp": "#include <platform/sound/out.h>\n"}, 1),
            ("the sound includes the view", {"platform/sound/out.cpp": '#include "../qt/view.h"\n'}, 1),
            ("the view includes the program", {"platform/qt/view.cpp": '#include "core/c.h"\n'}, 1),
            ("the program below app includes the view", {"presets/p.cpp": '#include "platform/qt/view.h"\n'}, 1),
            ("app includes the sound", {"app/a.cpp": '#include "platform/sound/out.h"\n'}, 1),
            ("app includes the view", {"app/b.cpp": '#include "../platform/qt/view.h"\n'}, 0),
            ("an adapter includes its own folder", {"platform/qt/paint.cpp": '#include "view.h"\n'}, 0),
        ]
        for what, extra, expected in cases:
            with self.subTest(what):
                code, out = run(extra)
                self.assertEqual(code, expected, out)

    def test_system_headers_and_names_that_lead_nowhere_pass(self):
        code, out = run({"core/c.cpp": "#include <vector>\n#include <QString>\n#include \"missing.h\"\n"})
        self.assertEqual((code, out), (0, ""))

    def test_files_that_include_each_other_round_fail(self):
        code, out = run({"presets/x.h": '#include "presets/y.h"\n', "presets/y.h": '#include "x.h"\n'})
        self.assertEqual(code, 1)
        self.assertIn("cycle: presets/x, presets/y", out)


if __name__ == "__main__":
    unittest.main()
