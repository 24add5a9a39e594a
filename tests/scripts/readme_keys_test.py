#!/usr/bin/env python3
"""The README's keys table tells a new player the keys that do something:
every key it names for a binding is the key the default bindings give it,
no binding that nothing in the simulation reads is offered as a key, and the
keys a first mission needs are there. Argument: the source tree's top
(the folder of this repository by default)."""
import os
import re
import sys
import unittest

TOP = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
SIM_FOLDERS = ("cockpit", "gameobjs", "aisystem", "simnet", "sound", "effects", "dynamics", "terrain")
# Where the bindings are only listed and declared, not read.
LISTING_FILES = ("cockpit/input_system.cpp", "cockpit/input_binding.cpp", "cockpit/input_binding.h")
MODIFIER_WORDS = {"SHIFT": "Shift", "CTRL": "Ctrl", "ALT": "Alt"}
# The key of Abort comes from the front end's string table, not a binding line.
ABORT_STRING = 69


def read(path):
    with open(os.path.join(TOP, path), encoding="utf-8") as f:
        return f.read()


def default_keys():
    """Each binding's key as the README writes it: `Shift`+`T`."""
    text = read("data/settings/defaults.bnd")
    keys = {}
    for m in re.finditer(r'BINDINGS "([^"]+)"\tCONTROL "([^"]+)"(?:[^\n]*LINK "([A-Z]+)")?', text):
        name, key, link = m.groups()
        token = "`%s`" % key
        keys[name] = "`%s`+%s" % (MODIFIER_WORDS[link], token) if link else token
    abort = re.search(r'STRING %d "([^"]+)"' % ABORT_STRING, text)
    keys["Abort"] = "`%s`" % abort.group(1)
    return keys


def binding_globals():
    """Binding name to the simulation's global, by the two tables' order."""
    names = re.findall(r'\{"([^"]+)", GAME_CONTROL_', read("util/game_controls.cpp"))
    table = read("cockpit/input_system.cpp").split("GAME_BINDING_GLOBALS", 1)[1].split("};", 1)[0]
    globals_ = re.findall(r"&(\w+),", table)
    assert len(names) == len(globals_), (len(names), len(globals_))
    return dict(zip(names, globals_))


def sim_sources():
    texts = []
    for folder in SIM_FOLDERS:
        for root, _, files in os.walk(os.path.join(TOP, folder)):
            for name in files:
                path = os.path.relpath(os.path.join(root, name), TOP)
                if name.endswith((".cpp", ".h")) and path not in LISTING_FILES:
                    texts.append(read(path))
    return "\n".join(texts)


def keys_section():
    text = read("README.md")
    return text.split("\n## Keys\n", 1)[1].split("\n## ", 1)[0]


def names_key(section, token):
    # `F` is not named by `F5`, nor by `Shift`+`F`.
    return re.search(r"(?<![+])" + re.escape(token), section) is not None


class ReadmeKeys(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.keys = default_keys()
        cls.section = keys_section()
        sources = sim_sources()
        # Read through its global, or found by its name.
        cls.read_by_sim = {name for name, g in binding_globals().items()
                           if re.search(r"\b%s\b" % g, sources) or '"%s"' % name in sources}

    def test_the_keys_a_new_player_needs_are_named_as_bound(self):
        for binding in ("Abort", "Active Radar Config", "Radar Zoom", "Imaging System", "Roll Left", "Roll Right",
                        "Fire Artillery Strike", "Tactical Map", "Target Cycle", "Nearest Enemy", "Goals",
                        "Save Game", "General Chat", "Team Chat", "Squad Attack My Target"):
            with self.subTest(binding=binding):
                self.assertIn(binding, self.read_by_sim, "nothing reads it")
                self.assertTrue(names_key(self.section, self.keys[binding]), self.keys[binding])

    def test_no_key_is_offered_for_a_binding_nothing_reads(self):
        unread = sorted(name for name in self.keys if name not in self.read_by_sim)
        self.assertIn("Pause Game", unread)
        for binding in unread:
            with self.subTest(binding=binding):
                self.assertFalse(names_key(self.section, self.keys[binding]), self.keys[binding])

    def test_the_pause_menu_is_on_the_key_that_opens_it(self):
        self.assertRegex(self.section, re.escape(self.keys["Abort"]) + r" pause menu")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
