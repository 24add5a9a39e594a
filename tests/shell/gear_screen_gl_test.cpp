// The gear construction screen as a player uses it from the squad screen's
// gear button: the player's stock gear shown, weapons mounted and removed
// under the hard-point rules, the statistics rangers kept to the rule
// tables, perks and flaws refused where they conflict, the threat following
// each change, the gear accepted under a new name (the variant file written,
// the squad flying it, the transfer block's gear record carrying it), a
// cancelled edit, a reserved name refused, and the new variant deleted with
// the squad moved to a substitute.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The fixture first: its file layer names the attributes the save code's
// listing header would otherwise define as macros.
#include "tests/shell/shell_run_fixture.h"

#include "common/widgets/ovu_bitmapfont.h"
#include "common/widgets/ovu_listbox.h"
#include "common/widgets/ovu_ranger.h"
#include "common/widgets/ovu_stringtable.h"
#include "common/widgets/ovu_switch.h"
#include "common/widgets/ovu_textbox.h"
#include "shell/actions/mt7_gearcons.h"
#include "shell/actions/mt7_uimactionlaunch.h"
#include "shell/data/mt7_gearconstruction.h"
#include "shell/data/mt7_squadconstruction.h"
#include "shell/netshell/netshell.h"
#include "shell/screens/mt7_item.h"
#include "shell/screens/mt7_popuplist.h"
#include "shell/transfer_block.h"
#include "tests/util/prj_test_support.h"
#include "util/vesk_paths.h"

// One scope with the folder's other tests in the unity build.
namespace gear_screen_gl_test {

namespace {

class GearScreen : public ShellRunFixture {
protected:
    void SetUp() override
    {
        ShellRunFixture::SetUp();
        ASSERT_EQ(Open(), SHELL_ERRCODE_SUCCESS);
        shell->InitSinglePlay();
        gc = shell->GetGearConstruction();
        squad = shell->GetSquadConstruction();
        ASSERT_NE(gc, nullptr);
        ASSERT_NE(squad, nullptr);
        squad->FirstTeam().Init(5);
        squad->ReserveTeam().Init(5);
        mt7_Pilot &me = squad->FirstTeam()[0];
        me.m_name = "Ada";
        me.m_chassisName = "Ranger";
        me.m_variantName = "Ranger Scout";
        me.m_status = mt7_Pilot::IN_TEAM;
        squad->ReserveTeam()[0] = me;
        mt7_Pilot &mate = squad->FirstTeam()[1];
        mate = me;
        mate.m_name = "Kestrel";
    }
    void TearDown() override
    {
        mt7_PilotModification::m_active_pilot = nullptr;
        ShellRunFixture::TearDown();
    }
    // The squad screen's gear button for member `pilot` (0 to 4 the first
    // team, 5 and up the reserve): his row, built as the squad screen builds
    // it and showing his gear, is the active one.
    void EnterFromSquad(int pilot)
    {
        static const int kRows[] = {EW_PILOT_0, EW_PILOT_1, EW_PILOT_2, EW_PILOT_3, EW_PILOT_4};
        shell->ShowWindow(pilot < 5 ? kRows[pilot] : EW_R_PILOT_1 + (pilot - 5));
        auto *row = dynamic_cast<mt7_PilotModification::ModificationNode_standard *>(
            mt7_PilotModification::m_pilot_modification_list.FindByNumber(pilot));
        ASSERT_NE(row, nullptr) << pilot;
        const mt7_Pilot &member = pilot < 5 ? squad->FirstTeam()[pilot] : squad->ReserveTeam()[pilot - 5];
        shell->GetControl(row->chassis)->SetText(Text(member.m_chassisName).c_str(), static_cast<unsigned long>(-1));
        shell->GetControl(row->variant)->SetText(Text(member.m_variantName).c_str(), static_cast<unsigned long>(-1));
        mt7_PilotModification::m_active_pilot = row;
        shell->ShowWindow(EW_LOW_GEAR);
        Settle();
        ClickControl(EC_LOW_GEAR_BTN);
        ASSERT_TRUE(ShownSoon(EW_GEAR_HARDPOINTS));
        Settle();   // drawn
    }
    long Threat() { return std::stol(ControlText(EC_GEAR_THREAT_TOTAL_VAL)); }
    ovu_ListBox *List(int control) { return dynamic_cast<ovu_ListBox *>(shell->GetControl(control)); }
    // A list row chosen as a click on it chooses it.
    void Choose(int listControl, const char *text)
    {
        ovu_ListBox *list = List(listControl);
        ASSERT_NE(list, nullptr);
        for (long i = 0; i < list->NumItems(); ++i) {
            if (std::string(list->GetItemByIndex(i)->GetText()) == text) {
                list->SelectItem(i);
                Settle();
                return;
            }
        }
        FAIL() << text << " is not in list " << listControl;
    }
    // Closes a dialog with its own button.
    void CloseDialog(int button)
    {
        ClickControl(button);
        EXPECT_TRUE(GoneSoon(mt7_ControlWindow(button))) << button;
    }
    // A click on a hard-point row or a perk-and-flaw slot, which makes it
    // the page's active slot.
    void ClickSlot(int control, const int32_t &active, int32_t slot)
    {
        ClickControl(control);
        ASSERT_TRUE(PassUntil([&] { return active == slot; })) << control;
    }
    bool SwitchOn(int control)
    {
        auto *sw = dynamic_cast<ovu_Switch *>(shell->GetControl(control));
        return sw && sw->GetState() != 0;
    }
    mt7_Pilot &Me() { return squad->FirstTeam()[0]; }
    // The variant name typed over the one in the field, ended with Return.
    void TypeName(const char *name)
    {
        EXPECT_TRUE(TypeOver(EC_GEAR_TITLE_VARIANT_INPUT, name)) << TextOf(EC_GEAR_TITLE_VARIANT_INPUT);
        Settle();
    }

    // A saved variant file's bytes, under its name with or without ".var".
    static std::string SavedVariant(const mt7_GearInventory::VariantNode &variant)
    {
        const std::string base = std::string(vesk_getprefpath()) + "/" + variant.fileName;
        for (const std::string &path : {base + ".var", base}) {
            std::ifstream in(path, std::ios::binary);
            if (in)
                return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return "";
    }

    Game_Sandbox sandbox_{"mt7gearscreen"};
    mt7_GearConstruction *gc = nullptr;
    mt7_SquadConstruction *squad = nullptr;
};

TEST_F(GearScreen, ThePlayersGearIsEditedAcceptedUnderANewNameAndReachesTheTransferBlock)
{
    EnterFromSquad(0);
    EXPECT_EQ(shell->GetIntAtt(MT7_ATT_GEAR_LAB), 1);
    for (int w : {EW_GEAR_IMAGE, EW_GEAR_THREAT, EW_GEAR_NOTES_STATS, EW_GEAR_PERKFLAWS, EW_LOW_MODIFY_ITEM,
                  EW_LOW_ACCEPT_GEAR, EW_GEAR_SUBTITLE_VARIANT_BTN})
        EXPECT_TRUE(shell->IsWindowShown(w)) << w;
    EXPECT_FALSE(shell->IsWindowShown(EW_LOW_DELETE_GEAR));   // a stock design
    EXPECT_EQ(ControlText(EC_GEAR_TITLE_CHASSIS_NAME), "Ranger");
    EXPECT_EQ(ControlText(EC_GEAR_TITLE_VARIANT_INPUT), "Ranger Scout");
    EXPECT_EQ(ControlText(EC_GEAR_HARDPOINTS_ENTRY1), "Light Autocannon");
    EXPECT_EQ(ControlText(EC_GEAR_HARDPOINTS_ENTRY3), "Hand Grenades");
    EXPECT_EQ(ControlText(EC_GEAR_NOTES_STATS_SW_ARMOR_VAL), "13");
    EXPECT_EQ(ControlText(EC_GEAR_NOTES_STATS_SW_MOVEMENT_WALK_VAL), "36");
    EXPECT_GT(Visible(EW_GEAR_HARDPOINTS), 100);   // the rows are drawn
    const long stockThreat = Threat();
    EXPECT_GT(stockThreat, 0);

    // Hard points: the fourth row, then the modify button.
    ClickSlot(EC_GEAR_HARDPOINTS_ENTRY4, mt7_gcHPModification::m_active_iwpnslot, 3);
    ClickControl(EC_LOW_MODIFY_ITEM_BTN);
    ASSERT_TRUE(ShownSoon(EW_GEAR_WPN_SWITCH));
    EXPECT_TRUE(shell->IsWindowShown(EW_LOW_ACCEPT_WEAPONS));
    EXPECT_FALSE(shell->IsWindowShown(EW_LOW_MODIFY_ITEM));
    EXPECT_EQ(mt7_gcHPModification::m_active_iwpnslot, 3);
    // The rocket pod mounts on HP3 to HP5 of a gear; the Ranger has HP3 and HP4.
    ClickControl(EC_GEAR_WPN_SWITCH_SW_MISSILE);
    ASSERT_TRUE(ShownSoon(EW_GEAR_WPN_MISSILE_LB));
    Settle();   // drawn
    const tagRECT row = ScreenRect(EC_GEAR_HARDPOINTS_ENTRY4), threat = ScreenRect(EC_GEAR_THREAT_TOTAL_VAL);
    const std::vector<Uint32> rowBefore = Capture(row), threatBefore = Capture(threat);
    Choose(EC_GEAR_WPN_MISSILE_LB_LB, "Light Rocket Pod");
    Settle();
    EXPECT_EQ(ControlText(EC_GEAR_HARDPOINTS_ENTRY4), "Light Rocket Pod");
    // The row shows the weapon and the threat its new value once drawn.
    EXPECT_TRUE(PassUntil([&] { return Differ(rowBefore, Capture(row)) > 20; }));
    EXPECT_TRUE(PassUntil([&] { return Differ(threatBefore, Capture(threat)) > 5; }));
    EXPECT_GT(mt7_gcHPModification::m_scratch_weapons.slots[3].ammo, 0.0f);
    EXPECT_EQ(mt7_gcHPModification::m_scratch_weapons.slots[3].hardPoint, HARD_POINT_FIRST + 2);
    EXPECT_TRUE(shell->IsWindowShown(EW_GEAR_WPN_AMMO));
    const long withPod = Threat();
    EXPECT_GT(withPod, stockThreat);
    ClickSlot(EC_GEAR_HARDPOINTS_ENTRY5, mt7_gcHPModification::m_active_iwpnslot, 4);
    Choose(EC_GEAR_WPN_MISSILE_LB_LB, "Light Rocket Pod");
    EXPECT_EQ(mt7_gcHPModification::m_scratch_weapons.slots[4].hardPoint, HARD_POINT_FIRST + 3);
    // A third pod finds no free hard point.
    ClickSlot(EC_GEAR_HARDPOINTS_ENTRY6, mt7_gcHPModification::m_active_iwpnslot, 5);
    Choose(EC_GEAR_WPN_MISSILE_LB_LB, "Light Rocket Pod");
    ASSERT_TRUE(shell->IsWindowShown(EW_DLG_INVALID_WPN));
    EXPECT_EQ(mt7_gcHPModification::m_scratch_weapons.slots[5].used, 0);
    CloseDialog(EC_DLG_INVALID_WPN_PANE_OK);
    EXPECT_FALSE(shell->IsWindowShown(EW_DLG_INVALID_WPN));
    EXPECT_TRUE(shell->IsWindowShown(EW_LOW_ACCEPT_WEAPONS));   // still on the page
    // The first pod's hard point: the pop-up offers the two the pod fits,
    // and the one the second pod holds is refused.
    ClickSlot(EC_GEAR_HARDPOINTS_ENTRY4, mt7_gcHPModification::m_active_iwpnslot, 3);
    ClickControl(EC_GEAR_HARDPOINTS_NAME4);
    ASSERT_TRUE(ShownSoon(EW_GEAR_POPUPLIST_HP));
    auto *points = dynamic_cast<mt7_PopUpList *>(shell->GetControl(EC_GEAR_POPUPLIST_HP_PL_HP));
    ASSERT_EQ(points->NumItems(), 2);
    EXPECT_STREQ(points->GetItemByIndex(1)->GetText(), gc->hpTextDesc.GetHpDesc(0, HARD_POINT_FIRST + 3));
    points->SelectItem(1L);
    Settle();
    ASSERT_TRUE(shell->IsWindowShown(EW_DLG_INVALID_HP));
    EXPECT_EQ(mt7_gcHPModification::m_scratch_weapons.slots[3].hardPoint, HARD_POINT_FIRST + 2);
    CloseDialog(EC_DLG_INVALID_HP_PANE_OK);
    // Another row's name button opens nothing.
    ClickControl(EC_GEAR_HARDPOINTS_NAME1);
    EXPECT_FALSE(shell->IsWindowShown(EW_GEAR_POPUPLIST_HP));

    // The second pod comes off again.
    ClickSlot(EC_GEAR_HARDPOINTS_ENTRY5, mt7_gcHPModification::m_active_iwpnslot, 4);
    ClickControl(EC_LOW_REMOVE_WEAPON_BTN);
    EXPECT_TRUE(PassUntil([&] { return mt7_gcHPModification::m_scratch_weapons.slots[4].used == 0; }));
    EXPECT_EQ(mt7_gcHPModification::m_scratch_weapons.amount, 4);
    EXPECT_EQ(Threat(), withPod);
    ClickControl(EC_LOW_ACCEPT_WEAPONS_BTN);
    EXPECT_TRUE(ShownSoon(EW_LOW_MODIFY_ITEM));
    EXPECT_FALSE(shell->IsWindowShown(EW_GEAR_WPN_SWITCH));
    EXPECT_EQ(mt7_gcInfoScratch::m_scratch_gear_info.weapons.amount, 4);
    EXPECT_EQ(mt7_gcInfoScratch::m_bScratchModified, 1);

    // Statistics: the armour ranger stops at the smaller of the rule table's
    // gear maximum and the chassis's limit.
    ClickControl(EC_GEAR_NOTES_STATS_SW);
    ASSERT_TRUE(PassUntil([&] { return SwitchOn(EC_GEAR_NOTES_STATS_SW); }));
    ClickControl(EC_LOW_MODIFY_ITEM_BTN);
    ASSERT_TRUE(ShownSoon(EW_GEAR_STRUCTURE_ARMOR));
    auto *armor = dynamic_cast<ovu_Ranger *>(shell->GetControl(EC_GEAR_STRUCTURE_ARMOR_RANGER));
    ASSERT_NE(armor, nullptr);
    mt7_GearInventory::ChassisNode *ranger = gc->gearInventory.FindChassis("Ranger");
    const long limit = std::min<long>(gc->armorRatingTable.m_maximum[0], ranger->maxArmor);
    EXPECT_EQ(armor->GetMaximumX(), limit);
    EXPECT_EQ(armor->GetMinimumX(), 1);
    EXPECT_EQ(ControlText(EC_GEAR_STRUCTURE_ARMOR_UPPER), std::to_string(limit));
    armor->SetValue(limit + 50, 0);
    Settle();
    EXPECT_LE(mt7_gcStatsModification::m_scratch_stats.armor, limit);
    armor->SetValue(limit, 0);
    Settle();
    EXPECT_EQ(mt7_gcStatsModification::m_scratch_stats.armor, limit);
    EXPECT_EQ(ControlText(EC_GEAR_STRUCTURE_ARMOR_VALUE), std::to_string(limit));
    const long armoured = Threat();
    // The sensors' description list runs from the rating down.
    auto *sensors = dynamic_cast<ovu_Ranger *>(shell->GetControl(EC_GEAR_STRUCTURE_SENSORS_RANGER));
    ASSERT_NE(sensors, nullptr);
    sensors->SetValue(sensors->GetMaximumX(), 0);
    Settle();
    EXPECT_EQ(List(EC_GEAR_STRUCTURE_SENSORS_LB_LB)->NumItems(),
              sensors->GetMaximumX() - gc->sensorsRatingTable.m_minimum);
    EXPECT_STREQ(List(EC_GEAR_STRUCTURE_SENSORS_LB_LB)->GetItemByIndex(0)->GetText(),
                 gc->sensorDescTable.GetDesc(static_cast<int>(sensors->GetMaximumX()))->texts[1].c_str());
    sensors->SetValue(mt7_gcInfoScratch::m_scratch_gear_info.stats.sensors, 0);
    Settle();
    EXPECT_NE(armoured, withPod);
    ClickControl(EC_LOW_ACCEPT_STRUCTURE_BTN);
    ASSERT_TRUE(ShownSoon(EW_LOW_MODIFY_ITEM));
    EXPECT_EQ(ControlText(EC_GEAR_NOTES_STATS_SW_ARMOR_VAL), std::to_string(limit));

    // Perks and flaws: the third slot is empty; reinforced crew conflicts
    // with the exposed crew flaw already carried.
    ClickSlot(EC_GEAR_PERKFLAWS_P3, mt7_gcPerksFlawsModification::m_active_pf_control, 2);
    ClickControl(EC_LOW_MODIFY_ITEM_BTN);
    ASSERT_TRUE(ShownSoon(EW_GEAR_PF_SWITCH));
    ASSERT_EQ(mt7_gcPerksFlawsModification::m_active_pf_control, 2);
    // The first slot's ECM keeps its stored rating when its switch is chosen.
    ClickSlot(EC_GEAR_PERKFLAWS_P1, mt7_gcPerksFlawsModification::m_active_pf_control, 0);
    ASSERT_TRUE(ShownSoon(EW_GEAR_PF_RATING));
    auto *rating = dynamic_cast<ovu_Ranger *>(shell->GetControl(EC_GEAR_PF_RATING_RANGER));
    EXPECT_EQ(rating->GetValueX(), 2);
    EXPECT_EQ(rating->GetMaximumX(), 7);
    EXPECT_EQ(mt7_gcPerksFlawsModification::GetScratchPF(8), 2);
    // A damaged inventory claiming more levels than the gear's mask keeps
    // for the key: the ranger offers only what the gear can store.
    for (int damaged : {4, 40, 64}) {
        gc->pfInventory.GetPF(8)->bits = damaged;
        ClickSlot(EC_GEAR_PERKFLAWS_P3, mt7_gcPerksFlawsModification::m_active_pf_control, 2);
        ClickSlot(EC_GEAR_PERKFLAWS_P1, mt7_gcPerksFlawsModification::m_active_pf_control, 0);
        EXPECT_EQ(rating->GetMaximumX(), 7) << damaged;
        EXPECT_EQ(rating->GetValueX(), 2) << damaged;
        EXPECT_EQ(mt7_gcPerksFlawsModification::GetScratchPF(8), 2) << damaged;
    }
    gc->pfInventory.GetPF(8)->bits = 3;
    ClickSlot(EC_GEAR_PERKFLAWS_P3, mt7_gcPerksFlawsModification::m_active_pf_control, 2);
    ASSERT_EQ(mt7_gcPerksFlawsModification::m_active_pf_control, 2);
    ClickControl(EC_GEAR_PF_SWITCH_SW_PERK);
    ASSERT_TRUE(ShownSoon(EW_GEAR_PERK_LB));
    Choose(EC_GEAR_PERK_LB_LB, "Reinforced Crew Compartment");
    ASSERT_TRUE(shell->IsWindowShown(EW_DLG_PFCONFLICT));
    EXPECT_EQ(ControlText(EC_DLG_PFCONFLICT_PANE_MSG), shell->GetStringTable()->GetString(37));
    EXPECT_EQ(mt7_gcPerksFlawsModification::m_scratch_pf_array[2], -1);
    CloseDialog(EC_DLG_PFCONFLICT_PANE_OK);
    const long beforePerk = Threat();
    Choose(EC_GEAR_PERK_LB_LB, "Ejection System");
    EXPECT_EQ(mt7_gcPerksFlawsModification::m_scratch_pf_array[2], 7);
    EXPECT_EQ(ControlText(EC_GEAR_PERKFLAWS_P3), "Ejection");
    EXPECT_NE(Threat(), beforePerk);
    ClickControl(EC_LOW_ACCEPT_PERKFLAWS_BTN);
    ASSERT_TRUE(ShownSoon(EW_LOW_MODIFY_ITEM));
    EXPECT_EQ(mt7_gcInfoScratch::m_scratch_gear_info.perksFlaws.keys[2], 7);
    const long finalThreat = Threat();

    // A page proposes a new name for a stock design; the stock name is
    // reserved for a changed gear.
    EXPECT_EQ(ControlText(EC_GEAR_TITLE_VARIANT_INPUT), shell->GetStringTable()->GetString(20));
    TypeName("Ranger Scout");
    ClickControl(EC_LOW_ACCEPT_GEAR_BTN);
    ASSERT_TRUE(ShownSoon(EW_DLG_RESERVED_NAME));
    CloseDialog(EC_DLG_RESERVED_NAME_PANE_OK);
    EXPECT_TRUE(shell->IsWindowShown(EW_LOW_ACCEPT_GEAR));

    // A new name: saved, the squad flies it, the screen goes back.
    TypeName("Ranger Mk2");
    EXPECT_EQ(Text(mt7_gcVariantModification::m_active_variant_name), "Ranger Mk2");
    ClickControl(EC_LOW_ACCEPT_GEAR_BTN);
    EXPECT_TRUE(GoneSoon(EW_GEAR_HARDPOINTS));
    EXPECT_EQ(shell->GetIntAtt(MT7_ATT_GEAR_LAB), 0);
    mt7_GearInventory::VariantNode *saved = ranger->variants.FindVariant("Ranger Mk2");
    ASSERT_NE(saved, nullptr);
    EXPECT_FALSE(saved->readOnly);
    EXPECT_EQ(access((std::string(vesk_getprefpath()) + "/" + saved->fileName + ".var").c_str(), F_OK) == 0 ||
                  access((std::string(vesk_getprefpath()) + "/" + saved->fileName).c_str(), F_OK) == 0,
              true)
        << saved->fileName;
    EXPECT_EQ(Text(Me().m_variantName), "Ranger Mk2");
    EXPECT_EQ(Me().m_threat, finalThreat);
    EXPECT_EQ(Text(squad->ReserveTeam()[0].m_variantName), "Ranger Mk2");
    EXPECT_EQ(Text(squad->FirstTeam()[1].m_variantName), "Ranger Scout");   // the mate keeps hers

    mt7_GearConstruction::ERRCODE err;

    // The simulation's gear record.
    dt_Gear out{};
    mt7_transferGearData(shell, &out, "Ranger", "Ranger Mk2", nullptr);
    EXPECT_STREQ(out.variant.name.c_str(), "Ranger Mk2");
    int pods = 0;
    for (int i = 0; i < out.variant.nWeapons; ++i)
        pods += std::string(out.variant.weapons[i].fileName.c_str()) == "wlrpm";
    EXPECT_EQ(pods, 1);

    // Back on the gear screen with the player's own design: saving it under
    // its own name asks first and then overwrites it.
    EnterFromSquad(0);
    EXPECT_EQ(ControlText(EC_GEAR_TITLE_VARIANT_INPUT), "Ranger Mk2");
    EXPECT_TRUE(shell->IsWindowShown(EW_LOW_DELETE_GEAR));
    ClickSlot(EC_GEAR_HARDPOINTS_ENTRY4, mt7_gcHPModification::m_active_iwpnslot, 3);
    ClickControl(EC_LOW_MODIFY_ITEM_BTN);
    ASSERT_TRUE(ShownSoon(EW_LOW_ACCEPT_WEAPONS));
    ClickControl(EC_LOW_REMOVE_WEAPON_BTN);
    ASSERT_TRUE(PassUntil([&] { return mt7_gcHPModification::m_scratch_weapons.slots[3].used == 0; }));
    ClickControl(EC_LOW_ACCEPT_WEAPONS_BTN);
    ASSERT_TRUE(ShownSoon(EW_LOW_MODIFY_ITEM));
    EXPECT_EQ(ControlText(EC_GEAR_TITLE_VARIANT_INPUT), "Ranger Mk2");   // an own design keeps its name
    // The ejection system comes off too. Removing clears only the page's
    // slot key: its value record still lists the perk in that slot.
    ClickSlot(EC_GEAR_PERKFLAWS_P3, mt7_gcPerksFlawsModification::m_active_pf_control, 2);
    ClickControl(EC_LOW_MODIFY_ITEM_BTN);
    ASSERT_TRUE(ShownSoon(EW_LOW_REMOVE_PERKFLAW));
    ClickControl(EC_LOW_REMOVE_PERKFLAW_BTN);
    ASSERT_TRUE(PassUntil([&] { return mt7_gcPerksFlawsModification::m_scratch_pf_array[2] == -1; }));
    EXPECT_EQ(mt7_gcPerksFlawsModification::m_scratch_pf.keys[2], 7);
    ClickControl(EC_LOW_ACCEPT_PERKFLAWS_BTN);
    ASSERT_TRUE(ShownSoon(EW_LOW_MODIFY_ITEM));
    ClickControl(EC_LOW_ACCEPT_GEAR_BTN);
    ASSERT_TRUE(ShownSoon(EW_DLG_OVERWRITE_VARIANT));
    ClickControl(EC_DLG_OVERWRITE_VARIANT_PANE_YES);
    EXPECT_TRUE(GoneSoon(EW_GEAR_HARDPOINTS));
    EXPECT_FALSE(shell->IsWindowShown(EW_DLG_OVERWRITE_VARIANT));
    EXPECT_LT(Me().m_threat, finalThreat);   // the pod is gone again
    mt7_GearInfo *mk2 = gc->SelectGearInfo(&err, "Ranger", "Ranger Mk2");
    ASSERT_NE(mk2, nullptr);
    EXPECT_EQ(mk2->weapons.amount, 3);
    // The removed perk is gone from the record and from its file.
    mt7_GearInfo onDisk;
    mt7_GearInventory::VariantNode *mk2File = ranger->variants.FindVariant("Ranger Mk2");
    ASSERT_NE(mk2File, nullptr);
    std::string stored = SavedVariant(*mk2File);
    ASSERT_EQ(onDisk.Read(stored.data(), static_cast<unsigned int>(stored.size())), mt7_GearInfo::OK)
        << stored;
    const mt7_GearInfo *const records[] = {mk2, &onDisk};
    for (const mt7_GearInfo *gear : records) {
        EXPECT_EQ(std::count(gear->perksFlaws.keys, gear->perksFlaws.keys + mt7_GearInfo::PF_PLACES, 7), 0);
        EXPECT_EQ(mt7_GearInfo::GetPFValue(&gear->perksFlaws, 7), 0);
        EXPECT_EQ(gear->perksFlaws.keys[0], 8);   // the ECM stays
    }

    // Deleted, the squad falls back on the chassis's first variant.
    EnterFromSquad(0);
    EXPECT_TRUE(shell->IsWindowShown(EW_LOW_DELETE_GEAR));
    ClickControl(EC_LOW_DELETE_GEAR_BTN);
    ASSERT_TRUE(ShownSoon(EW_DLG_DELETE_GEAR));
    ClickControl(EC_DLG_DELETE_GEAR_PANE_YES);
    ASSERT_TRUE(GoneSoon(EW_DLG_DELETE_GEAR));
    EXPECT_EQ(ranger->variants.FindVariant("Ranger Mk2"), nullptr);
    EXPECT_EQ(ControlText(EC_GEAR_TITLE_VARIANT_INPUT), "Ranger Scout");
    EXPECT_FALSE(shell->IsWindowShown(EW_LOW_DELETE_GEAR));
    EXPECT_EQ(Text(Me().m_variantName), "Ranger Scout");
    EXPECT_EQ(Me().m_threat, stockThreat);
    EXPECT_EQ(Text(squad->ReserveTeam()[0].m_variantName), "Ranger Scout");
}

// What the gear screen shows from the shell's string table and from the
// weapon inventory's loads, read back from the screen. (Run after the test
// above, in the same program, it is also a later visit to the menus: the
// weapon lists are built anew and must be filled again.)
TEST_F(GearScreen, TextsAndTheAmmunitionRangerComeFromOurData)
{
    EnterFromSquad(0);
    // The Ranger skates as its second way of moving.
    EXPECT_EQ(ControlText(EC_GEAR_NOTES_STATS_SW_MOVEMENT_WHEEL), "Skate");

    // The notes wrap: several lines, each within the box's text rectangle,
    // and together the whole text.
    auto *notes = dynamic_cast<ovu_TextBox *>(shell->GetControl(EC_GEAR_NOTES_GENERAL_TEXTBOX));
    ASSERT_NE(notes, nullptr);
    ASSERT_NE(notes->GetTextFont(), nullptr);
    EXPECT_GE(notes->NumItems(), 2);
    long insetX = 0, insetY = 0;
    notes->GetTextRectDeflation(&insetX, &insetY);
    std::string joined;
    for (long i = 0; i < notes->NumItems(); ++i) {
        std::string line = notes->GetItemByIndex(i)->GetText();
        joined += line;
        while (!line.empty() && (line.back() == ' ' || line.back() == '\n'))
            line.pop_back();
        EXPECT_LE(notes->GetTextFont()->GetStringWidth(line.c_str()), notes->Width() - 2 * insetX) << line;
    }
    EXPECT_EQ(joined, ControlText(EC_GEAR_NOTES_GENERAL_TEXTBOX));

    // The designator's notes promise only what reads its marks: the
    // artillery strike, not any weapon's guidance.
    const mt7_PerksFlawsInventory::pfNode *designator = nullptr;
    for (int key = mt7_PerksFlawsInventory::LOWER_PERK; key <= mt7_PerksFlawsInventory::UPPER_PERK; ++key)
        if (const char *name = mt7_PerksFlawsInventory::KeyName(key); name && std::string(name) == "TargetDesign")
            designator = gc->pfInventory.GetPF(key);
    ASSERT_NE(designator, nullptr);
    EXPECT_NE(designator->notes.find("artillery"), std::string::npos) << designator->notes;
    EXPECT_EQ(designator->notes.find("guided"), std::string::npos) << designator->notes;

    // The stock autocannon's slot: the page proposes a new name for the
    // stock design, and the ranger counts rounds. One full load of 60 is
    // carried; the Ranger (size 5) may carry three loads of a size-2 gun,
    // as many as the gun allows.
    ClickSlot(EC_GEAR_HARDPOINTS_ENTRY4, mt7_gcHPModification::m_active_iwpnslot, 3);
    ClickControl(EC_LOW_MODIFY_ITEM_BTN);
    ASSERT_TRUE(ShownSoon(EW_LOW_ACCEPT_WEAPONS));
    EXPECT_EQ(ControlText(EC_GEAR_TITLE_VARIANT_INPUT), "New design");
    ClickSlot(EC_GEAR_HARDPOINTS_ENTRY1, mt7_gcHPModification::m_active_iwpnslot, 0);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_GEAR_WPN_AMMO); }));
    auto *ammo = dynamic_cast<ovu_Ranger *>(shell->GetControl(EC_GEAR_WPN_AMMO_RANGER));
    ASSERT_NE(ammo, nullptr);
    EXPECT_EQ(ammo->GetMinimumX(), 1);
    EXPECT_EQ(ammo->GetMaximumX(), 180);
    EXPECT_EQ(ammo->GetValueX(), 60);
    EXPECT_EQ(ControlText(EC_GEAR_WPN_AMMO_LOWER), "1");
    EXPECT_EQ(ControlText(EC_GEAR_WPN_AMMO_UPPER), "180");
    EXPECT_EQ(ControlText(EC_GEAR_WPN_AMMO_VALUE), "60");
    EXPECT_FLOAT_EQ(mt7_gcHPModification::m_scratch_weapons.slots[0].ammo, 1.0f);

    // A rocket pod on the empty fourth row starts with its default load of
    // 16 rounds and may take two.
    ClickSlot(EC_GEAR_HARDPOINTS_ENTRY4, mt7_gcHPModification::m_active_iwpnslot, 3);
    ClickControl(EC_GEAR_WPN_SWITCH_SW_MISSILE);
    ASSERT_TRUE(ShownSoon(EW_GEAR_WPN_MISSILE_LB));
    Choose(EC_GEAR_WPN_MISSILE_LB_LB, "Light Rocket Pod");
    ASSERT_TRUE(shell->IsWindowShown(EW_GEAR_WPN_AMMO));
    EXPECT_EQ(ammo->GetMaximumX(), 32);
    EXPECT_EQ(ammo->GetValueX(), 16);
    EXPECT_EQ(ControlText(EC_GEAR_WPN_AMMO_UPPER), "32");
    EXPECT_FLOAT_EQ(mt7_gcHPModification::m_scratch_weapons.slots[3].ammo, 1.0f);
    ammo->SetValue(32, 0);
    Settle();
    EXPECT_EQ(ControlText(EC_GEAR_WPN_AMMO_VALUE), "32");
    EXPECT_FLOAT_EQ(mt7_gcHPModification::m_scratch_weapons.slots[3].ammo, 2.0f);
    ClickControl(EC_LOW_ACCEPT_WEAPONS_BTN);
    ASSERT_TRUE(ShownSoon(EW_LOW_MODIFY_ITEM));

    // The perk/flaw conflict dialog says what conflicts.
    ClickSlot(EC_GEAR_PERKFLAWS_P3, mt7_gcPerksFlawsModification::m_active_pf_control, 2);
    ClickControl(EC_LOW_MODIFY_ITEM_BTN);
    ASSERT_TRUE(ShownSoon(EW_GEAR_PF_SWITCH));
    ClickControl(EC_GEAR_PF_SWITCH_SW_PERK);
    ASSERT_TRUE(ShownSoon(EW_GEAR_PERK_LB));
    Choose(EC_GEAR_PERK_LB_LB, "Reinforced Crew Compartment");
    ASSERT_TRUE(shell->IsWindowShown(EW_DLG_PFCONFLICT));
    EXPECT_EQ(ControlText(EC_DLG_PFCONFLICT_PANE_MSG), "That perk or flaw conflicts with one already chosen.");
    EXPECT_GT(Visible(EW_DLG_PFCONFLICT), 200);
    CloseDialog(EC_DLG_PFCONFLICT_PANE_OK);
}

// Every screen reads the shell's string table by number: the texts our
// data gives each entry the gear screen uses, and those other screens
// share with it.
TEST_F(GearScreen, TheStringTableHoldsEachEntrysOwnText)
{
    const struct {
        long entry;
        const char *text;
    } entries[] = {
        {1, "---"},            // empty slots and unbound commands
        {3, "Threat "},        // threat prefixes of squad and gear rows
        {14, "Up"},            // the first hat direction
        {18, "Mouse"},         // the bindings' mouse prefix
        {19, "Joystick"},      // the bindings' joystick prefix
        {20, "New design"},    // the name proposed for a changed stock design
        {21, "Unavailable"},   // a squad pilot who cannot fly
        {28, "Skate"},         // second ways of moving
        {29, "Hover"},
        {37, "That perk or flaw conflicts with one already chosen."},
        {38, "A stealthy gear cannot carry a large sensor."},
        {39, "Light"},         // the chassis groups, in group order
        {40, "Medium"},
        {41, "Heavy"},
        {42, "Assault"},
        {44, "Armour can be reinforced on three sides at most."},
        {45, "Weak armour may be taken on two sides at most."},
        {46, "The flaws already outweigh the perks: this one lowers the cost no further."},
    };
    ovu_StringTable *table = shell->GetStringTable();
    ASSERT_NE(table, nullptr);
    for (const auto &e : entries) {
        const char *text = table->GetString(e.entry);
        EXPECT_STREQ(text ? text : "<none>", e.text) << "entry " << e.entry;
    }
    // The group list offers the four labels; the second group holds the
    // catalogue's medium chassis.
    shell->ShowWindow(EW_GEAR_POPUPLIST_CHASSIS_GROUP);
    shell->clear_PopUpListItems(EC_GEAR_POPUPLIST_CHASSIS_GROUP_PL_GROUP);
    ASSERT_EQ(shell->fill_GearPopUpLBChassisGroupItems(), 4);
    auto *groups = dynamic_cast<mt7_PopUpList *>(shell->GetControl(EC_GEAR_POPUPLIST_CHASSIS_GROUP_PL_GROUP));
    ASSERT_NE(groups, nullptr);
    EXPECT_STREQ(groups->GetItemByIndex(3)->GetText(), "Assault");
    EXPECT_EQ(gc->gearInventory.FindChassis("Warden")->grp, 2);
    EXPECT_EQ(gc->gearInventory.FindChassis("Goliath")->grp, 4);
}

TEST_F(GearScreen, BackWithoutAcceptingLeavesTheGearAsItWas)
{
    mt7_GearConstruction::ERRCODE err;
    mt7_GearInfo *stock = gc->SelectGearInfo(&err, "Ranger", "Ranger Scout");
    ASSERT_NE(stock, nullptr);
    const int weapons = stock->weapons.amount;
    EnterFromSquad(0);
    const long threat = Threat();
    ClickSlot(EC_GEAR_HARDPOINTS_ENTRY1, mt7_gcHPModification::m_active_iwpnslot, 0);
    ClickControl(EC_LOW_MODIFY_ITEM_BTN);
    ASSERT_TRUE(ShownSoon(EW_LOW_ACCEPT_WEAPONS));
    ClickControl(EC_LOW_REMOVE_WEAPON_BTN);
    EXPECT_TRUE(PassUntil([&] { return mt7_gcHPModification::m_scratch_weapons.amount == weapons - 1; }));
    EXPECT_NE(Threat(), threat);
    // Back from the page: the screen shows the gear as before.
    ClickControl(EC_BACK_BACK);
    EXPECT_TRUE(ShownSoon(EW_LOW_MODIFY_ITEM));
    EXPECT_FALSE(mt7_gcHPModification::m_b_hpselect);
    EXPECT_EQ(Threat(), threat);
    EXPECT_EQ(ControlText(EC_GEAR_HARDPOINTS_ENTRY1), "Light Autocannon");
    // Back from the screen: nothing was saved.
    ClickControl(EC_BACK_BACK);
    EXPECT_TRUE(GoneSoon(EW_GEAR_HARDPOINTS));
    EXPECT_EQ(shell->GetIntAtt(MT7_ATT_GEAR_LAB), 0);
    EXPECT_EQ(stock->weapons.amount, weapons);
    EXPECT_EQ(Text(Me().m_variantName), "Ranger Scout");
}

// What a new player sees: the screen opens with the chassis chosen (its
// switch on, its notes shown), and the modify button has no page for the
// chassis, so it changes nothing on screen until he chooses a part. A page
// accepted on a stock design proposes a new name while the variant button
// still names the stock design it came from; once the design is saved under
// that name, the button names it.
TEST_F(GearScreen, TheChassisIsChosenOnEntryAndTheSavedDesignNamesTheVariantButton)
{
    EnterFromSquad(0);
    ASSERT_NE(mt7_gcModification::m_active_item, nullptr);
    EXPECT_EQ(mt7_gcModification::m_active_item->control, EC_GEAR_SUBTITLE_CHASSIS_BTN_SW);
    EXPECT_TRUE(SwitchOn(EC_GEAR_SUBTITLE_CHASSIS_BTN_SW));
    for (int other : {EC_GEAR_NOTES_STATS_SW, EC_GEAR_HARDPOINTS_ENTRY1, EC_GEAR_HARDPOINTS_ENTRY2,
                      EC_GEAR_PERKFLAWS_P1, EC_GEAR_PERKFLAWS_F2})
        EXPECT_FALSE(SwitchOn(other)) << other;
    EXPECT_EQ(ControlText(EC_GEAR_NOTES_GENERAL_TEXTBOX), gc->gearInventory.FindChassis("Ranger")->notes);
    const tagRECT chassis = ScreenRect(EC_GEAR_SUBTITLE_CHASSIS_BTN_SW);
    const tagRECT parts[] = {WindowRect(EW_GEAR_HARDPOINTS), WindowRect(EW_GEAR_NOTES_STATS),
                             WindowRect(EW_GEAR_PERKFLAWS), WindowRect(EW_GEAR_NOTES_GENERAL)};
    std::vector<std::vector<Uint32>> before;
    for (const tagRECT &r : parts)
        before.push_back(Capture(r));
    const std::vector<Uint32> chassisOn = Capture(chassis);

    ClickControl(EC_LOW_MODIFY_ITEM_BTN);
    Settle();
    for (int page : {EW_GEAR_WPN_SWITCH, EW_GEAR_STRUCTURE_ARMOR, EW_GEAR_PF_SWITCH})
        EXPECT_FALSE(shell->IsWindowShown(page)) << page;
    EXPECT_TRUE(shell->IsWindowShown(EW_LOW_MODIFY_ITEM));
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(Differ(before[i], Capture(parts[i])), 0) << i;

    // The statistics chosen: the chassis no longer shows as chosen, and the
    // modify button opens the statistics page.
    ClickControl(EC_GEAR_NOTES_STATS_SW);
    ASSERT_TRUE(PassUntil([&] { return SwitchOn(EC_GEAR_NOTES_STATS_SW); }));
    EXPECT_FALSE(SwitchOn(EC_GEAR_SUBTITLE_CHASSIS_BTN_SW));
    EXPECT_TRUE(PassUntil([&] { return Differ(chassisOn, Capture(chassis)) > 20; }));
    ClickControl(EC_LOW_MODIFY_ITEM_BTN);
    ASSERT_TRUE(ShownSoon(EW_GEAR_STRUCTURE_ARMOR));
    auto *armor = dynamic_cast<ovu_Ranger *>(shell->GetControl(EC_GEAR_STRUCTURE_ARMOR_RANGER));
    ASSERT_NE(armor, nullptr);
    armor->SetValue(armor->GetValueX() - 1, 0);
    Settle();
    ClickControl(EC_LOW_ACCEPT_STRUCTURE_BTN);
    ASSERT_TRUE(ShownSoon(EW_LOW_MODIFY_ITEM));
    Settle();
    const std::string proposed = shell->GetStringTable()->GetString(20);
    EXPECT_EQ(TextOf(EC_GEAR_TITLE_VARIANT_INPUT), proposed);
    EXPECT_EQ(ControlText(EC_GEAR_SUBTITLE_VARIANT_BTN_BTN), "Ranger Scout");

    // Saved under the proposed name: the squad flies it, and the screen
    // opened again names it in the field and on the variant button.
    ClickControl(EC_LOW_ACCEPT_GEAR_BTN);
    ASSERT_TRUE(GoneSoon(EW_GEAR_HARDPOINTS));
    EXPECT_EQ(Text(Me().m_variantName), proposed);
    ClickControl(EC_LOW_GEAR_BTN);
    ASSERT_TRUE(ShownSoon(EW_GEAR_HARDPOINTS));
    Settle();
    EXPECT_EQ(TextOf(EC_GEAR_TITLE_VARIANT_INPUT), proposed);
    EXPECT_EQ(ControlText(EC_GEAR_SUBTITLE_VARIANT_BTN_BTN), proposed);
    EXPECT_TRUE(SwitchOn(EC_GEAR_SUBTITLE_CHASSIS_BTN_SW));
    EXPECT_FALSE(SwitchOn(EC_GEAR_NOTES_STATS_SW));
    EXPECT_EQ(mt7_gcModification::m_active_item->control, EC_GEAR_SUBTITLE_CHASSIS_BTN_SW);
}

// The perks-and-flaws accept reads the scratch slot keys that its own
// perks-and-flaws part sets up, even as the first such action made.
TEST_F(GearScreen, ThePerksAndFlawsAcceptSetsUpTheSlotsItReads)
{
    EnterFromSquad(0);
    int32_t *const shared = mt7_gcPerksFlawsModification::m_scratch_pf_array;
    ASSERT_NE(shared, nullptr);
    // As at the start of a run in which no other such action was made yet.
    mt7_gcPerksFlawsModification::m_binit = false;
    mt7_gcPerksFlawsModification::m_scratch_pf_array = nullptr;
    mt7_uimActionLowAcceptStructurePF accept(shell);
    ASSERT_EQ(mt7_gcPerksFlawsModification::m_scratch_pf_array, shared);
    accept.Execute(nullptr, 3, 0);
    for (int i = 0; i < mt7_GearInfo::PF_PLACES; ++i)
        EXPECT_EQ(mt7_gcInfoScratch::m_scratch_gear_info.perksFlaws.keys[i], shared[i]) << i;
}

// A page the player never left by its own buttons (the escape menu's
// restart, or the menus' end) is not open on the next visit to the screen.
TEST_F(GearScreen, AScreenOpenedAgainAfterARestartOnAPageHasNoPageOpen)
{
    EnterFromSquad(0);
    ClickSlot(EC_GEAR_HARDPOINTS_ENTRY1, mt7_gcHPModification::m_active_iwpnslot, 0);
    ClickControl(EC_LOW_MODIFY_ITEM_BTN);
    ASSERT_TRUE(ShownSoon(EW_LOW_ACCEPT_WEAPONS));
    mt7_uimActionRestart restart(shell);
    restart.Execute(nullptr, 3, 0);
    ASSERT_TRUE(GoneSoon(EW_GEAR_HARDPOINTS));
    EnterFromSquad(0);
    EXPECT_FALSE(mt7_gcHPModification::m_b_hpselect);
    EXPECT_TRUE(ShownSoon(EW_LOW_MODIFY_ITEM));
    // Back leaves the screen.
    ClickControl(EC_BACK_BACK);
    EXPECT_TRUE(GoneSoon(EW_GEAR_HARDPOINTS));

    // The next run of the menus starts without the last run's record and
    // variant list, as shell_main starts it.
    ASSERT_NE(mt7_gcInfoScratch::m_gear_info, nullptr);
    mt7_uimAction_triGearVariant::m_current_chassis = "Ranger";
    CloseShell();
    mt7_uimAction::ForgetLastRun();
    EXPECT_EQ(mt7_gcInfoScratch::m_gear_info, nullptr);
    EXPECT_STREQ(mt7_uimAction_triGearVariant::GetCurrentChassisName(), "");
}

// The picture and the perk-and-flaw slots change on the screen as soon as
// they are set, without waiting for another change to draw them.
TEST_F(GearScreen, PicturesAndPerkFlawSlotsAreRedrawnWhenSet)
{
    EnterFromSquad(0);
    // A weapon whose record names a picture (another chassis's: our
    // catalogue's weapons name none).
    const mt7_GearInventory::ChassisNode *hornet = gc->gearInventory.FindChassis("Hornet");
    ASSERT_NE(hornet, nullptr);
    ASSERT_FALSE(hornet->picture.empty());
    mt7_WeaponInventory::WeaponNode weapon;
    weapon.m_fourthString = hornet->picture;
    const tagRECT picture = ScreenRect(EC_GEAR_IMAGE_IMAGE);
    const std::vector<Uint32> chassis = Capture(picture);
    mt7_gcSetupWeaponRep(shell, &weapon);
    Settle();
    EXPECT_GT(Differ(Capture(picture), chassis), 0);
    mt7_gcSetupGearRep(shell, "Ranger");
    Settle();
    EXPECT_EQ(Differ(Capture(picture), chassis), 0);

    // Slot 1 between its perk and its flaw control, each with a text.
    shell->GetControl(EC_GEAR_PERKFLAWS_P1)->SetText("Perk", static_cast<unsigned long>(-1));
    shell->GetControl(EC_GEAR_PERKFLAWS_F1)->SetText("Flaw", static_cast<unsigned long>(-1));
    const tagRECT slot = WindowRect(EW_GEAR_PERKFLAWS);
    EXPECT_EQ(mt7_ShowHidePerkFlaws(0, shell, mt7_PerksFlawsInventory::LOWER_FLAW - 1), EC_GEAR_PERKFLAWS_P1);
    Settle();
    const std::vector<Uint32> perk = Capture(slot);
    EXPECT_EQ(mt7_ShowHidePerkFlaws(0, shell, mt7_PerksFlawsInventory::LOWER_FLAW), EC_GEAR_PERKFLAWS_F1);
    Settle();
    EXPECT_GT(Differ(Capture(slot), perk), 0);
    mt7_ShowHidePerkFlaws(0, shell, mt7_PerksFlawsInventory::LOWER_FLAW - 1);
    Settle();
    EXPECT_EQ(Differ(Capture(slot), perk), 0);
}

TEST_F(GearScreen, ASquadmatesGearIsShownButNotModified)
{
    EnterFromSquad(1);
    EXPECT_TRUE(shell->IsWindowShown(EW_GEAR_HARDPOINTS));
    EXPECT_FALSE(shell->IsWindowShown(EW_LOW_MODIFY_ITEM));
    EXPECT_FALSE(shell->IsWindowShown(EW_LOW_ACCEPT_GEAR));
    // In a campaign the chassis button does nothing.
    ClickControl(EC_GEAR_SUBTITLE_CHASSIS_BTN_SW_BTN);
    EXPECT_FALSE(shell->IsWindowShown(EW_GEAR_POPUPLIST_CHASSIS_GROUP));
}

// The reserve rows of the squad detail page open the gear screen as the
// first team's do: the gear their row shows, to look at.
TEST_F(GearScreen, AReservePilotsGearIsShownButNotModified)
{
    mt7_Pilot &reserve = squad->ReserveTeam()[3];
    reserve = Me();
    reserve.m_name = "Brenct";
    reserve.m_chassisName = "Warden";
    reserve.m_variantName = "Warden Marksman";
    EnterFromSquad(5 + 3);
    EXPECT_EQ(shell->GetIntAtt(MT7_ATT_GEAR_LAB), 1);
    EXPECT_EQ(ControlText(EC_GEAR_TITLE_CHASSIS_NAME), "Warden");
    EXPECT_EQ(ControlText(EC_GEAR_TITLE_VARIANT_INPUT), "Warden Marksman");
    EXPECT_EQ(ControlText(EC_GEAR_HARDPOINTS_ENTRY1), "Rail Rifle");
    EXPECT_FALSE(shell->IsWindowShown(EW_LOW_MODIFY_ITEM));
    EXPECT_FALSE(shell->IsWindowShown(EW_LOW_ACCEPT_GEAR));
    ClickControl(EC_BACK_BACK);
    EXPECT_TRUE(GoneSoon(EW_GEAR_HARDPOINTS));
}

// A gear without a name is refused and the screen stays; the last variant
// of a chassis deleted leaves the screen no freed record to write into.
TEST_F(GearScreen, ANamelessGearIsRefusedAndAChassissLastVariantCanGo)
{
    EnterFromSquad(0);
    TypeName("");
    ClickControl(EC_LOW_ACCEPT_GEAR_BTN);
    ASSERT_TRUE(ShownSoon(EW_DLG_RESERVED_NAME));
    CloseDialog(EC_DLG_RESERVED_NAME_PANE_OK);
    EXPECT_TRUE(shell->IsWindowShown(EW_LOW_ACCEPT_GEAR));
    EXPECT_EQ(shell->GetIntAtt(MT7_ATT_GEAR_LAB), 1);

    TypeName("Solo");
    ClickControl(EC_LOW_ACCEPT_GEAR_BTN);
    ASSERT_TRUE(GoneSoon(EW_GEAR_HARDPOINTS));
    ASSERT_EQ(Text(Me().m_variantName), "Solo");
    // A chassis whose only variant is the player's own (the stock ones
    // taken out of the list the screen reads).
    mt7_GearInventory::ChassisNode *ranger = gc->gearInventory.FindChassis("Ranger");
    for (auto *l = ranger->variants.GetHead(); l;) {
        auto *next = l->next;
        if (l->element.name != "Solo")
            ranger->variants.DeleteAt(l);
        l = next;
    }
    ASSERT_EQ(ranger->variants.GetCount(), 1u);

    EnterFromSquad(0);
    ASSERT_TRUE(shell->IsWindowShown(EW_LOW_DELETE_GEAR));
    mt7_GearInfo *solo = mt7_gcInfoScratch::m_gear_info;
    ASSERT_NE(solo, nullptr);
    ClickControl(EC_LOW_DELETE_GEAR_BTN);
    ASSERT_TRUE(ShownSoon(EW_DLG_DELETE_GEAR));
    ClickControl(EC_DLG_DELETE_GEAR_PANE_YES);
    ASSERT_TRUE(GoneSoon(EW_DLG_DELETE_GEAR));
    EXPECT_EQ(ranger->variants.GetCount(), 0u);
    EXPECT_EQ(mt7_gcInfoScratch::m_gear_info, nullptr);
    // Accepted again under a new name: a new record, saved and listed.
    TypeName("Solo Again");
    ClickControl(EC_LOW_ACCEPT_GEAR_BTN);
    EXPECT_TRUE(GoneSoon(EW_GEAR_HARDPOINTS));
    EXPECT_NE(ranger->variants.FindVariant("Solo Again"), nullptr);
}

// The hard-point rows as the player reads them: a second weapon on the hand
// is named as carried, a row whose weapon comes off keeps its hard point's
// name and takes the next weapon there, a design with every weapon taken
// off is still saved, and a design whose file cannot be written is refused
// with a message instead of leaving the screen as if it had been kept.
TEST_F(GearScreen, HardPointRowsSayWhereWeaponsGoAndAFailedSaveIsReported)
{
    EnterFromSquad(0);
    ClickSlot(EC_GEAR_HARDPOINTS_ENTRY4, mt7_gcHPModification::m_active_iwpnslot, 3);
    ClickControl(EC_LOW_MODIFY_ITEM_BTN);
    ASSERT_TRUE(ShownSoon(EW_LOW_REMOVE_WEAPON));
    const std::string hand = gc->hpTextDesc.GetHpDesc(0, HARD_POINT_FIRST);
    const std::string leftHand = gc->hpTextDesc.GetHpDesc(0, HARD_POINT_FIRST + 1);
    ASSERT_EQ(ControlText(EC_GEAR_HARDPOINTS_NAME1), hand);   // the stock autocannon
    ASSERT_EQ(ControlText(EC_GEAR_HARDPOINTS_NAME2), leftHand);
    // A machine gun fits the hand first; the hand is held already, so the
    // gun is carried, and the row and the notes say so.
    Choose(EC_GEAR_WPN_PROJECTILE_LB_LB, "Light Machine Gun");
    ASSERT_EQ(mt7_gcHPModification::m_scratch_weapons.slots[3].hardPoint, HARD_POINT_FIRST);
    EXPECT_EQ(ControlText(EC_GEAR_HARDPOINTS_NAME4), hand + shell->GetStringTable()->GetString(71));
    EXPECT_EQ(ControlText(EC_GEAR_HARDPOINTS_NAME1), hand);
    EXPECT_NE(ControlText(EC_GEAR_NOTES_GENERAL_TEXTBOX).find(shell->GetStringTable()->GetString(72) + 1),
              std::string::npos);
    // Every weapon off: each row keeps its hard point's name; the carried
    // gun, once the only one on the hand, is held.
    for (int s : {0, 1, 2, 3}) {
        ClickSlot(EC_GEAR_HARDPOINTS_ENTRY1 + s, mt7_gcHPModification::m_active_iwpnslot, s);
        ClickControl(EC_LOW_REMOVE_WEAPON_BTN);
        ASSERT_TRUE(PassUntil([&] { return mt7_gcHPModification::m_scratch_weapons.slots[s].used == 0; })) << s;
        if (s == 0)
            EXPECT_EQ(ControlText(EC_GEAR_HARDPOINTS_NAME4), hand);
    }
    EXPECT_EQ(mt7_gcHPModification::m_scratch_weapons.amount, 0);
    EXPECT_EQ(ControlText(EC_GEAR_HARDPOINTS_NAME1), hand);
    EXPECT_EQ(ControlText(EC_GEAR_HARDPOINTS_NAME2), leftHand);
    EXPECT_EQ(ControlText(EC_GEAR_HARDPOINTS_ENTRY2), shell->GetStringTable()->GetString(1));
    // A gun put into the left hand's row goes back on the left hand.
    ClickSlot(EC_GEAR_HARDPOINTS_ENTRY2, mt7_gcHPModification::m_active_iwpnslot, 1);
    Choose(EC_GEAR_WPN_PROJECTILE_LB_LB, "Light Machine Gun");
    EXPECT_EQ(mt7_gcHPModification::m_scratch_weapons.slots[1].hardPoint, HARD_POINT_FIRST + 1);
    EXPECT_EQ(ControlText(EC_GEAR_HARDPOINTS_NAME2), leftHand);
    ClickControl(EC_LOW_REMOVE_WEAPON_BTN);
    ASSERT_TRUE(PassUntil([&] { return mt7_gcHPModification::m_scratch_weapons.slots[1].used == 0; }));
    ClickControl(EC_LOW_ACCEPT_WEAPONS_BTN);
    ASSERT_TRUE(ShownSoon(EW_LOW_MODIFY_ITEM));

    // The new variant's file cannot be made (a folder stands in its place).
    char file[16];
    std::snprintf(file, sizeof file, "%08x", static_cast<unsigned>(gc->gearInventory.m_variantFilesCount));
    const std::string blocked = std::string(vesk_getprefpath()) + "/" + file;
    ASSERT_EQ(mkdir((blocked + ".var").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(blocked.c_str(), 0700), 0);
    TypeName("Ranger Bare");
    ClickControl(EC_LOW_ACCEPT_GEAR_BTN);
    ASSERT_TRUE(ShownSoon(EW_DLG_PFCONFLICT)) << "a failed save says nothing";
    EXPECT_EQ(ControlText(EC_DLG_PFCONFLICT_PANE_MSG), shell->GetStringTable()->GetString(73));
    CloseDialog(EC_DLG_PFCONFLICT_PANE_OK);
    EXPECT_EQ(shell->GetIntAtt(MT7_ATT_GEAR_LAB), 1);   // still on the gear screen
    EXPECT_EQ(Text(Me().m_variantName), "Ranger Scout");
    rmdir((blocked + ".var").c_str());
    rmdir(blocked.c_str());

    // Writable again: the bare design is saved and flown.
    ClickControl(EC_LOW_ACCEPT_GEAR_BTN);
    ASSERT_TRUE(GoneSoon(EW_GEAR_HARDPOINTS)) << "the accept left the gear screen";
    EXPECT_NE(gc->gearInventory.FindChassis("Ranger")->variants.FindVariant("Ranger Bare"), nullptr);
    EXPECT_EQ(Text(Me().m_variantName), "Ranger Bare");
    mt7_GearConstruction::ERRCODE err;
    mt7_GearInfo *record = gc->SelectGearInfo(&err, "Ranger", "Ranger Bare");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->weapons.amount, 0);
    // Seen again, the saved design's rows are empty.
    EnterFromSquad(0);
    EXPECT_EQ(ControlText(EC_GEAR_HARDPOINTS_ENTRY1), shell->GetStringTable()->GetString(1));
}

TEST_F(GearScreen, InInstantActionTheChassisAndVariantAreChosenFromTheirLists)
{
    shell->SetIntAtt(MT7_ATT_INSTANT_ACTION, 1);
    mt7_GearConstruction::ERRCODE err;
    mt7_GearInfo gear = *gc->SelectGearInfo(&err, "Ranger", "Ranger Scout");
    mt7_uimSetupGearConstruction setup(shell);
    setup.SetupGearConstruction(&gear);
    Settle();
    const long rangerThreat = Threat();
    EXPECT_TRUE(shell->IsWindowShown(EW_LOW_MODIFY_ITEM));   // every pilot may modify here

    ClickControl(EC_GEAR_SUBTITLE_CHASSIS_BTN_SW_BTN);
    ASSERT_TRUE(ShownSoon(EW_GEAR_POPUPLIST_CHASSIS_GROUP));
    auto *groups = dynamic_cast<mt7_PopUpList *>(shell->GetControl(EC_GEAR_POPUPLIST_CHASSIS_GROUP_PL_GROUP));
    ASSERT_EQ(groups->NumItems(), 4);
    groups->SelectItem(1L);   // medium
    Settle();
    ASSERT_TRUE(shell->IsWindowShown(EW_GEAR_POPUPLIST_CHASSIS));
    auto *chassis = dynamic_cast<mt7_PopUpList *>(shell->GetControl(EC_GEAR_POPUPLIST_CHASSIS_PL_CHASSIS));
    long warden = -1;
    for (long i = 0; i < chassis->NumItems(); ++i) {
        const std::string name = chassis->GetItemByIndex(i)->GetText();
        EXPECT_EQ(gc->gearInventory.FindChassis(name)->grp, 2) << name;
        if (name == "Warden")
            warden = i;
    }
    ASSERT_GE(warden, 0);
    chassis->SelectItem(warden);
    Settle();
    EXPECT_FALSE(shell->IsWindowShown(EW_GEAR_POPUPLIST_CHASSIS));
    EXPECT_EQ(ControlText(EC_GEAR_TITLE_CHASSIS_NAME), "Warden");
    EXPECT_EQ(ControlText(EC_GEAR_TITLE_VARIANT_INPUT), "Warden Standard");
    EXPECT_EQ(ControlText(EC_GEAR_HARDPOINTS_ENTRY1), "Medium Autocannon");
    EXPECT_NE(Threat(), rangerThreat);
    EXPECT_EQ(Text(mt7_gcInfoScratch::m_scratch_gear_info.chassis), "Warden");

    // The variant list holds the visible variants of the chassis.
    ClickControl(EC_GEAR_SUBTITLE_VARIANT_BTN_BTN);
    ASSERT_TRUE(ShownSoon(EW_GEAR_POPUPLIST_VARIANT));
    auto *variants = dynamic_cast<mt7_PopUpList *>(shell->GetControl(EC_GEAR_POPUPLIST_VARIANT_PL_VARIANT));
    ASSERT_EQ(variants->NumItems(), 2);   // the hidden drill variant is not offered
    EXPECT_STREQ(variants->GetItemByIndex(1)->GetText(), "Warden Marksman");
    variants->SelectItem(1L);
    Settle();
    EXPECT_EQ(ControlText(EC_GEAR_TITLE_VARIANT_INPUT), "Warden Marksman");
    EXPECT_EQ(ControlText(EC_GEAR_HARDPOINTS_ENTRY1), "Rail Rifle");
    EXPECT_EQ(ControlText(EC_GEAR_NOTES_STATS_SW_FIRECONTROL_VAL), "1");
    shell->SetIntAtt(MT7_ATT_INSTANT_ACTION, 0);
}

TEST_F(GearScreen, TheLobbysGearGoesBackToTheLobbyOnce)
{
    shell->SetIntAtt(MT7_ATT_LOBBY, 1);
    mt7_GearConstruction::ERRCODE err;
    mt7_GearInfo gear = *gc->SelectGearInfo(&err, "Ranger", "Ranger Scout");
    mt7_uimSetupGearConstruction setup(shell);
    setup.SetupGearConstruction(&gear);
    Settle();
    const int entered = NetShell::EnterCount();
    TypeName("Lobby Gear");
    ClickControl(EC_LOW_ACCEPT_GEAR_BTN);
    EXPECT_TRUE(GoneSoon(EW_GEAR_HARDPOINTS));
    EXPECT_EQ(NetShell::EnterCount(), entered + 1);
    EXPECT_EQ(Text(gear.variant), "Lobby Gear");   // the lobby's own record carries the result
    EXPECT_NE(gc->gearInventory.FindChassis("Ranger")->variants.FindVariant("Lobby Gear"), nullptr);

    // Back without accepting goes to the lobby too.
    setup.SetupGearConstruction(&gear);
    Settle();
    ClickControl(EC_BACK_BACK);
    EXPECT_TRUE(PassUntil([&] { return NetShell::EnterCount() == entered + 2; }));
    shell->SetIntAtt(MT7_ATT_LOBBY, 0);
}

// Each window and list of the screen is reached by its own name as well as by
// its number.
TEST_F(GearScreen, NamedBuildersAndListHelpersReachTheirWindowsAndLists)
{
    shell->create_GearSubtitleChassisWindows();
    EXPECT_TRUE(shell->DoesWindowExist(EW_GEAR_SUBTITLE_CHASSIS));
    EXPECT_TRUE(shell->DoesWindowExist(EW_GEAR_SUBTITLE_CHASSIS_BTN));
    shell->destroy_GearSubtitleChassisWindows();
    EXPECT_FALSE(shell->DoesWindowExist(EW_GEAR_SUBTITLE_CHASSIS));
    EXPECT_FALSE(shell->DoesWindowExist(EW_GEAR_SUBTITLE_CHASSIS_BTN));
    shell->create_ChassisNotesWindow();
    EXPECT_TRUE(shell->DoesWindowExist(EW_GEAR_NOTES_CHASSIS));
    shell->destory_ChassisNotesWindow();
    EXPECT_FALSE(shell->DoesWindowExist(EW_GEAR_NOTES_CHASSIS));

    unsigned long id = 0;
    EXPECT_EQ(shell->add_GearListBoxChassisItem("Ranger", &id), -1);   // no list yet
    shell->create_GearListBoxChassisWindow();
    auto *chassis = dynamic_cast<mt7_PopUpList *>(shell->GetControl(EC_GEAR_POPUPLIST_CHASSIS_PL_CHASSIS));
    ASSERT_NE(chassis, nullptr);
    EXPECT_EQ(shell->add_GearListBoxChassisItem("Ranger", &id), 0);
    EXPECT_NE(id, 0u);
    shell->add_GearListBoxChassisItem("Warden", nullptr);
    EXPECT_EQ(chassis->NumItems(), 2);
    shell->remove_GearListBoxChassisItem("Ranger");
    ASSERT_EQ(chassis->NumItems(), 1);
    EXPECT_STREQ(chassis->GetItemByIndex(0)->GetText(), "Warden");
    shell->clear_GearListBoxChassisItems();
    EXPECT_EQ(chassis->NumItems(), 0);
    shell->destroy_GearListBoxChassisWindow();

    shell->create_GearWeaponEnergyLBWindow();
    EXPECT_EQ(shell->add_GearWeaponEnergyLBItem("Laser", nullptr), 0);
    EXPECT_EQ(List(EC_GEAR_WPN_ENERGY_LB_LB)->NumItems(), 1);
    shell->clear_GearWeaponEnergyLBItems();
    EXPECT_EQ(List(EC_GEAR_WPN_ENERGY_LB_LB)->NumItems(), 0);
    shell->destroy_GearWeaponEnergyLBWindow();

    shell->create_GearStructureSensorsLBWindow();
    const long rows = List(EC_GEAR_STRUCTURE_SENSORS_LB_LB)->NumItems();
    EXPECT_EQ(shell->add_GearStructureSensorsLBItem("x", nullptr), -1);
    shell->remove_GearStructureSensorsLBItem("x");
    EXPECT_EQ(List(EC_GEAR_STRUCTURE_SENSORS_LB_LB)->NumItems(), rows);
    shell->destroy_GearStructureSensorsLBWindow();
}

// Each subtitle of the gear screen comes and goes with its button: showing
// either builds both, once, and destroying either removes both.
TEST_F(GearScreen, ASubtitleAndItsButtonAreBuiltAndDestroyedTogether)
{
    const int groups[][2] = {{EW_GEAR_SUBTITLE_CHASSIS, EW_GEAR_SUBTITLE_CHASSIS_BTN},
                             {EW_GEAR_SUBTITLE_VARIANT, EW_GEAR_SUBTITLE_VARIANT_BTN}};
    for (const auto &g : groups) {
        shell->ShowWindow(g[1]);
        ASSERT_NE(shell->GetWindow(g[0]), nullptr) << g[0];
        ovu_Window *subtitle = shell->GetWindow(g[0]);
        shell->ShowWindow(g[0]);
        EXPECT_EQ(shell->GetWindow(g[0]), subtitle) << "not built again, " << g[0];
        shell->destroy_Window(g[0]);
        EXPECT_EQ(shell->GetWindow(g[0]), nullptr) << g[0];
        EXPECT_EQ(shell->GetWindow(g[1]), nullptr) << g[1];
    }
}

TEST_F(GearScreen, WindowsHoldTheirControlsAndListsComeFromTheInventories)
{
    shell->ShowWindow(EW_GEAR_THREAT);
    ASSERT_NE(shell->GetWindow(EW_GEAR_THREAT), nullptr);
    EXPECT_EQ(shell->GetWindow(EW_GEAR_THREAT)->Type(), 1);
    EXPECT_TRUE(shell->GetWindow(EW_GEAR_THREAT)->IsBlind());
    for (int w : {EW_GEAR_NOTES_GENERAL_TITLE, EW_GEAR_SUBTITLE_CHASSIS, EW_GEAR_SUBTITLE_VARIANT}) {
        shell->ShowWindow(w);
        EXPECT_TRUE(shell->GetWindow(w)->IsTransparent()) << w;
        EXPECT_TRUE(shell->GetWindow(w)->IsBlind()) << w;
    }
    shell->ShowWindow(EW_GEAR_NOTES_STATS);
    for (int c = EC_GEAR_NOTES_STATS_SW_MOVEMENT; c <= EC_GEAR_NOTES_STATS_SW_FIRECONTROL_VAL; ++c)
        EXPECT_EQ(shell->GetControl(c)->GetParent(), shell->GetControl(EC_GEAR_NOTES_STATS_SW)) << c;
    shell->ShowWindow(EW_GEAR_SUBTITLE_CHASSIS_BTN);
    EXPECT_EQ(shell->GetControl(EC_GEAR_SUBTITLE_CHASSIS_BTN_SW_BTN)->GetParent(),
              shell->GetControl(EC_GEAR_SUBTITLE_CHASSIS_BTN_SW));

    // The perk list leaves out the manipulator arm; the flaw list has every flaw offered.
    shell->ShowWindow(EW_GEAR_PERK_LB);
    shell->ShowWindow(EW_GEAR_FLAW_LB);
    int perks = 0, flaws = 0;
    for (int k = 0; k <= 29; ++k)
        perks += k != 16 && gc->pfInventory.GetPF(k) != nullptr;
    for (int k = 30; k <= 44; ++k)
        flaws += gc->pfInventory.GetPF(k) != nullptr;
    EXPECT_EQ(List(EC_GEAR_PERK_LB_LB)->NumItems(), perks);
    EXPECT_EQ(List(EC_GEAR_FLAW_LB_LB)->NumItems(), flaws);
    ASSERT_NE(gc->pfInventory.GetPF(16), nullptr);
    for (long i = 0; i < List(EC_GEAR_PERK_LB_LB)->NumItems(); ++i)
        EXPECT_NE(gc->pfInventory.GetPF(16)->listName, List(EC_GEAR_PERK_LB_LB)->GetItemByIndex(i)->GetText());

    // A weapon is offered when the gear is at least its size, for the
    // vehicle class it has a geometry of.
    shell->ShowWindow(EW_GEAR_WPN_MISSILE_LB);
    shell->fill_GearWeaponLBItems(3, 2, 0);
    bool pod = false, pack = false;
    for (long i = 0; i < List(EC_GEAR_WPN_MISSILE_LB_LB)->NumItems(); ++i) {
        const std::string name = List(EC_GEAR_WPN_MISSILE_LB_LB)->GetItemByIndex(i)->GetText();
        pod |= name == "Light Rocket Pod";      // size 2
        pack |= name == "Medium Rocket Pack";   // size 3
    }
    EXPECT_TRUE(pod);
    EXPECT_FALSE(pack);

    // Hard points past the grenade mount are no hard points.
    shell->ShowWindow(EW_GEAR_POPUPLIST_HP);
    EXPECT_EQ(shell->fill_GearHardPointsPopUpListItems(0, 0xFE00), 0);
    EXPECT_EQ(shell->fill_GearHardPointsPopUpListItems(0, 0x0103), 3);
}

TEST(GearRules, PerkAndFlawRefusals)
{
    int32_t keys[11] = {34, 17, 18, 19, 41, 42, 16, -1, -1, -1, -1};
    int text;
    EXPECT_EQ(mt7_gcPFRefusal(keys, 7, 22, &text), EW_DLG_PFCONFLICT);   // reinforced vs exposed crew
    EXPECT_EQ(text, 37);
    EXPECT_EQ(mt7_gcPFRefusal(keys, 7, 20, &text), EW_DLG_PFCONFLICT);   // a fourth armour facing
    EXPECT_EQ(text, 44);
    EXPECT_EQ(mt7_gcPFRefusal(keys, 7, 44, &text), EW_DLG_PFCONFLICT);   // a third weak facing
    EXPECT_EQ(text, 45);
    EXPECT_EQ(mt7_gcPFRefusal(keys, 7, 17, &text), EW_DLG_PF_ALREADY_SELECTED);
    EXPECT_EQ(mt7_gcPFRefusal(keys, 6, 7, &text), EW_DLG_PFALWAYSARMS);   // the manipulator arm stays
    EXPECT_EQ(mt7_gcPFRefusal(keys, 7, 7, &text), 0);
    int32_t stealth[11] = {26, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    EXPECT_EQ(mt7_gcPFRefusal(stealth, 1, 38, &text), EW_DLG_PFCONFLICT);
    EXPECT_EQ(text, 38);
    EXPECT_EQ(mt7_AdjustPerkFlawValue(17, 3, nullptr), 6);
    EXPECT_EQ(mt7_AdjustPerkFlawValue(21, 3, nullptr), 3);
}

}   // namespace

}  // namespace gear_screen_gl_test
