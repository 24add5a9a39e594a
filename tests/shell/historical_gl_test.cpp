// The historical missions as a player meets them: the single-player menu's
// historical entry lists our missions, a click on a row briefs that one, the
// game button sets up the squad, launch hands the simulation the mission's
// binary world with the historical game type, and after the mission the
// historical debriefing shows and leads back to the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

// The fixture first: its file layer names the attributes the save code's
// listing header would otherwise define as macros.
#include "tests/shell/shell_road_fixture.h"

#include "common/widgets/ovu_listbox.h"
#include "common/widgets/ovu_ranger.h"
#include "shell/actions/mt7_briefing.h"
#include "shell/actions/mt7_uimactionlaunch.h"
#include "shell/data/mt7_campaign.h"
#include "shell/data/mt7_missioninfo.h"
#include "shell/transfer_block.h"
#include "tests/util/prj_test_support.h"

namespace historical_gl_test {

class HistoricalRoad : public ShellRoadFixture {
protected:
    // Main menu, single-player menu, the historical list.
    void ToHistoricalList()
    {
        OpenOnMainMenu();
        Click(EC_SPLASH_ALL_SINGLES_BTN);
        ASSERT_TRUE(ShownSoon(EW_SPLASH_SINGLE_PLAYER));
        Click(EC_SPLASH_SINGLE_HISTORICAL_ENTER);
        ASSERT_TRUE(ShownSoon(EW_MISSIONS_HISTORICAL));
    }
    Game_Sandbox sandbox_{"mt7hist"};
};

TEST_F(HistoricalRoad, TheListNamesOurMissionsAndOneIsLaunchedAndDebriefed)
{
    ASSERT_NO_FATAL_FAILURE(ToHistoricalList());
    EXPECT_EQ(shell->GetIntAtt(MT7_ATT_HISTORICAL), 1);
    for (int w : {EW_MISSIONS_HISTORICAL, EW_LOW_HIST_GAME, EW_LN_BRF_SUMMARY})
        EXPECT_TRUE(shell->IsWindowShown(w)) << g_Window_LDL[w].string();

    // Our historical worlds, each row showing the mission's title (its
    // world file's name is the mission's name underneath).
    auto *list = dynamic_cast<ovu_ListBox *>(shell->GetControl(EC_MISSIONS_HISTORICAL_LB));
    ASSERT_NE(list, nullptr);
    mt7_Training *historical = shell->GetHistoricalSimulation();
    ASSERT_NE(historical, nullptr);
    ASSERT_EQ(list->NumItems(), 2);
    std::vector<std::string> rows;
    for (long i = 0; i < list->NumItems(); ++i)
        rows.push_back(list->GetItemByIndex(i)->GetText());
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::string>{"Ashfield Line", "Karst Ford"}));
    EXPECT_GT(Visible(EW_MISSIONS_HISTORICAL), 50);   // the rows are drawn

    // A click on Karst Ford's row briefs it.
    const long karst = std::string(list->GetItemByIndex(0)->GetText()) == "Karst Ford" ? 0 : 1;
    ClickRow(list, karst);
    ASSERT_TRUE(PassUntil([&] { return list->GetSelectedItemIndex() == karst; }));
    EXPECT_EQ(std::string(historical->GetCurrentMissionName()), "karst");
    mt7_MissionInfo *mission = historical->GetCurrentMissionInfo();
    ASSERT_NE(mission, nullptr);
    EXPECT_EQ(Text(mission->m_title), "Karst Ford");
    EXPECT_EQ(ControlText(EC_LN_BRF_SUMMARY_DISPLAY), Text(mission->m_brief));

    // The game button sets up the squad and offers the historical launch.
    Click(EC_LOW_HIST_GAME_BTN);
    ASSERT_TRUE(ShownSoon(EW_LOW_LAUNCH_HIST));
    EXPECT_TRUE(shell->IsWindowShown(EW_PILOT_0));
    EXPECT_FALSE(shell->IsWindowShown(EW_MISSIONS_HISTORICAL));

    Click(EC_LOW_LAUNCH_HIST_BTN);
    ASSERT_TRUE(PassUntil([&] { return Ui()->IsShutdown() != 0; }));
    EXPECT_EQ(shell->GoLaunch(), 1);   // shell_main answers 2: run the simulation
    CloseShell();
    const ShellData &sd = transfer->shellData;
    EXPECT_EQ(sd.inGame, 1);
    EXPECT_EQ(sd.gameType, GAME_HISTORICAL_SIMULATION);
    EXPECT_EQ(std::string(sd.mission.c_str()), "karst");
    EXPECT_EQ(transfer->simData.gameType, GAME_HISTORICAL_SIMULATION);
    EXPECT_STREQ(transfer->simData.world.c_str(), "karst.ann");
    // The historical pilot flies the inventory's twentieth chassis.
    const dt_SinglePlayer &sp = transfer->simData.mission.singlePlayer;
    ASSERT_EQ(sp.nPilots, 1);
    EXPECT_STREQ(sp.pilots[0].gear.chassis.c_str(), "Veteran");

    // The stand-in simulation ends the mission won; the historical
    // debriefing tells the mission's own success text.
    ReturnFromMission(GAME_RESULT_SUCCESS);
    EXPECT_TRUE(shell->IsWindowShown(EW_LOW_DBRF_HIST));
    EXPECT_TRUE(shell->IsWindowShown(EW_DBRF_BODY));
    EXPECT_EQ(transfer->shellData.gameType, GAME_NONE);
    EXPECT_NE(ControlText(EC_DBRF_BODY_BODY).find("The ford fell before noon"), std::string::npos)
        << ControlText(EC_DBRF_BODY_BODY);
    EXPECT_GT(Visible(EW_DBRF_BODY), 100);

    // Its button leads back to the historical list.
    Click(EC_LOW_DBRF_HIST_BTN);
    EXPECT_TRUE(ShownSoon(EW_MISSIONS_HISTORICAL));
    EXPECT_TRUE(shell->IsWindowShown(EW_LOW_HIST_GAME));
    EXPECT_FALSE(shell->IsWindowShown(EW_DBRF_BODY));
    EXPECT_FALSE(shell->IsWindowShown(EW_LOW_DBRF_HIST));
    auto *again = dynamic_cast<ovu_ListBox *>(shell->GetControl(EC_MISSIONS_HISTORICAL_LB));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->NumItems(), 2);
}

// A briefing longer than its box scrolls under the mouse wheel: a notch
// down brings its next line into the box, a notch up the first again.
TEST_F(HistoricalRoad, TheWheelScrollsALongBriefing)
{
    ASSERT_NO_FATAL_FAILURE(ToHistoricalList());
    auto *list = dynamic_cast<ovu_ListBox *>(shell->GetControl(EC_MISSIONS_HISTORICAL_LB));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->NumItems(), 2);
    ClickRow(list, 0);
    ASSERT_TRUE(PassUntil([&] { return list->GetSelectedItemIndex() == 0; }));
    // A briefing longer than the box holds, shown from its first line as
    // the list's briefings are.
    auto *box = dynamic_cast<ovu_ListBox *>(shell->GetControl(EC_LN_BRF_SUMMARY_DISPLAY));
    ASSERT_NE(box, nullptr);
    std::string briefing;
    for (int line = 1; line <= 30; ++line)
        briefing += "Line " + std::to_string(line) + " of the orders.\n";
    box->SetText(briefing.c_str(), static_cast<unsigned long>(-1));
    ovu_Ranger *ranger = box->GetVerticalRanger();
    ASSERT_NE(ranger, nullptr);
    ranger->SetValue(0, 0);
    Settle();
    const tagRECT r = ScreenRect(EC_LN_BRF_SUMMARY_DISPLAY);
    const std::vector<Uint32> first = Capture(r);
    ClickWith(SDL_BUTTON_WHEELDOWN, r);
    EXPECT_TRUE(PassUntil([&] { return Differ(first, Capture(r)) > 100; })) << "the box shows what it showed";
    EXPECT_EQ(ranger->GetValueY(), 1);
    ClickWith(SDL_BUTTON_WHEELUP, r);
    EXPECT_TRUE(PassUntil([&] { return Differ(first, Capture(r)) == 0; })) << "back at the first line";
    EXPECT_EQ(ranger->GetValueY(), 0);
}

TEST_F(HistoricalRoad, AshfieldsSquadmateFliesAGearTheRowShowsAndTheLaunchBuilds)
{
    ASSERT_NO_FATAL_FAILURE(ToHistoricalList());
    auto *list = dynamic_cast<ovu_ListBox *>(shell->GetControl(EC_MISSIONS_HISTORICAL_LB));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->NumItems(), 2);
    const long ashfield = std::string(list->GetItemByIndex(0)->GetText()) == "Ashfield Line" ? 0 : 1;
    ClickRow(list, ashfield);
    ASSERT_TRUE(PassUntil([&] { return list->GetSelectedItemIndex() == ashfield; }));
    Click(EC_LOW_HIST_GAME_BTN);
    ASSERT_TRUE(ShownSoon(EW_LOW_LAUNCH_HIST));

    // Two fly: the player and one squadmate, whose row names his chassis
    // and variant, drawn where the player reads them.
    ASSERT_TRUE(shell->IsWindowShown(EW_PILOT_1));
    EXPECT_NE(ControlText(EC_PILOT_1_SW_NAME), "");
    EXPECT_NE(ControlText(EC_PILOT_1_SW_CHASSIS), "");
    EXPECT_NE(ControlText(EC_PILOT_1_SW_VARIANT), "");
    Settle();
    EXPECT_GE(Shades(Capture(ScreenRect(EC_PILOT_1_SW_CHASSIS))), 3u);

    // Both records reach the simulation with a chassis of the master list.
    Click(EC_LOW_LAUNCH_HIST_BTN);
    ASSERT_TRUE(PassUntil([&] { return Ui()->IsShutdown() != 0; }));
    CloseShell();
    const dt_SinglePlayer &sp = transfer->simData.mission.singlePlayer;
    ASSERT_EQ(sp.nPilots, 2);
    for (int i = 0; i < sp.nPilots; ++i) {
        EXPECT_GE(sp.pilots[i].gear.chassisIndex, 1) << "pilot " << i;
        EXPECT_NE(std::string(sp.pilots[i].gear.chassis.c_str()), "") << "pilot " << i;
    }
}

}   // namespace historical_gl_test
