// The menus walked from the main menu with the mouse, as a player walks
// them: the shell opened on the main menu (with a pilot when one is named),
// clicks on controls once they are on the screen, and clicks on list rows.
#pragma once

#include <cstdio>
#include <string>

#include "common/widgets/ovu_listbox.h"
#include "shell/data/mt7_characterconstruction.h"
#include "shell/screens/mt7_tables.h"
#include "tests/shell/shell_run_fixture.h"
#include "tests/support/test_folders.h"

class ShellRoadFixture : public ShellRunFixture {
protected:
    // A shell on the main menu; with a name, that pilot exists (in a Ranger).
    void OpenOnMainMenu(const char *pilot = nullptr)
    {
        // The movies are found in the data tree, as the host tells the shell.
        std::snprintf(transfer->mediaPath, sizeof transfer->mediaPath, "%s", MT7_BUILD_DATA_DIR);
        ASSERT_EQ(Open(), SHELL_ERRCODE_SUCCESS);
        if (pilot) {
            shell->InitSinglePlay();
            mt7_CharacterConstruction *characters = shell->GetCharacterConstruction();
            ASSERT_NE(characters, nullptr);
            if (!characters->SelectCharacterInfo(nullptr, pilot)) {
                mt7_CharacterInfo *record = characters->NewCharacterInfo();
                record->gearChassis = "Ranger";
                ASSERT_EQ(characters->SaveCurrentCharacterInfo(pilot, false), mt7_CharacterConstruction::OK);
            }
        }
        mt7_uimActionEntry entry(shell);
        entry.Execute(nullptr, 0, 0);
        Settle();
    }
    // A click on a control once its window is on the screen: the screen
    // the last click asked for may still be on its way. What the click
    // does is for the caller to wait on.
    void Click(int control)
    {
        auto onScreen = [&] { return shell->GetControl(control) && shell->IsWindowShown(mt7_ControlWindow(control)); };
        ASSERT_TRUE(PassUntil(onScreen)) << "control " << control << " is not on the screen";
        ClickControl(control);
    }
    // A click in the middle of the list's row `index`.
    void ClickRow(ovu_ListBox *list, long index)
    {
        ovu_Item *row = list->GetItemByIndex(index);
        ASSERT_NE(row, nullptr);
        ClickOn(row);
    }
};
