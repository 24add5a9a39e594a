// The road a player walks with the mouse: main menu, single-player menu,
// pilot screen, new game, the briefing with its away squad, the squad detail
// page where reserve pilots are ticked, and the launch; the training screen
// and its launch and way back; the continue button that resumes a mission
// the simulation saved; the load screen's list of past missions.
#include <gtest/gtest.h>

#include <ftw.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// The fixture first: its file layer names the attributes the save code's
// listing header would otherwise define as macros.
#include "tests/shell/shell_road_fixture.h"

#include "common/core/ovu_audiomanager.h"
#include "common/core/ovu_imagemap.h"
#include "common/core/ovu_movie.h"
#include "common/core/projectfile.h"
#include "common/widgets/ovu_listbox.h"
#include "common/widgets/ovu_ranger.h"
#include "common/widgets/ovu_stringtable.h"
#include "common/widgets/ovu_switch.h"
#include "shell/actions/mt7_briefing.h"
#include "shell/actions/mt7_gearcons.h"
#include "shell/actions/mt7_uimactionlaunch.h"
#include "shell/data/mt7_campaign.h"
#include "shell/data/mt7_characterconstruction.h"
#include "shell/data/mt7_gearconstruction.h"
#include "shell/data/mt7_iaaction.h"
#include "shell/data/mt7_missioninfo.h"
#include "shell/data/mt7_ruletables.h"
#include "shell/data/mt7_savegame.h"
#include "shell/data/mt7_squadconstruction.h"
#include "shell/screens/mt7_item.h"
#include "shell/screens/mt7_moviebutton.h"
#include "shell/screens/mt7_popuplist.h"
#include "shell/transfer_block.h"
#include "tests/support/test_folders.h"
#include "tests/util/prj_test_support.h"
#include "util/vesk_paths.h"

namespace {

int g_files = 0;
int CountFile(const char *, const struct stat *, int flag, struct FTW *)
{
    g_files += flag == FTW_F;
    return 0;
}

// Regular files below a folder (0 when it does not exist).
int FilesUnder(const std::string &dir)
{
    g_files = 0;
    nftw(dir.c_str(), CountFile, 8, FTW_PHYS);
    return g_files;
}

class CampaignRoad : public ShellRoadFixture {
protected:
    bool SwitchOn(int control)
    {
        auto *sw = dynamic_cast<ovu_Switch *>(shell->GetControl(control));
        return sw && sw->GetState() != 0;
    }
    // Main menu, single-player menu, pilot screen.
    void ToPilotScreen()
    {
        Click(EC_SPLASH_ALL_SINGLES_BTN);
        ASSERT_TRUE(ShownSoon(EW_SPLASH_SINGLE_PLAYER));
        Click(EC_SPLASH_SINGLE_PLAYER_ENTER);
        ASSERT_TRUE(ShownSoon(EW_CHARACTER_LISTBOX));
    }
    // Main menu, single-player menu, training screen: its mission list.
    void ToTraining(ovu_ListBox **list)
    {
        OpenOnMainMenu(nullptr);
        Click(EC_SPLASH_ALL_SINGLES_BTN);
        Click(EC_SPLASH_TRAINING_BTN);
        ASSERT_TRUE(ShownSoon(EW_MISSIONS_TRAINING));
        *list = dynamic_cast<ovu_ListBox *>(shell->GetControl(EC_MISSIONS_TRAINING_LB));
        ASSERT_NE(*list, nullptr);
    }
    // Ada's new game: the campaign's first mission briefed.
    void ToBriefing()
    {
        OpenOnMainMenu("Ada");
        ASSERT_NO_FATAL_FAILURE(ToPilotScreen());
        Click(EC_LOW_NEW_GAME_BTN);
        ASSERT_TRUE(ShownSoon(EW_LOW_LAUNCH));
    }

    // A picture of the build's image archive ("NAME.bmp" is held as
    // "NAME.rim"), its pixels 0xRRGGBB row by row; empty when missing.
    struct Picture {
        int width = 0, height = 0;
        std::vector<Uint32> rgb;
    };
    static Picture ArchivePicture(const std::string &name)
    {
        Picture p;
        ProjectFile archive;
        long length = 0;
        const std::string item = name.substr(0, name.rfind('.')) + ".rim";
        const std::string images = std::string(MT7_BUILD_DATA_DIR) + "/rim565.zfs";
        void *data = archive.addPath(images.c_str(), 0) ? archive.getData(item.c_str(), &length) : nullptr;
        ovu_RimHeader header;
        const unsigned char *bits = nullptr;
        if (data &&
            ovu_ImageMaps::ParseRim(static_cast<const unsigned char *>(data), (unsigned long)length, &header, &bits)) {
            p.width = header.width;
            p.height = header.height;
            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < p.width; ++x) {
                    const unsigned v = bits[y * header.pitch + 2 * x] | bits[y * header.pitch + 2 * x + 1] << 8;
                    p.rgb.push_back((v >> 11) << 19 | ((v >> 5) & 63) << 10 | (v & 31) << 3);
                }
        }
        if (data)
            archive.freeData(data);
        return p;
    }
    // The screen's pixels in r as 0xRRGGBB.
    std::vector<Uint32> CaptureRgb(const tagRECT &r)
    {
        std::vector<Uint32> out;
        SDL_Surface *screen = SDL_GetVideoSurface();
        for (Uint32 pixel : Capture(r)) {
            Uint8 red, green, blue;
            SDL_GetRGB(pixel, screen->format, &red, &green, &blue);
            out.push_back(Uint32(red) << 16 | Uint32(green) << 8 | blue);
        }
        return out;
    }
    static bool Near(Uint32 a, Uint32 b)
    {
        int d = 0;
        for (int shift : {16, 8, 0})
            d += std::abs(int((a >> shift) & 255) - int((b >> shift) & 255));
        return d <= 24;
    }
    // Of the control's pixels where the picture scaled to the control (the
    // nearest source pixel, as the stretching blitter takes it) and the
    // picture unscaled from its top-left corner differ: how many there
    // are, and how many of them the screen shows as either.
    struct Matches {
        long telling = 0, scaled = 0, unscaled = 0;
    };
    Matches PictureMatches(int control, const Picture &p)
    {
        const tagRECT r = ScreenRect(control);
        const int w = r.right - r.left, h = r.bottom - r.top;
        const std::vector<Uint32> shown = CaptureRgb(r);
        Matches m;
        for (int y = 0; y < h && y < p.height; ++y)
            for (int x = 0; x < w && x < p.width; ++x) {
                const Uint32 scaled = p.rgb[size_t(y * p.height / h) * p.width + x * p.width / w];
                const Uint32 unscaled = p.rgb[size_t(y) * p.width + x];
                if (Near(scaled, unscaled))
                    continue;
                ++m.telling;
                m.scaled += Near(shown[size_t(y) * w + x], scaled);
                m.unscaled += Near(shown[size_t(y) * w + x], unscaled);
            }
        return m;
    }

    Game_Sandbox sandbox_{"mt7road"};
};

TEST_F(CampaignRoad, NewGameBriefsTheFirstMissionAndTheSquadPageChoosesWhoFlies)
{
    OpenOnMainMenu("Ada");
    ToPilotScreen();
    // A pilot without a save starts a new game; nothing to continue.
    EXPECT_TRUE(shell->IsWindowShown(EW_LOW_NEW_GAME));
    EXPECT_FALSE(shell->IsWindowShown(EW_LOW_CONTINUE));
    EXPECT_TRUE(shell->IsWindowShown(EW_LOW_BLANK_6_1));

    Click(EC_LOW_NEW_GAME_BTN);
    ASSERT_TRUE(ShownSoon(EW_LOW_LAUNCH));
    mt7_Campaign *campaign = shell->GetCampaign();
    mt7_MissionInfo *mission = campaign->GetCurrentMissionInfo();
    ASSERT_NE(mission, nullptr);
    EXPECT_EQ(std::string(campaign->GetCurrentMissionName()),
              Text(campaign->GetMissionInventory().Missions().GetHead()->element.m_name));
    for (int w : {EW_PILOT_0, EW_PILOT_1, EW_PILOT_2, EW_LOW_LAUNCH, EW_LOW_SQUAD, EW_LN_BRF_SUMMARY,
                  EW_LN_BRF_VIDEO, EW_LN_BRF_VIDEO_CONTROLLER, EW_SQUAD_LAUNCH_THREAT_TOTAL, EW_LOW_BLANK_5_1})
        EXPECT_TRUE(shell->IsWindowShown(w)) << g_Window_LDL[w].string();
    for (int w : {EW_CHARACTER_LISTBOX, EW_LOW_NEW_GAME, EW_LOW_BLANK_6_1})
        EXPECT_FALSE(shell->IsWindowShown(w)) << g_Window_LDL[w].string();
    EXPECT_EQ(ControlText(EC_LN_BRF_SUMMARY_DISPLAY), Text(mission->m_brief));
    EXPECT_GT(Visible(EW_LN_BRF_SUMMARY), 200);   // the brief's words are drawn
    // The briefing names the time the mission gives before its screen
    // slips away, so a player learning his controls knows of it.
    EXPECT_NE(ControlText(EC_LN_BRF_SUMMARY_DISPLAY).find("slips back over the ridge three minutes after you arrive"),
              std::string::npos);
    // The player in his Ranger with its threat, the mission's two squadmates.
    mt7_Team &team = shell->GetSquadConstruction()->FirstTeam();
    EXPECT_EQ(ControlText(EC_PILOT_0_SW_NAME), "Ada");
    EXPECT_EQ(ControlText(EC_PILOT_0_SW_CHASSIS), "Ranger");
    EXPECT_GT(team[0].m_threat, 0);
    EXPECT_NE(ControlText(EC_PILOT_0_SW_THREAT).find(std::to_string(team[0].m_threat)), std::string::npos);
    EXPECT_EQ(ControlText(362), "Quorra");
    EXPECT_EQ(ControlText(368), "Rasko");
    // Each squadmate's slot shows his 64 by 64 portrait shrunk to the slot,
    // not a corner of it.
    for (int slot : {1, 2}) {
        mt7_CharacterInfo *mate =
            shell->GetSquadConstruction()->SelectCharacterInfo(nullptr, Text(team[slot].m_name).c_str());
        ASSERT_NE(mate, nullptr) << slot;
        const Picture portrait = ArchivePicture(Text(mate->picture));
        ASSERT_EQ(portrait.width, 64) << Text(mate->picture);
        ASSERT_EQ(portrait.height, 64) << Text(mate->picture);
        const int control = slot == 1 ? EC_PILOT_1_SW_IMAGE : EC_PILOT_2_SW_IMAGE;
        const tagRECT r = ScreenRect(control);
        ASSERT_EQ(r.right - r.left, 22);
        ASSERT_EQ(r.bottom - r.top, 22);
        const Matches m = PictureMatches(control, portrait);
        EXPECT_GT(m.telling, 22 * 22 / 4) << Text(mate->picture);
        EXPECT_GT(m.scaled, m.telling * 9 / 10) << Text(mate->picture);
        EXPECT_LT(m.unscaled, m.telling / 10) << Text(mate->picture);
    }
    const long total = team[0].m_threat + team[1].m_threat + team[2].m_threat;
    EXPECT_NE(ControlText(EC_SQUAD_LAUNCH_THREAT_TOTAL_BODY).find(std::to_string(total)), std::string::npos);
    EXPECT_TRUE(SwitchOn(EC_PILOT_0_SW));
    EXPECT_FALSE(shell->GetWindow(EW_LOW_SQUAD)->IsDisabled());

    // The squad page: both reserve pilots ticked, as they fly now.
    Click(EC_LOW_SQUAD_BTN);
    ASSERT_TRUE(ShownSoon(EW_LOW_ACCEPT_SQUAD));
    for (int w : {EW_R_PILOT_1, EW_R_PILOT_S_1, EW_LOW_ACCEPT_SQUAD, EW_PILOT_BIO})
        EXPECT_TRUE(shell->IsWindowShown(w)) << g_Window_LDL[w].string();
    EXPECT_FALSE(shell->IsWindowShown(EW_LOW_LAUNCH));
    EXPECT_FALSE(shell->IsWindowShown(EW_PILOT_0));
    EXPECT_EQ(ControlText(EC_R_PILOT_1_SW + 4), "Quorra");
    EXPECT_EQ(ControlText(EC_R_PILOT_1_SW + 6 + 4), "Rasko");
    EXPECT_TRUE(SwitchOn(EC_R_PILOT_S_1_SW));
    EXPECT_TRUE(SwitchOn(EC_R_PILOT_S_1_SW + 1));
    EXPECT_TRUE(shell->GetWindow(EW_R_PILOT_S_1 + 2)->IsDisabled());   // nobody in the third slot

    // Quorra stays home; Rasko takes the first squadmate place.
    Click(EC_R_PILOT_S_1_SW);
    EXPECT_TRUE(PassUntil([&] { return !SwitchOn(EC_R_PILOT_S_1_SW); }));
    // Rasko keeps the second place he took; accepting closes the gap.
    EXPECT_EQ(mt7_ActionSquadSelect::m_squad[0], -1);
    EXPECT_EQ(mt7_ActionSquadSelect::m_squad[1], 1);
    EXPECT_EQ(ControlText(EC_R_PILOT_S_1_SW + 1), "2");
    EXPECT_EQ(ControlText(EC_R_PILOT_S_1_SW), "");
    Click(EC_LOW_ACCEPT_SQUAD_BTN);
    EXPECT_TRUE(ShownSoon(EW_LOW_LAUNCH));
    EXPECT_FALSE(shell->IsWindowShown(EW_R_PILOT_1));
    EXPECT_EQ(Text(team[1].m_name), "Rasko");
    EXPECT_EQ(team[1].m_status, mt7_Pilot::IN_TEAM);
    EXPECT_EQ(team[2].m_status, mt7_Pilot::SWITCHED_OFF);
    EXPECT_EQ(ControlText(362), "Rasko");
    EXPECT_NE(ControlText(368), "Rasko");
    EXPECT_TRUE(shell->GetWindow(EW_PILOT_2)->IsDisabled());

    // Launch: the block carries the player and Rasko only.
    Click(EC_LOW_LAUNCH_BTN);
    ASSERT_TRUE(PassUntil([&] { return Ui()->IsShutdown() != 0; }));
    EXPECT_EQ(shell->GoLaunch(), 1);
    CloseShell();
    EXPECT_EQ(transfer->shellData.gameType, GAME_SINGLE_PLAYER);
    EXPECT_STREQ(transfer->shellData.pilotName.c_str(), "Ada");
    const dt_SinglePlayer &sp = transfer->simData.mission.singlePlayer;
    ASSERT_EQ(sp.nPilots, 2);
    EXPECT_STREQ(sp.pilots[0].name.c_str(), "Ada");
    EXPECT_STREQ(sp.pilots[0].gear.chassis.c_str(), "Ranger");
    EXPECT_STREQ(sp.pilots[1].name.c_str(), "Rasko");
    EXPECT_STREQ(sp.pilots[1].gear.chassis.c_str(), "Hornet");
}

TEST_F(CampaignRoad, SquadPageTakesNoMoreTicksThanTheMissionHasPlacesAndBackKeepsTheSquad)
{
    ASSERT_NO_FATAL_FAILURE(ToBriefing());
    Click(EC_LOW_SQUAD_BTN);
    // Both places are taken: untick and tick again works, nothing else does.
    Click(EC_R_PILOT_S_1_SW + 1);
    EXPECT_TRUE(PassUntil([&] { return !SwitchOn(EC_R_PILOT_S_1_SW + 1); }));
    Click(EC_R_PILOT_S_1_SW + 1);
    EXPECT_TRUE(PassUntil([&] { return SwitchOn(EC_R_PILOT_S_1_SW + 1); }));
    EXPECT_EQ(mt7_ActionSquadSelect::m_squad[0], 0);
    EXPECT_EQ(mt7_ActionSquadSelect::m_squad[1], 1);
    // Back without accepting: the briefing as it was, pilot zero active.
    Click(EC_BACK_BACK);
    EXPECT_TRUE(ShownSoon(EW_LOW_LAUNCH));
    EXPECT_FALSE(shell->IsWindowShown(EW_LOW_ACCEPT_SQUAD));
    EXPECT_EQ(mt7_PilotModification::m_squad_detail, 0);
    EXPECT_EQ(Text(shell->GetSquadConstruction()->FirstTeam()[2].m_name), "Rasko");
    // Back again: the pilot screen with its buttons.
    Click(EC_BACK_BACK);
    EXPECT_TRUE(ShownSoon(EW_CHARACTER_LISTBOX));
    EXPECT_TRUE(shell->IsWindowShown(EW_LOW_NEW_GAME));
    EXPECT_FALSE(shell->IsWindowShown(EW_LOW_BLANK_5_1));
}

// Picks that a mission with more places left behind (its third and fourth
// places) take none of this mission's two places.
TEST_F(CampaignRoad, PicksBeyondTheMissionsPlacesAreForgottenWhenTheSquadPageOpens)
{
    ASSERT_NO_FATAL_FAILURE(ToBriefing());
    mt7_ActionSquadSelect::m_squad[2] = 5;
    mt7_ActionSquadSelect::m_squad[3] = 6;
    mt7_ActionSquadSelect::m_ncurrent = 2;
    Click(EC_LOW_SQUAD_BTN);
    ASSERT_TRUE(ShownSoon(EW_LOW_ACCEPT_SQUAD));
    // The mates flying are ticked in the two places, and numbered.
    EXPECT_EQ(mt7_ActionSquadSelect::m_squad[0], 0);
    EXPECT_EQ(mt7_ActionSquadSelect::m_squad[1], 1);
    EXPECT_EQ(mt7_ActionSquadSelect::m_squad[2], -1);
    EXPECT_EQ(mt7_ActionSquadSelect::m_squad[3], -1);
    EXPECT_EQ(mt7_ActionSquadSelect::m_ncurrent, 2);
    EXPECT_EQ(ControlText(EC_R_PILOT_S_1_SW), "1");
    EXPECT_EQ(ControlText(EC_R_PILOT_S_1_SW + 1), "2");
}

TEST_F(CampaignRoad, AnUnavailableReservePilotIsMarkedAndCannotBeTicked)
{
    ASSERT_NO_FATAL_FAILURE(ToBriefing());
    mt7_Team &reserve = shell->GetSquadConstruction()->ReserveTeam();
    ASSERT_EQ(Text(reserve[1].m_name), "Rasko");
    reserve[1].m_status = mt7_Pilot::SWITCHED_OFF;
    Click(EC_LOW_SQUAD_BTN);
    ASSERT_TRUE(ShownSoon(EW_LOW_ACCEPT_SQUAD));
    // Rasko's picture says so; Quorra's says nothing.
    EXPECT_EQ(ControlText(EC_R_PILOT_1_SW + 6 + 1), "Unavailable");
    EXPECT_EQ(ControlText(EC_R_PILOT_1_SW + 1), "");
    EXPECT_TRUE(shell->GetWindow(EW_R_PILOT_S_1 + 1)->IsDisabled());
    EXPECT_FALSE(SwitchOn(EC_R_PILOT_S_1_SW + 1));
    Click(EC_R_PILOT_S_1_SW + 1);
    EXPECT_FALSE(SwitchOn(EC_R_PILOT_S_1_SW + 1));
    Click(EC_BACK_BACK);
    ASSERT_TRUE(ShownSoon(EW_LOW_LAUNCH));
    EXPECT_EQ(mt7_PilotModification::m_squad_detail, 0);
}

TEST_F(CampaignRoad, MemberRowsAreRadiosAndThePilotListExchangesMembers)
{
    ASSERT_NO_FATAL_FAILURE(ToBriefing());
    ASSERT_NE(mt7_PilotModification::m_active_pilot, nullptr);
    EXPECT_EQ(mt7_PilotModification::m_active_pilot->number, 0);
    auto *first = dynamic_cast<ovu_Switch *>(shell->GetControl(358));
    ASSERT_NE(first, nullptr);
    // Quorra's row becomes the active one; the player's row goes off.
    first->SetState(1);
    EXPECT_EQ(mt7_PilotModification::m_active_pilot->number, 1);
    EXPECT_FALSE(SwitchOn(EC_PILOT_0_SW));
    first->SetState(0);   // the active row stays on
    EXPECT_TRUE(SwitchOn(358));

    // The pilot list names every squad mate; choosing Rasko for Quorra's
    // row exchanges the two members.
    shell->ShowWindow(EW_PILOT_POPUPLIST);
    auto *list = dynamic_cast<mt7_PopUpList *>(shell->GetControl(EC_PILOT_POPUPLIST_PL_PILOT));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->NumItems(), static_cast<long>(shell->GetSquadConstruction()->Inventory().Nodes().GetCount()));
    long rasko = -1;
    for (long i = 0; i < list->NumItems(); ++i)
        if (std::string(list->GetItemByIndex(i)->GetText()) == "Rasko")
            rasko = i;
    ASSERT_GE(rasko, 0);
    list->SelectItem(rasko);
    Settle();
    mt7_Team &team = shell->GetSquadConstruction()->FirstTeam();
    EXPECT_EQ(Text(team[1].m_name), "Rasko");
    EXPECT_EQ(Text(team[2].m_name), "Quorra");
    EXPECT_EQ(ControlText(362), "Rasko");
    EXPECT_EQ(ControlText(368), "Quorra");
    EXPECT_FALSE(shell->IsWindowShown(EW_PILOT_POPUPLIST));
}

TEST_F(CampaignRoad, SquadRowButtonsChooseTheChassisAndVariantTheMemberFlies)
{
    ASSERT_NO_FATAL_FAILURE(ToBriefing());
    mt7_Team &team = shell->GetSquadConstruction()->FirstTeam();
    const std::string quorraChassis = Text(team[1].m_chassisName);
    ASSERT_FALSE(quorraChassis.empty());

    // A squadmate's variant button makes the row active and lists only the
    // stock designs of the row's chassis.
    Click(EC_PILOT_1_SW_VARIANT);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_GEAR_POPUPLIST_VARIANT); }));
    EXPECT_TRUE(SwitchOn(EC_PILOT_1_SW));
    EXPECT_FALSE(SwitchOn(EC_PILOT_0_SW));
    auto *variants = dynamic_cast<mt7_PopUpList *>(shell->GetControl(EC_GEAR_POPUPLIST_VARIANT_PL_VARIANT));
    ASSERT_NE(variants, nullptr);
    ASSERT_GT(variants->NumItems(), 0);
    EXPECT_STREQ(mt7_uimAction_triGearVariant::GetCurrentChassisName(), quorraChassis.c_str());
    mt7_GearInventory::ChassisNode *chassis =
        shell->GetGearConstruction()->gearInventory.FindChassis(quorraChassis.c_str());
    ASSERT_NE(chassis, nullptr);
    for (long i = 0; i < variants->NumItems(); ++i) {
        mt7_GearInventory::VariantNode *v = chassis->variants.FindVariant(variants->GetItemByIndex(i)->GetText());
        ASSERT_NE(v, nullptr);
        EXPECT_TRUE(v->readOnly);
    }
    // Quorra keeps a stock design; the first team's copy of her record
    // and her row follow.
    const std::string stock = variants->GetItemByIndex(0)->GetText();
    variants->SelectItem(0L);
    ASSERT_TRUE(PassUntil([&] { return !shell->IsWindowShown(EW_GEAR_POPUPLIST_VARIANT); }));
    EXPECT_EQ(Text(team[1].m_variantName), stock);
    EXPECT_EQ(ControlText(EC_PILOT_1_SW_VARIANT), stock);

    // A campaign fixes each member's chassis: the briefing leaves every
    // row's chassis button disabled, so a click on the player's opens no
    // list; the row's switch under it takes the click and the player's row
    // becomes the active one.
    EXPECT_TRUE(shell->GetControl(EC_PILOT_0_SW_CHASSIS)->IsDisabled());
    Click(EC_PILOT_0_SW_CHASSIS);
    EXPECT_TRUE(PassUntil([&] { return SwitchOn(EC_PILOT_0_SW); }));
    EXPECT_FALSE(shell->IsWindowShown(EW_GEAR_POPUPLIST_CHASSIS));
    EXPECT_FALSE(shell->IsWindowShown(EW_GEAR_POPUPLIST_CHASSIS_GROUP));
    EXPECT_FALSE(SwitchOn(EC_PILOT_1_SW));

    // Its action, pressed in a campaign, opens the chassis list at once (no
    // groups); the Warden goes to the player in its first variant, the row
    // and the squad total show it.
    ASSERT_NE(shell->GetAction(EA_PILOT_0_SW_CHASSIS), nullptr);
    shell->GetAction(EA_PILOT_0_SW_CHASSIS)->Execute(shell->GetControl(EC_PILOT_0_SW_CHASSIS), 3, 0);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_GEAR_POPUPLIST_CHASSIS); }));
    EXPECT_FALSE(shell->IsWindowShown(EW_GEAR_POPUPLIST_CHASSIS_GROUP));
    EXPECT_TRUE(SwitchOn(EC_PILOT_0_SW));
    auto *list = dynamic_cast<mt7_PopUpList *>(shell->GetControl(EC_GEAR_POPUPLIST_CHASSIS_PL_CHASSIS));
    ASSERT_NE(list, nullptr);
    long warden = -1;
    for (long i = 0; i < list->NumItems(); ++i)
        if (std::string(list->GetItemByIndex(i)->GetText()) == "Warden")
            warden = i;
    ASSERT_GE(warden, 0);
    const tagRECT rowRect = ScreenRect(EC_PILOT_0_SW);
    std::vector<Uint32> before = Capture(rowRect);
    list->SelectItem(warden);
    ASSERT_TRUE(PassUntil([&] { return Text(team[0].m_chassisName) == "Warden"; }));
    Settle();
    EXPECT_FALSE(shell->IsWindowShown(EW_GEAR_POPUPLIST_CHASSIS));
    EXPECT_EQ(Text(team[0].m_variantName), "Warden Standard");
    EXPECT_EQ(ControlText(EC_PILOT_0_SW_CHASSIS), "Warden");
    EXPECT_EQ(ControlText(EC_PILOT_0_SW_VARIANT), "Warden Standard");
    EXPECT_NE(ControlText(EC_PILOT_0_SW_THREAT).find(std::to_string(team[0].m_threat)), std::string::npos);
    const long total = team[0].m_threat + team[1].m_threat + team[2].m_threat;
    EXPECT_NE(ControlText(EC_SQUAD_LAUNCH_THREAT_TOTAL_BODY).find(std::to_string(total)), std::string::npos);
    EXPECT_GT(Differ(before, Capture(rowRect)), 0);

    // The variant button then offers the Warden's visible designs.
    Click(EC_PILOT_0_SW_VARIANT);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_GEAR_POPUPLIST_VARIANT); }));
    EXPECT_STREQ(mt7_uimAction_triGearVariant::GetCurrentChassisName(), "Warden");
    long marksman = -1;
    for (long i = 0; i < variants->NumItems(); ++i)
        if (std::string(variants->GetItemByIndex(i)->GetText()) == "Warden Marksman")
            marksman = i;
    ASSERT_GE(marksman, 0);
    variants->SelectItem(marksman);
    ASSERT_TRUE(PassUntil([&] { return Text(team[0].m_variantName) == "Warden Marksman"; }));
    EXPECT_EQ(ControlText(EC_PILOT_0_SW_VARIANT), "Warden Marksman");
    EXPECT_NE(ControlText(EC_PILOT_0_SW_THREAT).find(std::to_string(team[0].m_threat)), std::string::npos);
}

// The number a total's text ends with; -1 when it ends with none.
long TrailingNumber(const std::string &text)
{
    size_t end = text.find_last_not_of(' ');
    if (end == std::string::npos || !isdigit(static_cast<unsigned char>(text[end])))
        return -1;
    size_t start = end;
    while (start > 0 && isdigit(static_cast<unsigned char>(text[start - 1])))
        --start;
    return std::stol(text.substr(start, end - start + 1));
}

// A smaller squad accepted, the squad's total counts the members who fly,
// and so it stays when a member then picks a variant or a variant goes.
TEST_F(CampaignRoad, TheSquadTotalCountsOnlyTheMembersWhoFly)
{
    ASSERT_NO_FATAL_FAILURE(ToBriefing());
    mt7_Team &team = shell->GetSquadConstruction()->FirstTeam();
    Click(EC_LOW_SQUAD_BTN);
    ASSERT_TRUE(ShownSoon(EW_LOW_ACCEPT_SQUAD));
    Click(EC_R_PILOT_S_1_SW);   // Quorra stays home
    ASSERT_TRUE(PassUntil([&] { return !SwitchOn(EC_R_PILOT_S_1_SW); }));
    Click(EC_LOW_ACCEPT_SQUAD_BTN);
    ASSERT_TRUE(ShownSoon(EW_LOW_LAUNCH));
    ASSERT_EQ(team[2].m_status, mt7_Pilot::SWITCHED_OFF);
    ASSERT_GT(team[2].m_threat, 0);   // the place left behind keeps a threat
    const long flying = team[0].m_threat + team[1].m_threat;
    EXPECT_EQ(TrailingNumber(ControlText(EC_SQUAD_LAUNCH_THREAT_TOTAL_BODY)), flying);

    // Rasko picks a variant from his row's list.
    Click(EC_PILOT_1_SW_VARIANT);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_GEAR_POPUPLIST_VARIANT); }));
    auto *variants = dynamic_cast<mt7_PopUpList *>(shell->GetControl(EC_GEAR_POPUPLIST_VARIANT_PL_VARIANT));
    ASSERT_NE(variants, nullptr);
    ASSERT_GT(variants->NumItems(), 0);
    ClickOn(variants->GetItemByIndex(0));
    ASSERT_TRUE(PassUntil([&] { return !shell->IsWindowShown(EW_GEAR_POPUPLIST_VARIANT); }));
    Settle();
    const long after = team[0].m_threat + team[1].m_threat;
    EXPECT_EQ(TrailingNumber(ControlText(EC_SQUAD_LAUNCH_THREAT_TOTAL_BODY)), after);
    EXPECT_EQ(TrailingNumber(ControlText(EC_SQUAD_SELECT_THREAT_TOTAL_BODY)), after);

    // A deleted variant that nobody flies redraws the totals the same way.
    mt7_gcDeleteVariantUpdateForSinglePlayer(shell, Text(team[1].m_chassisName).c_str(), "No Such Variant");
    EXPECT_EQ(TrailingNumber(ControlText(EC_SQUAD_LAUNCH_THREAT_TOTAL_BODY)), after);
}

// An away squad without a ready pilot shows every place empty, the
// player's too; pilot zero flies the variant his history names, and keeps
// the gear he has when that variant is gone.
TEST_F(CampaignRoad, EmptyPlacesIncludeThePlayersAndPilotZeroFollowsHisHistory)
{
    ASSERT_NO_FATAL_FAILURE(ToBriefing());
    mt7_SquadConstruction *squad = shell->GetSquadConstruction();
    mt7_MissionInfo *info = shell->GetCampaign()->GetCurrentMissionInfo();
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(ControlText(EC_PILOT_0_SW_NAME), "Ada");
    for (int i = 0; i < squad->FirstTeam().Count(); ++i)
        squad->FirstTeam()[i].m_status = mt7_Pilot::SWITCHED_OFF;
    mt7_uimActionLowGameEx shown(shell);
    shown.SetupSquad(squad, info, nullptr);
    const std::string empty = shell->GetStringTable()->GetString(25);
    for (int name : {EC_PILOT_0_SW_NAME, EC_PILOT_1_SW_NAME, EC_PILOT_4_SW_NAME})
        EXPECT_EQ(ControlText(name), empty) << name;
    EXPECT_EQ(ControlText(EC_PILOT_0_SW_VARIANT), shell->GetStringTable()->GetString(1));

    mt7_GearInventory::ChassisNode *ranger = shell->GetGearConstruction()->gearInventory.FindChassis("Ranger");
    ASSERT_NE(ranger, nullptr);
    const mt7_GearInventory::VariantNode &last = ranger->variants.GetTail()->element;
    mt7_CharacterInfo ada;
    ada.name = "Ada";
    ada.gearChassis = "Ranger";
    ada.history.emplace_back();
    ada.history.back().variant[0] = last.fileName.c_str();
    mt7_Pilot zero;
    zero.m_chassisName = "Hornet";
    zero.m_variantName = "Hornet Raider";
    mt7_uimActionLowGame game(shell);
    game.SetupPilotZero(&zero, &ada);
    EXPECT_EQ(Text(zero.m_name), "Ada");
    EXPECT_EQ(Text(zero.m_variantName), last.name);
    ada.history.back().variant[0] = "gone";
    zero.m_chassisName = "Hornet";
    zero.m_variantName = "Hornet Raider";
    game.SetupPilotZero(&zero, &ada);
    EXPECT_EQ(Text(zero.m_chassisName), "Hornet");
    EXPECT_EQ(Text(zero.m_variantName), "Hornet Raider");
}

TEST_F(CampaignRoad, AnEnabledChassisButtonTakesItsRowAndOffersTheGroups)
{
    ASSERT_NO_FATAL_FAILURE(ToBriefing());
    // Historical play leaves the chassis buttons enabled and offers the
    // chassis by group: a click on the player's button, while a
    // squadmate's row is the active one, takes the row and opens the groups.
    shell->SetIntAtt(MT7_ATT_HISTORICAL, 1);
    shell->GetControl(EC_PILOT_0_SW_CHASSIS)->Enable(1, 0);
    Click(EC_PILOT_1_SW_VARIANT);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_GEAR_POPUPLIST_VARIANT); }));
    shell->HideWindow(EW_GEAR_POPUPLIST_VARIANT);
    ASSERT_TRUE(SwitchOn(EC_PILOT_1_SW));
    Click(EC_PILOT_0_SW_CHASSIS);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_GEAR_POPUPLIST_CHASSIS_GROUP); }));
    EXPECT_FALSE(shell->IsWindowShown(EW_GEAR_POPUPLIST_CHASSIS));
    EXPECT_TRUE(SwitchOn(EC_PILOT_0_SW));
    EXPECT_FALSE(SwitchOn(EC_PILOT_1_SW));
    EXPECT_EQ(mt7_PilotModification::m_active_pilot->number, 0);

    // The medium group, then the Warden: the player flies its first variant.
    auto *groups = dynamic_cast<mt7_PopUpList *>(shell->GetControl(EC_GEAR_POPUPLIST_CHASSIS_GROUP_PL_GROUP));
    ASSERT_NE(groups, nullptr);
    groups->SelectItem(1L);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_GEAR_POPUPLIST_CHASSIS); }));
    auto *list = dynamic_cast<mt7_PopUpList *>(shell->GetControl(EC_GEAR_POPUPLIST_CHASSIS_PL_CHASSIS));
    ASSERT_NE(list, nullptr);
    long warden = -1;
    for (long i = 0; i < list->NumItems(); ++i)
        if (std::string(list->GetItemByIndex(i)->GetText()) == "Warden")
            warden = i;
    ASSERT_GE(warden, 0);
    list->SelectItem(warden);
    mt7_Team &team = shell->GetSquadConstruction()->FirstTeam();
    ASSERT_TRUE(PassUntil([&] { return Text(team[0].m_chassisName) == "Warden"; }));
    EXPECT_EQ(Text(team[0].m_variantName), "Warden Standard");
    EXPECT_EQ(ControlText(EC_PILOT_0_SW_CHASSIS), "Warden");
}

TEST_F(CampaignRoad, APicturesPilotListActionTakesItsRowAndItsPressDoesNothingElse)
{
    ASSERT_NO_FATAL_FAILURE(ToBriefing());
    ASSERT_TRUE(SwitchOn(EC_PILOT_0_SW));
    auto *pictures = dynamic_cast<mt7_uimAction_triPilotList *>(shell->GetAction(EA_PILOT_1_SW_IMAGE));
    ASSERT_NE(pictures, nullptr);
    EXPECT_EQ(pictures->GetSwitchControlID(), shell->GetControl(EC_PILOT_1_SW)->Id());
    // The press itself changes nothing.
    Click(EC_PILOT_1_SW_IMAGE);
    EXPECT_TRUE(SwitchOn(EC_PILOT_0_SW));
    EXPECT_FALSE(shell->IsWindowShown(EW_PILOT_POPUPLIST));
    pictures->ForceSwitch();
    EXPECT_TRUE(SwitchOn(EC_PILOT_1_SW));
    EXPECT_FALSE(SwitchOn(EC_PILOT_0_SW));
    EXPECT_EQ(mt7_PilotModification::m_active_pilot->number, 1);
    // Forcing the active row again leaves it as it is.
    pictures->ForceSwitch();
    EXPECT_TRUE(SwitchOn(EC_PILOT_1_SW));
    EXPECT_EQ(mt7_PilotModification::m_active_pilot->number, 1);
}

TEST_F(CampaignRoad, BriefVideoPlaysInItsDisplayAndStops)
{
    ASSERT_NO_FATAL_FAILURE(ToBriefing());
    EXPECT_EQ(mt7_BriefVideoControl::m_movie_file, "ridge.mpg");
    auto *display = dynamic_cast<mt7_MovieButton *>(shell->GetControl(EC_LN_BRF_VIDEO_DISPLAY));
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->GetPlayState(), 0);

    // Older mission data names AVI files: our movies are the MPEG files.
    mt7_BriefVideoControl::SetMovieFile("ridge.avi");
    Click(EC_LN_BRF_VIDEO_CONTROLLER_PLAY);
    EXPECT_TRUE(PassUntil([&] { return display->GetPlayState() == 1; }));
    EXPECT_EQ(mt7_BriefVideoControl::m_movie_file, "ridge.mpg");
    ASSERT_NE(display->GetMovie(), nullptr);
    EXPECT_NE(std::string(display->GetMovie()->GetFilename()).find("ridge.mpg"), std::string::npos);
    EXPECT_TRUE(PassUntil([&] { return display->GetMovie() && display->GetMovie()->IsPlaying(); }));

    Click(EC_LN_BRF_VIDEO_CONTROLLER_STOP);
    EXPECT_TRUE(PassUntil([&] { return display->GetPlayState() == 0; }));
    // The three characters after the last dot become "mpg" wherever the
    // name has ".avi" (no such file here: the display stops again).
    ASSERT_TRUE(PassUntil([&] { return display->GetMovie() == nullptr; }));
    mt7_BriefVideoControl::SetMovieFile("ridge.avi.mpeg");
    Click(EC_LN_BRF_VIDEO_CONTROLLER_PLAY);
    EXPECT_TRUE(PassUntil([&] { return mt7_BriefVideoControl::m_movie_file == "ridge.avi.mpgg"; }));
    EXPECT_TRUE(PassUntil([&] { return display->GetPlayState() == 0 && !display->GetMovie(); }));
    mt7_BriefVideoControl::SetMovieFile("ridge.avi");
    // Leaving the menus for a mission stops it too.
    Click(EC_LN_BRF_VIDEO_CONTROLLER_PLAY);
    EXPECT_TRUE(PassUntil([&] { return display->GetPlayState() == 1; }));
    Click(EC_LOW_LAUNCH_BTN);
    ASSERT_TRUE(PassUntil([&] { return Ui()->IsShutdown() != 0; }));
    EXPECT_EQ(display->GetPlayState(), 0);
    // The shell's sound level the video took is not left to the next visit.
    CloseShell();
    EXPECT_EQ(mt7_MovieButton::SavedVolumeLevel(), -1);
}

TEST_F(CampaignRoad, TheBriefVideoShowsMovingPicturesInItsPanel)
{
    ASSERT_NO_FATAL_FAILURE(ToBriefing());
    auto *display = dynamic_cast<mt7_MovieButton *>(shell->GetControl(EC_LN_BRF_VIDEO_DISPLAY));
    ASSERT_NE(display, nullptr);
    const tagRECT panel = ScreenRect(EC_LN_BRF_VIDEO_DISPLAY);
    const std::vector<Uint32> before = Capture(panel);
    const long area = (panel.right - panel.left) * (panel.bottom - panel.top);
    Click(EC_LN_BRF_VIDEO_CONTROLLER_PLAY);
    ASSERT_TRUE(PassUntil([&] { return display->GetMovie() && display->GetMovie()->IsPlaying(); }));
    // The movie fills the panel with a picture, not a flat colour: the
    // world's sky and ground with the squad's gears, as the engine drew them.
    std::vector<Uint32> first;
    ASSERT_TRUE(PassUntil([&] {
        first = Capture(panel);
        return Differ(before, first) > area / 2;
    })) << Differ(before, first) << " of " << area << " pixels changed";
    EXPECT_GE(Shades(first), 64u);
    // And it moves on: the camera flies past the gears.
    EXPECT_TRUE(PassUntil([&] { return Differ(first, Capture(panel)) > area / 20; }));
    Click(EC_LN_BRF_VIDEO_CONTROLLER_STOP);
    EXPECT_TRUE(PassUntil([&] { return display->GetPlayState() == 0; }));
    Click(EC_BACK_BACK);
    EXPECT_TRUE(ShownSoon(EW_CHARACTER_LISTBOX));
}

TEST_F(CampaignRoad, TheSquadDetailRowsAreNotCoveredByTheBiography)
{
    ASSERT_NO_FATAL_FAILURE(ToBriefing());
    Click(EC_LOW_SQUAD_BTN);
    ASSERT_TRUE(ShownSoon(EW_R_PILOT_1));
    ASSERT_TRUE(ShownSoon(EW_PILOT_BIO));
    for (int row = 0; row < 6; ++row) {
        const tagRECT r = WindowRect(EW_R_PILOT_1 + row);
        EXPECT_EQ(Covers(EW_PILOT_BIO, r), 0) << "row " << row + 1;
        EXPECT_GT(Visible(EW_R_PILOT_1 + row), 50) << "row " << row + 1;
    }
    // Back to the briefing, and back to the pilot screen.
    Click(EC_BACK_BACK);
    EXPECT_TRUE(ShownSoon(EW_LOW_LAUNCH));
    Click(EC_BACK_BACK);
    EXPECT_TRUE(ShownSoon(EW_CHARACTER_LISTBOX));
}

// On the squad detail page a chosen squad mate's biography shows from its
// first line, wherever the box was scrolled for the one before, and his
// spoken name plays (when the machine has sound).
TEST_F(CampaignRoad, AChosenSquadMateShowsHisBiographyFromTheTopAndSaysHisName)
{
    ASSERT_NO_FATAL_FAILURE(ToBriefing());
    mt7_SquadConstruction *squad = shell->GetSquadConstruction();
    const char *voice = shell->GetAssetStringTable()->GetString(6);
    ASSERT_NE(voice, nullptr);
    std::string service;
    for (int i = 0; i < 40; ++i)
        service += "Year " + std::to_string(i) + ": another tour along the northern ridge and back again. ";
    for (int r = 0; r < 2; ++r) {
        mt7_CharacterInfo *mate = squad->SelectCharacterInfo(nullptr, Text(squad->ReserveTeam()[r].m_name).c_str());
        ASSERT_NE(mate, nullptr) << r;
        mate->biography = service.c_str();
        mate->sayname = voice;
    }
    Click(EC_LOW_SQUAD_BTN);
    ASSERT_TRUE(ShownSoon(EW_PILOT_BIO));
    auto *bio = dynamic_cast<ovu_ListBox *>(shell->GetControl(EC_PILOT_BIO_DISPLAY));
    ASSERT_NE(bio, nullptr);
    ovu_Ranger *ranger = bio->GetVerticalRanger();
    ASSERT_NE(ranger, nullptr);
    dynamic_cast<ovu_Switch *>(shell->GetControl(EC_R_PILOT_1_SW))->SetState(1);
    ASSERT_GT(ranger->GetMaximumY(), ranger->GetMinimumY());   // the text runs past the box
    ranger->SetValue(ranger->GetValueX(), ranger->GetMaximumY());
    dynamic_cast<ovu_Switch *>(shell->GetControl(EC_R_PILOT_2_SW))->SetState(1);
    EXPECT_EQ(ranger->GetValueY(), ranger->GetMinimumY());
    if (auto *audio = dynamic_cast<ovu_SdlAudioManager *>(Ui()->GetUI()->TheAudioManager())) {
        if (audio->UsingAudio()) {
            ovu_SdlSound *said = audio->AttachSound(const_cast<char *>(voice), 1);
            ASSERT_NE(said, nullptr);
            unsigned long status = 0;
            said->GetStatus(&status);
            EXPECT_NE(status & ovu_SdlSound::OVU_SOUND_PLAYING, 0u);
            audio->DetachSound(const_cast<char *>(voice));
        }
    }
    Click(EC_BACK_BACK);
    EXPECT_TRUE(ShownSoon(EW_LOW_LAUNCH));
}

TEST_F(CampaignRoad, TheChosenTrainingMissionIsHighlighted)
{
    ovu_ListBox *list = nullptr;
    ASSERT_NO_FATAL_FAILURE(ToTraining(&list));
    ASSERT_GE(list->NumItems(), 2);
    Settle();
    std::vector<ovu_Control *> rows;
    for (long i = 0; i < list->NumItems(); ++i)
        rows.push_back(list->GetItemByIndex(i));
    // The first mission starts chosen; a click moves the highlight.
    ExpectOnlyChosenHighlighted(rows, 0);
    ClickRow(list, 1);
    ASSERT_TRUE(PassUntil([&] { return list->GetSelectedItemIndex() == 1; }));
    Settle();
    ExpectOnlyChosenHighlighted(rows, 1);
    Click(EC_BACK_BACK);
    EXPECT_TRUE(ShownSoon(EW_SPLASH_TRAINING));
}

// The training list names each mission by the title its entry holds (the
// second string), not by the name the missions are chosen by.
TEST_F(CampaignRoad, TheTrainingListShowsTitles)
{
    ovu_ListBox *list = nullptr;
    ASSERT_NO_FATAL_FAILURE(ToTraining(&list));
    mt7_Training *training = shell->GetTraining();
    const auto &missions = training->GetMissionInventory().Missions();
    ASSERT_EQ(list->NumItems(), static_cast<long>(missions.GetCount()));
    long i = 0;
    for (auto *l = missions.GetHead(); l; l = l->next, ++i) {
        mt7_Campaign::ERRCODE err = mt7_Campaign::NULL_MISSION;
        mt7_MissionInfo *info = training->SelectMissionInfo(&err, l->element.m_name.string());
        ASSERT_NE(info, nullptr) << i;
        EXPECT_EQ(Text(l->element.m_second), Text(info->m_title)) << i;
        EXPECT_EQ(std::string(list->GetItemByIndex(i)->GetText()), Text(info->m_title)) << i;
    }
    mt7_MissionInventory::MissionNode node;
    node.m_name = "DRILL9";
    node.m_second = "Night Drill";
    node.m_itemName = "DRILL9";
    training->GetMissionInventory().AddMission(node);
    shell->clear_TrainingMissionListBoxItems();
    EXPECT_EQ(shell->fill_TrainingMissionListBoxItems(), i + 1);
    EXPECT_STREQ(list->GetItemByIndex(i)->GetText(), "Night Drill");
}

TEST_F(CampaignRoad, TrainingLaunchesWithoutChecksOrSaveAndComesBackToTheTrainingScreen)
{
    ovu_ListBox *list = nullptr;
    ASSERT_NO_FATAL_FAILURE(ToTraining(&list));
    mt7_Training *training = shell->GetTraining();
    ASSERT_EQ(list->NumItems(), static_cast<long>(training->GetMissionInventory().Missions().GetCount()));
    EXPECT_EQ(list->GetSelectedItemIndex(), 0);
    EXPECT_TRUE(shell->IsWindowShown(EW_LOW_LAUNCH_TRAINING));
    EXPECT_FALSE(shell->IsWindowShown(EW_SPLASH_TRAINING));
    EXPECT_EQ(shell->GetIntAtt(MT7_ATT_TRAINING), 1);
    ASSERT_NE(training->GetCurrentMissionInfo(), nullptr);
    EXPECT_EQ(ControlText(EC_LN_BRF_SUMMARY_DISPLAY), Text(training->GetCurrentMissionInfo()->m_brief));

    // The second mission by a click on its row.
    ovu_Item *second = list->GetItemByIndex(1);
    ASSERT_NE(second, nullptr);
    ClickRow(list, 1);
    ASSERT_TRUE(PassUntil([&] { return list->GetSelectedItemIndex() == 1; }));
    const std::string secondName = training->GetCurrentMissionName();
    EXPECT_EQ(secondName, std::string(second->GetText()));

    Click(EC_LOW_LAUNCH_TRAINING_BTN);
    ASSERT_TRUE(PassUntil([&] { return Ui()->IsShutdown() != 0; }));
    CloseShell();
    const ShellData &sd = transfer->shellData;
    EXPECT_EQ(sd.inGame, 1);
    EXPECT_EQ(sd.gameType, GAME_SINGLE_PLAYER_TRAINING);
    EXPECT_EQ(std::string(sd.mission.c_str()), secondName);
    EXPECT_EQ(transfer->simData.gameType, GAME_SINGLE_PLAYER_TRAINING);
    EXPECT_STREQ(transfer->simData.world.c_str(), "t2gunnry.wld");
    EXPECT_EQ(transfer->simData.mission.singlePlayer.nPilots, 1);
    EXPECT_EQ(transfer->simData.mission.singlePlayer.nMates, 0);
    // The range's gear carries the autocannon and the rockets its weapon
    // filter allows (and the hand), and no grenades.
    const dt_GearVariant &gear = transfer->simData.mission.singlePlayer.pilots[0].gear.variant;
    std::vector<std::string> weapons;
    for (int k = 0; k < gear.nWeapons; ++k) {
        weapons.push_back(gear.weapons[k].fileName.c_str());
        EXPECT_NE(gear.weapons[k].hardPointType, HARD_POINT_LAST) << k;   // "GRE", the grenades' mount
    }
    EXPECT_EQ(weapons, (std::vector<std::string>{"wmacm", "wlrpm", "hand"}));
    EXPECT_EQ(FilesUnder(std::string(vesk_getprefpath()) + "/save"), 0);   // nothing saved

    // The stand-in simulation ends the mission; the debriefing has no statistics.
    ReturnFromMission(GAME_RESULT_SUCCESS);
    EXPECT_TRUE(shell->IsWindowShown(EW_LOW_DBRF_TRAINING));
    EXPECT_FALSE(shell->IsWindowShown(EW_DBRF_STATS));
    Click(EC_LOW_DBRF_TRAINING_BTN);
    EXPECT_TRUE(ShownSoon(EW_MISSIONS_TRAINING));
    EXPECT_TRUE(shell->IsWindowShown(EW_LOW_LAUNCH_TRAINING));
    EXPECT_FALSE(shell->IsWindowShown(EW_DBRF_BODY));
    // Back leaves training for the single-player menu.
    Click(EC_BACK_BACK);
    EXPECT_TRUE(ShownSoon(EW_SPLASH_TRAINING));
    EXPECT_EQ(shell->GetIntAtt(MT7_ATT_TRAINING), 0);
    EXPECT_FALSE(shell->IsWindowShown(EW_LOW_BLANK_5_1));
}

// The training screen as drawn: the small logo keeps clear of the
// briefing's title and of every other window there, so hiding it changes
// nothing of the title's words on the screen.
TEST_F(CampaignRoad, TheTrainingScreensLogoLeavesTheBriefingTitleClear)
{
    OpenOnMainMenu(nullptr);
    Click(EC_SPLASH_ALL_SINGLES_BTN);
    Click(EC_SPLASH_TRAINING_BTN);
    ASSERT_TRUE(ShownSoon(EW_SM_LOGO));
    Settle();   // drawn
    SaveScreen("training.bmp");
    const tagRECT logo = ScreenRect(EC_SM_LOGO_STATIC), title = ScreenRect(EC_LN_BRF_VIDEO_TITLE_STATIC);
    EXPECT_GT(Visible(EW_SM_LOGO), 1000);   // the logo is on the screen
    EXPECT_GT(Drawn(title), 30);            // and so are the title's words
    const std::vector<Uint32> titleShown = Capture(title);
    shell->HideWindow(EW_SM_LOGO);
    Settle();
    EXPECT_EQ(Differ(titleShown, Capture(title)), 0);
    shell->ShowWindow(EW_SM_LOGO);
    Settle();

    auto meet = [](const tagRECT &a, const tagRECT &b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    for (int w = 0; w < EWINDOW_COUNT; ++w) {
        if (w == EW_SM_LOGO || !shell->IsWindowShown(w))
            continue;
        const ovu_Window *window = shell->GetWindow(w);
        const tagRECT r = {static_cast<int>(window->X()), static_cast<int>(window->Y()),
                           static_cast<int>(window->X() + window->Width()),
                           static_cast<int>(window->Y() + window->Height())};
        EXPECT_FALSE(meet(logo, r)) << "the logo (" << logo.left << "," << logo.top << ")-(" << logo.right << ","
                                    << logo.bottom << ") meets " << g_Window_LDL[w].string() << " (" << r.left << ","
                                    << r.top << ")-(" << r.right << "," << r.bottom << ")";
    }
}

TEST_F(CampaignRoad, InstantActionSetsUpLaunchesAndComesBackToItsScreen)
{
    OpenOnMainMenu(nullptr);
    Click(EC_SPLASH_ALL_SINGLES_BTN);
    Click(EC_SPLASH_INSTANT_ACTION_ENTER);
    ASSERT_TRUE(ShownSoon(EW_LOW_LAUNCH_IA));
    ASSERT_TRUE(shell->DoesWindowExist(EW_IA_PILOT_0));
    EXPECT_EQ(shell->GetIntAtt(MT7_ATT_INSTANT_ACTION), 1);
    EXPECT_TRUE(shell->IsWindowShown(EW_LOW_LAUNCH_IA));
    mt7_Team &own = mt7_iaAction::m_actioneers;
    mt7_Team &enemies = mt7_iaAction::m_enemies;
    ASSERT_EQ(own.Count(), 5);
    // Every member is named by his row's label and has a gear with a threat.
    EXPECT_EQ(Text(own[0].m_name), ControlText(EC_IA_PILOT_0_SW + 1));
    EXPECT_FALSE(Text(own[0].m_chassisName).empty());
    EXPECT_GT(own[0].m_threat, 0);
    EXPECT_EQ(ControlText(EC_IA_PILOT_0_SW + 3), Text(own[0].m_chassisName));
    // Every member of both sides takes part at first.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(own[i].m_status, mt7_Pilot::IN_TEAM) << i;
        EXPECT_EQ(enemies[i].m_status, mt7_Pilot::IN_TEAM) << i;
    }
    Click(EC_IA_PILOT_S0_SW);   // the player cannot be left out
    EXPECT_TRUE(SwitchOn(EC_IA_PILOT_S0_SW));
    EXPECT_EQ(own[0].m_status, mt7_Pilot::IN_TEAM);
    Click(EC_IA_PILOT_S0_SW + 1);   // the second pilot stays home
    EXPECT_TRUE(PassUntil([&] { return own[1].m_status == mt7_Pilot::SWITCHED_OFF; }));
    const long total = own[0].m_threat + own[2].m_threat + own[3].m_threat + own[4].m_threat;
    EXPECT_NE(ControlText(EC_IA_PLAYER_SQUAD_THREAT_LINE).find(std::to_string(total)), std::string::npos);
    auto *terrain = dynamic_cast<ovu_ListBox *>(shell->GetControl(EC_IA_TERRAIN_LB));
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(terrain->GetSelectedItemIndex(), 0);
    EXPECT_FALSE(mt7_iaAction::m_missionfile.empty());

    Click(EC_LOW_LAUNCH_IA_BTN);
    ASSERT_TRUE(PassUntil([&] { return Ui()->IsShutdown() != 0; }));
    CloseShell();
    EXPECT_EQ(transfer->shellData.gameType, GAME_INSTANT_ACTION);
    EXPECT_EQ(transfer->simData.gameType, GAME_INSTANT_ACTION);
    const dt_InstantAction &ia = transfer->simData.mission.instantAction;
    EXPECT_EQ(ia.nPilots, 4);
    EXPECT_EQ(ia.nEnemies, 5);
    EXPECT_EQ(ia.nFireTeams, 1);
    EXPECT_STREQ(ia.pilots[1].name.c_str(), Text(own[2].m_name).c_str());
    EXPECT_FALSE(std::string(ia.pilots[0].gear.chassis.c_str()).empty());

    // Back from the mission: the same set-up on the instant-action screen.
    own[1].m_status = mt7_Pilot::IN_TEAM;   // the save, not the statics, restores it
    ReturnFromMission(GAME_RESULT_SUCCESS);
    EXPECT_TRUE(shell->IsWindowShown(EW_LOW_LAUNCH_IA));
    EXPECT_EQ(transfer->shellData.gameType, GAME_NONE);
    EXPECT_FALSE(SwitchOn(EC_IA_PILOT_S0_SW + 1));
    EXPECT_TRUE(SwitchOn(EC_IA_PILOT_S0_SW + 2));
    EXPECT_EQ(own[1].m_status, mt7_Pilot::SWITCHED_OFF);
}

// A world file as the simulation saves it, naming the save it was launched from.
void WriteWorldSave(const std::string &path, const std::string &launchedFrom)
{
    std::string bytes = "ANNWORLD";
    bytes += std::string("\x03\0\0\0abc", 7);
    bytes += std::string("demo.wld", 9);
    std::string field = launchedFrom;
    field.resize(ANN_SHELL_SAVE_PATH_SIZE, '\0');
    std::ofstream(path, std::ios::binary) << bytes << field << "rest of the world";
}

// The save paths a world file keeps are 63 characters at most: a short
// home folder keeps the pilot's saves within them.
class CampaignRoadShortHome : public CampaignRoad {
protected:
    void SetUp() override
    {
        char folder[] = "/tmp/rdXXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        home_ = folder;
        setenv("HOME", folder, 1);
        vesk_setgamename("r");
        vesk_initpaths("r");
        CampaignRoad::SetUp();
    }
    void TearDown() override
    {
        CampaignRoad::TearDown();
        EXPECT_EQ(0, system(("rm -rf '" + home_ + "'").c_str()));
    }
    // A next visit after the last mission: the menus open afresh on Ada's
    // load screen; its list of past missions.
    void ToLoadScreen(ovu_ListBox **past)
    {
        std::memset(transfer.get(), 0, sizeof(DataTransfer));
        OpenOnMainMenu("Ada");
        ASSERT_NO_FATAL_FAILURE(ToPilotScreen());
        Click(EC_LOW_LOAD_GAME_BTN);
        ASSERT_TRUE(ShownSoon(EW_MISSIONS_PAST));
        *past = dynamic_cast<ovu_ListBox *>(shell->GetControl(EC_MISSIONS_PAST_LB));
        ASSERT_NE(*past, nullptr);
    }
    std::string home_;
};

TEST_F(CampaignRoadShortHome, ContinueResumesTheMissionTheSimulationSavedAndTheLoadScreenListsIt)
{
    // A launch of the first mission leaves a save; the simulation saved
    // once during that mission.
    ASSERT_NO_FATAL_FAILURE(ToBriefing());
    Click(EC_LOW_LAUNCH_BTN);
    ASSERT_TRUE(PassUntil([&] { return Ui()->IsShutdown() != 0; }));
    const std::string launchSave = Text(shell->GetCharacterConstruction()->Current()->lastsave);
    CloseShell();
    ASSERT_FALSE(launchSave.empty());
    ASSERT_LT(launchSave.size(), size_t(ANN_SHELL_SAVE_PATH_SIZE)) << launchSave;
    const std::string dir = launchSave.substr(0, launchSave.rfind('/') + 1);
    const std::string worldSave = dir + "demo.ann";
    WriteWorldSave(worldSave, launchSave);
    std::memset(transfer.get(), 0, sizeof(DataTransfer));

    // Next visit: the pilot has a save, so continue and load show.
    OpenOnMainMenu("Ada");
    ToPilotScreen();
    EXPECT_TRUE(shell->IsWindowShown(EW_LOW_CONTINUE));
    EXPECT_TRUE(shell->IsWindowShown(EW_LOW_LOAD_GAME));
    EXPECT_FALSE(shell->IsWindowShown(EW_LOW_NEW_GAME));

    // The load screen lists the launch save and the world save.
    Click(EC_LOW_LOAD_GAME_BTN);
    EXPECT_TRUE(ShownSoon(EW_MISSIONS_PAST));
    EXPECT_TRUE(shell->IsWindowShown(EW_LOW_LAUNCH_PAST));
    auto *past = dynamic_cast<ovu_ListBox *>(shell->GetControl(EC_MISSIONS_PAST_LB));
    ASSERT_NE(past, nullptr);
    EXPECT_EQ(past->NumItems(), 2);
    EXPECT_EQ(past->GetSelectedItemIndex(), past->NumItems() - 1);
    EXPECT_NE(ControlText(EC_MISSIONS_PAST_TIME_STATIC).find(", "), std::string::npos);
    // Each save shows its summary: the world save the one of a save made in
    // the field, the launch save the mission's.
    EXPECT_EQ(ControlText(EC_LN_BRF_SUMMARY_DISPLAY).rfind("Saved in the field", 0), 0u)
        << ControlText(EC_LN_BRF_SUMMARY_DISPLAY);
    past->SelectItem(0L);
    Settle();
    EXPECT_EQ(ControlText(EC_LN_BRF_SUMMARY_DISPLAY).rfind("Ridge Patrol, saved at the launch.", 0), 0u)
        << ControlText(EC_LN_BRF_SUMMARY_DISPLAY);
    EXPECT_GT(Visible(EW_LN_BRF_SUMMARY), 200);   // its words are drawn
    Click(EC_BACK_BACK);
    ASSERT_TRUE(ShownSoon(EW_LOW_CONTINUE));

    // Continue launches at once and the simulation resumes its save.
    Click(EC_LOW_CONTINUE_BTN);
    ASSERT_TRUE(PassUntil([&] { return Ui()->IsShutdown() != 0; }));
    EXPECT_EQ(transfer->simData.resumeSave, 1);
    EXPECT_EQ(std::string(transfer->simData.savePath.c_str()), worldSave.substr(0, 63));
    EXPECT_EQ(transfer->simData.gameType, GAME_SINGLE_PLAYER);
    EXPECT_EQ(transfer->shellData.gameType, GAME_SINGLE_PLAYER);
}

// The save made on the return from a won mission shows in the load screen
// with its mission's picture and the summary of a return, as the launch
// save before it does.
TEST_F(CampaignRoadShortHome, ASaveAfterAWonMissionShowsItsPictureAndSummaryInTheList)
{
    ASSERT_NO_FATAL_FAILURE(ToBriefing());
    Click(EC_LOW_LAUNCH_BTN);
    ASSERT_TRUE(PassUntil([&] { return Ui()->IsShutdown() != 0; }));
    CloseShell();
    // The stand-in simulation won the mission: the debriefing saves.
    ASSERT_NO_FATAL_FAILURE(ReturnFromMission(GAME_RESULT_SUCCESS));
    const std::string returnSave = Text(shell->GetCharacterConstruction()->Current()->lastsave);
    CloseShell();
    ASSERT_FALSE(returnSave.empty());
    ovu_ListBox *past = nullptr;
    ASSERT_NO_FATAL_FAILURE(ToLoadScreen(&past));
    ASSERT_EQ(past->NumItems(), 2);
    const Picture ridge = ArchivePicture("st_ridge.bmp");
    ASSERT_GT(ridge.width, 0);
    const struct {
        long row;
        const char *summary;
    } saves[] = {{1, "Ridge Patrol, saved on the squad's return."}, {0, "Ridge Patrol, saved at the launch."}};
    for (const auto &save : saves) {
        SCOPED_TRACE(save.summary);
        past->SelectItem(save.row);
        Settle();
        EXPECT_EQ(ControlText(EC_LN_BRF_SUMMARY_DISPLAY).rfind(save.summary, 0), 0u)
            << ControlText(EC_LN_BRF_SUMMARY_DISPLAY);
        EXPECT_GT(Visible(EW_LN_BRF_SUMMARY), 200);   // its words are drawn
        EXPECT_NE(ControlText(EC_MISSIONS_PAST_TIME_STATIC).find(", "), std::string::npos);
        // The mission's picture fills the briefing's display.
        const tagRECT r = ScreenRect(EC_LN_BRF_VIDEO_DISPLAY);
        const int w = r.right - r.left, h = r.bottom - r.top;
        const std::vector<Uint32> shown = CaptureRgb(r);
        long alike = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                alike += Near(shown[size_t(y) * w + x],
                              ridge.rgb[size_t(y * ridge.height / h) * ridge.width + x * ridge.width / w]);
        EXPECT_GT(alike, long(w) * h * 9 / 10);
    }
}

TEST_F(CampaignRoadShortHome, PastMissionFromTheLoadScreenBriefsItsMissionAgain)
{
    ASSERT_NO_FATAL_FAILURE(ToBriefing());
    const std::string first = shell->GetCampaign()->GetCurrentMissionName();
    Click(EC_LOW_LAUNCH_BTN);
    ASSERT_TRUE(PassUntil([&] { return Ui()->IsShutdown() != 0; }));
    const std::string launchSave = Text(shell->GetCharacterConstruction()->Current()->lastsave);
    CloseShell();
    ovu_ListBox *past = nullptr;
    ASSERT_NO_FATAL_FAILURE(ToLoadScreen(&past));
    ASSERT_EQ(past->NumItems(), 1);
    EXPECT_EQ(past->GetSelectedItemIndex(), 0);
    Click(EC_LOW_LAUNCH_PAST_BTN);
    // The save was the newest of its branch: no new branch, the same save.
    EXPECT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_LOW_LAUNCH); }));
    EXPECT_FALSE(shell->IsWindowShown(EW_MISSIONS_PAST));
    EXPECT_EQ(std::string(shell->GetCampaign()->GetCurrentMissionName()), first);
    EXPECT_EQ(Text(shell->GetCharacterConstruction()->Current()->lastsave), launchSave);
    EXPECT_EQ(ControlText(EC_PILOT_0_SW_NAME), "Ada");
    // Back on the load screen the summary is the save's description again.
    Click(EC_BACK_BACK);
    ASSERT_TRUE(ShownSoon(EW_MISSIONS_PAST));
    EXPECT_EQ(ControlText(EC_LN_BRF_SUMMARY_DISPLAY).rfind("Ridge Patrol, saved at the launch.", 0), 0u)
        << ControlText(EC_LN_BRF_SUMMARY_DISPLAY);
}

}  // namespace
