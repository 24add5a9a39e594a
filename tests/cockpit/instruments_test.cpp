// What the instrument panels already promise before they draw anything: a
// manager keeps each instrument handed to it until the manager goes.
#include <gtest/gtest.h>

#include "cockpit/instruments.h"

namespace {

// Exercises cockpit instruments and their manager without a video device: frames are stepped by
// hand, and drawing goes to a recording camera or to counters. Instruments are reference counted,
// and a manager takes over the reference it is handed, so tests that look at an instrument on
// their own account add one first. Simulate, PostSimulate and Submit_Geometry are called directly
// with chosen time steps, which makes blink timing and skipped passes exact.
TEST(InstrumentManager, KeepsEachListedInstrumentUntilItGoes)
{
    CSensorControl *panel = new CSensorControl(nullptr, 0, nullptr, nullptr);
    CSpeedometer *speedometer = new CSpeedometer(nullptr, nullptr, nullptr, 640, 480);
    speedometer->Add_Ref();   // the caller's own, besides the one handed over
    panel->AddInstrument(speedometer);
    // A null instrument must be accepted and ignored.
    panel->AddInstrument(nullptr);
    EXPECT_EQ(speedometer->Get_Ref_Count(), 2);
    // Drops the panel's only reference; its end gives back the one it held on the speedometer, 2
    // down to 1.
    panel->Release();
    EXPECT_EQ(speedometer->Get_Ref_Count(), 1);
    speedometer->Release();
}

}   // namespace

// --- The instrument base -------------------------------------------------------

#include "render/graphbuf.h"
#include "tests/support/recording_camera.h"

namespace {

TEST(Instrument, EfficiencyIsClampedAndItsQuarterKept)
{
    CInstrument instrument(nullptr, 640, 480, nullptr);
    EXPECT_FLOAT_EQ(instrument.GetReducedEfficiency(), 1.0f) << "until the first setting";
    // Each row is the value set, the efficiency expected and its quarter. 0.999995 lies about 84
    // float steps below 1 and EXPECT_FLOAT_EQ forgives only four, so the setter itself must round
    // it up to 1.
    const float cases[][3] = {{-1, 0, 0}, {0.999995f, 1, 0.25f}, {0.5f, 0.5f, 0.125f}};
    for (const auto &c : cases) {
        instrument.SetOperatingEfficiency(c[0]);
        EXPECT_FLOAT_EQ(instrument.GetOperatingEfficiency(), c[1]);
        EXPECT_FLOAT_EQ(instrument.GetReducedEfficiency(), c[2]);
    }
}

TEST(Instrument, TheDamageLabelBlinksOnceThenStays)
{
    CInstrument instrument(nullptr, 640, 480, nullptr);
    Matrix_3D_Class frame;
    instrument.Damaged(true);
    // Frames of 0.05 s: on while the on-time is at most 0.1, off while the
    // off-time is, then on for good.
    const bool shown[] = {true, true, true, false, false, false, true, true, true, true};
    // Ten frames are enough to tell one blink from a repeating one, which would go dark again on
    // the tenth.
    for (bool expected : shown) {
        instrument.PostSimulate(frame, 0.05);
        EXPECT_EQ(instrument.IsBlinkVisible(), expected);
    }
}

TEST(InstrumentManager, ADeactivatedManagerDrawsNothingButKeepsSimulating)
{
    // Counts the passes that reach it in place of simulating or drawing, so the manager's choices
    // can be read as numbers.
    struct Counting : CInstrument {
        Counting() : CInstrument(nullptr, 640, 480, nullptr) {}
        void Simulate(Matrix_3D_Class &, double) override { ++simulated; }
        void Submit_Geometry(Matrix_3D_Class &, Camera_Class &) override { ++drawn; }
        int simulated = 0, drawn = 0;
    };
    CInstrumentManager *manager = new CInstrumentManager(nullptr, nullptr);
    Counting *alive = new Counting, *dead = new Counting;
    alive->Add_Ref();
    dead->Add_Ref();
    manager->AddInstrument(alive);
    manager->AddInstrument(dead);
    // Killed but still listed: the passes must skip it, while DeActivate and RespawnInstrument
    // must still reach it.
    dead->InstantDeath();
    Graphic_Buffer_Class *buffer = new Graphic_Buffer_Class(640, 480, 4);
    Recording_Camera camera{buffer};
    Matrix_3D_Class frame;
    manager->Simulate(frame, 0.1);
    manager->Submit_Geometry(frame, camera);
    EXPECT_EQ(alive->simulated, 1);
    EXPECT_EQ(alive->drawn, 1);
    EXPECT_EQ(dead->simulated + dead->drawn, 0) << "not alive: skipped";
    manager->DeActivate();
    EXPECT_FALSE(dead->IsActivated()) << "every listed instrument is switched";
    manager->Simulate(frame, 0.1);
    manager->Submit_Geometry(frame, camera);
    EXPECT_EQ(alive->simulated, 2);
    EXPECT_EQ(alive->drawn, 1);
    // Manager and instrument are damaged separately, so the respawn has to clear both flags as
    // well as revive the dead one.
    manager->Damaged();
    dead->Damaged(true);
    manager->RespawnInstrument();
    EXPECT_FALSE(manager->IsDamaged());
    EXPECT_FALSE(dead->IsDamaged());
    EXPECT_TRUE(dead->IsAlive());
    manager->Release();
    alive->Release();
    dead->Release();
    buffer->Release();
}

TEST(Instrument, AFlippedBracketPointsItsArmsLeft)
{
    CInstrument instrument(nullptr, 640, 480, nullptr);
    Graphic_Buffer_Class *buffer = new Graphic_Buffer_Class(640, 480, 4);
    {
        Recording_Camera camera{buffer};
        instrument.Draw_Zigouigui(camera, Vector_3D_Class(116, 20, 32), true);
        ASSERT_EQ(camera.Polygons.size(), 3u);
        const std::vector<_D3DTLVERTEX> &arm = camera.Polygons[1].vertices;
        // The arm spans x 114 to 116, two pixels to the left of the 116 passed in.
        EXPECT_FLOAT_EQ(arm[0].sx, 114);
        EXPECT_FLOAT_EQ(arm[2].sx, 116);
        EXPECT_EQ(arm[0].color, 0xC0FFFFFFu) << "the instrument colour, alpha 192";
    }
    buffer->Release();
}

}   // namespace
