// A bitmap font for drawing tests: DejaVu Sans rendered by the font tool's
// renderer, written as "font.tga" and "font.met" into the current folder.
#pragma once

#include <string>

#include "models/image_write.h"
#include "tools/lib/font_atlas.h"
#include "util/byte_writer.h"

inline constexpr char TEST_FONT_FACE[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// False, with the reason, when the face cannot be rendered or written.
inline bool Write_Test_Font(int cell, int pixels, Font_Atlas &atlas, std::string &error)
{
    if (!Render_Font_Atlas(TEST_FONT_FACE, cell, pixels, atlas, error))
        return false;
    if (!Write_Bytes("font.tga", Build_TGA_Image(atlas.size, atlas.size, 4, atlas.rgba.data(), false)) ||
        !Write_Bytes("font.met", Build_Font_Metrics(atlas.metrics))) {
        error = "cannot write the font files";
        return false;
    }
    return true;
}
