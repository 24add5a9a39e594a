// The AI console commands and the debug overlay's pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aisystem/brain/ai_debug.h"
#include "aisystem/brain/brain.h"
#include "aisystem/brain/order.h"
#include "aisystem/squad/squad.h"
#include "cockpit/console.h"
#include "cockpit/instruments.h"
#include "gameobjs/world/world.h"
#include "render/object.h"
#include "simnet/network.h"
#include "tests/aisystem/brain/stub_unit.h"

namespace {

// A world of its own (its brain manager and console), a named unit of
// side 3 as the debug unit.
class Ai_Debug : public ::testing::Test {
protected:
    // The world has to exist before Global_AI_Manager is read, as the test uses the manager that
    // comes with it.
    void SetUp() override
    {
        world = new CWorld("debug.wld", nullptr, nullptr);
        World = world;
        manager = Global_AI_Manager;
        unit = new Stub_Unit(3);
        char name[] = "RAVEN";
        unit->Set_Access_Name(name);
        manager->AddEntity(unit);
        manager->AddNamed(unit);
    }
    // The debug unit is cleared while the unit still exists, and the test's own reference is
    // dropped after the world, whose manager was given the unit. A test may already have deleted
    // the world and set it to null, which delete accepts.
    void TearDown() override
    {
        AI_Debug_Set_Current_Unit(nullptr);
        World = nullptr;
        delete world;
        unit->Release();
    }
    // Composes a page without drawing a frame. The text is copied first because DisplayDebugString
    // empties the buffer, and without that call the next page would be added to this one.
    std::string Page(unsigned page)
    {
        manager->SetDebugData(page);
        manager->Compose_Debug_Page();
        std::string text = manager->GetDebugString();
        manager->DisplayDebugString(nullptr, 0xFFFFFFFFu);
        return text;
    }
    static std::string Notify() { return Global_Console ? Global_Console->GetNotifyText() : ""; }

    CWorld *world = nullptr;
    CBrain_Manager_Class *manager = nullptr;
    Stub_Unit *unit = nullptr;
};

TEST_F(Ai_Debug, SetMissionEndsTheMissionAfterFourSeconds)
{
    const struct {
        const char *text;
        int count, result;
        const char *message;
    } cases[] = {
        {"", 0, 2, "Mission Success"}, {"1", 1, 1, "Mission Partial Success"}, {"2", 1, 0, "Mission Failed"},
        {"7", 1, 2, "Mission Success"},
    };
    // The cases share one world, so each call also has to replace the result, countdown and
    // message of the one before. An unlisted number such as 7 counts as success, like no argument.
    for (const auto &c : cases) {
        std::string text = c.text;
        end_mission(c.count, &text[0]);
        EXPECT_TRUE(world->IsEnding()) << c.text;
        EXPECT_EQ(world->GetResult(), c.result) << c.text;
        EXPECT_FLOAT_EQ(world->GetEndCountdown(), 4.0f);
        EXPECT_STREQ(Global_Console->GetMessageText(), c.message);
    }
}

// The command is a toggle on the current debug unit: the first call sets OBJ_FLAG_NO_DAMAGE and
// the second clears it, each with its own notice.
TEST_F(Ai_Debug, SetCamtiTwiceRestoresTheUnitsVulnerability)
{
    AI_Debug_Set_Current_Unit(unit);
    char none[] = "";
    set_target_invincible(0, none);
    EXPECT_NE(*unit->GetGameFlags() & OBJ_FLAG_NO_DAMAGE, 0u);
    EXPECT_EQ(Notify(), "Current Target Invincible");
    set_target_invincible(0, none);
    EXPECT_EQ(*unit->GetGameFlags() & OBJ_FLAG_NO_DAMAGE, 0u);
    EXPECT_EQ(Notify(), "Current Target not INVINCIBLE");
}

TEST_F(Ai_Debug, PingSwitchesTheLatencyPageOnAndOff)
{
    char none[] = "";
    set_ping_debug(0, none);
    EXPECT_TRUE(manager->GetDebugDisplay());
    // The latency page is number 13 of the same overlay, so set_ping_debug changes both the page
    // and the switch that set_ai_debug uses.
    EXPECT_EQ(manager->GetDebugData(), 13u);
    set_ping_debug(0, none);
    EXPECT_FALSE(manager->GetDebugDisplay());
    char three[] = "3";
    set_ai_debug(1, three);
    EXPECT_TRUE(manager->GetDebugDisplay());
    EXPECT_EQ(manager->GetDebugData(), 3u);
    set_ai_debug(0, none);
    EXPECT_FALSE(manager->GetDebugDisplay());
}

TEST_F(Ai_Debug, SelfDestructNeedsAUnitOfThatName)
{
    char nobody[] = "NOBODY";
    // An unknown name must leave the other units alone; the second call shows that the same
    // command does work on a match.
    kill_named(1, nobody);
    EXPECT_FALSE(unit->IsDead());
    char raven[] = "RAVEN";
    kill_named(1, raven);
    EXPECT_TRUE(unit->IsDead());
}

TEST_F(Ai_Debug, SwitchesAndNotices)
{
    char none[] = "", zero[] = "0", teams[] = "3 4", one[] = "1";
    set_ai_vision(0, none);
    EXPECT_EQ(AICMD_Allow_Complex_Vision, 0);
    EXPECT_EQ(Notify(), "AI Complex Vision=0");
    set_ai_vision(1, one);
    EXPECT_EQ(AICMD_Allow_Complex_Vision, 1);
    // Both numbers travel in one string, team first and level second, although the count is 1.
    set_team_defcon(1, teams);
    EXPECT_EQ(Notify(), "Team 3 to DEFCON4");
    EXPECT_EQ(manager->GetDefcon(3), 4u);
    char side[] = "3";
    team_auto_off(1, side);
    EXPECT_EQ(Notify(), "AUTOPILOT Team 3 is OFF");
    // Without an argument the command applies to all teams instead of one.
    team_auto_on(0, none);
    EXPECT_EQ(Notify(), "All AUTOPILOTs ON");
    show_tactical_objects(1, one);
    EXPECT_TRUE(AICMD_All_Tactical_Objects);
    EXPECT_EQ(Notify(), "Tactical Map Objects 1");
    show_tactical_objects(0, none);
    EXPECT_FALSE(AICMD_All_Tactical_Objects);
    char code[] = "6";
    set_showvectors(1, code);
    EXPECT_TRUE(DebugVectors);
    EXPECT_EQ(DebugVectorCode, 6u);
    set_showvectors(0, none);
    EXPECT_FALSE(DebugVectors);
    // No argument switches the paths on, and an explicit 0 switches them off; show_frame_debug
    // below behaves alike.
    set_showpath(0, none);
    EXPECT_EQ(AICMD_Do_Paths, 1);
    set_showpath(1, zero);
    EXPECT_EQ(AICMD_Do_Paths, 0);
    show_frame_debug(0, none);
    EXPECT_TRUE(ShowFrameDebugging);
    show_frame_debug(1, zero);
    EXPECT_FALSE(ShowFrameDebugging);
    char classes[] = "3 2";
    set_team_class_focus(1, classes);
    EXPECT_EQ(Notify(), "Camera Target Team 3, Class 2");
    EXPECT_FALSE(manager->GetFocusList().empty()) << "no class 2 units: every unit";
    // The debug variables are globals that outlive the fixture, and switching the vectors off is
    // not relied on to reset their code.
    DebugVectorCode = 0;
}

TEST_F(Ai_Debug, OverlayPages)
{
    EXPECT_EQ(Page(0), "\"Current Unit\" no information available.") << "no player, no choice";
    AI_Debug_Set_Current_Unit(unit);
    const std::string current = Page(0);
    // A find result of 0 means that the page begins with this text, while npos below means that it
    // is missing.
    EXPECT_EQ(current.find("Current: "), 0u);
    EXPECT_NE(current.find(" side=3\n"), std::string::npos);
    EXPECT_NE(current.find("enr=180.00\n"), std::string::npos);
    EXPECT_EQ(Page(1), "\"Focus Unit\" no information.");
    EXPECT_EQ(Page(2), "Nearest Enemy: no information.");
    for (unsigned page : {5u, 6u, 7u, 8u})
        EXPECT_EQ(Page(page), "No Squad.") << page;
    EXPECT_EQ(Page(9), "\"Team\"");
    EXPECT_EQ(Page(10).find("Pathfinder Stats:\n  AVLN:\t "), 0u);
    // The brain's fields are set directly, so the page can be checked without running any AI.
    unit->GetBrain()->control_mode = CONTROL_DIRECT;
    unit->GetBrain()->engagement_mode = ENGAGEMENT_COMBAT;
    unit->GetBrain()->combat_time = 2.5f;
    const std::string control = Page(11);
    EXPECT_NE(control.find("CONTROL_DIRECT\n_COMBAT_: 2.5000\n"), std::string::npos) << control;
    // Two orders are issued so that the page shows them both, in the order they were given.
    Issue_Order(unit, ORDER_MOVETO, 0, 0, nullptr, nullptr, nullptr);
    Issue_Order(unit, ORDER_CHG_TARGETING, 0, 0, nullptr, nullptr, nullptr);
    const std::string orders = Page(12);
    EXPECT_NE(orders.find("ORDER_MOVETO\nORDER_CHG_TARGETING\n"), std::string::npos) << orders;
    EXPECT_EQ(Page(14), "");
    // Swap_Brain hands back the old context, which is kept and put back at the end so that the
    // unit is whole again for TearDown.
    CBrainContext *context = unit->Swap_Brain(nullptr);
    EXPECT_EQ(Page(5), "\"Weapons Target\" no Brain Context") << "the squad page shares the target page's notice";
    EXPECT_EQ(Page(4), "\"Weapons Target\" no Brain Context");
    unit->Swap_Brain(context);
}

// The unit's own active-sensor bit, whatever its brain last noted.
TEST_F(Ai_Debug, TheCurrentPageShowsTheUnitsActiveSensors)
{
    AI_Debug_Set_Current_Unit(unit);
    // The brain's note is set to the opposite of the unit's real state, here and in the second
    // half, so a page that read the note would fail both checks.
    unit->GetBrain()->sensors_active = false;
    Set_Active_Radar(unit, true);
    EXPECT_NE(Page(0).find("sens:1 "), std::string::npos);
    unit->GetBrain()->sensors_active = true;
    Set_Active_Radar(unit, false);
    EXPECT_NE(Page(0).find("sens:0 "), std::string::npos);
}

// Each other player's line shows his own lag and send rate.
TEST_F(Ai_Debug, TheLatencyPageShowsEachPlayersOwnLag)
{
    ASSERT_TRUE(world->Start_Network(nullptr, nullptr));
    Network_Class *net = world->GetNetwork();
    struct Player {
        const char *name;
        float lag, interval;
    };
    // Lag is shown in milliseconds and the rate as 1 / interval: 0.25 s gives 250 and 0.5 s gives
    // 2 per second, while 0.0625 and 0.25 give 62.5 and 4. Different values per player would
    // expose a line that used another's figures.
    const Player players[] = {{"FAR", 0.25f, 0.5f}, {"NEAR", 0.0625f, 0.25f}};
    std::vector<Stub_Unit *> units;
    for (const Player &p : players) {
        units.push_back(new Stub_Unit(1));
        units.back()->Set_Name(p.name);
        units.back()->SetLagTime(p.lag);
        units.back()->SetPacketInterval(p.interval);
        net->AddPlayer(units.back(), true);
    }
    EXPECT_EQ(Page(13), "FAR: Latency = 250.000000, rate = 2.000000\nNEAR: Latency = 62.500000, rate = 4.000000\n");
    // The world goes before the players are released, since its network was given them. The null
    // pointer keeps TearDown from deleting it twice.
    World = nullptr;
    delete world;
    world = nullptr;
    for (Stub_Unit *u : units)
        u->Release();
}

TEST_F(Ai_Debug, ALongTextGrowsTheBufferAndTheNextFrameStartsEmpty)
{
    const std::string line(700, 'x');
    // The number after the 700 characters shows that the end of a long text is kept, giving 702
    // characters in all.
    manager->AddToDebugString("%s|%d", line.c_str(), 5);
    EXPECT_EQ(manager->GetDebugString(), line + "|5");
    manager->SetDebugDisplay(true);
    manager->SetDebugData(9);
    // Displaying must empty the buffer even after it has grown, so that the long text does not
    // return in the next frame.
    manager->DisplayDebugData(nullptr);
    EXPECT_EQ(manager->GetDebugString(), "");
}

}  // namespace
