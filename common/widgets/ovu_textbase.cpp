/*
 * Stores one text in a buffer of fixed capacity and draws or measures it with a font borrowed from
 * the UI's font cache. The constructors clear the fields first and then run InitCommon, directly
 * or with values read from a layout block, because InitCommon frees the old buffer before
 * allocating. Text changes rewrite the buffer in place. Changes of font name, size or style only
 * record the value and raise m_reload; TextReloadFont turns them into a font, and drawing and
 * measuring call it while the flag is up.
 */
#include "common/widgets/ovu_textbase.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "common/core/ovu_resource.h"
#include "common/core/ovu_ui.h"
#include "common/widgets/ovu_bitmapfont.h"
#include "host/crt_helpers.h"
#include "ldl/ldl.h"
#include "ldl/ovu_ldl.h"

const char ovu_TextBase::kDefaultFontName[] = "arial.ttf";

namespace {

const char kDefaultTextKey[] = "text";

struct JustWord {
    const char *word;
    unsigned long flag;
};
const JustWord kJustWords[] = {
    {"left", ovu_BitmapFont::OVU_TEXT_LEFT},   {"right", ovu_BitmapFont::OVU_TEXT_RIGHT},
    {"center", ovu_BitmapFont::OVU_TEXT_CENTER}, {"full", ovu_BitmapFont::OVU_TEXT_FULL},
    {"all", ovu_BitmapFont::OVU_TEXT_ALL},
};

// A word the table does not know places the text on the left: with no
// placement bit beside vertcenter or wordwrap the font would draw nothing.
unsigned long JustFlag(const char *word)
{
    // The comparison ignores case, so "Center" and "center" give the same flag.
    for (const JustWord &j : kJustWords)
        if (stricmp(word, j.word) == 0)
            return j.flag;
    return ovu_BitmapFont::OVU_TEXT_LEFT;
}

// Red, green and blue keys into one colour (red in the low byte); the
// default when none of the three is an int attribute.
unsigned int ReadColor(ldl_datablock *block, const char *const keys[3], unsigned int fallback)
{
    // One int key is enough to leave the default, and then all three keys are read.
    bool any = false;
    for (int i = 0; i < 3; ++i)
        any = any || block->GetAttributeType(keys[i]) == LDL_ATTRIBUTE_INT;
    if (!any)
        return fallback;
    unsigned int color = 0;
    // Each component keeps only its low 8 bits, so it cannot spill into its neighbour. Red 255,
    // green 128 and blue 0 give 0xFF | 0x8000 = 0x0080FF.
    for (int i = 0; i < 3; ++i)
        color |= (static_cast<unsigned int>(block->GetInt(keys[i])) & 0xFF) << (8 * i);
    return color;
}

const char *const kColorKeys[3] = {"fontcolorred", "fontcolorgreen", "fontcolorblue"};
const char *const kShadowColorKeys[3] = {"fontshadowcolorred", "fontshadowcolorgreen", "fontshadowcolorblue"};

// An int "fontsize" wins over "fontsizedependent"; the default size applies when neither is there.
// A size from the dependent table is reduced to 0..255.
long ReadFontSize(ldl_datablock *block)
{
    if (block->GetAttributeType("fontsize") == LDL_ATTRIBUTE_INT)
        return block->GetInt("fontsize");
    const char *table = block->GetString("fontsizedependent");
    if (!table)
        return ovu_TextBase::kDefaultFontSize;
    return ovu_Ldl::GetIntDependent(const_cast<char *>(table)) & 0xFF;
}

unsigned long ReadFlags(ldl_datablock *block)
{
    const char *bltType = block->GetString("textblttype");
    unsigned long flags =
        bltType && stricmp(bltType, "fill") == 0 ? ovu_TextBase::kFillFlags : ovu_TextBase::kDefaultFlags;
    const char *just = block->GetString("just");
    bool vcenter = block->GetBool("vertcenter") != 0;
    bool wrap = block->GetBool("wordwrap") != 0;
    // One of these keys is enough to discard the flags chosen from "textblttype", not add to them:
    // "just" right with "wordwrap" gives exactly the right and word wrap bits.
    if (just || vcenter || wrap) {
        flags = just ? JustFlag(just) : 0;
        if (vcenter)
            flags |= ovu_BitmapFont::OVU_TEXT_VCENTER;
        if (wrap)
            flags |= ovu_BitmapFont::OVU_TEXT_WORDWRAP;
    }
    return flags;
}

// Null while there is no UI object, so callers must test the result before loading or unloading.
ovu_Resource<ovu_BitmapFont> *FontCache()
{
    return g_ui ? g_ui->GetBitmapFontResource() : nullptr;
}

}  // namespace

ovu_TextBase::ovu_TextBase()
{
    ClearFields();
    // A constructor cannot return a code, so the result is kept for TextInitError.
    m_textInitError = InitCommon("", 0);
}

ovu_TextBase::ovu_TextBase(char *ldlBlock, const char *textKey)
{
    ClearFields();
    m_textInitError = InitCommonLdl(ldlBlock, textKey);
}

ovu_TextBase::ovu_TextBase(const char *text, unsigned long maxLength)
{
    ClearFields();
    m_textInitError = InitCommon(text, maxLength);
}

ovu_TextBase::~ovu_TextBase()
{
    std::free(m_text);
    // The font belongs to the cache: it is handed back, not deleted, and left alone when the UI is
    // already gone.
    if (m_font)
        if (ovu_Resource<ovu_BitmapFont> *cache = FontCache())
            cache->Unload(m_font);
}

// Must run before InitCommon and only on a new object: it overwrites m_text and m_font without
// releasing them.
void ovu_TextBase::ClearFields()
{
    m_text = nullptr;
    m_maxLength = 0;
    m_length = 0;
    m_font = nullptr;
    m_flags = kDefaultFlags;
    m_shadowColor = kBlack;
    m_shadow = 0;
    m_color = kWhite;
    m_underline = 0;
    m_reload = 1;
    std::strcpy(m_fontName, kDefaultFontName);
    m_fontSize = kDefaultFontSize;
    m_bold = 0;
    m_italic = 0;
    m_textInitError = OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_TextBase::InitCommon(const char *text, unsigned long maxLength)
{
    return InitCommon(text, maxLength, kDefaultFontName, kDefaultFontSize, kWhite, kBlack, 0, 0, 0, 0,
                      kDefaultFlags);
}

OVU_ERRCODE ovu_TextBase::InitCommon(const char *text, unsigned long maxLength, const char *fontName,
                                     long fontSize, unsigned int color, unsigned int shadowColor, long bold,
                                     long italic, long underline, int shadow, unsigned long flags)
{
    std::memset(m_fontName, 0, sizeof m_fontName);
    // The array is one longer than kFontNameLength and was just zeroed, so a name cut at 260
    // characters still ends in a zero.
    std::strncpy(m_fontName, fontName ? fontName : kDefaultFontName, kFontNameLength);
    m_fontSize = fontSize;
    m_color = color;
    m_shadowColor = shadowColor;
    m_bold = bold;
    m_italic = italic;
    m_underline = underline;
    m_shadow = shadow;
    m_flags = flags;
    m_reload = 1;
    // Freeing here lets InitCommon run again on a live object. The text passed in must therefore
    // not point into the old buffer.
    std::free(m_text);
    m_length = 0;
    m_maxLength = maxLength ? maxLength : kDefaultMaxLength;
    m_text = static_cast<char *>(std::calloc(m_maxLength + 1, 1));
    if (!m_text) {
        // With a capacity of 0 and a null buffer, the text setters answer OVU_ERRCODE_NOMEMORY.
        m_maxLength = 0;
        return OVU_ERRCODE_NOMEMORY;
    }
    // The qualified call bypasses overrides such as the text box's, which would rebuild its lines.
    if (text)
        ovu_TextBase::SetText(text, m_maxLength);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_TextBase::InitCommonLdl(char *ldlBlock, const char *textKey)
{
    if (!ovu_Ldl::IsValid(ldlBlock)) {
        // Even a refused block leaves a usable empty text of the default capacity.
        InitCommon("", 0);
        return OVU_ERRCODE_REFUSED;
    }
    ldl_datablock *block = ovu_Ldl::GetLdl()->FindDataBlock(ldlBlock, nullptr);
    long maxLength = block->GetInt("maxlength");
    const char *text = block->GetString(textKey ? textKey : kDefaultTextKey);
    const char *fontName = block->GetString("fontname");
    // Zero or a negative "maxlength" becomes 0, which InitCommon turns into 256; 100000 is held to
    // 65536 below.
    unsigned long length = maxLength > 0 ? static_cast<unsigned long>(maxLength) : 0;
    return InitCommon(text ? text : "", length < kLayoutMaxLength ? length : kLayoutMaxLength,
                      fontName ? fontName : kDefaultFontName, ReadFontSize(block),
                      ReadColor(block, kColorKeys, kWhite), ReadColor(block, kShadowColorKeys, kBlack),
                      block->GetInt("boldfont"), block->GetInt("italicfont"), block->GetInt("underlinefont"),
                      block->GetBool("shadowfont") != 0, ReadFlags(block));
}

OVU_ERRCODE ovu_TextBase::SetText(const char *text, unsigned long count)
{
    if (!text)
        return OVU_ERRCODE_BADARGUMENT;
    if (!m_text)
        return OVU_ERRCODE_NOMEMORY;
    unsigned long limit = count < m_maxLength ? count : m_maxLength;
    // Clearing the whole buffer, spare byte included, supplies the terminator that strncpy omits
    // when it cuts. The source must not lie in this buffer, as it would be erased before the copy.
    std::memset(m_text, 0, m_maxLength + 1);
    std::strncpy(m_text, text, limit);
    m_length = std::strlen(m_text);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_TextBase::AppendText(char *text)
{
    if (!text)
        return OVU_ERRCODE_BADARGUMENT;
    if (!m_text)
        return OVU_ERRCODE_NOMEMORY;
    // The room left comes from m_length, which must match the stored text. With a maximum of 10
    // and 8 characters stored, "abcd" adds only "ab"; strncat puts its zero in the spare byte at
    // the latest.
    std::strncat(m_text, text, m_maxLength - m_length);
    m_length = std::strlen(m_text);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_TextBase::SetPasswordText(unsigned long count)
{
    if (!m_text)
        return OVU_ERRCODE_NOMEMORY;
    unsigned long n = count < m_maxLength ? count : m_maxLength;
    std::memset(m_text, 0, m_maxLength + 1);
    std::memset(m_text, '*', n);
    m_length = n;
    return OVU_ERRCODE_SUCCESS;
}

// The current font stays in m_font until TextReloadFont runs, so GetTextFont can still return the
// former one.
void ovu_TextBase::SetTextFont(char *name)
{
    if (!name)
        return;
    std::memset(m_fontName, 0, sizeof m_fontName);
    std::strncpy(m_fontName, name, kFontNameLength);
    m_reload = 1;
}

void ovu_TextBase::SetTextFontSize(long size)
{
    m_fontSize = size;
    m_reload = 1;
}

void ovu_TextBase::SetTextBold(long bold)
{
    m_bold = bold;
    m_reload = 1;
}

void ovu_TextBase::SetTextItalic(long italic)
{
    m_italic = italic;
    m_reload = 1;
}

OVU_ERRCODE ovu_TextBase::TextReloadFont()
{
    if (!m_reload)
        return OVU_ERRCODE_SUCCESS;
    ovu_Resource<ovu_BitmapFont> *cache = FontCache();
    if (!cache)
        return OVU_ERRCODE_NOMEMORY;
    char descriptor[kFontNameLength + 80];
    ovu_BitmapFont::AttributesToDescriptor(descriptor, m_fontName, m_fontSize, m_bold, m_italic);
    // The new reference is taken before the old one is given back, so a font that both descriptors
    // share stays referenced throughout.
    ovu_BitmapFont *font = cache->Load(descriptor);
    if (m_font)
        cache->Unload(m_font);
    // Stored even when null, since the old reference is already returned. m_reload then stays 1,
    // which makes the next draw or measurement try again.
    m_font = font;
    if (!font)
        return OVU_ERRCODE_NOMEMORY;
    m_reload = 0;
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_TextBase::DrawThisText(ovu_Surface *surface, tagRECT *rect)
{
    // -1 becomes the largest unsigned long, so the text is never cut.
    return DrawThisText(surface, rect, static_cast<unsigned long>(-1));
}

OVU_ERRCODE ovu_TextBase::DrawThisText(ovu_Surface *surface, tagRECT *rect, unsigned long count)
{
    if (!m_text)
        return OVU_ERRCODE_SUCCESS;
    // The font draws zero-terminated texts: a shorter one is drawn from a
    // copy.
    std::string cut;
    const char *text = m_text;
    if (count < std::strlen(m_text)) {
        cut.assign(m_text, count);
        text = cut.c_str();
    }
    // The result is not needed: m_font is tested next, and without a cache a font already held
    // still draws.
    if (m_reload)
        TextReloadFont();
    // The cache keeps no font whose file is missing: such a text, like one
    // whose font could not be made at all, draws nothing.
    if (!m_font)
        return OVU_ERRCODE_REFUSED;
    // Drawn first so that the text covers it. Without a rectangle there is nothing to shift, and
    // the shadow is left out. A rectangle 10, 20, 110, 40 becomes 9, 21, 109, 41.
    if (m_shadow && rect) {
        tagRECT shadowRect = {rect->left - 1, rect->top + 1, rect->right - 1, rect->bottom + 1};
        OVU_ERRCODE err =
            m_font->DrawString(surface, &shadowRect, nullptr, text, m_flags, m_shadowColor, m_underline);
        if (err != OVU_ERRCODE_SUCCESS)
            return err;
    }
    return m_font->DrawString(surface, rect, nullptr, text, m_flags, m_color, m_underline);
}

unsigned long ovu_TextBase::FittingLength(long width)
{
    if (!m_text)
        return 0;
    if (m_reload)
        TextReloadFont();
    if (!m_font)
        return 0;
    const unsigned long length = std::strlen(m_text);
    if (m_font->GetStringWidth(m_text) <= width)
        return length;
    // A longer start is never narrower: the longest start that fits is
    // found by halving.
    std::string start;
    // Throughout the loop a start of `fits` characters fits and one of `wider` does not; 0 counts
    // as fitting. For 10 characters of which 6 fit, 5 fits, 7 is too wide, 6 fits, and the gap of
    // 1 ends the search.
    unsigned long fits = 0, wider = length;
    while (wider - fits > 1) {
        const unsigned long middle = fits + (wider - fits) / 2;
        start.assign(m_text, middle);
        if (m_font->GetStringWidth(start.c_str()) <= width)
            fits = middle;
        else
            wider = middle;
    }
    return fits;
}

// Counts single delimiter characters, so two in a row count twice, and n of 1 or less gives the
// first. In "a,b,c" with ",", n = 2 gives the second comma, and so does n = 5. The result points
// into text, which is not changed.
char *ovu_TextBase::FindNextToken(char *text, char *delimiters, long n)
{
    if (!text || !delimiters)
        return nullptr;
    char *found = nullptr;
    for (char *from = text;; --n) {
        char *hit = std::strpbrk(from, delimiters);
        if (!hit)
            return found;
        found = hit;
        if (n <= 1)
            return found;
        from = hit + 1;
    }
}
