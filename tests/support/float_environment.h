// Default_Float_Environment: gives every test the processor's default
// floating-point environment (round to nearest, full precision), whatever the
// test before it left. The simulation's start-up switches the x87 control
// word and MXCSR to its own rounding for the rest of the process, and a test
// that starts it would otherwise change the arithmetic of the tests after it.
#pragma once

#include <cfenv>
#include <gtest/gtest.h>

class Default_Float_Environment : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo &) override { fesetenv(FE_DFL_ENV); }

    static void Install()
    {
        ::testing::UnitTest::GetInstance()->listeners().Append(new Default_Float_Environment);
    }
};
