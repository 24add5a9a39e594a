/*
 * Implements the handle-based TT_ calls on top of FreeType 2: a handle points to a heap record
 * that holds the FreeType object and the extra state the calls need. The usual path runs from
 * engine to face, then to an instance and a glyph of that same face, TT_Load_Glyph, the glyph's
 * outline and at last the pixmap. Size and selected character map belong to the shared FT_Face, so
 * they are set again right before they are relied on. Records keep plain pointers to the face, so
 * finish glyphs and instances before the face, and faces before the engine.
 */
#include "common/widgets/tt_freetype.h"

#include <cstring>
#include <new>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H

namespace {

const int kGrayLevels = 5;
const TT_Byte kDefaultPalette[kGrayLevels] = {0, 64, 128, 192, 255};

// Clearing the low six bits rounds down to a whole pixel, also below zero: 70 becomes 64 and -10
// becomes -64.
TT_Pos Floor64(TT_Pos v)
{
    return v & ~TT_Pos(63);
}

// Rounds up to a whole pixel: 65 becomes 128, 64 stays 64 and -10 becomes 0.
TT_Pos Ceil64(TT_Pos v)
{
    return (v + 63) & ~TT_Pos(63);
}

}  // namespace

struct TT_EngineRec {
    FT_Library library;
    TT_Byte palette[kGrayLevels];
};

struct TT_FaceRec {
    FT_Face face;
};

// FreeType 2 keeps one active size per face; an instance remembers its own
// and sets it on the face before each load.
struct TT_InstanceRec {
    FT_Face face;
    TT_UShort xResolution;
    TT_UShort yResolution;
    TT_F26Dot6 charSize;
};

struct TT_GlyphRec {
    FT_Face face;
    FT_Glyph glyph;  // an outline glyph once loaded
    TT_Glyph_Metrics metrics;
};

struct TT_CharMapRec {
    FT_Face face;
    FT_CharMap charMap;
};

TT_Error TT_Init_FreeType(TT_Engine *engine)
{
    if (!engine)
        return TT_Err_Invalid_Argument;
    TT_EngineRec *rec = new (std::nothrow) TT_EngineRec();
    if (!rec)
        return TT_Err_Out_Of_Memory;
    if (FT_Init_FreeType(&rec->library) != 0) {
        delete rec;
        return TT_Err_Engine;
    }
    std::memcpy(rec->palette, kDefaultPalette, sizeof rec->palette);
    engine->z = rec;
    return TT_Err_Ok;
}

// FT_Done_FreeType also destroys the faces still open in the library, so a TT_Face must be closed
// before this call, not after it.
TT_Error TT_Done_FreeType(TT_Engine engine)
{
    if (!engine.z)
        return TT_Err_Invalid_Argument;
    FT_Done_FreeType(engine.z->library);
    delete engine.z;
    return TT_Err_Ok;
}

TT_Error TT_Set_Raster_Gray_Palette(TT_Engine engine, const TT_Byte *palette)
{
    if (!engine.z || !palette)
        return TT_Err_Invalid_Argument;
    // Exactly five bytes are read, so the caller's table must hold at least that many.
    std::memcpy(engine.z->palette, palette, kGrayLevels);
    return TT_Err_Ok;
}

TT_Error TT_Open_Face(TT_Engine engine, const char *path, TT_Face *face)
{
    if (!engine.z || !path || !face)
        return TT_Err_Invalid_Argument;
    TT_FaceRec *rec = new (std::nothrow) TT_FaceRec();
    if (!rec)
        return TT_Err_Out_Of_Memory;
    // Index 0 picks the first face when the file is a collection. On failure the caller's handle
    // is left unwritten.
    if (FT_New_Face(engine.z->library, path, 0, &rec->face) != 0) {
        delete rec;
        return TT_Err_Engine;
    }
    face->z = rec;
    return TT_Err_Ok;
}

TT_Error TT_Close_Face(TT_Face face)
{
    if (!face.z)
        return TT_Err_Invalid_Argument;
    // This runs the finalizer set in TT_Get_CharMap, so the face's character map record goes with
    // it. Instances of the face still hold its pointer and must not be used afterwards.
    FT_Done_Face(face.z->face);
    delete face.z;
    return TT_Err_Ok;
}

TT_Error TT_Get_Face_Properties(TT_Face face, TT_Face_Properties *properties)
{
    if (!face.z || !properties)
        return TT_Err_Invalid_Argument;
    properties->num_Glyphs = static_cast<TT_UShort>(face.z->face->num_glyphs);
    properties->num_CharMaps = static_cast<TT_UShort>(face.z->face->num_charmaps);
    return TT_Err_Ok;
}

TT_Error TT_Get_CharMap_ID(TT_Face face, int index, TT_UShort *platform, TT_UShort *encoding)
{
    if (!face.z || index < 0 || index >= face.z->face->num_charmaps || !platform || !encoding)
        return TT_Err_Invalid_Argument;
    *platform = face.z->face->charmaps[index]->platform_id;
    *encoding = face.z->face->charmaps[index]->encoding_id;
    return TT_Err_Ok;
}

TT_Error TT_Get_CharMap(TT_Face face, int index, TT_CharMap *charMap)
{
    if (!face.z || index < 0 || index >= face.z->face->num_charmaps || !charMap)
        return TT_Err_Invalid_Argument;
    // The record lives as long as the face: kept in the face's generic slot.
    TT_CharMapRec *rec = new (std::nothrow) TT_CharMapRec{face.z->face, face.z->face->charmaps[index]};
    if (!rec)
        return TT_Err_Out_Of_Memory;
    FT_Face f = face.z->face;
    // The slot holds one record per face, so asking for another map of the same face ends the
    // handle given out before.
    if (f->generic.data)
        delete static_cast<TT_CharMapRec *>(f->generic.data);
    f->generic.data = rec;
    // FreeType passes the face itself to the finalizer, not the stored data, so the record is
    // fetched from the slot here.
    f->generic.finalizer = [](void *object) {
        FT_Face owner = static_cast<FT_Face>(object);
        delete static_cast<TT_CharMapRec *>(owner->generic.data);
        owner->generic.data = nullptr;
    };
    charMap->z = rec;
    return TT_Err_Ok;
}

// The map is selected on every call because a face has one active map at a time. A result of 0
// covers a null handle, a failed selection and a code the font lacks, since glyph 0 is the
// missing-glyph shape.
TT_UShort TT_Char_Index(TT_CharMap charMap, TT_UShort code)
{
    if (!charMap.z || FT_Set_Charmap(charMap.z->face, charMap.z->charMap) != 0)
        return 0;
    return static_cast<TT_UShort>(FT_Get_Char_Index(charMap.z->face, code));
}

TT_Error TT_New_Instance(TT_Face face, TT_Instance *instance)
{
    if (!face.z || !instance)
        return TT_Err_Invalid_Argument;
    // Ten points in 26.6 units is 640; at 96 dots per inch that is 10 * 96 / 72, about 13.3 pixels
    // per em. The size reaches the face only when ApplySize runs.
    const TT_UShort kDefaultResolution = 96;
    const TT_F26Dot6 kDefaultSize = 10 * 64;
    TT_InstanceRec *rec =
        new (std::nothrow) TT_InstanceRec{face.z->face, kDefaultResolution, kDefaultResolution, kDefaultSize};
    if (!rec)
        return TT_Err_Out_Of_Memory;
    instance->z = rec;
    return TT_Err_Ok;
}

TT_Error TT_Done_Instance(TT_Instance instance)
{
    // Deleting null does nothing, so a null handle gives Ok here, unlike the other Done calls.
    delete instance.z;
    return TT_Err_Ok;
}

// Puts this instance's size on the shared face, replacing the one another instance may have set.
// The width of 0 tells FreeType to use the height for both.
static TT_Error ApplySize(TT_InstanceRec *rec)
{
    return FT_Set_Char_Size(rec->face, 0, rec->charSize, rec->xResolution, rec->yResolution) == 0 ? TT_Err_Ok
                                                                                                   : TT_Err_Engine;
}

TT_Error TT_Set_Instance_Resolutions(TT_Instance instance, TT_UShort x, TT_UShort y)
{
    if (!instance.z || x == 0 || y == 0)
        return TT_Err_Invalid_Argument;
    instance.z->xResolution = x;
    instance.z->yResolution = y;
    return ApplySize(instance.z);
}

TT_Error TT_Set_Instance_CharSize(TT_Instance instance, TT_F26Dot6 size)
{
    if (!instance.z || size <= 0)
        return TT_Err_Invalid_Argument;
    instance.z->charSize = size;
    return ApplySize(instance.z);
}

TT_Error TT_Get_Instance_Metrics(TT_Instance instance, TT_Instance_Metrics *metrics)
{
    if (!instance.z || !metrics)
        return TT_Err_Invalid_Argument;
    // The ppem values below are read from the face's active size, which may belong to another
    // instance until this call.
    TT_Error err = ApplySize(instance.z);
    if (err)
        return err;
    metrics->pointSize = instance.z->charSize;
    metrics->x_ppem = instance.z->face->size->metrics.x_ppem;
    metrics->y_ppem = instance.z->face->size->metrics.y_ppem;
    metrics->x_resolution = instance.z->xResolution;
    metrics->y_resolution = instance.z->yResolution;
    return TT_Err_Ok;
}

TT_Error TT_New_Glyph(TT_Face face, TT_Glyph *glyph)
{
    if (!face.z || !glyph)
        return TT_Err_Invalid_Argument;
    // The parentheses zero the record; a null inner glyph is how the other calls know that nothing
    // has been loaded yet.
    TT_GlyphRec *rec = new (std::nothrow) TT_GlyphRec();
    if (!rec)
        return TT_Err_Out_Of_Memory;
    rec->face = face.z->face;
    glyph->z = rec;
    return TT_Err_Ok;
}

TT_Error TT_Done_Glyph(TT_Glyph glyph)
{
    if (!glyph.z)
        return TT_Err_Invalid_Argument;
    if (glyph.z->glyph)
        FT_Done_Glyph(glyph.z->glyph);
    delete glyph.z;
    return TT_Err_Ok;
}

TT_Error TT_Load_Glyph(TT_Instance instance, TT_Glyph glyph, TT_UShort index, int flags)
{
    // Instance and glyph must come from the same face, since the size is set on one and the
    // outline is taken from it for the other.
    if (!instance.z || !glyph.z || instance.z->face != glyph.z->face)
        return TT_Err_Invalid_Argument;
    TT_Error err = ApplySize(instance.z);
    if (err)
        return err;
    // Embedded bitmaps are refused because the later calls need an outline; a glyph that still
    // comes in another format is rejected below.
    FT_Int32 load = FT_LOAD_NO_BITMAP;
    if (!(flags & TTLOAD_HINT_GLYPH))
        load |= FT_LOAD_NO_HINTING;
    if (!(flags & TTLOAD_SCALE_GLYPH))
        load |= FT_LOAD_NO_SCALE;
    FT_Face face = instance.z->face;
    if (FT_Load_Glyph(face, index, load) != 0 || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return TT_Err_Engine;
    FT_Glyph loaded = nullptr;
    // FT_Get_Glyph copies the outline out of the face's single slot, so the glyph survives the
    // next load on that face.
    if (FT_Get_Glyph(face->glyph, &loaded) != 0)
        return TT_Err_Out_Of_Memory;
    // The old outline is dropped only once the new copy exists, so a failed load leaves the glyph
    // and its metrics as they were.
    if (glyph.z->glyph)
        FT_Done_Glyph(glyph.z->glyph);
    glyph.z->glyph = loaded;
    FT_BBox box;
    FT_Outline_Get_CBox(&face->glyph->outline, &box);
    TT_Glyph_Metrics &m = glyph.z->metrics;
    // The box grows outward to whole pixels, so no covered edge is cut: an xMin of -10 and xMax of
    // 65 give -64 and 128, three pixels wide.
    m.bbox.xMin = Floor64(box.xMin);
    m.bbox.yMin = Floor64(box.yMin);
    m.bbox.xMax = Ceil64(box.xMax);
    m.bbox.yMax = Ceil64(box.yMax);
    m.bearingX = face->glyph->metrics.horiBearingX;
    m.bearingY = face->glyph->metrics.horiBearingY;
    m.advance = face->glyph->metrics.horiAdvance;
    return TT_Err_Ok;
}

TT_Error TT_Get_Glyph_Metrics(TT_Glyph glyph, TT_Glyph_Metrics *metrics)
{
    if (!glyph.z || !glyph.z->glyph || !metrics)
        return TT_Err_Invalid_Argument;
    *metrics = glyph.z->metrics;
    return TT_Err_Ok;
}

TT_Error TT_Get_Glyph_Outline(TT_Glyph glyph, TT_Outline *outline)
{
    if (!glyph.z || !glyph.z->glyph || !outline || glyph.z->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return TT_Err_Invalid_Argument;
    // The handle points into the glyph's own copy. The cast is valid because an outline glyph
    // record begins with the generic glyph record, and the format was checked above.
    outline->z = &reinterpret_cast<FT_OutlineGlyph>(glyph.z->glyph)->outline;
    return TT_Err_Ok;
}

// Moves the glyph's stored points in place, so shifts add up over calls until the glyph is loaded
// again. The stored metrics do not follow.
TT_Error TT_Translate_Outline(TT_Outline *outline, TT_F26Dot6 x, TT_F26Dot6 y)
{
    if (!outline || !outline->z)
        return TT_Err_Invalid_Argument;
    FT_Outline_Translate(static_cast<FT_Outline *>(outline->z), x, y);
    return TT_Err_Ok;
}

// FreeType 2 draws 256 coverage levels; they are reduced to the five of the
// palette, and only covered pixels are written, so glyphs already in the
// map beside this one stay as they are.
TT_Error TT_Get_Outline_Pixmap(TT_Engine engine, TT_Outline *outline, TT_Raster_Map *map)
{
    // With width no larger than cols and rows * cols within size, every write below stays in the
    // map: 10 rows of 32 bytes need a size of at least 320.
    if (!engine.z || !outline || !outline->z || !map || !map->bitmap || map->rows <= 0 || map->cols <= 0 ||
        map->width <= 0 || map->width > map->cols || long(map->rows) * map->cols > map->size)
        return TT_Err_Invalid_Argument;
    // Starts zeroed, so pixels the rasterizer leaves alone count as uncovered. Rendering here
    // first keeps the caller's map untouched if it fails.
    std::vector<unsigned char> gray(size_t(map->rows) * size_t(map->width));
    FT_Bitmap target;
    std::memset(&target, 0, sizeof target);
    target.rows = static_cast<unsigned>(map->rows);
    target.width = static_cast<unsigned>(map->width);
    // A positive pitch makes the first buffer row the top one. The outline's origin falls on the
    // bottom left corner, so the caller must translate the outline into the map first.
    target.pitch = map->width;
    target.buffer = gray.data();
    target.num_grays = 256;
    target.pixel_mode = FT_PIXEL_MODE_GRAY;
    if (FT_Outline_Get_Bitmap(engine.z->library, static_cast<FT_Outline *>(outline->z), &target) != 0)
        return TT_Err_Engine;
    unsigned char *out = static_cast<unsigned char *>(map->bitmap);
    for (int r = 0; r < map->rows; ++r) {
        // With flow up the rows are turned over: of 10 rows, the top one, r = 0, goes to row 9.
        int row = map->flow == TT_Flow_Down ? r : map->rows - 1 - r;
        for (int c = 0; c < map->width; ++c) {
            unsigned v = gray[size_t(r) * size_t(map->width) + size_t(c)];
            // Rounds 0..255 to the nearest of 0..4: 31 gives 0, 32 gives 1, 128 gives 2 and 255
            // gives 4.
            unsigned level = (v * (kGrayLevels - 1) + 127) / 255;
            if (level)
                out[size_t(row) * size_t(map->cols) + size_t(c)] = engine.z->palette[level];
        }
    }
    return TT_Err_Ok;
}
