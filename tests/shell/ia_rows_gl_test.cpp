// The instant-action screen's rows as a player uses them: a row's chassis
// button opens the chassis groups, then the group's chassis; the chosen
// chassis and its first variant go to the row's member and show on the row
// with its threat and the team's total; the variant button then lists the
// chassis's visible variants and the choice reaches the member the same way.
// A gear accepted on the gear screen reaches every row flying it, and
// deleting it moves those rows to the chassis's first variant.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

// The fixture first: its file layer names the attributes the save code's
// listing header would otherwise define as macros.
#include "tests/shell/shell_run_fixture.h"

#include "common/widgets/ovu_ranger.h"
#include "common/widgets/ovu_stringtable.h"
#include "common/widgets/ovu_switch.h"
#include "shell/actions/mt7_gearcons.h"
#include "shell/data/mt7_gearconstruction.h"
#include "shell/data/mt7_iaaction.h"
#include "shell/data/mt7_savegame.h"
#include "shell/screens/mt7_item.h"
#include "shell/screens/mt7_popuplist.h"
#include "tests/util/prj_test_support.h"

namespace ia_rows_gl_test {

namespace {

class IaRows : public ShellRunFixture {
protected:
    void SetUp() override
    {
        ShellRunFixture::SetUp();
        ASSERT_EQ(Open(), SHELL_ERRCODE_SUCCESS);
        mt7_uimActionEntry entry(shell);
        entry.Execute(nullptr, 3, 0);
        Settle();
        mt7_uimActionSplashInstantAction splash(shell);
        splash.Execute(nullptr, 3, 0);
        Settle();
        gc = shell->GetGearConstruction();
        ASSERT_NE(gc, nullptr);
    }
    std::string Entry(int entry) { return shell->GetStringTable()->GetString(entry); }
    long State(int c) { return dynamic_cast<ovu_Switch *>(shell->GetControl(c))->GetState(); }
    // The texts of a pop-up list's items.
    std::vector<std::string> Items(int list)
    {
        std::vector<std::string> out;
        auto *popup = dynamic_cast<mt7_PopUpList *>(shell->GetControl(list));
        for (long i = 0; popup && i < popup->NumItems(); ++i)
            out.push_back(popup->GetItemByIndex(i)->GetText());
        return out;
    }
    // A click on the item of a shown pop-up list.
    void ClickItem(int list, long index)
    {
        auto *popup = dynamic_cast<mt7_PopUpList *>(shell->GetControl(list));
        ASSERT_NE(popup, nullptr);
        ASSERT_LT(index, popup->NumItems());
        ClickOn(popup->GetItemByIndex(index));
    }
    long ItemIndex(int list, const std::string &text)
    {
        std::vector<std::string> items = Items(list);
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] == text)
                return static_cast<long>(i);
        return -1;
    }
    long Threat(const char *chassis, const char *variant)
    {
        mt7_GearInventory::ChassisNode *node = gc->gearInventory.FindChassis(chassis);
        mt7_GearInfo *record = gc->SelectGearInfo(nullptr, chassis, variant);
        long o, d, m;
        return node && record ? gc->CalculateTotalThreat(
                                    record, static_cast<MT_VEHICLE_CLASS_DISTINCTION>(node->vehicleClass), &o, &d, &m)
                              : -1;
    }
    // The variant name typed over the one in the field, ended with Return.
    void TypeName(const char *name)
    {
        EXPECT_TRUE(TypeOver(EC_GEAR_TITLE_VARIANT_INPUT, name)) << TextOf(EC_GEAR_TITLE_VARIANT_INPUT);
        Settle();
    }
    // The member of a row flies the gear, and the row shows it.
    void Fly(mt7_Pilot &pilot, int row, const char *chassis, const char *variant)
    {
        pilot.m_chassisName = chassis;
        pilot.m_variantName = variant;
        pilot.m_threat = static_cast<int32_t>(Threat(chassis, variant));
        pilot.m_status = mt7_Pilot::IN_TEAM;
        shell->GetControl(row + 3)->SetText(chassis, static_cast<unsigned long>(-1));
        shell->GetControl(row + 4)->SetText(variant, static_cast<unsigned long>(-1));
    }
    std::string TeamTotal(mt7_iaAction::eTeam team)
    {
        return Entry(26) + std::to_string(mt7_iaAction::CalculateTotalThreatValue(team));
    }
    // Every filled member's threat, taking part or not.
    std::string FilledTotal(mt7_iaAction::eTeam team)
    {
        long total = 0;
        mt7_Team &members = *mt7_iaAction::TeamOf(team);
        for (int j = 0; j < 5; ++j)
            if (members[j].m_status != mt7_Pilot::EMPTY)
                total += members[j].m_threat;
        return Entry(26) + std::to_string(total);
    }

    Game_Sandbox sandbox_{"mt7iarows"};
    mt7_GearConstruction *gc = nullptr;
};

TEST_F(IaRows, AnEnemyRowTakesAChassisByGroupThenAVariantOfIt)
{
    const int r = EC_IA_ENEMY_2_SW;
    mt7_Pilot &enemy = mt7_iaAction::m_enemies[1];
    enemy.m_status = mt7_Pilot::IN_TEAM;   // counted in the enemy total
    const tagRECT rowRect = ScreenRect(r);
    std::vector<Uint32> before = Capture(rowRect);

    // The chassis button makes the row the active one and offers the groups.
    ClickControl(r + 3);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_GEAR_POPUPLIST_CHASSIS_GROUP); }));
    EXPECT_EQ(State(r), 1);
    EXPECT_EQ(mt7_iaActionPilotSwitch::m_active_pilot, &enemy);
    EXPECT_GT(Visible(EW_GEAR_POPUPLIST_CHASSIS_GROUP), 0);

    // The medium group (the second) lists its chassis, whatever their role.
    ClickItem(EC_GEAR_POPUPLIST_CHASSIS_GROUP_PL_GROUP, 1);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_GEAR_POPUPLIST_CHASSIS); }));
    EXPECT_FALSE(shell->IsWindowShown(EW_GEAR_POPUPLIST_CHASSIS_GROUP));
    const long warden = ItemIndex(EC_GEAR_POPUPLIST_CHASSIS_PL_CHASSIS, "Warden");
    ASSERT_GE(warden, 0);
    EXPECT_EQ(ItemIndex(EC_GEAR_POPUPLIST_CHASSIS_PL_CHASSIS, "Ranger"), -1);   // a light chassis
    ClickItem(EC_GEAR_POPUPLIST_CHASSIS_PL_CHASSIS, warden);
    ASSERT_TRUE(PassUntil([&] { return !shell->IsWindowShown(EW_GEAR_POPUPLIST_CHASSIS); }));

    // The member flies the chassis's first variant; the row and the enemy
    // total show it, the player's total is untouched.
    const long standard = Threat("Warden", "Warden Standard");
    ASSERT_GT(standard, 0);
    EXPECT_STREQ(enemy.m_chassisName.string(), "Warden");
    EXPECT_STREQ(enemy.m_variantName.string(), "Warden Standard");
    EXPECT_EQ(enemy.m_threat, standard);
    EXPECT_EQ(ControlText(r + 3), "Warden");
    EXPECT_EQ(ControlText(r + 4), "Warden Standard");
    EXPECT_EQ(ControlText(r + 2), Entry(3) + std::to_string(standard));
    EXPECT_EQ(ControlText(EC_IA_ENEMY_FIRETEAMS_THREAT_LINE),
              Entry(26) + std::to_string(mt7_iaAction::CalculateTotalThreatValue(mt7_iaAction::ENEMIES)));
    EXPECT_EQ(ControlText(EC_IA_PLAYER_SQUAD_THREAT_LINE),
              Entry(26) + std::to_string(mt7_iaAction::CalculateTotalThreatValue(mt7_iaAction::ACTIONEERS)));
    Settle();
    EXPECT_GT(Differ(before, Capture(rowRect)), 0);   // the row was redrawn

    // The variant button lists the chassis's visible variants only.
    ClickControl(r + 4);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_GEAR_POPUPLIST_VARIANT); }));
    EXPECT_EQ(Items(EC_GEAR_POPUPLIST_VARIANT_PL_VARIANT),
              (std::vector<std::string>{"Warden Standard", "Warden Marksman"}));
    before = Capture(rowRect);
    ClickItem(EC_GEAR_POPUPLIST_VARIANT_PL_VARIANT, 1);
    ASSERT_TRUE(PassUntil([&] { return !shell->IsWindowShown(EW_GEAR_POPUPLIST_VARIANT); }));
    const long marksman = Threat("Warden", "Warden Marksman");
    EXPECT_STREQ(enemy.m_chassisName.string(), "Warden");
    EXPECT_STREQ(enemy.m_variantName.string(), "Warden Marksman");
    EXPECT_EQ(enemy.m_threat, marksman);
    EXPECT_EQ(ControlText(r + 4), "Warden Marksman");
    EXPECT_EQ(ControlText(r + 2), Entry(3) + std::to_string(marksman));
    Settle();
    EXPECT_GT(Differ(before, Capture(rowRect)), 0);

    // A chassis without variants (its list emptied) has no first variant:
    // the row names none and shows no threat, not the variant chosen last,
    // and the member keeps the gear he flies.
    mt7_GearInventory::ChassisNode *node = gc->gearInventory.FindChassis("Warden");
    ASSERT_NE(node, nullptr);
    while (node->variants.GetHead())
        node->variants.DeleteAt(node->variants.GetHead());
    ClickControl(r + 3);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_GEAR_POPUPLIST_CHASSIS_GROUP); }));
    ClickItem(EC_GEAR_POPUPLIST_CHASSIS_GROUP_PL_GROUP, 1);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_GEAR_POPUPLIST_CHASSIS); }));
    ClickItem(EC_GEAR_POPUPLIST_CHASSIS_PL_CHASSIS, ItemIndex(EC_GEAR_POPUPLIST_CHASSIS_PL_CHASSIS, "Warden"));
    ASSERT_TRUE(PassUntil([&] { return !shell->IsWindowShown(EW_GEAR_POPUPLIST_CHASSIS); }));
    EXPECT_EQ(ControlText(r + 3), "Warden");
    EXPECT_EQ(ControlText(r + 4), "");
    EXPECT_EQ(ControlText(r + 2), Entry(3) + "0");
    EXPECT_STREQ(enemy.m_variantName.string(), "Warden Marksman");
    EXPECT_EQ(enemy.m_threat, marksman);
}

// The chassis of every group, opened from the lowest enemy row and from
// the player's own row, lie wholly on the screen: no row of the sub-menu
// runs off its bottom or right edge.
TEST_F(IaRows, TheChassisSubMenuLiesOnTheScreenFromTheLowestRowsToo)
{
    const long W = shell->GetUi()->GetUI()->Width(), H = shell->GetUi()->GetUI()->Height();
    const auto onScreen = [&](const tagRECT &r) {
        return r.left >= 0 && r.top >= 0 && r.right <= W && r.bottom <= H;
    };
    mt7_iaAction::m_enemies[4].m_status = mt7_Pilot::IN_TEAM;
    for (const int r : {int(EC_IA_ENEMY_5_SW), int(EC_IA_PILOT_0_SW)}) {
        for (long g = 0;; ++g) {
            ClickControl(r + 3);
            ASSERT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_GEAR_POPUPLIST_CHASSIS_GROUP); })) << r;
            auto *groups =
                dynamic_cast<mt7_PopUpList *>(shell->GetControl(EC_GEAR_POPUPLIST_CHASSIS_GROUP_PL_GROUP));
            ASSERT_NE(groups, nullptr);
            if (g >= groups->NumItems())
                break;
            for (long i = 0; i < groups->NumItems(); ++i)
                EXPECT_TRUE(onScreen(ScreenRect(groups->GetItemByIndex(i)))) << "row " << r << ": group " << i;
            ClickItem(EC_GEAR_POPUPLIST_CHASSIS_GROUP_PL_GROUP, g);
            ASSERT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_GEAR_POPUPLIST_CHASSIS); })) << r;
            auto *chassis = dynamic_cast<mt7_PopUpList *>(shell->GetControl(EC_GEAR_POPUPLIST_CHASSIS_PL_CHASSIS));
            ASSERT_NE(chassis, nullptr);
            ASSERT_GT(chassis->NumItems(), 0) << "group " << g;
            ovu_Window *window = shell->GetWindow(EW_GEAR_POPUPLIST_CHASSIS);
            const tagRECT w = {int(window->X()), int(window->Y()), int(window->X() + window->Width()),
                               int(window->Y() + window->Height())};
            EXPECT_TRUE(onScreen(w)) << "row " << r << ", group " << g << ": the sub-menu at " << w.left << ","
                                     << w.top << " to " << w.right << "," << w.bottom;
            for (long i = 0; i < chassis->NumItems(); ++i) {
                const tagRECT item = ScreenRect(chassis->GetItemByIndex(i));
                EXPECT_TRUE(onScreen(item)) << "row " << r << ", group " << g << ", chassis " << i << " at "
                                            << item.left << "," << item.top << " to " << item.right << ","
                                            << item.bottom;
            }
            shell->HideWindow(EW_GEAR_POPUPLIST_CHASSIS);
            Settle();
        }
        shell->HideWindow(EW_GEAR_POPUPLIST_CHASSIS_GROUP);
        Settle();
    }
}

TEST_F(IaRows, AnAcceptedGearReachesItsRowsAndItsDeletionMovesThemToTheFirstVariant)
{
    const int own = EC_IA_PILOT_1_SW, enemy = EC_IA_ENEMY_2_SW, other = EC_IA_ENEMY_3_SW;
    mt7_Pilot &mate = mt7_iaAction::m_actioneers[1];
    mt7_Pilot &foe = mt7_iaAction::m_enemies[1];
    mt7_Pilot &bystander = mt7_iaAction::m_enemies[2];
    Fly(mate, own, "Warden", "Warden Standard");
    Fly(foe, enemy, "Warden", "Warden Standard");
    Fly(bystander, other, "Hornet", "Hornet Raider");

    // The enemy row's gear saved as a design of the player's own: the
    // edited member flies it; the mate keeps the stock design.
    ClickControl(enemy);
    ASSERT_TRUE(PassUntil([&] { return mt7_iaActionPilotSwitch::m_active_pilot == &foe; }));
    ClickControl(EC_LOW_IA_GEAR_BTN);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_GEAR_HARDPOINTS); }));
    EXPECT_EQ(ControlText(EC_GEAR_TITLE_VARIANT_INPUT), "Warden Standard");
    TypeName("Warden Mk2");
    ClickControl(EC_LOW_ACCEPT_GEAR_BTN);
    ASSERT_TRUE(PassUntil([&] { return !shell->IsWindowShown(EW_GEAR_HARDPOINTS); }));
    Settle();
    mt7_GearInventory::ChassisNode *warden = gc->gearInventory.FindChassis("Warden");
    ASSERT_NE(warden, nullptr);
    ASSERT_NE(warden->variants.FindVariant("Warden Mk2"), nullptr);
    const long mk2 = Threat("Warden", "Warden Mk2");
    EXPECT_STREQ(foe.m_variantName.string(), "Warden Mk2");
    EXPECT_EQ(foe.m_threat, mk2);
    EXPECT_EQ(ControlText(enemy + 4), "Warden Mk2");
    EXPECT_EQ(ControlText(enemy + 2), Entry(3) + std::to_string(mk2));
    EXPECT_STREQ(mate.m_variantName.string(), "Warden Standard");
    EXPECT_EQ(ControlText(EC_IA_ENEMY_FIRETEAMS_THREAT_LINE), TeamTotal(mt7_iaAction::ENEMIES));
    EXPECT_TRUE(shell->IsWindowShown(EW_IA_ENEMY_2));   // back on the instant-action screen

    // The mate takes the design too (through the row's variant list), and
    // the design is then deleted from the gear screen.
    ClickControl(own + 4);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_GEAR_POPUPLIST_VARIANT); }));
    const long index = ItemIndex(EC_GEAR_POPUPLIST_VARIANT_PL_VARIANT, "Warden Mk2");
    ASSERT_GE(index, 0);
    ClickItem(EC_GEAR_POPUPLIST_VARIANT_PL_VARIANT, index);
    ASSERT_TRUE(PassUntil([&] { return std::string(mate.m_variantName.string()) == "Warden Mk2"; }));
    EXPECT_EQ(ControlText(own + 4), "Warden Mk2");
    // The bystander's fire team stays out of the fight: it counts in no total.
    ClickControl(EC_IA_ENEMY_S3_SW);
    ASSERT_TRUE(PassUntil([&] { return bystander.m_status == mt7_Pilot::SWITCHED_OFF; }));
    ASSERT_NE(TeamTotal(mt7_iaAction::ENEMIES), FilledTotal(mt7_iaAction::ENEMIES));
    ClickControl(EC_LOW_IA_GEAR_BTN);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_GEAR_HARDPOINTS); }));
    ASSERT_TRUE(shell->IsWindowShown(EW_LOW_DELETE_GEAR));
    ClickControl(EC_LOW_DELETE_GEAR_BTN);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_DLG_DELETE_GEAR); }));
    ClickControl(EC_DLG_DELETE_GEAR_PANE_YES);
    ASSERT_TRUE(GoneSoon(EW_DLG_DELETE_GEAR));
    EXPECT_EQ(warden->variants.FindVariant("Warden Mk2"), nullptr);
    const long standard = Threat("Warden", "Warden Standard");
    for (mt7_Pilot *p : {&mate, &foe}) {
        EXPECT_STREQ(p->m_variantName.string(), "Warden Standard");
        EXPECT_EQ(p->m_threat, standard);
    }
    EXPECT_STREQ(bystander.m_variantName.string(), "Hornet Raider");
    EXPECT_EQ(ControlText(own + 4), "Warden Standard");
    EXPECT_EQ(ControlText(enemy + 4), "Warden Standard");
    EXPECT_EQ(ControlText(enemy + 2), Entry(3) + std::to_string(standard));
    EXPECT_EQ(ControlText(other + 4), "Hornet Raider");
    EXPECT_EQ(ControlText(EC_IA_PLAYER_SQUAD_THREAT_LINE), TeamTotal(mt7_iaAction::ACTIONEERS));
    EXPECT_EQ(ControlText(EC_IA_ENEMY_FIRETEAMS_THREAT_LINE), TeamTotal(mt7_iaAction::ENEMIES));
}

TEST_F(IaRows, TheFirstVisitShowsTenPilotsInTheirStockGears)
{
    // Without a saved set-up each row is the pilot its label names: a stock
    // pilot in his own gear, any other in the catalogue's first chassis with
    // its first variant.
    const int rows[10] = {EC_IA_PILOT_0_SW, EC_IA_PILOT_1_SW, EC_IA_PILOT_2_SW, EC_IA_PILOT_3_SW, EC_IA_PILOT_4_SW,
                          EC_IA_ENEMY_1_SW, EC_IA_ENEMY_2_SW, EC_IA_ENEMY_3_SW, EC_IA_ENEMY_4_SW, EC_IA_ENEMY_5_SW};
    const mt7_GearInventory::ChassisNode *first =
        shell->GetGearConstruction()->gearInventory.m_chassis.GetHead()->element;
    const std::string firstVariant = first->variants.GetHead()->element.name;
    const struct {
        const char *name, *chassis, *variant;
    } stock[] = {{"Quorra", "Ranger", "Ranger Scout"},
                 {"Rasko", "Hornet", "Hornet Raider"},
                 {"Velcot", "Bastion", "Bastion Assault"}};
    std::set<std::string> names;
    for (int j = 0; j < 10; ++j) {
        const mt7_Pilot &member = (j < 5 ? mt7_iaAction::m_actioneers : mt7_iaAction::m_enemies)[j % 5];
        names.insert(member.m_name.string());
        std::string chassis = first->name, variant = firstVariant;
        for (const auto &pilot : stock)
            if (member.m_name.string() == std::string(pilot.name)) {
                chassis = pilot.chassis;
                variant = pilot.variant;
            }
        EXPECT_EQ(Text(member.m_chassisName), chassis) << member.m_name.string();
        EXPECT_EQ(Text(member.m_variantName), variant) << member.m_name.string();
        EXPECT_EQ(member.m_status, mt7_Pilot::IN_TEAM) << "row " << j;   // every member takes part
        EXPECT_EQ(ControlText(rows[j] + 1), member.m_name.string()) << "row " << j;
        EXPECT_EQ(ControlText(rows[j] + 3), member.m_chassisName.string()) << "row " << j;
        EXPECT_EQ(ControlText(rows[j] + 4), member.m_variantName.string()) << "row " << j;
        EXPECT_EQ(member.m_threat, Threat(member.m_chassisName.string(), member.m_variantName.string()))
            << "row " << j;
    }
    EXPECT_EQ(names.size(), 10u);

    // On the screen: the chassis cells of rows flying other gears read apart.
    Settle();
    const tagRECT quorra = ScreenRect(rows[0] + 3), rasko = ScreenRect(rows[1] + 3);
    EXPECT_GT(Differ(Capture(quorra), Capture(rasko)), 0);
}

TEST_F(IaRows, ThePlayersRowIsMarkedAsHis)
{
    // The launch hands the first row's pilot over as the one the player
    // flies; his row's selection switch, which cannot be switched off, says
    // so, and no other row's does: theirs say what they do.
    EXPECT_EQ(ControlText(EC_IA_PILOT_S0_SW), "You");
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(ControlText(EC_IA_PILOT_S0_SW + i), "Fly") << i;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ControlText(EC_IA_ENEMY_S1_SW + i), "Fly") << i;

    // On the screen: his switch reads apart from the next row's, both on.
    Settle();
    ASSERT_EQ(State(EC_IA_PILOT_S0_SW), 1);
    ASSERT_EQ(State(EC_IA_PILOT_S0_SW + 1), 1);
    const std::vector<Uint32> his = Capture(ScreenRect(EC_IA_PILOT_S0_SW));
    ASSERT_FALSE(his.empty());
    EXPECT_GT(Differ(his, Capture(ScreenRect(EC_IA_PILOT_S0_SW + 1))), 0);
    SaveScreen("instant_action_you.bmp");

    // The marked row's pilot and gear are the first record of the launch:
    // the one the player flies.
    mt7_uimActionLaunchInstantAction launch(shell);
    ASSERT_TRUE(launch.prepSimData());
    const dt_InstantAction &ia = shell->GetSimDataTransfer()->mission.instantAction;
    ASSERT_GT(ia.nPilots, 0);
    EXPECT_STREQ(ia.pilots[0].name.c_str(), mt7_iaAction::m_actioneers[0].m_name.string());
}

TEST_F(IaRows, TheNextVisitsRowsChooseOneAtATimeAsTheFirstsDid)
{
    // The player chooses the second row, then the menus close (a launch)
    // and open again, as the host opens them after the mission.
    ClickControl(EC_IA_PILOT_1_SW);
    ASSERT_TRUE(PassUntil([&] { return State(EC_IA_PILOT_1_SW) == 1; }));
    ClickControl(EC_IA_PILOT_0_SW);
    ASSERT_TRUE(PassUntil([&] { return State(EC_IA_PILOT_1_SW) == 0; }));
    CloseShell();
    ASSERT_EQ(Open(), SHELL_ERRCODE_SUCCESS);
    mt7_uimActionEntry entry(shell);
    entry.Execute(nullptr, 3, 0);
    mt7_uimActionSplashInstantAction splash(shell);
    splash.Execute(nullptr, 3, 0);
    Settle();
    // The player's row is lit again and choosing another row puts it out:
    // one row lit at a time (before, the player's row stayed lit beside it).
    EXPECT_EQ(State(EC_IA_PILOT_0_SW), 1);
    ClickControl(EC_IA_ENEMY_3_SW);
    ASSERT_TRUE(PassUntil([&] { return State(EC_IA_ENEMY_3_SW) == 1; }));
    EXPECT_TRUE(PassUntil([&] { return State(EC_IA_PILOT_0_SW) == 0; }));
    EXPECT_EQ(mt7_iaActionPilotSwitch::m_active_pilot, &mt7_iaAction::m_enemies[2]);
}

// The enemy fire-team slider as a player uses it: a click on its track
// steps one toward the click, a drag takes it to the end, the number beside
// it follows, and the launch hands over what it shows; a save holding a
// count the slider cannot show (an older game's) comes back as the nearest
// it can. Before, the thumb was higher than the track, so it could not be
// dragged and every drag took its pixel position (128) for the count.
TEST_F(IaRows, TheFireTeamSliderHoldsItsRangeAndTheLaunchRunsWithWhatItShows)
{
    auto *ranger = dynamic_cast<ovu_Ranger *>(shell->GetControl(EC_IA_FIRE_TEAMS_RANGER));
    ASSERT_NE(ranger, nullptr);
    ovu_Control *thumb = ranger->GetThumb();
    ASSERT_NE(thumb, nullptr);
    const tagRECT track = ScreenRect(ranger);
    const int middle = (track.top + track.bottom) / 2;
    auto launched = [&] {
        mt7_uimActionLaunchInstantAction launch(shell);
        EXPECT_TRUE(launch.prepSimData());
        return static_cast<long>(shell->GetSimDataTransfer()->mission.instantAction.nFireTeams);
    };
    auto shows = [&](long count) {
        return ranger->GetValueX() == count && ControlText(EC_IA_FIRE_TEAMS_CURRENT) == std::to_string(count);
    };
    ASSERT_TRUE(shows(1)) << ControlText(EC_IA_FIRE_TEAMS_CURRENT);

    // Clicks right of the thumb step up one at a time, a click left steps down.
    ClickAt(track.right - 3, middle);
    EXPECT_TRUE(PassUntil([&] { return shows(2); })) << ranger->GetValueX();
    ClickAt(track.right - 3, middle);
    EXPECT_TRUE(PassUntil([&] { return shows(3); })) << ranger->GetValueX();
    ClickAt(track.left + 2, middle);
    EXPECT_TRUE(PassUntil([&] { return shows(2); })) << ranger->GetValueX();
    EXPECT_EQ(launched(), 2);

    // The thumb dragged past the track's right end: five, never more.
    const tagRECT grip = ScreenRect(thumb);
    const int gx = (grip.left + grip.right) / 2, gy = (grip.top + grip.bottom) / 2;
    PushMouse(SDL_MOUSEMOTION, gx, gy);
    MouseTaken();
    PushMouse(SDL_MOUSEBUTTONDOWN, gx, gy);
    MouseTaken();
    for (int x = gx + 20; x <= track.right + 40; x += 20) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = static_cast<Uint16>(x);
        e.motion.y = static_cast<Uint16>(gy);
        e.motion.state = SDL_BUTTON(SDL_BUTTON_LEFT);
        SDL_PushEvent(&e);
        MouseTaken();
    }
    PushMouse(SDL_MOUSEBUTTONUP, track.right + 40, gy);
    MouseTaken();
    EXPECT_TRUE(PassUntil([&] { return shows(5); }))
        << ranger->GetValueX() << " \"" << ControlText(EC_IA_FIRE_TEAMS_CURRENT) << "\"";
    EXPECT_EQ(launched(), 5);

    // A saved count the slider cannot show comes back as the nearest it can,
    // and the launch runs with that.
    mt7_ShellControls controls;
    controls.cookie = ranger;
    controls.find = [](void *cookie, const char *name) -> ovu_Region * {
        return std::string(name) == "ia_fire_teams.ranger" ? static_cast<ovu_Ranger *>(cookie) : nullptr;
    };
    SGSaveInstant record{};
    record.fireTeams = 128;
    LoadInstantActionNFireTeams(&record, controls);
    EXPECT_TRUE(PassUntil([&] { return shows(5); })) << ranger->GetValueX();
    EXPECT_EQ(launched(), 5);
    record.fireTeams = -3;
    LoadInstantActionNFireTeams(&record, controls);
    EXPECT_TRUE(PassUntil([&] { return shows(1); })) << ranger->GetValueX();
    EXPECT_EQ(launched(), 1);
}

}   // namespace

}   // namespace ia_rows_gl_test
