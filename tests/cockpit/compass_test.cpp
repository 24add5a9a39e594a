// The compass's checkpoints: the table's slots and selection, arrival by
// the player's unit every three seconds, and the checkpoint block (round
// trip, the text form annmake writes, malformed blocks refused).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "aisystem/brain/brain.h"
#include "aisystem/script/script.h"
#include "cockpit/checkpoint_block.h"
#include "cockpit/input_binding.h"
#include "cockpit/instruments.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/world/world.h"

namespace compass_test {

namespace {

// A script that counts the states raised in it.
struct Counting_Script : Script_Class {
    explicit Counting_Script(const char *name) : Script_Class(name) {}
    // Keeps the state numbers in the order they were raised, so a test can check both how often
    // the compass fired and with which number.
    void TriggerState(int n) override { raised.push_back(n); }
    std::vector<int> raised;
};

// The compass is built on an entity constructed with true, which gives it a checkpoint table once
// something is set. Global_User_Entity is not set here: a test that wants arrivals assigns it
// itself. The matrix only serves as the argument Simulate needs.
struct Compass_Fixture : testing::Test {
    void SetUp() override
    {
        player = new Entity_Class(true);
        compass = new CCompass(player, nullptr, nullptr, 640, 480);
    }
    void TearDown() override
    {
        // The global is cleared first, so it never points at the entity released two lines below.
        // The compass goes before the player because it was constructed with that pointer.
        Global_User_Entity = nullptr;
        compass->Release();
        player->Release();
    }
    // Moves the unit on the ground plane only. The height p[1] keeps its value, so distances in
    // these tests come from x and z.
    void Place_Player(double x, double z)
    {
        player->Get_Transform()->p[0] = x;
        player->Get_Transform()->p[2] = z;
    }
    Entity_Class *player = nullptr;
    CCompass *compass = nullptr;
    Matrix_3D_Class frame;
};

// The tape's marks at bearings given in any turn, the left end's range
// (-450, -90] among them: a bearing just short of a turn below zero is the
// west it stands for, never north.
TEST(Compass_Tape, EveryMarkReadsItsBearingInAnyTurn)
{
    // The values expected in a mark's text field at the four cardinal bearings. NONE is expected
    // wherever the tape has no letter.
    enum { NONE = 0, N = 49, W = 50, S = 51, E = 52 };
    struct Case {
        double degrees;
        int text, tick;
    };
    // The rows agree with bringing the bearing into one turn and taking the nearest whole degree.
    // -449.51 + 720 = 270.49, which is 270 and so W, while -449.4 + 720 = 270.6 is 271 and has no
    // mark. -360.4 becomes 359.6, which rounds up to a full turn and must read N. Ticks are 6 at a
    // letter and 2 at plain tens such as 10, and 45 has none.
    const Case cases[] = {
        {-450, W, 6},     {-449.75, W, 6},  {-449.51, W, 6}, {-449.4, NONE, 0}, {-90, W, 6},
        {-89.6, W, 6},    {-360.4, N, 6},   {-360, N, 6},    {-270, E, 6},      {-180.2, S, 6},
        {-10, NONE, 2},   {0, N, 6},        {0.4, N, 6},     {10, NONE, 2},     {45, NONE, 0},
        {90, E, 6},       {180, S, 6},      {270, W, 6},     {359.5, N, 6},     {360, N, 6},
        {449.7, E, 6},
    };
    for (const Case &c : cases) {
        const Compass_Tape_Mark mark = Compass_Mark_At(c.degrees);
        EXPECT_EQ(mark.text, c.text) << c.degrees;
        EXPECT_EQ(mark.tick, c.tick) << c.degrees;
    }
}

TEST_F(Compass_Fixture, NextFreeSlotsRunOutAfterTwentySixSetsEvenWhenSlotsWereFreed)
{
    // The overload without an index hands out slots in order from 0 and returns the slot it
    // filled. A null name is replaced by "Check " and the slot number.
    for (int i = 0; i < MAX_CHECK_POINTS; ++i)
        EXPECT_EQ(compass->SetCheckPoint(Vector_3D_Class(i, 0, 0), nullptr, 0), i);
    EXPECT_STREQ(compass->GetCheckPoint(3)->name, "Check 3");
    // Freeing slot 4 clears its used flag, but the next set still gets -1: this overload does not
    // go back to fill gaps. An indexed set is the way to name a particular slot.
    compass->DeActivateCheckPoint(4);
    EXPECT_FALSE(compass->GetCheckPoint(4)->used);
    EXPECT_EQ(compass->SetCheckPoint(Vector_3D_Class(0, 0, 0), "late", 0), -1);
}

TEST(Compass, AComputerUnitsCompassMakesNoTableForANextFreeSet)
{
    Entity_Class *unit = new Entity_Class(false);
    CCompass *compass = new CCompass(unit, nullptr, nullptr, 640, 480);
    // For an entity constructed with false the set fails with -1 and no table comes into being, so
    // GetCheckPoint gives null even for index 0. Callers must check for that before reading a
    // slot.
    EXPECT_EQ(compass->SetCheckPoint(Vector_3D_Class(0, 0, 0), "A", 0), -1);
    EXPECT_EQ(compass->GetCheckPoint(0), nullptr);
    compass->Release();
    unit->Release();
}

TEST_F(Compass_Fixture, AnIndexedSetSelectsTheFirstCheckpointEvenWithoutActivation)
{
    // After the colour come the radius, the script, the state to raise in it, and the activation
    // flag. The flag is false here, yet the slot ends up selected and active because nothing was
    // selected before it.
    compass->SetCheckPoint(5u, Vector_3D_Class(1, 2, 3), "FIRST", 0x11223344ul, 16, nullptr, -1, false);
    EXPECT_EQ(compass->GetSelected(), 5u);
    EXPECT_TRUE(compass->GetCheckPoint(5)->active);
    EXPECT_EQ(compass->GetCheckPoint(5)->color, 0x11223344u);
    compass->SetCheckPoint(9u, Vector_3D_Class(0, 0, 0), "SECOND", 0, 16, nullptr, -1, false);
    EXPECT_EQ(compass->GetSelected(), 5u) << "a second one is not selected without activation";
    // The same slot set again, now with activation: the selection moves to 9, but the slot was
    // already used, so the count stays at 2.
    compass->SetCheckPoint(9u, Vector_3D_Class(0, 0, 0), "SECOND", 0, 16, nullptr, -1, true);
    EXPECT_EQ(compass->GetSelected(), 9u);
    EXPECT_EQ(compass->GetCheckPointCount(), 2u) << "setting a used slot again does not count it twice";
}

TEST_F(Compass_Fixture, ANameIsCutToThirtyTwoCharacters)
{
    const std::string forty(40, 'N');
    // The 40 letters overrun the name field. Comparing as strings also shows that a terminator
    // follows the 32nd letter, since the copy would otherwise run on past it.
    compass->SetCheckPoint(0u, Vector_3D_Class(0, 0, 0), forty.c_str(), 0);
    EXPECT_EQ(std::string(compass->GetCheckPoint(0)->name), std::string(32, 'N'));
}

TEST_F(Compass_Fixture, IndexesOfTwentySixOrMoreLeaveTheTableUnchanged)
{
    compass->SetCheckPoint(2u, Vector_3D_Class(0, 0, 0), "KEEP", 0);
    // 26 is the first index past the table, whose slots are 0 to 25. The set leaves activation at
    // its default, which selects the slot, so a missing range check would also show up as a
    // changed selection.
    for (unsigned bad : {26u, 27u, 1000u}) {
        compass->SetCheckPoint(bad, Vector_3D_Class(9, 9, 9), "BAD", 0);
        compass->ActivateCheckPoint(bad);
        compass->DeActivateCheckPoint(bad);
        compass->DoCheckpointProximityCheck(bad);
    }
    EXPECT_EQ(compass->GetCheckPointCount(), 1u);
    EXPECT_EQ(compass->GetSelected(), 2u);
    EXPECT_EQ(compass->GetCheckPoint(26), nullptr);
}

TEST_F(Compass_Fixture, NextAndPreviousWrapRoundTheUsedSlots)
{
    compass->SetCheckPoint(3u, Vector_3D_Class(0, 0, 0), "C", 0);
    compass->NextCheckPoint();
    EXPECT_EQ(compass->GetSelected(), 3u) << "one checkpoint: nothing to move to";
    // With the activation flag left out, a set selects its slot even when another is already
    // selected.
    compass->SetCheckPoint(7u, Vector_3D_Class(0, 0, 0), "G", 0);
    ASSERT_EQ(compass->GetSelected(), 7u);
    // Only 3 and 7 are used, so the step up from 7 runs past 25, starts again at 0 and stops at 3.
    compass->NextCheckPoint();
    EXPECT_EQ(compass->GetSelected(), 3u);
    compass->PrevCheckPoint();
    EXPECT_EQ(compass->GetSelected(), 7u);
    // Set without activation, so the selection stays at 7 and the used slots are 3, 7 and 20. The
    // first step back reaches 3; the second goes below 0, resumes at 25 and stops at 20.
    compass->SetCheckPoint(20u, Vector_3D_Class(0, 0, 0), "T", 0, 16, nullptr, -1, false);
    compass->PrevCheckPoint();
    EXPECT_EQ(compass->GetSelected(), 3u);
    compass->PrevCheckPoint();
    EXPECT_EQ(compass->GetSelected(), 20u) << "wraps from 0 to 25";
}

TEST_F(Compass_Fixture, SelectNavPointSelectsTheNext)
{
    compass->SetCheckPoint(1u, Vector_3D_Class(0, 0, 0), "A", 0);
    // This set leaves slot 2 selected, so the step to the next one wraps round to slot 1.
    compass->SetCheckPoint(2u, Vector_3D_Class(0, 0, 0), "B", 0);
    CInputBinding press("Select Nav Point");
    press.setValue(1);
    // UpdateControl reads the control through this global. The binding lives on the stack, so the
    // pointer must be cleared again before the test returns.
    gamectrlNavPointSelect = &press;
    compass->UpdateControl();
    gamectrlNavPointSelect = nullptr;
    EXPECT_EQ(compass->GetSelected(), 1u);
}

TEST_F(Compass_Fixture, ThePlayerWithinTheRadiusRaisesTheStateOnceAtTheThreeSecondChecks)
{
    Counting_Script *script = new Counting_Script("GOAL");
    compass->SetCheckPoint(0u, Vector_3D_Class(100, 0, 100), "GOAL", 0, 16, script, 4, true);
    // Same place and same script as slot 0, but with state 0. Reaching it recolours the slot
    // without raising anything, which is why only one state is recorded for two checkpoints
    // reached.
    compass->SetCheckPoint(1u, Vector_3D_Class(100, 0, 100), "ZERO", 0, 16, script, 0, false);
    Global_User_Entity = player;
    Place_Player(90, 90);   // 10 m away on the larger axis
    // Frames of 0.5 s: the first check falls on the sixth.
    for (int frame = 1; frame <= 5; ++frame)
        compass->Simulate(this->frame, 0.5);
    EXPECT_TRUE(script->raised.empty()) << "proximity is not tested every frame";
    compass->Simulate(frame, 0.5);
    ASSERT_EQ(script->raised.size(), 1u);
    EXPECT_EQ(script->raised[0], 4);
    // Raising the state sets it to -1 in the slot, and that keeps later checks from raising it
    // again while the player stays inside.
    EXPECT_EQ(compass->GetCheckPoint(0)->state, -1);
    EXPECT_EQ(compass->GetCheckPoint(0)->color, 0xFFFFA62Fu);
    EXPECT_EQ(compass->GetCheckPoint(1)->color, 0xFFFFA62Fu) << "state 0 turns to the reached colour";
    EXPECT_TRUE(compass->GetCheckPoint(0)->used) << "the checkpoint stays set";
    // Twelve frames of 0.5 s are 6 s, enough for two more checks with the player still in range.
    // The counter hides the fixture's matrix, hence this->frame.
    for (int frame = 0; frame < 12; ++frame)
        compass->Simulate(this->frame, 0.5);
    EXPECT_EQ(script->raised.size(), 1u) << "raised once";
    script->Release();
}

TEST_F(Compass_Fixture, AUnitPassingThroughBetweenChecksDoesNotArrive)
{
    Counting_Script *script = new Counting_Script("GOAL");
    compass->SetCheckPoint(0u, Vector_3D_Class(0, 0, 0), "GOAL", 0, 4, script, 2, true);
    Global_User_Entity = player;
    Place_Player(50, 0);
    // Three steps of 1 s make one check, on the third. The player stands at the centre after 2 s,
    // when nothing is tested, and is 50 away from a radius of 4 when the check comes.
    compass->Simulate(frame, 1.0);
    Place_Player(0, 0);   // inside for a second only
    compass->Simulate(frame, 1.0);
    Place_Player(-50, 0);
    compass->Simulate(frame, 1.0);
    EXPECT_TRUE(script->raised.empty());
    script->Release();
}

// --- The block ------------------------------------------------------------------

TEST_F(Compass_Fixture, TheBlockRoundTripsAndFindsScriptsByName)
{
    // A block stores a script by its name, so loading needs a manager whose project can turn
    // "DOORS" back into the object. The manager must be in the global before the load.
    CBrain_Manager_Class *manager = new CBrain_Manager_Class;
    Global_AI_Manager = manager;
    // In place of the manager's default project.
    if (manager->project)
        manager->project->Release();
    manager->project = new Base_Project_Class("test");
    Counting_Script *script = new Counting_Script("DOORS");
    // Registers the script with the project, which lets the load below find it by name.
    manager->project->Add_Master_Reference(script);

    compass->SetCheckPoint(4u, Vector_3D_Class(1.5, -2, 3e6), "NORTH GATE", 0xFF00FF00ul, 12.5f, script, 7, true);
    compass->SetCheckPoint(9u, Vector_3D_Class(0, 0, 0), nullptr, 0);
    const std::vector<uint8_t> bytes = compass->SaveCheckPoints();
    // Called with null, SaveCheckPoints writes nothing and returns the size needed. It must agree
    // with the length of the vector form.
    ASSERT_EQ(static_cast<int>(bytes.size()), compass->SaveCheckPoints(nullptr));

    // A second compass with no checkpoints of its own, so whatever its slots hold afterwards came
    // from the bytes.
    CCompass *copy = new CCompass(player, nullptr, nullptr, 640, 480);
    ASSERT_EQ(copy->LoadCheckPoints(reinterpret_cast<const char *>(bytes.data()), bytes.size()),
              static_cast<int>(bytes.size()));
    const compass_checkpoint_struct *slot = copy->GetCheckPoint(4);
    EXPECT_EQ(copy->GetSelected(), 4u);
    EXPECT_STREQ(slot->name, "NORTH GATE");
    EXPECT_EQ(slot->color, 0xFF00FF00u);
    EXPECT_EQ(slot->state, 7);
    EXPECT_FLOAT_EQ(slot->radius, 12.5f);
    EXPECT_DOUBLE_EQ(slot->position.z, 3e6);
    EXPECT_TRUE(slot->active && slot->used);
    // The very same object, reached through the project. Slot 9 was set without a script and must
    // come back with null.
    EXPECT_EQ(slot->script, script);
    EXPECT_STREQ(copy->GetCheckPoint(9)->name, "Check 9");
    EXPECT_EQ(copy->GetCheckPoint(9)->script, nullptr);
    copy->Release();

    // The global is cleared before the manager is deleted, so nothing can reach the dead manager
    // through it.
    Global_AI_Manager = nullptr;
    delete manager;
    script->Release();
}

TEST_F(Compass_Fixture, ACompassWithoutTableSavesTheCountZeroAlone)
{
    // Without a table the block is a single zero word: no selection and no records follow the
    // count.
    const std::vector<uint8_t> bytes = compass->SaveCheckPoints();
    EXPECT_EQ(bytes, std::vector<uint8_t>(4, 0));
    // The load must stop after the count and report 4 bytes used, leaving the bytes behind it to
    // whoever reads the stream next.
    const char trailing[8] = {0, 0, 0, 0, 'o', 'b', 'j', 0};
    EXPECT_EQ(compass->LoadCheckPoints(trailing, sizeof trailing), 4);
}

TEST_F(Compass_Fixture, MalformedBlocksAreRefusedAndChangeNothing)
{
    // Gives the compass a table and a selection of its own, so a refused block that had been
    // partly applied would be noticed.
    compass->SetCheckPoint(1u, Vector_3D_Class(0, 0, 0), "KEPT", 0);
    Checkpoint_Block block;
    block.hasTable = true;
    block.selected = 3;
    block.slots[3].used = true;
    block.slots[3].name = "NEW";
    std::vector<uint8_t> good;
    Write_Checkpoint_Block(block, good);

    // The first word is the number of slots. 25 does not match the table, so the records cannot be
    // read as its slots.
    std::vector<uint8_t> wrongCount = good;
    wrongCount[0] = 25;
    std::vector<uint8_t> shortBlock(good.begin(), good.end() - 1);
    // Slot 0's name starts after the two header words and five record words.
    std::vector<uint8_t> unterminated(good.begin(), good.begin() + 8 + 20);
    // The data ends inside a name: 28 bytes of header and record words, one letter and no
    // terminator. The search for the end of the name has to stop at the given size.
    unterminated.push_back('X');
    // A selection past the table: the compass would draw and step from it.
    std::vector<uint8_t> selected26 = good, selectedAll = good;
    // 26 is one past the last slot. Four bytes of 0xFF make the largest unsigned word, which must
    // not pass as a -1 meaning no selection.
    selected26[4] = 26;
    selectedAll[4] = selectedAll[5] = selectedAll[6] = selectedAll[7] = 0xFF;
    // The case {1, 0} is two bytes long, too short even for the count word.
    const std::vector<uint8_t> cases[] = {wrongCount, shortBlock, unterminated, {1, 0}, selected26, selectedAll};
    for (const std::vector<uint8_t> &bytes : cases) {
        EXPECT_EQ(compass->LoadCheckPoints(reinterpret_cast<const char *>(bytes.data()), bytes.size()), -1);
        EXPECT_EQ(compass->GetSelected(), 1u);
        EXPECT_STREQ(compass->GetCheckPoint(1)->name, "KEPT");
        EXPECT_FALSE(compass->GetCheckPoint(3)->used);
    }
    // The unaltered block loads, so each refusal above is due to the one change made to it.
    EXPECT_EQ(compass->LoadCheckPoints(reinterpret_cast<const char *>(good.data()), good.size()),
              static_cast<int>(good.size()));
    EXPECT_EQ(compass->GetSelected(), 3u);
}

TEST_F(Compass_Fixture, ALoadCountsItsUsedSlotsForStepping)
{
    // Two checkpoints set before the load; the block holds three others.
    compass->SetCheckPoint(0u, Vector_3D_Class(0, 0, 0), "OLD A", 0);
    compass->SetCheckPoint(1u, Vector_3D_Class(0, 0, 0), "OLD B", 0);
    Checkpoint_Block block;
    block.hasTable = true;
    block.selected = 5;
    // Slots 0 and 1 stay unused in the block, so loading it must also remove OLD A and OLD B.
    for (int i : {5, 11, 20}) {
        block.slots[i].used = true;
        block.slots[i].name = "C" + std::to_string(i);
    }
    std::vector<uint8_t> bytes;
    Write_Checkpoint_Block(block, bytes);
    CCompass *fresh = new CCompass(player, nullptr, nullptr, 640, 480);
    // One compass had two checkpoints and the other none, yet both must count 3: a load replaces
    // the count, where adding to it would give 5.
    for (CCompass *c : {compass, fresh}) {
        ASSERT_EQ(c->LoadCheckPoints(reinterpret_cast<const char *>(bytes.data()), bytes.size()),
                  static_cast<int>(bytes.size()));
        EXPECT_EQ(c->GetCheckPointCount(), 3u);
        // From 5 the next is 11. Two steps back go to 5 and then wrap to 20; had OLD B survived,
        // the second step would have stopped at 1.
        c->NextCheckPoint();
        EXPECT_EQ(c->GetSelected(), 11u);
        c->PrevCheckPoint();
        c->PrevCheckPoint();
        EXPECT_EQ(c->GetSelected(), 20u);
    }
    fresh->Release();
}

TEST_F(Compass_Fixture, SteppingEndsWithEveryCheckpointRemoved)
{
    compass->SetCheckPoint(3u, Vector_3D_Class(0, 0, 0), "A", 0);
    compass->SetCheckPoint(7u, Vector_3D_Class(0, 0, 0), "B", 0);
    // Both slots lose their used flag while the count stays at 2, so the count alone does not stop
    // a step. The search must give up after one round and leave the selection at 7.
    compass->DeActivateCheckPoint(3);
    compass->DeActivateCheckPoint(7);
    ASSERT_EQ(compass->GetCheckPointCount(), 2u) << "the count is never lowered";
    compass->NextCheckPoint();
    compass->PrevCheckPoint();
    EXPECT_EQ(compass->GetSelected(), 7u);
    // Neither does a saved block naming a selection past the table leave
    // one behind to step from: it is refused.
    Checkpoint_Block block;
    block.hasTable = true;
    block.selected = 30;
    std::vector<uint8_t> bytes;
    Write_Checkpoint_Block(block, bytes);
    EXPECT_EQ(compass->LoadCheckPoints(reinterpret_cast<const char *>(bytes.data()), bytes.size()), -1);
    compass->NextCheckPoint();
    compass->PrevCheckPoint();
    EXPECT_EQ(compass->GetSelected(), 7u);
    const std::vector<uint8_t> saved = compass->SaveCheckPoints();
    Checkpoint_Block back;
    // A positive result is the number of bytes read. The selection is saved as it stands, even
    // though slot 7 is no longer used.
    ASSERT_GT(Read_Checkpoint_Block(saved.data(), saved.size(), back), 0);
    EXPECT_EQ(back.selected, 7u);
}

TEST(CheckpointText, TheTextFormBecomesTheBlock)
{
    // A slot line holds the index, colour, two flags with active first, state, radius, x, y, z,
    // name and an optional script. Colours may be hexadecimal or decimal: 4294901760 is
    // 0xFFFF0000. A name of "-" stands for an empty one.
    const std::string text = "# two checkpoints\n"
                             "selected 2\n"
                             "slot 2 0xFF0000FF 1 1 5 20.5 10 0 -30 RALLY MISSION\n"
                             "slot 6 4294901760 0 1 -1 16 1 2 3 -\n";
    Checkpoint_Block block;
    ASSERT_TRUE(Parse_Checkpoint_Text(text, block));
    EXPECT_TRUE(block.hasTable);
    EXPECT_EQ(block.selected, 2u);
    EXPECT_EQ(block.slots[2].color, 0xFF0000FFu);
    EXPECT_EQ(block.slots[2].name, "RALLY");
    EXPECT_EQ(block.slots[2].script, "MISSION");
    EXPECT_EQ(block.slots[2].state, 5);
    EXPECT_DOUBLE_EQ(block.slots[2].position[2], -30);
    EXPECT_EQ(block.slots[6].name, "");
    EXPECT_FALSE(block.slots[6].active);

    std::vector<uint8_t> bytes;
    Write_Checkpoint_Block(block, bytes);
    Checkpoint_Block back;
    ASSERT_EQ(Read_Checkpoint_Block(bytes.data(), bytes.size(), back), static_cast<long>(bytes.size()));
    EXPECT_EQ(back.slots[2].name, "RALLY");
    EXPECT_FLOAT_EQ(back.slots[2].radius, 20.5f);

    Checkpoint_Block none;
    // A selection without any slot line is valid text but makes no table.
    ASSERT_TRUE(Parse_Checkpoint_Text("selected 0\n", none));
    EXPECT_FALSE(none.hasTable);
    // In turn: an index past the table, a colour that is no number, too few fields, an unknown
    // word, and three selections outside 0 to 25. The last two would be the same 32-bit word, so
    // both spellings are tried.
    for (const char *bad : {"slot 26 0 0 0 0 16 0 0 0 A\n", "slot 1 red 0 0 0 16 0 0 0 A\n", "slot 1 0 0\n",
                            "speed 4\n", "selected 26\n", "selected 4294967295\n", "selected -1\n"})
        EXPECT_FALSE(Parse_Checkpoint_Text(bad, none)) << bad;
}

}   // namespace

}   // namespace compass_test
