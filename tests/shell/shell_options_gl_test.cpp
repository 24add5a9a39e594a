/*
 * Drives the sound and graphics option windows with simulated mouse input and checks what reaches
 * SimData and options.cfg. The fixture opens the shell, puts known values in SimData and brings up
 * the escape menu, and each test opens its window from there. A window takes its values from
 * SimData when it opens, so they must be set before the click that opens it. Edits stay in the
 * rangers and lists until Accept stores them in SimData and the file, while Cancel drops them.
 * After an accept, mt7_Options loads the file into a second SimData to prove the round trip.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "common/widgets/ovu_dropdown.h"
#include "common/widgets/ovu_ranger.h"
#include "shell/actions/mt7_uimaction.h"
#include "shell/data/mt7_options.h"
#include "shell/screens/mt7_shellbase.h"
#include "tests/shell/pref_session.h"
#include "tests/shell/shell_run_fixture.h"

namespace shell_options_gl_test {

namespace {

// Gives an empty string when the file cannot be opened, so a search in the result fails in the
// test instead of needing an error path here.
std::string ReadFile(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ShellOptions : public ShellRunFixture {
protected:
    // The base SetUp has to come first: it changes to the data folder, starts SDL and creates the
    // heap and transfer block that Open() uses. A fatal failure in here makes gtest skip the test
    // body.
    void SetUp() override
    {
        ShellRunFixture::SetUp();
        ASSERT_EQ(Open(), SHELL_ERRCODE_SUCCESS);
        sim = shell->GetSimDataTransfer();
        mt7_Options::SetDefaults(sim);
        // The three volumes differ from each other, so a ranger tied to the wrong field shows up
        // as a wrong number.
        sim->musicVolume = 40;
        sim->voiceVolume = 50;
        sim->soundEffectsVolume = 60;
        sim->shellVolume = 3;
        sim->particles = 1;   // shown as "off"
        sim->shadows = 3;
        sim->detailTexture = 1;
        sim->screenWidth = 800;
        sim->screenHeight = 600;
        sim->colorDepth = 16;
        mt7_uimActionEntry entry(shell);
        entry.Execute(nullptr, 3, 0);
        Settle();
        shell->EscapeWindow();
        Settle();
        ASSERT_TRUE(shell->IsWindowShown(EW_ESCAPE));
    }
    // Null when the control is absent or of another kind.
    ovu_Ranger *Ranger(int c) { return dynamic_cast<ovu_Ranger *>(shell->GetControl(c)); }
    ovu_DropDown *DropDown(int c) { return dynamic_cast<ovu_DropDown *>(shell->GetControl(c)); }
    // A player drags the ranger's thumb to the right end of its track.
    void DragThumbToEnd(int ranger)
    {
        // The drag starts at the middle of the thumb, since the press has to land on the thumb
        // itself to take hold of it.
        ovu_Control *thumb = Ranger(ranger)->GetThumb();
        tagRECT track = ScreenRect(ranger);
        tagRECT r = {static_cast<int>(thumb->X()), static_cast<int>(thumb->Y()),
                     static_cast<int>(thumb->X() + thumb->Width()),
                     static_cast<int>(thumb->Y() + thumb->Height())};
        thumb->ToScreen(&r);
        int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        PushMouse(SDL_MOUSEMOTION, x, y);
        MouseTaken();
        PushMouse(SDL_MOUSEBUTTONDOWN, x, y);
        MouseTaken();
        for (int step = 1; step <= 4; ++step) {
            // Built by hand because PushMouse reports motion with no button held, and a drag needs
            // the left button down in the motion state.
            SDL_Event e{};
            e.type = SDL_MOUSEMOTION;
            // Moves in four equal parts to 20 pixels past the track's right edge, so the value
            // reaches its maximum wherever the thumb began. With x = 100 and track.right = 280 the
            // steps are 150, 200, 250 and 300.
            e.motion.x = static_cast<Uint16>(x + (track.right + 20 - x) * step / 4);
            e.motion.y = static_cast<Uint16>(y);
            e.motion.state = SDL_BUTTON(1);
            SDL_PushEvent(&e);
            MouseTaken();
        }
        PushMouse(SDL_MOUSEBUTTONUP, track.right + 20, y);
        MouseTaken();
    }
    // As a member it is constructed before SetUp opens the shell and destroyed after TearDown has
    // closed it.
    Pref_Session pref;
    // Borrowed from the shell in SetUp and not deleted here.
    SimData *sim = nullptr;
};

TEST_F(ShellOptions, SoundWindowShowsValuesPreviewsAndAcceptWritesTheFile)
{
    ClickControl(EC_ESCAPE_BKGND_SOUND);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_ESCAPE_SOUND_WINDOW); }));
    EXPECT_EQ(Ranger(EC_ESCAPE_SOUND_WINDOW_BKGND_MUSIC_RANGER)->GetValueX(), 40);
    EXPECT_EQ(Ranger(EC_ESCAPE_SOUND_WINDOW_BKGND_DIALOG_RANGER)->GetValueX(), 50);
    EXPECT_EQ(Ranger(EC_ESCAPE_SOUND_WINDOW_BKGND_EFFECTS_RANGER)->GetValueX(), 60);
    EXPECT_EQ(Ranger(EC_ESCAPE_SOUND_WINDOW_BKGND_SHELL_VOLUME_RANGER)->GetValueX(), 3);
    // Visible() captures the screen straight away, so the window must already be drawn or the
    // first capture would hold the old picture.
    Settle();
    EXPECT_GT(Visible(EW_ESCAPE_SOUND_WINDOW), 1000);
    SaveScreen("options_sound.bmp");

    // Dragging the music ranger shows its value; SimData waits for accept.
    DragThumbToEnd(EC_ESCAPE_SOUND_WINDOW_BKGND_MUSIC_RANGER);
    EXPECT_TRUE(PassUntil([&] { return Ranger(EC_ESCAPE_SOUND_WINDOW_BKGND_MUSIC_RANGER)->GetValueX() == 100; }));
    EXPECT_STREQ(shell->GetControl(EC_ESCAPE_SOUND_WINDOW_BKGND_MUSIC_VALUE)->GetText(), "100");
    EXPECT_EQ(sim->musicVolume, 40);
    DragThumbToEnd(EC_ESCAPE_SOUND_WINDOW_BKGND_SHELL_VOLUME_RANGER);
    EXPECT_TRUE(PassUntil([&] { return Ranger(EC_ESCAPE_SOUND_WINDOW_BKGND_SHELL_VOLUME_RANGER)->GetValueX() == 5; }));

    ClickControl(EC_ESCAPE_SOUND_WINDOW_BKGND_ACCEPT);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowHidden(EW_ESCAPE_SOUND_WINDOW); }));
    EXPECT_TRUE(shell->IsWindowShown(EW_ESCAPE));   // back on the escape menu
    EXPECT_EQ(sim->musicVolume, 100);
    EXPECT_EQ(sim->shellVolume, 5);
    // The tab and line end are part of the search, so a value such as 1000 would not match.
    std::string file = ReadFile(pref.File("options.cfg"));
    EXPECT_NE(file.find("Music\t100\n"), std::string::npos) << file;

    // What was saved loads back into a fresh SimData.
    SimData back{};
    mt7_Options::SetDefaults(&back);
    mt7_Options options;
    options.m_ui = shell->GetUi();
    ASSERT_EQ(options.LoadOptions("OPTIONS", &back), 0);
    EXPECT_EQ(back.musicVolume, 100);
    EXPECT_EQ(back.shellVolume, 5);
    // The voice ranger was not touched, so its starting value must survive the save.
    EXPECT_EQ(back.voiceVolume, 50);
}

TEST_F(ShellOptions, SoundCancelLeavesSimDataAndTheFileUnchanged)
{
    ClickControl(EC_ESCAPE_BKGND_SOUND);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_ESCAPE_SOUND_WINDOW); }));
    DragThumbToEnd(EC_ESCAPE_SOUND_WINDOW_BKGND_MUSIC_RANGER);
    DragThumbToEnd(EC_ESCAPE_SOUND_WINDOW_BKGND_SHELL_VOLUME_RANGER);
    ClickControl(EC_ESCAPE_SOUND_WINDOW_BKGND_CANCEL);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowHidden(EW_ESCAPE_SOUND_WINDOW); }));
    EXPECT_EQ(sim->musicVolume, 40);
    EXPECT_EQ(sim->shellVolume, 3);
    // A freshly constructed stream is good only if the file opened. SetUp changes SimData in
    // memory alone, so the file's presence would mean that Cancel saved.
    EXPECT_FALSE(std::ifstream(pref.File("options.cfg")).good());

    // Opened again, the window shows the stored values, not the dragged ones.
    ClickControl(EC_ESCAPE_BKGND_SOUND);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_ESCAPE_SOUND_WINDOW); }));
    EXPECT_EQ(Ranger(EC_ESCAPE_SOUND_WINDOW_BKGND_MUSIC_RANGER)->GetValueX(), 40);
}

TEST_F(ShellOptions, GraphicsWindowMapsDetailsListsModesAndAcceptsThem)
{
    ClickControl(EC_ESCAPE_BKGND_GRAPHICS);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_ESCAPE_GRAPHICS_WINDOW); }));
    EXPECT_EQ(Ranger(EC_ESCAPE_GRAPHICS_WINDOW_BKGND_PARTICLES_RANGER)->GetValueX(), 0);   // 1 shows off
    // Shadows are shown one lower than stored: 3 gives 2 here, and Accept turns it back into 3.
    EXPECT_EQ(Ranger(EC_ESCAPE_GRAPHICS_WINDOW_BKGND_SHADOWS_RANGER)->GetValueX(), 2);
    EXPECT_EQ(Ranger(EC_ESCAPE_GRAPHICS_WINDOW_BKGND_DETAIL_TEXTURE_RANGER)->GetValueX(), 1);
    ovu_DropDown *profiles = DropDown(EC_ESCAPE_GRAPHICS_WINDOW_BKGND_RUN_PROFILER_DROPDOWN);
    ovu_DropDown *modes = DropDown(EC_ESCAPE_GRAPHICS_WINDOW_BKGND_SCREEN_RESOLUTION_DROPDOWN);
    ASSERT_NE(profiles, nullptr);
    ASSERT_NE(modes, nullptr);
    ASSERT_EQ(profiles->GetListBox()->NumItems(), 1);
    EXPECT_STREQ(profiles->GetListBox()->GetSelectedItem()->GetText(), "OpenGL");
    ASSERT_EQ(modes->GetListBox()->NumItems(), 3);
    EXPECT_STREQ(modes->GetListBox()->GetSelectedItem()->GetText(), "800 X 600 X 16");
    Settle();
    EXPECT_GT(Visible(EW_ESCAPE_GRAPHICS_WINDOW), 1000);
    SaveScreen("options_graphics.bmp");

    // The player opens the resolution list and picks the third mode.
    ClickControl(EC_ESCAPE_GRAPHICS_WINDOW_BKGND_SCREEN_RESOLUTION_DROPDOWN);
    ASSERT_TRUE(PassUntil([&] { return modes->IsListShown() != 0; }));
    // The open list is as tall as its three rows and leaves Accept and
    // Cancel in sight.
    ovu_Window *box = modes->GetListBoxWindow();
    EXPECT_EQ(box->Height(), 3 * modes->GetListBox()->MaxItemHeight());
    const tagRECT boxRect = {static_cast<int>(box->X()), static_cast<int>(box->Y()),
                             static_cast<int>(box->X() + box->Width()), static_cast<int>(box->Y() + box->Height())};
    for (int button : {EC_ESCAPE_GRAPHICS_WINDOW_BKGND_ACCEPT, EC_ESCAPE_GRAPHICS_WINDOW_BKGND_CANCEL}) {
        const tagRECT r = ScreenRect(button);
        // Edges that merely touch do not count as overlap: a list ending at y = 300 and a button
        // starting at 300 pass.
        const bool overlap = r.left < boxRect.right && boxRect.left < r.right && r.top < boxRect.bottom &&
                             boxRect.top < r.bottom;
        EXPECT_FALSE(overlap) << button;
    }
    SaveScreen("options_graphics_open.bmp");
    modes->GetListBox()->SelectItem(2L);
    Wait(3);
    EXPECT_STREQ(modes->GetListBox()->GetSelectedItem()->GetText(), "1024 X 768 X 16");

    ClickControl(EC_ESCAPE_GRAPHICS_WINDOW_BKGND_ACCEPT);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowHidden(EW_ESCAPE_GRAPHICS_WINDOW); }));
    // Particles began as 1, which the ranger shows as 0, so accepting it untouched stores 0.
    EXPECT_EQ(sim->particles, 0);
    EXPECT_EQ(sim->shadows, 3);
    EXPECT_EQ(sim->detailTexture, 1);
    EXPECT_EQ(sim->videoCardSelected, 1);
    EXPECT_STREQ(sim->videoCardName.c_str(), "OpenGL");
    EXPECT_EQ(sim->screenWidth, 1024);
    EXPECT_EQ(sim->screenHeight, 768);
    EXPECT_EQ(sim->colorDepth, 16);
    SimData back{};
    mt7_Options::SetDefaults(&back);
    mt7_Options options;
    options.m_ui = shell->GetUi();
    ASSERT_EQ(options.LoadOptions("OPTIONS", &back), 0);
    EXPECT_EQ(back.screenWidth, 1024);
    EXPECT_EQ(back.shadows, 3);

    // Choosing the profile rebuilds the resolution list from its first mode.
    ClickControl(EC_ESCAPE_BKGND_GRAPHICS);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowShown(EW_ESCAPE_GRAPHICS_WINDOW); }));
    // The list pointers from the first opening are used again, which relies on Accept hiding the
    // window and keeping its controls.
    EXPECT_STREQ(modes->GetListBox()->GetSelectedItem()->GetText(), "1024 X 768 X 16");
    mt7_uimActionGraphicsRunProfiler profiler(shell);
    // Runs the action directly instead of clicking the list's single row. The selection stood at
    // index 2, so index 0 afterwards shows that the list was rebuilt.
    profiler.Execute(profiles, 1, 0);
    EXPECT_EQ(modes->GetListBox()->NumItems(), 3);
    EXPECT_EQ(modes->GetListBox()->GetSelectedItemIndex(), 0);

    // Cancel keeps what was accepted.
    ClickControl(EC_ESCAPE_GRAPHICS_WINDOW_BKGND_CANCEL);
    ASSERT_TRUE(PassUntil([&] { return shell->IsWindowHidden(EW_ESCAPE_GRAPHICS_WINDOW); }));
    // The rebuilt list had its first mode selected, so an unchanged 1024 shows that the selection
    // was not stored.
    EXPECT_EQ(sim->screenWidth, 1024);
}

}  // namespace

}  // namespace shell_options_gl_test
