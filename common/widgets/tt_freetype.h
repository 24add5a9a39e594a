// The TrueType calls the bitmap fonts are written against, each mapped onto
// FreeType 2: an engine, faces with their character maps, instances at a
// point size and resolution, glyphs with metrics and outlines, and the
// five-level gray rasterizer drawing an outline into a caller's 8-bit map.
// Values are in 26.6 fixed point as FreeType gives them. Handles are owned
// by the caller and freed with the matching Done/Close call. One thread.
#pragma once

#include <cstdint>

typedef int TT_Error;
typedef long TT_Pos;     // 26.6 fixed point
typedef long TT_F26Dot6;
typedef unsigned short TT_UShort;
typedef unsigned char TT_Byte;

enum { TT_Err_Ok = 0, TT_Err_Invalid_Argument = 1, TT_Err_Out_Of_Memory = 2, TT_Err_Engine = 3 };
enum { TTLOAD_SCALE_GLYPH = 1, TTLOAD_HINT_GLYPH = 2, TTLOAD_DEFAULT = 3 };
enum { TT_Flow_Down = -1, TT_Flow_Up = 1 };

struct TT_EngineRec;
struct TT_FaceRec;
struct TT_InstanceRec;
struct TT_GlyphRec;
struct TT_CharMapRec;
struct TT_Engine { TT_EngineRec *z; };
struct TT_Face { TT_FaceRec *z; };
struct TT_Instance { TT_InstanceRec *z; };
struct TT_Glyph { TT_GlyphRec *z; };
struct TT_CharMap { TT_CharMapRec *z; };

struct TT_BBox {
    TT_Pos xMin, yMin, xMax, yMax;
};

struct TT_Glyph_Metrics {
    TT_BBox bbox;  // grid-fitted control box of the hinted outline
    TT_Pos bearingX;
    TT_Pos bearingY;
    TT_Pos advance;
};

struct TT_Face_Properties {
    TT_UShort num_Glyphs;
    TT_UShort num_CharMaps;
};

struct TT_Instance_Metrics {
    TT_F26Dot6 pointSize;
    TT_UShort x_ppem, y_ppem;
    TT_UShort x_resolution, y_resolution;
};

// An outline belongs to its glyph; valid until the glyph is done or reloaded.
struct TT_Outline {
    void *z;
};

// An 8-bit target: rows of `cols` bytes, `width` pixels used; flow down
// puts row 0 at the top.
struct TT_Raster_Map {
    int rows;
    int cols;
    int width;
    int flow;
    void *bitmap;
    long size;
};

TT_Error TT_Init_FreeType(TT_Engine *engine);
TT_Error TT_Done_FreeType(TT_Engine engine);
// The five coverage values written for 0/4 .. 4/4 of a pixel covered.
TT_Error TT_Set_Raster_Gray_Palette(TT_Engine engine, const TT_Byte *palette);

TT_Error TT_Open_Face(TT_Engine engine, const char *path, TT_Face *face);
TT_Error TT_Close_Face(TT_Face face);
TT_Error TT_Get_Face_Properties(TT_Face face, TT_Face_Properties *properties);
TT_Error TT_Get_CharMap_ID(TT_Face face, int index, TT_UShort *platform, TT_UShort *encoding);
TT_Error TT_Get_CharMap(TT_Face face, int index, TT_CharMap *charMap);
TT_UShort TT_Char_Index(TT_CharMap charMap, TT_UShort code);

TT_Error TT_New_Instance(TT_Face face, TT_Instance *instance);
TT_Error TT_Done_Instance(TT_Instance instance);
TT_Error TT_Set_Instance_Resolutions(TT_Instance instance, TT_UShort x, TT_UShort y);
TT_Error TT_Set_Instance_CharSize(TT_Instance instance, TT_F26Dot6 size);
TT_Error TT_Get_Instance_Metrics(TT_Instance instance, TT_Instance_Metrics *metrics);

TT_Error TT_New_Glyph(TT_Face face, TT_Glyph *glyph);
TT_Error TT_Done_Glyph(TT_Glyph glyph);
TT_Error TT_Load_Glyph(TT_Instance instance, TT_Glyph glyph, TT_UShort index, int flags);
TT_Error TT_Get_Glyph_Metrics(TT_Glyph glyph, TT_Glyph_Metrics *metrics);
TT_Error TT_Get_Glyph_Outline(TT_Glyph glyph, TT_Outline *outline);
TT_Error TT_Translate_Outline(TT_Outline *outline, TT_F26Dot6 x, TT_F26Dot6 y);
TT_Error TT_Get_Outline_Pixmap(TT_Engine engine, TT_Outline *outline, TT_Raster_Map *map);
