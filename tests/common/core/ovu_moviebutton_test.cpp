// The movie button: its movie comes from the UI's movie manager by name,
// plays into the button's window surface over the button's rectangle, is
// shared with other holders and released when it changes or the button goes.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/core/ovu_movie.h"
#include "common/core/ovu_moviebutton.h"
#include "common/core/ovu_moviemanager.h"
#include "common/core/ovu_surface.h"
#include "common/core/ovu_window.h"
#include "ldl/ldl.h"
#include "ldl/ovu_ldl.h"
#include "tests/common/movie_fixture.h"

namespace ovu_moviebutton_test {

namespace {

// Writes two solid-colour 32 by 32 clips into the fixture's directory and checks movie buttons
// through the movie they hold, the count of live movies and pixels read back from a 16-bit window.
// The manager and its search path are set up before any button exists, because a button finds its
// movie while it is being constructed. Attaching the button to a window and calling Idle are later
// steps, and only the playback test takes them. Buttons are locals of their tests, so they are
// gone when TearDown expects no live movie.
const uint32_t kGreen = 0x00FF00, kRed = 0xFF0000;
// Largest difference allowed per colour channel, since MPEG coding and 16-bit pixels both lose
// precision. For a wanted 255, a reading of 231 passes and 230 fails.
const int kTolerance = 24;

mpeg1::Yuv Green(int, int) { return Rgb(kGreen); }
mpeg1::Yuv Red(int, int) { return Rgb(kRed); }

bool Near(SDL_Surface *s, int x, int y, uint32_t rgb)
{
    int r, g, b;
    Read_Rgb(s, x, y, &r, &g, &b);
    // The casts to int come before the subtraction because rgb is unsigned, and a reading below
    // the wanted value would otherwise wrap to a huge number.
    return std::abs(r - int(rgb >> 16 & 0xFF)) <= kTolerance && std::abs(g - int(rgb >> 8 & 0xFF)) <= kTolerance &&
           std::abs(b - int(rgb & 0xFF)) <= kTolerance;
}

class MovieButtonTest : public MovieFixture {
protected:
    void SetUp() override
    {
        MovieFixture::SetUp();
        manager = new ovu_MovieManager(1);
        ui->RegisterObject(manager);
        ASSERT_EQ(manager->AddSearchPath(const_cast<char *>(dir.path().c_str())), OVU_ERRCODE_SUCCESS);
        Write_Movie(dir, "green.mpg", 32, 32, 10, Green);
        Write_Movie(dir, "red.mpg", 32, 32, 10, Red);
        // A value the constructor has to overwrite, so one that never reports its result fails the
        // check as well.
        OVU_ERRCODE err = -99;
        window.reset(new ovu_Window(&err, 1, 50, 40, 200, 150, 16, OVU_WINDOW_TYPE_NORMAL));
        ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
        ui->AddChild(window.get());
    }
    void TearDown() override
    {
        // The window leaves the ui's children before it is destroyed, as the unique_ptr owns it
        // and the ui was only given the raw pointer.
        ui->RemoveChild(window->Id());
        window.reset();
        // Counted while the manager still exists, so the zero has to come from buttons giving up
        // their movies and not from the manager's destruction.
        EXPECT_EQ(ovu_Movie::LiveMovies(), 0);
        delete manager;
        MovieFixture::TearDown();
    }

    // Makes a 64 by 64 button with id 7 that belongs to no window yet. The check on err is an
    // EXPECT because gtest's ASSERT macros need a function returning void.
    std::unique_ptr<ovu_MovieButton> Button(const char *movie, long x = 10, long y = 20)
    {
        OVU_ERRCODE err = -99;
        std::unique_ptr<ovu_MovieButton> b(
            new ovu_MovieButton(&err, 7, x, y, 64, 64, const_cast<char *>(movie), nullptr, nullptr));
        EXPECT_EQ(err, OVU_ERRCODE_SUCCESS);
        return b;
    }

    ovu_MovieManager *manager = nullptr;
    std::unique_ptr<ovu_Window> window;
};

TEST_F(MovieButtonTest, TheNamedMovieCoversTheButtonAndTheButtonNeverRedraws)
{
    auto button = Button("green.mpg");
    ovu_Movie *movie = button->GetMovie();
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(std::string(movie->GetFilename()), dir.file("green.mpg"));
    // The rectangle is the button's own, without the window's offset of 50, 40: right is 10 + 64 =
    // 74 and bottom is 20 + 64 = 84.
    tagRECT r = movie->GetDestRect();
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 74);
    EXPECT_EQ(r.bottom, 84);
    EXPECT_EQ(movie->GetDestSurface(), nullptr);  // no window yet
    EXPECT_EQ(button->GetDrawMask(), 0u);
    button->ShouldDraw(1);
    EXPECT_EQ(button->DrawFlags(), 0u);
    EXPECT_EQ(ovu_Movie::LiveMovies(), 1);
    button.reset();
    EXPECT_EQ(ovu_Movie::LiveMovies(), 0);
}

TEST_F(MovieButtonTest, SetMovieReleasesTheOldOneAndKeepsItWhenTheNewOneFails)
{
    auto button = Button("green.mpg");
    ovu_Movie *green = button->GetMovie();
    // A null result alone is ambiguous, since it also comes back when no movie was held before, so
    // GetMovie has to confirm that green stayed.
    EXPECT_EQ(button->SetMovie(const_cast<char *>("clip.txt")), nullptr);  // no movie format
    EXPECT_EQ(button->GetMovie(), green);
    // Success returns the previous movie, but only as a value to compare: the live count of 1
    // further down shows that green no longer exists.
    EXPECT_EQ(button->SetMovie(const_cast<char *>("red.mpg")), green);
    ASSERT_NE(button->GetMovie(), nullptr);
    EXPECT_EQ(std::string(button->GetMovie()->GetFilename()), dir.file("red.mpg"));
    EXPECT_EQ(ovu_Movie::LiveMovies(), 1);
    // A null name clears the movie and returns the old one; the second call has nothing left to
    // return.
    EXPECT_NE(button->SetMovie(nullptr), nullptr);
    EXPECT_EQ(button->GetMovie(), nullptr);
    EXPECT_EQ(ovu_Movie::LiveMovies(), 0);
    EXPECT_EQ(button->SetMovie(nullptr), nullptr);
}

TEST_F(MovieButtonTest, ButtonsShowingOneMovieShareIt)
{
    auto one = Button("green.mpg");
    // The other position makes no difference to the sharing: both buttons hold the same movie
    // object, which outlives the first of them.
    auto two = Button("green.mpg", 100, 20);
    EXPECT_EQ(one->GetMovie(), two->GetMovie());
    EXPECT_EQ(ovu_Movie::LiveMovies(), 1);
    one.reset();
    EXPECT_EQ(ovu_Movie::LiveMovies(), 1);
    EXPECT_NE(two->GetMovie()->GetFilename(), nullptr);
}

TEST_F(MovieButtonTest, WithoutANameThereIsNoMovieAndIdleDoesNothing)
{
    auto button = Button(nullptr);
    EXPECT_EQ(button->GetMovie(), nullptr);
    EXPECT_EQ(button->Idle(), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(ovu_Movie::LiveMovies(), 0);
}

TEST_F(MovieButtonTest, IdlePlaysTheMovieIntoTheWindowSurface)
{
    auto button = Button("green.mpg");
    window->AddControl(button.get());
    ovu_Movie *movie = button->GetMovie();
    SDL_Surface *surface = window->TheSurface()->Pixmap();
    // Black everywhere first, so green found later must come from the movie and black outside the
    // button shows that nothing spilled over.
    SDL_FillRect(surface, nullptr, 0);
    // This first Idle after the button joined a window hands the movie its surface, opens it and
    // starts it.
    ASSERT_EQ(button->Idle(), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(movie->GetDestSurface(), window->TheSurface());
    EXPECT_TRUE(movie->IsOpen());
    EXPECT_TRUE(movie->IsPlaying());
    // Playback takes real time, so Idle is called repeatedly, with ten seconds as the limit for a
    // movie that never finishes. The unsigned subtraction stays right even if the tick counter
    // wraps.
    for (Uint32 start = SDL_GetTicks(); !movie->IsFinished() && SDL_GetTicks() - start < 10000;) {
        button->Idle();
        SDL_Delay(5);
    }
    EXPECT_TRUE(movie->IsFinished());
    // Doubled from the button's corner; nothing outside it.
    EXPECT_TRUE(Near(surface, 12, 22, kGreen));
    // A clip drawn at its own 32 by 32 size would end at 42, 52 and leave this pixel black;
    // doubled, it reaches 74, 84.
    EXPECT_TRUE(Near(surface, 72, 82, kGreen));
    EXPECT_TRUE(Near(surface, 9, 19, 0));
    EXPECT_TRUE(Near(surface, 75, 85, 0));
    // The button draws nothing over its movie.
    button->Draw(nullptr, 0, 0);
    EXPECT_TRUE(Near(surface, 40, 50, kGreen));
    // The button is destroyed at the end of this test while the window lives on until TearDown, so
    // it is detached first.
    window->RemoveControl(button->Id());
}

TEST_F(MovieButtonTest, TheLayoutBlockNamesTheMovie)
{
    // Neither block is handed to a button. The constructor gets just the block's name, so the
    // block must be found through the ldl it was created with.
    ldl_datablock *block = new ldl_datablock(ovu_Ldl::GetLdl(), "mvbutton", nullptr, nullptr);
    block->AddAttribute("movie", "red.mpg");
    block->AddAttribute("widthpix", int32_t(64));
    block->AddAttribute("heightpix", int32_t(64));
    ldl_datablock *plain = new ldl_datablock(ovu_Ldl::GetLdl(), "plainbutton", nullptr, nullptr);
    plain->AddAttribute("widthpix", int32_t(64));
    OVU_ERRCODE err = -99;
    ovu_MovieButton named(&err, 8, const_cast<char *>("mvbutton"), nullptr, nullptr);
    EXPECT_EQ(err, OVU_ERRCODE_SUCCESS);
    ASSERT_NE(named.GetMovie(), nullptr);
    EXPECT_EQ(std::string(named.GetMovie()->GetFilename()), dir.file("red.mpg"));
    // The block gives no position, so the rectangle starts at 0 and its right edge equals the
    // width.
    EXPECT_EQ(named.GetMovie()->GetDestRect().right, 64);
    ovu_MovieButton unnamed(&err, 9, const_cast<char *>("plainbutton"), nullptr, nullptr);
    EXPECT_EQ(err, OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(unnamed.GetMovie(), nullptr);
}

}  // namespace

}  // namespace ovu_moviebutton_test
