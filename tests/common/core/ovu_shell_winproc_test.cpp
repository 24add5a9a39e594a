// The shell's window procedure for the host's window layer: which messages
// reach the hooks and the UI root, which end the program, that nothing is
// dispatched without an active shell UI, and that messages posted to the
// window reach it through the shell's message pump.
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "common/core/ovu_dirtylist.h"
#include "common/core/ovu_shellui.h"
#include "host/win32_paint.h"
#include "host/win32_winproc.h"
#include "tests/common/ui_fixture.h"

namespace {

// Writes down the messages its two hooks are offered, so a test can tell how far ShellWindowProc
// let a message go.
class Hooked_ShellUi : public ovu_ShellUi {
public:
    Hooked_ShellUi() : ovu_ShellUi(nullptr, nullptr, nullptr, nullptr, "test", 640, 480, 16, 0) {}

    // The event is expected to be null because these messages come from the window layer and not
    // from an SDL event. A HANDLED answer ends the call before the message can post a quit or shut
    // the shell down.
    SHELL_ERRCODE HijackEvent(SDL_Surface *, unsigned int message, unsigned short, SDL_Event *event) override
    {
        hijacked.push_back(message);
        EXPECT_EQ(event, nullptr);
        return message == hijackMessage ? OVU_ERRCODE_HANDLED : OVU_ERRCODE_UNHANDLED;
    }
    SHELL_ERRCODE HandleEvent(SDL_Surface *, unsigned int message, unsigned short wParam, SDL_Event *) override
    {
        handled.push_back(message);
        handledWParam.push_back(wParam);
        return OVU_ERRCODE_HANDLED;
    }
    void UseUi(ovu_UI *ui) { m_ui = ui; }

    // With this default the hook declines the messages sent here; a test picks one to hijack by
    // setting it.
    unsigned int hijackMessage = 0xFFFF;
    std::vector<unsigned int> hijacked, handled;
    std::vector<unsigned short> handledWParam;
};

class ShellWindowProcTest : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        int code;
        // The quit message and the posted queue live outside the fixture, so what an earlier test
        // left must go first, or QuitPosted would report it.
        while (TakeQuitMessage(&code)) {
        }
        DropPosted();
        shell.UseUi(ui);
        ovu_ShellUi::activeShellUi = &shell;
    }
    void TearDown() override
    {
        DropPosted();
        // The shell is a member and outlives this call, so the static pointer lets go of it, and
        // it lets go of the fixture's UI, before the fixture is torn down.
        ovu_ShellUi::activeShellUi = nullptr;
        shell.UseUi(nullptr);
        UiFixture::TearDown();
    }

    static void DropPosted()
    {
        while (TakePostedMessage(nullptr)) {
        }
    }
    // Takes the quit message as it looks, so a second call says false unless another was posted.
    // The code starts at -1, so the expected 0 must have been written by TakeQuitMessage.
    static bool QuitPosted()
    {
        int code = -1;
        bool posted = TakeQuitMessage(&code);
        if (posted) {
            EXPECT_EQ(code, 0);
        }
        return posted;
    }

    Hooked_ShellUi shell;
};

TEST_F(ShellWindowProcTest, OtherMessagesGoToTheHandlerHook)
{
    EXPECT_EQ(ShellWindowProc(nullptr, 42, 7, 9), 0);
    EXPECT_EQ(shell.hijacked, std::vector<unsigned int>{42});
    EXPECT_EQ(shell.handled, std::vector<unsigned int>{42});
    EXPECT_EQ(shell.handledWParam, std::vector<unsigned short>{7});
    EXPECT_FALSE(QuitPosted());
    EXPECT_FALSE(shell.IsShutdown());
}

TEST_F(ShellWindowProcTest, TheNullMessageDoesNothing)
{
    // The hijack hook is still offered this message; it stops before HandleEvent.
    ShellWindowProc(nullptr, WM_NULL_H, 0, 0);
    EXPECT_EQ(shell.hijacked.size(), 1u);
    EXPECT_TRUE(shell.handled.empty());
    EXPECT_FALSE(QuitPosted());
}

TEST_F(ShellWindowProcTest, DestroyPostsTheQuitButTheLoopRunsOn)
{
    ShellWindowProc(nullptr, WM_DESTROY_H, 0, 0);
    EXPECT_TRUE(QuitPosted());
    EXPECT_FALSE(QuitPosted());  // taken once
    EXPECT_FALSE(shell.IsShutdown());
    EXPECT_TRUE(shell.handled.empty());
}

TEST_F(ShellWindowProcTest, CloseEndsTheLoopAndLaterMessagesAreNotDispatched)
{
    ShellWindowProc(nullptr, WM_CLOSE_H, 0, 0);
    EXPECT_TRUE(QuitPosted());
    EXPECT_TRUE(shell.IsShutdown());
    EXPECT_TRUE(shell.handled.empty());
    // The count stays at 1, from the close: after the shutdown not even HijackEvent is asked.
    ShellWindowProc(nullptr, 42, 0, 0);
    EXPECT_EQ(shell.hijacked.size(), 1u);
    EXPECT_TRUE(shell.handled.empty());
}

TEST_F(ShellWindowProcTest, AHijackedMessageEndsTheCall)
{
    // Unhijacked, the close posts a quit and shuts the shell down, as the test above shows, so the
    // absence of both proves the early end.
    shell.hijackMessage = WM_CLOSE_H;
    EXPECT_EQ(ShellWindowProc(nullptr, WM_CLOSE_H, 0, 0), 0);
    EXPECT_FALSE(QuitPosted());
    EXPECT_FALSE(shell.IsShutdown());
}

TEST_F(ShellWindowProcTest, TheUiRootSeesTheMessageFirst)
{
    // Emptied first, so that the head can only be the area invalidated here. InvalidateRect notes
    // the area, and the paint message then carries it to the root's dirty list.
    ui->GetDirtyList()->Flush();
    tagRECT area = {10, 20, 30, 40};
    ASSERT_TRUE(InvalidateRect(nullptr, &area, FALSE));
    ShellWindowProc(nullptr, WM_PAINT, 0, 0);
    ASSERT_NE(ui->GetDirtyList()->GetHead(), nullptr);
    const tagRECT *dirty = ui->GetDirtyList()->GetHead()->element;
    EXPECT_EQ(dirty->left, 10);
    EXPECT_EQ(dirty->bottom, 40);
    // The paint message is the root's, and still goes to the hook after it.
    EXPECT_EQ(shell.handled, std::vector<unsigned int>{WM_PAINT});
}

TEST_F(ShellWindowProcTest, WithoutAnActiveShellNothingIsDispatched)
{
    ovu_ShellUi::activeShellUi = nullptr;
    EXPECT_EQ(ShellWindowProc(nullptr, WM_CLOSE_H, 0, 0), 0);
    EXPECT_FALSE(QuitPosted());
    EXPECT_TRUE(shell.hijacked.empty());
    EXPECT_FALSE(shell.IsShutdown());
}

TEST_F(ShellWindowProcTest, PostedMessagesReachTheWindowProcedureOnThePumpsNextPass)
{
    void *window = ui->TheHWND();
    EXPECT_TRUE(PostMessage(window, 42, 7, 9));
    EXPECT_TRUE(PostMessage(window, WM_CLOSE_H, 0, 0));
    EXPECT_TRUE(PostMessage(window, 43, 0, 0));
    // Posting dispatches nothing by itself.
    EXPECT_TRUE(shell.hijacked.empty());
    EXPECT_FALSE(shell.IsShutdown());

    // In their order; the close ends the pass, and what follows it is
    // handed to no one.
    shell.HandleMessageQueue();
    EXPECT_EQ(shell.hijacked, (std::vector<unsigned int>{42, WM_CLOSE_H}));
    EXPECT_EQ(shell.handled, std::vector<unsigned int>{42});
    EXPECT_EQ(shell.handledWParam, std::vector<unsigned short>{7});
    EXPECT_TRUE(shell.IsShutdown());
    EXPECT_TRUE(QuitPosted());
    PostedMessage left;
    // The pass leaves 43 in the queue with its window still attached, to be taken by hand.
    ASSERT_TRUE(TakePostedMessage(&left));
    EXPECT_EQ(left.message, 43u);
    EXPECT_EQ(left.window, window);
    EXPECT_FALSE(TakePostedMessage(&left));
}

TEST_F(ShellWindowProcTest, AFullQueueRefusesTheNextPostedMessage)
{
    // The counter goes in wParam, so the last handled value, POSTED_MESSAGES_MAX - 1, shows that
    // the queue was delivered to its end and the refused close was not kept.
    for (int n = 0; n < POSTED_MESSAGES_MAX; ++n)
        ASSERT_TRUE(PostMessage(nullptr, 42, static_cast<WPARAM>(n), 0)) << n;
    EXPECT_FALSE(PostMessage(nullptr, WM_CLOSE_H, 0, 0));
    shell.HandleMessageQueue();
    ASSERT_EQ(shell.handled.size(), static_cast<size_t>(POSTED_MESSAGES_MAX));
    EXPECT_EQ(shell.handledWParam.back(), POSTED_MESSAGES_MAX - 1);
    EXPECT_FALSE(shell.IsShutdown());
    // The pass made room again. This close is never dispatched; TearDown drops it.
    EXPECT_TRUE(PostMessage(nullptr, WM_CLOSE_H, 0, 0));
}

}  // namespace
