// Sounds and spoken lines of the scripts on OpenAL's null device.
#include <gtest/gtest.h>

#include "aisystem/brain/brain.h"
#include "aisystem/script/stdmt7.h"
#include "aisystem/squad/squadmate.h"
#include "cockpit/console.h"
#include "tests/aisystem/brain/stub_unit.h"
#include "tests/aisystem/script/script_fixture.h"
#include "tests/sound/sound_fixture.h"

namespace {

// Runs state 0 of the script with `as` as the current AI unit.
void Run_State0(Script_Class *s, Entity_Class *as)
{
    // The current unit is set only around the run, so a later test does not start with a pointer
    // to a unit already released.
    Current_AI_Entity = as;
    s->TriggerState(0);
    s->Execute();
    Current_AI_Entity = nullptr;
    EXPECT_FALSE(s->IsBroken());
}

TEST_F(Sound_Test, TriggerSoundPlaysOnTheCurrentUnitAndNothingForTheWorldsScript)
{
    EarJukeBox &box = Open();
    Stub_Unit *unit = new Stub_Unit(3);
    Script_Fixture fx;
    // The last number is the size of the arguments in bytes; one string takes 4.
    Script_Class *s = fx.Add("SOUND.O", Script_Call_Program("TriggerSound", 0, "string:\"boom1.wav\"", 4));
    fx.Link();
    Run_State0(s, nullptr);
    Step();
    EXPECT_EQ(box.PlayingCount(), 0u) << "no unit to play on";
    Run_State0(s, unit);
    Step();
    ASSERT_EQ(box.PlayingCount(), 1u);
    C3DNoise *playing = box.PlayingList()[0];
    EXPECT_EQ(playing->GetRefObj(), unit);
    EXPECT_TRUE(playing->IsItPlaying());
    // The sound still refers to the unit, so the box is closed before the test lets go of the
    // unit.
    Close();
    unit->Release();
}

// The line passes through three holders: the script queues it in the console, SimulateDialog hands
// it to the squadmate's own queue, and PlayDialog turns it into a sound. The console keeps its
// entry while the line is being spoken, so a flush has to clear both sides.
TEST_F(Sound_Test, ASquadmatesQueuedLineIsSpokenByHisVoice)
{
    EarJukeBox &box = Open();
    CBrain_Manager_Class *manager = new CBrain_Manager_Class;
    Global_AI_Manager = manager;
    ASSERT_NE(Global_Dialog_Manager, nullptr);
    CConsole_Class *console = new CConsole_Class(320, 380, nullptr);
    Global_Console = console;
    Stub_Unit *mate = new Stub_Unit(1);
    SquadMate_Dialog_Provider *voice =
        Global_Dialog_Manager->InitializeDialogProvider(mate, Global_Dialog_Manager->SquadMateName(0));
    ASSERT_NE(voice, nullptr);

    Script_Fixture fx;
    // The two programs differ only in the id, 6 against 7; 7 means the squadmate registered above
    // under name 0.
    Script_Class *nobody =
        fx.Add("NOBODY.O", Script_Call_Program("QueueDialog", 2, "string:\"voice1.wav\" float:0 int:6", 12));
    Script_Class *first =
        fx.Add("FIRST.O", Script_Call_Program("QueueDialog", 2, "string:\"voice1.wav\" float:0 int:7", 12));
    fx.Link();
    Run_State0(nobody, nullptr);
    EXPECT_EQ(console->GetQueuedDialogCount(), 0) << "id 6 is no squadmate";
    Run_State0(first, nullptr);
    ASSERT_EQ(console->GetQueuedDialogCount(), 1);

    console->SimulateDialog(0.05);   // handed to squadmate number 0
    ASSERT_EQ(voice->Queue().size(), 1u);
    voice->PlayDialog(0.05);
    Step();
    ASSERT_EQ(box.PlayingCount(), 1u);
    EXPECT_EQ(box.PlayingList()[0]->Template, voice->Mouth());
    console->SimulateDialog(0.05);
    EXPECT_EQ(console->GetQueuedDialogCount(), 1) << "held while his mouth speaks it";

    // Flushed: the line leaves his mouth too.
    console->FlushDialog();
    EXPECT_EQ(console->GetQueuedDialogCount(), 0);
    EXPECT_EQ(voice->Mouth(), nullptr);
    EXPECT_TRUE(voice->Queue().empty());

    // Each global is cleared before its object is deleted, so code running during the deletion
    // finds null, not a half-destroyed object.
    Global_Console = nullptr;
    delete console;
    Global_AI_Manager = nullptr;
    delete manager;
    mate->Release();
    Close();
}

}  // namespace
