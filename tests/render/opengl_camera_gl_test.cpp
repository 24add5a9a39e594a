// The OpenGL camera end to end: polygons reserved, handed back for clipping
// and projection, and drawn by render state; checked by reading pixels.
#include <array>
#include <gtest/gtest.h>
#include <vector>

#include "render/opengl_camera.h"
#include "render/opengl_device.h"
#include "tests/support/sdl_video_session.h"

namespace {

const int H = 480;
typedef OpenGLDevice GL;

const uint32_t RED = 0xFF0000FF, GREEN = 0xFF00FF00, BLUE = 0xFFFF0000, HALF_BLUE = 0x80FF0000;
const unsigned int TRANSLUCENT = 0x4;

class OpenGLCameraScene : public Sdl_Video_Session {
protected:
    void Open()
    {
        Device = Create_Video_Device(true, 7);   // 640 x 480 x 32
        ASSERT_NE(Device, nullptr);
        Camera = static_cast<OpenGLCamera *>(
            Create_Camera(Device->Lock_Buffer(), 1.0f, 100.0f, 1.5707964f, 1.0f, 1.0f, 128, false));
        Camera->registerDevice(Device);
        Device->BlitFill(0, 0, 0);
        Camera->Begin_Scene();
    }

    void TearDown() override
    {
        if (Camera)
            Camera->Release();
        if (Device)
            Device->Release();
        Sdl_Video_Session::TearDown();
    }

    // A camera-space point that projects to pane point (x, y) at depth z.
    std::array<float, 3> At(float x, float y, float z)
    {
        float r = -1.0f / z;
        return {(x - Camera->Xcenter) / (Camera->Xscale * r), (y - Camera->Ycenter) / (Camera->Yscale * r), z};
    }

    void Polygon(const std::vector<std::array<float, 3>> &points, uint32_t color, unsigned int flags = 0)
    {
        _D3DTLVERTEX *v = static_cast<_D3DTLVERTEX *>(Camera->Reserve_Polygon(nullptr, flags));
        for (size_t i = 0; i < points.size(); ++i) {
            v[i] = _D3DTLVERTEX{};
            v[i].sx = points[i][0];
            v[i].sy = points[i][1];
            v[i].sz = points[i][2];
            v[i].color = color;
        }
        Camera->Check_In_Polygon(static_cast<int>(points.size()), 0, 1);
    }

    std::vector<int> Pixel(int x, int y)
    {
        unsigned char rgb[4] = {};
        GL::glPixelStorei(GL_PACK_ALIGNMENT, 1);
        GL::glReadBuffer(GL_BACK);
        GL::glReadPixels(x, H - 1 - y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        return {rgb[0], rgb[1], rgb[2]};
    }

    OpenGLDevice *Device = nullptr;
    OpenGLCamera *Camera = nullptr;
};

void Expect_Colour(const std::vector<int> &got, int r, int g, int b)
{
    EXPECT_NEAR(got[0], r, 4);
    EXPECT_NEAR(got[1], g, 4);
    EXPECT_NEAR(got[2], b, 4);
}

TEST_F(OpenGLCameraScene, ClippedSceneHasItsColours)
{
    Open();
    // Inside the view.
    Polygon({At(50, 50, -10), At(150, 50, -10), At(100, 150, -10)}, RED);
    // Across the right edge of the viewport.
    Polygon({At(560, 50, -10), At(800, 50, -10), At(800, 150, -10), At(560, 150, -10)}, GREEN);
    // A floor from beyond the near plane to z = -5, under the eye.
    Polygon({{-1, -1, -5}, {1, -1, -5}, {1, -1, -0.5f}, {-1, -1, -0.5f}}, BLUE);
    Camera->Flush_Translucent();

    Expect_Colour(Pixel(100, 80), 255, 0, 0);
    Expect_Colour(Pixel(200, 80), 0, 0, 0);
    Expect_Colour(Pixel(638, 100), 0, 255, 0);
    Expect_Colour(Pixel(320, 450), 0, 0, 255);   // the clipped near part is drawn
    Expect_Colour(Pixel(320, 310), 0, 0, 255);
    Expect_Colour(Pixel(320, 200), 0, 0, 0);     // and nothing above the horizon
    Expect_Colour(Pixel(320, 20), 0, 0, 0);
}

TEST_F(OpenGLCameraScene, TranslucentPolygonsAreDrawnAfterOpaqueOnes)
{
    Open();
    // Submitted first and nearer: drawn last all the same, over the red.
    Polygon({At(100, 100, -5), At(300, 100, -5), At(300, 300, -5), At(100, 300, -5)}, HALF_BLUE, TRANSLUCENT);
    Polygon({At(50, 50, -10), At(250, 50, -10), At(250, 250, -10), At(50, 250, -10)}, RED);
    Camera->Flush_Translucent();

    Expect_Colour(Pixel(200, 200), 127, 0, 128);   // blended over the red
    Expect_Colour(Pixel(280, 280), 0, 0, 128);     // over the black
    Expect_Colour(Pixel(70, 70), 255, 0, 0);
}

TEST_F(OpenGLCameraScene, OpaqueBuffersWithFewestVerticesAreDrawnFirst)
{
    Open();
    // Three states with no visible difference, at one depth: under
    // GL_LEQUAL the buffer drawn last shows. 300, 12 and 40 records.
    const struct {
        unsigned int flags;
        uint32_t color;
        int quads;
    } states[] = {{0, RED, 75}, {0x2, GREEN, 3}, {0x40, BLUE, 10}};
    for (const auto &state : states)
        for (int i = 0; i < state.quads; ++i)
            Polygon({At(100, 100, -10), At(200, 100, -10), At(200, 200, -10), At(100, 200, -10)}, state.color,
                    state.flags);
    Camera->Flush_Translucent();
    Expect_Colour(Pixel(150, 150), 255, 0, 0);
}

TEST_F(OpenGLCameraScene, TheFarLayerIsDrawnLastAndOnlyWhereNothingWroteDepth)
{
    Open();
    // A blue background over the whole pane, reserved first and with the
    // fewest vertices: without the layer it would be drawn first and
    // covered. A red square that writes no depth (drawn before the
    // background, which then paints over it: the layer is only for what
    // lies behind everything), a green one that does, and a translucent
    // half-red one reserved under the layer, which keeps its own place in
    // the translucent pass.
    Camera->Set_Far_Layer(true);
    Polygon({At(0, 0, -50), At(640, 0, -50), At(640, 480, -50), At(0, 480, -50)}, BLUE, 0x10);
    Camera->Set_Far_Layer(false);
    for (int i = 0; i < 3; ++i)
        Polygon({At(100, 100, -10), At(200, 100, -10), At(200, 200, -10), At(100, 200, -10)}, RED, 0x10);
    Polygon({At(300, 100, -10), At(400, 100, -10), At(400, 200, -10), At(300, 200, -10)}, GREEN);
    Camera->Set_Far_Layer(true);
    Polygon({At(350, 150, -5), At(450, 150, -5), At(450, 250, -5), At(350, 250, -5)}, 0x800000FF, TRANSLUCENT);
    Camera->Set_Far_Layer(false);
    Camera->Flush_Translucent();

    Expect_Colour(Pixel(150, 150), 0, 0, 255);     // painted over
    Expect_Colour(Pixel(320, 120), 0, 255, 0);     // the background never shows through
    Expect_Colour(Pixel(380, 180), 128, 127, 0);   // half red over the green
    Expect_Colour(Pixel(430, 230), 128, 0, 127);   // half red over the background
    Expect_Colour(Pixel(20, 400), 0, 0, 255);
}

TEST_F(OpenGLCameraScene, ClearPaintsTheBackground)
{
    Open();
    Camera->Clear(128, 0, 64);
    Expect_Colour(Pixel(10, 10), 128, 0, 64);
}

TEST_F(OpenGLCameraScene, EndSceneDrawsAndPresents)
{
    Open();
    Polygon({At(50, 50, -10), At(150, 50, -10), At(100, 150, -10)}, GREEN);
    Camera->End_Scene();
    unsigned char rgb[4] = {};
    GL::glReadBuffer(Device->Presented_Buffer());
    GL::glReadPixels(100, H - 1 - 80, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    EXPECT_NEAR(rgb[1], 255, 4);
}

}  // namespace
