/*
 * Checks the names given to joystick axes. Joystick_InitMapping reads an optional text file with
 * lines such as "axis 0 = Throttle", and Joystick_MapAxis answers the mapped name, a default for
 * an axis the file leaves alone, or null outside 0 to 31. A missing file is no error and leaves
 * the defaults.
 */
#include "util/joystick_map.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class JoystickMap : public ::testing::Test {
protected:
    // The mapping is global to the program, so names set by one test would otherwise show up in
    // the next.
    void TearDown() override { Joystick_QuitMapping(); }
    Temp_Dir dir_;
};

TEST_F(JoystickMap, DefaultNamesWithoutAFile)
{
    EXPECT_EQ(Joystick_InitMapping(dir_.file("missing.map").c_str()), 0);
    EXPECT_EQ(Joystick_InitMapping(nullptr), 0);
    EXPECT_STREQ(Joystick_MapAxis(0), "X-Axis");
    EXPECT_STREQ(Joystick_MapAxis(1), "Y-Axis");
    EXPECT_STREQ(Joystick_MapAxis(2), "Z-Axis");
    EXPECT_STREQ(Joystick_MapAxis(5), "Axis 5");
    EXPECT_STREQ(Joystick_MapAxis(31), "Axis 31");
    // The same string on every call.
    EXPECT_EQ(Joystick_MapAxis(5), Joystick_MapAxis(5));
}

TEST_F(JoystickMap, FileNamesAxesAndSkipsWhatItMust)
{
    // Too long to be accepted: axis 4 keeps its default below, and the lines after it must still
    // be read.
    std::string longLine = "axis 4 = " + std::string(9000, 'L') + "\n";
    std::string map = "# a comment axis 1 = Nope\n"
                      "\n"
                      "axis 0 = Throttle\n"
                      "axis 3 = Rudder\n"
                      "axis 3 = Pedals\n"
                      "axis 40 = Far\n"
                      "axis -1 = Negative\n"
                      "axis 32 = Edge\n"
                      "garbage line\n" +
                      longLine +
                      "axis 6 Missing_Equals\n"
                      "axis 7 = Last";   // no line feed at the end
    EXPECT_EQ(Joystick_InitMapping(dir_.write("joystick.map", map).c_str()), 0);
    EXPECT_STREQ(Joystick_MapAxis(0), "Throttle");
    EXPECT_STREQ(Joystick_MapAxis(1), "Y-Axis");
    // Axis 3 is named twice in the file; the later line wins.
    EXPECT_STREQ(Joystick_MapAxis(3), "Pedals");
    EXPECT_STREQ(Joystick_MapAxis(4), "Axis 4");
    EXPECT_STREQ(Joystick_MapAxis(6), "Axis 6");
    EXPECT_STREQ(Joystick_MapAxis(7), "Last");
}

TEST_F(JoystickMap, AxesOutsideTheMapHaveNoName)
{
    EXPECT_EQ(Joystick_MapAxis(-1), nullptr);
    EXPECT_EQ(Joystick_MapAxis(32), nullptr);
}

TEST_F(JoystickMap, QuitForgetsTheMappedNames)
{
    // The word before the number need not be "axis".
    Joystick_InitMapping(dir_.write("joystick.map", "a 2 = Twist\n").c_str());
    EXPECT_STREQ(Joystick_MapAxis(2), "Twist");
    Joystick_QuitMapping();
    EXPECT_STREQ(Joystick_MapAxis(2), "Z-Axis");
}

} // namespace
