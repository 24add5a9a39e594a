// CFont: the bitmap font every text of the simulation is drawn with (head-up
// display, console, score boards, tactical map, labels in the 3D view). A
// font is one texture of 16 by 16 character cells and a metrics file
// (".met", named after the texture) that places each character: a 32-bit
// record count, then seven little-endian floats per character code. The
// world makes the one font everybody uses (GlobalFont); instruments hold
// references to it. Text goes straight into the camera's vertex pool, four
// vertices per character. Main thread only.
#pragma once

#include <cstdint>

#include "host/ref_class.h"
#include "math3d/math3d.h"

class Camera_Class;
class FACE_MATERIAL;

struct character_metrics_struct {
    float xOffset, yOffset;   // where the cell is drawn from the pen, pixels
    float advance;            // pen step after the character, pixels
    float uMin, vMin, uMax, vMax;
};
static_assert(sizeof(character_metrics_struct) == 28, "a metrics record is seven floats");

constexpr int FONT_CHARACTERS = 256;
// Formatted text is cut to this many bytes, terminator included.
constexpr int FONT_TEXT_BUFFER = 512;
// Render flags of every character: alpha test, blend, no depth write, no fog.
constexpr unsigned FONT_RENDER_FLAGS = 53;

class CFont : public Ref_Class {
public:
    // The texture by its file name, cells of cellWidth by cellHeight pixels
    // in a texture of textureSize pixels; the metrics are read from the
    // texture cache's directory (defaults kept when there are none).
    CFont(char *textureName, unsigned cellWidth, unsigned cellHeight, unsigned textureSize);
    ~CFont() override;

    // Draws text at (x, y) with tabs, line feeds and backslash escapes;
    // returns the number of characters drawn. Null draws nothing.
    int DrawString(Camera_Class &camera, unsigned x, unsigned y, unsigned color, float scaleX, float scaleY,
                   const char *text);
    void TextDisplay(Camera_Class &camera, unsigned x, unsigned y, unsigned color, float size, const char *format, ...)
        __attribute__((format(printf, 7, 8)));
    void TextDisplay(Camera_Class &camera, unsigned x, unsigned y, unsigned color, float scaleX, float scaleY,
                     const char *format, ...) __attribute__((format(printf, 8, 9)));
    // At the screen projection of a world point, over everything.
    void TextDisplay3D(Camera_Class &camera, Vector_3D_Class pos, unsigned color, float scaleX, float scaleY,
                       const char *format, ...) __attribute__((format(printf, 7, 8)));
    // Standing in camera space at a world point, depth-tested.
    void TextDisplay3DZ(Camera_Class &camera, Vector_3D_Class pos, unsigned color, float scaleX, float scaleY,
                        const char *format, ...) __attribute__((format(printf, 7, 8)));
    void CharacterDisplay2D(Camera_Class &camera, SHORT_VECTOR_3D *pen, unsigned color, float scaleX, float scaleY,
                            character_metrics_struct *m);
    void CharacterDisplay3D(Camera_Class &camera, Vector_3D_Class *p, unsigned color, float scaleX, float scaleY,
                            character_metrics_struct *m);
    // A block of columns by rows cells of the texture from cell `code`;
    // nothing for a code above 255.
    void RenderBlock(Camera_Class &camera, float x, float y, unsigned color, float scaleX, float scaleY, unsigned code,
                     unsigned columns, unsigned rows);
    float GetTextSizeX(const char *text, float size);
    float GetTextSizeY(const char *text, float size);
    // How many characters from the start of text fit a width in pixels at
    // that size: its length when it fits whole.
    int FittingLength(const char *text, float size, float width);
    void TestPattern(Camera_Class &camera, float x, float y, float, float scale);
    static void PreProcessMetric(character_metrics_struct *m, unsigned code);

    unsigned GetCharacterCount() const { return characterCount; }
    unsigned GetCellWidth() const { return cellWidth; }
    unsigned GetCellHeight() const { return cellHeight; }
    const character_metrics_struct &GetMetrics(unsigned code) const { return metrics[code & 0xFF]; }
    FACE_MATERIAL *GetMaterial() { return material; }

private:
    void Load_Metrics(const char *textureName);
    void Emit_Quad(Camera_Class &camera, const float xs[4], const float ys[4], float depth, unsigned color,
                   const float us[4], const float vs[4]);
    void Draw_Line(Camera_Class &camera, SHORT_VECTOR_3D &pen, unsigned color, float scaleX, float scaleY,
                   const char *text);

    FACE_MATERIAL *material;
    uint32_t characterCount;
    uint32_t cellWidth, cellHeight;
    float uStep, vStep;
    character_metrics_struct metrics[FONT_CHARACTERS];
};

// Reads a metrics file into `metrics` (at most 256 records, each passed
// through CFont::PreProcessMetric); `count` is the number of records read.
// False when the file cannot be opened or is shorter than its count says
// (the records read before the end are kept).
bool Read_Font_Metrics(const char *path, character_metrics_struct *metrics, uint32_t &count);

// The head-up display's font; made and released by the world.
extern CFont *GlobalFont;
