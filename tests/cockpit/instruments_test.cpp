// What the instrument panels already promise before they draw anything: a
// manager keeps each instrument handed to it until the manager goes.
#include <gtest/gtest.h>

#include "cockpit/instruments.h"

namespace {

TEST(InstrumentManager, KeepsEachListedInstrumentUntilItGoes)
{
    CSensorControl *panel = new CSensorControl(nullptr, 0, nullptr, nullptr);
    CSpeedometer *speedometer = new CSpeedometer(nullptr, nullptr, nullptr, 640, 480);
    speedometer->Add_Ref();   // the caller's own, besides the one handed over
    panel->AddInstrument(speedometer);
    panel->AddInstrument(nullptr);
    EXPECT_EQ(speedometer->Get_Ref_Count(), 2);
    panel->Release();
    EXPECT_EQ(speedometer->Get_Ref_Count(), 1);
    speedometer->Release();
}

}   // namespace
