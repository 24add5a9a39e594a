/*
 * Draws text and blocks of characters as textured quads taken from one font texture. The
 * constructor sets up the material and default metrics, then loads a metrics file that gives each
 * character code its texture corners, offsets and advance. The drawing methods first reserve with
 * the font's material, then walk the text, emit a quad per character and move a pen by the
 * advance. Flat text goes through Emit_Quad at the near plane's depth, while TextDisplay3DZ places
 * its quads in camera space. The measuring methods add up the same metrics without drawing.
 */
#include "cockpit/font.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "host/mt7_log.h"
#include "models/texture.h"
#include "render/camera.h"
#include "render/face_material.h"
#include "util/fileio.h"

CFont *GlobalFont = nullptr;

namespace {

// Texture coordinates run from 0 to 1, so this is one texel only for a texture of 256.
constexpr float METRIC_TRIM = 0.00390625f;   // 1/256, whatever the texture size
constexpr unsigned CODE_Q = 81;              // drawn one pixel higher
constexpr unsigned CODE_SPACE = 32;
constexpr int TAB_SPACES = 8;
constexpr float LINE_SPACING = 1.5f;
constexpr int GRID_SIDE = 16;
constexpr uint32_t FONT_SPECULAR = 0xFF000000;
// Indexed reservations are asked with this flag word.
constexpr int INDEXED_QUAD = 3;
// Check_In_Polygon clip modes: clip in 2D, project 2D, clip in 3D.
constexpr int CLIP_2D = 1, PROJECT_2D = 3, FONT_CLIP_3D = 0;
const char TEST_PATTERN[] = "A Testy Pattern Printing";
constexpr unsigned FONT_WHITE = 0xFFFFFFFF;

// The 2D depth of text: the camera's near plane, in front of all the scene.
float Screen_Depth(Camera_Class &camera)
{
    return camera.Min_Depth != 0 ? 1.0f / camera.Min_Depth : 0.0f;
}

// Corners exactly on the viewport's edge count as inside. Emit_Quad relies on this to choose the
// path that does no clipping.
bool Inside_Viewport(Camera_Class &camera, const float xs[4], const float ys[4])
{
    for (int i = 0; i < 4; ++i)
        if (xs[i] < camera.Vp_x0 || xs[i] > camera.Vp_x1 || ys[i] < camera.Vp_y0 || ys[i] > camera.Vp_y1)
            return false;
    return true;
}

void Fill_Vertex(_D3DTLVERTEX &v, float x, float y, float z, unsigned color, float u, float t)
{
    v.sx = x;
    v.sy = y;
    v.sz = z;
    v.color = color;
    v.specular = FONT_SPECULAR;
    v.tu = u;
    v.tv = t;
    v.tw = 0;
    v.rhw = 1;
}

// The metrics file beside the texture: its base name with ".met".
bool Metrics_Name(const char *textureName, char *out, size_t size)
{
    const char *base = strrchr(textureName, '/');
    base = base ? base + 1 : textureName;
    size_t len = strlen(base);
    const char *dot = strrchr(base, '.');
    if (dot)
        len = static_cast<size_t>(dot - base);
    return snprintf(out, size, "%.*s.met", static_cast<int>(len), base) < static_cast<int>(size);
}

}   // namespace

// The steps are the texture distance from one cell to the next, shortened by a tiny margin t. A
// texture size of 256 and cells 16 wide give t = 1/65536 and a uStep just under 1/16.
CFont::CFont(char *textureName, unsigned cellWidth_, unsigned cellHeight_, unsigned textureSize)
    : material(new FACE_MATERIAL), characterCount(0), cellWidth(cellWidth_), cellHeight(cellHeight_)
{
    const float t = 1.0f / (static_cast<float>(textureSize) * static_cast<float>(textureSize));
    snprintf(material->Name, sizeof material->Name, "%s", textureName ? textureName : "");
    snprintf(material->Texture_Name, sizeof material->Texture_Name, "%s", textureName ? textureName : "");
    uStep = (1 - 2 * t) / static_cast<float>(cellWidth);
    vStep = (1 - 2 * t) / static_cast<float>(cellHeight);
    for (character_metrics_struct &m : metrics) {
        m = character_metrics_struct{};
        // Until a record replaces it, a character advances by a full cell, so text without metrics
        // does not pile up in one place.
        m.advance = static_cast<float>(cellWidth);
    }
    if (textureName)
        Load_Metrics(textureName);
}

CFont::~CFont()
{
    if (material)
        material->Release();
}

// Does nothing without a texture cache, which supplies the folder to look in. After a failed read
// characterCount still tells how many records were taken over.
void CFont::Load_Metrics(const char *textureName)
{
    char name[FILEIO_PATH_SIZE];
    if (!Texture_Cache || !Metrics_Name(textureName, name, sizeof name))
        return;
    const char *path =
        Texture_Cache->GetCachePath() ? Make_File_Name(Texture_Cache->GetCachePath(), name) : Make_File_Name(name);
    uint32_t count = 0;
    // A font without its metrics stays usable with the defaults.
    if (!Read_Font_Metrics(path, metrics, count))
        mt7_log(MT7_LOG_ERROR, "font metrics %s could not be read", path);
    characterCount = count;
}

// The file starts with a four byte count, low byte first, followed by one record per character
// code from 0 upwards. False means that the file, its count or a record was missing; complete
// records before that point stay in the array and are counted.
bool Read_Font_Metrics(const char *path, character_metrics_struct *metrics, uint32_t &count)
{
    count = 0;
    FILE *f = fopen(path, "rb");
    if (!f)
        return false;
    unsigned char head[4];
    uint32_t n = 0;
    const bool has_count = fread(head, 1, 4, f) == 4;
    // The top byte is widened to unsigned before the shift, because shifting it as an int could
    // run into the sign bit.
    if (has_count)
        n = head[0] | head[1] << 8 | head[2] << 16 | static_cast<uint32_t>(head[3]) << 24;
    // Keeps a large count from writing past the metrics array. Surplus records are ignored and the
    // read still succeeds.
    if (n > FONT_CHARACTERS)
        n = FONT_CHARACTERS;
    for (; count < n; ++count) {
        unsigned char record[sizeof(character_metrics_struct)];
        if (fread(record, 1, sizeof record, f) != sizeof record)
            break;
        float values[7];
        for (int k = 0; k < 7; ++k) {
            // Builds each float from its bytes, so the result does not depend on the machine's
            // byte order: 00 00 80 3F gives 0x3F800000, which is 1.0. The memcpy moves the bits
            // without converting the number.
            const uint32_t bits = record[4 * k] | record[4 * k + 1] << 8 | record[4 * k + 2] << 16 |
                                  static_cast<uint32_t>(record[4 * k + 3]) << 24;
            memcpy(&values[k], &bits, sizeof bits);
        }
        character_metrics_struct &m = metrics[count];
        m = character_metrics_struct{values[0], values[1], values[2], values[3], values[4], values[5], values[6]};
        CFont::PreProcessMetric(&m, count);
    }
    fclose(f);
    return has_count && count == n;
}

// Changes the record in place, so it must run just once per loaded record; a second pass would
// trim the texture corners again. Since y grows downwards, taking 1 from yOffset raises the
// character.
void CFont::PreProcessMetric(character_metrics_struct *m, unsigned code)
{
    m->vMin += METRIC_TRIM;
    m->uMax -= METRIC_TRIM;
    if (code == CODE_Q)
        m->yOffset -= 1;
}

// Takes the corners in order around the quad, from top left to top right, bottom right and bottom
// left. The caller must have reserved with the font's material beforehand.
void CFont::Emit_Quad(Camera_Class &camera, const float xs[4], const float ys[4], float depth, unsigned color,
                      const float us[4], const float vs[4])
{
    // The indexed path suits only quads that lie wholly in the viewport, as it projects without
    // clipping. A quad that crosses the edge takes the polygon path.
    const bool indexed = camera.Get_Primitive_Mode() == 0 && Inside_Viewport(camera, xs, ys);
    _D3DTLVERTEX *v = nullptr;
    if (indexed)
        v = static_cast<_D3DTLVERTEX *>(camera.Reserve_Indexed_Poly(4, 2, INDEXED_QUAD));
    const bool as_indexed = v != nullptr;
    // Also reached when the indexed reservation gave nothing, so a quad gets a second chance
    // before it is dropped.
    if (!v)
        v = static_cast<_D3DTLVERTEX *>(camera.Reserve_Polygon());
    if (!v)
        return;
    for (int i = 0; i < 4; ++i)
        Fill_Vertex(v[i], xs[i], ys[i], depth, color, us[i], vs[i]);
    if (as_indexed) {
        // Two triangles sharing the diagonal from corner 0 to corner 2 cover the quad, which is
        // why the corners must go around it in order.
        camera.Check_Indexed_Polygon(0, 1, 2);
        camera.Check_Indexed_Polygon(0, 2, 3);
        camera.Check_In_Polygon(4, PROJECT_2D, 1);
    } else {
        camera.Check_In_Polygon(4, CLIP_2D, 1);
    }
}

// The pen marks the bottom left of the cell, before the offsets. With the pen at 10, 84, no
// offsets, scale 1 and a 16 by 16 cell, the quad covers 10 to 26 across and 68 to 84 down. Its
// width is the full cell, whatever the advance.
void CFont::CharacterDisplay2D(Camera_Class &camera, SHORT_VECTOR_3D *pen, unsigned color, float scaleX, float scaleY,
                               character_metrics_struct *m)
{
    const float left = pen->x + scaleX * m->xOffset;
    const float bottom = pen->y + scaleY * m->yOffset;
    const float right = left + scaleX * static_cast<float>(cellWidth);
    const float top = bottom - scaleY * static_cast<float>(cellHeight);
    const float xs[4] = {left, right, right, left}, ys[4] = {top, top, bottom, bottom};
    const float us[4] = {m->uMin, m->uMax, m->uMax, m->uMin}, vs[4] = {m->vMin, m->vMin, m->vMax, m->vMax};
    Emit_Quad(camera, xs, ys, pen->z, color, us, vs);
}

// Here the scales are the size of the character in camera space, not factors on the cell size.
// Camera x grows to the left of the screen, so the right edge is at x - scaleX. The offsets of the
// metrics are not applied.
void CFont::CharacterDisplay3D(Camera_Class &camera, Vector_3D_Class *p, unsigned color, float scaleX, float scaleY,
                               character_metrics_struct *m)
{
    _D3DTLVERTEX *v = static_cast<_D3DTLVERTEX *>(camera.Reserve_Polygon());
    if (!v)
        return;
    const float x = static_cast<float>(p->x), y = static_cast<float>(p->y), z = static_cast<float>(p->z);
    Fill_Vertex(v[0], x, y + scaleY, z, color, m->uMin, m->vMin);
    Fill_Vertex(v[1], x - scaleX, y + scaleY, z, color, m->uMax, m->vMin);
    Fill_Vertex(v[2], x - scaleX, y, z, color, m->uMax, m->vMax);
    Fill_Vertex(v[3], x, y, z, color, m->uMin, m->vMax);
    camera.Check_In_Polygon(4, FONT_CLIP_3D, 1);
}

// Draws the characters as they come, without the escapes, tabs and line breaks that DrawString
// handles.
void CFont::Draw_Line(Camera_Class &camera, SHORT_VECTOR_3D &pen, unsigned color, float scaleX, float scaleY,
                      const char *text)
{
    // Reading as unsigned char keeps codes above 127 from becoming negative indices into the
    // metrics.
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(text); *c; ++c) {
        CharacterDisplay2D(camera, &pen, color, scaleX, scaleY, &metrics[*c]);
        pen.x += scaleX * metrics[*c].advance;
    }
}

// Returns the number of characters drawn, spaces included but not tabs or line breaks, so "ab\ncd"
// gives 4. Null text draws nothing and returns 0.
int CFont::DrawString(Camera_Class &camera, unsigned x, unsigned y, unsigned color, float scaleX, float scaleY,
                      const char *text)
{
    if (!text)
        return 0;
    camera.Reserve_Polygon(material, FONT_RENDER_FLAGS);
    // The pen starts one scaled cell above y: for y = 100 and a cell height of 16 at scale 1, it
    // starts at 84.
    SHORT_VECTOR_3D pen{static_cast<float>(x), static_cast<float>(y) - scaleY * static_cast<float>(cellHeight),
                        Screen_Depth(camera)};
    int drawn = 0;
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(text); *c; ++c) {
        unsigned code = *c;
        // Accepts escapes spelled out in the text as a backslash and a letter. An unknown letter
        // is drawn without its backslash, and a backslash at the very end is drawn itself, as
        // there is nothing after it to skip to.
        if (code == '\\' && c[1]) {
            ++c;
            code = *c == 'n' ? '\n' : (*c == 't' ? '\t' : (*c == 'r' ? '\r' : *c));
        }
        switch (code) {
        // A tab moves on by eight spaces from where the pen is; it does not align to columns.
        case '\t': pen.x += scaleX * TAB_SPACES * metrics[CODE_SPACE].advance; break;
        case '\n':
            pen.x = static_cast<float>(x);
            // Lines are one and a half cells apart, 24 pixels for a 16 pixel cell at scale 1.
            pen.y += LINE_SPACING * scaleY * static_cast<float>(cellHeight);
            break;
        case '\r': break;
        default:
            CharacterDisplay2D(camera, &pen, color, scaleX, scaleY, &metrics[code]);
            pen.x += scaleX * metrics[code].advance;
            ++drawn;
        }
    }
    return drawn;
}

// Text longer than the buffer is cut off by vsnprintf, which still ends it with a zero. Escapes
// are handled after formatting, so they also work inside inserted strings.
void CFont::TextDisplay(Camera_Class &camera, unsigned x, unsigned y, unsigned color, float size, const char *format,
                        ...)
{
    char text[FONT_TEXT_BUFFER];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    DrawString(camera, x, y, color, size, size, text);
}

void CFont::TextDisplay(Camera_Class &camera, unsigned x, unsigned y, unsigned color, float scaleX, float scaleY,
                        const char *format, ...)
{
    char text[FONT_TEXT_BUFFER];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    DrawString(camera, x, y, color, scaleX, scaleY, text);
}

// Projects the position once and then draws flat text from there, so its size does not shrink with
// distance and it has the near plane's depth.
void CFont::TextDisplay3D(Camera_Class &camera, Vector_3D_Class pos, unsigned color, float scaleX, float scaleY,
                          const char *format, ...)
{
    char text[FONT_TEXT_BUFFER];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Vector_3D_Class v;
    camera.Get_Transform().Vector_Transform(&v, &pos, 1);
    // With v.z = 1.5 the factor is 0.5, so v.x = 2 and an Xscale of 100 put the pen 100 pixels
    // left of Xcenter.
    const double k = 1.0 / (v.z + 0.5);
    SHORT_VECTOR_3D pen{static_cast<float>(camera.Xcenter - v.x * camera.Xscale * k),
                        static_cast<float>(camera.Ycenter - v.y * camera.Yscale * k), Screen_Depth(camera)};
    camera.Reserve_Polygon(material, FONT_RENDER_FLAGS);
    Draw_Line(camera, pen, color, scaleX, scaleY, text);
}

// Differs from TextDisplay3D in giving the quads their real camera space position, so perspective
// and the 3D clip apply to each character.
void CFont::TextDisplay3DZ(Camera_Class &camera, Vector_3D_Class pos, unsigned color, float scaleX, float scaleY,
                           const char *format, ...)
{
    char text[FONT_TEXT_BUFFER];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Vector_3D_Class p;
    camera.Get_Transform().Vector_Transform(&p, &pos, 1);
    camera.Reserve_Polygon(material, FONT_RENDER_FLAGS);
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(text); *c; ++c) {
        CharacterDisplay3D(camera, &p, color, scaleX, scaleY, &metrics[*c]);
        // Every character takes the same width, whatever its advance, and subtracting moves to the
        // right on screen.
        p.x -= scaleX;
    }
}

// Draws a rectangle of neighbouring cells in a single quad, with x and y at its top left. Codes
// outside the font draw nothing.
void CFont::RenderBlock(Camera_Class &camera, float x, float y, unsigned color, float scaleX, float scaleY,
                        unsigned code, unsigned columns, unsigned rows)
{
    if (code >= FONT_CHARACTERS)
        return;
    // Codes fill the grid row by row: 65 is column 1 of row 4, so its corner is at uStep and 4 *
    // vStep.
    const float left = static_cast<float>(code % GRID_SIDE) * uStep, top = static_cast<float>(code / GRID_SIDE) * vStep;
    const float right = left + static_cast<float>(columns) * uStep, bottom = top + static_cast<float>(rows) * vStep;
    const float x1 = x + static_cast<float>(cellWidth) * scaleX * static_cast<float>(columns);
    const float y1 = y + static_cast<float>(cellHeight) * scaleY * static_cast<float>(rows);
    const float xs[4] = {x, x1, x1, x}, ys[4] = {y, y, y1, y1};
    const float us[4] = {left, right, right, left}, vs[4] = {top, top, bottom, bottom};
    camera.Reserve_Polygon(material, FONT_RENDER_FLAGS);
    Emit_Quad(camera, xs, ys, Screen_Depth(camera), color, us, vs);
}

// Adds the advances only, so tabs, line breaks and escapes count as ordinary characters, unlike in
// DrawString.
float CFont::GetTextSizeX(const char *text, float size)
{
    float sum = 0;
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(text); *c; ++c)
        sum += metrics[*c].advance;
    return size * sum;
}

// Counts the leading characters that fit; one that ends exactly at the width still fits. With
// advances of 8 at size 1, a width of 20 gives 2, as the third would reach 24. Null text gives 0.
int CFont::FittingLength(const char *text, float size, float width)
{
    int count = 0;
    float sum = 0;
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(text); c && *c; ++c, ++count) {
        sum += size * metrics[*c].advance;
        if (sum > width)
            break;
    }
    return count;
}

// Empty text still counts as one line. Only real line break characters add lines, not a spelled
// out backslash and n.
float CFont::GetTextSizeY(const char *text, float size)
{
    int lines = 1;
    for (const char *c = text; *c; ++c)
        lines += *c == '\n';
    return size * static_cast<float>(cellHeight) * static_cast<float>(lines);
}

void CFont::TestPattern(Camera_Class &camera, float x, float y, float, float scale)
{
    DrawString(camera, static_cast<unsigned>(x), static_cast<unsigned>(y - static_cast<float>(cellHeight) * scale),
               FONT_WHITE, 1, 1, TEST_PATTERN);
}
