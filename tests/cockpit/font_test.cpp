// The bitmap font without a display: metrics files as the font tool writes
// them, text measurement, and the quads DrawString hands the camera.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cockpit/font.h"
#include "models/texture.h"
#include "tests/support/recording_camera.h"
#include "tests/support/temp_dir.h"
#include "tests/util/model_fixture.h"
#include "tools/lib/font_atlas.h"
#include "util/byte_writer.h"

namespace {

// Width and height of a character cell. Sixteen of them fill a side of the 256-pixel texture the
// fonts here are built for.
constexpr unsigned CELL = 16;

// Metrics of `count` records: advance 10 + code % 4, cell placement of the
// grid; record 81 (Q) marked by its yOffset.
std::vector<float> Sample_Metrics(unsigned count)
{
    std::vector<float> m;
    for (unsigned code = 0; code < count; ++code) {
        // Column and row as fractions of the texture: A (65) is in column 1 of row 4, so it starts
        // at 1/16 across and 4/16 down.
        const float col = static_cast<float>(code % 16) / 16, row = static_cast<float>(code / 16) / 16;
        // The order is that of the file: xOffset, yOffset, advance, then left, top, right and
        // bottom in the texture. 0.0625 is one cell, 1/16.
        const float record[7] = {1, 16, 10.0f + static_cast<float>(code % 4), col, row, col + 0.0625f, row + 0.0625f};
        m.insert(m.end(), record, record + 7);
    }
    return m;
}

class FontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // File names are lower-cased whole, so the files are reached from
        // inside their (mixed-case) folder.
        Texture_Cache = new Texture_Cache_Class;
        // Relative to the current folder, which Here has already changed to the temporary one by
        // the time SetUp runs.
        Texture_Cache->SetCachePath("./");
    }
    void TearDown() override
    {
        delete Texture_Cache;
        Texture_Cache = nullptr;
    }
    void Write_Metrics(const std::vector<uint8_t> &bytes)
    {
        ASSERT_TRUE(Write_Bytes((Files.path() + "/font.met").c_str(), bytes));
    }
    // The caller must release the font. The metrics file has to be written first, because the
    // constructor reads it.
    CFont *Make_Font()
    {
        // An array rather than a literal, since the constructor takes a non-const char pointer. No
        // test here writes the picture itself, so the font must also work without it.
        char name[] = "font.tga";
        return new CFont(name, CELL, CELL, 256);
    }
    Temp_Dir Files;
    // Declared after Files because it needs the folder's path. Members are destroyed in reverse,
    // so this one ends before the folder does.
    model_fixture::In_Directory Here{Files.path()};
};

TEST_F(FontTest, MetricsFileIsReadAndPreProcessed)
{
    Write_Metrics(Build_Font_Metrics(Sample_Metrics(100)));
    CFont *font = Make_Font();
    EXPECT_EQ(font->GetCharacterCount(), 100u);
    const character_metrics_struct &a = font->GetMetrics('A');
    EXPECT_FLOAT_EQ(a.advance, 10 + 65 % 4);
    // Each cell edge is moved inward by one texel, 1/256, which keeps the neighbouring characters
    // out of the quad: A's top goes from 4/16 to 4/16 + 1/256, and its right edge from 2/16 to
    // 2/16 - 1/256.
    EXPECT_FLOAT_EQ(a.vMin, 4.0f / 16 + 1.0f / 256);
    EXPECT_FLOAT_EQ(a.uMax, 2.0f / 16 - 1.0f / 256);
    EXPECT_FLOAT_EQ(font->GetMetrics('Q').yOffset, 15);   // moved up one pixel
    // Q's neighbour keeps its 16, so the shift is for Q alone and not for the whole row.
    EXPECT_FLOAT_EQ(font->GetMetrics('P').yOffset, 16);
    // A code without a record keeps the defaults: a cell's advance, no texture.
    const character_metrics_struct &none = font->GetMetrics(200);
    EXPECT_FLOAT_EQ(none.advance, CELL);
    EXPECT_FLOAT_EQ(none.uMax, 0);
    font->Release();
}

TEST_F(FontTest, BrokenOrMissingMetricsLeaveAUsableFont)
{
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
        unsigned expected_count;
    };
    std::vector<uint8_t> truncated = Build_Font_Metrics(Sample_Metrics(10));
    // The file has a 4-byte count and then 28 bytes for each record of seven floats. These 93
    // bytes still claim ten records, but only the three whole ones may be used.
    truncated.resize(4 + 28 * 3 + 5);   // three whole records and a piece
    std::vector<uint8_t> huge = Build_Font_Metrics(Sample_Metrics(256));
    // The count is stored low byte first, so these two bytes make it 0xFFFF. The font has to stop
    // at 256, the number of character codes.
    huge[0] = 0xFF, huge[1] = 0xFF;   // says 65535 records
    const Case cases[] = {
        {"truncated", truncated, 3},
        {"count above 256", huge, 256},
        {"shorter than its count", {5, 0}, 0},
    };
    for (const Case &c : cases) {
        Write_Metrics(c.bytes);
        CFont *font = Make_Font();
        EXPECT_EQ(font->GetCharacterCount(), c.expected_count) << c.what;
        // Code 255 has a record only in the full file, with an advance of 10 + 255 % 4 = 13. In
        // the other cases it falls back to the cell width.
        EXPECT_FLOAT_EQ(font->GetMetrics(255).advance, c.expected_count == 256 ? 13 : CELL) << c.what;
        font->Release();
    }
    // The loop's last file must go, or the font would read that one instead of finding none.
    remove((Files.path() + "/font.met").c_str());
    CFont *font = Make_Font();
    EXPECT_EQ(font->GetCharacterCount(), 0u);
    EXPECT_FLOAT_EQ(font->GetMetrics('A').advance, CELL);
    font->Release();
}

TEST_F(FontTest, TextSizes)
{
    Write_Metrics(Build_Font_Metrics(Sample_Metrics(256)));
    CFont *font = Make_Font();
    // Two lines of 16 at scale 0.8 make 25.6. Even an empty text is one line high.
    EXPECT_FLOAT_EQ(font->GetTextSizeY("AB\nC", 0.8f), 25.6f);
    EXPECT_FLOAT_EQ(font->GetTextSizeY("", 1), 16);
    // A (65): 11, B (66): 12.
    EXPECT_FLOAT_EQ(font->GetTextSizeX("AB", 2), 46);
    font->Release();
}

class FontDrawTest : public FontTest {
protected:
    void SetUp() override
    {
        // Has to come first, as it creates the texture cache that must exist before a font is
        // made.
        FontTest::SetUp();
        Write_Metrics(Build_Font_Metrics(Sample_Metrics(256)));
        Font = Make_Font();
    }
    void TearDown() override
    {
        // The font is released while the texture cache still exists; the base TearDown deletes the
        // cache.
        Font->Release();
        Buffer->Release();
        FontTest::TearDown();
    }
    // Left edges of the quads drawn.
    std::vector<float> Lefts() const
    {
        std::vector<float> out;
        for (const auto &p : Camera.Polygons)
            out.push_back(p.vertices[0].sx);
        return out;
    }
    CFont *Font = nullptr;
    // Must stay above Camera: members are set up in the order they are declared, and Camera is
    // built from this buffer.
    Graphic_Buffer_Class *Buffer = new Graphic_Buffer_Class(640, 480, 4);
    Recording_Camera Camera{Buffer};
};

TEST_F(FontDrawTest, EachCharacterIsOneTexturedQuadOnThePenLine)
{
    EXPECT_EQ(Font->DrawString(Camera, 100, 200, 0xFF00FF00, 1, 1, "AB"), 2);
    ASSERT_EQ(Camera.Polygons.size(), 2u);
    const auto &a = Camera.Polygons[0];
    EXPECT_EQ(a.material, Font->GetMaterial());
    EXPECT_EQ(a.flags, FONT_RENDER_FLAGS);
    ASSERT_EQ(a.vertices.size(), 4u);
    // xOffset 1; the cell's bottom on y (yOffset 16 from y - 16).
    EXPECT_FLOAT_EQ(a.vertices[0].sx, 101);
    EXPECT_FLOAT_EQ(a.vertices[0].sy, 184);
    EXPECT_FLOAT_EQ(a.vertices[2].sx, 117);
    EXPECT_FLOAT_EQ(a.vertices[2].sy, 200);
    EXPECT_EQ(a.vertices[0].color, 0xFF00FF00u);
    EXPECT_EQ(a.vertices[0].specular, 0xFF000000u);
    EXPECT_FLOAT_EQ(a.vertices[0].tu, Font->GetMetrics('A').uMin);
    EXPECT_FLOAT_EQ(a.vertices[2].tv, Font->GetMetrics('A').vMax);
    // The pen moves by the advance of 11, not by the quad's width of 16, so neighbouring quads
    // overlap.
    EXPECT_FLOAT_EQ(Camera.Polygons[1].vertices[0].sx, 101 + 11);   // after A's advance
    EXPECT_EQ(Font->DrawString(Camera, 0, 0, 0, 1, 1, nullptr), 0);
}

TEST_F(FontDrawTest, TabsLineFeedsAndEscapes)
{
    struct Case {
        const char *text;
        std::vector<float> lefts;
    };
    // Advances: A 11, B 12, q (113) 11, space 10; xOffset 1.
    const Case cases[] = {
        {"A\\tB", {1, 1 + 11 + 80}},
        {"A\\qB", {1, 12, 23}},
        {"A\tB", {1, 1 + 11 + 80}},
        {"A\rB", {1, 12}},
    };
    for (const Case &c : cases) {
        Camera.Polygons.clear();
        Font->DrawString(Camera, 0, 100, 0, 1, 1, c.text);
        // The floats can be compared exactly because all these positions are small whole numbers.
        EXPECT_EQ(Lefts(), c.lefts) << c.text;
    }
    Camera.Polygons.clear();
    // The line feed takes the pen back to the starting x, so B's left edge is 5 + 1 = 6. With the
    // y scale of 2 the drop is 1.5 * 16 * 2 = 48.
    Font->DrawString(Camera, 5, 100, 0, 1, 2, "A\\nB");
    ASSERT_EQ(Camera.Polygons.size(), 2u);
    EXPECT_FLOAT_EQ(Camera.Polygons[1].vertices[0].sx, 6);
    // One and a half cell heights (scaled) lower.
    EXPECT_FLOAT_EQ(Camera.Polygons[1].vertices[0].sy - Camera.Polygons[0].vertices[0].sy, 48);
}

TEST_F(FontDrawTest, RenderBlockAddressesTheGrid)
{
    // Blocks count along the rows, sixteen to a row: 255 = 15 * 16 + 15 is the last cell, in
    // column 15 of row 15.
    Font->RenderBlock(Camera, 10, 20, 0, 1, 1, 255, 1, 1);
    ASSERT_EQ(Camera.Polygons.size(), 1u);
    const auto &v = Camera.Polygons[0].vertices;
    // Slightly less than 1/16, so even the far edge of the last cell, 16 * step, stays just below
    // 1.
    const float step = (1 - 2.0f / (256 * 256)) / CELL;
    EXPECT_FLOAT_EQ(v[0].tu, 15 * step);
    EXPECT_FLOAT_EQ(v[0].tv, 15 * step);
    EXPECT_FLOAT_EQ(v[2].tu, 16 * step);
    EXPECT_FLOAT_EQ(v[2].sx, 26);
    EXPECT_FLOAT_EQ(v[2].sy, 36);
    // There are only 256 blocks, 0 to 255. The next number draws nothing, so the polygon count
    // stays at 1.
    Font->RenderBlock(Camera, 10, 20, 0, 1, 1, 256, 1, 1);
    EXPECT_EQ(Camera.Polygons.size(), 1u);
}

TEST_F(FontDrawTest, TextInTheWorldStandsInCameraSpace)
{
    Matrix_3D_Class eye;   // the camera at the origin
    Camera.Set_Transform(eye);
    // The two scales are the size of a character in world units, 0.5 wide and 0.25 high. The quad
    // stands on the given point and the text runs towards -x.
    Font->TextDisplay3DZ(Camera, Vector_3D_Class(0, 0, -10), 0xFFFFFFFF, 0.5f, 0.25f, "%s", "AB");
    ASSERT_EQ(Camera.Polygons.size(), 2u);
    const auto &a = Camera.Polygons[0];
    EXPECT_EQ(a.clip_mode, 0);   // clipped in 3D, depth-tested
    EXPECT_FLOAT_EQ(a.vertices[0].sx, 0);
    EXPECT_FLOAT_EQ(a.vertices[0].sy, 0.25f);
    EXPECT_FLOAT_EQ(a.vertices[1].sx, -0.5f);
    EXPECT_FLOAT_EQ(a.vertices[2].sy, 0);
    EXPECT_FLOAT_EQ(a.vertices[0].sz, -10);
    // Each character one scaleX further along -x.
    EXPECT_FLOAT_EQ(Camera.Polygons[1].vertices[0].sx, -0.5f);
}

TEST_F(FontDrawTest, LongFormattedTextIsCutAtTheBuffer)
{
    std::string text(2000, 'x');
    Font->TextDisplay(Camera, 0, 100, 0, 1.0f, "%s", text.c_str());
    // One place in the buffer is kept for the ending zero. Each x is one quad, so the number of
    // quads shows exactly where the text was cut.
    EXPECT_EQ(Camera.Polygons.size(), static_cast<size_t>(FONT_TEXT_BUFFER - 1));
}

}   // namespace
