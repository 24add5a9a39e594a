/*
 * Drives an opened shell through its user interface and checks what it leaves behind: borrowed
 * file bytes, the mouse, the menu sound, movies and keyboard focus. Each test calls Open() before
 * it uses Ui() or shell, then steps the interface with Pass() or waits on a condition with
 * PassUntil(), as queued keys and movie buttons are handled in those steps. Controls made here
 * hang under g_ui and are taken from their parent before they are deleted, child first. The movie
 * tests write their own short clips and add the folder to the movie manager's search path.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "common/core/ovu_movie.h"
#include "common/core/ovu_moviemanager.h"
#include "common/core/ovu_soundformat.h"
#include "common/core/ovu_ui.h"
#include "common/core/ovu_uniqueid.h"
#include "shell/screens/mt7_moviebutton.h"
#include "shell/screens/mt7_moviewindow.h"
#include "shell/screens/mt7_shellui.h"
#include "shell/screens/mt7_textfield.h"
#include "shell/screens/mt7_window.h"
#include "tests/common/movie_fixture.h"
#include "tests/shell/pref_session.h"
#include "tests/shell/shell_run_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using ShellUiParts = ShellRunFixture;

// OpenAllocations() serves as the ledger: a successful GetFileBits adds one, the matching release
// takes it away, and neither a failed lookup nor a foreign pointer may move it.
TEST_F(ShellUiParts, ResourceMapHandsOutItemsAndTakesThemBack)
{
    ASSERT_EQ(Open(), SHELL_ERRCODE_SUCCESS);
    auto *ui = dynamic_cast<mt7_ShellUi *>(Ui());
    ASSERT_NE(ui, nullptr);
    mt7_MemMap *map = ui->TheShellMemMap();
    ASSERT_NE(map, nullptr);
    long before = map->OpenAllocations();
    unsigned long size = 0;
    unsigned char *bits = map->GetFileBits(const_cast<char *>("accept.wav"), &size);
    ASSERT_NE(bits, nullptr);
    // A plain RIFF/WAVE header takes 44 bytes, so a larger size means there are samples behind it.
    EXPECT_GT(size, 44u);
    EXPECT_EQ(std::memcmp(bits, "RIFF", 4), 0);
    EXPECT_EQ(map->OpenAllocations(), before + 1);
    unsigned char stranger[4];
    // ReleaseFileBits sets the caller's pointer to null, as the check on bits below shows, so it
    // needs a pointer variable; the array itself would not do.
    unsigned char *unknown = stranger;
    map->ReleaseFileBits(unknown);   // not handed out here: ignored
    EXPECT_EQ(map->OpenAllocations(), before + 1);
    map->ReleaseFileBits(bits);
    EXPECT_EQ(bits, nullptr);
    EXPECT_EQ(map->OpenAllocations(), before);
    EXPECT_EQ(map->GetFileBits(const_cast<char *>("absent.wav"), &size), nullptr);
    EXPECT_EQ(map->OpenAllocations(), before);
}

// A sound file too short to be one is given back once: the hold another
// user has on the same bytes stays.
TEST_F(ShellUiParts, ARejectedSoundFileIsGivenBackOnce)
{
    // The four bytes of the tag alone make a file that can be found and mapped but has no room for
    // a sound header.
    Pref_Session pref;
    std::string tiny = pref.File("tiny.wav");
    FILE *f = fopen(tiny.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("RIFF", f);
    fclose(f);
    ASSERT_EQ(Open(), SHELL_ERRCODE_SUCCESS);
    auto *ui = dynamic_cast<mt7_ShellUi *>(Ui());
    ASSERT_NE(ui, nullptr);
    mt7_MemMap *map = ui->TheShellMemMap();
    long before = map->OpenAllocations();
    unsigned long size = 0;
    // This first hold must outlive the failed load: if the loader released twice, the second
    // release would take this one and the count would fall back to before.
    unsigned char *held = map->GetFileBits(const_cast<char *>("tiny.wav"), &size);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(size, 4u);
    {
        // The block ends the format's life before the count is read again, so a second release
        // from its destructor would show as well as one from LoadSoundData.
        ovu_WavSoundFormat format;
        Mix_Chunk *chunk = nullptr;
        EXPECT_EQ(format.LoadSoundData(const_cast<char *>("tiny.wav"), &chunk), OVU_ERRCODE_NOSOUND);
        EXPECT_EQ(chunk, nullptr);
        EXPECT_EQ(map->OpenAllocations(), before + 1);
    }
    EXPECT_EQ(map->OpenAllocations(), before + 1);   // the other holder's use
    map->ReleaseFileBits(held);
    EXPECT_EQ(map->OpenAllocations(), before);
}

// The shell deletes its mouse (as a rebuild after a focus change does): the
// root forgets it and draws on without it.
TEST_F(ShellUiParts, TheRootForgetsTheMouseTheShellDeletes)
{
    ASSERT_EQ(Open(), SHELL_ERRCODE_SUCCESS);
    ASSERT_NE(Ui()->GetUI()->TheMouse(), nullptr);
    // The mouse is deactivated before it is shut down, and the way back below runs in mirror
    // order: InitMouse, then ActivateMouse.
    Ui()->DeactivateMouse();
    Ui()->ShutdownMouse();
    EXPECT_EQ(Ui()->GetUI()->TheMouse(), nullptr);
    // Asks for a redraw so that the next pass has to draw while the root holds no mouse.
    Ui()->GetUI()->Invalidate(nullptr);
    Pass();
    ASSERT_EQ(Ui()->InitMouse(), SHELL_ERRCODE_SUCCESS);
    ASSERT_EQ(Ui()->ActivateMouse(), SHELL_ERRCODE_SUCCESS);
    EXPECT_EQ(Ui()->GetUI()->TheMouse(), Ui()->TheMouse());
}

// Coming back to a shell whose mouse thread stopped while the mouse was
// suspended twice (as the shell's quit leaves it) returns: it spun for ever
// on a mouse it could not resume. The thread's end lets the drawing lock
// go, so nothing is left suspended to spin on.
TEST_F(ShellUiParts, ComingBackToAStoppedSuspendedMouseReturns)
{
    ASSERT_EQ(Open(), SHELL_ERRCODE_SUCCESS);
    ovu_Mouse *mouse = Ui()->TheMouse();
    ASSERT_NE(mouse, nullptr);
    // Suspensions nest, so two calls would need two resumes; End() has to clear both of them.
    mouse->Suspend(1);
    mouse->Suspend(1);
    mouse->End();
    EXPECT_FALSE(mouse->IsSuspended());
    ASSERT_FALSE(mouse->IsRunning());
    // AltTabIn runs on the test's own thread, so a hang there could not be reported from here. The
    // watcher polls every 10 ms and aborts the process with a message after 20 seconds.
    std::atomic<bool> back{false};
    std::thread watch([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!back.load()) {
            if (std::chrono::steady_clock::now() > deadline) {
                std::fprintf(stderr, "coming back to the shell never returned\n");
                std::abort();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    // EXPECT rather than ASSERT: an early return would destroy a thread not yet joined, which ends
    // the process through std::terminate.
    EXPECT_EQ(Ui()->AltTabIn(), SHELL_ERRCODE_SUCCESS);
    back = true;
    watch.join();
    // The thread again, and the suspension given back.
    ASSERT_EQ(mouse->Start(), OVU_ERRCODE_SUCCESS);
    // One Resume() may undo only one level, so it is repeated until the mouse reports itself free.
    while (mouse->IsSuspended())
        mouse->Resume();
}

// With "hush true" there is no audio manager, and attaching a sound must then do nothing: the key
// stays at -1 and the sound pointer stays null.
TEST_F(ShellUiParts, HushLeavesTheShellWithoutSound)
{
    ASSERT_EQ(Open("hush true\n"), SHELL_ERRCODE_SUCCESS);
    EXPECT_EQ(Ui()->TheAudioManager(), nullptr);
    shell->AttachAmbientSound(MT7_ASSET_MENU_SOUND, 1);
    EXPECT_EQ(shell->GetAmbientSoundKey(), -1);
    EXPECT_EQ(*shell->AmbientSound(), nullptr);
}

TEST_F(ShellUiParts, MenuSoundAttachesAndDetachesWithSound)
{
    ASSERT_EQ(Open(), SHELL_ERRCODE_SUCCESS);
    // Without an audio device the manager is missing here too, though sound was not turned off, so
    // the test is skipped rather than failed.
    if (!Ui()->TheAudioManager())
        GTEST_SKIP() << "no audio device";
    shell->AttachAmbientSound(MT7_ASSET_MENU_SOUND, 1);
    EXPECT_EQ(shell->GetAmbientSoundKey(), MT7_ASSET_MENU_SOUND);
    EXPECT_NE(*shell->AmbientSound(), nullptr);
    shell->DetachAmbientSound();
    EXPECT_EQ(shell->GetAmbientSoundKey(), -1);
}

// A requested movie becomes the active one at once, before any step has tried to play it; only the
// next pass finds that there is nothing to play and clears the request.
TEST_F(ShellUiParts, CentredMovieRequestAndItsAbortByEscape)
{
    ASSERT_EQ(Open(), SHELL_ERRCODE_SUCCESS);
    mt7_uimActionEntry entry(shell);
    entry.Execute(nullptr, 0, 0);
    shell->PlayMovieCentered("nothing.avi", 320, 240, nullptr, true);
    auto *movie = dynamic_cast<mt7_MovieWindow *>(shell->GetWindow(EW_MOVIE));
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(shell->GetActiveMovie(), movie);
    // The 320 by 240 movie is centred on a 640 by 480 screen: left is (640 - 320) / 2 = 160, top
    // is (480 - 240) / 2 = 120, and right and bottom add the movie's size.
    tagRECT r = movie->MovieRect();
    EXPECT_EQ(r.left, 160);
    EXPECT_EQ(r.top, 120);
    EXPECT_EQ(r.right, 480);
    EXPECT_EQ(r.bottom, 360);
    shell->EscapeWindow();   // stops the movie instead of opening the menu
    EXPECT_FALSE(shell->DoesWindowExist(EW_ESCAPE));
    Pass();   // the movie's step: nothing to play, the request ends
    EXPECT_FALSE(movie->IsPlayRequested());
    EXPECT_EQ(shell->GetActiveMovie(), nullptr);
    // The name is rewritten in place, so it has to be a writable array; the new extension is as
    // long as the old one and needs no more room.
    char name[] = "intro.avi";
    mt7_MovieWindow::FixMovieName(name);
    EXPECT_STREQ(name, "intro.mpg");
}

// The key goes through SDL's event queue, not straight to the field, so the test covers the whole
// way from the queue to the control that has the focus.
TEST_F(ShellUiParts, FocusedControlGetsTheKeysBeforeTheUi)
{
    ASSERT_EQ(Open(), SHELL_ERRCODE_SUCCESS);
    OVU_ERRCODE err = -99;
    auto *window = new ovu_Window(&err, ovu_UniqueId(), 100, 100, 200, 40, 16, 2);
    g_ui->AddChild(window);
    auto *field = new mt7_TextField(&err, ovu_UniqueId(), 0, 0, 200, 40, nullptr, nullptr, nullptr);
    window->AddChild(field);
    field->SetKeyboardFocus();
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = SDLK_q;
    // The symbol is the lower-case key while the unicode value is the capital; the text expected
    // below is the capital.
    e.key.keysym.unicode = 'Q';
    SDL_PushEvent(&e);
    // SDL_PushEvent copies the event into the queue, so the same structure can be reused for the
    // release.
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
    EXPECT_TRUE(PassUntil([&] { return std::strcmp(field->GetRealText(), "Q") == 0; }));
    // The focus is given up before the field is removed and deleted, so that no key can be sent to
    // a field that is gone.
    field->ReleaseKeyboardFocus();
    window->RemoveChild(field->Id());
    delete field;
    g_ui->RemoveChild(window->Id());
    delete window;
}

// Follows the button's states in order: down while loading, movie playing, play state back to 0 at
// the end, and the movie handed back so that GetMovie() is null.
TEST_F(ShellUiParts, MovieButtonShowsLoadingThenPlaysItsMovieToTheEnd)
{
    ASSERT_EQ(Open("hush true\n"), SHELL_ERRCODE_SUCCESS);
    Temp_Dir movies;
    Write_Movie(movies, "clip.mpg", 64, 48, 4, [](int, int) { return Rgb(0xFF0000); });
    Ui()->TheMovieManager()->AddSearchPath(const_cast<char *>(movies.path().c_str()));
    OVU_ERRCODE err = -99;
    auto *window = new ovu_Window(&err, ovu_UniqueId(), 100, 100, 64, 48, 16, 2);
    g_ui->AddChild(window);
    auto *button = new mt7_MovieButton(&err, ovu_UniqueId(), 0, 0, 64, 48, nullptr, nullptr, nullptr);
    window->AddChild(button);
    button->SetMovie(const_cast<char *>("clip.mpg"));
    ASSERT_NE(button->GetMovie(), nullptr);
    EXPECT_EQ(button->SetPlayState(1, 0), 0);
    Pass();
    EXPECT_TRUE(button->IsDown());   // the loading step
    // GetMovie() is tested first in the condition because the button drops its movie at the end
    // and the pointer may then be null.
    EXPECT_TRUE(PassUntil([&] { return button->GetMovie() && button->GetMovie()->IsPlaying(); }));
    EXPECT_TRUE(PassUntil([&] { return button->GetPlayState() == 0; }));
    EXPECT_TRUE(PassUntil([&] { return button->GetMovie() == nullptr; }));   // handed back
    EXPECT_FALSE(button->IsDown());
    window->RemoveChild(button->Id());
    delete button;
    g_ui->RemoveChild(window->Id());
    delete window;
}

TEST_F(ShellUiParts, HiddenMovieButtonStopsBeforeItsDelay)
{
    ASSERT_EQ(Open("hush true\n"), SHELL_ERRCODE_SUCCESS);
    Temp_Dir movies;
    Write_Movie(movies, "clip.mpg", 64, 48, 4, [](int, int) { return Rgb(0x00FF00); });
    Ui()->TheMovieManager()->AddSearchPath(const_cast<char *>(movies.path().c_str()));
    OVU_ERRCODE err = -99;
    auto *window = new ovu_Window(&err, ovu_UniqueId(), 100, 100, 64, 48, 16, 2);
    g_ui->AddChild(window);
    auto *button = new mt7_MovieButton(&err, ovu_UniqueId(), 0, 0, 64, 48, nullptr, nullptr, nullptr);
    window->AddChild(button);
    button->SetMovie(const_cast<char *>("clip.mpg"));
    ASSERT_NE(button->GetMovie(), nullptr);
    // The delay is far longer than two passes take, so the button is still waiting when it is
    // hidden.
    button->SetPlayState(1, 60000);
    Pass();
    Pass();
    EXPECT_FALSE(button->GetMovie()->IsOpen());   // still waiting for its delay
    // Hiding clears the play state at once, while the movie itself is given back in a later pass,
    // hence the wait below.
    button->HideThis();
    EXPECT_EQ(button->GetPlayState(), 0);
    EXPECT_TRUE(PassUntil([&] { return button->GetMovie() == nullptr; }));
    EXPECT_EQ(mt7_MovieButton::SavedVolumeLevel(), -1);   // no sound level was saved
    window->RemoveChild(button->Id());
    delete button;
    g_ui->RemoveChild(window->Id());
    delete window;
}

// While a movie plays over the whole screen it has the screen and the
// decoder's gate: a movie button pressed before rests through it (its idle
// step neither shows its loading text nor opens its movie) and goes on
// once the movie is over.
struct IdleDuringMovie {
    // The functions in the table capture nothing, so they reach the button and keep their findings
    // through these static members.
    static mt7_MovieButton *button;
    static int idles;
    static bool moved;
    static const ovu_MovieMouseOps ops;
};
mt7_MovieButton *IdleDuringMovie::button = nullptr;
int IdleDuringMovie::idles = 0;
bool IdleDuringMovie::moved = false;
const ovu_MovieMouseOps IdleDuringMovie::ops = {
    [](int) {},
    [] {},
    [] {},
    [] {},
    [](ovu_MouseEvent *out) { *out = ovu_MouseEvent{0, 0, 0, 0, 0, 0, 0}; },
    [](ovu_MouseEvent *) {
        // The UI's idle step reaching the button while the movie plays.
        if (button && ovu_Movie::OnScreenMovie()) {
            button->Idle();
            ++idles;
            // Once true it stays true, so a single idle step that shows the button down or opens
            // its movie is enough to fail the test.
            moved = moved || button->IsDown() || (button->GetMovie() && button->GetMovie()->IsOpen());
        }
        return false;
    },
};

TEST_F(ShellUiParts, MovieButtonRestsWhileAFullScreenMoviePlays)
{
    ASSERT_EQ(Open("hush true\n"), SHELL_ERRCODE_SUCCESS);
    Temp_Dir movies;
    Write_Movie(movies, "clip.mpg", 64, 48, 4, [](int, int) { return Rgb(0xFF0000); });
    const std::string full = Write_Movie(movies, "full.mpg", 64, 48, 6, [](int, int) { return Rgb(0x0000FF); });
    Ui()->TheMovieManager()->AddSearchPath(const_cast<char *>(movies.path().c_str()));
    OVU_ERRCODE err = -99;
    auto *window = new ovu_Window(&err, ovu_UniqueId(), 100, 100, 64, 48, 16, 2);
    g_ui->AddChild(window);
    auto *button = new mt7_MovieButton(&err, ovu_UniqueId(), 0, 0, 64, 48, nullptr, nullptr, nullptr);
    window->AddChild(button);
    button->SetMovie(const_cast<char *>("clip.mpg"));
    ASSERT_NE(button->GetMovie(), nullptr);
    button->SetPlayState(1, 0);

    // The statics are set before the table is installed, because the movie may call into it as
    // soon as it plays.
    IdleDuringMovie::button = button;
    IdleDuringMovie::idles = 0;
    IdleDuringMovie::moved = false;
    ovu_SetMovieMouseOps(&IdleDuringMovie::ops);
    {
        // Play() blocks until the movie ends, so the button's idle steps can come only from the
        // mouse table that the movie calls meanwhile. The block destroys the movie before the
        // table is taken away.
        ovu_Movie movie(&err, const_cast<char *>(full.c_str()));
        ASSERT_EQ(movie.Load(), OVU_ERRCODE_SUCCESS);
        ASSERT_EQ(movie.Open(ovu_Movie::kOpenModal, nullptr, nullptr), OVU_ERRCODE_SUCCESS);
        EXPECT_EQ(movie.Play(1, -1, -1), OVU_ERRCODE_SUCCESS);   // returns when it is over
    }
    ovu_SetMovieMouseOps(nullptr);
    IdleDuringMovie::button = nullptr;
    // Without at least one idle step during the movie, the check on moved would pass without
    // having tested anything.
    EXPECT_GT(IdleDuringMovie::idles, 0);
    EXPECT_FALSE(IdleDuringMovie::moved);
    EXPECT_EQ(button->GetPlayState(), 1);   // still asked to play

    // After the movie the button plays its own.
    Pass();
    EXPECT_TRUE(button->IsDown());
    EXPECT_TRUE(PassUntil([&] { return button->GetPlayState() == 0; }));
    window->RemoveChild(button->Id());
    delete button;
    g_ui->RemoveChild(window->Id());
    delete window;
}

}  // namespace
