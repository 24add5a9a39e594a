/*
 * Draws textures through an OpenGL device and reads pixels back, to check file upload, repeated
 * upload of a shadow texture, its small mip levels and the deletion of texture names. The fixture
 * creates the device inside a video session and releases it before the session ends. Draw fills
 * the back buffer and Pixel samples it, with no swap between them. GL calls go through
 * OpenGLDevice's function pointers, so they need a living device.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "models/image_write.h"
#include "models/texture.h"
#include "render/opengl_device.h"
#include "tests/support/sdl_video_session.h"
#include "tests/util/model_fixture.h"
#include "util/byte_writer.h"

namespace texture_gl_test {

namespace {

const int W = 640, H = 480;
const VIDEO_RESOLUTION MODE_640_480_32 = 7;

typedef OpenGLDevice GL;

class TextureGlTest : public Sdl_Video_Session {
protected:
    void SetUp() override
    {
        Sdl_Video_Session::SetUp();
        Device = Create_Video_Device(true, MODE_640_480_32);
        ASSERT_NE(Device, nullptr);
    }
    void TearDown() override
    {
        // Null if creation failed or a test has already released the device itself.
        if (Device)
            Device->Release();
        Sdl_Video_Session::TearDown();
    }

    // Fills the window with the texture, nearest texels, no other state.
    // With a size, fills only that square at the bottom-left corner through
    // the nearest mip level, as a far shadow is drawn.
    void Draw(Texture_Class &t, int size = 0)
    {
        // Each of these could discard or recolour a fragment; with them off, the pixel read back
        // equals the texel.
        const GLenum off[] = {GL_DEPTH_TEST, GL_CULL_FACE, GL_LIGHTING, GL_BLEND, GL_ALPHA_TEST, GL_FOG};
        for (GLenum cap : off)
            GL::glDisable(cap);
        GL::glEnable(GL_TEXTURE_2D);
        GL::glViewport(0, 0, size ? size : W, size ? size : H);
        GL::glMatrixMode(GL_PROJECTION);
        GL::glLoadIdentity();
        GL::glMatrixMode(GL_MODELVIEW);
        GL::glLoadIdentity();
        GL::glBindTexture(GL_TEXTURE_2D, t.getTextureID());
        GL::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // Mip levels are used only when the texture is shrunk. The viewport above sets the scale:
        // 8 texels on 2 pixels is a factor of 4, which selects level 2.
        GL::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, size ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
        // Replace mode ignores the current colour, so none has to be set.
        GL::glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        GL::glBegin(GL_QUADS);
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const auto &c : corners) {
            GL::glTexCoord4f(c[0], c[1], 0, 1);
            // Maps texture range 0 to 1 onto clip range -1 to 1, so with identity matrices the
            // quad covers the whole viewport.
            GL::glVertex3f(c[0] * 2 - 1, c[1] * 2 - 1, 0);
        }
        GL::glEnd();
    }

    // RGB at a window point counted from the bottom-left corner.
    std::vector<int> Pixel(int x, int y)
    {
        unsigned char rgb[3];
        GL::glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Nothing is swapped after Draw, so the result is still in the back buffer.
        GL::glReadBuffer(GL_BACK);
        GL::glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        return {rgb[0], rgb[1], rgb[2]};
    }

    OpenGLDevice *Device = nullptr;
    Temp_Dir Files;
};

TEST_F(TextureGlTest, FileTextureIsUploadedAndDrawn)
{
    model_fixture::In_Directory here(Files.path());
    // Two texel columns: green on the left, blue on the right (Targa pixels
    // are stored blue, green, red).
    std::vector<uint8_t> pixels = {0, 255, 0, 255, 0, 0, 0, 255, 0, 255, 0, 0};
    ASSERT_TRUE(Write_Bytes("two.tga", Build_TGA_Image(2, 2, 3, pixels.data(), false)));
    char name[] = "two.tga";
    Texture_Class t(name);
    ASSERT_NE(t.getTextureID(), 0u);
    EXPECT_TRUE(GL::glIsTexture(t.getTextureID()));
    Draw(t);
    // A quarter and three quarters of the width are the centres of the two texel columns, well
    // away from their border.
    const std::vector<int> left = Pixel(W / 4, H / 2), right = Pixel(3 * W / 4, H / 2);
    EXPECT_NE(left, right);
    // Either side may be the green one: the test does not fix the horizontal direction.
    EXPECT_TRUE(left == std::vector<int>({0, 255, 0}) || right == std::vector<int>({0, 255, 0}));
    EXPECT_FALSE(Logged("GL error"));
}

TEST_F(TextureGlTest, ShadowTextureIsUploadedAgainAfterDrawing)
{
    char name[] = "shadow";
    Texture_Class t(32, name, 8, 8, false, 0, false);
    Draw(t);
    EXPECT_EQ(Pixel(W / 2, H / 2), std::vector<int>({0, 0, 0}));
    GRAPHIC_BUFFER *b = t.ShadowLock();
    // 32-bit pixels sit in the first width x height x 4 bytes.
    for (int i = 0; i < 8 * 8; i++) {
        // Only red and alpha are written. The texture has already been drawn once, so the second
        // Draw must pick up bytes changed after its first use.
        b->Buffer[i * 4] = 200;
        b->Buffer[i * 4 + 3] = 255;
    }
    t.ShadowUnlock();
    Draw(t);
    EXPECT_EQ(Pixel(W / 2, H / 2), std::vector<int>({200, 0, 0}));
    EXPECT_FALSE(Logged("GL error"));
}

TEST_F(TextureGlTest, ShadowTextureDrawnSmallShowsTheLatestDrawing)
{
    char name[] = "shadow";
    Texture_Class t(32, name, 8, 8, false, 0, false);
    GRAPHIC_BUFFER *b = t.ShadowLock();
    for (int i = 0; i < 8 * 8; i++) {
        b->Buffer[i * 4 + 1] = 180;
        b->Buffer[i * 4 + 3] = 255;
    }
    t.ShadowUnlock();
    // 8 texels on 2 pixels: the 2 x 2 level; on 1 pixel: the 1 x 1 level.
    for (int size : {2, 1}) {
        // The small levels have to be rebuilt from the new pixels too; a stale one would not read
        // 180 green.
        Draw(t, size);
        EXPECT_EQ(Pixel(0, 0), std::vector<int>({0, 180, 0})) << size;
    }
    EXPECT_FALSE(Logged("GL error"));
}

TEST_F(TextureGlTest, DestroyingATextureDeletesOnlyItsOwnName)
{
    char name[] = "missing.tga";
    Texture_Class *a = new Texture_Class(name);
    Texture_Class *b = new Texture_Class(name);
    // The names are copied because the objects are gone when they are checked. Two textures of one
    // file name still get separate GL names.
    const unsigned int ida = a->getTextureID(), idb = b->getTextureID();
    ASSERT_NE(ida, idb);
    a->Release();
    EXPECT_FALSE(GL::glIsTexture(ida));
    EXPECT_TRUE(GL::glIsTexture(idb));
    b->Release();
    EXPECT_FALSE(GL::glIsTexture(idb));
}

TEST_F(TextureGlTest, TexturesOutlivingTheDeviceMakeNoCallIntoIt)
{
    char name[] = "missing.tga";
    Texture_Class *before = new Texture_Class(name);
    Device->Release();
    // Cleared so that TearDown does not release the device a second time.
    Device = nullptr;
    // The function pointers are null from here on, so any GL call by the textures below would
    // crash.
    EXPECT_EQ(GL::glGenTextures, nullptr);
    Texture_Class *after = new Texture_Class(name);
    EXPECT_EQ(after->getTextureID(), 0u);
    after->Release();
    // This texture was made while the device lived, so its destructor has to notice that the
    // device is gone.
    before->Release();
}

}  // namespace

}  // namespace texture_gl_test
