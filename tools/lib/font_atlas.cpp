#include "tools/lib/font_atlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>

namespace {

constexpr int CODES = 256;
// Codes that name no printable character: the C0 and C1 controls and DEL.
bool Printable(int code)
{
    return (code >= 0x20 && code < 0x7F) || code >= 0xA0;
}

void Put_Float(std::vector<uint8_t> &out, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

// Copies the rendered glyph into its cell with its top-left at (x, y) of
// the cell, clipped to the cell.
void Blit_Glyph(const FT_Bitmap &bitmap, int cell_x, int cell_y, int x, int y, Font_Atlas &atlas)
{
    for (unsigned r = 0; r < bitmap.rows; ++r) {
        const int py = y + static_cast<int>(r);
        if (py < 0 || py >= atlas.cell)
            continue;
        for (unsigned c = 0; c < bitmap.width; ++c) {
            const int px = x + static_cast<int>(c);
            if (px < 0 || px >= atlas.cell)
                continue;
            const uint8_t a = bitmap.buffer[r * static_cast<unsigned>(bitmap.pitch) + c];
            uint8_t *p = &atlas.rgba[4 * ((cell_y + py) * atlas.size + cell_x + px)];
            p[0] = p[1] = p[2] = 255;
            p[3] = a;
        }
    }
}

// The cell a character's glyph is drawn in.
int Cell_Of(int code)
{
    return code == FONT_ATLAS_POINTER_CELL ? FONT_ATLAS_DISPLACED_CELL : code;
}

// The mouse pointer: an arrow with its tip at the cell's top-left corner,
// its outline given on a 16-pixel cell and scaled to the atlas's; each
// pixel's alpha is the share of its 4 x 4 samples inside.
void Draw_Pointer(Font_Atlas &atlas)
{
    static const float outline[][2] = {{0, 0},     {0, 13},       {3.2f, 10.2f}, {5.6f, 15},
                                       {7.8f, 14}, {5.4f, 9.3f}, {9.6f, 9.3f}};
    const int corners = static_cast<int>(sizeof outline / sizeof outline[0]);
    const float scale = atlas.cell / 16.0f;
    auto inside = [&](float x, float y) {
        bool in = false;
        for (int i = 0, j = corners - 1; i < corners; j = i++) {
            const float xi = outline[i][0] * scale, yi = outline[i][1] * scale;
            const float xj = outline[j][0] * scale, yj = outline[j][1] * scale;
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
                in = !in;
        }
        return in;
    };
    const int x0 = (FONT_ATLAS_POINTER_CELL % FONT_ATLAS_GRID) * atlas.cell;
    const int y0 = (FONT_ATLAS_POINTER_CELL / FONT_ATLAS_GRID) * atlas.cell;
    constexpr int SAMPLES = 4;
    for (int y = 0; y < atlas.cell; ++y)
        for (int x = 0; x < atlas.cell; ++x) {
            int hits = 0;
            for (int sy = 0; sy < SAMPLES; ++sy)
                for (int sx = 0; sx < SAMPLES; ++sx)
                    hits += inside(x + (sx + 0.5f) / SAMPLES, y + (sy + 0.5f) / SAMPLES);
            uint8_t *p = &atlas.rgba[4 * ((y0 + y) * atlas.size + x0 + x)];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(std::min(255, hits * 256 / (SAMPLES * SAMPLES)));
        }
}

}   // namespace

bool Render_Font_Atlas(const char *ttf, int cell, int pixel_size, Font_Atlas &atlas, std::string &error)
{
    FT_Library library;
    if (FT_Init_FreeType(&library)) {
        error = "FreeType could not start";
        return false;
    }
    FT_Face face;
    if (FT_New_Face(library, ttf, 0, &face)) {
        error = std::string(ttf) + " is not a font FreeType can read";
        FT_Done_FreeType(library);
        return false;
    }
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixel_size));
    atlas.cell = cell;
    atlas.size = cell * FONT_ATLAS_GRID;
    atlas.rgba.assign(static_cast<size_t>(4 * atlas.size * atlas.size), 0);
    atlas.metrics.assign(CODES * FONT_ATLAS_METRICS, 0.0f);
    // The baseline sits at the font's ascender, so the cell holds accents
    // above and descenders below.
    const int baseline = static_cast<int>(face->size->metrics.ascender >> 6);
    const float step = 1.0f / FONT_ATLAS_GRID;
    for (int code = 0; code < CODES; ++code) {
        float *m = &atlas.metrics[code * FONT_ATLAS_METRICS];
        const int col = Cell_Of(code) % FONT_ATLAS_GRID, row = Cell_Of(code) / FONT_ATLAS_GRID;
        // The cell is drawn with its bottom on the pen's line.
        m[1] = static_cast<float>(cell);
        m[3] = col * step;
        m[4] = row * step;
        m[5] = (col + 1) * step;
        m[6] = (row + 1) * step;
        if (!Printable(code) || FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_RENDER))
            continue;
        const FT_GlyphSlot g = face->glyph;
        m[2] = static_cast<float>(g->advance.x >> 6);
        Blit_Glyph(g->bitmap, col * cell, row * cell, g->bitmap_left, baseline - g->bitmap_top, atlas);
    }
    Draw_Pointer(atlas);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return true;
}

std::vector<uint8_t> Build_Font_Metrics(const std::vector<float> &metrics)
{
    std::vector<uint8_t> out;
    const uint32_t count = static_cast<uint32_t>(metrics.size() / FONT_ATLAS_METRICS);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(count >> (8 * i)));
    for (uint32_t i = 0; i < count * FONT_ATLAS_METRICS; ++i)
        Put_Float(out, metrics[i]);
    return out;
}
