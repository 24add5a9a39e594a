/*
 * Loads image files into a pixel buffer, uploads them as OpenGL textures and computes smaller mip
 * levels from packed pixels. A file name's extension picks a row of Texture_Loaders, whose Size
 * function is asked before the buffer is made and whose Load function then fills it; a failed load
 * ends in a small black texture. Textures made without a file are uploaded at once, and
 * ShadowUnlock sends their buffer again after it changes. The mip filters work apart from the
 * class, on a context naming source, destination, pitch and channel layout.
 */
#include "models/texture.h"

#include <GL/glu.h>

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "host/mt7_log.h"
#include "render/opengl_device.h"
#include "util/fileio.h"
#include "util/processor.h"

Texture_Cache_Class *Texture_Cache = nullptr;

namespace {

typedef OpenGLDevice GL;

// Before the video device has fetched the entry points (tools, headless
// tests) a texture keeps its record but makes no OpenGL call.
bool Have_GL()
{
    return GL::glGenTextures != nullptr;
}

GLenum Texture_Format_Of(int bytes_per_pixel)
{
    return bytes_per_pixel == 3 ? GL_RGB : GL_RGBA;
}

bool Power_Of_Two(int value)
{
    // Clears the lowest set bit: 64 & 63 is 0 and passes, 96 & 95 is 64 and fails. The first test
    // keeps out 0, which would pass too.
    return value > 0 && (value & (value - 1)) == 0;
}

char *Extension_Of(char *name)
{
    // The result includes the dot and points into the caller's name, so Rewrite_Ppm changes that
    // name in place.
    return name ? strrchr(name, '.') : nullptr;
}

int Loader_Row(const char *extension)
{
    if (!extension)
        return -1;
    for (int row = 0; row < TEXTURE_LOADER_COUNT; row++) {
        if (strcasecmp(extension, Texture_Loaders[row].Extension) == 0)
            return row;
    }
    return -1;
}

// A texture asked for as ".ppm" is read from the ".tga" of the same name.
void Rewrite_Ppm(char *extension)
{
    // Both extensions have four characters, so the terminating zero stays; the name must be
    // writable.
    if (extension && strcmp(extension, ".ppm") == 0)
        memcpy(extension, ".tga", 4);
}

}  // namespace

Texture_Class::Texture_Class(char *name, bool, unsigned int, int mip_levels, bool free_after_upload)
    : Texture_Record{0, 0, 0, nullptr, 0}, Mip_Levels(mip_levels), Properties(0), Free_After_Upload(free_after_upload)
{
    if (!Load_File(name))
        Make_Fallback();
}

Texture_Class::Texture_Class(int depth, char *, int width, int height, bool alpha, unsigned int,
                             bool free_after_upload)
    : Texture_Record{0, 0, 0, nullptr, 0}, Mip_Levels(0), Properties(alpha ? TEXTURE_ALPHA : 0),
      Free_After_Upload(free_after_upload)
{
    // The shadow code passes the display depth in bits: each pixel then has
    // that many bytes of storage, of which uploads read the first four.
    Init_Graphic_Buffer(width, height, depth < 3 ? 3 : depth, 0);
    // Uploading now gives the texture its id and storage, which glTexSubImage2D in ShadowUnlock
    // needs to exist.
    Init_Texture();
}

Texture_Class::~Texture_Class()
{
    if (Have_GL()) {
        GL::glBindTexture(GL_TEXTURE_2D, 0);
        // The id is 0 if the texture was made before the entry points were there.
        if (Texture_Record.Texture_Id)
            GL::glDeleteTextures(1, &Texture_Record.Texture_Id);
    }
}

bool Texture_Class::Load_File(char *name)
{
    char *extension = Extension_Of(name);
    Rewrite_Ppm(extension);
    int row = Loader_Row(extension);
    if (row < 0) {
        mt7_log(MT7_LOG_ERROR, "file not found %s", name ? name : "");
        return false;
    }
    const TEXTURE_LOADER &loader = Texture_Loaders[row];
    char path[FILEIO_PATH_SIZE];
    snprintf(path, sizeof path, "%s", Make_File_Name(name));
    int width = 0, height = 0, bytes_per_pixel = 0;
    // The size must be known before the buffer is made, since Load writes straight into it.
    if (!loader.Size(path, width, height, bytes_per_pixel))
        return false;
    // OpenGL 1.1 takes only power-of-two textures.
    if (!Power_Of_Two(width) || !Power_Of_Two(height)) {
        mt7_log(MT7_LOG_ERROR, "texture %s: size %d x %d is not a power of two", name, width, height);
        return false;
    }
    if (bytes_per_pixel == 4)
        Properties |= TEXTURE_ALPHA;
    // A request of 0 levels stays 0; others are limited by TEXTURE_MAX_MIP_LEVELS and by the
    // shorter side.
    if (Mip_Levels != 0)
        Mip_Levels = std::min(std::min(Mip_Levels, static_cast<int>(TEXTURE_MAX_MIP_LEVELS)),
                              exp_2(std::min(width, height)));
    if (!Init_Graphic_Buffer(width, height, bytes_per_pixel, Mip_Levels))
        return false;
    loader.Load(path, Own.Buffer, width, width, height, nullptr);
    Init_Texture();
    Create_MipMap_Levels();
    return true;
}

void Texture_Class::Make_Fallback()
{
    // A load that failed late may already have set TEXTURE_ALPHA, which does not fit the
    // three-byte fallback.
    Properties = 0;
    Init_Graphic_Buffer(TEXTURE_FALLBACK_SIZE, TEXTURE_FALLBACK_SIZE, 3, 0);
    Clear(0, 0, 0);
    Init_Texture();
}

void Texture_Class::Init_Texture(int, int, bool, unsigned int)
{
    unsigned int id = 0;
    if (Have_GL() && Own.Buffer) {
        GLenum format = Texture_Format_Of(Own.Bpp);
        GL::glGenTextures(1, &id);
        // Rows are packed without padding: two RGB pixels take 6 bytes, but the default alignment
        // of 4 would step 8 bytes per row.
        GL::glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        GL::glBindTexture(GL_TEXTURE_2D, id);
        GL::glTexImage2D(GL_TEXTURE_2D, 0, format, Own.Width, Own.Height, 0, format, GL_UNSIGNED_BYTE, Own.Buffer);
        gluBuild2DMipmaps(GL_TEXTURE_2D, format, Own.Width, Own.Height, format, GL_UNSIGNED_BYTE, Own.Buffer);
        if (GLenum error = GL::glGetError())
            mt7_log(MT7_LOG_ERROR, "Texture_Class::Init_Texture(): GL error %d", static_cast<int>(error));
    }
    // Filled in before the buffer can be freed, so size and id outlast the pixels; the pointer is
    // then cleared so that it does not dangle.
    Texture_Record = TEXTURE_RECORD{Own.Width, Own.Height, Own.Bpp, Own.Buffer, id};
    if (Free_After_Upload) {
        Free_Buffer();
        Texture_Record.Buffer = nullptr;
    }
}

void Texture_Class::ShadowUnlock()
{
    if (!Have_GL() || !Own.Buffer)
        return;
    GL::glBindTexture(GL_TEXTURE_2D, Texture_Record.Texture_Id);
    const GLenum format = Texture_Format_Of(Texture_Record.Bpp);
    GL::glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, Own.Width, Own.Height, format, GL_UNSIGNED_BYTE, Own.Buffer);
    // The drawing filters minify through the mip levels the first upload
    // built from the zeroed buffer: rebuild them from the new level 0, or a
    // far shadow shows the first drawing (or nothing) instead of this one.
    const int top_level = exp_2(std::max(Own.Width, Own.Height));
    // Level 0 is the source and levels 1 to top_level are built from it; a 1 x 1 texture has none
    // to build.
    if (top_level > 0)
        gluBuild2DMipmapLevels(GL_TEXTURE_2D, format, Own.Width, Own.Height, format, GL_UNSIGNED_BYTE, 0, 1,
                               top_level, Own.Buffer);
    if (GLenum error = GL::glGetError())
        mt7_log(MT7_LOG_ERROR, "Texture_Class::ShadowUnlock( ): GL error %d", static_cast<int>(error));
}

// Gives the row in Texture_Loaders, or -1; a ".ppm" name comes back changed to ".tga".
int Texture_Class::Find_Extension(char *name)
{
    char *extension = Extension_Of(name);
    Rewrite_Ppm(extension);
    return Loader_Row(extension);
}

// Replaces the pixels in the buffer only. No OpenGL call is made, so the uploaded texture keeps
// its old image until the buffer is sent again.
bool Texture_Class::Load(char *name)
{
    int row = Loader_Row(Extension_Of(name));
    if (row < 0 || !Own.Buffer) {
        mt7_log(MT7_LOG_ERROR, "file not found %s", name ? name : "");
        return false;
    }
    // The buffer was sized for its first image; a file of another size
    // would be written past it.
    int width = 0, height = 0, bytes_per_pixel = 0;
    if (!Texture_Loaders[row].Size(name, width, height, bytes_per_pixel) || width != Own.Width ||
        height != Own.Height || bytes_per_pixel != Own.Bpp)
        return false;
    Texture_Loaders[row].Load(name, Own.Buffer, Own.Width, Own.Width, Own.Height, nullptr);
    return true;
}

namespace {

// Rows of the 3 x 3 window around the centre; a dropped row or column has
// weight 0.
const int MIP_WINDOW = 3;
typedef int Mip_Weights[MIP_WINDOW][MIP_WINDOW];

// The weights are 1-2-1 across times 1-2-1 down. Dropping the last column or row leaves a sum of
// 12, dropping both leaves 9, and these are the divisors below; a changed table needs a matching
// divisor.
const Mip_Weights MIP_INTERIOR = {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};
const Mip_Weights MIP_RIGHT_EDGE = {{1, 2, 0}, {2, 4, 0}, {1, 2, 0}};
const Mip_Weights MIP_LOWER_EDGE = {{1, 2, 1}, {2, 4, 2}, {0, 0, 0}};
const Mip_Weights MIP_LOWER_RIGHT = {{1, 2, 0}, {2, 4, 0}, {0, 0, 0}};
const int MIP_INTERIOR_SHIFT = 4;   // the interior weights sum to 16
const int MIP_EDGE_DIVISOR = 12;
const int MIP_CORNER_DIVISOR = 9;

template <typename Pixel>
Pixel Mip_Source_Pixel(const MIPMAP_CONTEXT &context, int column, int row)
{
    Pixel pixel;
    // Pitch counts bytes, while column counts pixels. Copying the bytes avoids an unaligned or
    // wrongly typed read.
    std::memcpy(&pixel,
                static_cast<const unsigned char *>(context.Source) + row * context.Pitch + column * sizeof(Pixel),
                sizeof pixel);
    return pixel;
}

// Output pixel (x, y) covers source columns 2x to 2x + 2 and rows 2y to
// 2y + 2. A divisor of 0 stands for the interior filter's shift.
template <typename Pixel>
Pixel Mip_Filter(const MIPMAP_CONTEXT &context, int x, int y, const Mip_Weights &weights, int divisor)
{
    uint32_t sum[3] = {0, 0, 0};
    for (int row = 0; row < MIP_WINDOW; row++)
        for (int column = 0; column < MIP_WINDOW; column++) {
            int weight = weights[row][column];
            if (weight == 0)
                continue;
            uint32_t pixel = Mip_Source_Pixel<Pixel>(context, 2 * x + column, 2 * y + row);
            // Each channel is summed apart, so carries cannot run into its neighbour.
            for (int c = 0; c < 3; c++)
                sum[c] += (((pixel & context.Mask[c]) >> context.Shift[c]) << context.Precision[c]) * weight;
        }
    uint32_t out = 0;
    // A flat area keeps its value: a channel of 10 sums to 160 inside and 160 >> 4 is 10; in the
    // corner 90 / 9 is 10. Bits outside the three channels come out as 0.
    for (int c = 0; c < 3; c++) {
        uint32_t average = divisor ? sum[c] / divisor : sum[c] >> MIP_INTERIOR_SHIFT;
        out += (average >> context.Precision[c]) << context.Shift[c];
    }
    return static_cast<Pixel>(out);
}

template <typename Pixel>
void Mip_Build_Level(MIPMAP_CONTEXT &context)
{
    context.Width_1 = context.Width - 1;
    context.Height_1 = context.Height - 1;
    const int out_width = context.Width / 2, out_height = context.Height / 2;
    // A source one pixel wide or high has no smaller level here, and the destination is left
    // untouched.
    if (out_width < 1 || out_height < 1)
        return;
    const int out_pitch = context.Pitch / 2;
    auto put = [&](int x, int y, Pixel pixel) {
        std::memcpy(static_cast<unsigned char *>(context.Destination) + y * out_pitch + x * sizeof(Pixel), &pixel,
                    sizeof pixel);
    };
    // The last output column and row are kept apart because their window would reach past the
    // source: with width 8, output x = 3 covers columns 6 to 8, and 8 does not exist. An 8 x 8
    // source gives 9 interior, 3 right, 3 lower and 1 corner pixel.
    for (int y = 0; y < out_height - 1; y++) {
        for (int x = 0; x < out_width - 1; x++)
            put(x, y, Mip_Filter<Pixel>(context, x, y, MIP_INTERIOR, 0));
        put(out_width - 1, y, Mip_Filter<Pixel>(context, out_width - 1, y, MIP_RIGHT_EDGE, MIP_EDGE_DIVISOR));
    }
    const int last = out_height - 1;
    for (int x = 0; x < out_width - 1; x++)
        put(x, last, Mip_Filter<Pixel>(context, x, last, MIP_LOWER_EDGE, MIP_EDGE_DIVISOR));
    put(out_width - 1, last, Mip_Filter<Pixel>(context, out_width - 1, last, MIP_LOWER_RIGHT, MIP_CORNER_DIVISOR));
}

}  // namespace

// x and y are output positions. The full window is read, so the last output column and row need
// the edge filters instead.
uint16_t Filter_Pixel(const MIPMAP_CONTEXT &context, int x, int y)
{
    return Mip_Filter<uint16_t>(context, x, y, MIP_INTERIOR, 0);
}

uint16_t Filter_Right_Edge(const MIPMAP_CONTEXT &context, int x, int y)
{
    return Mip_Filter<uint16_t>(context, x, y, MIP_RIGHT_EDGE, MIP_EDGE_DIVISOR);
}

uint16_t Filter_Lower_Edge(const MIPMAP_CONTEXT &context, int x, int y)
{
    return Mip_Filter<uint16_t>(context, x, y, MIP_LOWER_EDGE, MIP_EDGE_DIVISOR);
}

uint16_t Filter_Lower_Right_Pixel(const MIPMAP_CONTEXT &context, int x, int y)
{
    return Mip_Filter<uint16_t>(context, x, y, MIP_LOWER_RIGHT, MIP_CORNER_DIVISOR);
}

// The 32-bit filters share weights and divisors with the 16-bit ones; only the pixel size used for
// reading differs.
uint32_t Filter_Pixel_32(const MIPMAP_CONTEXT &context, int x, int y)
{
    return Mip_Filter<uint32_t>(context, x, y, MIP_INTERIOR, 0);
}

uint32_t Filter_Right_Edge_32(const MIPMAP_CONTEXT &context, int x, int y)
{
    return Mip_Filter<uint32_t>(context, x, y, MIP_RIGHT_EDGE, MIP_EDGE_DIVISOR);
}

uint32_t Filter_Lower_Edge_32(const MIPMAP_CONTEXT &context, int x, int y)
{
    return Mip_Filter<uint32_t>(context, x, y, MIP_LOWER_EDGE, MIP_EDGE_DIVISOR);
}

uint32_t Filter_Lower_Right_Pixel_32(const MIPMAP_CONTEXT &context, int x, int y)
{
    return Mip_Filter<uint32_t>(context, x, y, MIP_LOWER_RIGHT, MIP_CORNER_DIVISOR);
}

void Build_MipMap_Level(MIPMAP_CONTEXT &context)
{
    Mip_Build_Level<uint16_t>(context);
}

// The context's Pitch and masks must describe 32-bit pixels here, and 16-bit ones for
// Build_MipMap_Level.
void Build_MipMap_Level_32(MIPMAP_CONTEXT &context)
{
    Mip_Build_Level<uint32_t>(context);
}
