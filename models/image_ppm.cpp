// Binary pixmap (P6) reading into palette indices through the inverse
// colour map.
#include "models/image_files.h"

#include <cstdio>
#include <cstring>

#include "models/color_map.h"

namespace {

const int PPM_LINE_SIZE = 256;

// Whether the bytes after the size line (the maximum value's line, then
// the pixels) are at least `height` rows of `width` pixels. The file is
// left where it was.
bool Ppm_Holds_Rows(FILE *file, int width, int height)
{
    const long here = ftell(file);
    if (here < 0 || fseek(file, 0, SEEK_END) != 0)
        return false;
    const long end = ftell(file);
    const bool ok = end >= here && static_cast<unsigned long>(end - here) / (3ul * static_cast<unsigned>(width)) >=
                                       static_cast<unsigned long>(height);
    return fseek(file, here, SEEK_SET) == 0 && ok;
}

// Reads the header up to the size line; the file stays open after it.
FILE *Open_Ppm(const char *path, int &width, int &height)
{
    FILE *file = fopen(path, "rb");
    if (!file)
        return nullptr;
    char line[PPM_LINE_SIZE];
    bool ok = fgets(line, sizeof line, file) &&
              (std::strcmp(line, "P6\n") == 0 || std::strcmp(line, "P6\r\n") == 0);
    while (ok) {
        ok = fgets(line, sizeof line, file) != nullptr;
        if (ok && line[0] != '#')
            break;
    }
    // A size no row buffer holds, or no size at all, is refused; so is a
    // height of more rows than the file holds (the texture makes its
    // buffer from the size before any row is read).
    ok = ok && sscanf(line, "%d %d", &width, &height) == 2 && width > 0 && height >= 0 &&
         width <= BMP_MAX_ROW_PIXELS && Ppm_Holds_Rows(file, width, height);
    if (!ok) {
        fclose(file);
        return nullptr;
    }
    return file;
}

} // namespace

bool Get_PPM_Dimension(char *path, int &width, int &height, int &bytes_per_pixel)
{
    int w, h;
    FILE *file = Open_Ppm(path, w, h);
    if (!file)
        return false;
    fclose(file);
    width = w;
    height = h;
    bytes_per_pixel = 3;
    return true;
}

bool Load_PPM_File(char *path, unsigned char *pixels, int pitch, int, int, void *)
{
    // Without an inverse colour map there is no index to give a pixel.
    if (!Color_Map)
        return false;
    int width, height;
    FILE *file = Open_Ppm(path, width, height);
    if (!file)
        return false;
    char line[PPM_LINE_SIZE];
    bool ok = fgets(line, sizeof line, file) != nullptr || height == 0;   // the maximum value
    unsigned char row[BMP_ROW_BUFFER_SIZE];
    for (int y = 0; ok && y < height; ++y) {
        ok = fread(row, 3, static_cast<size_t>(width), file) == static_cast<size_t>(width);
        for (int x = 0; ok && x < width; ++x)
            pixels[static_cast<size_t>(y) * pitch + x] = Get_Palette_Index(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
    }
    fclose(file);
    return ok;
}
