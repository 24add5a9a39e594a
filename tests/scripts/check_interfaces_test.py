#!/usr/bin/env python3
"""The interface check on small fixture headers: each row of the table is an
entry of the list and whether the check finds it declared."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import check_interfaces  # noqa: E402

FIXTURES = {
    "base/base.h": """
#pragma once
#define DECLARE_KIND(NAME) class NAME : public Base { public: int NAME##_Count(); };
class Base {
public:
    virtual ~Base();
    virtual bool IsReady() { return false; }
    int Count(int first, const char *name = nullptr);
};
""",
    "game/unit.h": """
#pragma once
#include "base/base.h"
class Helper;   // only named here
// class Ghost { void Haunt(); };
/* int Forgotten(); */
class Unit : public Base {
public:
    Unit(char *name);
    void Move(float speed, double dt);
    static constexpr int UNIT_LIMIT = 8;
    enum { UNIT_IDLE = 0, UNIT_WALKING };
    int hitPoints = 0;
private:
    void Think() { Helper *h = nullptr; Wander(h); }
};
DECLARE_KIND(Walker)
extern Unit *Global_Unit;
constexpr unsigned int UNIT_FLAG_FAST = 0x0200;
Unit *Make_Unit(char *name, bool remote);
const char *text = "Phantom();";
""",
}

CASES = [
    # (entry, declared)
    ("Unit", True),
    ("Unit::Unit", True),
    ("Unit::Move", True),
    ("Unit::Move(float, double)", True),
    ("Unit::hitPoints", True),
    ("Unit::UNIT_WALKING", True),
    ("Unit::UNIT_LIMIT", True),
    ("Global_Unit", True),
    ("UNIT_FLAG_FAST", True),
    ("Make_Unit(char *, bool)", True),
    # inherited from a base in another header
    ("Unit::IsReady", True),
    ("Unit::Count(int, const char *)", True),
    # declared through a macro defined in the included header
    ("Walker", True),
    ("Walker::Walker_Count", True),
    ("Walker::IsReady", True),
    # only in a comment, or in a string
    ("Ghost", False),
    ("Forgotten", False),
    ("Phantom", False),
    # missing class: forward-declared only, or never named
    ("Helper", False),
    ("Helper::Work", False),
    ("Vanished::Anything", False),
    # missing member, named only inside a body
    ("Unit::Wander", False),
    ("Unit::Jump", False),
    # missing overload
    ("Unit::Move(float)", False),
    ("Unit::Count(int)", False),
    ("Make_Unit(char *)", False),
]


class CheckInterfacesTest(unittest.TestCase):
    def test_table(self):
        with tempfile.TemporaryDirectory() as root:
            for rel, text in FIXTURES.items():
                os.makedirs(os.path.join(root, os.path.dirname(rel)), exist_ok=True)
                with open(os.path.join(root, rel), "w", encoding="utf-8") as f:
                    f.write(text)
            for entry, declared in CASES:
                with self.subTest(entry=entry):
                    problems = check_interfaces.check(root, [(1, "game/unit.h", entry)])
                    self.assertEqual(problems == [], declared, problems)

    def test_list_reads_header_and_name(self):
        with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
            f.write("# a comment\n\ngame/unit.h   Unit::Move(float, double)\ngame/unit.h\tUnit\n")
        try:
            self.assertEqual(check_interfaces.read_list(f.name),
                             [(3, "game/unit.h", "Unit::Move(float, double)"), (4, "game/unit.h", "Unit")])
        finally:
            os.unlink(f.name)


if __name__ == "__main__":
    unittest.main()
