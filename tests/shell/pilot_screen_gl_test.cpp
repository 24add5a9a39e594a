// The pilot screen as a new player uses it: the new-pilot button, a name
// typed on the keyboard, register, the pilot in the list and its record in
// the preference directory; a name taken already; selecting, the statistics
// pop-up, and deleting with the confirmation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/widgets/ovu_listbox.h"
#include "common/widgets/ovu_textbox.h"
#include "shell/actions/mt7_uimactionlaunch.h"
#include "shell/data/mt7_characterconstruction.h"
#include "shell/data/mt7_gearconstruction.h"
#include "shell/data/mt7_pilotscreen.h"
#include "shell/screens/mt7_item.h"
#include "shell/screens/mt7_popuplist.h"
#include "shell/screens/mt7_statictext.h"
#include "shell/screens/mt7_textfield.h"
#include "tests/shell/item_files.h"
#include "tests/shell/pref_session.h"
#include "tests/shell/shell_run_fixture.h"

namespace {

class PilotScreen : public ShellRunFixture {
protected:
    void SetUp() override
    {
        ShellRunFixture::SetUp();
        pilots.m_memMap = &items;
        // Four chassis; the third is a new pilot's default, the multiplayer
        // one is never offered.
        const struct {
            const char *name;
            int role;
        } chassis[] = {{"Warden", 1}, {"Lancer", 2}, {"Strider", 1}, {"Bastion", 1}};
        for (const auto &c : chassis) {
            auto *node = new mt7_GearInventory::ChassisNode;
            node->name = c.name;
            node->r = c.role;
            node->notes = std::string(c.name) + " notes";
            gear.gearInventory.m_chassis.AddTail(node);
        }
        ASSERT_EQ(Open(), SHELL_ERRCODE_SUCCESS);
        shell->SetCharacterConstruction(&pilots);
        shell->SetGearConstruction(&gear);
        mt7_uimActionEntry entry(shell);
        entry.Execute(nullptr, 0, 0);
        Settle();
        // The single-player button's screen (the pilot list with its
        // buttons) over the single-player menu.
        ClickControl(EC_SPLASH_ALL_SINGLES_BTN);
        ASSERT_TRUE(ShownSoon(EW_SPLASH_SINGLE_PLAYER));
        static const int kPilotScreen[] = {EW_BACK_CHARACTER_SCRN, EW_CHARACTER_LISTBOX_TITLE,
                                           EW_CHARACTER_LISTBOX, -1};
        mt7_uimAction::ChangeScreen(shell, EB_SINGLE_PLAYER, kPilotScreen);
        mt7_ShowCharacterOptions(shell, &pilots.Inventory());
        Settle();
    }
    void TearDown() override
    {
        ShellRunFixture::TearDown();
        // The shell is gone: the game data may go.
    }
    void Type(const char *text)
    {
        EXPECT_TRUE(TypeKeys(EC_CHARACTER_REGISTER_NAME_INPUT, text, text))
            << TextOf(EC_CHARACTER_REGISTER_NAME_INPUT) << " focus " << (ovu_Control::GetKeyboardFocus() == Field());
    }
    mt7_TextField *Field() { return dynamic_cast<mt7_TextField *>(shell->GetControl(EC_CHARACTER_REGISTER_NAME_INPUT)); }
    ovu_ListBox *List() { return dynamic_cast<ovu_ListBox *>(shell->GetControl(EC_CHARACTER_LISTBOX_LB_NAME)); }
    std::vector<std::string> Names()
    {
        std::vector<std::string> out;
        for (long i = 0; List() && i < List()->NumItems(); ++i)
            out.push_back(List()->GetItemByIndex(i)->GetText());
        return out;
    }
    bool Exists(const std::string &name) { return access(pref.File(name).c_str(), F_OK) == 0; }
    void Register(const char *name)
    {
        ClickControl(EC_LOW_NEW_PILOT_BTN);
        ASSERT_TRUE(ShownSoon(EW_CHARACTER_REGISTER));
        Type(name);
        ClickControl(EC_LOW_REGISTER_PILOT_BTN);
    }

    Pref_Session pref;
    Folder_Items items{vesk_getprefpath()};
    // Handed to the shell, which owns them from then on.
    mt7_CharacterConstruction &pilots = *new mt7_CharacterConstruction;
    mt7_GearConstruction &gear = *new mt7_GearConstruction;
};

// Escape while the name is being typed neither opens the escape menu nor
// takes the name away: the player goes on typing.
TEST_F(PilotScreen, EscapeWhileTypingANameKeepsTheName)
{
    ClickControl(EC_LOW_NEW_PILOT_BTN);
    ASSERT_TRUE(ShownSoon(EW_CHARACTER_REGISTER));
    ClickControl(EC_CHARACTER_REGISTER_NAME_INPUT);
    ASSERT_TRUE(PassUntil([&] { return ovu_Control::GetKeyboardFocus() == Field(); }));
    Type("Ada");
    // As the keyboard sends it: the key with its character.
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = SDLK_ESCAPE;
    e.key.keysym.unicode = 27;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
    Wait(5);
    EXPECT_FALSE(shell->IsWindowShown(EW_ESCAPE));
    EXPECT_TRUE(shell->IsWindowShown(EW_CHARACTER_REGISTER));
    EXPECT_EQ(TextOf(EC_CHARACTER_REGISTER_NAME_INPUT), "Ada");
    EXPECT_TRUE(TypeKeys(EC_CHARACTER_REGISTER_NAME_INPUT, "m", "Adam"));
}

TEST_F(PilotScreen, NewPilotIsTypedRegisteredListedSelectedAndDeleted)
{
    ASSERT_TRUE(shell->IsWindowShown(EW_LOW_NEW_PILOT));
    EXPECT_FALSE(shell->IsWindowShown(EW_LOW_DELETE_PILOT));   // nobody to delete yet

    ClickControl(EC_LOW_NEW_PILOT_BTN);
    ASSERT_TRUE(ShownSoon(EW_CHARACTER_REGISTER));
    for (int w : {EW_CHARACTER_REGISTER, EW_LOW_REGISTER_PILOT, EW_CHARACTER_INITCHASSIS_IMAGE,
                  EW_CHARACTER_INITCHASSIS_NOTES, EW_CHARACTER_INITCHASSIS_BTN, EW_BACK_CHARACTER_SCRN})
        EXPECT_TRUE(shell->IsWindowShown(w)) << w;
    EXPECT_FALSE(shell->IsWindowShown(EW_CHARACTER_LISTBOX));
    EXPECT_FALSE(shell->IsWindowShown(EW_LOW_NEW_PILOT));
    EXPECT_STREQ("Strider", dynamic_cast<ovu_TextBase *>(shell->GetControl(EC_CHARACTER_INITCHASSIS_BTN_BTN))->GetText());

    // Register with nothing typed: nothing happens.
    ClickControl(EC_LOW_REGISTER_PILOT_BTN);
    EXPECT_TRUE(shell->IsWindowShown(EW_CHARACTER_REGISTER));
    EXPECT_FALSE(Exists("chinvtry.txt"));

    // The typed name is drawn in the field.
    const tagRECT field = ScreenRect(EC_CHARACTER_REGISTER_NAME_INPUT);
    std::vector<Uint32> empty = Capture(field);
    ClickControl(EC_CHARACTER_REGISTER_NAME_INPUT);   // the button took the keyboard
    ASSERT_TRUE(PassUntil([&] { return ovu_Control::GetKeyboardFocus() == Field(); }));
    Type("Ada");
    EXPECT_TRUE(PassUntil([&] { return Differ(empty, Capture(field)) > 20; }));

    // The first chassis comes from the pop-up list: single-player chassis only.
    ClickControl(EC_CHARACTER_INITCHASSIS_BTN_BTN);
    ASSERT_TRUE(ShownSoon(EW_CHARACTER_INITCHASSIS_POPUPLIST));
    // It opens at its button, above it where the screen has no room below,
    // and stays inside the screen.
    const tagRECT button = ScreenRect(EC_CHARACTER_INITCHASSIS_BTN_BTN);
    const tagRECT popup = WindowRect(EW_CHARACTER_INITCHASSIS_POPUPLIST);
    EXPECT_EQ(popup.left, button.left);
    EXPECT_TRUE(popup.bottom == button.top || popup.top == button.bottom) << popup.top << " " << popup.bottom;
    EXPECT_GE(popup.top, 0);
    EXPECT_LE(popup.bottom, 480);
    EXPECT_LE(popup.right, 640);
    auto *chassis = dynamic_cast<mt7_PopUpList *>(shell->GetControl(EC_CHARACTER_INITCHASSIS_POPUPLIST_PL_CHASSIS));
    ASSERT_NE(chassis, nullptr);
    ASSERT_EQ(3, chassis->NumItems());
    EXPECT_STREQ("Bastion", chassis->GetItemByIndex(2)->GetText());
    chassis->SelectItem(2L);
    EXPECT_TRUE(GoneSoon(EW_CHARACTER_INITCHASSIS_POPUPLIST));
    EXPECT_STREQ("Bastion", dynamic_cast<ovu_TextBase *>(shell->GetControl(EC_CHARACTER_INITCHASSIS_BTN_BTN))->GetText());

    ClickControl(EC_LOW_REGISTER_PILOT_BTN);
    EXPECT_TRUE(ShownSoon(EW_CHARACTER_LISTBOX));
    EXPECT_FALSE(shell->IsWindowShown(EW_CHARACTER_REGISTER));
    EXPECT_TRUE(shell->IsWindowShown(EW_LOW_DELETE_PILOT));
    EXPECT_EQ(std::vector<std::string>{"Ada"}, Names());
    ASSERT_NE(List()->GetSelectedItem(), nullptr);
    EXPECT_STREQ("Ada", List()->GetSelectedItem()->GetText());
    EXPECT_TRUE(Exists("00000000.chr"));
    EXPECT_TRUE(Exists("chinvtry.txt"));

    // What is on disk is a pilot a later start finds, with its chassis.
    {
        mt7_CharacterConstruction later;
        later.m_memMap = &items;
        ASSERT_EQ(mt7_CharacterConstruction::OK, later.LoadCharacterInventory("CHINVTRY"));
        mt7_CharacterConstruction::ERRCODE err;
        mt7_CharacterInfo *ada = later.SelectCharacterInfo(&err, "Ada");
        ASSERT_NE(ada, nullptr);
        EXPECT_STREQ("Bastion", ada->gearChassis.string());
    }

    // A name taken already: the dialog, nothing saved; OK leaves the
    // registration screen as it was. Ada's New Game is no button of the
    // registration screen.
    ASSERT_TRUE(shell->IsWindowShown(EW_LOW_NEW_GAME));
    Register("Ada");
    EXPECT_FALSE(shell->IsWindowShown(EW_LOW_NEW_GAME));
    EXPECT_TRUE(ShownSoon(EW_DLG_CHARACTER_EXISTS));
    ClickControl(EC_DLG_CHARACTER_EXISTS_PANE_OK);
    EXPECT_TRUE(GoneSoon(EW_DLG_CHARACTER_EXISTS));
    EXPECT_TRUE(shell->IsWindowShown(EW_CHARACTER_REGISTER));
    EXPECT_FALSE(Exists("00000001.chr"));
    ClickControl(EC_BACK_CHARACTER_SCRN_BACK);
    EXPECT_TRUE(ShownSoon(EW_CHARACTER_LISTBOX));

    Register("Bo");
    ASSERT_TRUE(ShownSoon(EW_CHARACTER_LISTBOX));
    EXPECT_EQ((std::vector<std::string>{"Ada", "Bo"}), Names());
    EXPECT_TRUE(Exists("00000001.chr"));
    EXPECT_STREQ("Bo", pilots.Current()->name.string());
    ASSERT_TRUE(shell->IsWindowShown(EW_LOW_NEW_GAME));

    // A row whose pilot has no record to read: no game buttons, not the
    // ones of the pilot chosen before.
    unsigned long ghost = 0;
    shell->add_CharacterListBoxItem("Ghost", &ghost);
    List()->SelectItem(2L);
    EXPECT_TRUE(PassUntil([&] { return !shell->IsWindowShown(EW_LOW_NEW_GAME); }));
    EXPECT_STREQ("Bo", pilots.Current()->name.string());
    shell->remove_CharacterListBoxItem("Ghost");
    List()->SelectItem(1L);
    EXPECT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_LOW_NEW_GAME); }));

    // A click on Ada's row makes her the current pilot, and her row the
    // highlighted one.
    const std::vector<ovu_Control *> rows = {List()->GetItemByIndex(0), List()->GetItemByIndex(1)};
    ClickOn(List()->GetItemByIndex(0));
    EXPECT_TRUE(PassUntil([&] { return pilots.Current() && Text(pilots.Current()->name) == "Ada"; }));
    Settle();
    ExpectOnlyChosenHighlighted(rows, 0);
    ClickOn(List()->GetItemByIndex(1));
    EXPECT_TRUE(PassUntil([&] { return List()->GetSelectedItemIndex() == 1; }));
    Settle();
    ExpectOnlyChosenHighlighted(rows, 1);
    ClickOn(List()->GetItemByIndex(0));
    EXPECT_TRUE(PassUntil([&] { return pilots.Current() && Text(pilots.Current()->name) == "Ada"; }));
    ASSERT_NE(pilots.Current(), nullptr);
    EXPECT_STREQ("Ada", pilots.Current()->name.string());

    // Her record pops up at a right click on her row, beside the list.
    pilots.Current()->stats.kills = 7;
    pilots.Current()->stats.accuracy = 12.5f;
    const tagRECT row = ScreenRect(List()->GetItemByIndex(0));
    if (!shell->DoesWindowExist(EW_CHARACTER_STATS)) {
        shell->create_Window(EW_CHARACTER_STATS);
        shell->HideWindow(EW_CHARACTER_STATS);
        Settle();
    }
    const tagRECT panel = WindowRect(EW_CHARACTER_STATS);
    const std::vector<Uint32> before = Capture(panel);
    ClickWith(SDL_BUTTON_RIGHT, row);
    EXPECT_TRUE(ShownSoon(EW_CHARACTER_STATS));
    Settle();   // drawn
    EXPECT_STREQ("7", dynamic_cast<ovu_TextBase *>(shell->GetControl(EC_CHARACTER_STATS_BG_KILLS_VAL))->GetText());
    EXPECT_STREQ("12.50 %", dynamic_cast<ovu_TextBase *>(shell->GetControl(EC_CHARACTER_STATS_BG_ACC_VAL))->GetText());
    EXPECT_GT(Visible(EW_CHARACTER_STATS), 100);
    EXPECT_GT(Differ(before, Capture(panel)), 1000) << "the record is drawn where the player looks";
    shell->HideWindow(EW_CHARACTER_STATS);
    mt7_uimAction::m_current_popup = -1;

    // Delete, answer no, then yes: Ada's record goes, Bo stays.
    ClickControl(EC_LOW_DELETE_PILOT_BTN);
    ASSERT_TRUE(ShownSoon(EW_DLG_DELETE_PILOT));
    ClickControl(EC_DLG_DELETE_PILOT_PANE_NO);
    EXPECT_TRUE(GoneSoon(EW_DLG_DELETE_PILOT));
    EXPECT_TRUE(Exists("00000000.chr"));
    ClickControl(EC_LOW_DELETE_PILOT_BTN);
    ASSERT_TRUE(ShownSoon(EW_DLG_DELETE_PILOT));
    ClickControl(EC_DLG_DELETE_PILOT_PANE_YES);
    EXPECT_TRUE(GoneSoon(EW_DLG_DELETE_PILOT));
    EXPECT_TRUE(shell->IsWindowShown(EW_CHARACTER_LISTBOX));
    EXPECT_TRUE(shell->IsWindowShown(EW_LOW_DELETE_PILOT));
    EXPECT_EQ(std::vector<std::string>{"Bo"}, Names());
    EXPECT_FALSE(Exists("00000000.chr"));
    EXPECT_TRUE(Exists("00000001.chr"));
    // The inventory on disk names only Bo now.
    mt7_CharacterConstruction later;
    later.m_memMap = &items;
    ASSERT_EQ(mt7_CharacterConstruction::OK, later.LoadCharacterInventory("CHINVTRY"));
    EXPECT_EQ(1u, later.Inventory().Nodes().GetCount());
    EXPECT_NE(nullptr, later.Inventory().FindCharacter("Bo"));
}

// Deleting a pilot takes his own row off the list, also when another
// pilot's name is the start of his and her row lies below his.
TEST_F(PilotScreen, DeletingAPilotTakesHisOwnRowEvenWhenAnotherNameBeginsHis)
{
    Register("Adam");
    ASSERT_TRUE(ShownSoon(EW_CHARACTER_LISTBOX));
    Register("Ada");
    ASSERT_TRUE(ShownSoon(EW_CHARACTER_LISTBOX));
    ASSERT_EQ((std::vector<std::string>{"Adam", "Ada"}), Names());
    ClickOn(List()->GetItemByIndex(0));
    ASSERT_TRUE(PassUntil([&] { return pilots.Current() && Text(pilots.Current()->name) == "Adam"; }));

    ClickControl(EC_LOW_DELETE_PILOT_BTN);
    ASSERT_TRUE(ShownSoon(EW_DLG_DELETE_PILOT));
    ClickControl(EC_DLG_DELETE_PILOT_PANE_YES);
    EXPECT_TRUE(GoneSoon(EW_DLG_DELETE_PILOT));
    EXPECT_EQ(std::vector<std::string>{"Ada"}, Names());
    EXPECT_FALSE(Exists("00000000.chr"));
    EXPECT_TRUE(Exists("00000001.chr"));
    // The row left is Ada's, and choosing it chooses her.
    EXPECT_TRUE(PassUntil([&] { return pilots.Current() && Text(pilots.Current()->name) == "Ada"; }));
}

// The restart from any screen (here the pilot screen with its pilot's
// buttons) takes every window down, the buttons the pilot list brought too,
// and puts the main menu up; the restart that may save first forgets its
// order once done.
TEST_F(PilotScreen, RestartTakesThePilotScreenDownWithItsButtons)
{
    Register("Ada");
    ASSERT_TRUE(ShownSoon(EW_CHARACTER_LISTBOX));
    ASSERT_TRUE(shell->IsWindowShown(EW_LOW_NEW_GAME));
    ASSERT_TRUE(shell->IsWindowShown(EW_LOW_DELETE_PILOT));
    EXPECT_EQ(mt7_uimActionRestartEx::SetSaveWhenExecute(0), 0);
    mt7_uimActionRestartEx restart(shell);
    restart.Execute(nullptr, 2, 0);   // not a press: nothing
    EXPECT_TRUE(shell->IsWindowShown(EW_CHARACTER_LISTBOX));
    restart.Execute(nullptr, 3, 0);
    EXPECT_TRUE(ShownSoon(EW_SPLASH_ALL_SINGLES));
    for (int w : {EW_CHARACTER_LISTBOX, EW_LOW_NEW_GAME, EW_LOW_NEW_PILOT, EW_LOW_DELETE_PILOT, EW_SPLASH_SINGLE_PLAYER})
        EXPECT_FALSE(shell->IsWindowShown(w)) << w;
    EXPECT_EQ(mt7_uimActionRestartEx::GetSaveWhenExecute(), 0);
}

TEST_F(PilotScreen, ListsFillFromTheGameData)
{
    pilots.Inventory().AddCharacter("A", "00000001", false);
    pilots.Inventory().AddCharacter("B", "00000002", false);
    pilots.Inventory().AddCharacter("C", "00000003", false);
    EXPECT_EQ(3, shell->fill_CharacterListBoxItems());
    EXPECT_EQ((std::vector<std::string>{"A", "B", "C"}), Names());
    EXPECT_EQ(3, shell->fill_CharacterListBoxItems());
    EXPECT_EQ(6u, Names().size());
    shell->clear_CharacterListBoxItems();
    EXPECT_TRUE(Names().empty());

    // Only multiplayer chassis: nothing to offer a new pilot.
    for (auto *l = gear.gearInventory.m_chassis.GetHead(); l; l = l->next)
        l->element->r = 2;
    shell->destroy_Window(EW_CHARACTER_INITCHASSIS_POPUPLIST);
    shell->create_Window(EW_CHARACTER_INITCHASSIS_POPUPLIST);
    auto *chassis = dynamic_cast<mt7_PopUpList *>(shell->GetControl(EC_CHARACTER_INITCHASSIS_POPUPLIST_PL_CHASSIS));
    ASSERT_NE(chassis, nullptr);
    EXPECT_EQ(0, chassis->NumItems());
    EXPECT_EQ(0, shell->fill_CharacterGearListBoxChassisItems());

    shell->create_Window(EW_PILOT_BIO);
    ASSERT_NE(nullptr, dynamic_cast<ovu_TextBox *>(shell->GetControl(EC_PILOT_BIO_DISPLAY)));
    shell->destroy_Window(EW_PILOT_BIO);
    EXPECT_EQ(nullptr, shell->GetWindow(EW_PILOT_BIO));

    // The statistics texts ride on their background, and are the shell's
    // static texts, which draw a layout's text background.
    shell->create_Window(EW_CHARACTER_STATS);
    EXPECT_EQ(shell->GetControl(EC_CHARACTER_STATS_BG), shell->GetControl(EC_CHARACTER_STATS_BG_SORTIES_VAL)->GetParent());
    for (int c = EC_CHARACTER_STATS_BG_TITLE; c <= EC_CHARACTER_STATS_BG_SORTIES_VAL; ++c)
        EXPECT_NE(dynamic_cast<mt7_StaticText *>(shell->GetControl(c)), nullptr) << g_Control_LDL[c].string();
    shell->destroy_Window(EW_CHARACTER_STATS);
    EXPECT_EQ(nullptr, shell->GetControl(EC_CHARACTER_STATS_BG_SORTIES_VAL));
    EXPECT_EQ(nullptr, shell->GetWindow(EW_CHARACTER_STATS));
}

}  // namespace
