/*
 * Checks how screens put their windows on the root and take them off again, and how the shell
 * moves between screens. The fixture builds four windows and three screens, and gives each screen
 * the window with its own id. The screen tests call Show and Hide directly, while the shell test
 * reaches screens by id through FindScreen and follows the history. Results are read back from the
 * root, which is shared by the screens.
 */
#include "common/core/ovu_screen.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "common/core/ovu_shell.h"
#include "tests/common/controls_fixture.h"

namespace {

// Looks screens up in a map the test fills. The pointers are borrowed from the fixture, so the
// shell must not outlive the screens.
class Test_Shell : public ovu_Shell {
public:
    explicit Test_Shell(OVU_ERRCODE *err) : ovu_Shell(err) {}
    ovu_Screen *FindScreen(unsigned long id) override
    {
        auto it = screens.find(id);
        return it == screens.end() ? nullptr : it->second;
    }
    std::map<unsigned long, ovu_Screen *> screens;
};

class ScreenTest : public ControlsFixture {
protected:
    void SetUp() override
    {
        ControlsFixture::SetUp();
        OVU_ERRCODE err = -99;
        for (unsigned long id = 1; id <= 4; ++id) {
            windows.emplace_back(new ovu_Window(&err, id, 0, 0, 10, 10, 0, 0));
            ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
        }
        // Window 4 is left without a screen, so tests can add it as a temporary one.
        for (unsigned long id = 1; id <= 3; ++id) {
            screens.emplace_back(new ovu_Screen(&err, id));
            ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
            screens.back()->AddWindow(windows[id - 1].get(), 0);
        }
    }
    void TearDown() override
    {
        screens.clear();
        // Windows still on the root are taken off while they exist; index 0 stays valid because
        // each removal moves the next child up.
        while (ui->NumChildren() > 0)
            ui->RemoveChild(ui->GetChildByIndex(0)->Id());
        windows.clear();
        ControlsFixture::TearDown();
    }
    bool OnUi(unsigned long id) { return ui->GetWindow(id) != nullptr; }

    std::vector<std::unique_ptr<ovu_Window>> windows;
    std::vector<std::unique_ptr<ovu_Screen>> screens;
};

TEST_F(ScreenTest, ShowAndHidePutTheWindowsOnAndOffTheRoot)
{
    ovu_Screen *s = screens[0].get();
    EXPECT_EQ(s->AddWindow(nullptr, 0), OVU_ERRCODE_BADARGUMENT);
    s->AddWindow(windows[0].get(), 1);  // already held: one entry
    EXPECT_EQ(s->Windows()->GetCount(), 1u);
    EXPECT_EQ(s->TempWindows()->GetCount(), 0u);
    s->Show();
    EXPECT_TRUE(s->IsShowing());
    EXPECT_TRUE(OnUi(1));
    s->AddWindow(windows[3].get(), 1);  // temporary while showing: on at once
    EXPECT_TRUE(OnUi(4));
    EXPECT_EQ(s->GetWindow(4), windows[3].get());
    s->Hide();
    EXPECT_FALSE(OnUi(1));
    EXPECT_FALSE(OnUi(4));
    EXPECT_EQ(s->GetWindow(4), nullptr);  // forgotten
    EXPECT_EQ(s->GetWindow(1), windows[0].get());
}

TEST_F(ScreenTest, TemporaryWindowAddedWhileHiddenNeverShows)
{
    ovu_Screen *s = screens[0].get();
    s->AddWindow(windows[3].get(), 1);
    s->Show();
    EXPECT_FALSE(OnUi(4));
    s->Hide();
    EXPECT_EQ(s->TempWindows()->GetCount(), 0u);
    s->Show();
    s->RemoveWindow(1);
    EXPECT_FALSE(OnUi(1));
    EXPECT_EQ(s->GetWindow(1), nullptr);
}

TEST_F(ScreenTest, ShellGoesForwardAndBackThroughTheHistory)
{
    OVU_ERRCODE err = -99;
    Test_Shell shell(&err);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    for (auto &s : screens)
        shell.screens[s->ScreenId()] = s.get();
    for (unsigned long id : {1ul, 2ul, 3ul})
        EXPECT_EQ(shell.GotoScreen(id), OVU_ERRCODE_SUCCESS);
    EXPECT_TRUE(OnUi(3));
    EXPECT_FALSE(OnUi(2));
    // No screen has id 9, so FindScreen returns null and the current screen stays up.
    EXPECT_EQ(shell.GotoScreen(9), OVU_ERRCODE_REFUSED);
    EXPECT_EQ(shell.GetCurrentScreen(), screens[2].get());
    EXPECT_TRUE(OnUi(3));

    // The return value is the screen that was left; the one arrived at comes from
    // GetCurrentScreen.
    EXPECT_EQ(shell.GoBackScreen(), screens[2].get());
    EXPECT_EQ(shell.GetCurrentScreen(), screens[1].get());
    EXPECT_TRUE(OnUi(2));
    EXPECT_FALSE(OnUi(3));
    shell.GoBackScreen();
    EXPECT_EQ(shell.GetCurrentScreen(), screens[0].get());
    EXPECT_EQ(shell.GetHistory()->GetCount(), 1u);
    shell.GoBackScreen();  // nothing before the first
    EXPECT_EQ(shell.GetCurrentScreen(), screens[0].get());

    shell.GotoScreen(1);  // the current one again: hidden, shown, recorded
    EXPECT_TRUE(OnUi(1));
    EXPECT_EQ(shell.GetHistory()->GetCount(), 2u);
    EXPECT_EQ(shell.LeaveCurrentScreen(), screens[0].get());
    EXPECT_FALSE(OnUi(1));
    EXPECT_EQ(shell.GetCurrentScreen(), nullptr);
}

}  // namespace
