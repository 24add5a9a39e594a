#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "common/core/ovu_control.h"
#include "common/core/ovu_joystick.h"
#include "common/core/ovu_keyboardevent.h"
#include "common/core/ovu_mouseevent.h"
#include "common/widgets/ovu_listbox.h"
#include "common/widgets/ovu_ranger.h"
#include "common/widgets/ovu_switch.h"
#include "shell/actions/mt7_uimaction.h"
#include "shell/actions/mt7_uimactionbindings.h"
#include "shell/data/mt7_bindingsconfig.h"
#include "shell/data/mt7_bindingslistbox.h"
#include "shell/data/mt7_datafile.h"
#include "shell/screens/mt7_shellbase.h"
#include "tests/shell/pref_session.h"
#include "tests/shell/shell_run_fixture.h"
#include "tests/support/test_folders.h"

namespace {

std::string ReadFile(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ShellBindings : public ShellRunFixture {
protected:
    void SetUp() override
    {
        ShellRunFixture::SetUp();
        // The game's own binding files (the defaults, the shipped
        // bindings.def) are found in the data tree.
        setenv("MT7_DATA", MT7_BUILD_DATA_DIR, 1);
        pref.reset(new Pref_Session());
        mt7_uimActionBindingsConfig::ResetEditorState();
        ASSERT_EQ(Open(), SHELL_ERRCODE_SUCCESS);
        mt7_uimActionEntry entry(shell);
        entry.Execute(nullptr, 3, 0);
        Settle();
        shell->EscapeWindow();
        Settle();
        ASSERT_TRUE(shell->IsWindowShown(EW_ESCAPE));
        ClickControl(EC_ESCAPE_BKGND_CONTROL_CONFIG);
        ASSERT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_BINDINGS_CONFIG_WINDOW); }));
        Settle();
    }
    void TearDown() override
    {
        SDL_SetModState(KMOD_NONE);
        ShellRunFixture::TearDown();
        pref.reset();
        unsetenv("MT7_DATA");
    }
    ovu_ListBox *List(int c = EC_BINDINGS_CONFIG_WINDOW_BKGND_BINDINGSLB)
    {
        return dynamic_cast<ovu_ListBox *>(shell->GetControl(c));
    }
    long RowOf(const char *label, int c = EC_BINDINGS_CONFIG_WINDOW_BKGND_BINDINGSLB)
    {
        for (long i = 0; i < List(c)->NumItems(); ++i)
            if (std::string(List(c)->GetItemByIndex(i)->GetText()) == label)
                return i;
        return -1;
    }
    // What the binding list's second column shows for a command.
    std::string Shown(const char *label)
    {
        long row = RowOf(label);
        if (row < 0)
            return "<no row>";
        ovu_Item *item = List()->GetItemByIndex(row);
        auto *second = item->NumChildren() > 0 ? dynamic_cast<ovu_Item *>(item->GetChildByIndex(0)) : nullptr;
        return second ? second->GetText() : "<no second column>";
    }
    bool Hidden(int c) { return shell->GetControl(c)->IsHidden() != 0; }
    long State(int c) { return dynamic_cast<ovu_Switch *>(shell->GetControl(c))->GetState(); }
    // The player picks a row and turns the bind radio on: the next input
    // goes to that command.
    void Arm(const char *label)
    {
        long row = RowOf(label);
        ASSERT_GE(row, 0) << label;
        List()->SelectItem(row);
        Wait(2);
        ClickControl(EC_BINDINGS_CONFIG_WINDOW_BKGND_BIND_SWITCH_BIND);
        ASSERT_TRUE(PassUntil([&] {
            auto *list = dynamic_cast<mt7_bindingsListBox *>(List());
            return list && list->IsPrimed();
        }));
    }
    void Key(SDLKey key)
    {
        PushKey(key, true);
        Wait(3);
        PushKey(key, false);
        Wait(3);
    }
    // Four mouse moves one way, then a press: the capture ends without a
    // binding. The list reports what reaches it; `time` (ms) steps a second
    // per event, so none is taken for a repeat.
    void EndCaptureByMouse(mt7_bindingsListBox *list, uint32_t &time)
    {
        for (int i = 1; i <= 4; ++i) {
            ovu_MouseEvent move{};
            move.x = 100 + 10 * i;
            move.y = 100;
            move.time = time += 1000;
            list->MouseMoveInside(&move);
            EXPECT_TRUE(list->IsPrimed()) << i;
        }
        ovu_MouseEvent press{};
        press.rbutton = 1;
        press.x = 150;
        press.y = 100;
        press.time = time += 1000;
        list->MouseRGrabInside(&press);
        EXPECT_FALSE(list->IsPrimed());
    }
    mt7_BindingsConfig *Config() { return shell->GetBindingsConfig(); }
    std::string ControlOf(const char *command)
    {
        for (long k = 0; k < mt7_BindingsConfig::SLOT_COUNT; ++k)
            if (std::string(mt7_Text(Config()->Slot(k).command)) == command)
                return mt7_Text(Config()->Slot(k).control);
        return "<none>";
    }
    std::string LabelOf(const char *command)
    {
        for (long k = 0; k < mt7_BindingsConfig::SLOT_COUNT; ++k)
            if (std::string(mt7_Text(Config()->Slot(k).command)) == command)
                return mt7_Text(Config()->Slot(k).displayName);
        return "<none>";
    }
    std::unique_ptr<Pref_Session> pref;
};

TEST_F(ShellBindings, EditorCapturesKeysMarksConflictsUndoesAndAcceptWritesTheFile)
{
    ASSERT_GT(List()->NumItems(), 5);
    EXPECT_EQ(State(EC_BINDINGS_CONFIG_WINDOW_BKGND_MOVEMENT), 1);
    EXPECT_TRUE(Hidden(EC_BINDINGS_CONFIG_WINDOW_BKGND_UNDO));
    EXPECT_FALSE(Hidden(EC_BINDINGS_CONFIG_WINDOW_BKGND_ACCEPT));
    SaveScreen("bindings_editor.bmp");
    EXPECT_GT(Drawn(ScreenRect(EC_BINDINGS_CONFIG_WINDOW_BKGND_BINDINGSLB)), 1000);
    const std::string forward = LabelOf("Forward");
    EXPECT_EQ(Shown(forward.c_str()), "W");

    // A free key: bound at once, undo offered.
    Arm(forward.c_str());
    Key(SDLK_7);
    EXPECT_EQ(Shown(forward.c_str()), "7");
    EXPECT_EQ(State(EC_BINDINGS_CONFIG_WINDOW_BKGND_BIND_SWITCH_BIND), 0);
    EXPECT_FALSE(Hidden(EC_BINDINGS_CONFIG_WINDOW_BKGND_UNDO));

    // A key another command uses: both clash; save and accept go.
    Arm(forward.c_str());
    Key(SDLK_s);
    EXPECT_EQ(Shown(forward.c_str()), "S");
    EXPECT_TRUE(Hidden(EC_BINDINGS_CONFIG_WINDOW_BKGND_ACCEPT));
    EXPECT_TRUE(Hidden(EC_BINDINGS_CONFIG_WINDOW_BKGND_SAVE));
    EXPECT_FALSE(Hidden(EC_BINDINGS_CONFIG_WINDOW_BKGND_CONFLICT_ALERT));
    EXPECT_FALSE(Hidden(EC_BINDINGS_CONFIG_WINDOW_BKGND_CLEAR_CONFLICT));
    EXPECT_EQ(std::string(shell->GetControl(EC_BINDINGS_CONFIG_WINDOW_BKGND_CONFLICT_TEXT)->GetText()),
              LabelOf("Backward"));
    // The alert says why the two buttons went, and is drawn.
    const char *alert = shell->GetControl(EC_BINDINGS_CONFIG_WINDOW_BKGND_CONFLICT_ALERT)->GetText();
    EXPECT_NE(std::string(alert ? alert : "").find("conflict"), std::string::npos);
    EXPECT_TRUE(PassUntil([&] { return Drawn(ScreenRect(EC_BINDINGS_CONFIG_WINDOW_BKGND_CONFLICT_ALERT)) > 50; }));
    // Clear conflict keeps this binding and unbinds the other.
    ClickControl(EC_BINDINGS_CONFIG_WINDOW_BKGND_CLEAR_CONFLICT);
    EXPECT_EQ(ControlOf("Backward"), mt7_Text(Config()->m_noControl));
    EXPECT_EQ(ControlOf("Forward"), "S");
    EXPECT_FALSE(Hidden(EC_BINDINGS_CONFIG_WINDOW_BKGND_ACCEPT));
    EXPECT_TRUE(Hidden(EC_BINDINGS_CONFIG_WINDOW_BKGND_CONFLICT_ALERT));

    // Undo takes back the clearing, then the clash's assignment.
    ClickControl(EC_BINDINGS_CONFIG_WINDOW_BKGND_UNDO);
    EXPECT_EQ(ControlOf("Backward"), "S");
    ClickControl(EC_BINDINGS_CONFIG_WINDOW_BKGND_UNDO);
    EXPECT_EQ(ControlOf("Forward"), "7");
    EXPECT_FALSE(Hidden(EC_BINDINGS_CONFIG_WINDOW_BKGND_ACCEPT));

    // Shift held, then X: bound with the shift binding as its link.
    const std::string shift = LabelOf("SHIFT");
    Arm(forward.c_str());
    SDL_SetModState(KMOD_LSHIFT);
    PushKey(SDLK_LSHIFT, true);
    Wait(3);
    Key(SDLK_x);
    SDL_SetModState(KMOD_NONE);
    PushKey(SDLK_LSHIFT, false);
    Wait(3);
    EXPECT_EQ(Shown(forward.c_str()), shift + " + X");
    // As the window system sends a shifted letter, with the character it
    // types ('Y'): the key still binds by its own code.
    Arm(forward.c_str());
    SDL_SetModState(KMOD_LSHIFT);
    PushKey(SDLK_LSHIFT, true);
    Wait(3);
    SDL_Event typed{};
    typed.type = SDL_KEYDOWN;
    typed.key.state = SDL_PRESSED;
    typed.key.keysym.sym = SDLK_y;
    typed.key.keysym.unicode = 'Y';
    SDL_PushEvent(&typed);
    Wait(3);
    typed.type = SDL_KEYUP;
    typed.key.state = SDL_RELEASED;
    typed.key.keysym.unicode = 0;
    SDL_PushEvent(&typed);
    Wait(3);
    SDL_SetModState(KMOD_NONE);
    PushKey(SDLK_LSHIFT, false);
    Wait(3);
    EXPECT_EQ(Shown(forward.c_str()), shift + " + Y");
    // Shift pressed and let go before the key: plain key.
    Arm(forward.c_str());
    Key(SDLK_LSHIFT);
    Key(SDLK_8);
    EXPECT_EQ(Shown(forward.c_str()), "8");

    // The plain key 1 is the game's own: refused with the error dialog.
    Arm(forward.c_str());
    Key(SDLK_1);
    EXPECT_TRUE(shell->IsWindowShown(EW_DLG_BINDINGS_ERROR));
    EXPECT_EQ(ControlOf("Forward"), "8");
    ClickControl(EC_DLG_BINDINGS_ERROR_PANE_OK);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowHidden(EW_DLG_BINDINGS_ERROR); }));

    ClickControl(EC_BINDINGS_CONFIG_WINDOW_BKGND_ACCEPT);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowHidden(EW_BINDINGS_CONFIG_WINDOW); }));
    EXPECT_TRUE(mt7_BindingsUndo().IsEmpty());
    const std::string file = ReadFile(pref->File("bindings.def"));
    EXPECT_NE(file.find("BINDINGS \"Forward\"\tCONTROL \"8\""), std::string::npos) << file;
    // The modifiers keep both their keys.
    EXPECT_NE(file.find("BINDINGS \"SHIFT\"\tCONTROL \"Left Shift\""), std::string::npos) << file;

    // The front end's reader takes it back.
    Config()->ClearAll();
    Config()->FlushUndo();
    ASSERT_EQ(Config()->LoadBindingsConfig("bindings", CATEGORY_BINDINGS_DEF), 0);
    EXPECT_EQ(ControlOf("Forward"), "8");
}

// A modifier pressed and let go before a reserved key leaves the key plain:
// it is refused as the plain key is, and the one held with it still binds.
TEST_F(ShellBindings, AModifierLetGoBeforeAReservedKeyDoesNotCarryItPastTheRefusal)
{
    const std::string forward = LabelOf("Forward");
    const std::string before = ControlOf("Forward");
    Arm(forward.c_str());
    Key(SDLK_LSHIFT);
    Key(SDLK_1);
    EXPECT_TRUE(shell->IsWindowShown(EW_DLG_BINDINGS_ERROR));
    EXPECT_EQ(ControlOf("Forward"), before);
    ClickControl(EC_DLG_BINDINGS_ERROR_PANE_OK);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowHidden(EW_DLG_BINDINGS_ERROR); }));

    Arm(forward.c_str());
    SDL_SetModState(KMOD_LSHIFT);
    PushKey(SDLK_LSHIFT, true);
    Wait(3);
    Key(SDLK_1);
    SDL_SetModState(KMOD_NONE);
    PushKey(SDLK_LSHIFT, false);
    Wait(3);
    EXPECT_FALSE(shell->IsWindowShown(EW_DLG_BINDINGS_ERROR));
    EXPECT_EQ(Shown(forward.c_str()), LabelOf("SHIFT") + " + 1");
}

// The keys dialog is no way round it either: a reserved key picked there is
// refused as the pressed key is.
TEST_F(ShellBindings, AReservedKeyPickedInTheKeysDialogIsRefused)
{
    const std::string forward = LabelOf("Forward");
    const std::string before = ControlOf("Forward");
    List()->SelectItem(RowOf(forward.c_str()));
    Wait(2);
    ClickControl(EC_BINDINGS_CONFIG_WINDOW_BKGND_BINDINGS_KEYS);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_DLG_BINDINGS_KEYS); }));
    const long one = RowOf("1", EC_DLG_BINDINGS_KEYS_PANE_LISTBOX);
    ASSERT_GE(one, 0);
    List(EC_DLG_BINDINGS_KEYS_PANE_LISTBOX)->SelectItem(one);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_DLG_BINDINGS_ERROR); }));
    EXPECT_EQ(ControlOf("Forward"), before);
}

TEST_F(ShellBindings, ClearAllOnPressResetDefaultsClearSelectedAndTheKeysDialog)
{
    const std::string forward = LabelOf("Forward");
    // Clear all works on the press of the button.
    // Each step waits for the mouse thread to take it: a fixed few passes
    // went by before it had on a loaded machine.
    tagRECT r = ScreenRect(EC_BINDINGS_CONFIG_WINDOW_BKGND_CLEAR_ALL);
    PushMouse(SDL_MOUSEMOTION, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    MouseTaken();
    PushMouse(SDL_MOUSEBUTTONDOWN, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    MouseTaken();
    EXPECT_EQ(Shown(forward.c_str()), mt7_Text(Config()->m_noControl));
    EXPECT_FALSE(Hidden(EC_BINDINGS_CONFIG_WINDOW_BKGND_UNDO));
    PushMouse(SDL_MOUSEBUTTONUP, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    MouseTaken();

    ClickControl(EC_BINDINGS_CONFIG_WINDOW_BKGND_RESET_DEFAULT);
    EXPECT_EQ(Shown(forward.c_str()), "W");

    List()->SelectItem(RowOf(forward.c_str()));
    Wait(2);
    ClickControl(EC_BINDINGS_CONFIG_WINDOW_BKGND_CLEAR_SELECTED);
    EXPECT_EQ(Shown(forward.c_str()), mt7_Text(Config()->m_noControl));

    // The keys dialog: picking an entry binds it at once.
    ClickControl(EC_BINDINGS_CONFIG_WINDOW_BKGND_BINDINGS_KEYS);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_DLG_BINDINGS_KEYS); }));
    EXPECT_TRUE(Hidden(EC_DLG_BINDINGS_KEYS_PANE_OK));
    EXPECT_LT(RowOf("Escape", EC_DLG_BINDINGS_KEYS_PANE_LISTBOX), 0);   // kept by the game
    const long g = RowOf("7", EC_DLG_BINDINGS_KEYS_PANE_LISTBOX);
    ASSERT_GE(g, 0);
    EXPECT_GE(RowOf("Mouse Button 1", EC_DLG_BINDINGS_KEYS_PANE_LISTBOX), 0);
    List(EC_DLG_BINDINGS_KEYS_PANE_LISTBOX)->SelectItem(g);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowHidden(EW_DLG_BINDINGS_KEYS); }));
    EXPECT_EQ(ControlOf("Forward"), "7");

    // The vertical reticle takes only a vertical axis from the dialog.
    const std::string reticleY = LabelOf("Target ReticleY");
    ClickControl(EC_BINDINGS_CONFIG_WINDOW_BKGND_TARGETING_HUD);
    ASSERT_TRUE(PassUntil([&] { return RowOf(reticleY.c_str()) >= 0; }));
    EXPECT_EQ(State(EC_BINDINGS_CONFIG_WINDOW_BKGND_MOVEMENT), 0);
    List()->SelectItem(RowOf(reticleY.c_str()));
    Wait(2);
    mt7_uimActionBindingsConfigListBox list(shell);
    list.Execute(List(), 5000, reinterpret_cast<unsigned long>("G"));
    EXPECT_TRUE(shell->IsWindowShown(EW_DLG_BINDINGS_ERROR));
    ClickControl(EC_DLG_BINDINGS_ERROR_PANE_OK);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowHidden(EW_DLG_BINDINGS_ERROR); }));
    list.Execute(List(), 5000, reinterpret_cast<unsigned long>("Mouse Y-Axis"));
    EXPECT_EQ(ControlOf("Target ReticleY"), "Mouse Y-Axis");

    // Main menu leaves without writing; reopening reloads what was stored.
    ClickControl(EC_BINDINGS_CONFIG_WINDOW_BKGND_MAIN_MENU);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowHidden(EW_BINDINGS_CONFIG_WINDOW); }));
    EXPECT_FALSE(std::ifstream(pref->File("bindings.def")).good());
}

TEST_F(ShellBindings, NamedSetsAreSavedOverwrittenAfterAskingAndLoaded)
{
    const std::string forward = LabelOf("Forward");
    Arm(forward.c_str());
    Key(SDLK_7);

    ClickControl(EC_BINDINGS_CONFIG_WINDOW_BKGND_SAVE);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_SAVE_BINDINGS); }));
    // Over the editor, which stays in sight around it.
    EXPECT_TRUE(shell->IsWindowShown(EW_BINDINGS_CONFIG_WINDOW));
    // The name field takes the keys without a click first.
    EXPECT_TRUE(TypeKeys(EC_SAVE_BINDINGS_BKGND_NAME_INPUT, "ab", "ab")) << TextOf(EC_SAVE_BINDINGS_BKGND_NAME_INPUT);
    shell->GetControl(EC_SAVE_BINDINGS_BKGND_NAME_INPUT)->SetText("", static_cast<unsigned long>(-1));
    // An empty name does nothing.
    ClickControl(EC_SAVE_BINDINGS_BKGND_SAVE);
    EXPECT_TRUE(shell->IsWindowShown(EW_SAVE_BINDINGS));
    // A name that would lead out of the player's folder is not saved.
    shell->GetControl(EC_SAVE_BINDINGS_BKGND_NAME_INPUT)->SetText("../out", static_cast<unsigned long>(-1));
    ClickControl(EC_SAVE_BINDINGS_BKGND_SAVE);
    EXPECT_TRUE(shell->IsWindowShown(EW_SAVE_BINDINGS));
    EXPECT_FALSE(std::ifstream(pref->File("../out.dff")).good());
    shell->GetControl(EC_SAVE_BINDINGS_BKGND_NAME_INPUT)->SetText("mine", static_cast<unsigned long>(-1));
    ClickControl(EC_SAVE_BINDINGS_BKGND_SAVE);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowHidden(EW_SAVE_BINDINGS); }));
    EXPECT_TRUE(shell->IsWindowShown(EW_BINDINGS_CONFIG_WINDOW));
    const std::string path = pref->File(mt7_BindingSetDirectory(shell->GetOutput()) + "mine.dff");
    EXPECT_NE(ReadFile(path).find("CONTROL \"7\""), std::string::npos);

    // The same name again: asked first; no keeps the save window.
    Arm(forward.c_str());
    Key(SDLK_9);
    ClickControl(EC_BINDINGS_CONFIG_WINDOW_BKGND_SAVE);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_SAVE_BINDINGS); }));
    ASSERT_EQ(List(EC_SAVE_BINDINGS_BKGND_LISTBOX)->NumItems(), 1);
    EXPECT_STREQ(shell->GetControl(EC_SAVE_BINDINGS_BKGND_NAME_INPUT)->GetText(), "mine");
    ClickControl(EC_SAVE_BINDINGS_BKGND_SAVE);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_DLG_OVERWRITE_BINDINGS); }));
    // The player still sees the editor around the save window and the
    // question, not the menu the editor was opened from.
    Settle();
    EXPECT_GT(Visible(EW_BINDINGS_CONFIG_WINDOW), 1000);
    ClickControl(EC_DLG_OVERWRITE_BINDINGS_PANE_NO);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowHidden(EW_DLG_OVERWRITE_BINDINGS); }));
    EXPECT_TRUE(shell->IsWindowShown(EW_SAVE_BINDINGS));
    EXPECT_NE(ReadFile(path).find("CONTROL \"7\""), std::string::npos);
    ClickControl(EC_SAVE_BINDINGS_BKGND_SAVE);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_DLG_OVERWRITE_BINDINGS); }));
    ClickControl(EC_DLG_OVERWRITE_BINDINGS_PANE_YES);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowHidden(EW_SAVE_BINDINGS); }));
    EXPECT_TRUE(shell->IsWindowShown(EW_BINDINGS_CONFIG_WINDOW));
    EXPECT_NE(ReadFile(path).find("CONTROL \"9\""), std::string::npos);

    // Loading the set brings its bindings back. A set whose extension is
    // not in lower case could not be opened, and is not offered.
    std::ofstream(pref->File(mt7_BindingSetDirectory(shell->GetOutput()) + "OTHER.DFF")) << ReadFile(path);
    Arm(forward.c_str());
    Key(SDLK_0);
    EXPECT_EQ(ControlOf("Forward"), "0");
    ClickControl(EC_BINDINGS_CONFIG_WINDOW_BKGND_LOAD);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_LOAD_WINDOW); }));
    ASSERT_EQ(List(EC_LOAD_WINDOW_BKGND_LISTBOX)->NumItems(), 1);
    Settle();
    SaveScreen("bindings_load.bmp");
    EXPECT_GT(Visible(EW_LOAD_WINDOW), 1000);
    ClickControl(EC_LOAD_WINDOW_BKGND_LOAD);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowHidden(EW_LOAD_WINDOW); }));
    EXPECT_EQ(ControlOf("Forward"), "9");
    EXPECT_EQ(Shown(forward.c_str()), "9");
    EXPECT_FALSE(mt7_BindingsUndo().IsEmpty());   // a load keeps the undo list
}

TEST_F(ShellBindings, MouseAndJoystickCapturesAndTheMarkOfAClashInAnotherCategory)
{
    const std::string forward = LabelOf("Forward");
    auto *list = dynamic_cast<mt7_bindingsListBox *>(List());

    // Mouse moves re-arm the capture, counted per direction; after four of
    // one kind the next mouse input ends it without a binding.
    Arm(forward.c_str());
    uint32_t time = GetTickCount() + 1000;
    EndCaptureByMouse(list, time);
    EXPECT_EQ(ControlOf("Forward"), "W");
    EXPECT_EQ(State(EC_BINDINGS_CONFIG_WINDOW_BKGND_BIND_SWITCH_BIND), 1);   // left as it was
    // Armed again, the right button binds (buttons counted from 1, as the
    // player counts them); it clashes with a targeting command, whose
    // category switch shows the mark.
    Arm(forward.c_str());
    ovu_MouseEvent press{};
    press.rbutton = 1;
    press.x = 150;
    press.y = 100;
    press.time = GetTickCount() + 100000;
    list->MouseRGrabInside(&press);
    EXPECT_EQ(ControlOf("Forward"), "Mouse Button 2");
    EXPECT_EQ(State(EC_BINDINGS_CONFIG_WINDOW_BKGND_TARGETING_HUD), 2);
    EXPECT_EQ(State(EC_BINDINGS_CONFIG_WINDOW_BKGND_MOVEMENT), 1);
    EXPECT_TRUE(Hidden(EC_BINDINGS_CONFIG_WINDOW_BKGND_ACCEPT));
    Settle();
    SaveScreen("bindings_conflict.bmp");
    EXPECT_GT(Drawn(ScreenRect(EC_BINDINGS_CONFIG_WINDOW_BKGND_CONFLICT_TEXT)), 20);
    ClickControl(EC_BINDINGS_CONFIG_WINDOW_BKGND_UNDO);
    EXPECT_EQ(ControlOf("Forward"), "W");
    EXPECT_EQ(State(EC_BINDINGS_CONFIG_WINDOW_BKGND_TARGETING_HUD), 0);
    EXPECT_FALSE(Hidden(EC_BINDINGS_CONFIG_WINDOW_BKGND_ACCEPT));

    // Joystick input: no device in CI, so the event is handed to the list
    // as its poll would.
    ovu_JoystickEvent joystick{};
    joystick.joystick = 1;
    joystick.control = OVU_JOYSTICK_CONTROL_BUTTON0;
    std::strcpy(joystick.name, "Button 0");
    joystick.changed = 1;
    joystick.time = GetTickCount() + 200000;
    Arm(forward.c_str());
    list->JoystickCallback(&joystick);
    EXPECT_EQ(ControlOf("Forward"), "Joystick1 Button 0");
    // An axis for a command that takes none is ignored and the capture stays.
    const std::string jump = LabelOf("Jump");
    Arm(jump.c_str());
    joystick.control = 0;
    joystick.time += 1000;
    std::strcpy(joystick.name, "X-Axis");
    list->JoystickCallback(&joystick);
    EXPECT_TRUE(list->IsPrimed());
    EXPECT_EQ(ControlOf("Jump"), "Space");
    // Still armed, the list would take the click on the category switch
    // below for a binding (or not, as the real click's time falls against
    // the events' made-up times): the player ends the capture first.
    time = joystick.time;
    EndCaptureByMouse(list, time);
    EXPECT_EQ(ControlOf("Jump"), "Space");

    // The reticle takes no hat.
    ClickControl(EC_BINDINGS_CONFIG_WINDOW_BKGND_TARGETING_HUD);
    const std::string reticleY = LabelOf("Target ReticleY");
    ASSERT_TRUE(PassUntil([&] { return RowOf(reticleY.c_str()) >= 0; }));
    Arm(reticleY.c_str());
    joystick.control = OVU_JOYSTICK_CONTROL_HAT_UP;
    joystick.time += 1000;
    list->JoystickCallback(&joystick);
    EXPECT_TRUE(shell->IsWindowShown(EW_DLG_BINDINGS_ERROR));
    EXPECT_EQ(ControlOf("Target ReticleY"), "Mouse Y-Axis");
    ClickControl(EC_DLG_BINDINGS_ERROR_PANE_OK);
    ASSERT_TRUE(PassUntil([&] { return !shell->IsWindowShown(EW_DLG_BINDINGS_ERROR); }));

    // Keys are told apart by their whole code: F7 (0x120) after the space
    // bar (0x20) is another key, at once; F7 again within the time-out is
    // a repeat, and the capture waits on.
    ClickControl(EC_BINDINGS_CONFIG_WINDOW_BKGND_MOVEMENT);
    ASSERT_TRUE(PassUntil([&] { return RowOf(forward.c_str()) >= 0; }));
    Arm(forward.c_str());
    ovu_KeyboardEvent key{SDLK_SPACE, 1, joystick.time + 1000, 0, {}};
    list->KeyboardCallback(&key);
    ASSERT_FALSE(list->IsPrimed());
    EXPECT_EQ(ControlOf("Forward"), "Space");
    Arm(forward.c_str());
    key.key = SDLK_F7;
    key.time += 100;
    list->KeyboardCallback(&key);
    EXPECT_FALSE(list->IsPrimed());
    EXPECT_EQ(ControlOf("Forward"), "F7");
    Arm(forward.c_str());
    key.time += 100;
    list->KeyboardCallback(&key);
    EXPECT_TRUE(list->IsPrimed());
    time = key.time;
    EndCaptureByMouse(list, time);
}

TEST_F(ShellBindings, InvertMouseYAndSensitivityAreStoredAndShownOnReopening)
{
    ClickControl(EC_BINDINGS_CONFIG_WINDOW_BKGND_TARGETING_HUD);
    const std::string reticleY = LabelOf("Target ReticleY");
    ASSERT_TRUE(PassUntil([&] { return RowOf(reticleY.c_str()) >= 0; }));
    List()->SelectItem(RowOf(reticleY.c_str()));
    Wait(2);
    EXPECT_FALSE(Hidden(EC_BINDINGS_CONFIG_WINDOW_BKGND_SENSITIVITY_RANGER));
    EXPECT_STREQ(shell->GetControl(EC_BINDINGS_CONFIG_WINDOW_BKGND_SENSITIVITY_VALUE)->GetText(), "50");

    // The player moves the ranger: the binding takes the value.
    auto *ranger = dynamic_cast<ovu_Ranger *>(shell->GetControl(EC_BINDINGS_CONFIG_WINDOW_BKGND_SENSITIVITY_RANGER));
    ranger->SetValue(80, ranger->GetValueY());
    mt7_uimActionBindingsConfigSensitivity sensitivity(shell);
    sensitivity.Execute(ranger, 1, 0);
    EXPECT_STREQ(shell->GetControl(EC_BINDINGS_CONFIG_WINDOW_BKGND_SENSITIVITY_VALUE)->GetText(), "80");

    ClickControl(EC_BINDINGS_CONFIG_WINDOW_BKGND_INVERT_MOUSE_Y);
    EXPECT_EQ(State(EC_BINDINGS_CONFIG_WINDOW_BKGND_INVERT_MOUSE_Y), 1);
    EXPECT_EQ(State(EC_BINDINGS_CONFIG_WINDOW_BKGND_INVERT_SWITCH_INVERT), 1);
    ClickControl(EC_BINDINGS_CONFIG_WINDOW_BKGND_ACCEPT);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowHidden(EW_BINDINGS_CONFIG_WINDOW); }));
    const std::string file = ReadFile(pref->File("bindings.def"));
    EXPECT_NE(file.find("\"Target ReticleY\"\tCONTROL \"Mouse Y-Axis\"\tINVERTED\tSENSITIVITY 0.8"), std::string::npos)
        << file;

    // Reopened, the radio shows the stored setting; clicking it again
    // un-inverts.
    // Back on the escape menu.
    ASSERT_TRUE(shell->IsWindowShown(EW_ESCAPE));
    ClickControl(EC_ESCAPE_BKGND_CONTROL_CONFIG);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_BINDINGS_CONFIG_WINDOW); }));
    EXPECT_EQ(State(EC_BINDINGS_CONFIG_WINDOW_BKGND_INVERT_MOUSE_Y), 1);
    ClickControl(EC_BINDINGS_CONFIG_WINDOW_BKGND_INVERT_MOUSE_Y);
    EXPECT_EQ(State(EC_BINDINGS_CONFIG_WINDOW_BKGND_INVERT_MOUSE_Y), 0);
    BindingsConfigNode node;
    node.command = "Target ReticleY";
    ASSERT_EQ(Config()->FindBind(&node, FIND_COMMAND), 0);
    EXPECT_EQ(node.invert, 0x10);
}

TEST_F(ShellBindings, AJoystickTheFileNamesButThatIsNotConnectedIsOfferedForUnbinding)
{
    ClickControl(EC_BINDINGS_CONFIG_WINDOW_BKGND_MAIN_MENU);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowHidden(EW_BINDINGS_CONFIG_WINDOW); }));
    std::string text = ReadFile(std::string(MT7_BUILD_DATA_DIR) + "/bindings.def");
    const std::string forward = "\"Forward\"\tCONTROL \"W\"";
    ASSERT_NE(text.find(forward), std::string::npos);
    text.replace(text.find(forward), forward.size(), "\"Forward\"\tCONTROL \"Joystick0 Button 3\"");
    text = "[CUSTOM]\nJoystick0 = Ghost Pad\n\n" + text;
    FILE *f = fopen(pref->File("bindings.def").c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs(text.c_str(), f);
    fclose(f);

    // Back on the escape menu.
    ASSERT_TRUE(shell->IsWindowShown(EW_ESCAPE));
    ClickControl(EC_ESCAPE_BKGND_CONTROL_CONFIG);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_DLG_BINDINGS_RESET); }));
    EXPECT_EQ(ControlOf("Forward").compare(0, 9, "Joystick1"), 0) << ControlOf("Forward");
    ClickControl(EC_DLG_BINDINGS_RESET_PANE_OK);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowHidden(EW_DLG_BINDINGS_RESET); }));
    EXPECT_EQ(ControlOf("Forward"), mt7_Text(Config()->m_noControl));
    EXPECT_EQ(Shown(LabelOf("Forward").c_str()), mt7_Text(Config()->m_noControl));
}

// A pad the binding code sees although the machine has none: the front end
// then counts its buttons from 1 on screen, as the player does.
mt7_BindingDevices One_Test_Pad()
{
    mt7_BindingDevices devices;
    devices.joystickOpened = true;
    devices.deviceNames.push_back("Test Pad");
    devices.hatNames.push_back("");
    return devices;
}

class ShellBindingsWithPad : public ShellBindings {
protected:
    void SetUp() override
    {
        saved = mt7_QueryBindingDevices;
        mt7_QueryBindingDevices = One_Test_Pad;
        ShellBindings::SetUp();
    }
    void TearDown() override
    {
        ShellBindings::TearDown();
        mt7_QueryBindingDevices = saved;
    }
    mt7_BindingDevices (*saved)() = nullptr;
};

// One control has one name whether the file brought it or the player pressed
// it: files count buttons from 0 as the simulation names its controls (left
// "Mouse Button 0", right "Mouse Button 1"), the screen from 1.
TEST_F(ShellBindingsWithPad, ButtonsLoadedAndCapturedShareOneNameAndOneNumber)
{
    ClickControl(EC_BINDINGS_CONFIG_WINDOW_BKGND_MAIN_MENU);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowHidden(EW_BINDINGS_CONFIG_WINDOW); }));
    // The shipped set with the left button and the space bar freed: the
    // right button fires, the pad's third button jumps.
    std::string text = ReadFile(std::string(MT7_BUILD_DATA_DIR) + "/bindings.def");
    const struct {
        const char *from, *to;
    } edits[] = {
        {"\"Weapon Fire\"\tCONTROL \"Mouse Button 0\"", "\"Weapon Fire\"\tCONTROL \"Mouse Button 1\""},
        {"\"Weapon Cycle\"\tCONTROL \"Mouse Button 1\"", "\"Weapon Cycle\"\tCONTROL \"Insert\""},
        {"\"Jump\"\tCONTROL \"Space\"", "\"Jump\"\tCONTROL \"Joystick0 Button 2\""},
    };
    for (const auto &edit : edits) {
        ASSERT_NE(text.find(edit.from), std::string::npos) << edit.from;
        text.replace(text.find(edit.from), strlen(edit.from), edit.to);
    }
    text = "[CUSTOM]\nJoystick0 = Test Pad\n\n" + text;
    FILE *f = fopen(pref->File("bindings.def").c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs(text.c_str(), f);
    fclose(f);

    ASSERT_TRUE(shell->IsWindowShown(EW_ESCAPE));
    ClickControl(EC_ESCAPE_BKGND_CONTROL_CONFIG);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_BINDINGS_CONFIG_WINDOW); }));
    EXPECT_TRUE(shell->IsWindowHidden(EW_DLG_BINDINGS_RESET));   // the pad is there
    Settle();
    const std::string forward = LabelOf("Forward"), backward = LabelOf("Backward"), jump = LabelOf("Jump");
    const std::string fire = LabelOf("Weapon Fire");
    EXPECT_EQ(Shown(jump.c_str()), "Joystick1 Button 3");

    // The list shows the right button as the player counts it.
    ClickControl(EC_BINDINGS_CONFIG_WINDOW_BKGND_TARGETING_HUD);
    ASSERT_TRUE(PassUntil([&] { return RowOf(fire.c_str()) >= 0; }));
    EXPECT_EQ(Shown(fire.c_str()), "Mouse Button 2");
    ClickControl(EC_BINDINGS_CONFIG_WINDOW_BKGND_MOVEMENT);
    ASSERT_TRUE(PassUntil([&] { return RowOf(forward.c_str()) >= 0; }));

    // A left click on the list binds the left button: nothing else has it.
    const tagRECT list = ScreenRect(EC_BINDINGS_CONFIG_WINDOW_BKGND_BINDINGSLB);
    Arm(forward.c_str());
    ClickWith(SDL_BUTTON_LEFT, list);
    ASSERT_TRUE(PassUntil([&] { return ControlOf("Forward") != "W"; }));
    EXPECT_EQ(ControlOf("Forward"), "Mouse Button 1");
    EXPECT_TRUE(Hidden(EC_BINDINGS_CONFIG_WINDOW_BKGND_CONFLICT_ALERT));
    EXPECT_EQ(State(EC_BINDINGS_CONFIG_WINDOW_BKGND_TARGETING_HUD), 0);

    // The right button is the one firing: a clash, marked on its category.
    // The list passes no mouse input within its time-out of the left
    // button's: the player's second click comes once it takes the mouse.
    Arm(backward.c_str());
    auto *box = dynamic_cast<mt7_bindingsListBox *>(List());
    ASSERT_TRUE(PassUntil([&] { return box->TakesMouseAt(GetTickCount()); }));
    ClickWith(SDL_BUTTON_RIGHT, list);
    ASSERT_TRUE(PassUntil([&] { return ControlOf("Backward") != "S"; }));
    EXPECT_EQ(ControlOf("Backward"), "Mouse Button 2");
    EXPECT_FALSE(Hidden(EC_BINDINGS_CONFIG_WINDOW_BKGND_CONFLICT_ALERT));
    EXPECT_EQ(std::string(shell->GetControl(EC_BINDINGS_CONFIG_WINDOW_BKGND_CONFLICT_TEXT)->GetText()), fire);
    EXPECT_EQ(State(EC_BINDINGS_CONFIG_WINDOW_BKGND_TARGETING_HUD), 2);
    ClickControl(EC_BINDINGS_CONFIG_WINDOW_BKGND_UNDO);
    EXPECT_EQ(ControlOf("Backward"), "S");

    // The middle button and the wheel turned either way bind too, under the
    // names the simulation gives them (its third, fourth and fifth button).
    const struct {
        Uint8 button;
        const char *shown;
    } others[] = {{SDL_BUTTON_MIDDLE, "Mouse Button 3"}, {SDL_BUTTON_WHEELUP, "Mouse Button 4"},
                  {SDL_BUTTON_WHEELDOWN, "Mouse Button 5"}};
    for (const auto &other : others) {
        Arm(backward.c_str());
        ASSERT_TRUE(PassUntil([&] { return box->TakesMouseAt(GetTickCount()); }));
        ClickWith(other.button, list);
        ASSERT_TRUE(PassUntil([&] { return ControlOf("Backward") != "S"; })) << other.shown;
        EXPECT_EQ(ControlOf("Backward"), other.shown);
        ClickControl(EC_BINDINGS_CONFIG_WINDOW_BKGND_UNDO);
        EXPECT_EQ(ControlOf("Backward"), "S");
    }

    // The pad, handed to the list as its poll would: the first button is
    // free, the third is the jump's.
    ovu_JoystickEvent pad{};
    pad.joystick = 1;
    pad.changed = 1;
    pad.time = GetTickCount() + 100000;
    const std::string sideStep = LabelOf("Side Step Left");
    Arm(sideStep.c_str());
    pad.control = OVU_JOYSTICK_CONTROL_BUTTON0;
    std::strcpy(pad.name, "Button 0");
    box->JoystickCallback(&pad);
    EXPECT_EQ(ControlOf("Side Step Left"), "Joystick1 Button 1");
    EXPECT_TRUE(Hidden(EC_BINDINGS_CONFIG_WINDOW_BKGND_CONFLICT_ALERT));
    const std::string throttle = LabelOf("Full Stop");
    Arm(throttle.c_str());
    pad.control = OVU_JOYSTICK_CONTROL_BUTTON0 + 2;
    pad.time += 1000;
    std::strcpy(pad.name, "Button 2");
    box->JoystickCallback(&pad);
    EXPECT_EQ(ControlOf("Full Stop"), "Joystick1 Button 3");
    EXPECT_FALSE(Hidden(EC_BINDINGS_CONFIG_WINDOW_BKGND_CONFLICT_ALERT));
    EXPECT_EQ(std::string(shell->GetControl(EC_BINDINGS_CONFIG_WINDOW_BKGND_CONFLICT_TEXT)->GetText()), jump);
    ClickControl(EC_BINDINGS_CONFIG_WINDOW_BKGND_UNDO);
    EXPECT_EQ(ControlOf("Full Stop"), "X");
    // The hat pushed right is shown as right, and written where the
    // simulation reads the right direction (the second of the pad's hat
    // sections, after up).
    const std::string wheels = LabelOf("Wheels");
    Arm(wheels.c_str());
    pad.control = OVU_JOYSTICK_CONTROL_HAT_RIGHT;
    pad.time += 1000;
    std::strcpy(pad.name, "POV 0");
    box->JoystickCallback(&pad);
    EXPECT_EQ(ControlOf("Wheels"), "Joystick1 Right");

    // A set of the player's that binds only the fourth mouse button: the rest
    // keep the names they are shown with.
    const std::string dir = mt7_BindingSetDirectory(shell->GetOutput());
    if (!dir.empty())
        mkdir(pref->File(dir).c_str(), 0755);
    f = fopen(pref->File(dir + "fourth.dff").c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs("MOVEMENT {\n\tBINDINGS \"Full Stop\"\tCONTROL \"Mouse Button 3\"\n}\n", f);
    fclose(f);
    ClickControl(EC_BINDINGS_CONFIG_WINDOW_BKGND_LOAD);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_LOAD_WINDOW); }));
    ClickControl(EC_LOAD_WINDOW_BKGND_LOAD);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowHidden(EW_LOAD_WINDOW); }));
    EXPECT_EQ(ControlOf("Full Stop"), "Mouse Button 4");
    const struct {
        const char *command, *control;
    } kept[] = {{"Forward", "Mouse Button 1"},
                {"Weapon Fire", "Mouse Button 2"},
                {"Side Step Left", "Joystick1 Button 1"},
                {"Jump", "Joystick1 Button 3"}};
    for (const auto &k : kept)
        EXPECT_EQ(ControlOf(k.command), k.control) << k.command;
    Settle();
    EXPECT_EQ(Shown(forward.c_str()), "Mouse Button 1");

    // Accepted, the file names each control as the simulation does.
    ClickControl(EC_BINDINGS_CONFIG_WINDOW_BKGND_ACCEPT);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowHidden(EW_BINDINGS_CONFIG_WINDOW); }));
    const std::string file = ReadFile(pref->File("bindings.def"));
    for (const char *line :
         {"\"Forward\"\tCONTROL \"Mouse Button 0\"", "\"Weapon Fire\"\tCONTROL \"Mouse Button 1\"",
          "\"Full Stop\"\tCONTROL \"Mouse Button 3\"", "\"Side Step Left\"\tCONTROL \"Joystick0 Button 0\"",
          "\"Jump\"\tCONTROL \"Joystick0 Button 2\""})
        EXPECT_NE(file.find(line), std::string::npos) << line << "\n" << file;
    // The hat sections in the order the simulation hands out directions.
    size_t at = 0;
    for (const char *binding : {"POV_UP", "Wheels", "POV_DOWN", "POV_LEFT"}) {
        at = file.find(std::string("\tBINDINGS \"") + binding + "\"\tCONTROL \"JOYSTICK0 POV 0\"", at);
        EXPECT_NE(at, std::string::npos) << binding << "\n" << file;
    }
    EXPECT_EQ(file.find("POV_RIGHT"), std::string::npos) << file;

    // Read back, every control has the name it was captured with.
    ASSERT_EQ(Config()->LoadBindingsConfig("bindings", CATEGORY_BINDINGS_DEF), 0);
    for (const auto &k : kept)
        EXPECT_EQ(ControlOf(k.command), k.control) << k.command;
    EXPECT_EQ(ControlOf("Wheels"), "Joystick1 Right");
}

TEST(BindingsSelectState, AStateStaysOnOnlyWhenNoOtherIsChosen)
{
    const struct {
        long a, b, c, stays;
    } cases[] = {{0, 0, 0, 1}, {2, 0, 0, 1}, {0, 0, 2, 1}, {1, 0, 0, 0}, {2, 2, 0, 0}, {2, 1, 0, 0}};
    for (const auto &k : cases)
        EXPECT_EQ(SetSelectState(k.a, k.b, k.c), k.stays) << k.a << k.b << k.c;
}

}   // namespace
