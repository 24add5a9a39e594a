// What the player sees of the sky and the head-up text: the sky dome drawn
// around a camera far from the origin, and a line of text in the bitmap
// font made by the font tool's renderer from DejaVu Sans, read back from
// the screen pixel by pixel against the font's own atlas.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cockpit/font.h"
#include "effects/sky.h"
#include "models/image_write.h"
#include "render/opengl_camera.h"
#include "render/opengl_device.h"
#include "tests/effects/sky_fixture.h"
#include "tests/support/sdl_video_session.h"
#include "tests/util/model_fixture.h"
#include "tools/lib/font_atlas.h"
#include "util/byte_writer.h"
#include "util/processor.h"

namespace {

const int W = 640, H = 480;
const VIDEO_RESOLUTION MODE_640_480_32 = 7;
const char DEJAVU[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const int CELL = 16, SCALE = 4;
const unsigned TEXT_X = 100, TEXT_Y = 300;
const char TEXT[] = "Hey";

typedef OpenGLDevice GL;

struct Rgb {
    int r, g, b;
};

class SkyAndFontGlTest : public Sdl_Video_Session {
protected:
    void SetUp() override
    {
        Sdl_Video_Session::SetUp();
        init_rsqrt_table();
        Here = new model_fixture::In_Directory(Files.path());
        std::string error;
        ASSERT_TRUE(Render_Font_Atlas(DEJAVU, CELL, 12, Atlas, error)) << error;
        ASSERT_TRUE(Write_Bytes("font.tga", Build_TGA_Image(Atlas.size, Atlas.size, 4, Atlas.rgba.data(), false)));
        ASSERT_TRUE(Write_Bytes("font.met", Build_Font_Metrics(Atlas.metrics)));
        sky_fixture::Make_Sky_Files();
        Device = Create_Video_Device(true, MODE_640_480_32);
        ASSERT_NE(Device, nullptr);
        Camera = static_cast<OpenGLCamera *>(
            Create_Camera(Device->Lock_Buffer(), 1.0f, 100.0f, 1.5707964f, 1.0f, 1.0f, 128, false));
        Camera->registerDevice(Device);
        char sky_name[] = "sky.x", none[] = "none", font_name[] = "font.tga";
        Sky = new Sky_Class(sky_name, none, 50);
        Font = new CFont(font_name, CELL, CELL, static_cast<unsigned>(Atlas.size));
    }

    void TearDown() override
    {
        if (Font)
            Font->Release();
        if (Sky)
            Sky->Release();
        if (Camera)
            Camera->Release();
        sky_fixture::Release_Caches();
        if (Device)
            Device->Release();
        delete Here;
        Sdl_Video_Session::TearDown();
    }

    // One frame seen from far away from the sky's origin.
    void Frame()
    {
        Matrix_3D_Class eye(0.4, 0.1, 0.0, Vector_3D_Class(700, 20, -2500));
        Camera->Set_Transform(eye);
        Device->BlitFill(0, 0, 0);
        Camera->Begin_Scene();
        Sky->Submit_Geometry(Sky->Transform, *Camera);
        Font->DrawString(*Camera, TEXT_X, TEXT_Y, 0xFFFFFFFF, SCALE, SCALE, TEXT);
        Camera->Flush_Translucent();
    }

    // RGB at a screen point counted from the top-left corner.
    Rgb Pixel(int x, int y)
    {
        unsigned char rgb[3] = {};
        GL::glPixelStorei(GL_PACK_ALIGNMENT, 1);
        GL::glReadBuffer(GL_BACK);
        GL::glReadPixels(x, H - 1 - y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        return Rgb{rgb[0], rgb[1], rgb[2]};
    }

    static bool Is_Sky(Rgb p)
    {
        return std::abs(p.r - sky_fixture::SKY_RGB[0]) < 12 && std::abs(p.g - sky_fixture::SKY_RGB[1]) < 12 &&
               std::abs(p.b - sky_fixture::SKY_RGB[2]) < 12;
    }
    // A texel's centre may sit half a pixel off the pixel's: some of its
    // neighbour is filtered in.
    static bool Is_White(Rgb p) { return p.r > 190 && p.g > 190 && p.b > 200; }

    // The atlas alpha at texel (u, v) of the whole texture, 0 outside.
    int Alpha(int u, int v) const
    {
        if (u < 0 || v < 0 || u >= Atlas.size || v >= Atlas.size)
            return 0;
        return Atlas.rgba[4 * (v * Atlas.size + u) + 3];
    }
    // 1 for a fully covered texel, 0 for an empty one among empty
    // neighbours, -1 otherwise (a glyph's soft edge).
    int Solid(int u, int v) const
    {
        if (Alpha(u, v) == 255)
            return 1;
        int empty = 0;
        for (int dv = -1; dv <= 1; ++dv)
            for (int du = -1; du <= 1; ++du)
                empty += Alpha(u + du, v + dv) == 0;
        return empty == 9 ? 0 : -1;
    }

    Temp_Dir Files;
    model_fixture::In_Directory *Here = nullptr;
    Font_Atlas Atlas;
    OpenGLDevice *Device = nullptr;
    OpenGLCamera *Camera = nullptr;
    Sky_Class *Sky = nullptr;
    CFont *Font = nullptr;
};

TEST_F(SkyAndFontGlTest, SkySurroundsTheCameraWhereverItStands)
{
    Frame();
    const int points[][2] = {{5, 5}, {W - 6, 5}, {W / 2, H / 2}, {5, H - 6}, {W - 6, H - 6}, {W / 2, 40}};
    for (const auto &p : points)
        EXPECT_TRUE(Is_Sky(Pixel(p[0], p[1]))) << p[0] << ", " << p[1];
    EXPECT_FALSE(Logged("GL error"));
}

TEST_F(SkyAndFontGlTest, TextShowsTheGlyphsOfTheAtlasOverTheSky)
{
    Frame();
    float pen = TEXT_X;
    int white = 0, sky = 0;
    for (const char *c = TEXT; *c; ++c) {
        const character_metrics_struct &m = Font->GetMetrics(static_cast<unsigned char>(*c));
        const float left = pen + SCALE * m.xOffset;
        const float top = TEXT_Y - SCALE * CELL + SCALE * m.yOffset - SCALE * CELL;
        // Every texel the quad shows, sampled where its centre lands on the
        // screen, up to where the next character's cell begins.
        const float right = left + SCALE * m.advance, side = SCALE * CELL;
        for (int v = static_cast<int>(m.vMin * Atlas.size) + 1; v < static_cast<int>(m.vMax * Atlas.size); ++v)
            for (int u = static_cast<int>(m.uMin * Atlas.size); u < static_cast<int>(m.uMax * Atlas.size); ++u) {
                const float x = left + ((u + 0.5f) / Atlas.size - m.uMin) / (m.uMax - m.uMin) * side;
                const float y = top + ((v + 0.5f) / Atlas.size - m.vMin) / (m.vMax - m.vMin) * side;
                if (x >= right)
                    continue;
                const int kind = Solid(u, v);
                const Rgb p = Pixel(static_cast<int>(x), static_cast<int>(y));
                if (kind == 1) {
                    EXPECT_TRUE(Is_White(p)) << *c << " at " << x << ", " << y;
                    ++white;
                } else if (kind == 0) {
                    EXPECT_TRUE(Is_Sky(p)) << *c << " at " << x << ", " << y;
                    ++sky;
                }
            }
        pen += SCALE * m.advance;
    }
    // The glyphs' strokes were really there to compare, and the cells'
    // background too.
    EXPECT_GT(white, 8);
    EXPECT_GT(sky, 50);
    // Nothing of the text above or below its line.
    for (int x = TEXT_X; x < static_cast<int>(pen); x += 3) {
        EXPECT_TRUE(Is_Sky(Pixel(x, TEXT_Y - SCALE * CELL - 4)));
        EXPECT_TRUE(Is_Sky(Pixel(x, TEXT_Y + 4)));
    }
    EXPECT_FALSE(Logged("GL error"));
}

}   // namespace
