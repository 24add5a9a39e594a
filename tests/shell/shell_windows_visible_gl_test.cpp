// Every window of the front end's tables is built and comes up from our
// layouts with each of its controls visible: the screen inside the control's
// rectangle changes when the window is shown over the background. The
// bottom bar's blank slots are the exception: they stand where a screen has
// no button, and show nothing but the background.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/screens/mt7_shellbase.h"
#include "shell/screens/mt7_statictext.h"
#include "tests/shell/shell_run_fixture.h"

namespace {

using ShellWindowsVisible = ShellRunFixture;

TEST_F(ShellWindowsVisible, EveryBuiltWindowShowsEachOfItsControls)
{
    ASSERT_EQ(Open(), SHELL_ERRCODE_SUCCESS);
    shell->show_Background(EB_MAIN_MENU);
    int built = 0;
    std::vector<std::string> blank, shownSlots;
    for (int w = 0; w < EWINDOW_COUNT; ++w) {
        if (w == EW_MOVIE || !g_Window_LDL[w].string())
            continue;   // the movie window only shows a movie
        shell->ShowWindow(w);
        if (!shell->DoesWindowExist(w)) {
            ADD_FAILURE() << g_Window_LDL[w].string() << " is not built";
            continue;
        }
        ++built;
        // Alone on the screen: the groups built together are hidden first.
        for (int other = 0; other < EWINDOW_COUNT; ++other)
            if (other != w)
                shell->HideWindow(other);
        Pass();
        Pass();
        std::vector<int> controls;
        for (int c = 0; c < ECONTROL_COUNT; ++c)
            if (mt7_ControlWindow(c) == w && shell->GetControl(c) &&
                shell->GetControl(c)->Width() > 0 && shell->GetControl(c)->Height() > 0)
                controls.push_back(c);
        std::vector<std::vector<Uint32>> shown;
        for (int c : controls)
            shown.push_back(Capture(ScreenRect(c)));
        shell->HideWindow(w);
        Pass();
        Pass();
        for (size_t i = 0; i < controls.size(); ++i) {
            // Texts that the screens fill in later (threat figures) start empty.
            auto *text = dynamic_cast<mt7_StaticText *>(shell->GetControl(controls[i]));
            if (text && !*text->GetText() && !text->UsesTextBackground())
                continue;
            // The credit box shows only the credits an action starts in it.
            if (controls[i] == EC_CREDIT_BOX_CB)
                continue;
            // The brief video display shows only the picture or movie a briefing gives it.
            if (controls[i] == EC_LN_BRF_VIDEO_DISPLAY)
                continue;
            const bool slot = controls[i] >= EC_LOW_BLANK_6_1_STATIC && controls[i] <= EC_LOW_BLANK_5_5_STATIC;
            const bool drawn = Differ(shown[i], Capture(ScreenRect(controls[i]))) != 0;
            if (!slot && !drawn)
                blank.push_back(g_Control_LDL[controls[i]].string());
            if (slot && drawn)
                shownSlots.push_back(g_Control_LDL[controls[i]].string());
        }
    }
    // Every window of the tables but the movie's (the one unused number
    // names none).
    EXPECT_EQ(built, EWINDOW_COUNT - 2);
    for (const std::string &name : blank)
        ADD_FAILURE() << name << " draws nothing";
    for (const std::string &name : shownSlots)
        ADD_FAILURE() << name << ", a blank slot of the bottom bar, draws over the background";
}

}  // namespace
