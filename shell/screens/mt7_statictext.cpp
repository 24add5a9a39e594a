/*
 * Draws a text control in up to two steps, background and then text, through one shared routine
 * that the three public draw methods call with different switches. The background is a copy from
 * another window when that window has a surface, otherwise a solid colour when this is turned on,
 * otherwise nothing. The constructors just record these choices, from a layout block or from
 * arguments. The background window is reached through a pointer to the owner's pointer, so it is
 * looked up afresh at each draw.
 */
#include "shell/screens/mt7_statictext.h"

#include "common/core/ovu_blitter.h"
#include "common/core/ovu_ui.h"
#include "common/core/ovu_window.h"
#include "ldl/ldl.h"
#include "shell/screens/mt7_ldlattr.h"

// ovu_ImageBase and ovu_TextBase are virtual bases, so this class has to initialise them itself;
// what ovu_Static would pass to them is ignored when a mt7_StaticText is built.
mt7_StaticText::mt7_StaticText(OVU_ERRCODE *err, unsigned long id, char *ldlBlock,
                               ovu_Window **background)
    : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, "text"),
      ovu_Static(1, err, id, ldlBlock)
{
    if (*err != OVU_ERRCODE_SUCCESS)
        return;
    // Keeps the address of the caller's pointer, not the window. The caller may set, change or
    // clear that pointer later, but the variable itself must live as long as this control.
    m_backgroundWindow = background;
    ldl_datablock *block = mt7_LdlBlock(ldlBlock);
    m_useTextBackground = mt7_LdlBool(block, "usetextbg", false) ? 1 : 0;
    const char *keys[3] = {"textbgred", "textbggreen", "textbgblue"};
    // Starting from false for a missing block also keeps the loop from using the null pointer, as
    // && stops before the call.
    bool all = block != nullptr;
    for (const char *key : keys)
        all = all && block->GetAttributeType(key) == LDL_ATTRIBUTE_INT;
    // A colour is taken only when all three parts are present as integers; otherwise the stored
    // colour remains 0.
    if (all) {
        // The cast to unsigned comes before the remainder, so each part ends up in 0 to 255: 300
        // becomes 44 and -1 becomes 255.
        unsigned int r = static_cast<unsigned int>(block->GetInt(keys[0])) % 256;
        unsigned int g = static_cast<unsigned int>(block->GetInt(keys[1])) % 256;
        unsigned int b = static_cast<unsigned int>(block->GetInt(keys[2])) % 256;
        // Red goes in the lowest byte: red 255, green 128, blue 0 give 0x0080FF.
        m_textBackground = r | g << 8 | b << 16;
    }
}

mt7_StaticText::mt7_StaticText(OVU_ERRCODE *err, unsigned long id, long x, long y, long width,
                               long height, char *text, ovu_Window **background,
                               int useTextBackground, unsigned char red, unsigned char green,
                               unsigned char blue)
    : ovu_ImageBase(0, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                    OVU_IMAGEBASE_BLTFLAG_COPY),
      ovu_TextBase(text ? text : "", 0),
      ovu_Static(1, err, id, x, y, width, height, text, static_cast<unsigned long>(-1))
{
    m_backgroundWindow = background;
    // Only the exact value 1 turns on the colour fill in DrawSteps; other nonzero values do not.
    m_useTextBackground = useTextBackground;
    m_textBackground = red | green << 8 | static_cast<unsigned int>(blue) << 16;
}

// Common body of the draw methods. A hidden control or a missing target surface counts as success
// with nothing drawn. The rect argument is used only when the parent is drawn underneath; it does
// not clip the other steps.
OVU_ERRCODE mt7_StaticText::DrawSteps(ovu_Surface *surface, long x, long y, tagRECT *rect,
                                      bool back, bool text)
{
    if (IsHidden())
        return OVU_ERRCODE_SUCCESS;
    surface = TargetSurface(surface);
    if (!surface)
        return OVU_ERRCODE_SUCCESS;
    tagRECT r = ControlRect(x, y);
    if (back) {
        // With an alpha channel flag, what lies underneath matters, so the parent draws its part
        // first, limited to the given rectangle or else to this control's own.
        if (GetImageBltFlag() == OVU_IMAGEBASE_BLTFLAG_ALPHACHANNEL && m_parent)
            m_parent->DrawThis(surface, x + m_x, y + m_y, rect ? rect : &r);
        ovu_Blitter *blitter = g_ui ? g_ui->TheBlitter() : nullptr;
        ovu_Window *bg = m_backgroundWindow ? *m_backgroundWindow : nullptr;
        // The copy uses the same rectangle for source and destination, so the background window's
        // surface must share coordinates with the target. A background window without a surface
        // falls through to the colour fill.
        if (blitter && bg && bg->TheSurface())
            blitter->Blt(surface, r.left, r.top, bg->TheSurface(), &r, 1);
        else if (blitter && m_useTextBackground == 1)
            blitter->ColorBlt(surface, &r, m_textBackground, 0);
    }
    if (text) {
        // Subtracting the deflate amounts on the left and top and adding them on the right and
        // bottom enlarges the rectangle: an amount of 4 turns 10 to 110 into 6 to 114.
        tagRECT textRect = {r.left - m_textDeflateX, r.top - m_textDeflateY,
                            r.right + m_textDeflateX, r.bottom + m_textDeflateY};
        DrawThisText(surface, &textRect);
    }
    // The control's own rectangle is marked dirty whichever steps ran, not the enlarged text
    // rectangle.
    AddToWindowDirtyList(surface, &r);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE mt7_StaticText::DrawThis(ovu_Surface *surface, long x, long y, tagRECT *rect)
{
    return DrawSteps(surface, x, y, rect, true, true);
}

// Draws the background alone, so that DrawThisOnlyText can put the text on top in a separate pass.
OVU_ERRCODE mt7_StaticText::DrawThisNotText(ovu_Surface *surface, long x, long y, tagRECT *rect)
{
    return DrawSteps(surface, x, y, rect, true, false);
}

// No rectangle is needed here, because only the background step reads it.
OVU_ERRCODE mt7_StaticText::DrawThisOnlyText(ovu_Surface *surface, long x, long y)
{
    return DrawSteps(surface, x, y, nullptr, false, true);
}
