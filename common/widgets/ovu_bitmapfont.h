// ovu_BitmapFont: the TrueType font every control's text is drawn with. It
// is named by a descriptor "file|size|bold|italic", renders each byte value's
// glyph once into 8-bit coverage strips 512 pixels wide, and blends glyphs
// into 16-bit surfaces in a colour (red in the low byte). One line-layout
// pass serves drawing, measuring and line breaking. Fonts are shared through
// the UI's bitmap-font cache, which owns them; the FreeType engine lives while
// any font does. UI thread only.
#pragma once

#include "common/core/ovu_base.h"
#include "common/core/tech_wllist.h"
#include "common/widgets/tt_freetype.h"
#include "host/win32_rect.h"

class ovu_Surface;

class ovu_BitmapFont : public ovu_Base {
public:
    static const int kStripWidth = 512;
    static const int kMaxDrawn = 4096;  // characters of one DrawString
    static const int kNameSize = 261;

    // Placement flags of DrawString.
    enum : unsigned long {
        OVU_TEXT_LEFT = 0x01,
        OVU_TEXT_RIGHT = 0x02,
        OVU_TEXT_CENTER = 0x04,
        OVU_TEXT_FULL = 0x08,
        OVU_TEXT_ALL = 0x10,
        OVU_TEXT_VCENTER = 0x20,
        OVU_TEXT_WORDWRAP = 0x40,
    };

    struct GlyphInfo {
        char ch;
        ovu_Surface *surface;  // strip; null until rendered
        tagRECT rect;          // the glyph's cell in its strip
        short xOffset;         // left edge from the pen
        short yOffset;         // top edge from the base line
        short advance;
    };

    ovu_BitmapFont();
    ovu_BitmapFont(OVU_ERRCODE *err, char *descriptor);
    ~ovu_BitmapFont() override;
    ovu_BitmapFont(const ovu_BitmapFont &) = delete;
    ovu_BitmapFont &operator=(const ovu_BitmapFont &) = delete;

    // 0, 3 no memory, 4 null descriptor, -1 FreeType cannot start.
    OVU_ERRCODE InitCommon(char *descriptor);
    // Opens the face and derives the metrics: 0 or -1.
    OVU_ERRCODE Load();
    OVU_ERRCODE Unload();
    OVU_ERRCODE SetPointSize(long size);
    // The entry, rendered when needed; null on failure.
    GlyphInfo *GetGlyphInfo(char c);

    // Draws text into rect (null surface: none to draw on, 4), clipped to
    // clip, placed by flags; 0 or an error code.
    OVU_ERRCODE DrawString(ovu_Surface *surface, tagRECT *rect, tagRECT *clip, const char *text,
                           unsigned long flags, unsigned int color, long underline);
    OVU_ERRCODE GetLineInfo(tagRECT *rect, tagPOINT *pen, long *minTop, long *maxBottom, const char **start,
                            const char *end, int breakAnywhere, int ignoreBreaks);
    long GetStringWidth(const char *text);
    int GetCaretPos(tagPOINT *pos) const;

    OVU_ERRCODE RenderLine(ovu_Surface *surface, tagRECT *bound, tagRECT *clip, tagPOINT *pen, const char **start,
                           const char *end, unsigned int color, long underline, long *minTop, long *maxBottom,
                           int wrap, int breakAnywhere, int ignoreBreaks);
    OVU_ERRCODE RenderGlyph(ovu_Surface *surface, tagRECT *clip, tagPOINT *pen, GlyphInfo *glyph,
                            unsigned int color, long underline);
    OVU_ERRCODE RenderGlyph16(ovu_Surface *surface, tagRECT *destRect, ovu_Surface *strip, tagRECT *srcRect,
                              unsigned int color);

    static void AttributesToDescriptor(char *out, const char *file, long size, long bold, long italic);
    static int DescriptorToAttributes(const char *descriptor, char *file, long *size, long *bold, long *italic);

    int IsLoaded() const { return m_face.z != nullptr; }
    int HasCached() const { return m_surfaceList && !m_surfaceList->IsEmpty(); }
    int IsCached(char c) const { return m_glyphs[static_cast<unsigned char>(c)].surface != nullptr; }
    const char *GetFilename() const { return m_filename; }
    const char *GetTTFFile() const { return m_ttffile; }
    long GetPointSize() const { return m_pointSize; }
    long GetBold() const { return m_bold; }
    long GetItalic() const { return m_italic; }
    long GetLineSkip() const { return m_lineSkip; }
    long GetTabSkip() const { return m_tabSkip; }
    long GetMaxHeight() const { return m_maxHeight; }
    long GetBaseLine() const { return m_baseLine; }
    const tech_WLList<ovu_Surface *> *Strips() const { return m_surfaceList; }

    long SetBold(long bold);
    long SetItalic(long italic);
    long SetMaxHeight(long height);
    long SetBaseLine(long baseLine);
    long SetLineSkip(long lineSkip);
    long SetTabSkip(long tabSkip);
    OVU_ERRCODE SetFilename(char *descriptor);
    OVU_ERRCODE SetTTFFile(char *file);

    static long RefCount() { return m_bitmapFontRefCount; }

private:
    static const int kListBlockSize = 20;

    void Clear();
    long SwapUnlessCached(long &field, long value);
    OVU_ERRCODE StartEngine();
    OVU_ERRCODE OpenFace();
    OVU_ERRCODE MeasureFace();
    GlyphInfo *CacheTab();
    OVU_ERRCODE PlaceGlyph(GlyphInfo *info, long width);
    // 0, or 19 when the strip could not be unlocked after drawing.
    OVU_ERRCODE RasterizeGlyph(GlyphInfo *info, TT_Glyph glyph, const TT_Glyph_Metrics &metrics);
    long TabAdvance(long x) const;
    OVU_ERRCODE Underline(ovu_Surface *surface, tagRECT *clip, const tagPOINT &pen, const GlyphInfo &glyph,
                          unsigned int color, long thickness);

    char m_filename[521];
    char m_ttffile[kNameSize];
    long m_pointSize;
    long m_bold;
    long m_italic;
    tech_WLList<ovu_Surface *> *m_surfaceList;
    GlyphInfo m_glyphs[256];
    long m_stripX;
    long m_maxHeight;
    long m_baseLine;
    long m_lineSkip;
    long m_tabSkip;
    tagPOINT m_caretPos;
    TT_Face m_face;
    TT_Face_Properties m_faceProperties;
    TT_Instance m_instance;
    TT_Instance_Metrics m_instanceMetrics;
    TT_CharMap m_charMap;
    bool m_engineCounted;

    static TT_Engine m_ttEngine;
    static long m_bitmapFontRefCount;
};
