/*
 * Plays small MPEG-1 streams, written to a temporary directory, through ovu_Movie and checks
 * return codes, state flags and the pixels that reach 16-bit software surfaces. A movie goes from
 * constructor to Load, Open and Play. In windowed play the video thread then waits at a gate after
 * drawing, and the test thread stands in for the UI by calling Process and ReleaseRefresh. The
 * list of waiting frames is shared by all movies, so leftover waiting threads would show up in
 * another movie's counts. Modal play needs no such loop, because Play returns only when the movie
 * has ended or scripted input has stopped it. The remaining tests cover the mixer hook, the movie
 * manager's sharing and the parsing of sequence headers.
 */
#include "common/core/ovu_movie.h"

#include <SDL/SDL_mixer.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

#include "common/core/ovu_audiomanager.h"
#include "common/core/ovu_dirtylist.h"
#include "common/core/ovu_movieformat.h"
#include "common/core/ovu_moviemanager.h"
#include "common/core/ovu_surface.h"
#include "tests/common/movie_fixture.h"
#include "tests/support/wait_until.h"

namespace ovu_movie_test {

namespace {

// Packed as 0xRRGGBB, the order in which Expect_Colour takes them apart.
const uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00;
// 5-6-5 keeps 5 bits; the decoder's own conversion adds a little more.
const int kTolerance = 24;

std::unique_ptr<ovu_Surface> Make_Surface16(int width, int height, bool is555)
{
    // The masks alone decide the format: 5-5-5 leaves the top bit unused, while 5-6-5 gives that
    // bit to the other channels. The alpha mask is 0 in both.
    SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 16, is555 ? 0x7C00 : 0xF800,
                                          is555 ? 0x03E0 : 0x07E0, 0x001F, 0);
    // -99 is a marker: a constructor that forgot to set the code would leave it there and fail the
    // check below. The other tests start their codes the same way.
    OVU_ERRCODE err = -99;
    std::unique_ptr<ovu_Surface> surface(new ovu_Surface(&err, s, 0));
    EXPECT_EQ(err, OVU_ERRCODE_SUCCESS);
    return surface;
}

// Compares each channel on its own, so a failure names the pixel and shows which channel is off.
// With a tolerance of 24, a channel expected at 255 passes from 231 upwards, and one expected at 0
// passes up to 24.
void Expect_Colour(SDL_Surface *s, int x, int y, uint32_t rgb)
{
    int r, g, b;
    Read_Rgb(s, x, y, &r, &g, &b);
    EXPECT_NEAR(r, int(rgb >> 16 & 0xFF), kTolerance) << "at " << x << "," << y;
    EXPECT_NEAR(g, int(rgb >> 8 & 0xFF), kTolerance) << "at " << x << "," << y;
    EXPECT_NEAR(b, int(rgb & 0xFF), kTolerance) << "at " << x << "," << y;
}

// Left half red, right half blue.
mpeg1::Yuv Halves(int column, int) { return Rgb(column < 2 ? kRed : kBlue); }

// Runs the UI side of a windowed movie until it finishes: every frame
// answered with 51 is checked and the video thread let go.
template <typename Check>
int Show_Until_Finished(ovu_Movie &movie, Check check)
{
    int frames = 0;
    // The ten seconds are a limit for a movie that never finishes, so a hang becomes a failed
    // expectation in the caller. Subtracting unsigned tick values stays right even when the tick
    // counter wraps.
    for (Uint32 start = SDL_GetTicks(); !movie.IsFinished() && SDL_GetTicks() - start < 10000;) {
        if (movie.Process() == OVU_ERRCODE_HANDLED) {
            ++frames;
            check();
        }
        // Comes after the check, since a video thread that has been let go may draw the next frame
        // over the pixels being read. It is called on passes without a frame too, so a thread that
        // reached the gate in between is not left there.
        ovu_Movie::ReleaseRefresh();
        SDL_Delay(2);
    }
    return frames;
}

class MovieTest : public MovieFixture {};

// A movie of the halves pattern on its own 64 by 64 surface, played windowed
// by Start.
struct Windowed_Movie {
    // The initialisers run in the order in which the members are declared, not as written here.
    // The path must exist before the movie takes a pointer into it, and err must have its -99
    // before the constructor stores a code in it. Destruction runs the other way, surface before
    // movie, so the tests call Stop while both still exist.
    Windowed_Movie(const Temp_Dir &dir, const char *name, int pictures)
        : path(Write_Movie(dir, name, 32, 32, pictures, Halves)), movie(&err, &path[0]),
          surface(Make_Surface16(64, 64, false))
    {
    }
    bool Start()
    {
        // The chain ends at the first call that fails, so Play is not tried on a movie that did
        // not open. No rectangle is given to Open.
        return movie.Load() == OVU_ERRCODE_SUCCESS && movie.Open(0, surface.get(), nullptr) == OVU_ERRCODE_SUCCESS &&
               movie.Play(0, -1, -1) == OVU_ERRCODE_SUCCESS;
    }
    std::string path;
    OVU_ERRCODE err = -99;
    ovu_Movie movie;
    std::unique_ptr<ovu_Surface> surface;
};

// Only the last extension is replaced: a ".avi" in a directory name or in the middle of a file
// name stays. Just the constructor runs, so none of these files has to exist.
TEST_F(MovieTest, AviNamesArePlayedFromTheMpgFile)
{
    const struct {
        const char *given, *used;
    } cases[] = {
        {"intro.avi", "intro.mpg"},
        {"intro.mpg", "intro.mpg"},
        {"dir.avi/clip.avi", "dir.avi/clip.mpg"},
        {"a.avi.mpx", "a.avi.mpg"},
    };
    for (const auto &c : cases) {
        OVU_ERRCODE err = -99;
        ovu_Movie movie(&err, const_cast<char *>(c.given));
        EXPECT_EQ(err, OVU_ERRCODE_SUCCESS) << c.given;
        EXPECT_STREQ(movie.GetFilename(), c.used);
    }
}

// A bad argument and an unknown format give different codes, and the constructor reports both
// through err instead of throwing. The object still exists afterwards, so its later calls have to
// fail cleanly as well.
TEST_F(MovieTest, NamesWithoutAMovieFormatAreRefused)
{
    // One character past kMaxFilename, the shortest name that exceeds the limit.
    const std::string tooLong(ovu_Movie::kMaxFilename + 1, 'a');
    const struct {
        const char *name;
        OVU_ERRCODE code;
    } cases[] = {
        {nullptr, OVU_ERRCODE_BADARGUMENT},
        {tooLong.c_str(), OVU_ERRCODE_BADARGUMENT},
        {"picture.bmp", OVU_ERRCODE_NOMEMORY},
        {"noextension", OVU_ERRCODE_NOMEMORY},
        {"intro.mov", OVU_ERRCODE_NOMEMORY},
    };
    for (const auto &c : cases) {
        OVU_ERRCODE err = -99;
        ovu_Movie movie(&err, const_cast<char *>(c.name));
        EXPECT_EQ(err, c.code) << (c.name ? c.name : "(null)");
        EXPECT_EQ(movie.Load(), OVU_ERRCODE_BADARGUMENT);
        // Open reports a different code from Load for the same rejected object, so callers cannot
        // compare the two against one value.
        EXPECT_EQ(movie.Open(0, nullptr, nullptr), OVU_ERRCODE_FAILED);
    }
}

TEST_F(MovieTest, WithoutAMemoryMapNoNameHasAFormat)
{
    // A root without a memory map in place of the fixture's.
    delete ui;
    OVU_ERRCODE uiErr = -99;
    ui = new ovu_UI(&uiErr, nullptr, nullptr, 64, 48, 16, nullptr);
    ASSERT_EQ(uiErr, OVU_ERRCODE_SUCCESS);
    OVU_ERRCODE err = -99;
    // The same name is accepted in AviNamesArePlayedFromTheMpgFile, so the refusal here comes from
    // the missing memory map and not from the name.
    ovu_Movie movie(&err, const_cast<char *>("intro.mpg"));
    EXPECT_EQ(err, OVU_ERRCODE_NOMEMORY);
}

// Load succeeds for each of these files, even the missing one; the contents are first judged in
// Open. A caller therefore cannot take a successful Load as a sign that the movie can be played.
TEST_F(MovieTest, MissingAndMalformedFilesFailToOpen)
{
    // The length is given because the literal begins with zero bytes; without it the string would
    // end before its first character.
    const std::string header = std::string("\0\0\1\xB3", 4);
    const struct {
        const char *file;
        std::string bytes;
    } cases[] = {
        {"empty.mpg", ""},
        {"garbage.mpg", std::string(3000, '\x5A')},
        {"startcode.mpg", header},
        // A whole sequence header with no picture after it: the decoder
        // would never return from it.
        {"headeronly.mpg", header + std::string("\x0A\x00\x80\x13\xFF\xFF\xE0\xA0", 8)},
        {"toolarge.mpg", header + std::string("\xFF\xFF\xFF\x13\xFF\xFF\xE0\xA0\0\0\1\0", 12)},
    };
    for (const auto &c : cases) {
        const std::string path = dir.write(c.file, c.bytes);
        OVU_ERRCODE err = -99;
        ovu_Movie movie(&err, const_cast<char *>(path.c_str()));
        ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
        EXPECT_EQ(movie.Load(), OVU_ERRCODE_SUCCESS) << c.file;
        EXPECT_EQ(movie.Open(0, nullptr, nullptr), OVU_ERRCODE_FAILED) << c.file;
        // Play after a failed Open must fail too, and must not leave the movie open behind the
        // caller's back.
        EXPECT_EQ(movie.Play(0, -1, -1), OVU_ERRCODE_FAILED) << c.file;
        EXPECT_FALSE(movie.IsOpen());
    }
    OVU_ERRCODE err = -99;
    std::string missing = dir.file("missing.mpg");
    ovu_Movie movie(&err, &missing[0]);
    EXPECT_EQ(movie.Load(), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(movie.Open(0, nullptr, nullptr), OVU_ERRCODE_FAILED);
}

// Only the left and top of the rectangle passed in matter here, as its right and bottom equal
// them. The size comes from the movie, doubled: 10 + 2 * 320 = 650 and 20 + 2 * 240 = 500. The 800
// by 600 surface is large enough that clipping does not change these numbers.
TEST_F(MovieTest, OpenDoublesTheMovieIntoTheRectangle)
{
    std::string path = Write_Movie(dir, "big.mpg", 320, 240, 1, Halves);
    OVU_ERRCODE err = -99;
    ovu_Movie movie(&err, &path[0]);
    ASSERT_EQ(movie.Load(), OVU_ERRCODE_SUCCESS);
    auto surface = Make_Surface16(800, 600, false);
    tagRECT at{10, 20, 10, 20};
    ASSERT_EQ(movie.Open(0, surface.get(), &at), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(movie.GetDestRect().left, 10);
    EXPECT_EQ(movie.GetDestRect().top, 20);
    EXPECT_EQ(movie.GetDestRect().right, 650);
    EXPECT_EQ(movie.GetDestRect().bottom, 500);
    EXPECT_EQ(movie.GetTimePerFrame(), 40u);  // 25 pictures a second
    EXPECT_TRUE(movie.IsOpen());
    EXPECT_FALSE(movie.IsPlaying());
    // Already open: nothing changes.
    tagRECT other{0, 0, 5, 5};
    // A second Open reports success but ignores both arguments: the null surface does no harm and
    // the right edge stays at 650 instead of moving to 5.
    EXPECT_EQ(movie.Open(0, nullptr, &other), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(movie.GetDestRect().right, 650);
}

TEST_F(MovieTest, DestinationRectangleIsClippedToTheSurface)
{
    std::string path = Write_Movie(dir, "clip.mpg", 64, 48, 1, Halves);
    OVU_ERRCODE err = -99;
    ovu_Movie movie(&err, &path[0]);
    auto surface = Make_Surface16(100, 80, false);
    // Set before there is a surface and larger than the one that follows on three sides. Against
    // 100 by 80, left goes from -10 to 0, right from 200 to 100 and bottom from 300 to 80, while
    // top stays at 5.
    movie.SetDestRect(-10, 5, 200, 300);
    // The setter returns the surface it replaces, which is null the first time.
    EXPECT_EQ(movie.SetDestSurface(surface.get()), nullptr);
    long l, t, r, b;
    movie.GetDestRect(&l, &t, &r, &b);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(t, 5);
    EXPECT_EQ(r, 100);
    EXPECT_EQ(b, 80);
    movie.SetDestRect(nullptr);
    EXPECT_EQ(movie.GetDestRect().right, 0);
    // This setter returns the old value as well: 0 at first, then the 7 stored by the call before.
    EXPECT_EQ(movie.SetTimePerFrame(7), 0u);
    EXPECT_EQ(movie.SetTimePerFrame(9), 7u);
}

// The result is 1000 / fps in whole milliseconds with the fraction dropped: 15 gives 66 from
// 66.67, and 60 gives 16 from 16.67. Rates that are zero or negative give 0, and so does 0.5,
// although the division alone would make it 2000.
TEST_F(MovieTest, TimePerFrameIsTruncated)
{
    const struct {
        double fps;
        unsigned long ms;
    } cases[] = {{15, 66}, {25, 40}, {30, 33}, {29.97, 33}, {60, 16}, {0, 0}, {-3, 0}, {0.5, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(ovu_Movie::TimePerFrameFor(c.fps), c.ms) << c.fps;
    // NaN fails every ordered comparison, so a plain test for "rate too low" would let it through,
    // and converting it to an integer is undefined. It needs a check that treats it as no rate.
    EXPECT_EQ(ovu_Movie::TimePerFrameFor(std::numeric_limits<double>::quiet_NaN()), 0u);
    EXPECT_EQ(ovu_Movie::TimePerFrameFor(std::numeric_limits<double>::infinity()), 0u);
}

TEST_F(MovieTest, VolumeOutsideItsRangeIsRefused)
{
    std::string path = Write_Movie(dir, "vol.mpg", 64, 48, 1, Halves);
    OVU_ERRCODE err = -99;
    ovu_Movie movie(&err, &path[0]);
    ASSERT_EQ(movie.Load(), OVU_ERRCODE_SUCCESS);
    // Starts at a value SetVolume refuses, so the -2500 read back below must have been written by
    // GetVolume.
    long volume = 1;
    EXPECT_EQ(movie.SetVolume(-2500), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(movie.SetVolume(1), OVU_ERRCODE_REFUSED);
    EXPECT_EQ(movie.SetVolume(-10001), OVU_ERRCODE_REFUSED);
    // Read after two refused calls, to show that a refusal keeps the last accepted volume and does
    // not clamp to the nearest limit.
    EXPECT_EQ(movie.GetVolume(&volume), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(volume, -2500);
    // Both ends of the range, -10000 and 0, are themselves allowed.
    EXPECT_EQ(movie.SetVolume(-10000), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(movie.SetVolume(0), OVU_ERRCODE_SUCCESS);
}

// The parameter is the is555 argument of Make_Surface16, so each test of this suite runs once for
// each pixel format.
class MoviePlayTest : public MovieTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MoviePlayTest, WindowedMovieDecodesItsColoursOntoA16BitSurface)
{
    std::string path = Write_Movie(dir, "halves.mpg", 64, 48, 3, Halves);
    OVU_ERRCODE err = -99;
    ovu_Movie movie(&err, &path[0]);
    ASSERT_EQ(movie.Load(), OVU_ERRCODE_SUCCESS);
    auto surface = Make_Surface16(100, 80, GetParam());
    // Black first, so that pixels outside the picture have a known colour to be compared with.
    SDL_FillRect(surface->Pixmap(), nullptr, 0);
    tagRECT at{8, 8, 8, 8};
    ASSERT_EQ(movie.Open(0, surface.get(), &at), OVU_ERRCODE_SUCCESS);
    ASSERT_EQ(movie.Play(0, -1, -1), OVU_ERRCODE_SUCCESS);
    EXPECT_TRUE(movie.IsPlaying());
    SDL_Surface *s = surface->Pixmap();
    const int frames = Show_Until_Finished(movie, [&] {
        // The picture is 64 pixels wide, four macroblocks of 16, and Halves changes colour at
        // column 2. With the corner at 8 the edge lies between x = 39 and x = 40, and the two
        // middle samples sit directly on either side of it. Windowed play draws at the movie's own
        // size, so the picture ends at x = 71 and y = 55.
        Expect_Colour(s, 8 + 4, 8 + 4, kRed);
        Expect_Colour(s, 8 + 31, 8 + 47, kRed);
        Expect_Colour(s, 8 + 32, 8 + 0, kBlue);
        Expect_Colour(s, 8 + 63, 8 + 47, kBlue);
        Expect_Colour(s, 7, 7, 0);       // outside the picture: untouched
        Expect_Colour(s, 72, 56, 0);
    });
    // At least one and not exactly three, because the decoder may drop pictures that are late.
    EXPECT_GE(frames, 1);
    EXPECT_TRUE(movie.IsFinished());
    // Reaching the end does not replace Stop: after it the movie no longer counts as playing and
    // Process has nothing left to handle.
    EXPECT_EQ(movie.Stop(), OVU_ERRCODE_SUCCESS);
    EXPECT_FALSE(movie.IsPlaying());
    EXPECT_EQ(movie.Process(), OVU_ERRCODE_UNHANDLED);
}

INSTANTIATE_TEST_SUITE_P(Formats, MoviePlayTest, ::testing::Values(false, true));

// A rendered picture's pixels, not flat macroblocks: gradients across every
// block and a sharp edge come back from the decoder within the 5-6-5
// surface's tolerance (a flat colour per macroblock would be off by some 30
// at a block's edges).
TEST_F(MovieTest, APictureOfPixelsDecodesItsGradientsAndItsEdge)
{
    const int width = 64, height = 48;
    auto colour = [](int x, int y) {
        // The factors keep both gradients within a byte: 63 * 4 = 252 and 47 * 5 = 235. Blue jumps
        // from 40 to 200 at x = 32, which is the sharp edge. As an example, the pixel at 20, 24 is
        // red 80, green 120, blue 40.
        return (uint32_t(x * 4) << 16) | (uint32_t(y * 5) << 8) | uint32_t(x < 32 ? 40 : 200);
    };
    mpeg1::StreamSpec spec;
    spec.width = width;
    spec.height = height;
    spec.minimumBytes = 4096;
    std::vector<uint8_t> rgb;
    // Row by row from the top, three bytes a pixel in the order red, green, blue, which makes 64 *
    // 48 * 3 = 9216 bytes.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int shift : {16, 8, 0})
                rgb.push_back(static_cast<uint8_t>(colour(x, y) >> shift));
    const mpeg1::Picture picture = mpeg1::PixelPicture(spec, rgb);
    ASSERT_FALSE(picture.rgb.empty());
    // Several copies: the decoder drops pictures it finds late, and on a
    // loaded machine it found both of two late, so none was shown.
    const std::vector<uint8_t> bytes = mpeg1::WriteStream(spec, std::vector<mpeg1::Picture>(8, picture));
    ASSERT_FALSE(bytes.empty());
    std::string path = dir.write("pixels.mpg", std::string(bytes.begin(), bytes.end()));

    OVU_ERRCODE err = -99;
    ovu_Movie movie(&err, &path[0]);
    ASSERT_EQ(movie.Load(), OVU_ERRCODE_SUCCESS);
    auto surface = Make_Surface16(80, 64, false);
    tagRECT at{0, 0, 0, 0};
    ASSERT_EQ(movie.Open(0, surface.get(), &at), OVU_ERRCODE_SUCCESS);
    ASSERT_EQ(movie.Play(0, -1, -1), OVU_ERRCODE_SUCCESS);
    const int frames = Show_Until_Finished(movie, [&] {
        // Forty samples a frame. The columns 28 and 36 lie four pixels to either side of the edge
        // at 32, so a smeared edge would show without testing the edge pixels themselves.
        for (int x : {2, 10, 20, 28, 36, 44, 52, 61})
            for (int y : {2, 13, 24, 35, 45})
                Expect_Colour(surface->Pixmap(), x, y, colour(x, y));
    });
    EXPECT_GE(frames, 1);
    EXPECT_EQ(movie.Stop(), OVU_ERRCODE_SUCCESS);
}

TEST_F(MovieTest, FullScreenMovieIsDoubledWithoutTheGate)
{
    std::string path = Write_Movie(dir, "full.mpg", 32, 32, 10, [](int, int) { return Rgb(kGreen); });
    OVU_ERRCODE err = -99;
    ovu_Movie movie(&err, &path[0]);
    ASSERT_EQ(movie.Load(), OVU_ERRCODE_SUCCESS);
    auto surface = Make_Surface16(96, 96, false);
    SDL_FillRect(surface->Pixmap(), nullptr, 0);
    tagRECT at{0, 0, 0, 0};
    ASSERT_EQ(movie.Open(0, surface.get(), &at), OVU_ERRCODE_SUCCESS);
    ASSERT_EQ(movie.Play(1, -1, -1), OVU_ERRCODE_SUCCESS);
    for (Uint32 start = SDL_GetTicks(); !movie.IsFinished() && SDL_GetTicks() - start < 10000;) {
        // Without the display callback no frame ever waits for the UI.
        EXPECT_EQ(movie.Process(), OVU_ERRCODE_UNHANDLED);
        // There is no ReleaseRefresh in this loop: the video thread is not held, so the test only
        // waits for the end.
        SDL_Delay(5);
    }
    EXPECT_TRUE(movie.IsFinished());
    // The pixels are read only after the movie has finished, because without the gate nothing
    // keeps the video thread from drawing during the comparison. Doubling turns 32 by 32 into 64
    // by 64, so 60, 60 is green only if the picture was enlarged, and 70, 70 must still be black.
    Expect_Colour(surface->Pixmap(), 10, 10, kGreen);
    Expect_Colour(surface->Pixmap(), 60, 60, kGreen);  // inside 64 by 64
    Expect_Colour(surface->Pixmap(), 70, 70, 0);
    EXPECT_EQ(movie.Stop(), OVU_ERRCODE_SUCCESS);
}

TEST_F(MovieTest, WithoutADestinationTheMoviePlaysOnTheScreen)
{
    std::string path = Write_Movie(dir, "screen.mpg", 32, 32, 1, Halves);
    OVU_ERRCODE err = -99;
    ovu_Movie movie(&err, &path[0]);
    ASSERT_EQ(movie.Load(), OVU_ERRCODE_SUCCESS);
    ASSERT_NE(ui->Primary(), nullptr);
    // Open is left out on purpose: Play has to open the movie itself and take the primary surface
    // as its destination.
    EXPECT_EQ(movie.Play(0, -1, -1), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(movie.GetDestSurface(), ui->Primary());
    EXPECT_EQ(movie.Stop(), OVU_ERRCODE_SUCCESS);
}

TEST_F(MovieTest, ProcessTakesOnlyItsOwnSurfaceFromTheWaitingList)
{
    auto colour = [](int, int) { return Rgb(kRed); };
    // Forty pictures of 40 ms last 1.6 seconds, and the gate holds each movie after its first
    // frame, so neither should end while the counts are checked.
    std::string a = Write_Movie(dir, "a.mpg", 32, 32, 40, colour);
    std::string b = Write_Movie(dir, "b.mpg", 32, 32, 40, colour);
    OVU_ERRCODE err = -99;
    ovu_Movie first(&err, &a[0]), second(&err, &b[0]);
    ASSERT_EQ(first.Load(), OVU_ERRCODE_SUCCESS);
    ASSERT_EQ(second.Load(), OVU_ERRCODE_SUCCESS);
    auto surfaceA = Make_Surface16(64, 64, false), surfaceB = Make_Surface16(64, 64, false);
    ASSERT_EQ(first.Open(0, surfaceA.get(), nullptr), OVU_ERRCODE_SUCCESS);
    ASSERT_EQ(second.Open(0, surfaceB.get(), nullptr), OVU_ERRCODE_SUCCESS);
    ASSERT_EQ(first.Play(0, -1, -1), OVU_ERRCODE_SUCCESS);
    ASSERT_EQ(second.Play(0, -1, -1), OVU_ERRCODE_SUCCESS);
    // Each video thread stops at the gate after its first frame.
    ASSERT_TRUE(Wait_Until([] { return ovu_Movie::WaitingCount() >= 2; }));
    // The count covers both movies, one frame each; a thread held at the gate cannot add a second.
    ASSERT_EQ(ovu_Movie::WaitingCount(), 2);
    EXPECT_EQ(first.Process(), OVU_ERRCODE_HANDLED);
    EXPECT_EQ(ovu_Movie::WaitingCount(), 1);
    // Nothing was released since the call before, so the first movie's thread cannot have drawn
    // again. The frame still listed belongs to the second movie and must not be taken by this one.
    EXPECT_EQ(first.Process(), OVU_ERRCODE_UNHANDLED);
    EXPECT_EQ(second.Process(), OVU_ERRCODE_HANDLED);
    EXPECT_EQ(ovu_Movie::WaitingCount(), 0);
    // Stopping lets the waiting threads go.
    EXPECT_EQ(first.Stop(), OVU_ERRCODE_SUCCESS);
    // Stop has to free a thread that is still held at the gate, as ReleaseRefresh is never called
    // in this test.
    EXPECT_EQ(second.Stop(), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(ovu_Movie::WaitingCount(), 0);
}

TEST_F(MovieTest, PauseHoldsTheMovieAndResumeClearsTheFlag)
{
    std::string path = Write_Movie(dir, "pause.mpg", 32, 32, 40, Halves);
    OVU_ERRCODE err = -99;
    ovu_Movie movie(&err, &path[0]);
    ASSERT_EQ(movie.Load(), OVU_ERRCODE_SUCCESS);
    auto surface = Make_Surface16(64, 64, false);
    // Accepted without effect before Play, and the paused flag must not be set, or the movie would
    // start out paused.
    EXPECT_EQ(movie.Pause(), OVU_ERRCODE_SUCCESS);  // not playing: nothing
    EXPECT_FALSE(movie.IsPaused());
    ASSERT_EQ(movie.Open(0, surface.get(), nullptr), OVU_ERRCODE_SUCCESS);
    ASSERT_EQ(movie.Play(0, -1, -1), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(movie.Pause(), OVU_ERRCODE_SUCCESS);
    EXPECT_TRUE(movie.IsPaused());
    // A paused movie handles no frame, even if its video thread had already drawn one before the
    // pause.
    EXPECT_EQ(movie.Process(), OVU_ERRCODE_UNHANDLED);
    EXPECT_EQ(movie.Resume(), OVU_ERRCODE_SUCCESS);
    EXPECT_FALSE(movie.IsPaused());
    // Close is called while the movie is playing, without a Stop before it, so it must end
    // playback as well as close the movie.
    EXPECT_EQ(movie.Close(), OVU_ERRCODE_SUCCESS);
    EXPECT_FALSE(movie.IsOpen());
    EXPECT_FALSE(movie.IsPlaying());
}

// --- modal play ---

struct Scripted_Mouse {
    // Static because the lambdas in ops capture nothing and can reach only static data. The values
    // therefore outlive a test, and each test calls Reset before it installs the table.
    static int hides, shows, suspends, resumes;
    static std::vector<ovu_MouseEvent> events;
    static size_t next;
    static void Reset(std::vector<ovu_MouseEvent> e)
    {
        hides = shows = suspends = resumes = 0;
        events = std::move(e);
        next = 0;
    }
    static const ovu_MovieMouseOps ops;
};
int Scripted_Mouse::hides, Scripted_Mouse::shows, Scripted_Mouse::suspends, Scripted_Mouse::resumes;
std::vector<ovu_MouseEvent> Scripted_Mouse::events;
size_t Scripted_Mouse::next;
// The entries are matched by position, so their order must follow ovu_MovieMouseOps. The first
// four only count their calls; the fifth reports an event with all fields zero.
const ovu_MovieMouseOps Scripted_Mouse::ops = {
    [](int) { ++suspends; },
    [] { ++resumes; },
    [] { ++hides; },
    [] { ++shows; },
    [](ovu_MouseEvent *out) { *out = ovu_MouseEvent{0, 0, 0, 0, 0, 0, 0}; },
    [](ovu_MouseEvent *out) {
        // Once the script is used up the answer is "no event", so an empty script means a mouse
        // that is never touched.
        if (next >= events.size())
            return false;
        *out = events[next++];
        return true;
    },
};

class ModalMovieTest : public MovieTest {
protected:
    void TearDown() override
    {
        // The table is removed before the base fixture is taken down, so the scripted mouse does
        // not stay installed for the tests that follow.
        ovu_SetMovieMouseOps(nullptr);
        MovieTest::TearDown();
    }
    // A long movie played modally on its own surface.
    void Play_Modal(bool fullScreen)
    {
        // 200 pictures at 24 a second last about 8.3 seconds. The limits on elapsed in the tests
        // are well below that, so meeting them shows that input ended the movie.
        path = Write_Movie(dir, "modal.mpg", 32, 32, 200, Halves, mpeg1::kRate24);
        OVU_ERRCODE err = -99;
        movie.reset(new ovu_Movie(&err, &path[0]));
        ASSERT_EQ(movie->Load(), OVU_ERRCODE_SUCCESS);
        surface = Make_Surface16(64, 64, false);
        ASSERT_EQ(movie->Open(ovu_Movie::kOpenModal, surface.get(), nullptr), OVU_ERRCODE_SUCCESS);
        // Play blocks in modal mode, so the time around this one call is the time the movie was on
        // screen. A failed ASSERT leaves only this helper, not the test that called it.
        const Uint32 start = SDL_GetTicks();
        ASSERT_EQ(movie->Play(fullScreen, -1, -1), OVU_ERRCODE_SUCCESS);
        elapsed = SDL_GetTicks() - start;
    }
    std::string path;
    std::unique_ptr<ovu_Movie> movie;
    std::unique_ptr<ovu_Surface> surface;
    Uint32 elapsed = 0;
};

TEST_F(ModalMovieTest, PressPausesAndReleaseStops)
{
    // One field set to 1 is the press, and all fields zero is the release. Both are needed: the
    // press alone only pauses, and the release after it stops the movie.
    ovu_MouseEvent press{0, 0, 1, 0, 0, 0, 0}, release{0, 0, 0, 0, 0, 0, 0};
    Scripted_Mouse::Reset({press, release});
    ovu_SetMovieMouseOps(&Scripted_Mouse::ops);
    // Emptied first, so that the head of the list examined below was added by the modal movie.
    ui->FlushDirtyList();
    Play_Modal(false);
    EXPECT_FALSE(movie->IsPlaying());
    EXPECT_FALSE(movie->IsFinished());  // 200 pictures at 24 a second: stopped early
    // The whole screen is to be drawn again.
    auto *dirty = ui->GetDirtyList()->GetHead();
    ASSERT_NE(dirty, nullptr);
    EXPECT_EQ(dirty->element->left, 0);
    EXPECT_EQ(dirty->element->top, 0);
    EXPECT_EQ(dirty->element->right, 640);
    EXPECT_EQ(dirty->element->bottom, 480);
    EXPECT_LT(elapsed, 5000u);
    // Both events were fetched, so the movie did not stop on the press already.
    EXPECT_EQ(Scripted_Mouse::next, 2u);
    // One hide matched by one show: the pointer has to come back after a movie that was cut short,
    // too.
    EXPECT_EQ(Scripted_Mouse::hides, 1);
    EXPECT_EQ(Scripted_Mouse::shows, 1);
}

TEST_F(ModalMovieTest, FullScreenModalMovieSuspendsAndResumesTheMouse)
{
    // The press is in a different field from the one in PressPausesAndReleaseStops, so that field
    // has to be recognised as well.
    ovu_MouseEvent press{0, 0, 0, 1, 0, 0, 0}, release{0, 0, 0, 0, 0, 0, 0};
    Scripted_Mouse::Reset({press, release});
    ovu_SetMovieMouseOps(&Scripted_Mouse::ops);
    Play_Modal(true);
    EXPECT_FALSE(movie->IsPlaying());
    // Exactly one of each: a suspend without its resume would leave the mouse dead after the
    // movie.
    EXPECT_EQ(Scripted_Mouse::suspends, 1);
    EXPECT_EQ(Scripted_Mouse::resumes, 1);
}

TEST_F(ModalMovieTest, AKeyStopsAtOnceAndAQuitStaysQueued)
{
    // No mouse events, so only the keyboard can end this movie early.
    Scripted_Mouse::Reset({});
    ovu_SetMovieMouseOps(&Scripted_Mouse::ops);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_SPACE;
    // Both events are queued before Play_Modal, since the test thread is inside Play until the
    // movie is over and could not push them later.
    ASSERT_EQ(SDL_PushEvent(&key), 0);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 0);
    Play_Modal(false);
    EXPECT_FALSE(movie->IsPlaying());
    EXPECT_LT(elapsed, 2000u);
    SDL_Event e;
    // The key was used up by the movie, so it cannot act on whatever runs next, while the quit
    // must still reach the application's own loop. SDL_GETEVENT also removes the quit, which keeps
    // it out of later tests.
    EXPECT_EQ(SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_EVENTMASK(SDL_KEYDOWN)), 0);
    EXPECT_EQ(SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_EVENTMASK(SDL_QUIT)), 1);
}

TEST_F(ModalMovieTest, WithoutInputTheMovieRunsToItsEnd)
{
    path = Write_Movie(dir, "short.mpg", 32, 32, 3, Halves);
    Scripted_Mouse::Reset({});
    ovu_SetMovieMouseOps(&Scripted_Mouse::ops);
    OVU_ERRCODE err = -99;
    ovu_Movie m(&err, &path[0]);
    ASSERT_EQ(m.Load(), OVU_ERRCODE_SUCCESS);
    auto s = Make_Surface16(64, 64, false);
    ASSERT_EQ(m.Open(ovu_Movie::kOpenModal, s.get(), nullptr), OVU_ERRCODE_SUCCESS);
    // Nobody calls Process or ReleaseRefresh here, so Play itself must serve the gate; otherwise
    // the three pictures would never all be shown.
    ASSERT_EQ(m.Play(0, -1, -1), OVU_ERRCODE_SUCCESS);
    EXPECT_TRUE(m.IsFinished());
    EXPECT_EQ(m.Stop(), OVU_ERRCODE_SUCCESS);
}

// --- sound through the mixer ---

// smpeg's audio callback would run without an audio decoder behind it.
TEST_F(MovieTest, AMovieWithoutSoundIsNeverHookedIntoTheMixer)
{
    // Declared before the movie, so it is destroyed after it.
    ovu_SdlAudioManager audio(0);
    ui->RegisterObject(&audio);
    Windowed_Movie w(dir, "sound.mpg", 40);
    ASSERT_TRUE(w.Start());
    EXPECT_EQ(Mix_GetMusicHookData(), nullptr);
    // The mixer goes round a few times while the movie plays.
    static std::atomic<int> mixes;
    // Atomic because the mixer calls back on its own thread, and static because the lambda may not
    // capture anything. It is set to 0 before the callback is installed, so only mixes from this
    // movie count.
    mixes = 0;
    Mix_SetPostMix([](void *, Uint8 *, int) { ++mixes; }, nullptr);
    // Three rounds of the mixer prove that it was really running, so the null hook below means
    // more than that no sound had been mixed yet.
    EXPECT_TRUE(Wait_Until([] { return mixes.load() >= 3; }));
    Mix_SetPostMix(nullptr, nullptr);
    EXPECT_EQ(Mix_GetMusicHookData(), nullptr);
    EXPECT_EQ(w.movie.Stop(), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(Mix_GetMusicHookData(), nullptr);
    // Unregistered while audio is still alive, as ui would otherwise keep a pointer to a local
    // object. The cast selects the overload for audio managers.
    ui->RegisterObject(static_cast<ovu_AudioManager *>(nullptr));
}

TEST_F(MovieTest, WithoutAnAudioDeviceTheMoviePlaysSilently)
{
    const char *saved = getenv("SDL_AUDIODRIVER");
    // Copied into a string before setenv, which may overwrite or free the text getenv points to.
    std::string driver = saved ? saved : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        ovu_SdlAudioManager audio(0);
        EXPECT_FALSE(audio.UsingAudio());
        ui->RegisterObject(&audio);
        Windowed_Movie w(dir, "silent.mpg", 3);
        ASSERT_TRUE(w.Start());
        EXPECT_EQ(Mix_GetMusicHookData(), nullptr);
        // Only the number of frames matters, so the check is empty: without sound the pictures
        // must still be shown.
        EXPECT_GE(Show_Until_Finished(w.movie, [] {}), 1);
        EXPECT_EQ(w.movie.Stop(), OVU_ERRCODE_SUCCESS);
    }
    setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
}

// --- the cache and the counts ---

TEST_F(MovieTest, TheManagerSharesMoviesAndCountsEveryObject)
{
    // The fixture's own objects are already counted, so the test compares with this starting value
    // and not with zero.
    const int32_t objectsBefore = ovu_Base::m_baseRefCount;
    {
        std::string path = Write_Movie(dir, "shared.mpg", 32, 32, 1, Halves);
        ovu_MovieManager manager(1);
        ASSERT_NE(manager.MovieResource(), nullptr);
        EXPECT_EQ(manager.AddSearchPath(const_cast<char *>(dir.path().c_str())), OVU_ERRCODE_SUCCESS);
        // The name differs in case from the file on disk, yet it must be found, and GetFilename
        // then gives the full path in lower case.
        ovu_Movie *one = manager.Load(const_cast<char *>("Shared.mpg"));
        ASSERT_NE(one, nullptr);
        EXPECT_EQ(std::string(one->GetFilename()), dir.file("shared.mpg"));
        // A second Load returns the same object and counts as a second use. The first Unload, by
        // pointer, leaves it alive; the second, by name, removes the last use and destroys it.
        EXPECT_EQ(manager.Load(const_cast<char *>("Shared.mpg")), one);
        EXPECT_EQ(ovu_Movie::LiveMovies(), 1);
        EXPECT_EQ(manager.Unload(one), OVU_ERRCODE_SUCCESS);
        EXPECT_EQ(ovu_Movie::LiveMovies(), 1);
        EXPECT_EQ(manager.Unload(const_cast<char *>("Shared.mpg")), OVU_ERRCODE_SUCCESS);
        EXPECT_EQ(ovu_Movie::LiveMovies(), 0);
        EXPECT_EQ(manager.Load(const_cast<char *>("nothing.bmp")), nullptr);
        EXPECT_EQ(manager.RemoveSearchPath(const_cast<char *>(dir.path().c_str())), OVU_ERRCODE_SUCCESS);
    }
    {
        // With 0 the manager has no resource behind it. Its calls must cope with that: Load finds
        // nothing, adding a path is refused, and Unload still reports success.
        ovu_MovieManager empty(0);
        EXPECT_EQ(empty.MovieResource(), nullptr);
        EXPECT_EQ(empty.Load(const_cast<char *>("x.mpg")), nullptr);
        EXPECT_EQ(empty.AddSearchPath(const_cast<char *>("/tmp")), OVU_ERRCODE_BADARGUMENT);
        EXPECT_EQ(empty.Unload(const_cast<char *>("x.mpg")), OVU_ERRCODE_SUCCESS);
    }
    // Checked after both managers are gone, so an object leaked by either of them would leave the
    // count too high.
    EXPECT_EQ(ovu_Base::m_baseRefCount, objectsBefore);
    EXPECT_EQ(ovu_Movie::LiveMovies(), 0);
}

}  // namespace

namespace {

TEST(MpegMovieFormat, DeclaredRateAndPlayabilityFromTheSequenceHeader)
{
    // Stops just before the byte that holds the rate code, so each case can add its own. In that
    // byte the low digit chooses the rate: 3 is 25 and 5 is 30, while 0 and 9 give none. The
    // explicit lengths keep the zero bytes inside the literals.
    const std::string header("\0\0\1\xB3\x14\x00\xF0", 7);  // 320 by 240
    const std::string rest("\xFF\xFF\xE0\xA0", 4);
    const std::string picture("\0\0\1\0", 4);
    const struct {
        std::string bytes;
        double rate;
        bool playable;
    } cases[] = {
        {header + "\x13" + rest + picture, 25, true},
        {header + "\x15" + rest + picture, 30, true},
        {header + "\x13" + rest, 25, false},                          // no picture follows
        {header + "\x10" + rest + picture, 0, false},                 // forbidden rate code
        {header + "\x19" + rest + picture, 0, false},                 // reserved rate code
        {header + "\x13" + "\xFF\xFF\xC0\xA0" + picture, 25, false},  // marker bit clear
        {std::string("\0\0\1\xB3\x00\x00\xF0\x13", 8) + rest + picture, 25, false},  // no width
        {header.substr(0, 6), 0, false},
        {"", 0, false},
    };
    // Rate and playability are judged separately: a header with no picture after it still declares
    // 25 but is not playable. A header cut off before the rate byte yields 0.
    for (const auto &c : cases) {
        const auto *bytes = reinterpret_cast<const unsigned char *>(c.bytes.data());
        EXPECT_DOUBLE_EQ(ovu_MpegMovieFormat::DeclaredPictureRate(bytes, c.bytes.size()), c.rate);
        EXPECT_EQ(ovu_MpegMovieFormat::LooksPlayable(bytes, c.bytes.size()), c.playable) << c.bytes.size();
    }
    // The casts choose the overload that takes a single const char pointer, since a bare nullptr
    // would not say which type is meant. Null gives "not playable" and a rate of 0.
    EXPECT_FALSE(ovu_MpegMovieFormat::LooksPlayable(static_cast<const char *>(nullptr)));
    EXPECT_EQ(ovu_MpegMovieFormat::DeclaredPictureRate(static_cast<const char *>(nullptr)), 0);
}

}  // namespace

}  // namespace ovu_movie_test
