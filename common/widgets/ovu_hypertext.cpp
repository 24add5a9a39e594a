/*
 * Keeps a bounded copy of a text and turns it into statics that carry the current text attributes.
 * Setting or appending text first updates the stored copy and its length, then calls the virtual
 * AddHyperStatics, which a derived class can replace with a layout of its own. Here the text
 * becomes one static, made by CreateHyperStatic and appended to the list that DrawThisHyperText
 * walks. InitCommon must have made the buffer and the list before text is set.
 */
#include "common/widgets/ovu_hypertext.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "common/widgets/ovu_bitmapfont.h"
#include "common/widgets/ovu_static.h"
#include "ldl/ldl.h"
#include "ldl/ovu_ldl.h"

ovu_HyperTextBase::ovu_HyperTextBase(OVU_ERRCODE *err, char *ldlBlock)
{
    OVU_ERRCODE code = InitCommonLdl(ldlBlock);
    if (err)
        *err = code;
}

ovu_HyperTextBase::ovu_HyperTextBase(OVU_ERRCODE *err, char *text, unsigned long maxLength)
{
    OVU_ERRCODE code = InitCommon(text, maxLength);
    if (err)
        *err = code;
}

ovu_HyperTextBase::~ovu_HyperTextBase()
{
    std::free(m_hypertext);
    if (m_statics)
        RemoveHyperStatics();
    delete m_statics;
}

// A hypermaxlength of zero or less is passed on as 0, for which InitCommon takes its default; a
// large one is cut to kLayoutMaxLength.
OVU_ERRCODE ovu_HyperTextBase::InitCommonLdl(char *ldlBlock)
{
    if (!ovu_Ldl::IsValid(ldlBlock))
        return OVU_ERRCODE_REFUSED;
    ldl_datablock *block = ovu_Ldl::GetLdl()->FindDataBlock(ldlBlock, nullptr);
    long maxLength = block->GetInt("hypermaxlength");
    unsigned long length = maxLength > 0 ? static_cast<unsigned long>(maxLength) : 0;
    if (length > ovu_TextBase::kLayoutMaxLength)
        length = ovu_TextBase::kLayoutMaxLength;
    return InitCommon(block->GetString("hypertext"), length);
}

// Frees the old buffer before copying, so text must not point into it. On failure the maximum
// length is 0 and the buffer or the list may be missing, which the other methods test for.
OVU_ERRCODE ovu_HyperTextBase::InitCommon(char *text, unsigned long maxLength)
{
    std::free(m_hypertext);
    m_maxLength = maxLength ? maxLength : kDefaultMaxLength;
    m_hypertext = static_cast<char *>(std::calloc(m_maxLength + 1, 1));
    if (!m_statics)
        m_statics = new (std::nothrow) tech_WLList<ovu_Static *>(kListBlockSize);
    if (!m_hypertext || !m_statics) {
        m_maxLength = 0;
        return OVU_ERRCODE_NOMEMORY;
    }
    // The buffer came zeroed with one byte more than the limit, so a text cut at m_maxLength still
    // ends in a null.
    if (text)
        std::strncpy(m_hypertext, text, m_maxLength);
    m_length = std::strlen(m_hypertext);
    std::strcpy(m_fontName, ovu_TextBase::kDefaultFontName);
    m_fontSize = ovu_TextBase::kDefaultFontSize;
    m_bold = m_italic = 0;
    m_color = ovu_TextBase::kWhite;
    m_underline = 0;
    m_shadow = 0;
    m_shadowColor = ovu_TextBase::kBlack;
    m_flags = ovu_BitmapFont::OVU_TEXT_LEFT;
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_HyperTextBase::SetHyperText(const char *text, unsigned long count)
{
    if (!text)
        return OVU_ERRCODE_BADARGUMENT;
    if (!m_hypertext)
        return OVU_ERRCODE_NOMEMORY;
    // With room for 1024 characters, a count of 2000 copies at most 1024 and a count of 5 at most
    // 5. The text must not be the stored buffer itself, which is cleared before the copy.
    unsigned long limit = count < m_maxLength ? count : m_maxLength;
    std::memset(m_hypertext, 0, m_maxLength + 1);
    std::strncpy(m_hypertext, text, limit);
    m_length = std::strlen(m_hypertext);
    return AddHyperStatics(nullptr);
}

OVU_ERRCODE ovu_HyperTextBase::AppendHyperText(const char *text)
{
    if (!text)
        return OVU_ERRCODE_BADARGUMENT;
    if (!m_hypertext)
        return OVU_ERRCODE_NOMEMORY;
    // The count is the room left: 1000 characters stored of 1024 leave 24. strncat then writes a
    // null after them, for which the buffer has its extra byte.
    std::strncat(m_hypertext, text, m_maxLength - m_length);
    m_length = std::strlen(m_hypertext);
    return AddHyperStatics(text);
}

OVU_ERRCODE ovu_HyperTextBase::AddHyperStatics(const char *text)
{
    if (!text) {
        RemoveHyperStatics();
        text = GetHyperText();
    }
    if (!*text)
        return OVU_ERRCODE_SUCCESS;
    return AddStatic(text, std::strlen(text), nullptr);
}

// When given, made receives the static, but the list keeps it; callers may move or resize it and
// must not delete it.
OVU_ERRCODE ovu_HyperTextBase::AddStatic(const char *text, unsigned long length, ovu_Static **made)
{
    ovu_Static *s = CreateHyperStatic(text, length, m_fontName, m_fontSize, m_bold, m_italic, m_color,
                                      m_underline, m_shadow, m_shadowColor, m_flags);
    // DestroyHyperStatic also takes the null of a failed creation, since deleting null does
    // nothing.
    if (!s || !m_statics || !m_statics->AddTail(s)) {
        DestroyHyperStatic(s);
        return OVU_ERRCODE_NOMEMORY;
    }
    if (made)
        *made = s;
    return OVU_ERRCODE_SUCCESS;
}

void ovu_HyperTextBase::RemoveHyperStatics()
{
    while (m_statics && !m_statics->IsEmpty())
        DestroyHyperStatic(m_statics->RemoveTail());
}

ovu_Static *ovu_HyperTextBase::CreateHyperStatic(const char *text, unsigned long length, char *fontName,
                                                 long size, long bold, long italic, unsigned int color,
                                                 long underline, int shadow, unsigned int shadowColor,
                                                 unsigned long flags)
{
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    ovu_Static *s = new ovu_Static(1, &err, 0, 0, 0, 0, 0, text, length);
    if (!s)
        return nullptr;
    if (err != OVU_ERRCODE_SUCCESS) {
        delete s;
        return nullptr;
    }
    *s->TextFlags() = flags;
    s->SetTextColor(color);
    s->SetTextUnderline(underline);
    s->SetTextShadow(shadow);
    s->SetTextShadowColor(shadowColor);
    s->SetTextFont(fontName);
    s->SetTextFontSize(size);
    s->SetTextBold(bold);
    s->SetTextItalic(italic);
    // Comes after the name, size and style are set, so that the width and line skip below are
    // measured with these attributes.
    s->TextReloadFont();
    if (ovu_BitmapFont *font = s->GetTextFont())
        s->Resize(font->GetStringWidth(s->GetText()), font->GetLineSkip());
    return s;
}

void ovu_HyperTextBase::DestroyHyperStatic(ovu_Static *s)
{
    delete s;
}

OVU_ERRCODE ovu_HyperTextBase::DrawThisHyperText(ovu_Surface *surface, tagRECT *rect, long dx, long dy)
{
    if (!rect || !m_statics)
        return OVU_ERRCODE_BADARGUMENT;
    for (auto *link = m_statics->GetHead(); link; link = link->next) {
        ovu_Static *s = link->element;
        ovu_BitmapFont *font = s->GetTextFont();
        if (!font)
            continue;
        // A static at (5, 40) in a box at (100, 200) with dx 0 and dy -30 lands at (105, 210).
        long left = s->X() + rect->left + dx, top = s->Y() + rect->top + dy;
        tagRECT r = {int32_t(left), int32_t(top), int32_t(left + s->Width()), int32_t(top + s->Height())};
        if (s->GetTextShadow()) {
            // The shadow is the same string one pixel to the left and one down, drawn first so
            // that the letters cover it.
            tagRECT sr = {r.left - 1, r.top + 1, r.right - 1, r.bottom + 1};
            OVU_ERRCODE err = font->DrawString(surface, &sr, rect, s->GetText(), *s->TextFlags(),
                                               s->GetTextShadowColor(), s->GetTextUnderline());
            if (err != OVU_ERRCODE_SUCCESS)
                return err;
        }
        font->DrawString(surface, &r, rect, s->GetText(), *s->TextFlags(), s->GetTextColor(),
                         s->GetTextUnderline());
    }
    return OVU_ERRCODE_SUCCESS;
}
