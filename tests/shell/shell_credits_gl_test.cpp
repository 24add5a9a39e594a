#include <gtest/gtest.h>

#include <string>

#include "common/core/ovu_window.h"
#include "shell/actions/mt7_uimaction.h"
#include "shell/screens/mt7_creditbox.h"
#include "shell/screens/mt7_shellbase.h"
#include "tests/shell/shell_run_fixture.h"

namespace {

class ShellCredits : public ShellRunFixture {
protected:
    void SetUp() override
    {
        ShellRunFixture::SetUp();
        ASSERT_EQ(Open(), SHELL_ERRCODE_SUCCESS);
        mt7_uimActionEntry entry(shell);
        entry.Execute(nullptr, 3, 0);
        Settle();
        ASSERT_TRUE(shell->IsWindowShown(EW_SPLASH_CREDIT));
    }
    mt7_CreditBox *Box() { return dynamic_cast<mt7_CreditBox *>(shell->GetControl(EC_CREDIT_BOX_CB)); }
    // The box's line with that index among its children (a page's lines in order).
    ovu_Control *Line(long i) { return dynamic_cast<ovu_Control *>(Box()->GetChildByIndex(i)); }
    static unsigned int Rgb(int r, int g, int b) { return r | g << 8 | b << 16; }
    // Passes until the box reaches the fade step, on the page starting with `page`.
    bool Reach(long step, const std::string &page)
    {
        return PassUntil([&] {
            return Box()->FadeStep() == step && Box()->CurrentPage() &&
                   std::string(Box()->CurrentPage()).compare(0, page.size(), page) == 0;
        });
    }
};

TEST_F(ShellCredits, CreditsRollPageByPageWithTheirMarkupAndStop)
{
    ClickControl(EC_SPLASH_CREDIT_BTN);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_CREDIT_BOX); }));
    EXPECT_TRUE(shell->IsWindowShown(EW_CREDIT_BACK));
    EXPECT_TRUE(shell->IsWindowHidden(EW_SPLASH_CREDIT));
    mt7_CreditBox *box = Box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetPeriod(), 250);   // from the layout
    EXPECT_EQ(box->Steps(), 10);   // "gammainc" 10
    EXPECT_TRUE(box->IsAnimated());
    box->SetPeriod(0);   // a step every pass

    // The first page at full brightness: the title in its colour, the
    // closing tags give an empty line, a colour tag holds for the lines after it.
    ASSERT_TRUE(Reach(10, "<C:255,204,92><P:20>mt7"));
    box->SetPeriod(100000);   // held while the page is looked at
    Wait(5);
    ASSERT_GE(box->LineCount(), 4);
    EXPECT_STREQ(Line(0)->GetText(), "mt7");
    EXPECT_EQ(Line(0)->GetTextColor(), Rgb(255, 204, 92));
    EXPECT_EQ(Line(0)->GetTextFontSize(), 20);
    EXPECT_STREQ(Line(1)->GetText(), "");
    EXPECT_EQ(Line(2)->GetTextColor(), Rgb(226, 221, 196));
    EXPECT_EQ(Line(3)->GetTextColor(), Rgb(226, 221, 196));
    EXPECT_EQ(Line(2)->GetTextFontSize(), box->GetTextFontSize());
    EXPECT_GT(Line(2)->Y(), Line(0)->Y());   // stacked from the top
    ovu_Window *window = shell->GetWindow(EW_CREDIT_BOX);
    tagRECT area = {static_cast<int>(window->X()), static_cast<int>(window->Y()),
                    static_cast<int>(window->X() + window->Width()),
                    static_cast<int>(window->Y() + window->Height())};
    std::vector<Uint32> bright = Capture(area);
    EXPECT_GT(Visible(EW_CREDIT_BOX), 200);   // the lines are on the screen
    SaveScreen("credits_page1.bmp");
    box->SetPeriod(0);

    // Fading out: half brightness, and the picture changes with it.
    ASSERT_TRUE(Reach(5, "<C:255,204,92><P:20>mt7"));
    EXPECT_FALSE(box->IsAnimated() == 0);
    box->SetPeriod(100000);
    EXPECT_EQ(Line(0)->GetTextColor(), Rgb(127, 102, 46));
    EXPECT_TRUE(PassUntil([&] { return Differ(bright, Capture(area)) > 50; }));
    box->SetPeriod(0);

    // The page turns: the next page starts from the defaults, so the line
    // after its closed colour tag is white.
    ASSERT_TRUE(Reach(10, "<C:255,204,92><P:18>Built on"));
    EXPECT_STREQ(Line(0)->GetText(), "Built on");
    EXPECT_STREQ(Line(2)->GetText(), "SDL and SDL_mixer");
    EXPECT_EQ(Line(2)->GetTextColor(), Rgb(255, 255, 255));

    // At the end of the text the animation stops and the text is let go.
    ASSERT_TRUE(PassUntil([&] { return !box->IsAnimated(); }));
    EXPECT_EQ(box->CurrentPage(), nullptr);

    // Back returns to the main menu.
    ClickControl(EC_CREDIT_BACK_BTN);
    EXPECT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_SPLASH_CREDIT); }));
    EXPECT_TRUE(shell->IsWindowHidden(EW_CREDIT_BOX));
}

TEST_F(ShellCredits, HidingPausesAndShowingResumesAMissingTextStops)
{
    shell->ShowWindow(EW_CREDIT_BOX);
    mt7_CreditBox *box = Box();
    ASSERT_NE(box, nullptr);
    box->SetPeriod(0);
    box->SetCreditFile(const_cast<char *>("CREDIT"), const_cast<char *>("TXT"));
    box->SetAnimate(1);
    ASSERT_TRUE(PassUntil([&] { return box->FadeStep() >= 3; }));
    box->Hide();
    EXPECT_FALSE(box->IsAnimated());
    long step = box->FadeStep();
    Wait(3);
    EXPECT_EQ(box->FadeStep(), step);
    box->Show();
    EXPECT_TRUE(box->IsAnimated());
    EXPECT_TRUE(PassUntil([&] { return box->FadeStep() > step; }));

    // A credits item the cache cannot give leaves no page: the next step stops.
    box->SetCreditFile(const_cast<char *>("NOCREDIT"), const_cast<char *>("TXT"));
    box->SetAnimate(1);
    EXPECT_EQ(box->CurrentPage(), nullptr);
    EXPECT_TRUE(PassUntil([&] { return !box->IsAnimated(); }));
}

}  // namespace
