/*
 * Drives the shell's instant-action screen and checks what it lists, how it responds to clicks and
 * the terrain table behind it. SetUp opens the shell, runs the menus' entry action and then
 * changes to the screen's windows, so a test body starts with that screen up. One test works
 * through the widgets and waits for the selection to follow each click; the other reads the
 * table's bytes straight from the shell's item source.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/widgets/ovu_listbox.h"
#include "common/widgets/ovu_switch.h"
#include "shell/actions/mt7_uimaction.h"
#include "shell/data/mt7_datafile.h"
#include "shell/screens/mt7_shellbase.h"
#include "tests/shell/pref_session.h"
#include "tests/shell/shell_run_fixture.h"

namespace {

class ShellInstantAction : public ShellRunFixture {
protected:
    void SetUp() override
    {
        ShellRunFixture::SetUp();
        // A failed open returns from SetUp here, and gtest then skips the test body, so no test
        // runs on a shell that did not open.
        ASSERT_EQ(Open(), SHELL_ERRCODE_SUCCESS);
        mt7_uimActionEntry entry(shell);
        entry.Execute(nullptr, 3, 0);
        Settle();
        // The list ends at -1 and no separate count is passed with it, so a new window goes before
        // that entry.
        static const int kScreen[] = {EW_IA_TIME_OF_DAY,
                                      EW_IA_WEATHER,
                                      EW_IA_VIEW_DISTANCE,
                                      EW_IA_FIRE_TEAMS,
                                      EW_IA_DIFFICULTY,
                                      EW_IA_PLAYER_SQUAD_HEADER,
                                      EW_IA_PILOT_0,
                                      EW_IA_PILOT_1,
                                      EW_IA_PILOT_2,
                                      EW_IA_PILOT_3,
                                      EW_IA_PILOT_4,
                                      EW_IA_PLAYER_SQUAD_THREAT,
                                      EW_IA_ENEMY_FIRETEAMS_HEADER,
                                      EW_IA_ENEMY_1,
                                      EW_IA_ENEMY_2,
                                      EW_IA_ENEMY_3,
                                      EW_IA_ENEMY_4,
                                      EW_IA_ENEMY_5,
                                      EW_IA_ENEMY_FIRETEAMS_THREAT,
                                      EW_IA_PILOT_S0,
                                      EW_IA_PILOT_S1,
                                      EW_IA_PILOT_S2,
                                      EW_IA_PILOT_S3,
                                      EW_IA_PILOT_S4,
                                      EW_IA_ENEMY_S1,
                                      EW_IA_ENEMY_S2,
                                      EW_IA_ENEMY_S3,
                                      EW_IA_ENEMY_S4,
                                      EW_IA_ENEMY_S5,
                                      EW_IA_TERRAIN,
                                      -1};
        mt7_uimAction::ChangeScreen(shell, EB_INSTANT_ACTION, kScreen);
        Settle();
    }
    // Null when the control is absent or is no list box; callers check before use.
    ovu_ListBox *List(int c) { return dynamic_cast<ovu_ListBox *>(shell->GetControl(c)); }
    // The cast's result is used at once, so c must be the id of an existing switch.
    long State(int c) { return dynamic_cast<ovu_Switch *>(shell->GetControl(c))->GetState(); }
    // Built with the fixture, before SetUp opens the shell, and destroyed only after TearDown.
    Pref_Session pref;
};

TEST_F(ShellInstantAction, TheScreenListsTheTerrainsAndShowsTheSquadAndEnemyRows)
{
    ovu_ListBox *terrains = List(EC_IA_TERRAIN_LB);
    ASSERT_NE(terrains, nullptr);
    const char *expected[] = {"Red Ridge", "Convoy Road", "Relay Hills", "Bastion Flats"};
    // Fatal on a mismatch, because the loop below indexes four items.
    ASSERT_EQ(terrains->NumItems(), 4);
    for (long i = 0; i < 4; ++i)
        EXPECT_STREQ(terrains->GetItemByIndex(i)->GetText(), expected[i]);

    // The player's row is the active one; every member starts chosen.
    EXPECT_EQ(State(EC_IA_PILOT_0_SW), 1);
    // Relies on consecutive control ids within each run: i = 4 reads the fifth pilot switch and
    // the fifth enemy switch.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(State(EC_IA_PILOT_S0_SW + i), 1) << i;
        EXPECT_EQ(State(EC_IA_ENEMY_S1_SW + i), 1) << i;
    }
    for (int w : {EW_IA_PILOT_0, EW_IA_ENEMY_5, EW_IA_TERRAIN, EW_IA_FIRE_TEAMS})
        EXPECT_GT(Visible(w), 200) << w;
    SaveScreen("instant_action.bmp");

    // The player picks the third terrain: its row alone is highlighted.
    ClickOn(terrains->GetItemByIndex(2));
    ASSERT_TRUE(PassUntil([&] { return terrains->GetSelectedItemIndex() == 2; }));
    EXPECT_EQ(terrains->GetSelectedItemIndex(), 2);
    Settle();
    // Gathered once and used again after the second click, so the list has to keep the same item
    // objects when its selection changes.
    std::vector<ovu_Control *> rows;
    for (long i = 0; i < terrains->NumItems(); ++i)
        rows.push_back(terrains->GetItemByIndex(i));
    ExpectOnlyChosenHighlighted(rows, 2);
    // Going back to the first row also shows that the third one loses its highlight.
    ClickOn(terrains->GetItemByIndex(0));
    ASSERT_TRUE(PassUntil([&] { return terrains->GetSelectedItemIndex() == 0; }));
    Settle();
    ExpectOnlyChosenHighlighted(rows, 0);
}

TEST_F(ShellInstantAction, EachTerrainHasItsWorldFileInA16ByteRecord)
{
    char name[] = "INSTCTNF", type[] = "TXT";
    long length = 0;
    const char *bits = shell->GetItemSource()->GetFileBits(name, type, &length);
    ASSERT_NE(bits, nullptr);
    // Guards the reads below: four records make 64 bytes, and the last read covers bytes 48 to 63.
    ASSERT_EQ(length, 4 * 16);
    // Record n starts at n * 16, so 32 is the third terrain, Relay Hills, and 48 the fourth.
    // strnlen stops at 16, which keeps a name that fills its record from running into the next.
    EXPECT_EQ(std::string(bits + 32, strnlen(bits + 32, 16)), "iarelay.wld");
    EXPECT_EQ(std::string(bits + 48, strnlen(bits + 48, 16)), "iabastn.wld");
    shell->GetItemSource()->ReleaseFileBits(name, type);
}

}   // namespace
