/*
 * Opens the OpenGL device in an SDL video session and checks the window, clears, projection,
 * screenshots, input grabbing, error handling and the rendering lock. Drawing tests put quads
 * straight into the back buffer and read pixels or depths back from GL. The GL calls go through
 * static members of the device class, so Open must come before Quad, Pixel, Depth or Read.
 * TearDown releases the device while the video session beneath it is still up.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

#include "render/opengl_device.h"
#include "tests/support/sdl_video_session.h"

// Xlib's macros (None, Bool ...) clash with gtest's names: include it last.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace opengl_device_gl_test {

namespace {

const int W = 640, H = 480;
// Mode 7 must stay 640 x 480, because Pixel and Depth turn y into a GL row with H, and Read sizes
// its buffer from W and H.
const VIDEO_RESOLUTION MODE_640_480_32 = 7;

typedef OpenGLDevice GL;

class OpenGLDeviceTest : public Sdl_Video_Session {
protected:
    void TearDown() override
    {
        if (Device)
            Device->Release();
        Sdl_Video_Session::TearDown();
    }

    void Open(bool windowed = true, VIDEO_RESOLUTION mode = MODE_640_480_32)
    {
        Device = Create_Video_Device(windowed, mode);
        ASSERT_NE(Device, nullptr);
    }

    // RGB bytes of the whole buffer, bottom row first.
    std::vector<unsigned char> Read(GLenum buffer)
    {
        std::vector<unsigned char> rgb(static_cast<size_t>(W) * H * 3);
        GL::glPixelStorei(GL_PACK_ALIGNMENT, 1);
        GL::glReadBuffer(buffer);
        GL::glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        return rgb;
    }

    // The pixel at (x, y) counted from the top-left corner of the window.
    std::vector<int> Pixel(int x, int y, GLenum buffer = GL_BACK)
    {
        unsigned char rgb[4] = {};
        GL::glPixelStorei(GL_PACK_ALIGNMENT, 1);
        GL::glReadBuffer(buffer);
        // GL counts rows from the bottom: y = 2 is read from row 477.
        GL::glReadPixels(x, H - 1 - y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        return {rgb[0], rgb[1], rgb[2]};
    }

    float Depth(int x, int y)
    {
        // No stored depth is negative, so a -1 left in place shows that nothing was read.
        float depth = -1;
        GL::glReadPixels(x, H - 1 - y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        return depth;
    }

    // A flat quad in window coordinates (y down) at eye depth z (0 to -1).
    void Quad(float x0, float y0, float x1, float y1, float z, const unsigned char rgba[4])
    {
        // The device's projection stores eye z with its sign changed: -0.5 becomes 0.5 in the
        // depth buffer.
        GL::glBegin(GL_QUADS);
        GL::glColor4ubv(rgba);
        GL::glVertex3f(x0, y0, z);
        GL::glVertex3f(x1, y0, z);
        GL::glVertex3f(x1, y1, z);
        GL::glVertex3f(x0, y1, z);
        GL::glEnd();
    }

    // Opens the device, clears to the colour and draws a green 10 x 10
    // square in the top-left corner at depth 0.5.
    void Green_Square_Over(unsigned char r, unsigned char g, unsigned char b);

    OpenGLDevice *Device = nullptr;
};

void Expect_Colour(const std::vector<int> &got, int r, int g, int b, int tolerance = 9)
{
    ASSERT_EQ(got.size(), 3u);
    EXPECT_NEAR(got[0], r, tolerance);
    EXPECT_NEAR(got[1], g, tolerance);
    EXPECT_NEAR(got[2], b, tolerance);
}

void OpenGLDeviceTest::Green_Square_Over(unsigned char r, unsigned char g, unsigned char b)
{
    Open();
    Device->BlitFill(r, g, b);
    const unsigned char green[4] = {0, 255, 0, 255};
    Quad(0, 0, 10, 10, -0.5f, green);
    // Checked here so that the callers start from a square known to be in both the colour and the
    // depth buffer; otherwise a hidden red quad or a cleared depth would prove nothing.
    Expect_Colour(Pixel(2, 2), 0, 255, 0);
    EXPECT_NEAR(Depth(2, 2), 0.5f, 0.001f);
}

TEST_F(OpenGLDeviceTest, OpensAWindowOfTheTableSize)
{
    Open(true, MODE_640_480_32);
    SDL_Surface *screen = SDL_GetVideoSurface();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->w, W);
    EXPECT_EQ(screen->h, H);
    EXPECT_TRUE(screen->flags & SDL_OPENGL);
    EXPECT_FALSE(screen->flags & SDL_FULLSCREEN);
    EXPECT_EQ(Device->getWidth(), 640u);
    EXPECT_EQ(Device->getHeight(), 480u);
    EXPECT_EQ(Device->getBpp(), 32u);
    char *title = nullptr, *icon = nullptr;
    SDL_WM_GetCaption(&title, &icon);
    EXPECT_STREQ(title, "Kestrovar 2");
    EXPECT_STREQ(icon, "mt7");
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_STREQ(getenv("MESA_GLX_FX"), "w");
}

TEST_F(OpenGLDeviceTest, ScreenBufferDescribesTheScreenWithoutPixels)
{
    Open();
    Graphic_Buffer_Class *screen = Device->Lock_Buffer();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->Get_Width(), W);
    EXPECT_EQ(screen->Get_Height(), H);
    EXPECT_EQ(screen->Lock_Buffer()->Buffer, nullptr);
    PANE pane = screen->Get_Pane();
    EXPECT_EQ(pane.right, W - 1);
    EXPECT_EQ(pane.bottom, H - 1);
}

TEST_F(OpenGLDeviceTest, OpensFullScreen)
{
    Open(false, MODE_640_480_32);
    SDL_Surface *screen = SDL_GetVideoSurface();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->flags & SDL_FULLSCREEN);
    EXPECT_STREQ(getenv("MESA_GLX_FX"), "f");
}

TEST_F(OpenGLDeviceTest, BlitFillClearsToTheColourOverTwoHundredFiftySix)
{
    Open();
    const int colours[][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {128, 64, 32}};
    for (const auto &c : colours) {
        // The whole-number arithmetic below gives 254 for 255, 127 for 128, 63 for 64 and 31 for
        // 32.
        EXPECT_TRUE(Device->BlitFill(c[0], c[1], c[2]));
        // c / 256 stored in the colour buffer's bits: 255 comes back as 254.
        for (auto xy : {std::pair<int, int>{0, 0}, {W - 1, H - 1}, {W / 2, H / 3}})
            Expect_Colour(Pixel(xy.first, xy.second), c[0] * 255 / 256, c[1] * 255 / 256, c[2] * 255 / 256);
        EXPECT_FLOAT_EQ(Depth(5, 5), 1.0f);
    }
}

TEST_F(OpenGLDeviceTest, ProjectionPutsTheOriginTopLeftAndDepthFromEyeZ)
{
    Green_Square_Over(0, 0, 0);
    // Row 477 is where the square would land if y ran upwards, so it must still be black.
    Expect_Colour(Pixel(2, H - 3), 0, 0, 0);
    EXPECT_FLOAT_EQ(Depth(20, 20), 1.0f);
    // Depth test LEQUAL: a farther quad drawn afterwards stays hidden.
    const unsigned char red[4] = {255, 0, 0, 255};
    Quad(0, 0, 10, 10, -0.75f, red);
    Expect_Colour(Pixel(2, 2), 0, 255, 0);
}

TEST_F(OpenGLDeviceTest, BlitClearsDepthAndKeepsColour)
{
    Green_Square_Over(0, 0, 255);
    EXPECT_TRUE(Device->Blit());
    EXPECT_FLOAT_EQ(Depth(2, 2), 1.0f);
    Expect_Colour(Pixel(2, 2), 0, 255, 0);
    // The background passed through BlitFill's division by 256 and reads 254; the green was drawn
    // directly and stays 255.
    Expect_Colour(Pixel(50, 50), 0, 0, 254);
}

TEST_F(OpenGLDeviceTest, ScreenshotFileEqualsThePresentedFrame)
{
    Open();
    Device->BlitFill(0, 0, 128);
    const unsigned char yellow[4] = {255, 255, 0, 255};
    Quad(0, 0, 16, 8, -0.5f, yellow);
    // The screenshot is compared with the presented buffer, so the frame has to leave the back
    // buffer first.
    Device->swapBuffers();
    Device->screenShot();

    std::string file = Read_File(Pref_File("mt7-000.tga"));
    ASSERT_EQ(file.size(), 921618u);
    const unsigned char header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x02, 0xE0, 0x01, 0x18, 0x00};
    EXPECT_EQ(file.substr(0, 18), std::string(reinterpret_cast<const char *>(header), 18));
    EXPECT_TRUE(Logged("placing screenshot in " + Pref_File("mt7-000.tga")));

    std::vector<unsigned char> front = Read(Device->Presented_Buffer());
    std::vector<unsigned char> bgr(front.size());
    // glReadPixels gave red first, while the file stores blue first, so the outer bytes of each
    // triple change places.
    for (size_t i = 0; i < front.size(); i += 3) {
        bgr[i] = front[i + 2];
        bgr[i + 1] = front[i + 1];
        bgr[i + 2] = front[i];
    }
    EXPECT_TRUE(file.compare(18, std::string::npos, reinterpret_cast<const char *>(bgr.data()), bgr.size()) == 0);
    // Bottom-left origin: the quad at the top of the window is in the last row.
    size_t top_left = 18 + static_cast<size_t>(H - 1) * W * 3;
    // The offset is 18 + 479 * 1920 = 919698. Yellow has no blue, so its first byte is 0 and its
    // third is high.
    EXPECT_EQ(static_cast<unsigned char>(file[top_left]), 0);            // blue
    EXPECT_GT(static_cast<unsigned char>(file[top_left + 2]), 240);      // red
    EXPECT_EQ(static_cast<unsigned char>(file[18]), front[2]);
}

TEST_F(OpenGLDeviceTest, ScreenshotTakesTheFirstFreeName)
{
    Open();
    Device->BlitFill(0, 0, 0);
    Device->swapBuffers();
    // With 001 taken, the two shots must go to 000 and 002, and the one-byte file must survive
    // unchanged.
    Home.write(".vesk/mt7/mt7-001.tga", "x");
    Device->screenShot();   // fills the hole at 000
    EXPECT_EQ(Read_File(Pref_File("mt7-000.tga")).size(), 921618u);
    Device->screenShot();
    EXPECT_EQ(Read_File(Pref_File("mt7-001.tga")), "x");
    EXPECT_EQ(Read_File(Pref_File("mt7-002.tga")).size(), 921618u);
}

TEST_F(OpenGLDeviceTest, ScreenshotWritesNothingWhenAllNamesAreTaken)
{
    Open();
    char name[32];
    for (int n = 0; n < SCREENSHOT_LIMIT; ++n) {
        snprintf(name, sizeof name, "mt7-%03d.tga", n);
        Home.write(std::string(".vesk/mt7/") + name, "");
    }
    // Opening the device may log, so the lines are dropped here and anything found below comes
    // from screenShot.
    Lines.clear();
    Device->screenShot();
    EXPECT_EQ(Read_File(Pref_File("mt7-999.tga")), "");
    // Once 000 to 999 are used up the search stops instead of going on to four digits, and it does
    // so silently.
    EXPECT_EQ(access(Pref_File("mt7-1000.tga").c_str(), F_OK), -1);
    EXPECT_TRUE(Lines.empty());
}

TEST_F(OpenGLDeviceTest, ScreenshotThatCannotBeCreatedIsLogged)
{
    Open();
    // A dangling link: free for reading, impossible to create through.
    ASSERT_EQ(symlink((Home.path() + "/missing/dir/shot.tga").c_str(), Pref_File("mt7-000.tga").c_str()), 0);
    Device->screenShot();
    EXPECT_TRUE(Logged("could not open " + Pref_File("mt7-000.tga") + " for screenshot"));
}

// Whether SDL reports the pointer moving to (x, y) within half a second.
// The display's pointer is shared with whatever else runs on it, so the
// test looks for the motion it caused rather than at the final position.
bool Motion_To(int x, int y)
{
    for (int tries = 0; tries < 50; ++tries) {
        // SDL_PeepEvents looks at the queue alone, so new motion has to be pumped into it on each
        // try.
        SDL_PumpEvents();
        SDL_Event events[64];
        // Taking the events off the queue also clears out older motion; the mask leaves other
        // kinds of event where they are.
        int n = SDL_PeepEvents(events, 64, SDL_GETEVENT, SDL_MOUSEMOTIONMASK);
        for (int i = 0; i < n; ++i)
            if (events[i].motion.x == x && events[i].motion.y == y)
                return true;
        SDL_Delay(10);
    }
    return false;
}

TEST_F(OpenGLDeviceTest, GrabsAndReleasesTheInput)
{
    vesk_insertconfig("nograb", "0");
    Open(true, 9);   // 1024 x 768
    EXPECT_EQ(SDL_WM_GrabInput(SDL_GRAB_QUERY), SDL_GRAB_ON);
    Device->grabKeyboardAndMouse(false);
    EXPECT_EQ(SDL_WM_GrabInput(SDL_GRAB_QUERY), SDL_GRAB_OFF);
    Device->grabKeyboardAndMouse(true);
    EXPECT_EQ(SDL_WM_GrabInput(SDL_GRAB_QUERY), SDL_GRAB_ON);
    Device->grabKeyboardAndMouse(false);
}

TEST_F(OpenGLDeviceTest, ReleasingTheGrabCentresTheMouse)
{
    // Opened without a grab: SDL keeps a grabbed, hidden pointer in the
    // middle of the window by itself, which would hide the warp.
    Open(true, 9);
    SDL_WarpMouse(1, 1);
    // The result is not needed: the call waits for the first warp to arrive and takes it off the
    // queue, ahead of the centring that is under test.
    Motion_To(1, 1);
    // The setting changes after opening, and the release below must already follow it by warping
    // to the middle: 1024 / 2 = 512 and 768 / 2 = 384.
    vesk_insertconfig("nograb", "0");
    Device->grabKeyboardAndMouse(false);
    EXPECT_TRUE(Motion_To(512, 384));
}

TEST_F(OpenGLDeviceTest, NoGrabLeavesGrabAndMouseAlone)
{
    Open(true, 8);   // 800 x 600
    EXPECT_EQ(SDL_WM_GrabInput(SDL_GRAB_QUERY), SDL_GRAB_OFF);
    SDL_WarpMouse(10, 20);
    Motion_To(10, 20);
    Device->grabKeyboardAndMouse(true);
    EXPECT_EQ(SDL_WM_GrabInput(SDL_GRAB_QUERY), SDL_GRAB_OFF);
    Device->grabKeyboardAndMouse(false);
    // The centre would be 400, 300. When that motion rightly fails to come, Motion_To uses up all
    // 50 tries of 10 ms.
    EXPECT_FALSE(Motion_To(400, 300));
}

TEST_F(OpenGLDeviceTest, CompiledVertexArraysFollowTheConfigurationOnly)
{
    vesk_insertconfig("usecvas", "1");
    Open();
    EXPECT_EQ(OpenGLDevice::useCVAs, 1);
    Device->Release();
    // TearDown releases Device if it is set, so it is cleared in case the restart below fails.
    Device = nullptr;
    // The value is taken up when a device is created, so the second setting needs a new device,
    // here in a restarted video session.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    ASSERT_EQ(Start_Video(), 0) << SDL_GetError();
    vesk_insertconfig("usecvas", "0");
    Open();
    EXPECT_EQ(OpenGLDevice::useCVAs, 0);
}

TEST_F(OpenGLDeviceTest, FetchesEveryEntryPoint)
{
    Open();
// The entry-point list applies this macro to each name it holds, so an entry added there is
// checked without a change here; #name says which one is missing.
#define EXPECT_FETCHED(name) EXPECT_NE(OpenGLDevice::name, nullptr) << #name;
    MT7_GL_ENTRY_POINTS(EXPECT_FETCHED)
#undef EXPECT_FETCHED
    // Mesa offers ARB_multitexture: both of its entry points are there.
    const char *extensions = reinterpret_cast<const char *>(GL::glGetString(GL_EXTENSIONS));
    ASSERT_NE(extensions, nullptr);
    if (strstr(extensions, "GL_ARB_multitexture")) {
        EXPECT_NE(OpenGLDevice::glActiveTextureARB, nullptr);
    }
}

TEST_F(OpenGLDeviceTest, InitialStateLeavesNoGLError)
{
    Open();
    // glGetError clears the error it returns, so one already fetched and logged during Open would
    // show up only in the log.
    EXPECT_FALSE(Logged("GL error"));
    EXPECT_EQ(GL::glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(GL::glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(GL::glIsEnabled(GL_BLEND));
    EXPECT_FALSE(GL::glIsEnabled(GL_CULL_FACE));
}

TEST_F(OpenGLDeviceTest, XProtocolErrorsAreLoggedAndSurvived)
{
    Open();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_EQ(SDL_GetWMInfo(&info), 1);
    Display *display = info.info.x11.display;
    // SDL uses the same display connection, so direct Xlib calls go between its lock and unlock
    // functions.
    info.info.x11.lock_func();
    XFreePixmap(display, 0x1);   // not ours: BadPixmap
    // X errors arrive asynchronously. XSync waits until the server has dealt with the request, so
    // the handler has run before the log is checked. Xlib's default handler would have ended the
    // process.
    XSync(display, False);
    info.info.x11.unlock_func();
    EXPECT_TRUE(Logged("X error: "));
}

TEST_F(OpenGLDeviceTest, RenderingLockKeepsASecondThreadOut)
{
    Open();
    struct Shared {
        OpenGLDevice *device;
        volatile int entered;
    } shared{Device, 0};
    auto worker = [](void *data) -> int {
        Shared *s = static_cast<Shared *>(data);
        s->device->lockRendering();
        s->entered = 1;
        s->device->unlockRendering();
        return 0;
    };
    Device->lockRendering();
    SDL_Thread *thread = SDL_CreateThread(worker, &shared);
    ASSERT_NE(thread, nullptr);
    SDL_Delay(100);
    EXPECT_EQ(shared.entered, 0);
    Device->unlockRendering();
    // The worker uses shared, which lives on this stack, so it is joined before the test ends;
    // after that entered is final.
    SDL_WaitThread(thread, nullptr);
    EXPECT_EQ(shared.entered, 1);
}

TEST(OpenGLErrorNames, NameEachCode)
{
    const std::pair<unsigned int, const char *> cases[] = {
        {0, "GL_NO_ERROR"},         {1280, "GL_INVALID_ENUM"},     {1281, "GL_INVALID_VALUE"},
        {1282, "GL_INVALID_OPERATION"}, {1283, "GL_STACK_OVERFLOW"}, {1284, "GL_STACK_UNDERFLOW"},
        {1285, "GL_OUT_OF_MEMORY"}, {1286, "none"},                {7, "none"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(mt7ErrorString(c.first), c.second);
}

}  // namespace

}  // namespace opengl_device_gl_test
