// The road from the campaign's launch button to the simulation and back:
// the launch fills the transfer block as the simulation reads it and ends
// the menus with a launch; a stand-in for the simulation writes the
// mission's results; the next visit to the menus opens the debriefing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

// The fixture first: its file layer names the attributes the save code's
// listing header would otherwise define as macros.
#include "tests/shell/shell_run_fixture.h"

#include "common/widgets/ovu_listbox.h"
#include "common/widgets/ovu_stringtable.h"
#include "shell/actions/mt7_gearcons.h"
#include "shell/actions/mt7_uimactionlaunch.h"
#include "shell/data/mt7_campaign.h"
#include "shell/data/mt7_characterconstruction.h"
#include "shell/data/mt7_gearconstruction.h"
#include "shell/data/mt7_missioninfo.h"
#include "shell/data/mt7_pfinventory.h"
#include "shell/data/mt7_ruletables.h"
#include "shell/data/mt7_savegame.h"
#include "shell/data/mt7_squadconstruction.h"
#include "shell/netshell/game_catalogue.h"
#include "shell/netshell/lobby_globals.h"
#include "shell/netshell/netshell.h"
#include "shell/transfer_block.h"
#include "tests/util/prj_test_support.h"
#include "util/vesk_paths.h"

namespace shell_launch_gl_test {

namespace {

class ShellLaunch : public ShellRunFixture {
protected:
    // A new pilot "Ada" in a Ranger Scout at the campaign's first mission,
    // with the mission's default squad.
    mt7_MissionInfo *PilotAtFirstMission()
    {
        shell->InitSinglePlay();
        mt7_CharacterConstruction *characters = shell->GetCharacterConstruction();
        mt7_Campaign *campaign = shell->GetCampaign();
        mt7_SquadConstruction *squad = shell->GetSquadConstruction();
        if (!characters || !campaign || !squad)
            return nullptr;
        mt7_CharacterInfo *pilot = characters->NewCharacterInfo();
        if (characters->SaveCurrentCharacterInfo("Ada", false) != mt7_CharacterConstruction::OK)
            return nullptr;
        const char *first = campaign->GetNextMission(nullptr, mt7_MissionInfo::FIRST_MISSION);
        mt7_MissionInfo *mission = campaign->SelectMissionInfo(nullptr, first);
        if (!mission)
            return nullptr;
        squad->AssignDefaultTeams(mission, pilot, shell->GetGearConstruction(), 0);
        mt7_Pilot &me = squad->FirstTeam()[0];
        me.m_name = "Ada";
        me.m_chassisName = "Ranger";
        me.m_variantName = "Ranger Scout";
        me.m_status = mt7_Pilot::IN_TEAM;
        return mission;
    }
    void ClickLaunch()
    {
        shell->ShowWindow(EW_LOW_LAUNCH);
        Settle();
        ClickControl(EC_LOW_LAUNCH_BTN);
    }

    // The pilot at the first mission launches it; the menus close as
    // shell_main closes them. The launch save's path.
    std::string LaunchFirstMission()
    {
        if (Open() != SHELL_ERRCODE_SUCCESS || !PilotAtFirstMission())
            return "";
        ClickLaunch();
        if (!PassUntil([&] { return Ui()->IsShutdown() != 0; }))
            return "";
        std::string save = Text(shell->GetCharacterConstruction()->Current()->lastsave);
        CloseShell();
        return save;
    }

    Game_Sandbox sandbox_{"mt7launch"};
};

TEST_F(ShellLaunch, InitBuildsTheScreensDataAndPlayModesOnce)
{
    ASSERT_EQ(Open(), SHELL_ERRCODE_SUCCESS);
    mt7_GearConstruction *gears = shell->GetGearConstruction();
    ASSERT_NE(gears, nullptr);
    EXPECT_NE(gears->gearInventory.FindChassis("Ranger"), nullptr);
    EXPECT_NE(shell->GetBindingsConfig(), nullptr);
    EXPECT_NE(shell->GetOptions(), nullptr);
    EXPECT_EQ(transfer->simData.colorDepth, 16);
    EXPECT_EQ(shell->GetCampaign(), nullptr);

    shell->InitSinglePlay();
    mt7_Campaign *campaign = shell->GetCampaign();
    mt7_SquadConstruction *squad = shell->GetSquadConstruction();
    ASSERT_NE(campaign, nullptr);
    ASSERT_NE(squad, nullptr);
    ASSERT_NE(shell->GetTraining(), nullptr);
    EXPECT_FALSE(campaign->GetMissionInventory().Missions().IsEmpty());
    EXPECT_FALSE(shell->GetTraining()->GetMissionInventory().Missions().IsEmpty());
    EXPECT_NE(squad->Inventory().FindCharacter("Quorra"), nullptr);

    // A second entry, after the mode was left, finds the same objects.
    shell->ShutdownSinglePlay();
    EXPECT_FALSE(shell->SinglePlayReady());
    shell->InitSinglePlay();
    EXPECT_EQ(shell->GetCampaign(), campaign);
    EXPECT_EQ(shell->GetSquadConstruction(), squad);
    shell->InitHistoricalSimulationPlay();
    EXPECT_EQ(shell->GetSquadConstruction(), squad);
    ASSERT_NE(shell->GetHistoricalSimulation(), nullptr);
    // Our historical missions, found by their binary worlds.
    EXPECT_EQ(shell->GetHistoricalSimulation()->GetMissionInventory().Missions().GetCount(), 2u);
}

TEST_F(ShellLaunch, CampaignLaunchFillsTheBlockAndTheNextVisitDebriefs)
{
    ASSERT_EQ(Open(), SHELL_ERRCODE_SUCCESS);
    mt7_MissionInfo *mission = PilotAtFirstMission();
    ASSERT_NE(mission, nullptr);
    const std::string missionName = shell->GetCampaign()->GetCurrentMissionName();
    const int squadLimit = mission->m_squadLimit;
    mt7_Team &team = shell->GetSquadConstruction()->FirstTeam();
    ASSERT_EQ(Text(team[1].m_name), "Quorra");

    ClickLaunch();
    ASSERT_TRUE(PassUntil([&] { return Ui()->IsShutdown() != 0; }));
    EXPECT_EQ(shell->GoLaunch(), 1);
    const std::string lastSave = Text(shell->GetCharacterConstruction()->Current()->lastsave);
    CloseShell();

    // What the simulation reads.
    const ShellData &sd = transfer->shellData;
    EXPECT_EQ(sd.inGame, 1);
    EXPECT_EQ(sd.gameType, GAME_SINGLE_PLAYER);
    EXPECT_EQ(std::string(sd.mission.c_str()), missionName);
    EXPECT_STREQ(sd.pilotName.c_str(), "Ada");
    EXPECT_EQ(sd.squadRoster[0], -1);
    EXPECT_EQ(sd.squadRoster[1], 0);   // Quorra, first of the squad's inventory
    const SimData &sim = transfer->simData;
    EXPECT_EQ(sim.gameType, GAME_SINGLE_PLAYER);
    EXPECT_STREQ(sim.world.c_str(), "c1ridge.wld");
    EXPECT_EQ(sim.resumeSave, 0);
    ASSERT_FALSE(lastSave.empty());   // the launch save
    EXPECT_EQ(std::string(sim.shellSavePath.c_str()), lastSave.substr(0, 63));
    const dt_SinglePlayer &sp = sim.mission.singlePlayer;
    ASSERT_GE(sp.nPilots, 2);
    EXPECT_LE(sp.nPilots, squadLimit);
    EXPECT_STREQ(sp.pilots[0].name.c_str(), "Ada");
    EXPECT_STREQ(sp.pilots[0].gear.chassis.c_str(), "Ranger");
    EXPECT_STREQ(sp.pilots[0].gear.variant.name.c_str(), "Ranger Scout");
    EXPECT_GT(sp.pilots[0].gear.chassisIndex, 0);
    const dt_GearVariant &gear = sp.pilots[0].gear.variant;
    ASSERT_GE(gear.nWeapons, 2);   // a weapon and the hand at least
    EXPECT_LE(gear.nWeapons, DT_MAX_WEAPONS);
    EXPECT_GE(gear.activeWeapon, 1);
    EXPECT_LE(gear.activeWeapon, gear.nWeapons);
    int hands = 0;
    for (int i = 0; i < gear.nWeapons; ++i) {
        hands += std::strcmp(gear.weapons[i].fileName.c_str(), "hand") == 0;
        EXPECT_EQ(gear.weapons[i].ammo, gear.weapons[i].maxAmmo) << i;
        EXPECT_GE(gear.weapons[i].hardPointType, 164) << i;
        EXPECT_LE(gear.weapons[i].hardPointType, 172) << i;
    }
    EXPECT_EQ(hands, 1);
    EXPECT_STREQ(sp.pilots[1].name.c_str(), "Quorra");
    EXPECT_STREQ(sp.pilots[1].gear.chassis.c_str(), "Ranger");
    EXPECT_GE(sp.nMates, 2);

    // The simulation stand-in: a won mission, Quorra hurt.
    ShellData &out = transfer->shellData;
    out.stats.kills = 3;
    out.stats.deaths = 1;
    out.stats.shots = 10;
    out.stats.hits = 4;
    out.gameResult = GAME_RESULT_SUCCESS;
    const int32_t status[DT_SQUAD_SLOTS] = {0, 1, 0, 0, 0};
    std::memcpy(out.pilotStatus, status, sizeof status);

    // The next visit to the menus.
    ASSERT_EQ(Open(), SHELL_ERRCODE_SUCCESS);
    mt7_uimActionEntry entry(shell);
    entry.Execute(nullptr, 0, out.inGame);
    Settle();
    for (int w : {EW_DBRF_TITLE, EW_DBRF_BODY, EW_DBRF_STATS, EW_LOW_DBRF_MAIN, EW_LOW_DBRF_REPLAY,
                  EW_LOW_DBRF_CONTINUE})
        EXPECT_TRUE(shell->IsWindowShown(w)) << g_Window_LDL[w].string();
    EXPECT_FALSE(shell->IsWindowShown(EW_LOW_DBRF_RESUME));
    EXPECT_FALSE(shell->IsWindowShown(EW_SPLASH_ALL_SINGLES));
    // The bottom bar's blank plates fill the gaps but are no part of the
    // screen the history records.
    EXPECT_TRUE(shell->IsWindowShown(EW_LOW_BLANK_5_1));
    EXPECT_FALSE(mt7_uimAction::m_currentTransition.Contains(EW_LOW_BLANK_5_1));
    EXPECT_TRUE(mt7_uimAction::m_currentTransition.Contains(EW_LOW_DBRF_CONTINUE));
    EXPECT_EQ(ControlText(EC_DBRF_STATS_BG_KILLS_VAL), "3");
    EXPECT_EQ(ControlText(EC_DBRF_STATS_BG_ACC_VAL), "40.00%");
    EXPECT_EQ(ControlText(EC_DBRF_STATS_BG_INJ_VAL), "1");
    EXPECT_EQ(ControlText(EC_DBRF_STATS_BG_CAS_VAL), "1");
    mt7_MissionInfo *flown = shell->GetCampaign()->GetCurrentMissionInfo();
    ASSERT_NE(flown, nullptr);
    EXPECT_EQ(ControlText(EC_DBRF_BODY_BODY), Text(flown->m_debriefSuccess));
    EXPECT_GT(Visible(EW_DBRF_STATS), 50);
    // The statistics stand beside the debriefing text and its title.
    EXPECT_EQ(Covers(EW_DBRF_STATS, WindowRect(EW_DBRF_BODY)), 0);
    EXPECT_EQ(Covers(EW_DBRF_STATS, WindowRect(EW_DBRF_TITLE)), 0);
    EXPECT_GT(Drawn(ScreenRect(EC_DBRF_BODY_BODY)), 50) << "the debriefing text";
    EXPECT_EQ(out.inGame, 0);
    EXPECT_EQ(out.gameType, GAME_NONE);

    // The pilot's career counts the mission, and the campaign moves on: the
    // save after the mission records the win, whose next mission follows.
    mt7_CharacterInfo *pilot = shell->GetCharacterConstruction()->Current();
    ASSERT_NE(pilot, nullptr);
    EXPECT_EQ(Text(pilot->name), "Ada");
    EXPECT_EQ(pilot->stats.kills, 3);
    EXPECT_EQ(pilot->stats.sorties, 1);
    const std::string returnSave = Text(pilot->lastsave);
    EXPECT_NE(returnSave, lastSave);
    std::unique_ptr<SGSave> saved(new SGSave);
    ASSERT_TRUE(mt7_ReadSGSave(returnSave.c_str(), saved.get()));
    EXPECT_EQ(saved->saveKind, SG_RETURN_SAVE);
    EXPECT_EQ(saved->missionResult, GAME_RESULT_SUCCESS);
    const char *next = flown->GetNextMission(mt7_MissionInfo::SUCCESS);
    ASSERT_NE(next, nullptr);
    EXPECT_NE(std::string(next), missionName);

    // Continue: the next mission's briefing, with the main menu, the
    // single-player menu and the pilot screen behind it.
    ClickControl(EC_LOW_DBRF_CONTINUE_BTN);
    EXPECT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_LOW_LAUNCH); }));
    EXPECT_FALSE(shell->IsWindowShown(EW_DBRF_STATS));
    EXPECT_EQ(std::string(shell->GetCampaign()->GetCurrentMissionName()), next);
    EXPECT_EQ(mt7_uimAction::m_bgStack.GetCount(), 4u);
}

// The debriefing's figures from the mission's statistics: accuracy capped
// at every shot a hit and 0 without shots (the career average still counts
// the mission), injuries and casualties from the squad's statuses and the
// player's deaths; unavailable figures show the string table's text.
TEST_F(ShellLaunch, TheDebriefingsFiguresFollowTheMissionsStatistics)
{
    ASSERT_EQ(Open(), SHELL_ERRCODE_SUCCESS);
    for (int w : {EW_DBRF_BODY, EW_DBRF_STATS})
        shell->ShowWindow(w);
    const struct Case {
        int kills, deaths, shots, hits;
        int32_t status[DT_SQUAD_SLOTS];
        const char *accuracy, *injuries, *casualties;
        float average;
    } cases[] = {
        {2, 0, 4, 9, {0, 0, 0, 0, 0}, "100.00%", "0", "0", 0.75f},
        {0, 0, 0, 0, {0, 0, 0, 0, 0}, "0.00%", "0", "0", 0.5f},
        {1, 1, 8, 2, {2, 0, -1, 0, 3}, "25.00%", "2", "2", 0.4375f},
    };
    mt7_CharacterInfo pilot;
    pilot.stats.sorties = 1;
    pilot.stats.accuracy = 0.5f;
    ShellData &sd = transfer->shellData;
    mt7_uimActionEntry entry(shell);
    int sorties = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.accuracy);
        sd.stats.kills = c.kills;
        sd.stats.deaths = c.deaths;
        sd.stats.shots = c.shots;
        sd.stats.hits = c.hits;
        std::memcpy(sd.pilotStatus, c.status, sizeof c.status);
        entry.Debrief(&pilot, &sd, "The ridge is ours.", 1, 1, 1);
        EXPECT_EQ(ControlText(EC_DBRF_STATS_BG_KILLS_VAL), std::to_string(c.kills));
        EXPECT_EQ(ControlText(EC_DBRF_STATS_BG_ACC_VAL), c.accuracy);
        EXPECT_EQ(ControlText(EC_DBRF_STATS_BG_INJ_VAL), c.injuries);
        EXPECT_EQ(ControlText(EC_DBRF_STATS_BG_CAS_VAL), c.casualties);
        EXPECT_EQ(pilot.stats.sorties, ++sorties);
        EXPECT_FLOAT_EQ(pilot.stats.accuracy, c.average);
    }
    EXPECT_EQ(ControlText(EC_DBRF_BODY_BODY), "The ridge is ours.");
    // A past mission's statistics are not available and change no career.
    entry.Debrief(&pilot, &sd, nullptr, 1, 0, 0);
    const std::string none = shell->GetStringTable()->GetString(70);
    for (int c : {EC_DBRF_STATS_BG_KILLS_VAL, EC_DBRF_STATS_BG_ACC_VAL, EC_DBRF_STATS_BG_INJ_VAL,
                  EC_DBRF_STATS_BG_CAS_VAL})
        EXPECT_EQ(ControlText(c), none) << c;
    EXPECT_EQ(pilot.stats.sorties, sorties);
    EXPECT_EQ(ControlText(EC_DBRF_BODY_BODY), "The ridge is ours.");
}

TEST_F(ShellLaunch, FailedMissionOffersOnlyTheReplayAndKeepsTheLaunchSave)
{
    const std::string launchSave = LaunchFirstMission();
    ASSERT_FALSE(launchSave.empty());
    ReturnFromMission(GAME_RESULT_FAILED);
    EXPECT_TRUE(shell->IsWindowShown(EW_LOW_DBRF_REPLAY));
    EXPECT_FALSE(shell->IsWindowShown(EW_LOW_DBRF_CONTINUE));
    EXPECT_FALSE(shell->IsWindowShown(EW_LOW_DBRF_RESUME));   // the simulation saved nothing
    mt7_CharacterInfo *pilot = shell->GetCharacterConstruction()->Current();
    ASSERT_NE(pilot, nullptr);
    EXPECT_EQ(Text(pilot->lastsave), launchSave);   // no save after a lost mission
    EXPECT_EQ(pilot->stats.sorties, 1);

    // Replay briefs the same mission again, from the launch save.
    const std::string flown = shell->GetCampaign()->GetCurrentMissionName();
    ClickControl(EC_LOW_DBRF_REPLAY_BTN);
    EXPECT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_LOW_LAUNCH); }));
    EXPECT_FALSE(shell->IsWindowShown(EW_DBRF_STATS));
    EXPECT_EQ(std::string(shell->GetCampaign()->GetCurrentMissionName()), flown);
    EXPECT_EQ(Text(shell->GetCharacterConstruction()->Current()->lastsave), launchSave);
}

// The restart that may save first: it saves the campaign only when asked
// to, then goes back to the main menu like the plain restart, and asks
// nothing of the next restart.
TEST_F(ShellLaunch, TheRestartSavesOnlyWhenAskedAndOnce)
{
    ASSERT_EQ(Open(), SHELL_ERRCODE_SUCCESS);
    ASSERT_NE(PilotAtFirstMission(), nullptr);
    mt7_CharacterInfo *pilot = shell->GetCharacterConstruction()->Current();
    ASSERT_NE(pilot, nullptr);
    const int mainMenu = mt7_ControlWindow(EC_SPLASH_ALL_SINGLES_BTN);
    for (int save : {0, 1, 0}) {
        SCOPED_TRACE(save);
        const std::string before = Text(pilot->lastsave);
        mt7_uimActionRestartEx::SetSaveWhenExecute(save);
        mt7_uimActionRestartEx restart(shell);
        restart.Execute(nullptr, 3, 0);
        EXPECT_EQ(mt7_uimActionRestartEx::GetSaveWhenExecute(), 0);
        EXPECT_TRUE(shell->IsWindowShown(mainMenu));
        const std::string after = Text(pilot->lastsave);
        if (save) {
            EXPECT_NE(after, before);
            EXPECT_EQ(access(after.c_str(), F_OK), 0) << after;
        } else {
            EXPECT_EQ(after, before);
        }
    }
}

// The past-missions list lists the saves of the pilot it is given, whoever
// is the current pilot.
TEST_F(ShellLaunch, ThePastMissionsListShowsAnyPilotsSaves)
{
    ASSERT_EQ(Open(), SHELL_ERRCODE_SUCCESS);
    ASSERT_NE(PilotAtFirstMission(), nullptr);
    mt7_CharacterConstruction *characters = shell->GetCharacterConstruction();
    shell->SaveGame(1, 0);   // Ada: two saves in two branches
    shell->SaveGame(1, 1);
    characters->NewCharacterInfo();
    ASSERT_EQ(characters->SaveCurrentCharacterInfo("Bo", false), mt7_CharacterConstruction::OK);
    shell->SaveGame(1, 0);   // Bo: one
    mt7_CharacterInfo *bo = characters->Current();
    mt7_CharacterInfo *ada = characters->SelectCharacterInfo(nullptr, "Ada");
    ASSERT_EQ(characters->Current(), ada);
    shell->ShowWindow(EW_MISSIONS_PAST);
    auto *list = dynamic_cast<ovu_ListBox *>(shell->GetControl(EC_MISSIONS_PAST_LB));
    ASSERT_NE(list, nullptr);
    const struct {
        mt7_CharacterInfo *pilot;
        int saves;
    } cases[] = {{bo, 1}, {ada, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(Text(c.pilot->name));
        shell->clear_MissionsPastListBoxItems();
        EXPECT_EQ(shell->fill_MissionsPastListBoxItemsCharacterHistory(c.pilot), c.saves);
        EXPECT_EQ(list->NumItems(), c.saves);
    }
}

// A shell save taken at a launch briefs its own mission again; one taken on
// the return briefs the mission its recorded result leads to. Either becomes
// the pilot's last save.
TEST_F(ShellLaunch, PastShellSavesOfALaunchAndOfAReturnBriefTheirMissions)
{
    ASSERT_EQ(Open(), SHELL_ERRCODE_SUCCESS);
    mt7_MissionInfo *mission = PilotAtFirstMission();
    ASSERT_NE(mission, nullptr);
    const std::string first = shell->GetCampaign()->GetNextMission(nullptr, mt7_MissionInfo::FIRST_MISSION);
    mt7_CharacterInfo *pilot = shell->GetCharacterConstruction()->Current();
    ASSERT_NE(pilot, nullptr);
    shell->SaveGame(SG_LAUNCH_SAVE, 0);
    const std::string launchSave = Text(pilot->lastsave);
    shell->SaveGame(SG_RETURN_SAVE, 1);
    const std::string returnSave = Text(pilot->lastsave);
    ASSERT_NE(launchSave, returnSave);
    const char *next = mission->GetNextMission(mt7_MissionInfo::SUCCESS);
    ASSERT_NE(next, nullptr);

    mt7_uimActionLaunchPast past(shell);
    past.ExecuteLaunchGame(nullptr, 3, launchSave.c_str(), -1);
    EXPECT_EQ(Text(pilot->lastsave), launchSave);
    EXPECT_TRUE(shell->IsWindowShown(EW_LOW_LAUNCH));
    EXPECT_EQ(std::string(shell->GetCampaign()->GetCurrentMissionName()), first);

    mt7_uimActionLaunchPast back(shell);
    back.ExecuteReturnGame(nullptr, 3, returnSave.c_str(), nullptr, GAME_RESULT_SUCCESS, -1);
    EXPECT_EQ(Text(pilot->lastsave), returnSave);
    EXPECT_EQ(back.m_nextMissionResult, mt7_MissionResultOf(GAME_RESULT_SUCCESS));
    EXPECT_EQ(std::string(shell->GetCampaign()->GetCurrentMissionName()), next);
}

TEST_F(ShellLaunch, TrainingReturnShowsTheTrainingDebriefing)
{
    transfer->shellData.inGame = 1;
    transfer->shellData.gameType = GAME_SINGLE_PLAYER_TRAINING;
    transfer->shellData.mission.Set("Basic Movement");
    ReturnFromMission(GAME_RESULT_SUCCESS);
    for (int w : {EW_DBRF_TITLE, EW_DBRF_BODY, EW_LOW_DBRF_TRAINING})
        EXPECT_TRUE(shell->IsWindowShown(w)) << g_Window_LDL[w].string();
    EXPECT_FALSE(shell->IsWindowShown(EW_DBRF_STATS));
    mt7_MissionInfo *mission = shell->GetTraining()->GetCurrentMissionInfo();
    ASSERT_NE(mission, nullptr);
    EXPECT_EQ(ControlText(EC_DBRF_BODY_BODY), Text(mission->m_debriefSuccess));
    EXPECT_EQ(transfer->shellData.gameType, GAME_NONE);

    ClickControl(EC_LOW_DBRF_TRAINING_BTN);
    EXPECT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_MISSIONS_TRAINING); }));
    EXPECT_FALSE(shell->IsWindowShown(EW_DBRF_BODY));
}

TEST_F(ShellLaunch, FailedCheckShowsItsDialogAndLaunchesNothing)
{
    ASSERT_EQ(Open(), SHELL_ERRCODE_SUCCESS);
    mt7_MissionInfo *mission = PilotAtFirstMission();
    ASSERT_NE(mission, nullptr);
    // Both threat rules broken: only the first one's dialog.
    mission->m_threatMaxLimit = 0;
    mission->m_threatMaxGear = 0;
    shell->GetSquadConstruction()->FirstTeam()[0].m_threat = 10;
    ClickLaunch();
    EXPECT_TRUE(ShownSoon(EW_DLG_EXCEED_MAX_THREAT));
    EXPECT_FALSE(shell->IsWindowShown(EW_DLG_EXCEED_GEAR_MAX_THREAT));
    EXPECT_EQ(shell->GoLaunch(), 0);
    EXPECT_FALSE(Ui()->IsShutdown());
    EXPECT_EQ(transfer->shellData.inGame, 0);
}

// A space mission takes a squad only when every gear carries the zero-G
// perk; the first mission made a space mission tries both.
TEST_F(ShellLaunch, SpaceMissionAsksForTheZeroGPerk)
{
    ASSERT_EQ(Open(), SHELL_ERRCODE_SUCCESS);
    mt7_MissionInfo *mission = PilotAtFirstMission();
    ASSERT_NE(mission, nullptr);
    mission->m_space = 1;
    // The player alone, in a Ranger Scout.
    mt7_Team &team = shell->GetSquadConstruction()->FirstTeam();
    for (int i = 1; i < team.Count(); ++i)
        if (team[i].m_status == mt7_Pilot::IN_TEAM)
            team[i].m_status = mt7_Pilot::SWITCHED_OFF;
    mt7_GearInfo *info = shell->GetGearConstruction()->SelectGearInfo(nullptr, "Ranger", "Ranger Scout");
    ASSERT_NE(info, nullptr);
    const int zeroG = mt7_PerksFlawsInventory::ZERO_G_KEY;
    ASSERT_EQ(mt7_GearInfo::GetPFValue(&info->perksFlaws, zeroG), 0);
    EXPECT_EQ(mt7_IsMissingZeroGForSpace(shell), 1);
    ClickLaunch();
    EXPECT_TRUE(ShownSoon(EW_DLG_NOZEROG));
    EXPECT_EQ(shell->GoLaunch(), 0);
    EXPECT_FALSE(Ui()->IsShutdown());
    EXPECT_EQ(transfer->shellData.inGame, 0);

    // A gear that cannot be found fails the rule as missing data.
    shell->GetSquadConstruction()->FirstTeam()[0].m_variantName = "No Such Variant";
    EXPECT_EQ(mt7_IsMissingZeroGForSpace(shell), -1);
    shell->GetSquadConstruction()->FirstTeam()[0].m_variantName = "Ranger Scout";

    // On the ground the perk is not asked for.
    mission->m_space = 0;
    EXPECT_EQ(mt7_IsMissingZeroGForSpace(shell), 0);
    mission->m_space = 1;

    // The player's gear given the perk: the launch goes.
    info = shell->GetGearConstruction()->SelectGearInfo(nullptr, "Ranger", "Ranger Scout");
    ASSERT_NE(info, nullptr);
    // A perk is its value in the mask and its key in the list.
    int32_t *free = std::find(std::begin(info->perksFlaws.keys), std::end(info->perksFlaws.keys), -1);
    ASSERT_NE(free, std::end(info->perksFlaws.keys));
    *free = zeroG;
    mt7_GearInfo::SetPFValue(&info->perksFlaws, zeroG, 1);
    EXPECT_EQ(mt7_IsMissingZeroGForSpace(shell), 0);
    shell->HideWindow(EW_DLG_NOZEROG);
    ClickLaunch();
    ASSERT_TRUE(PassUntil([&] { return Ui()->IsShutdown() != 0; }));
    EXPECT_EQ(shell->GoLaunch(), 1);
    EXPECT_EQ(transfer->shellData.inGame, 1);
    EXPECT_EQ(transfer->simData.gameType, GAME_SINGLE_PLAYER);
}

TEST_F(ShellLaunch, LaunchWithoutASaveUsesAPrivateScratchFolder)
{
    ASSERT_EQ(Open(), SHELL_ERRCODE_SUCCESS);
    ASSERT_NE(PilotAtFirstMission(), nullptr);
    // A pilot whose saves cannot be written (a file where the save folder
    // goes) launches with the scratch folder instead.
    std::string saves = std::string(vesk_getprefpath()) + "/save";
    ASSERT_EQ(0, system(("rm -rf '" + saves + "' && touch '" + saves + "'").c_str()));
    shell->GetCharacterConstruction()->Current()->lastsave = "";
    ClickLaunch();
    ASSERT_TRUE(PassUntil([&] { return Ui()->IsShutdown() != 0; }));
    const std::string scratch = std::string(vesk_getprefpath()) + "/tmp";
    EXPECT_EQ(std::string(transfer->simData.shellSaveDir.c_str()), scratch.substr(0, 63));
    EXPECT_TRUE(transfer->simData.shellSavePath.empty());
    struct stat st {};
    ASSERT_EQ(stat(scratch.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

}  // namespace

namespace {

// The weapons' order, the hand and the rounds of a gear handed over, on the
// shipped Ranger Scout with its mounts rearranged.
TEST_F(ShellLaunch, GearHandOverOrdersTheWeaponsAndAddsTheHand)
{
    ASSERT_EQ(Open(), SHELL_ERRCODE_SUCCESS);
    mt7_GearConstruction *gears = shell->GetGearConstruction();
    mt7_GearInfo *info = gears->SelectGearInfo(nullptr, "Ranger", "Ranger Scout");
    ASSERT_NE(info, nullptr);
    const mt7_GearInfo::WPN weapon = info->weapons.slots[0];
    ASSERT_TRUE(weapon.used);
    mt7_WeaponInventory::WeaponNode *node = gears->weaponInventory.FindWeapon(weapon.weaponCode);
    ASSERT_NE(node, nullptr);
    node->m_value3 = 5;   // rounds per full load

    const int HP1 = 164, HP2 = 165, HP3 = 166, GRE = 172;
    struct Case {
        const char *what;
        std::vector<int> mounts;        // one weapon per mount, in slot order
        bool filterAll;
        std::vector<int> expected;      // the mounts handed over, 0 for the hand
        int active;
    };
    const Case cases[] = {
        {"no hand mount: the hand first", {HP2, GRE}, false, {0, HP2, GRE}, 2},
        {"two hand mounts and three others", {HP1, HP2, HP1, HP3, GRE}, false,
         {HP1, HP2, HP3, GRE, HP1, 0}, 1},
        {"every weapon filtered out", {HP1, HP2}, true, {0}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        info->weapons = mt7_GearInfo::Weapons();
        info->weapons.amount = static_cast<int32_t>(c.mounts.size());
        info->weapons.mainWeapon = 1;
        for (size_t i = 0; i < c.mounts.size(); ++i) {
            info->weapons.slots[i] = weapon;
            info->weapons.slots[i].hardPoint = c.mounts[i];
            info->weapons.slots[i].ammo = 0.5f;
        }
        bool filter[256] = {};   // no weapon allowed
        dt_Gear gear;
        std::memset(&gear, 0x5a, sizeof gear);
        mt7_transferGearData(shell, &gear, "Ranger", "Ranger Scout", c.filterAll ? filter : nullptr);
        EXPECT_STREQ(gear.chassis.c_str(), "Ranger");
        EXPECT_STREQ(gear.variant.name.c_str(), "Ranger Scout");
        ASSERT_EQ(gear.variant.nWeapons, static_cast<int>(c.expected.size()));
        for (size_t i = 0; i < c.expected.size(); ++i) {
            const dt_GearHardPoint &hp = gear.variant.weapons[i];
            if (c.expected[i] == 0) {
                EXPECT_STREQ(hp.fileName.c_str(), "hand") << i;
                EXPECT_EQ(hp.ammo, 2) << i;
            } else {
                EXPECT_EQ(hp.hardPointType, c.expected[i]) << i;
                EXPECT_EQ(hp.ammo, 3) << i;   // half of 5 rounds, rounded
                EXPECT_EQ(hp.maxAmmo, 3) << i;
            }
        }
        EXPECT_EQ(gear.variant.activeWeapon, c.active);
        EXPECT_EQ(gear.variant.stateSaved, 0);
    }

    // Every pattern of one to seven weapons over the nine mounts: the count
    // is the records written, never above seven, and the hand is there
    // unless seven weapons already fill the record from the hand mount.
    const int kMounts = 9;
    std::vector<int> pattern;
    int patterns = 0;
    std::function<void(int, int)> each = [&](int from, int left) {
        if (left == 0) {
            const int k = static_cast<int>(pattern.size());
            info->weapons = mt7_GearInfo::Weapons();
            info->weapons.amount = k;
            info->weapons.mainWeapon = 1;
            bool onHand = false;
            for (int i = 0; i < k; ++i) {
                info->weapons.slots[i] = weapon;
                info->weapons.slots[i].hardPoint = HP1 + pattern[i];
                onHand = onHand || pattern[i] == 0;
            }
            dt_Gear gear;
            std::memset(&gear, 0x5a, sizeof gear);
            mt7_transferGearData(shell, &gear, "Ranger", "Ranger Scout", nullptr);
            const int count = gear.variant.nWeapons;
            int hands = 0;
            for (int i = 0; i < count && i < DT_MAX_WEAPONS; ++i)
                hands += std::strcmp(gear.variant.weapons[i].fileName.c_str(), "hand") == 0;
            const bool full = onHand && k == static_cast<int>(DT_MAX_WEAPONS);
            ++patterns;
            if (count != std::min(k + 1, static_cast<int>(DT_MAX_WEAPONS)) || hands != (full ? 0 : 1) ||
                (!onHand && std::strcmp(gear.variant.weapons[0].fileName.c_str(), "hand") != 0) ||
                gear.variant.activeWeapon < 1 || gear.variant.activeWeapon > count)
                ADD_FAILURE() << "pattern of " << k << " weapons, first mount " << pattern[0] << ": count "
                              << count << ", hands " << hands << ", active " << gear.variant.activeWeapon;
        }
        if (pattern.size() == static_cast<size_t>(DT_MAX_WEAPONS) || left == 0)
            return;
        for (int m = from; m < kMounts; ++m) {
            pattern.push_back(m);
            each(m, left - 1);
            pattern.pop_back();
        }
    };
    for (int k = 1; k <= DT_MAX_WEAPONS; ++k)
        each(0, k);
    EXPECT_EQ(patterns, 11439);   // the multisets of one to seven of nine mounts

    // A variant that does not exist leaves the record as it was.
    dt_Gear untouched;
    std::memset(&untouched, 0x5a, sizeof untouched);
    dt_Gear copy = untouched;
    mt7_transferGearData(shell, &untouched, "Ranger", "No Such Variant", nullptr);
    EXPECT_EQ(std::memcmp(&untouched, &copy, sizeof copy), 0);

    // The filter holds one flag per weapon sub-class, as the lobby's game
    // window sets them: refusing one class leaves out exactly the weapons
    // of that class. One weapon of each class, each on a mount of its own
    // (not the hand mount, which the bare hand takes).
    struct Armed {
        const char *code;
        int subClass;   // hand-to-hand, projectile, energy, indirect, rockets, guided
    };
    const Armed arms[] = {{"VB", 0}, {"LMG", 1}, {"LLC", 2}, {"APGL", 3}, {"LRP16", 4}, {"AAM", 5}};
    const int mounts[] = {HP2, HP3, 167, 168, 169, GRE};
    info->weapons = mt7_GearInfo::Weapons();
    info->weapons.mainWeapon = 1;
    for (int i = 0; i < 6; ++i) {
        const int code = mt7_WeaponTable::CodeOf(arms[i].code);
        const mt7_WeaponInventory::WeaponNode *armed = gears->weaponInventory.FindWeapon(code);
        ASSERT_NE(armed, nullptr) << arms[i].code;
        ASSERT_EQ(armed->m_subClass, arms[i].subClass) << arms[i].code;
        info->weapons.slots[i] = weapon;
        info->weapons.slots[i].weaponCode = code;
        info->weapons.slots[i].hardPoint = mounts[i];
    }
    info->weapons.amount = 6;
    for (int refused = 0; refused < MT7_WEAPON_CLASS_COUNT; ++refused) {
        SCOPED_TRACE(arms[refused].code);
        bool allowed[MT7_WEAPON_CLASS_COUNT];
        for (int c = 0; c < MT7_WEAPON_CLASS_COUNT; ++c)
            allowed[c] = c != refused;
        dt_Gear gear;
        std::memset(&gear, 0x5a, sizeof gear);
        mt7_transferGearData(shell, &gear, "Ranger", "Ranger Scout", allowed);
        std::set<int> handed;
        for (int i = 0; i < gear.variant.nWeapons && i < DT_MAX_WEAPONS; ++i)
            handed.insert(gear.variant.weapons[i].hardPointType);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(handed.count(mounts[i]), i == refused ? 0u : 1u) << arms[i].code;
    }
    // The game window and the launch window's ready check read the flags
    // the same way: the class refused is the one they warn of.
    for (int refused = 0; refused < MT7_WEAPON_CLASS_COUNT; ++refused) {
        bool allowed[MT7_WEAPON_CLASS_COUNT];
        for (int c = 0; c < MT7_WEAPON_CLASS_COUNT; ++c)
            allowed[c] = c != refused;
        EXPECT_EQ(mt7_CheckGearWeapon(shell, "Ranger", "Ranger Scout", allowed), 1) << refused;
    }

    // A weapon with no sub-class, or none in the inventory, is not the
    // filter's to refuse, even with every class refused.
    const int strangers[] = {mt7_WeaponTable::CodeOf("LLC"), 2000};
    for (int code : strangers) {
        SCOPED_TRACE(code);
        mt7_WeaponInventory::WeaponNode *laser = gears->weaponInventory.FindWeapon(code);
        const int32_t kept = laser ? laser->m_subClass : 0;
        if (laser)
            laser->m_subClass = -1;
        info->weapons = mt7_GearInfo::Weapons();
        info->weapons.amount = 1;
        info->weapons.mainWeapon = 1;
        info->weapons.slots[0] = weapon;
        info->weapons.slots[0].hardPoint = HP2;
        info->weapons.slots[0].weaponCode = code;
        bool refuseAll[MT7_WEAPON_CLASS_COUNT] = {};
        dt_Gear gear;
        std::memset(&gear, 0x5a, sizeof gear);
        mt7_transferGearData(shell, &gear, "Ranger", "Ranger Scout", refuseAll);
        ASSERT_EQ(gear.variant.nWeapons, 2);
        EXPECT_EQ(gear.variant.weapons[1].hardPointType, HP2);
        if (laser)
            laser->m_subClass = kept;
    }
    // A removed weapon's empty slot before the others hides none of them
    // from the ready check.
    info->weapons = mt7_GearInfo::Weapons();
    info->weapons.amount = 1;
    info->weapons.mainWeapon = 2;
    info->weapons.slots[1] = weapon;
    info->weapons.slots[1].weaponCode = mt7_WeaponTable::CodeOf("LLC");
    info->weapons.slots[1].hardPoint = HP2;
    bool noEnergy[MT7_WEAPON_CLASS_COUNT] = {true, true, false, true, true, true};
    EXPECT_EQ(mt7_CheckGearWeapon(shell, "Ranger", "Ranger Scout", noEnergy), 1);
}

}  // namespace

namespace {

// An energy weapon carries no rounds of its own: handed over with none, the
// simulation's laser never fired in a mission built from the hand-over.
// The shipped Hornet Raider, whose gun and grenades keep their rounds.
TEST_F(ShellLaunch, AnEnergyWeaponIsHandedOverWithTheCountThatLetsItFire)
{
    ASSERT_EQ(Open(), SHELL_ERRCODE_SUCCESS);
    dt_Gear gear;
    std::memset(&gear, 0x5a, sizeof gear);
    mt7_transferGearData(shell, &gear, "Hornet", "Hornet Raider", nullptr);
    struct Expected {
        const char *what;
        int hardPoint, rounds;
    };
    const Expected expected[] = {
        {"LMG", 164, 120}, {"LLC", 165, DT_ENERGY_WEAPON_AMMO}, {"HG", 172, 4}, {"hand", 164, 2}};
    ASSERT_EQ(gear.variant.nWeapons, 4);
    for (int i = 0; i < 4; ++i) {
        const dt_GearHardPoint &weapon = gear.variant.weapons[i];
        EXPECT_EQ(weapon.hardPointType, expected[i].hardPoint) << expected[i].what;
        EXPECT_EQ(weapon.ammo, expected[i].rounds) << expected[i].what;
        EXPECT_EQ(weapon.maxAmmo, expected[i].rounds) << expected[i].what;
    }
}

}  // namespace

namespace {

// The lobby's catalogue takes the chassis playable in multiplayer with their
// visible variants (read-only ones marked stock), and the lobby's gear lab
// opens on the local player's gear, with the gear's first variant when the
// catalogue does not know the player's.
TEST_F(ShellLaunch, LobbyGearsComeFromTheInventoryAndTheGearLabOpensOnThePlayersGear)
{
    ASSERT_EQ(Open(), SHELL_ERRCODE_SUCCESS);
    mt7_GearConstruction *gears = shell->GetGearConstruction();
    ASSERT_NE(gears, nullptr);
    ns_GameSpecs specs;
    NetShell::UpdateGearInventory();
    const mt7_GearInventory::ChassisNode *multi = nullptr;
    int listed = 0;
    for (auto *l = gears->gearInventory.m_chassis.GetHead(); l; l = l->next) {
        const mt7_GearInventory::ChassisNode *chassis = l->element;
        const int index = ns_GameSpecs::GetGearIndex(chassis->name.c_str());
        if (chassis->r != 2) {
            // A network chassis a new pilot may take too comes again as a
            // single-player one: the lobby lists it once, at its first entry.
            const mt7_GearInventory::ChassisNode *first = gears->gearInventory.FindChassis(chassis->name.c_str());
            if (first != chassis && first->r == 2)
                EXPECT_EQ(index, ns_GameSpecs::GetGearIndex(first->name.c_str())) << chassis->name;
            else
                EXPECT_LT(index, 0) << chassis->name;
            continue;
        }
        ASSERT_EQ(index, listed++) << chassis->name;
        multi = multi ? multi : chassis;
        for (auto *v = chassis->variants.GetHead(); v; v = v->next) {
            const int variant = ns_GameSpecs::GetVariantIndex(index, v->element.name.c_str());
            if (v->element.invisible) {
                EXPECT_LT(variant, 0) << v->element.name;
                continue;
            }
            ASSERT_GE(variant, 0) << v->element.name;
            EXPECT_EQ(ns_GameSpecs::GetGear(index)->GetVariant(variant)->stock, v->element.readOnly);
        }
    }
    EXPECT_EQ(ns_GameSpecs::GearCount(), listed);
    ASSERT_NE(multi, nullptr) << "no chassis of the shipped inventory is playable in multiplayer";

    nf_PlayerSetup saved = g_playersetup;
    g_playersetup.SetGearIndex(ns_GameSpecs::GetGearIndex(multi->name.c_str()));
    g_playersetup.SetVariantName("No Such Variant");
    NetShell::SetupGear open(shell);
    open.Execute(nullptr, 1, 0);   // only a release opens it
    EXPECT_STRNE(g_playersetup.GetVariantName(), ns_GameSpecs::GetGear(0)->GetVariant(0)->name.text);
    open.Execute(nullptr, 3, 0);
    const char *first = ns_GameSpecs::GetGear(0)->GetVariant(0)->name.text;
    EXPECT_STREQ(g_playersetup.GetVariantName(), first);
    EXPECT_STREQ(g_gearinfo.chassis.string(), multi->name.c_str());
    EXPECT_STREQ(g_gearinfo.variant.string(), first);
    g_playersetup = saved;
}

}  // namespace

}  // namespace shell_launch_gl_test
