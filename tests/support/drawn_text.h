// The text a routine drew, read back from the quads a recording camera kept:
// each character quad is known by the cell of the font texture it shows,
// and quads that follow one another on one base line at the pen's step are
// one line of text. Needs a font whose characters each show a cell of
// their own (as the font tool's grid metrics do).
#pragma once

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cockpit/font.h"
#include "tests/support/recording_camera.h"

struct Drawn_Text {
    std::string text;
    float x, y;   // the pen where the line starts, and its base line
    float right;  // the pen after its last character
};

// Metrics (seven floats a character, as the font tool writes them) that
// give every code a cell of its own on the texture's 16 by 16 grid, and an
// advance of 10 pixels, 12 for the wide letters M and W.
inline std::vector<float> Grid_Font_Metrics()
{
    std::vector<float> m;
    for (unsigned code = 0; code < FONT_CHARACTERS; ++code) {
        const float col = static_cast<float>(code % 16) / 16, row = static_cast<float>(code / 16) / 16;
        const float advance = code == 'M' || code == 'W' ? 12.0f : 10.0f;
        const float record[7] = {1, 16, advance, col, row, col + 0.0625f, row + 0.0625f};
        m.insert(m.end(), record, record + 7);
    }
    return m;
}

inline std::vector<Drawn_Text> Drawn_Texts(const Recording_Camera &camera, const CFont &font)
{
    auto cell = [](float u, float v) { return std::make_pair(std::lround(u * 4096), std::lround(v * 4096)); };
    std::map<std::pair<long, long>, unsigned> codes;
    for (unsigned code = 0; code < FONT_CHARACTERS; ++code)
        codes.emplace(cell(font.GetMetrics(code).uMin, font.GetMetrics(code).vMin), code);
    std::vector<Drawn_Text> lines;
    float nextPen = 0;
    for (const Recording_Camera::Polygon &p : camera.Polygons) {
        if (p.flags != FONT_RENDER_FLAGS || p.vertices.size() != 4)
            continue;
        const auto found = codes.find(cell(p.vertices[0].tu, p.vertices[0].tv));
        if (found == codes.end())
            continue;
        const character_metrics_struct &m = font.GetMetrics(found->second);
        const float scaleX = (p.vertices[2].sx - p.vertices[0].sx) / static_cast<float>(font.GetCellWidth());
        const float cellY = static_cast<float>(font.GetCellHeight());
        const float scaleY = (p.vertices[2].sy - p.vertices[0].sy) / cellY;
        const float pen = p.vertices[0].sx - m.xOffset * scaleX;
        const float base = p.vertices[2].sy + (cellY - m.yOffset) * scaleY;
        if (lines.empty() || lines.back().y != base || std::fabs(pen - nextPen) > 0.01f)
            lines.push_back({"", pen, base, pen});
        lines.back().text += static_cast<char>(found->second);
        nextPen = lines.back().right = pen + m.advance * scaleX;
    }
    return lines;
}
