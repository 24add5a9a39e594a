// The threaded load screen on SDL's screen while the mouse thread runs, as
// the front end has them when it builds its windows: the load screen's own
// thread animates the bar while the main thread reports progress, the mouse
// waits meanwhile, and both hand the screen back when the load ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/core/ovu_mouse.h"
#include "shell/screens/mt7_loadscrn.h"
#include "tests/common/controls_fixture.h"
#include "tests/common/sdl_screen_fixture.h"
#include "tests/common/test_images.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace load_screen_thread_test {

namespace {

const long kBarX = 100, kBarY = 200, kBarW = 200, kBarH = 20;
const unsigned int kBarColor = 0x000000FF;   // red (0x00BBGGRR)
const unsigned int kCursorColor = 0x00FFFFFF;

// A load screen that reads back, as it draws each frame's bar, the value
// drawn and how many pixels of the bar's middle row came out red on the
// screen. It records on the drawing thread without a lock of its own, so
// the test adds no ordering between the threads beyond the load screen's:
// the record is read once the drawing thread has ended.
class Watched_Load_Screen : public mt7_LoadScrn {
public:
    struct Frame {
        long value;
        long redColumns;
    };
    // The picture and text bases are virtual: the last class builds them,
    // as the load screen does, without a picture and with no text.
    explicit Watched_Load_Screen(OVU_ERRCODE *err)
        : ovu_ImageBase(1, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY, OVU_IMAGEBASE_BLTFLAG_COPY),
          ovu_TextBase("", 0),
          mt7_LoadScrn(err, 1, kBarX, kBarY, kBarW, kBarH, nullptr, nullptr)
    {
    }
    OVU_ERRCODE DrawBar(ovu_Surface *surface, tagRECT *rect) override
    {
        const OVU_ERRCODE result = mt7_LoadScrn::DrawBar(surface, rect);
        long red = 0;
        const long y = (rect->top + rect->bottom) / 2;
        for (long x = rect->left; x < rect->right; ++x)
            red += IsColorOn(surface, x, y, kBarColor);
        seen.push_back({GetCurValue(), red});
        return result;
    }
    std::vector<Frame> seen;
};

class LoadScreenThreadTest : public Sdl_Screen_Fixture {
protected:
    // The mouse thread up with an 8 by 8 white cursor, as the menus have it.
    void StartMouse()
    {
        OVU_ERRCODE err = -99;
        mouse = new ovu_SdlMouse(1, &err, nullptr, 0);
        ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
        ui->RegisterObject(mouse);
        std::vector<std::vector<test_images::Rgb>> rows(8, std::vector<test_images::Rgb>(8, {255, 255, 255}));
        std::string file = dir.write("arrow.bmp", test_images::Bmp24(8, 8, rows));
        ASSERT_EQ(mouse->SetCursor(0, const_cast<char *>(file.c_str())), OVU_ERRCODE_SUCCESS);
        ASSERT_EQ(mouse->Start(), OVU_ERRCODE_SUCCESS);
        Focus(true);
    }
    // The mouse thread has taken every queued event and gone round twice
    // more, so what followed them is drawn.
    bool MouseSettled()
    {
        SDL_Event peek;
        if (!Wait_Until([&] { return SDL_PeepEvents(&peek, 1, SDL_PEEKEVENT, ovu_SdlMouse::kEventMask) == 0; }))
            return false;
        const uint32_t passes = mouse->ThreadPasses();
        return Wait_Until([&] { return mouse->ThreadPasses() >= passes + 2; });
    }
    // The drawing thread has drawn `count` more frames.
    bool FramesAfter(const mt7_LoadScrn &screen, unsigned long start, unsigned long count)
    {
        return Wait_Until([&] { return screen.FramesDrawn() >= start + count; });
    }

    Temp_Dir dir;
};

TEST_F(LoadScreenThreadTest, TheBarAnimatesFromItsThreadWhileTheLoadReportsProgressAndTheMouseWaits)
{
    ASSERT_NO_FATAL_FAILURE(StartMouse());
    ASSERT_TRUE(MouseSettled());
    OVU_ERRCODE err = -99;
    Watched_Load_Screen screen(&err);
    ASSERT_EQ(err, OVU_ERRCODE_SUCCESS);
    screen.SetBarColor(kBarColor);

    ASSERT_EQ(screen.BeginLoadScreen(10, true), 1);
    ASSERT_NE(screen.Thread(), nullptr);
    EXPECT_TRUE(mouse->IsSuspended());
    // Frames come from the thread alone while nothing is reported; each
    // report shows on the frames that follow it.
    ASSERT_TRUE(FramesAfter(screen, screen.FramesDrawn(), 3));
    for (int value = 1; value <= 10; ++value) {
        screen.UpdateLoadProgress(value);
        ASSERT_TRUE(FramesAfter(screen, screen.FramesDrawn(), 2)) << value;
    }
    // The mouse stays suspended while the pointer moves during the load.
    Move(150, 205);
    ASSERT_TRUE(MouseSettled());
    EXPECT_TRUE(mouse->IsSuspended());

    EXPECT_EQ(screen.EndLoadScreen(), 1);
    EXPECT_EQ(screen.Thread(), nullptr);
    EXPECT_FALSE(screen.IsActive());
    EXPECT_FALSE(mouse->IsSuspended());
    // Every value reported was drawn, the bar as long as the load was far.
    for (long value = 0; value <= 10; ++value) {
        SCOPED_TRACE(value);
        auto frame = std::find_if(screen.seen.begin(), screen.seen.end(),
                                  [&](const Watched_Load_Screen::Frame &f) { return f.value == value; });
        ASSERT_NE(frame, screen.seen.end());
        EXPECT_EQ(frame->redColumns, kBarW * value / 10);
    }
    const unsigned long frames = screen.FramesDrawn();
    // Once the load has ended the screen is the mouse's again: the cursor
    // comes back where the pointer is, over the cleared bar.
    Move(151, 205);
    ASSERT_TRUE(MouseSettled());
    EXPECT_EQ(screen.FramesDrawn(), frames);
    ovu_Surface *primary = ui->Primary();
    EXPECT_TRUE(IsColorOn(primary, 152, 206, kCursorColor));
    mouse->End();
    long red = 0;
    for (long y = kBarY; y < kBarY + kBarH; ++y)
        for (long x = kBarX; x < kBarX + kBarW; ++x)
            red += IsColorOn(primary, x, y, kBarColor);
    EXPECT_EQ(red, 0);
}

}  // namespace

}  // namespace load_screen_thread_test
