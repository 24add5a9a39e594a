/*
 * Draws text with TrueType faces through FreeType 1, caching each character's coverage in 8-bit
 * strips. InitCommon parses the descriptor and starts the shared engine; Load then opens the face
 * and measures it. After that GetGlyphInfo makes glyphs on first use, and RenderLine uses them
 * both to measure and to draw lines for DrawString. Metrics and styles are baked into the cached
 * cells, so they can change only while nothing is cached. Unload drops strips, glyph entries and
 * FreeType handles together, as they depend on one another.
 */
#include "common/widgets/ovu_bitmapfont.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "common/core/ovu_blitter.h"
#include "common/core/ovu_pixel.h"
#include "common/core/ovu_resource.h"
#include "common/core/ovu_surface.h"
#include "common/core/ovu_uilinks.h"
#include "host/win32_file.h"

TT_Engine ovu_BitmapFont::m_ttEngine = {nullptr};
// Counts the fonts that have gone through StartEngine; the last of them to be destroyed closes the
// shared engine.
long ovu_BitmapFont::m_bitmapFontRefCount = 0;

namespace {

const int kCopyMax = 260;
const unsigned kResolution = 96;
const long kDefaultPointSize = 12;  // for a descriptor that names only a file
// The coverage values the FreeType rasterizer writes for its five grey levels, from none to full.
const TT_Byte kGrayPalette[5] = {0, 64, 128, 192, 255};
const int kTabSpaces = 4;
const unsigned kFullCoverage = 255;

const unsigned short kRedBlue555 = 0x7C1F, kGreen555 = 0x03E0;
const unsigned short kRedBlue565 = 0xF81F, kGreen565 = 0x07E0;

// The overlap of a and b into out; false when it is empty.
bool Intersect(tagRECT *out, const tagRECT &a, const tagRECT &b)
{
    // Each field is worked out from the same field of a and b, so out may be one of the two
    // inputs. Callers rely on this. out is written even when the overlap is empty.
    out->left = std::max(a.left, b.left);
    out->top = std::max(a.top, b.top);
    out->right = std::min(a.right, b.right);
    out->bottom = std::min(a.bottom, b.bottom);
    return out->left < out->right && out->top < out->bottom;
}

tagRECT MakeRect(long left, long top, long right, long bottom)
{
    tagRECT r;
    r.left = static_cast<int32_t>(left);
    r.top = static_cast<int32_t>(top);
    r.right = static_cast<int32_t>(right);
    r.bottom = static_cast<int32_t>(bottom);
    return r;
}

tagRECT SurfaceRect(const ovu_Surface *surface)
{
    return MakeRect(0, 0, surface->Width(), surface->Height());
}

// No coverage anywhere in a new strip.
bool ClearStrip(ovu_Surface *strip)
{
    // Strips have one byte per pixel, so the width is also the number of bytes to clear in a row.
    ovu_SurfacePixels pixels(strip, SurfaceRect(strip));
    if (pixels.Error())
        return false;
    for (long y = 0; y < strip->Height(); ++y)
        std::memset(pixels.Row(y), 0, size_t(strip->Width()));
    return pixels.Release() == OVU_ERRCODE_SUCCESS;
}

}  // namespace

// ---- set-up -----------------------------------------------------------------

ovu_BitmapFont::ovu_BitmapFont() : m_surfaceList(nullptr), m_engineCounted(false)
{
    // Set here and not in Clear, because InitCommon stores the descriptor first and then calls
    // Clear.
    m_filename[0] = '\0';
    Clear();
}

ovu_BitmapFont::ovu_BitmapFont(OVU_ERRCODE *err, char *descriptor) : ovu_BitmapFont()
{
    OVU_ERRCODE result = InitCommon(descriptor);
    if (err)
        *err = result;
}

ovu_BitmapFont::~ovu_BitmapFont()
{
    // The instance and face must be closed before the engine they came from. Unload also deletes
    // the strips, which the list itself does not do.
    Unload();
    delete m_surfaceList;
    if (m_engineCounted && --m_bitmapFontRefCount == 0 && m_ttEngine.z) {
        TT_Done_FreeType(m_ttEngine);
        m_ttEngine.z = nullptr;
    }
}

// Forgets the handles without closing them, so on a font in use Unload has to come first.
void ovu_BitmapFont::Clear()
{
    m_ttffile[0] = '\0';
    m_pointSize = m_bold = m_italic = 0;
    std::memset(m_glyphs, 0, sizeof m_glyphs);
    m_stripX = m_maxHeight = m_baseLine = m_lineSkip = 0;
    // A negative value means not chosen yet; CacheTab then derives the tab width from the space.
    m_tabSkip = -1;
    m_caretPos.x = m_caretPos.y = 0;
    m_face.z = nullptr;
    std::memset(&m_faceProperties, 0, sizeof m_faceProperties);
    m_instance.z = nullptr;
    std::memset(&m_instanceMetrics, 0, sizeof m_instanceMetrics);
    m_charMap.z = nullptr;
}

void ovu_BitmapFont::AttributesToDescriptor(char *out, const char *file, long size, long bold, long italic)
{
    // A bold 12-point face gives "face.ttf|12|1|0".
    std::sprintf(out, "%s|%ld|%ld|%ld", file ? file : "", size, bold, italic);
}

int ovu_BitmapFont::DescriptorToAttributes(const char *descriptor, char *file, long *size, long *bold,
                                           long *italic)
{
    if (!descriptor || !file || !size || !bold || !italic)
        return 0;
    // Returns the number of fields read. "face.ttf" gives 1 and leaves size, bold and italic as
    // the caller set them. file must have room for 260 characters and the terminator.
    return std::sscanf(descriptor, "%260[^\t\n|]|%ld|%ld|%ld", file, size, bold, italic);
}

OVU_ERRCODE ovu_BitmapFont::InitCommon(char *descriptor)
{
    OVU_ERRCODE err = SetFilename(descriptor);
    if (err)
        return err;
    Unload();
    Clear();
    // The default goes in before parsing, so it remains when the descriptor has no size.
    m_pointSize = kDefaultPointSize;
    DescriptorToAttributes(m_filename, m_ttffile, &m_pointSize, &m_bold, &m_italic);
    // Unload has already deleted the strips, so just the empty list is replaced.
    delete m_surfaceList;
    m_surfaceList = new (std::nothrow) tech_WLList<ovu_Surface *>(kListBlockSize);
    if (!m_surfaceList)
        return OVU_ERRCODE_NOMEMORY;
    // A font is counted once, so a second InitCommon must not start the engine again.
    return m_engineCounted ? OVU_ERRCODE_SUCCESS : StartEngine();
}

// The first font starts FreeType and adds the data directory's "fonts"
// folder to the font cache's search paths.
OVU_ERRCODE ovu_BitmapFont::StartEngine()
{
    // Marked before the steps that can fail, so the destructor takes the count back in those cases
    // too.
    m_engineCounted = true;
    if (m_bitmapFontRefCount++ > 0)
        return OVU_ERRCODE_SUCCESS;
    if (TT_Init_FreeType(&m_ttEngine) != TT_Err_Ok)
        return OVU_ERRCODE_REFUSED;
    if (TT_Set_Raster_Gray_Palette(m_ttEngine, kGrayPalette) != TT_Err_Ok)
        return OVU_ERRCODE_REFUSED;
    char dir[kCopyMax];
    UINT n = GetWindowsDirectory(dir, sizeof dir);
    // The result is the length without the terminator. It is 0 on failure, and at least the buffer
    // size when the path does not fit.
    if (n > 2 && n < sizeof dir) {
        // A trailing slash is dropped, so that the folder name below does not follow a double one.
        if (dir[n - 1] == '/')
            dir[--n] = '\0';
        std::string fonts = std::string(dir) + "/fonts";
        ovu_Resource<ovu_BitmapFont>::AddSearchPath(fonts.c_str());
    }
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_BitmapFont::SetFilename(char *descriptor)
{
    m_filename[0] = '\0';
    if (!descriptor)
        return OVU_ERRCODE_BADARGUMENT;
    // Descriptors longer than 260 characters are cut.
    std::snprintf(m_filename, kCopyMax + 1, "%s", descriptor);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_BitmapFont::SetTTFFile(char *file)
{
    // The file name belongs to the open face, so it is fixed until Unload.
    if (IsLoaded())
        return OVU_ERRCODE_REFUSED;
    if (!file)
        return OVU_ERRCODE_BADARGUMENT;
    std::snprintf(m_ttffile, sizeof m_ttffile, "%s", file);
    return OVU_ERRCODE_SUCCESS;
}

// Metrics and styles are fixed while glyphs are cached with them.
long ovu_BitmapFont::SwapUnlessCached(long &field, long value)
{
    // Returns the previous value, or the refusal code when glyphs are cached.
    if (HasCached())
        return OVU_ERRCODE_REFUSED;
    std::swap(field, value);
    return value;
}

long ovu_BitmapFont::SetBold(long bold)
{
    return SwapUnlessCached(m_bold, bold);
}

long ovu_BitmapFont::SetItalic(long italic)
{
    return SwapUnlessCached(m_italic, italic);
}

long ovu_BitmapFont::SetMaxHeight(long height)
{
    return SwapUnlessCached(m_maxHeight, height);
}

long ovu_BitmapFont::SetBaseLine(long baseLine)
{
    return SwapUnlessCached(m_baseLine, baseLine);
}

long ovu_BitmapFont::SetLineSkip(long lineSkip)
{
    // Allowed with cached glyphs, as the line distance is applied during layout and is not part of
    // a cell.
    std::swap(m_lineSkip, lineSkip);
    return lineSkip;
}

long ovu_BitmapFont::SetTabSkip(long tabSkip)
{
    std::swap(m_tabSkip, tabSkip);
    return tabSkip;
}

// ---- loading ----------------------------------------------------------------

OVU_ERRCODE ovu_BitmapFont::Load()
{
    Unload();
    if (!m_ttEngine.z)
        return OVU_ERRCODE_REFUSED;
    char path[ovu_Resource<ovu_BitmapFont>::kMaxPath + 1];
    // The path that was found replaces the bare name, and OpenFace uses it. When nothing is found,
    // the name is tried as it stands.
    if (ovu_Resource<ovu_BitmapFont>::FindFile(path, m_ttffile))
        std::snprintf(m_ttffile, sizeof m_ttffile, "%s", path);
    OVU_ERRCODE err = OpenFace();
    if (err) {
        // OpenFace can fail after the face or instance was made; Unload closes what is there.
        Unload();
        return err;
    }
    SetPointSize(m_pointSize);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_BitmapFont::OpenFace()
{
    if (TT_Open_Face(m_ttEngine, m_ttffile, &m_face) != TT_Err_Ok) {
        // Cleared so that Unload does not try to close a face that was not opened.
        m_face.z = nullptr;
        return OVU_ERRCODE_REFUSED;
    }
    if (TT_Get_Face_Properties(m_face, &m_faceProperties) != TT_Err_Ok ||
        TT_New_Instance(m_face, &m_instance) != TT_Err_Ok ||
        TT_Set_Instance_Resolutions(m_instance, kResolution, kResolution) != TT_Err_Ok ||
        m_faceProperties.num_CharMaps == 0)
        return OVU_ERRCODE_REFUSED;
    // Takes the first Unicode character map, platform 3 encoding 1 or platform 0 encoding 0. A
    // face without one is refused, because glyphs are looked up by character code.
    for (int i = 0; i < m_faceProperties.num_CharMaps; ++i) {
        TT_UShort platform = 0, encoding = 0;
        if (TT_Get_CharMap_ID(m_face, i, &platform, &encoding) != TT_Err_Ok)
            return OVU_ERRCODE_REFUSED;
        bool unicode = (platform == 3 && encoding == 1) || (platform == 0 && encoding == 0);
        if (unicode)
            return TT_Get_CharMap(m_face, i, &m_charMap) == TT_Err_Ok ? OVU_ERRCODE_SUCCESS : OVU_ERRCODE_REFUSED;
    }
    return OVU_ERRCODE_REFUSED;
}

OVU_ERRCODE ovu_BitmapFont::Unload()
{
    if (m_surfaceList) {
        // The list holds plain pointers, so the strips are deleted one by one before the links go.
        for (auto *l = m_surfaceList->GetHead(); l; l = l->next)
            delete l->element;
        m_surfaceList->DeleteAll();
    }
    // The entries point into the deleted strips and must be cleared with them. The file name and
    // size stay, so Load can follow directly.
    std::memset(m_glyphs, 0, sizeof m_glyphs);
    m_stripX = 0;
    // The instance depends on its face and goes first. The handles are nulled afterwards, which
    // lets Unload be called again.
    if (m_instance.z)
        TT_Done_Instance(m_instance);
    if (m_face.z)
        TT_Close_Face(m_face);
    m_face.z = nullptr;
    m_instance.z = nullptr;
    m_charMap.z = nullptr;
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_BitmapFont::SetPointSize(long size)
{
    // Cached cells were drawn at the old size, so the size is fixed until Unload. An instance is
    // needed as well, so this works only on an opened face.
    if (HasCached() || !m_instance.z)
        return OVU_ERRCODE_REFUSED;
    // FreeType takes the size in 1/64 points: 12 becomes 768, which at a resolution of 96 is 16
    // pixels to the em.
    if (TT_Set_Instance_CharSize(m_instance, size * 64) != TT_Err_Ok)
        return OVU_ERRCODE_REFUSED;
    m_pointSize = size;
    if (TT_Get_Instance_Metrics(m_instance, &m_instanceMetrics) != TT_Err_Ok)
        return OVU_ERRCODE_REFUSED;
    return MeasureFace();
}

// Base line and height from the largest ascent and descent of the 256 codes.
// The ascent also takes the grid-fitted top, so every cell fits its strip.
OVU_ERRCODE ovu_BitmapFont::MeasureFace()
{
    TT_Pos ascent = 0, descent = 0;
    for (int code = 0; code < 256; ++code) {
        TT_Glyph glyph;
        if (TT_New_Glyph(m_face, &glyph) != TT_Err_Ok)
            return OVU_ERRCODE_NOMEMORY;
        TT_Glyph_Metrics m;
        // A code without a glyph of its own yields index 0, the face's missing-glyph shape, and is
        // measured like the others.
        TT_Error err = TT_Load_Glyph(m_instance, glyph, TT_Char_Index(m_charMap, TT_UShort(code)), TTLOAD_DEFAULT);
        if (!err)
            err = TT_Get_Glyph_Metrics(glyph, &m);
        // Released before the error is looked at, so a failed load leaks no glyph.
        TT_Done_Glyph(glyph);
        if (err)
            return OVU_ERRCODE_REFUSED;
        ascent = std::max({ascent, m.bearingY, m.bbox.yMax});
        // The box height less the bearing is the part below the base line. The next line also
        // takes the box's own lowest point.
        descent = std::max(descent, m.bbox.yMax - m.bbox.yMin - m.bearingY);
        descent = std::max(descent, -m.bbox.yMin);
    }
    // Metrics are in 1/64 pixels. An ascent of 832 and a descent of 200 give a base line of 13 and
    // a height of 3 + 13 = 16.
    m_baseLine = ascent / 64;
    m_maxHeight = descent / 64 + m_baseLine;
    m_lineSkip = m_maxHeight;
    return OVU_ERRCODE_SUCCESS;
}

// ---- glyph cache ------------------------------------------------------------

ovu_BitmapFont::GlyphInfo *ovu_BitmapFont::CacheTab()
{
    // A tab has no cell of its own: its entry shares the cell and strip of the space, which is
    // cached first if needed.
    GlyphInfo *space = GetGlyphInfo(' ');
    if (!space)
        return nullptr;
    GlyphInfo &tab = m_glyphs[static_cast<unsigned char>('\t')];
    tab = *space;
    tab.ch = '\t';
    // With no tab width chosen, four spaces are used: a space of 4 pixels gives tab stops 16
    // apart. RenderLine takes tab widths from TabAdvance, not from this entry.
    if (m_tabSkip < 0) {
        tab.advance = static_cast<short>(kTabSpaces * space->advance);
        m_tabSkip = tab.advance;
    }
    return &tab;
}

ovu_BitmapFont::GlyphInfo *ovu_BitmapFont::GetGlyphInfo(char c)
{
    // Through unsigned char, codes above 127 index the upper half of the table even where char is
    // signed.
    const unsigned char code = static_cast<unsigned char>(c);
    GlyphInfo *info = &m_glyphs[code];
    // A non-null strip is the mark of a finished entry. Failed attempts must reset it to null, or
    // a half-made glyph would be drawn.
    if (info->surface)
        return info;
    if (c == '\t')
        return CacheTab();
    if (!m_face.z || !m_surfaceList)
        return nullptr;
    TT_Glyph glyph;
    if (TT_New_Glyph(m_face, &glyph) != TT_Err_Ok)
        return nullptr;
    TT_Glyph_Metrics m;
    if (TT_Load_Glyph(m_instance, glyph, TT_Char_Index(m_charMap, code), TTLOAD_DEFAULT) != TT_Err_Ok ||
        TT_Get_Glyph_Metrics(glyph, &m) != TT_Err_Ok) {
        TT_Done_Glyph(glyph);
        return nullptr;
    }
    info->ch = c;
    // For now top and bottom hold the box's lowest and highest points, measured upwards from the
    // base line. PlaceGlyph reads them in that sense and replaces them with the cell in the strip.
    info->rect = MakeRect(m.bbox.xMin / 64, m.bbox.yMin / 64, m.bbox.xMax / 64, m.bbox.yMax / 64);
    info->xOffset = static_cast<short>(m.bearingX / 64);
    // Bearings grow upwards and screen rows downwards, hence the sign: a bearing of 640 gives -10,
    // ten rows above the base line.
    info->yOffset = static_cast<short>(-(m.bearingY / 64));
    info->advance = static_cast<short>(m.advance / 64);
    long width = info->rect.right - info->rect.left;
    if (PlaceGlyph(info, width) != OVU_ERRCODE_SUCCESS) {
        TT_Done_Glyph(glyph);
        info->surface = nullptr;
        return nullptr;
    }
    const OVU_ERRCODE drawn = RasterizeGlyph(info, glyph, m);
    TT_Done_Glyph(glyph);
    m_stripX += width;
    // A strip left locked is no glyph to draw from (a strip whose pixels are
    // reached without a lock never fails here): the entry is made anew at
    // the next request, in a cell of its own.
    if (drawn != OVU_ERRCODE_SUCCESS) {
        info->surface = nullptr;
        return nullptr;
    }
    return info;
}

// The glyph's cell in the newest strip, with a new strip when it is full.
OVU_ERRCODE ovu_BitmapFont::PlaceGlyph(GlyphInfo *info, long width)
{
    // A width of 0 is allowed, as for a space. A height of 0 means the face has not been measured,
    // so no strip can be made.
    if (width < 0 || width > kStripWidth || m_maxHeight <= 0)
        return OVU_ERRCODE_OUTOFRANGE;
    // Cells are packed from left to right, and one that ends exactly at the strip's edge still
    // fits.
    if (m_surfaceList->IsEmpty() || m_stripX + width > kStripWidth) {
        OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
        ovu_Surface *strip = new ovu_Surface(&err, kStripWidth, m_maxHeight, 8, 0, nullptr, 0);
        // Adding to the list is the last test, so a strip that fails here is not in the list and
        // can be deleted.
        if (!strip || err != OVU_ERRCODE_SUCCESS || !ClearStrip(strip) || !m_surfaceList->AddTail(strip)) {
            delete strip;
            return OVU_ERRCODE_NOMEMORY;
        }
        m_stripX = 0;
    }
    long yMax = info->rect.bottom, yMin = info->rect.top;
    info->surface = m_surfaceList->GetTail()->element;
    // Turns heights above the base line into rows from the top. With a base line of 13 and a
    // height of 16, a glyph from -3 to 10 gets rows 3 to 16. The limits keep the cell inside the
    // strip.
    info->rect = MakeRect(m_stripX, std::max(0L, m_baseLine - yMax), m_stripX + width,
                          std::min(m_maxHeight, m_baseLine - yMin));
    // A box that lies wholly beyond the strip would come out upside down; it is made empty
    // instead.
    if (info->rect.bottom < info->rect.top)
        info->rect.bottom = info->rect.top;
    return OVU_ERRCODE_SUCCESS;
}

// Draws the outline into the strip from the glyph's column on, its base line
// on the strip's. A strip that cannot be locked leaves the cell empty.
OVU_ERRCODE ovu_BitmapFont::RasterizeGlyph(GlyphInfo *info, TT_Glyph glyph, const TT_Glyph_Metrics &m)
{
    ovu_Surface *strip = info->surface;
    // The area has the strip's full height, because the outline is placed by the strip's base line
    // and not by the cell's top.
    tagRECT area = MakeRect(info->rect.left, 0, kStripWidth, strip->Height());
    // A zero-width glyph that follows a full strip has no columns left and needs no drawing.
    if (area.left >= area.right)
        return OVU_ERRCODE_SUCCESS;
    ovu_SurfacePixels pixels(strip, area);
    if (pixels.Error())
        return OVU_ERRCODE_SUCCESS;
    TT_Raster_Map map;
    map.rows = static_cast<int>(strip->Height());
    // cols is the distance between rows in bytes, while width stops at the strip's right edge. As
    // the map starts at the glyph's column, the two must differ for later cells.
    map.cols = static_cast<int>(strip->Pitch());
    map.width = static_cast<int>(kStripWidth - area.left);
    map.flow = TT_Flow_Down;
    map.bitmap = pixels.Row(0);
    map.size = long(map.rows) * map.cols;
    TT_Outline outline;
    if (TT_Get_Glyph_Outline(glyph, &outline) == TT_Err_Ok) {
        // Moves the box's left edge to column 0 and lifts the base line above the bottom of the
        // map. With a height of 16 and a base line of 13 the lift is 3 rows, or 192 units.
        TT_Translate_Outline(&outline, -m.bbox.xMin, (strip->Height() - m_baseLine) * 64);
        TT_Get_Outline_Pixmap(m_ttEngine, &outline, &map);
    }
    return pixels.Release();
}

// ---- line layout ------------------------------------------------------------

long ovu_BitmapFont::TabAdvance(long x) const
{
    // The distance to the next tab stop: with stops 16 apart, x 20 gives 12. On a stop, as at x
    // 32, a whole step of 16 follows. Without a positive tab width a tab takes no room.
    return m_tabSkip > 0 ? m_tabSkip - x % m_tabSkip : 0;
}

// Lays out one line in two passes: the first finds its end, the second draws it and moves the pen.
// With a null surface the second pass just moves the pen, which is how callers measure. On success
// *start points to the next line, so repeated calls walk through a text. Glyphs are cached on the
// way, so even measuring needs an opened face.
OVU_ERRCODE ovu_BitmapFont::RenderLine(ovu_Surface *surface, tagRECT *bound, tagRECT *clip, tagPOINT *pen,
                                       const char **start, const char *end, unsigned int color, long underline,
                                       long *minTop, long *maxBottom, int wrap, int breakAnywhere,
                                       int ignoreBreaks)
{
    if (!pen || !start || !*start || !end)
        return OVU_ERRCODE_BADARGUMENT;
    if (wrap && !bound)
        return OVU_ERRCODE_BADARGUMENT;
    // Both extents are relative to the base line and start at 0, so minTop ends at 0 or above the
    // line and maxBottom at 0 or below it.
    if (minTop)
        *minTop = 0;
    if (maxBottom)
        *maxBottom = 0;

    // Measuring pass: where the line ends.
    long x = 0;
    // Equal to *start as long as the line has no place to break.
    const char *breakAt = *start;
    bool ended = false;
    for (const char *p = *start; p < end && !ended; ++p) {
        GlyphInfo *g = GetGlyphInfo(*p);
        if (!g)
            return OVU_ERRCODE_REFUSED;
        if (*p == '\n') {
            // Without wrapping a newline is passed over and takes no room. With wrapping it ends
            // the line and is consumed with it.
            if (!wrap)
                continue;
            breakAt = p + 1;
            ended = true;
        } else {
            long advance = g->advance;
            if (*p == ' ' && wrap)
                breakAt = p + 1;
            if (*p == '\t') {
                // A tab's width depends on where it falls, so it is worked out from the position
                // within the line.
                advance = TabAdvance(x);
                if (wrap)
                    breakAt = p + 1;
            }
            if (minTop)
                *minTop = std::min<long>(*minTop, g->rect.top - m_baseLine);
            if (maxBottom)
                *maxBottom = std::max<long>(*maxBottom, g->rect.bottom - m_baseLine);
            x += advance;
        }
        // With advances of 10, a pen at 0 and a right edge of 35, "ab cd" reaches 30 after the
        // space and 40 after the c. The line breaks behind the space, and the next one starts at
        // the c. A space that itself crosses the edge stays on its line.
        if (wrap && x + pen->x > bound->right) {
            if (breakAt > *start && !ignoreBreaks) {
                ended = true;
            } else if (breakAnywhere) {
                // At least one character a line, so callers always advance.
                breakAt = p > *start ? p : p + 1;
                ended = true;
            }
        }
    }
    // The text fitted, or no break was allowed, so the line takes the whole rest.
    if (!ended)
        breakAt = end;

    // Drawing pass.
    const long lineStart = pen->x;
    for (const char *p = *start; p < breakAt; ++p) {
        GlyphInfo *g = GetGlyphInfo(*p);
        if (!g)
            return OVU_ERRCODE_REFUSED;
        if (*p == '\t') {
            // Counted from the line's start, as in the measuring pass, so both passes give a tab
            // the same width.
            pen->x += TabAdvance(pen->x - lineStart);
            continue;
        }
        if (*p == '\n') {
            // When measuring, the pen must stay at the line's end, because the caller reads the
            // width from it.
            if (surface && wrap)
                pen->x = lineStart;
            continue;
        }
        if (surface) {
            OVU_ERRCODE err = RenderGlyph(surface, clip, pen, g, color, underline);
            if (err)
                return err;
        }
        pen->x += g->advance;
    }
    *start = breakAt;
    return OVU_ERRCODE_SUCCESS;
}

// Lays out and draws the text line by line. rect and clip are cut to the surface in place, so the
// caller's rectangles may come back smaller. An empty overlap is a success with nothing drawn.
OVU_ERRCODE ovu_BitmapFont::DrawString(ovu_Surface *surface, tagRECT *rect, tagRECT *clip, const char *text,
                                       unsigned long flags, unsigned int color, long underline)
{
    if (!text)
        return OVU_ERRCODE_SUCCESS;
    if (!surface)
        surface = ovu_PrimarySurface();
    if (!surface)
        return OVU_ERRCODE_BADARGUMENT;  // no UI root, no screen to draw on
    const tagRECT whole = SurfaceRect(surface);
    tagRECT area = whole, clipArea = whole;
    if (rect) {
        if (!Intersect(rect, *rect, whole))
            return OVU_ERRCODE_SUCCESS;
        area = *rect;
    }
    if (clip) {
        if (!Intersect(clip, *clip, whole))
            return OVU_ERRCODE_SUCCESS;
        clipArea = *clip;
    }
    tagRECT overlap;
    if (!Intersect(&overlap, area, clipArea))
        return OVU_ERRCODE_SUCCESS;

    // Works on a copy of at most kMaxDrawn characters; the rest of a longer text is not drawn.
    const std::string limited(text, std::min<size_t>(std::strlen(text), kMaxDrawn));
    const char *p = limited.c_str();
    const char *end = p + limited.size();
    tagPOINT pen = {area.left, area.top + static_cast<int32_t>(m_baseLine)};
    // An area less than 2 pixels wide is drawn as a single line, as wrapping there could break
    // after nearly every character.
    if (area.right - area.left < 2)
        flags &= ~OVU_TEXT_WORDWRAP;
    const int wrap = (flags & OVU_TEXT_WORDWRAP) ? 1 : 0;

    if (flags & OVU_TEXT_VCENTER) {
        // A dry run counts the lines. For an area from 0 to 100, two lines of 16 and a base line
        // of 13, the pen starts at (100 - 32) / 2 + 13 = 47. An empty text counts as one line.
        long lines = 0;
        const char *q = p;
        do {
            // Each measured line starts at the area's left edge, because the wrap test compares
            // the pen with the right edge.
            tagPOINT m = {area.left, 0};
            OVU_ERRCODE err = RenderLine(nullptr, &area, &area, &m, &q, end, 0, 0, nullptr, nullptr, wrap, wrap, 0);
            if (err)
                return err;
            ++lines;
        } while (q < end);
        pen.y = static_cast<int32_t>((area.top + area.bottom - lines * m_lineSkip) / 2 + m_baseLine);
    }

    do {
        const char *lineEnd = end;
        // Left wins when several sides are given. Flags that name no side take the last branch
        // below.
        if (flags == 0 || (flags & OVU_TEXT_LEFT)) {
            pen.x = area.left;
        } else if (flags & (OVU_TEXT_RIGHT | OVU_TEXT_CENTER)) {
            bool right = (flags & OVU_TEXT_RIGHT) != 0;
            tagPOINT m = {right ? 0 : area.left, pen.y};
            const char *q = p;
            OVU_ERRCODE err = RenderLine(nullptr, &area, &clipArea, &m, &q, end, 0, 0, nullptr, nullptr, wrap, wrap, 0);
            if (err)
                return err;
            lineEnd = q;  // the drawing pass draws exactly the measured line
            long width = right ? m.x : m.x - area.left;
            pen.x = static_cast<int32_t>(right ? area.right - width : (area.right - (area.left + width)) / 2 + area.left);
        } else {
            // No placement: nothing is drawn, the text is only stepped over.
            tagPOINT m = {area.left, pen.y};
            OVU_ERRCODE err = RenderLine(nullptr, &area, &clipArea, &m, &p, end, 0, 0, nullptr, nullptr, wrap, wrap, 0);
            if (err)
                return err;
            pen.y += static_cast<int32_t>(m_lineSkip);
            // Goes on to the loop's test; RenderLine has already moved p to the next line.
            continue;
        }
        OVU_ERRCODE err =
            RenderLine(surface, &area, &clipArea, &pen, &p, lineEnd, color, underline, nullptr, nullptr, wrap, wrap, 0);
        if (err)
            return err;
        pen.y += static_cast<int32_t>(m_lineSkip);
    } while (p < end);
    // x is where the last line ended, and y is already one line distance further down.
    m_caretPos = pen;
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_BitmapFont::GetLineInfo(tagRECT *rect, tagPOINT *pen, long *minTop, long *maxBottom,
                                        const char **start, const char *end, int breakAnywhere, int ignoreBreaks)
{
    // The rectangle is what switches wrapping on: with a null one the line runs to end. The pen
    // comes back moved by the line's width.
    return RenderLine(nullptr, rect, rect, pen, start, end, 0, 0, minTop, maxBottom, rect ? 1 : 0, breakAnywhere,
                      ignoreBreaks);
}

long ovu_BitmapFont::GetStringWidth(const char *text)
{
    if (!text)
        return 0;
    tagPOINT pen = {0, 0};
    const char *p = text;
    // Measured without wrapping, so newlines add nothing and a text of several lines counts as one
    // long line. A glyph that cannot be made gives 0 for the whole text.
    if (RenderLine(nullptr, nullptr, nullptr, &pen, &p, text + std::strlen(text), 0, 0, nullptr, nullptr, 0, 0, 0))
        return 0;
    return pen.x;
}

int ovu_BitmapFont::GetCaretPos(tagPOINT *pos) const
{
    if (pos)
        *pos = m_caretPos;
    return 1;
}

// ---- drawing one glyph ------------------------------------------------------

OVU_ERRCODE ovu_BitmapFont::Underline(ovu_Surface *surface, tagRECT *clip, const tagPOINT &pen,
                                      const GlyphInfo &glyph, unsigned int color, long thickness)
{
    // The bar begins one thickness below the base line: a thickness of 2 at y 50 fills rows 52 and
    // 53. It spans the advance and not the cell, so the bars of neighbouring letters join.
    tagRECT bar = MakeRect(pen.x, pen.y + thickness, pen.x + glyph.advance, pen.y + 2 * thickness);
    tagRECT limit = clip ? *clip : SurfaceRect(surface);
    // The clip may reach past the surface, so the bar is cut to both.
    if (!Intersect(&bar, bar, limit) || !Intersect(&bar, bar, SurfaceRect(surface)))
        return OVU_ERRCODE_SUCCESS;
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    ovu_Blitter blitter(&err);
    if (err)
        return err;
    return blitter.ColorBlt(surface, &bar, color, 0);
}

// Places the cell around the pen, which stands on the base line, cuts it to clip and surface, and
// blends what is left. The pen itself is moved by RenderLine.
OVU_ERRCODE ovu_BitmapFont::RenderGlyph(ovu_Surface *surface, tagRECT *clip, tagPOINT *pen, GlyphInfo *glyph,
                                        unsigned int color, long underline)
{
    if (!surface || !pen || !glyph || !glyph->surface)
        return OVU_ERRCODE_BADARGUMENT;
    const long w = glyph->rect.right - glyph->rect.left;
    const long h = glyph->rect.bottom - glyph->rect.top;
    const long left = pen->x + glyph->xOffset, top = pen->y + glyph->yOffset;
    tagRECT dest = MakeRect(left, top, left + w, top + h);
    // Drawn before the visibility test, because a space has an empty cell and would otherwise get
    // no underline.
    if (underline) {
        OVU_ERRCODE err = Underline(surface, clip, *pen, *glyph, color, underline);
        if (err)
            return err;
    }
    tagRECT limit = clip ? *clip : SurfaceRect(surface);
    tagRECT visible;
    if (!Intersect(&visible, dest, limit) || !Intersect(&visible, visible, SurfaceRect(surface)))
        return OVU_ERRCODE_SUCCESS;
    tagRECT src = glyph->rect;
    // The source loses the same edges as the destination: a glyph at x 95 that is visible from 100
    // skips its first 5 columns. Both rectangles keep equal sizes, which RenderGlyph16 relies on.
    src.left += visible.left - dest.left;
    src.top += visible.top - dest.top;
    src.right -= dest.right - visible.right;
    src.bottom -= dest.bottom - visible.bottom;
    // Tested after clipping, so a glyph that is wholly cut away succeeds at other depths too.
    if (surface->BitsPerPixel() != 16)
        return OVU_ERRCODE_BADARGUMENT;
    return RenderGlyph16(surface, &visible, glyph->surface, &src, color);
}

// Blends one colour into the surface by the strip's coverage. Zero leaves the pixel alone, full
// coverage writes the colour, and values between mix it with what is there.
OVU_ERRCODE ovu_BitmapFont::RenderGlyph16(ovu_Surface *surface, tagRECT *destRect, ovu_Surface *strip,
                                          tagRECT *srcRect, unsigned int color)
{
    ovu_SurfacePixels dest(surface, *destRect);
    ovu_SurfacePixels src(strip, *srcRect);
    if (dest.Error() || src.Error())
        return OVU_ERRCODE_LOCKFAILED;
    const unsigned short pixel =
        ovu_Pixel::Get16BitRGB(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
    const bool is555 = surface->PixelFormat() == OVU_PIXELFORMAT_555;
    // Red and blue are mixed in one go, since the green bits between them leave room for the
    // products. The masks must match the surface's layout, or bits of one colour would run into
    // another.
    const unsigned redBlue = is555 ? kRedBlue555 : kRedBlue565;
    const unsigned green = is555 ? kGreen555 : kGreen565;
    const long width = destRect->right - destRect->left;
    const long height = destRect->bottom - destRect->top;
    for (long y = 0; y < height; ++y) {
        unsigned char *out = dest.Row(y);
        const unsigned char *coverage = src.Row(y);
        for (long x = 0; x < width; ++x) {
            unsigned g = coverage[x];
            if (g == 0)
                continue;
            unsigned short value = pixel;
            if (g != kFullCoverage) {
                unsigned short old;
                // The rows are byte pointers, so memcpy moves the 16-bit values without assuming
                // their alignment.
                std::memcpy(&old, out + 2 * x, sizeof old);
                // Coverage becomes a weight out of 32: 128 gives 16, an even mix. Full green
                // 0x07E0 over black is then 16 * 0x07E0 >> 5 = 0x03F0, which the mask trims to
                // 0x03E0.
                unsigned a = g >> 3;
                unsigned rb = (((32 - a) * (old & redBlue) + a * (pixel & redBlue)) >> 5) & redBlue;
                unsigned gr = (((32 - a) * (old & green) + a * (pixel & green)) >> 5) & green;
                value = static_cast<unsigned short>(rb | gr);
            }
            std::memcpy(out + 2 * x, &value, sizeof value);
        }
    }
    // Both locks are released before either result is looked at, so one failure does not leave the
    // other surface locked.
    OVU_ERRCODE a = dest.Release();
    OVU_ERRCODE b = src.Release();
    return (a || b) ? OVU_ERRCODE_UNLOCKFAILED : OVU_ERRCODE_SUCCESS;
}
