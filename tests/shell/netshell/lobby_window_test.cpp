/*
 * Checks the lobby's base window and its message boxes, first alone and then inside a running
 * lobby shell. The fixture adds small blocks of its own to the shared layout; window tests build
 * from one block and look at the window's own surface, flags or control table. The message box
 * tests call StartLobby first, since a box shows on the shell's current screen, and then answer it
 * with mouse or key events. An Answer action records the result and takes the box down, and
 * HandleActions afterwards carries out what was queued.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/core/ovu_dirtylist.h"
#include "common/core/ovu_screen.h"
#include "ldl/ldl.h"
#include "ldl/ovu_ldl.h"
#include "shell/netshell/lobby_window.h"
#include "shell/netshell/netshell.h"
#include "shell/screens/mt7_multicolorbutton.h"
#include "tests/common/test_images.h"
#include "tests/shell/pref_session.h"
#include "tests/shell/widget_fixture.h"
#include "tests/support/lobby_layout.h"

namespace {

// A message box's answer: which button's action ran with a release.
struct Answer : public ovu_Action {
    // Keeps pointers to the test's own variables, which have to outlive the action. Since it holds
    // the address of the box pointer, one action serves whichever box that variable holds at the
    // time.
    Answer(int *answer, int value, DialogBoxWindow **dialog) : m_answer(answer), m_value(value), m_dialog(dialog) {}
    void Execute(ovu_Control *, unsigned long action, unsigned long) override
    {
        // A button reports other actions as well, and reacting to those would close the box before
        // the release.
        if (action != DialogBoxWindow::kButtonReleased)
            return;
        *m_answer = m_value;
        // The box goes down before the pointer is cleared, as the call still needs it; the null
        // afterwards tells the test that the box is gone.
        DialogBoxWindow::PopDown(*m_dialog, nullptr);
        *m_dialog = nullptr;
    }
    int *m_answer;
    int m_value;
    DialogBoxWindow **m_dialog;
};

// The shell exists only in tests that call StartLobby; in the others lobby stays null, and the
// delete in TearDown does nothing.
class LobbyWindowTest : public ShellWidgetFixture {
protected:
    // The lobby reads and writes its saved lists here.
    Pref_Session fixturePrefs;
    void SetUp() override
    {
        // Left half red, right half blue: tiling and stretching part at x 12.
        std::vector<std::vector<test_images::Rgb>> rows(4, std::vector<test_images::Rgb>(8));
        for (auto &row : rows)
            for (int x = 0; x < 8; ++x)
                row[x] = x < 4 ? test_images::Rgb{255, 0, 0} : test_images::Rgb{0, 0, 255};
        std::string tile = dir.write("halves.bmp", test_images::Bmp24(8, 4, rows));
        // The blocks after the shared ones each vary one thing: no tile, a tile, a stretched tile,
        // a tile file that does not exist, the retired flag, and dialogs with complete, broken or
        // no button numbering.
        std::string layout = std::string(kLobbyBlocks) +
            "plain {\n" LOBBY_AT(0, 0, 32, 16) "}\n"
            "tiled {\n" LOBBY_AT(0, 0, 32, 16) " string tile \"" + tile + "\"\n}\n"
            "stretched {\n" LOBBY_AT(0, 0, 32, 16) " string tile \"" + tile + "\"\n bool stretch TRUE\n}\n"
            "badtile {\n" LOBBY_AT(0, 0, 32, 16) " string tile \"missing.bmp\"\n}\n"
            "old {\n" LOBBY_AT(0, 0, 32, 16) " bool retired TRUE\n}\n"
            "msgbox {\n" LOBBY_AT(200, 150, 200, 100)
            " titlestatictext {\n" LOBBY_AT(10, 10, 180, 20) LOBBY_FONT " string text \"Leave?\"\n }\n"
            " button0 {\n" LOBBY_AT(10, 60, 80, 30) LOBBY_FONT " string text \"OK\"\n" LOBBY_COLOR " }\n"
            " button1 {\n" LOBBY_AT(110, 60, 80, 30) LOBBY_FONT " string text \"Cancel\"\n" LOBBY_COLOR " }\n"
            "}\n"
            "gapbox {\n" LOBBY_AT(0, 0, 100, 100)
            " descriptionstatictext {\n" LOBBY_AT(0, 0, 50, 20) LOBBY_FONT "}\n"
            " progressbar {\n" LOBBY_AT(0, 30, 50, 10) "}\n"
            " button0 {\n" LOBBY_AT(0, 50, 40, 20) LOBBY_FONT LOBBY_COLOR " }\n"
            " button2 {\n" LOBBY_AT(50, 50, 40, 20) LOBBY_FONT LOBBY_COLOR " }\n"
            "}\n"
            "bare {\n" LOBBY_AT(0, 0, 100, 100) "}\n";
        StartWidgets(layout);
    }
    void TearDown() override
    {
        // The shell goes while the UI it was built on still exists, and the global is cleared so
        // that the next test does not start with a pointer to a deleted shell.
        delete lobby;
        g_netshell = nullptr;
        ShellWidgetFixture::TearDown();
    }
    // The lobby shell on its first screen, where message boxes show.
    void StartLobby()
    {
        // The constructor sets g_netshell itself, which the second check below confirms.
        OVU_ERRCODE err = -99;
        lobby = new NetShell(&err);
        ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
        ASSERT_EQ(g_netshell, lobby);
        ASSERT_EQ(lobby->GotoScreen(0), OVU_ERRCODE_SUCCESS);
    }
    // The window drawn alone into its own surface.
    static ovu_Surface *Drawn(ns_Window &w)
    {
        // DrawThis paints into the window's surface, so that has to exist first. The result
        // belongs to the window and is good only as long as the window lives.
        w.MakeSureSurfaceIsValid();
        w.DrawThis(nullptr, 0, 0, nullptr);
        return w.TheSurface();
    }
    void ScreenMouse(int x, int y, bool left)
    {
        ovu_MouseEvent e{};
        e.x = x;
        e.y = y;
        e.lbutton = left;
        // The clock moves on by 300 with each event, so no two events carry the same time.
        e.time = clock += 300;
        ui->HandleMouseEvents(1, &e);
    }
    void ScreenClick(int x, int y)
    {
        // First the pointer arrives with the button up, then come the press and the release; the
        // release is what Answer waits for.
        ScreenMouse(x, y, false);
        ScreenMouse(x, y, true);
        ScreenMouse(x, y, false);
    }
    // The lookup is by id, so the pointers are compared too: another window under the same id does
    // not count.
    bool OnRoot(ovu_Window *w) { return w && ui->GetChild(w->Id()) == w; }

    NetShell *lobby = nullptr;
};

TEST_F(LobbyWindowTest, BackgroundsByLayout)
{
    // Pixels are compared with red in the low byte, so the bitmap's {255, 0, 0} reads as 0x0000FF.
    // Grey is the ground a window shows without a tile, or with one that fails to load.
    const unsigned int kGrey = 0x7F7F7F, kRedPixel = 0x0000FF, kBluePixel = 0xFF0000;
    struct Case {
        const char *block;
        unsigned int atZero, atTwelve, atEnd;
    };
    const Case cases[] = {
        {"plain", kGrey, kGrey, kGrey},
        {"tiled", kRedPixel, kBluePixel, kBluePixel},       // x 12 is x 4 of the second copy
        {"stretched", kRedPixel, kRedPixel, kBluePixel},    // x 12 of 32 is x 3 of 8
        {"badtile", kGrey, kGrey, kGrey},
    };
    for (const Case &c : cases) {
        OVU_ERRCODE err = -99;
        ns_Window w(&err, 100, Name(c.block), 16, ns_Window::kLobbyWindowType);
        ASSERT_EQ(err, OVU_ERRCODE_SUCCESS) << c.block;
        ovu_Surface *s = Drawn(w);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(IsColorOn(s, 0, 0, c.atZero)) << c.block;
        EXPECT_TRUE(IsColorOn(s, 12, 2, c.atTwelve)) << c.block;
        // At x 28 the tiled window is at 28 - 24 = 4 of its fourth copy and the stretched one at
        // 28 / 4 = 7 of the bitmap, so both are blue.
        EXPECT_TRUE(IsColorOn(s, 28, 15, c.atEnd)) << c.block;
    }
}

TEST_F(LobbyWindowTest, HiddenWindowDrawsNothing)
{
    OVU_ERRCODE err = -99;
    ns_Window w(&err, 100, Name("tiled"), 16, ns_Window::kLobbyWindowType);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    w.MakeSureSurfaceIsValid();
    w.Hide();
    // Emptied after Hide, so the dirty check below speaks for DrawThis alone and not for the steps
    // before it.
    w.GetDirtyList()->Flush();
    EXPECT_EQ(w.DrawThis(nullptr, 0, 0, nullptr), OVU_ERRCODE_SUCCESS);
    EXPECT_FALSE(w.IsDirty());
}

TEST_F(LobbyWindowTest, BadBlocksAndTheControlTable)
{
    OVU_ERRCODE err = -99;
    // UI objects are built on the UI heap, which hands out zeroed memory.
    std::unique_ptr<ns_Window> missing(
        new ns_Window(&err, 101, Name("nosuchblock"), 16, ns_Window::kLobbyWindowType));
    EXPECT_NE(err, OVU_ERRCODE_SUCCESS);
    ns_Window w(&err, 102, Name("plain"), 16, ns_Window::kLobbyWindowType);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(w.FindControl(0), nullptr);
    // An unknown block is refused on a finished window as well, with its own code.
    EXPECT_EQ(w.InitCommonLdl(Name("nosuchblock")), OVU_ERRCODE_REFUSED);
}

TEST_F(LobbyWindowTest, RetiredFlagIsKeptInTheLayoutBlock)
{
    OVU_ERRCODE err = -99;
    ns_Window old(&err, 103, Name("old"), 16, ns_Window::kLobbyWindowType);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    EXPECT_TRUE(old.IsRetired());
    ns_Window w(&err, 104, Name("plain"), 16, ns_Window::kLobbyWindowType);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    EXPECT_FALSE(w.IsRetired());
    // SetRetired returns the flag as it was before: 0 on this call and 1 on the one below.
    EXPECT_EQ(w.SetRetired(1), 0);
    // The layout text of this block has no retired line, so the value found here was put there by
    // SetRetired.
    EXPECT_TRUE(ovu_Ldl::GetLdl()->FindDataBlock("plain", nullptr)->GetBool("retired"));
    EXPECT_EQ(w.SetRetired(1), 1);
}

TEST_F(LobbyWindowTest, DialogPartsAndButtonsFollowTheNumbering)
{
    struct Case {
        const char *block;
        bool title, description, progress;
        int buttons;
    };
    const Case cases[] = {
        {"msgbox", true, false, false, 2},
        {"gapbox", false, true, true, 1},   // button2 comes after a gap
        {"bare", false, false, false, 0},
    };
    for (const Case &c : cases) {
        OVU_ERRCODE err = -99;
        DialogBoxWindow d(&err, Name(c.block), nullptr);
        ASSERT_EQ(err, OVU_ERRCODE_SUCCESS) << c.block;
        EXPECT_EQ(d.FindControl(DialogBoxWindow::kTitle) != nullptr, c.title) << c.block;
        EXPECT_EQ(d.FindControl(DialogBoxWindow::kDescription) != nullptr, c.description) << c.block;
        EXPECT_EQ(d.FindControl(DialogBoxWindow::kProgressBar) != nullptr, c.progress) << c.block;
        // Valid control indexes end before kControlCount, and asking for it gives null instead of
        // reading past the table.
        EXPECT_EQ(d.FindControl(DialogBoxWindow::kControlCount), nullptr);
        EXPECT_EQ(d.NumButtons(), c.buttons) << c.block;
        EXPECT_TRUE(d.IsStronglyModal());
        // Building a dialog does not show it; that takes a PopUp.
        EXPECT_TRUE(d.IsHidden() || !OnRoot(&d));
    }
    OVU_ERRCODE err = -99;
    // A null block name is reported as an error like an unknown one.
    std::unique_ptr<DialogBoxWindow> none(new DialogBoxWindow(&err, nullptr, nullptr));
    EXPECT_NE(err, OVU_ERRCODE_SUCCESS);
}

TEST_F(LobbyWindowTest, MessageBoxTakesItsAnswerByClickAndByKey)
{
    StartLobby();
    ASSERT_NE(lobby->FindWindow(0), nullptr);
    EXPECT_TRUE(OnRoot(lobby->FindWindow(0)));
    int answer = -1;
    DialogBoxWindow *box = nullptr;
    // The actions go to the buttons by position: ok is for button0 and answers 1, cancel is for
    // button1 and answers 2.
    Answer ok(&answer, 1, &box), cancel(&answer, 2, &box);
    ovu_Action *actions[] = {&ok, &cancel};

    // A failed PopUp returns null and leaves the actions usable, as the next call passes the same
    // array.
    EXPECT_EQ(DialogBoxWindow::PopUp(Name("nosuchblock"), actions), nullptr);
    box = DialogBoxWindow::PopUp(Name("msgbox"), actions);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(OnRoot(box));
    // The box stands at 200, 150 and its button0 covers 10 to 90 by 60 to 90 inside it, so the
    // offset 20, 70 lands on the button.
    ScreenClick(200 + 20, 150 + 70);   // OK
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(box, nullptr);
    // The box was taken down from inside its own button's action, so its deletion waits for this
    // call; it runs before the second box opens.
    ui->HandleActions();   // the queued deletion

    answer = -1;
    box = DialogBoxWindow::PopUp(Name("msgbox"), actions);
    ASSERT_NE(box, nullptr);
    ovu_Control *cancelButton = box->Button(1);
    ASSERT_NE(cancelButton, nullptr);
    cancelButton->SetKeyboardFocus();
    // One key goes down at 5000 and up at 5050. Both events go straight to the focused button, not
    // through the UI's own event handling.
    ovu_KeyboardEvent down{13, 1, 5000, 0, {}}, up{13, 0, 5050, 0, {}};
    cancelButton->HandleKeyboardEvent(&down);
    cancelButton->HandleKeyboardEvent(&up);
    EXPECT_EQ(answer, 2);
    ui->HandleActions();
}

TEST_F(LobbyWindowTest, KeptMessageBoxShowsOnceAndHidesWithItsScreen)
{
    StartLobby();
    OVU_ERRCODE err = -99;
    // This box is a local object owned by the test, unlike those the static PopUp returns, so
    // taking it down must leave it alive to be shown again.
    DialogBoxWindow kept(&err, Name("msgbox"), nullptr);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    kept.PopUp();
    // The second call finds the box already showing and adds nothing, hence the count of 1 below.
    kept.PopUp();
    // Fetched before the shell leaves the screen, because the last count has to ask this same
    // screen.
    ovu_Screen *screen = lobby->GetCurrentScreen();
    EXPECT_EQ(screen->TempWindows()->GetCount(), 1u);
    EXPECT_TRUE(OnRoot(&kept));
    kept.PopDown(nullptr, 0);
    EXPECT_FALSE(OnRoot(&kept));
    kept.PopUp();
    // Leaving takes the box off the root and out of the screen's temporary windows without a
    // PopDown, so the screen no longer lists it when the local object is destroyed.
    lobby->LeaveCurrentScreen();
    EXPECT_FALSE(OnRoot(&kept));
    EXPECT_EQ(screen->TempWindows()->GetCount(), 0u);
    // The static PopDown accepts a null dialog; the call only has to return.
    DialogBoxWindow::PopDown(nullptr, nullptr);
}

}  // namespace
