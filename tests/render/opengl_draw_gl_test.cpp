/*
 * Draws squares and grids through the OpenGL camera and checks the pixels, the GL state and what
 * is left in the primitive buffer. Square appends projected vertices and their indices to the
 * buffer, Draw passes it with a state word to drawPrimitives, which empties it, and Pixel reads
 * the back buffer. The converted vertices stay in memory after the counts return to 0, and some
 * tests read them there. The fog switches are globals, so the tests that turn one on also turn it
 * off.
 */
#include <gtest/gtest.h>
#include <utility>
#include <vector>

#include "render/face_material.h"
#include "render/opengl_camera.h"
#include "render/opengl_device.h"
#include "render/texture_record.h"
#include "tests/support/sdl_video_session.h"

namespace opengl_draw_gl_test {

namespace {

const int H = 480;
typedef OpenGLDevice GL;

// The lowest byte is red, then green, blue and alpha: 0xFF0000FF is opaque red.
const uint32_t RED = 0xFF0000FF, GREEN = 0xFF00FF00, BLUE = 0xFFFF0000;

class OpenGLDrawTest : public Sdl_Video_Session {
protected:
    void Open()
    {
        Device = Create_Video_Device(true, 7);   // 640 x 480 x 32
        ASSERT_NE(Device, nullptr);
        Camera = new OpenGLCamera(Device);
        Buffer = new OpenGLPrimitiveBuffer;
        Device->BlitFill(0, 0, 0);
    }

    void TearDown() override
    {
        // The device goes last, because the camera was built on it. The null checks cover a test
        // whose Open failed.
        delete Buffer;
        if (Camera)
            Camera->Release();
        if (Device)
            Device->Release();
        Sdl_Video_Session::TearDown();
    }

    // Appends a projected square (two triangles) at depth z with one colour.
    void Square(float x0, float y0, float x1, float y1, float z, uint32_t color)
    {
        _D3DTLVERTEX *v = Buffer->Vertices() + Buffer->Vertex_Count;
        const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        for (int i = 0; i < 4; ++i) {
            v[i] = _D3DTLVERTEX{};
            v[i].sx = corners[i][0];
            v[i].sy = corners[i][1];
            v[i].sz = z;
            v[i].color = color;
            v[i].rhw = 1;
        }
        // Indices count from the start of the buffer: a second square uses 4, 5, 6, 4, 6, 7. The
        // count is therefore read before it grows by 4.
        const unsigned int base = Buffer->Vertex_Count;
        const unsigned int order[6] = {0, 1, 2, 0, 2, 3};
        for (unsigned int i : order)
            Buffer->Indices[Buffer->Index_Count++] = base + i;
        Buffer->Vertex_Count += 4;
    }

    void Draw(uint32_t state, TEXTURE_RECORD *texture = nullptr)
    {
        Camera->drawPrimitives(RENDER_STATE{texture, state}, Buffer);
    }

    std::vector<int> Pixel(int x, int y)
    {
        unsigned char rgb[4] = {};
        GL::glPixelStorei(GL_PACK_ALIGNMENT, 1);
        GL::glReadBuffer(GL_BACK);
        GL::glReadPixels(x, H - 1 - y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        return {rgb[0], rgb[1], rgb[2]};
    }

    // Opens the device and sets the fog with one fog switch on.
    void Set_Fog_Under(bool &fog_switch, FOG fog)
    {
        Open();
        fog_switch = true;
        Camera->SetFog(&fog);
        // fog_switch refers to a global, so it is put back at once, before the caller makes its
        // checks.
        fog_switch = false;
    }

    OpenGLDevice *Device = nullptr;
    OpenGLCamera *Camera = nullptr;
    OpenGLPrimitiveBuffer *Buffer = nullptr;
};

void Expect_Colour(const std::vector<int> &got, int r, int g, int b)
{
    EXPECT_NEAR(got[0], r, 3);
    EXPECT_NEAR(got[1], g, 3);
    EXPECT_NEAR(got[2], b, 3);
}

TEST_F(OpenGLDrawTest, DrawsTheBufferAndEmptiesIt)
{
    Open();
    Square(10, 10, 50, 50, 0.5f, RED);
    Draw(0);
    Expect_Colour(Pixel(30, 30), 255, 0, 0);
    Expect_Colour(Pixel(60, 30), 0, 0, 0);
    EXPECT_EQ(Buffer->Vertex_Count, 0u);
    EXPECT_EQ(Buffer->Index_Count, 0u);
    // Converted for drawing: depth negated, third texture coordinate 0.
    EXPECT_FLOAT_EQ(Buffer->Vertices()[0].sz, -0.5f);
}

TEST_F(OpenGLDrawTest, BufferWithoutIndicesIsNeitherDrawnNorConverted)
{
    Open();
    Square(10, 10, 50, 50, 0.5f, RED);
    // The four vertices stay queued; with no indices, draw must return before it negates their
    // depth, so sz stays 0.5.
    Buffer->Index_Count = 0;
    Camera->draw(DRAW_SINGLE, Buffer);
    Expect_Colour(Pixel(30, 30), 0, 0, 0);
    EXPECT_FLOAT_EQ(Buffer->Vertices()[0].sz, 0.5f);
}

TEST_F(OpenGLDrawTest, FixUVZZProjectsTheTextureCoordinates)
{
    Open();
    Square(0, 0, 1, 1, 0.25f, RED);
    for (unsigned int i = 0; i < 4; ++i) {
        // Vertices1 views the buffer in the layout with a second texture pair. Vertex 0 starts at
        // the same place in both, so the depth written by Square is still there.
        _D3DTLVERTEX1 &v = Buffer->Vertices1()[i];
        v.rhw = 0.5f;
        v.tu = 2;
        v.tv = 4;
        v.tw = 9;
        v.tu2 = 6;
        v.tv2 = 8;
    }
    // The first pass scales both texture pairs by rhw: 2 and 4 become 1 and 2, 6 and 8 become 3
    // and 4. tw is set to 0 and the depth changes sign.
    Camera->fixUVZZ(DRAW_FIRST_PASS, Buffer);
    const _D3DTLVERTEX1 &v = Buffer->Vertices1()[0];
    EXPECT_FLOAT_EQ(v.sz, -0.25f);
    EXPECT_FLOAT_EQ(v.tu, 1);
    EXPECT_FLOAT_EQ(v.tv, 2);
    EXPECT_FLOAT_EQ(v.tw, 0);
    EXPECT_FLOAT_EQ(v.tu2, 3);
    EXPECT_FLOAT_EQ(v.tv2, 4);
    // A second conversion would turn the depth back to 0.25 and halve tu to 0.5, so an extra pass
    // has to leave the vertices alone.
    Camera->fixUVZZ(DRAW_EXTRA_PASS, Buffer);   // already converted: untouched
    EXPECT_FLOAT_EQ(v.sz, -0.25f);
    EXPECT_FLOAT_EQ(v.tu, 1);
}

TEST_F(OpenGLDrawTest, DepthTestAndDepthWritesFollowTheirBits)
{
    // A near red square drawn under the first state, then a farther green
    // one under the second: which colour is left.
    const struct {
        uint32_t first, second;
        bool green;
    } cases[] = {{0, 0, false}, {0, STATE_NO_DEPTH_TEST, true}, {STATE_NO_DEPTH_WRITE, 0, true}};
    Open();
    // In the first case green at 0.75 fails against red's 0.25. In the second the test is off for
    // green. In the third red left the depth at the cleared 1.0, so green passes.
    for (const auto &c : cases) {
        Device->BlitFill(0, 0, 0);
        Square(10, 10, 50, 50, 0.25f, RED);
        Draw(c.first);
        Square(10, 10, 50, 50, 0.75f, GREEN);
        Draw(c.second);
        Expect_Colour(Pixel(30, 30), c.green ? 0 : 255, c.green ? 255 : 0, 0);
    }
}

TEST_F(OpenGLDrawTest, BlendingAlphaAndAdditive)
{
    Open();
    Square(0, 0, 100, 100, 0.5f, RED);
    Draw(0);
    Square(0, 0, 50, 100, 0.4f, 0x80FF0000);   // blue at half alpha
    Draw(STATE_BLEND);
    // Alpha 0x80 is 128 / 255, about 0.502: blue gives 128 and the red beneath keeps 255 * 0.498 =
    // 127.
    Expect_Colour(Pixel(25, 50), 127, 0, 128);
    Square(50, 0, 100, 100, 0.4f, 0x80FF0000);
    Draw(STATE_BLEND | STATE_ADDITIVE);
    // Adding leaves the red at its full 255 and puts the same 128 of blue on top.
    Expect_Colour(Pixel(75, 50), 255, 0, 128);
    // Without the blend bit the alpha is ignored.
    Square(0, 100, 50, 150, 0.4f, 0x10FF0000);
    Draw(0);
    Expect_Colour(Pixel(25, 125), 0, 0, 255);
}

TEST_F(OpenGLDrawTest, AlphaTestDropsTransparentPixels)
{
    Open();
    Square(10, 10, 50, 50, 0.5f, 0x000000FF);   // red with alpha 0
    Draw(STATE_ALPHA_TEST);
    Expect_Colour(Pixel(30, 30), 0, 0, 0);
    Square(10, 10, 50, 50, 0.5f, 0x000000FF);
    Draw(0);
    Expect_Colour(Pixel(30, 30), 255, 0, 0);
}

TEST_F(OpenGLDrawTest, VertexFogTurnsBlendingOnForFoggedStates)
{
    Open();
    VertexFog = true;
    Square(0, 0, 100, 100, 0.5f, RED);
    Draw(STATE_NO_FOG);
    Square(0, 0, 100, 100, 0.4f, 0x80FF0000);   // fog factor in the alpha
    // State 0 has no blend bit, yet the square must blend, because under vertex fog its alpha
    // carries the fog factor.
    Draw(0);
    VertexFog = false;
    Expect_Colour(Pixel(50, 50), 127, 0, 128);
}

// The buffer's material with two extra materials behind it; each extra
// pass paints white when drawn.
struct Pass_Chain {
    Pass_Chain()
    {
        base = new FACE_MATERIAL;
        first = new FACE_MATERIAL;
        second = new FACE_MATERIAL;
        first->Pass_State = STATE_WHITE_PASS;
        second->Pass_State = STATE_WHITE_PASS | STATE_BLEND;
        base->Next_Pass = first;
        first->Next_Pass = second;
    }
    // Gives up the reference that came with new; a test that lends base to a buffer adds another.
    ~Pass_Chain() { base->Release(); }
    FACE_MATERIAL *base, *first, *second;
};

TEST_F(OpenGLDrawTest, ExtraPassesFollowTheMaterialChain)
{
    Open();
    // Bits 1 and 2 ask for the first and second extra material. Bit 4 asks for a third, which this
    // chain does not have, so the square stays red.
    const struct {
        uint32_t passes;
        bool white;
    } cases[] = {{1, true}, {2, true}, {4, false}, {5, true}};
    for (const auto &c : cases) {
        Pass_Chain chain;
        // For 1, 4 and 5 second would draw in the vertex colours, so white can come from first
        // alone; for 2 second has to paint it.
        chain.second->Pass_State = c.passes == 2 ? STATE_WHITE_PASS : 0;
        Device->BlitFill(0, 0, 0);
        Square(10, 10, 50, 50, 0.5f, RED);
        Buffer->Material = chain.base;
        // The draw releases the buffer's material and sets it to null. This reference is the one
        // it uses up, which leaves the count at 1 for chain to drop.
        chain.base->Add_Ref();
        Draw(c.passes << STATE_PASSES_SHIFT);
        if (c.white)
            Expect_Colour(Pixel(30, 30), 255, 255, 255);
        else
            Expect_Colour(Pixel(30, 30), 255, 0, 0);
        EXPECT_EQ(Buffer->Material, nullptr);
        EXPECT_EQ(chain.base->Get_Ref_Count(), 1) << c.passes;
    }
}

TEST_F(OpenGLDrawTest, SecondPassSkippedWhenItsBitIsClear)
{
    Open();
    Pass_Chain chain;
    chain.second->Pass_State = 0;   // would keep the vertex colours
    Square(10, 10, 50, 50, 0.5f, RED);
    Buffer->Material = chain.base;
    chain.base->Add_Ref();
    Draw(5u << STATE_PASSES_SHIFT);   // bits 1 and 4: first extra, then no third
    Expect_Colour(Pixel(30, 30), 255, 255, 255);
    EXPECT_EQ(Buffer->Vertices()[0].color, 0xFFFFFFFFu);
}

TEST_F(OpenGLDrawTest, CompiledVertexArraysDrawTheSame)
{
    vesk_insertconfig("usecvas", "1");
    Open();
    ASSERT_EQ(OpenGLDevice::useCVAs, 1);
    Square(10, 10, 50, 50, 0.5f, GREEN);
    Square(60, 10, 90, 50, 0.5f, BLUE);
    Draw(0);
    Expect_Colour(Pixel(30, 30), 0, 255, 0);
    Expect_Colour(Pixel(75, 30), 0, 0, 255);
    EXPECT_FALSE(Logged("GL error"));
}

// A grid of blended cells whose corners are shared by their triangles,
// every corner of its own colour and alpha, over a coloured background:
// the frame the buffer draws is the frame that one glColor4ubv,
// glTexCoord4fv and glVertex3fv per index draw, to the bit. (A colour array
// of bytes moved some of these pixels by a level.)
TEST_F(OpenGLDrawTest, ArraysDrawBitForBitWhatOneCallPerAttributeDraws)
{
    Open();
    // 13 corners a side make 169 vertices, and 144 cells make 864 indices.
    const int cells = 12, side = cells + 1, x0 = 20, y0 = 20;
    const float step = 24.3f;
    _D3DTLVERTEX *v = Buffer->Vertices();
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) {
            const uint32_t k = static_cast<uint32_t>(r * side + c);
            _D3DTLVERTEX &p = v[k];
            p = _D3DTLVERTEX{};
            p.sx = x0 + c * step;
            p.sy = y0 + r * step;
            p.sz = 0.5f;
            p.rhw = 1;
            // Each factor spreads k differently over the channels: k = 1 gives red 37, green 98,
            // blue 64 and alpha 152.
            p.color = ((k * 37) & 0xFF) | ((k * 91 + 7) & 0xFF) << 8 | ((k * 53 + 11) & 0xFF) << 16 |
                      ((k * 149 + 3) & 0xFF) << 24;
        }
    Buffer->Vertex_Count = side * side;
    for (int r = 0; r < cells; ++r)
        for (int c = 0; c < cells; ++c) {
            const uint32_t a = static_cast<uint32_t>(r * side + c), corners[6] = {a, a + 1, a + side,
                                                                                  a + 1, a + side, a + side + 1};
            for (uint32_t i : corners)
                Buffer->Indices[Buffer->Index_Count++] = i;
        }
    // Saved here because Draw sets Index_Count to 0, while the loop below still needs it.
    const unsigned int indices = Buffer->Index_Count;
    const int w = x0 + cells * 25, h = y0 + cells * 25;
    auto frame = [&] {
        std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
        GL::glPixelStorei(GL_PACK_ALIGNMENT, 1);
        GL::glReadBuffer(GL_BACK);
        GL::glReadPixels(0, H - h, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        return rgb;
    };
    Device->BlitFill(40, 120, 200);
    Draw(STATE_BLEND);
    const std::vector<unsigned char> drawn = frame();
    // The buffer keeps its converted vertices and its indices once drawn.
    Device->BlitFill(40, 120, 200);
    // Sets the same GL state as the draw without drawing, so the two frames differ in how the
    // vertices are sent and not in how they are blended.
    Camera->setState(RENDER_STATE{nullptr, STATE_BLEND});
    GL::glBegin(GL_TRIANGLES);
    for (unsigned int i = 0; i < indices; ++i) {
        const _D3DTLVERTEX &p = v[Buffer->Indices[i]];
        GL::glColor4ubv(reinterpret_cast<const GLubyte *>(&p.color));
        GL::glTexCoord4fv(&p.tu);
        GL::glVertex3fv(&p.sx);
    }
    GL::glEnd();
    const std::vector<unsigned char> reference = frame();
    size_t differing = 0;
    for (size_t i = 0; i < drawn.size(); ++i)
        differing += drawn[i] != reference[i];
    EXPECT_EQ(differing, 0u);
    // The grid was drawn, blended over the background.
    EXPECT_NE(Pixel(x0 + 100, y0 + 100), (std::vector<int>{40, 120, 200}));
    EXPECT_FALSE(Logged("GL error"));
}

TEST_F(OpenGLDrawTest, MinificationFilterFollowsTrilinear)
{
    Open();
    GLint filter = 0;
    // Trilinear is read when a state is set: 0 samples the nearest mipmap level, 1 blends between
    // two.
    Trilinear = 0;
    Camera->setState(RENDER_STATE{nullptr, 0});
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(filter, GL_LINEAR_MIPMAP_NEAREST);
    Trilinear = 1;
    Camera->setState(RENDER_STATE{nullptr, STATE_WRAP});
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(filter, GL_LINEAR_MIPMAP_LINEAR);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &filter);
    EXPECT_EQ(filter, GL_REPEAT);
    EXPECT_EQ(Camera->Current_State, static_cast<uint32_t>(STATE_WRAP));
}

TEST_F(OpenGLDrawTest, DrawingWaitsForTheRenderingLock)
{
    Open();
    struct Shared {
        OpenGLDevice *device;
        volatile int locked, released;
    } shared{Device, 0, 0};
    auto holder = [](void *data) -> int {
        Shared *s = static_cast<Shared *>(data);
        s->device->lockRendering();
        s->locked = 1;
        // The main thread waits for locked, so the holder owns the lock when Draw starts, and Draw
        // has to block for the rest of these 200 ms. released is set before unlocking, so a draw
        // that waited must see 1.
        SDL_Delay(200);
        s->released = 1;
        s->device->unlockRendering();
        return 0;
    };
    SDL_Thread *thread = SDL_CreateThread(holder, &shared);
    while (!shared.locked)
        SDL_Delay(1);
    Square(10, 10, 50, 50, 0.5f, RED);
    Draw(0);
    EXPECT_EQ(shared.released, 1);
    SDL_WaitThread(thread, nullptr);
    Expect_Colour(Pixel(30, 30), 255, 0, 0);
}

}  // namespace

namespace {

// OpenGL's fog start and end.
std::pair<float, float> Fog_Range()
{
    GLfloat start = 0, end = 0;
    glGetFloatv(GL_FOG_START, &start);
    glGetFloatv(GL_FOG_END, &end);
    return {start, end};
}

TEST_F(OpenGLDrawTest, FogIsMappedIntoTheTopOfTheDepthRange)
{
    Open();
    Camera->Max_Depth = -1000;
    FOG fog{100, 500, 1, 0, 0, 0, 255, 0};
    Camera->SetFog(&fog);
    // With Max_Depth at -1000, the distances 100 and 500 fit 0.998 + 0.002 * d / 1000, which gives
    // 0.9982 and 0.9990.
    EXPECT_NEAR(Camera->Fog_Start, 0.9982f, 0.00001f);
    EXPECT_NEAR(Camera->Fog_End, 0.9990f, 0.00001f);
    EXPECT_EQ(Fog_Range(), std::make_pair(Camera->Fog_Start, Camera->Fog_End));
    // A fogged state draws a polygon past the fog's end in the fog colour,
    // a near one in its own; the no-fog bit switches it off.
    Camera->Fog_Disabled = false;
    // 0.9995 lies beyond Fog_End and takes the fog's blue in full; 0.5 lies well before Fog_Start
    // and keeps its red.
    Square(10, 10, 50, 50, 0.9995f, RED);
    Square(60, 10, 90, 50, 0.5f, RED);
    Draw(0);
    Expect_Colour(Pixel(30, 30), 0, 0, 255);
    Expect_Colour(Pixel(75, 30), 255, 0, 0);
    Square(100, 10, 150, 50, 0.9995f, RED);
    Draw(STATE_NO_FOG);
    Expect_Colour(Pixel(125, 30), 255, 0, 0);
}

TEST_F(OpenGLDrawTest, WorldFogTakesTheDistancesAsTheyAre)
{
    Set_Fog_Under(WFog, FOG{100, 500, 0.5f, 0, 0, 0, 0, 0});
    EXPECT_EQ(Fog_Range(), std::make_pair(100.0f, 500.0f));
}

TEST_F(OpenGLDrawTest, VertexFogFillsTheTableInstead)
{
    Set_Fog_Under(VertexFog, FOG{100, 200, 1, 0, 0, 0, 0, 0});
    // 150 is halfway between 100 and 200, so half of 255, cut to 127 = 0x7F, goes into the alpha
    // byte.
    EXPECT_EQ(FogTable[150], 0x7F000000u);
    EXPECT_FLOAT_EQ(Camera->GetFog().Fog_Max, 200);
}

}  // namespace

}  // namespace opengl_draw_gl_test
