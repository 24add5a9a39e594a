#include <gtest/gtest.h>

#include <string>

#include "shell/data/mt7_campaign.h"
#include "shell/data/mt7_datafile.h"
#include "shell/data/mt7_gearconstruction.h"
#include "shell/data/mt7_squadconstruction.h"
#include "tests/support/test_folders.h"
#include "tests/util/prj_test_support.h"
#include "util/syscache.h"

namespace {

std::string SquadText(const astring &s)
{
    return s.string() ? s.string() : "<absent>";
}

// Default squads from the shipped missions, squad mates and catalogue.
class Squads : public ::testing::Test {
protected:
    void SetUp() override
    {
        project_ = std::string(MT7_BUILD_DATA_DIR) + "/mt7shell.prj";
        ASSERT_EQ(0, FirstCache(&project_[0], nullptr));
        gears_ = new mt7_GearConstruction;
        gears_->SetItemSource(&source_);
        gears_->LoadAll();
        squad_ = new mt7_SquadConstruction;
        squad_->m_memMap = &source_;
        ASSERT_EQ(mt7_SquadConstruction::OK, squad_->LoadCharacterInventory("GAMECHRS"));
        campaign_ = new mt7_Campaign;
        campaign_->RegisterMemMap(&source_);
        ASSERT_EQ(mt7_Campaign::OK, campaign_->LoadMissionInventory("SPRMSNDB"));
    }
    void TearDown() override
    {
        delete campaign_;
        delete squad_;
        delete gears_;
        LastCache();
        FreeCacheGlobals();
    }
    mt7_MissionInfo *Mission(const char *name) { return campaign_->SelectMissionInfo(nullptr, name); }
    std::string File_Of(const char *chassis) { return gears_->gearInventory.FindChassis(chassis)->fileName; }
    std::string Variant_File(const char *chassis, const char *variant)
    {
        return gears_->gearInventory.FindChassis(chassis)->variants.FindVariant(variant)->fileName;
    }
    // The player's last mission: a return with these mates and suspensions.
    void Last_Mission(mt7_CharacterInfo &player, std::initializer_list<std::pair<const char *, int>> mates)
    {
        mt7_CharacterInfo::History h;
        h.mission = "Ridge Patrol";
        h.msnsituation = 2;
        h.pilots[0] = "Me";
        int i = 1;
        for (const auto &mate : mates) {
            h.pilots[i] = mate.first;
            h.chassis[i] = File_Of("Lancer").c_str();
            h.variant[i] = Variant_File("Lancer", "Lancer Rifle").c_str();
            h.suspension[i] = mate.second;
            ++i;
        }
        h.npilots = i;
        player.history.push_back(h);
    }

    Game_Sandbox sandbox_{"mt7squads"};
    std::string project_;
    mt7_CacheItemSource source_;
    mt7_GearConstruction *gears_ = nullptr;
    mt7_SquadConstruction *squad_ = nullptr;
    mt7_Campaign *campaign_ = nullptr;
};

TEST_F(Squads, EveryMateOfAnOpenMissionWithTheirDefaultGear)
{
    mt7_MissionInfo *convoy = Mission("Convoy Intercept");   // all pilots, limit 4
    ASSERT_NE(nullptr, convoy);
    EXPECT_EQ(4, squad_->AssignDefaultTeams(convoy, nullptr, gears_, 0));
    mt7_Team &reserve = squad_->ReserveTeam();
    const char *names[] = {"Quorra", "Rasko", "Halvine", "Velcot"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(names[i], SquadText(reserve[i].m_name));
        EXPECT_EQ(mt7_Pilot::IN_TEAM, reserve[i].m_status);
        EXPECT_GT(reserve[i].m_threat, 0) << names[i];
    }
    EXPECT_EQ("Ranger", SquadText(reserve[0].m_chassisName));
    EXPECT_EQ("Ranger Scout", SquadText(reserve[0].m_variantName));
    EXPECT_EQ("Warden", SquadText(reserve[2].m_chassisName));   // no gear of its own
    EXPECT_EQ("Warden Standard", SquadText(reserve[2].m_variantName));
    EXPECT_EQ(File_Of("Warden"), SquadText(reserve[2].m_chassisFile));

    mt7_Team &first = squad_->FirstTeam();
    ASSERT_EQ(4, first.Count());
    EXPECT_EQ(mt7_Pilot::EMPTY, first[0].m_status);   // the player's slot
    for (int s = 1; s < 4; ++s)
        EXPECT_EQ(SquadText(reserve[s - 1].m_name), SquadText(first[s].m_name));
    EXPECT_EQ(3, first.GetNPilotsInTeam());
}

TEST_F(Squads, AHistoricalSquadFliesEveryMateInAGear)
{
    // The historical squad swaps the first chassis for period gears where
    // the catalogue has them; every member still has a chassis, a variant
    // and a threat, so every row shows a gear and the launch can build it.
    mt7_MissionInfo *convoy = Mission("Convoy Intercept");
    ASSERT_NE(nullptr, convoy);
    EXPECT_EQ(4, squad_->AssignDefaultTeams(convoy, nullptr, gears_, 1));
    mt7_Team &reserve = squad_->ReserveTeam();
    for (int i = 0; i < 4; ++i) {
        const std::string chassis = SquadText(reserve[i].m_chassisName);
        ASSERT_NE(gears_->gearInventory.FindChassis(chassis.c_str()), nullptr) << SquadText(reserve[i].m_name);
        EXPECT_NE(gears_->gearInventory.FindChassis(chassis.c_str())
                      ->variants.FindVariant(SquadText(reserve[i].m_variantName).c_str()),
                  nullptr)
            << SquadText(reserve[i].m_name);
        EXPECT_GT(reserve[i].m_threat, 0) << SquadText(reserve[i].m_name);
    }
    // Halvine's first chassis has a period gear in the catalogue; Quorra's
    // Ranger has none and stays.
    EXPECT_NE("Warden", SquadText(reserve[2].m_chassisName));
    EXPECT_EQ("Ranger", SquadText(reserve[0].m_chassisName));
}

TEST_F(Squads, AllowedListAndTheLastMissionsSquad)
{
    mt7_MissionInfo *ridge = Mission("Ridge Patrol");   // Quorra must, Rasko may; limit 3
    ASSERT_NE(nullptr, ridge);
    EXPECT_EQ(2, squad_->AssignDefaultTeams(ridge, nullptr, gears_, 0));
    EXPECT_EQ("Quorra", SquadText(squad_->FirstTeam()[1].m_name));
    EXPECT_EQ("Rasko", SquadText(squad_->FirstTeam()[2].m_name));

    // Both suspended after the last mission: Quorra must come and is placed
    // by the first pass, with the gear it flew; Rasko sits it out.
    mt7_CharacterInfo player;
    Last_Mission(player, {{"Rasko", 2}, {"Quorra", 2}});
    EXPECT_EQ(1, squad_->AssignDefaultTeams(ridge, &player, gears_, 0));
    mt7_Team &reserve = squad_->ReserveTeam();
    EXPECT_EQ("Quorra", SquadText(reserve[0].m_name));
    EXPECT_EQ("Lancer", SquadText(reserve[0].m_chassisName));
    EXPECT_EQ("Lancer Rifle", SquadText(reserve[0].m_variantName));
    EXPECT_EQ(mt7_Pilot::EMPTY, reserve[1].m_status);

    // Two missions later Rasko is back, with the gear of its history entry.
    for (int i = 0; i < 2; ++i) {
        mt7_CharacterInfo::History launch;
        launch.msnsituation = 0;
        player.history.push_back(launch);
    }
    EXPECT_EQ(2, squad_->AssignDefaultTeams(ridge, &player, gears_, 0));
    int index = -1;
    mt7_Pilot *rasko = reserve.FindPilot("Rasko", &index, 1);
    ASSERT_NE(nullptr, rasko);
    EXPECT_EQ(1, index);
    EXPECT_EQ("Lancer", SquadText(rasko->m_chassisName));

    // Switched off is found with flag 0 only; an empty slot never.
    rasko->m_status = mt7_Pilot::SWITCHED_OFF;
    EXPECT_EQ(nullptr, reserve.FindPilot("Rasko", nullptr, 1));
    EXPECT_EQ(rasko, reserve.FindPilot("Rasko", nullptr, 0));
    EXPECT_EQ(nullptr, reserve.GetPilot(5));
}

TEST_F(Squads, SoloMissionAndLookups)
{
    mt7_MissionInfo solo;
    solo.m_squadLimit = 1;
    squad_->AssignDefaultTeams(&solo, nullptr, gears_, 0);
    EXPECT_EQ(1, squad_->FirstTeam().Count());
    EXPECT_EQ(mt7_Pilot::EMPTY, squad_->FirstTeam()[0].m_status);

    mt7_SquadConstruction::ERRCODE err;
    EXPECT_EQ(nullptr, squad_->SelectCharacterInfo(&err, "Nobody"));
    EXPECT_EQ(mt7_SquadConstruction::NOT_IN_INVENTORY, err);
    EXPECT_EQ(nullptr, squad_->SelectCharacterInfo(&err, nullptr));
    EXPECT_EQ(mt7_SquadConstruction::NO_NAME, err);
    mt7_CharacterInfo *velcot = squad_->SelectCharacterInfo(&err, "Velcot");
    ASSERT_NE(nullptr, velcot);
    EXPECT_EQ(velcot, squad_->SelectCharacterInfo(&err, "Velcot"));
    EXPECT_EQ(mt7_SquadConstruction::NO_MEMMAP, mt7_SquadConstruction().LoadCharacterInventory("GAMECHRS"));
}

} // namespace
